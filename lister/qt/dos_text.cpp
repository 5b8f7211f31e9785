#include "lister/qt/dos_text.h"

namespace qim {

QString PageText(std::string_view bytes, platform::CodePage page) {
    const std::string utf8 = platform::ToUtf8(bytes, page);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString DosText(std::string_view bytes) {
    return PageText(bytes, platform::CodePage::Dos437);
}

QString AnsiText(std::string_view bytes) {
    return PageText(bytes, platform::CodePage::Windows1252);
}

std::string AnsiBytes(const QString& text) {
    return platform::FromUtf8(text.toStdString(), platform::CodePage::Windows1252);
}

}  // namespace qim
