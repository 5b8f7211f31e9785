#include "common/qt/screen_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qim {

bool IsFontInstalled(const QString& family) {
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&](const QString& installed) {
        return installed.compare(family, Qt::CaseInsensitive) == 0;
    });
}

namespace {

bool ShowsFixedPitch(const QString& family) {
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    // QFontInfo describes the font the request resolves to, while QFont itself would only repeat
    // the family asked for. Comparing the names exposes a fallback.
    const QFontInfo shown(font);
    return shown.fixedPitch() && shown.family().compare(family, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString FixedPitchStandIn() {
    for (const char* preferred : {"DejaVu Sans Mono", "Liberation Mono", "Noto Mono"}) {
        const QString family = QString::fromLatin1(preferred);
        if (IsFontInstalled(family) && ShowsFixedPitch(family)) return family;
    }
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && ShowsFixedPitch(family)) return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont ScreenFont(const LogFont& font, bool* substituted) {
    const QString face = QString::fromStdString(font.faceName);
    const bool missing = face.isEmpty() || !IsFontInstalled(face);
    if (substituted != nullptr) *substituted = missing;
    QFont result = missing ? QFont(FixedPitchStandIn()) : QFont(face);
    if (missing) result.setStyleHint(QFont::TypeWriter);
    // The sign is dropped, so -16 and 16 both give 16 pixels. A height of 0 takes the size Qt
    // gives the face by default.
    int pixels = std::abs(font.height);
    if (pixels == 0) pixels = QFontInfo(result).pixelSize();
    if (missing) pixels = std::max(pixels, kSubstituteMinPixels);
    if (pixels > 0) result.setPixelSize(pixels);
    // Weight 0 leaves Qt's own default; others are held between 100 and 900, so 1000 becomes 900.
    if (font.weight > 0) {
        result.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.weight, 100, 900)));
    }
    result.setItalic(font.italic != 0);
    result.setUnderline(font.underline != 0);
    result.setStrikeOut(font.strikeOut != 0);
    return result;
}

LogFont LogFontOf(const QFont& font, int dpiY) {
    LogFont log;
    // Qt reports a pixel size of -1 for a font set in points. Then 12 points at 96 dpi give 12 x
    // 96 / 72 = 16, stored as -16.
    if (font.pixelSize() > 0) {
        log.height = -font.pixelSize();
    } else {
        log.height = -static_cast<int>(std::lround(font.pointSizeF() * dpiY / 72.0));
    }
    log.weight = static_cast<int>(font.weight());
    log.italic = font.italic() ? 1 : 0;
    log.underline = font.underline() ? 1 : 0;
    log.strikeOut = font.strikeOut() ? 1 : 0;
    log.charSet = CharSetOfFace(font.family());
    log.faceName = font.family().left(static_cast<int>(LF_FACESIZE - 1)).toStdString();
    return log;
}

std::uint8_t CharSetOfFace(const QString& family) {
    for (const char* mark : {"437", "737", "850", "OEM", "TERMINAL"}) {
        // The mark may stand anywhere in the name, in either case, so "TERMINAL 737 (437G)" counts
        // as an OEM face.
        if (family.contains(QLatin1String(mark), Qt::CaseInsensitive)) return OEM_CHARSET;
    }
    return ANSI_CHARSET;
}

int HeightToPoints(int height, int dpiY) {
    // A resolution of zero or less gives 0 points and avoids the division.
    if (dpiY <= 0) return 0;
    return static_cast<int>(std::lround(72.0 * std::abs(height) / dpiY));
}

int PointsToHeight(int points, int dpiY) {
    // Rounding loses little: 10 points at 96 dpi become -13, and HeightToPoints turns that 9.75
    // back into 10.
    return -static_cast<int>(std::lround(static_cast<double>(points) * dpiY / 72.0));
}

platform::CodePage ScreenCodePage(const LogFont& font) {
    // The character set decides first; the face name matters only for an OEM font.
    if (font.charSet != OEM_CHARSET) return platform::CodePage::Windows1252;
    // A stand-in face draws Unicode: the bytes are the station's OEM text.
    if (IsFontInstalled(QString::fromStdString(font.faceName))) {
        if (const auto named = platform::CodePageNamedBy(font.faceName)) return *named;
    }
    return platform::OemCodePage();
}

QFont FontForDialog(const QFont& drawn, int dpiY) {
    const QFontInfo info(drawn);
    QFont font = drawn;
    font.setFamily(info.family());
    // Setting a point size replaces the pixel size ScreenFont gave the font. The floor of 1 is
    // there because Qt accepts only sizes above zero.
    font.setPointSize(std::max(1, HeightToPoints(info.pixelSize(), dpiY)));
    return font;
}

QString BytesToScreen(std::string_view bytes, platform::CodePage page) {
    return QString::fromStdString(platform::ToUtf8(bytes, page));
}

}  // namespace qim
