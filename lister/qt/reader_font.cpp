/*
 * Turns the stored reader font into a screen font, lets the user change it, and lends its face to
 * list rows. Both the dialog and the rows start from ReadReaderFont, so a change written to the
 * settings file is seen at the next read.
 */
#include "lister/qt/reader_font.h"

#include <QWidget>

#include "common/qt/screen_font.h"
#include "platform/qt/widgets/common_dialogs.h"

namespace qim {

LogFont ReadReaderFont(const Settings& settings) {
    return ReadFontSettings(settings.iniPath(), kReaderFontSection, StationFontDefaults());
}

bool ChooseReaderFont(QWidget* owner, const Settings& settings) {
    const LogFont stored = ReadReaderFont(settings);
    bool substituted = false;
    // The same resolution serves both conversions, to the dialog's font and back to a LogFont, so
    // the size survives the round trip. Without an owner it is 96.
    const int dpiY = owner != nullptr ? owner->logicalDpiY() : 96;
    const QFont shown = FontForDialog(ScreenFont(stored, &substituted), dpiY);
    const std::optional<QFont> chosen = platform::ChooseFont(owner, shown);
    if (!chosen) return false;
    LogFont font = LogFontOf(*chosen, dpiY);
    // The face that stands in for a missing one was not chosen: the stored face, and with
    // it the DOS character set, stays.
    if (substituted && chosen->family() == shown.family()) {
        font.faceName = stored.faceName;
        font.charSet = stored.charSet;
    }
    WriteFontSettings(settings.iniPath(), font, kReaderFontSection);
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
