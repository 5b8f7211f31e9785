#include "tools/bbs/sim_words.h"

#include <charconv>

namespace qim::simbbs {
namespace {

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

bool IsValidCall(std::string_view call) {
    const std::string_view base = BaseCall(call);
    if (base.empty() || base.size() > 6) return false;
    for (char c : base)
        if (!IsAlnum(c)) return false;
    if (base.size() == call.size()) return true;
    const std::string_view ssid = call.substr(base.size() + 1);
    if (ssid.empty() || ssid.size() > 2) return false;
    for (char c : ssid)
        if (c < '0' || c > '9') return false;
    const auto value = ParseNumber(ssid);
    return value && *value <= 15;
}

std::optional<std::int32_t> ParseNumber(std::string_view text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace qim::simbbs
