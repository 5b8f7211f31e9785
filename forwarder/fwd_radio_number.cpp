/*
 * Reads sign and digits in one pass, collecting the magnitude in 64 bits and applying the sign
 * only at the end.
 */
#include "forwarder/fwd_radio_number.h"

#include <limits>

namespace qim {

std::optional<std::int32_t> ParseRadioNumber(std::string_view text) {
    std::size_t at = 0;
    auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (at < text.size() && isSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // The magnitude may reach one past INT32_MAX, for INT32_MIN.
    const std::int64_t limit =
        static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
        value = value * 10 + (text[at] - '0');
        // Checking after each digit keeps the value far inside 64 bits, however long the digit
        // run: "2147483648" gives nothing, "-2147483648" is accepted.
        if (value > limit) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace qim
