/*
 * Builds a message's file path and counts the leading pieces that begin with 'R'.
 */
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
    // A 150-character line arrives as two pieces; counting stops at the second unless it begins
    // with 'R' too.
    char piece[100];
    while (std::fgets(piece, sizeof piece, file.get()) && piece[0] == 'R') ++count;
    return count;
}

}  // namespace qim
