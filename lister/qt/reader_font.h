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

// The font dialog on the reader font (the face drawn now, in its size, style and
// effects). OK writes the nine keys at once, whatever happens afterwards to the window
// that asked; true then. What the dialog left as it opened keeps its stored value, so an
// unchanged OK writes back what was stored, also for a face that a stand-in draws.
bool ChooseReaderFont(QWidget* owner, const Settings& settings);

// `rowFont` in the reader's face, bold and italic: a fixed-pitch face stands in for one
// that is not installed. The size stays the list's, which the column widths fit.
QFont ReaderRowFont(const Settings& settings, const QFont& rowFont);

}  // namespace qim
