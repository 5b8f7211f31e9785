// What the reader pane needs to show a message: its file, how many routing lines to scroll
// past, and the reader font of [FREADER].
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/settings.h"

namespace qim {

// "bbs\%ld.msg".
std::string MessageFilePath(std::int32_t number);

// The leading pieces of the message (lines, long lines cut into pieces of 99 characters)
// that begin with 'R': the routing lines the BBS puts first. Nothing when the file does
// not open.
std::optional<int> RoutingLinesToSkip(std::string_view messagePath);

struct ReaderFont {
    int height = 8;
    int width = 0;
    int charSet = 255;
    std::string name;
    bool underline = false;
    bool strikeOut = false;
    bool italic = false;
    int weight = 0;  // [FREADER] BOLD, taken as the font weight
    int escapement = 0;
};
// Read afresh for every message shown, so a change on the settings sheet applies at once.
ReaderFont ReadReaderFont(const Settings& settings);

}  // namespace qim
