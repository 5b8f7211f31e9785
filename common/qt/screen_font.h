// Screen fonts for text in the DOS character set: a logical font from the font settings
// block turned into a Qt font and back, point sizes, and the code page that decodes DOS
// bytes for a font.
//
// The station's default faces are DOS terminal fonts that a Linux desktop does not have:
// a face that is not installed is still what the settings keep, while the screen shows a
// fixed-pitch face in its place, at a readable size.
#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <string_view>

#include "common/qt/font_block.h"
#include "platform/codepage.h"

namespace qim {

// Smallest pixel size of a substituted face: the DOS faces were bitmaps legible at sizes
// at which an outline face is not.
inline constexpr int kSubstituteMinPixels = 13;

bool IsFontInstalled(const QString& family);

// The face that stands in for a missing one: the first installed of DejaVu Sans Mono,
// Liberation Mono and Noto Mono, else any face the font database has that really shows
// at a fixed pitch, else the system's fixed font. A face is taken only when Qt, asked
// for it, gives that very face with a fixed pitch: a family that is marked fixed (or
// "monospace" as such) can resolve to a proportional fallback.
QString FixedPitchStandIn();

// The Qt font of a logical font. `substituted` tells whether the face was missing and
// another took its place.
QFont ScreenFont(const LogFont& font, bool* substituted = nullptr);

// The logical font of a Qt font; the character set is the face's (CharSetOfFace).
LogFont LogFontOf(const QFont& font, int dpiY);

// OEM_CHARSET for a face made for DOS text (a code page or "OEM" or "Terminal" in its
// name), else ANSI_CHARSET.
std::uint8_t CharSetOfFace(const QString& family);

// 72 x |height| / dpiY, rounded.
int HeightToPoints(int height, int dpiY);
// The lfHeight of a point size: -(points x dpiY / 72), rounded.
int PointsToHeight(int points, int dpiY);

// The code page that shows bytes in this font: for an OEM font the page its face names
// when that face is installed, else the station's OEM page; otherwise the Windows page.
platform::CodePage ScreenCodePage(const LogFont& font);

// What the font dialog starts from for a font on the screen: the face really drawn and
// its size in whole points, which the dialog's size list holds.
QFont FontForDialog(const QFont& drawn, int dpiY);

// DOS (or Windows) bytes as screen text.
QString BytesToScreen(std::string_view bytes, platform::CodePage page);

}  // namespace qim
