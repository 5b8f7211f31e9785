// The reader font: the font settings block of [FREADER], the font dialog that changes it,
// and the face the owner-drawn list rows take from it.
#pragma once

#include <QFont>
#include <string_view>

#include "common/qt/font_block.h"
#include "common/settings.h"

class QWidget;

namespace qim {

inline constexpr std::string_view kReaderFontSection = "FREADER";

LogFont ReadReaderFont(const Settings& settings);

// The font dialog on the reader font (the face drawn now, with the effects). OK writes the
// nine keys at once, whatever happens afterwards to the window that asked; true then. A
// stand-in face left as it was keeps the stored face and character set.
bool ChooseReaderFont(QWidget* owner, const Settings& settings);

// `rowFont` in the reader's face, bold and italic: a fixed-pitch face stands in for one
// that is not installed. The size stays the list's, which the column widths fit.
QFont ReaderRowFont(const Settings& settings, const QFont& rowFont);

}  // namespace qim
