// One message title with bytes 0x80-0xFF and how every window of the station shows it
// with the default fonts (faces that are not installed), under the C locale and a Greek
// one: the lister's and the forwarder's tests check their windows against this one table.
#pragma once

#include <string_view>

#include "tests/support/scoped_env.h"

namespace qim::test {

// "Grüße aus München" and a box in code page 437.
inline constexpr std::string_view kDosTitle =
    "Gr\x81\xE1"
    "e aus M\x81nchen \xC9\xCD\xBB";

struct DosTextCase {
    const char* locale;  // LC_ALL
    const char* shown;   // UTF-8
};

inline constexpr DosTextCase kDosTextCases[] = {
    {"C", "Grüße aus München ╔═╗"},
    {kGreekLocale, "GrΒάe aus MΒnchen ╔═╗"},  // the same bytes in 737
};

}  // namespace qim::test
