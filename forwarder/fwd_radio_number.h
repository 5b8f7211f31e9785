// Numbers as the radio sends them (list numbers, sizes, challenge numbers), checked once
// where they enter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qim {

// The decimal number at the start of `text`, read as the C library's atol reads it:
// leading white space, an optional sign, then digits up to the first other byte. Nothing
// when there is no digit or the value does not fit an int32, so a number too long for
// the record never wraps into another one.
std::optional<std::int32_t> ParseRadioNumber(std::string_view text);

}  // namespace qim
