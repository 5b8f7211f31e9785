// Reading what comes from the radio: words, calls and numbers, each checked where it
// enters the simulated BBS.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/string_helpers.h"

namespace qim::simbbs {

// The same bytes seen as a byte span or as text.
std::span<const std::uint8_t> AsBytes(std::string_view text);
std::string_view AsText(std::span<const std::uint8_t> bytes);

// Words separated by blanks; empty words do not exist.
std::vector<std::string_view> SplitWords(std::string_view line);

// The text without blanks at either end (list columns keep trailing ones).
std::string_view TrimBlanks(std::string_view text);

// The text with each CR, LF and NUL made a blank, so that it stays on one line.
std::string OneLine(std::string_view text);

// A call as AX.25 carries it: 1 to 6 letters and digits, optionally "-" and an SSID 0-15.
bool IsValidCall(std::string_view call);

// The value of one hexadecimal digit, either case.
std::optional<unsigned> HexDigit(char c);

// A decimal number that fits an int32, with an optional minus and nothing else.
std::optional<std::int32_t> ParseNumber(std::string_view text);

}  // namespace qim::simbbs
