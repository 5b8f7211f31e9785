/*
 * Converts between byte texts and Unicode; decoding picks the OEM or the Windows-1252 page, while
 * encoding goes through UTF-8 into Windows-1252.
 */
#include "lister/qt/dos_text.h"

#include "common/qt/screen_font.h"
#include "platform/codepage.h"

namespace qim {

QString DosText(std::string_view bytes) {
    return BytesToScreen(bytes, platform::OemCodePage());
}

QString AnsiText(std::string_view bytes) {
    return BytesToScreen(bytes, platform::CodePage::Windows1252);
}

std::string AnsiBytes(const QString& text) {
    return platform::FromUtf8(text.toStdString(), platform::CodePage::Windows1252);
}

}  // namespace qim
