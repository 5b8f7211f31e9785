// The trim of the BBS index at the lister's close: the newest records stay, older ones
// only while they are read or new.
#pragma once

#include <string_view>

namespace qim {

// Where the trimmed index is written before it replaces the index.
inline constexpr std::string_view TRIM_TEMP_PATH = "bbs\\bbs.r";

enum class TrimResult {
    Trimmed,
    Untouched,  // no index, no record, or not more than `active` records (or `active` < 0)
    Failed,     // the trimmed copy could not be written or put in place; the index is kept
};

// Keeps the newest `active` records and, of the older ones, those with status 'R' or 'N',
// in the order they had. The kept records go to TRIM_TEMP_PATH, which is then renamed over
// the index, so the index is never missing or half written.
[[nodiscard]] TrimResult TrimIndex(std::string_view indexPath, int active);

}  // namespace qim
