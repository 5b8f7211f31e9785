#include "lister/qt/reader_font.h"

#include <QWidget>

#include "common/qt/screen_font.h"
#include "platform/qt/widgets/common_dialogs.h"

namespace qim {

LogFont ReadReaderFont(const Settings& settings) {
    return ReadFontSettings(settings.iniPath(), kReaderFontSection, StationFontDefaults());
}

namespace {

bool SameStyle(const QFont& a, const QFont& b) {
    if (!a.styleName().isEmpty() && !b.styleName().isEmpty()) return a.styleName() == b.styleName();
    return a.weight() == b.weight() && a.italic() == b.italic();
}

// What the dialog left as it opened stays as stored: its fonts are Qt's, whose sizes,
// weights and faces only approach the settings' numbers. Another face is taken whole,
// as the dialog showed it; no dialog sets the escapement.
LogFont ChosenFont(const LogFont& stored, const QFont& shown, const QFont& chosen, int dpiY) {
    LogFont font = LogFontOf(chosen, dpiY);
    font.escapement = stored.escapement;
    if (chosen.family().compare(shown.family(), Qt::CaseInsensitive) != 0) return font;
    // The same face keeps its stored name, also one that a stand-in draws, and its
    // character set.
    font.faceName = stored.faceName;
    font.charSet = stored.charSet;
    if (chosen.pointSizeF() == shown.pointSizeF() && chosen.pixelSize() == shown.pixelSize()) {
        font.height = stored.height;
        font.width = stored.width;
    }
    if (SameStyle(chosen, shown)) {
        font.weight = stored.weight;
        font.italic = stored.italic;
    }
    if (chosen.underline() == shown.underline()) font.underline = stored.underline;
    if (chosen.strikeOut() == shown.strikeOut()) font.strikeOut = stored.strikeOut;
    return font;
}

}  // namespace

bool ChooseReaderFont(QWidget* owner, const Settings& settings) {
    const LogFont stored = ReadReaderFont(settings);
    const int dpiY = owner != nullptr ? owner->logicalDpiY() : 96;
    const QFont drawn = ScreenFont(stored);
    QFont shown = FontForDialog(drawn, dpiY);
    shown.setStyleName(platform::DrawnFontStyle(drawn));
    const std::optional<QFont> chosen = platform::ChooseFont(owner, shown);
    if (!chosen) return false;
    WriteFontSettings(settings.iniPath(), ChosenFont(stored, shown, *chosen, dpiY),
                      kReaderFontSection);
    return true;
}

// With a 9-point row font and a bold 14-point reader font the result is the reader's face in
// 9-point bold.
QFont ReaderRowFont(const Settings& settings, const QFont& rowFont) {
    const QFont reader = ScreenFont(ReadReaderFont(settings));
    QFont face = rowFont;
    face.setFamily(reader.family());
    face.setStyleHint(reader.styleHint());
    face.setWeight(reader.weight());
    face.setItalic(reader.italic());
    return face;
}

}  // namespace qim
