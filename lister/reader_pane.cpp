#include "lister/reader_pane.h"

#include <cstdio>
#include <memory>

#include "platform/dos_path.h"

namespace qim {
std::string MessageFilePath(std::int32_t number) {
    return "bbs\\" + std::to_string(number) + ".msg";
}

std::optional<int> RoutingLinesToSkip(std::string_view messagePath) {
    platform::DosFile file = platform::OpenDosFile(messagePath, "rb");
    if (!file) return std::nullopt;
    int count = 0;
    char piece[100];
    while (std::fgets(piece, sizeof piece, file.get()) && piece[0] == 'R') ++count;
    return count;
}

ReaderFont ReadReaderFont(const Settings& settings) {
    ReaderFont font;
    font.height = settings.Number(Key::FReaderHeight);
    font.width = settings.Number(Key::FReaderWidth);
    font.charSet = settings.Number(Key::FReaderSet);
    font.name = settings.Text(Key::FReaderName);
    font.underline = settings.Number(Key::FReaderUnderline) != 0;
    font.strikeOut = settings.Number(Key::FReaderStrikeOut) != 0;
    font.italic = settings.Number(Key::FReaderItalic) != 0;
    font.weight = settings.Number(Key::FReaderBold);
    font.escapement = settings.Number(Key::FReaderEscapement);
    return font;
}

}  // namespace qim
