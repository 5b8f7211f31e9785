// What the reader pane needs to show a message: its file and how many routing lines to
// scroll past.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qim {

// "bbs\%ld.msg".
std::string MessageFilePath(std::int32_t number);

// The leading pieces of the message (lines, long lines cut into pieces of 99 characters)
// that begin with 'R': the routing lines the BBS puts first. Nothing when the file does
// not open.
std::optional<int> RoutingLinesToSkip(std::string_view messagePath);

}  // namespace qim
