// The shares of the "BBS List" window's two splits ([BBS] SPLITER: the folder tree's share
// of the width; SPLITER1: the message list's share of the height).
#pragma once

#include <string>
#include <string_view>

#include "common/settings.h"

namespace qim {

inline constexpr double kTreeShareDefault = 0.3;
inline constexpr double kListShareDefault = 0.7;

// The decimal fraction at the start of the text; 0 (no number), 1 or more give the
// fallback, a negative value is taken as it is.
double ParseSplitShare(std::string_view text, double fallback);

struct SplitShares {
    double tree = kTreeShareDefault;
    double list = kListShareDefault;
};
SplitShares ReadSplitShares(const Settings& settings);
// Both written as "%f" (six decimals, a point whatever the locale).
bool WriteSplitShares(const Settings& settings, const SplitShares& shares);
std::string SplitShareText(double share);

}  // namespace qim
