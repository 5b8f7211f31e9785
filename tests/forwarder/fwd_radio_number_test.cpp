#include "forwarder/fwd_radio_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

TEST(RadioNumberTest, ReadsTheLeadingNumberWithinInt32) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"12345 B 100", 12345},
        {"  \t42", 42},
        {"-7 x", -7},
        {"+8", 8},
        {"12abc", 12},
        {"0", 0},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"- 5", std::nullopt},
        {"2147483647", kMax},
        {"2147483648", std::nullopt},
        {"-2147483648", kMin},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(qim::ParseRadioNumber(c.text), c.value) << c.text;
}

}  // namespace
