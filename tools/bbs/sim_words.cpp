/*
 * Turns raw link bytes and received lines into words, calls and numbers. The viewing, splitting
 * and trimming functions return views into the caller's memory, which has to outlive the result,
 * while OneLine returns a string of its own. Bad input is reported as false or an empty optional,
 * and IsValidCall relies on ParseNumber for the SSID.
 */
#include "tools/bbs/sim_words.h"

#include <algorithm>
#include <charconv>

namespace qim::simbbs {
namespace {

bool IsAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ') ++end;
        // Trailing blanks leave end equal to at, so "SP  X " gives "SP" and "X" and no empty word.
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

std::string OneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return line;
}

bool IsValidCall(std::string_view call) {
    const std::string_view base = BaseCall(call);
    if (base.empty() || base.size() > 6) return false;
    for (char c : base)
        if (!IsAlnum(c)) return false;
    if (base.size() == call.size()) return true;
    // For QQ9BBS-12 the base has 6 characters, so the SSID starts at index 7 and reads 12.
    const std::string_view ssid = call.substr(base.size() + 1);
    if (ssid.empty() || ssid.size() > 2) return false;
    for (char c : ssid)
        if (c < '0' || c > '9') return false;
    // The digit check has already ruled out a minus, so only the upper bound is left to test.
    const auto value = ParseNumber(ssid);
    return value && *value <= 15;
}

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

std::optional<std::int32_t> ParseNumber(std::string_view text) {
    std::int32_t value = 0;
    // from_chars takes neither a plus sign nor leading blanks, and reports a value beyond int32 as
    // an error. It stops at the x of "12x", short of the text's end, so that is rejected too.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace qim::simbbs
