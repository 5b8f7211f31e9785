/*
 * Converts the two split shares between settings text and numbers. Reading replaces unusable
 * values with the defaults, and writing uses a fixed format that the parser accepts again.
 */
#include "lister/pane_split.h"

#include <charconv>

namespace qim {

double ParseSplitShare(std::string_view text, double fallback) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars takes neither leading blanks nor a plus sign, so both are skipped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Unreadable text becomes 0 and so ends in the fallback, as "1.5" does; "0.25x" gives 0.25.
    if (error != std::errc() || end == text.data()) value = 0;
    return (value >= 1 || value == 0) ? fallback : value;
}

SplitShares ReadSplitShares(const Settings& settings) {
    return {ParseSplitShare(settings.Text(Key::BbsSpliter), kTreeShareDefault),
            ParseSplitShare(settings.Text(Key::BbsSpliter1), kListShareDefault)};
}

std::string SplitShareText(double share) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, share, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(text, end) : std::string("0.000000");
}

bool WriteSplitShares(const Settings& settings, const SplitShares& shares) {
    const bool tree = settings.Write(Key::BbsSpliter, SplitShareText(shares.tree));
    // The second write comes before the test of the first, so both are attempted.
    return settings.Write(Key::BbsSpliter1, SplitShareText(shares.list)) && tree;
}

}  // namespace qim
