/*
 * Builds and parses the text line that heads a file part, and prepares the names it carries. The
 * line is split at blanks, so the sending helpers turn blanks inside a name or run field into
 * underscores before the line is formatted. Parsing either returns a line whose numbers agree with
 * each other or returns nothing, so callers never see a half-filled result.
 */
#include "lister/file_part_line.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "common/string_helpers.h"
#include "platform/desktop_files.h"

namespace qim {
namespace {

// The view points into the name passed in and lasts only as long as it does. A name without a dot,
// or ending in one, gives an empty extension.
std::string_view Extension(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool OneOf(std::string_view extension, std::initializer_list<std::string_view> list) {
    for (std::string_view item : list)
        if (SameIgnoringCase(extension, item)) return true;
    return false;
}

// Several blanks in a row separate like one, so no empty words arise. The words are views into the
// line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const auto end = line.find(' ');
        words.push_back(line.substr(0, end));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end);
    }
    return words;
}

template <typename Number>
std::optional<Number> Decimal(std::string_view text) {
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word must be used up: "12x" is refused, and so is a number too large for the type.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Underscored(std::string_view text) {
    std::string out(text);
    ReplaceChar(out, ' ', '_');
    return out;
}

}  // namespace

std::string FormatFilePartLine(const FilePartLine& line) {
    char text[512];
    // The precision pads the part length with zeros, so 1234 is written as 00001234.
    std::snprintf(text, sizeof text, "QIMWINFILE %d %d %s %s %lld %lld %8.8lld >>>>", line.PartNo,
                  line.PartCount, line.FileName.c_str(), line.RunField.c_str(),
                  static_cast<long long>(line.TotalLength), static_cast<long long>(line.PartOffset),
                  static_cast<long long>(line.PartLength));
    return text;
}

bool StartsFilePartLine(std::string_view line, bool caseCounts) {
    const std::string_view start = FILE_PART_KEYWORD.substr(0, 9);
    if (line.size() < start.size()) return false;
    return caseCounts ? line.substr(0, start.size()) == start : StartsIgnoringCase(line, start);
}

std::optional<FilePartLine> ParseFilePartLine(std::string_view text) {
    if (text.size() > FILE_PART_LINE_MAX || !StartsFilePartLine(text, false)) return std::nullopt;
    // A NUL would end the name (and every C string made of it) early.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> words = Words(text);
    // Word 0 is the keyword and word 7 the part length; whatever follows it is not looked at.
    if (words.size() < 8) return std::nullopt;
    FilePartLine line;
    const auto partNo = Decimal<int>(words[1]);
    const auto partCount = Decimal<int>(words[2]);
    const auto total = Decimal<std::int64_t>(words[5]);
    const auto offset = Decimal<std::int64_t>(words[6]);
    const auto length = Decimal<std::int64_t>(words[7]);
    if (!partNo || !partCount || !total || !offset || !length) return std::nullopt;
    if (*partNo < 0 || *partCount < 0 || *total < 0 || *offset < 0 || *length < 0)
        return std::nullopt;
    // The order matters: once offset is known not to exceed total, the subtraction cannot go below
    // zero, and no sum is formed that could overflow. With a total of 50000 and an offset of
    // 40000, a length of 10000 passes and 10001 is refused.
    if (*total > MAX_REBUILT_FILE_SIZE || *offset > *total || *length > *total - *offset)
        return std::nullopt;
    // This only tests that a usable name exists. FileName below keeps the word as received,
    // folders included, so code that creates a file needs ReceivedFileName for the plain name.
    if (ReceivedFileName(words[3]).empty()) return std::nullopt;
    line.PartNo = *partNo;
    line.PartCount = *partCount;
    line.FileName = std::string(words[3]);
    line.RunField = std::string(words[4]);
    line.TotalLength = *total;
    line.PartOffset = *offset;
    line.PartLength = *length;
    return line;
}

std::string ReceivedFileName(std::string_view name) {
    // "C:\DIR\A.TXT" and "C:A.TXT" both become "A.TXT"; a name ending in a separator becomes
    // empty.
    if (const auto cut = name.find_last_of("\\/:"); cut != std::string_view::npos)
        name.remove_prefix(cut + 1);
    if (name.empty() || name == "." || name == "..") return {};
    return std::string(name);
}

std::string SentFileName(std::string_view path) {
    if (const auto cut = path.find_last_of("\\/"); cut != std::string_view::npos)
        path.remove_prefix(cut + 1);
    std::string name = Underscored(path);
    if (name.size() <= FILE_PART_NAME_MAX) return name;
    const std::string_view extension = Extension(name);
    // An extension that would leave no room for a base name is not preserved; the name is simply
    // cut at the limit.
    if (extension.empty() || extension.size() + 1 >= FILE_PART_NAME_MAX) {
        name.resize(FILE_PART_NAME_MAX);
        return name;
    }
    const std::string tail = "." + std::string(extension);
    // A 40-character name ending in ".TXT" keeps its first 27 characters plus the 4 of the tail,
    // 31 in all.
    return name.substr(0, FILE_PART_NAME_MAX - tail.size()) + tail;
}

std::string RunFieldFor(std::string_view fileName) {
    std::string run;
    if (OneOf(Extension(fileName), {"EXE", "COM", "PIF", "BAT"}))
        run = "RUN";
    else if (const auto program = platform::DefaultApplicationFor(fileName);
             program && !program->empty())
        run = Underscored(*program);
    else
        run = "UNKNOWN";
    // The cut comes last, so it also limits a long program name from the desktop.
    if (run.size() > FILE_PART_RUN_MAX) run.resize(FILE_PART_RUN_MAX);
    return run;
}

std::int64_t FilePartCount(std::int64_t length, std::int64_t max) {
    // This also keeps the division below away from zero. With a max of 0 and a length of 45000 the
    // count is 45000 / 20000 + 1 = 3.
    if (max < 1) max = DEFAULT_FILE_SEND_SIZE;
    return length <= max ? 1 : length / max + 1;
}

}  // namespace qim
