// Record and file texts are bytes in the DOS or the Windows character set; the widgets
// speak Unicode. These are the only places where the two meet.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qim {

// Texts of the radio and of the message files (titles, message bodies), in the station's
// OEM code page.
QString DosText(std::string_view bytes);
// Texts stored as a Windows edit gave them (calls, dates, folder words).
QString AnsiText(std::string_view bytes);
// What a Windows edit would have stored for the text; characters the character set lacks
// become '?'.
std::string AnsiBytes(const QString& text);

}  // namespace qim
