/*
 * Turns text from command lines, mail and files into names, numbers and paths, and finds where
 * output files go on Linux. SplitPath does the cutting for ExtensionOf and StripExtension, and
 * CreationPath picks the spelling that RenameOnto renames to. FieldScanner keeps one position in a
 * line: its reading methods move it past a field they find and leave it where it was when the
 * field is missing, so a caller can try another field at the same place.
 */
#include "sevenplus/conv_file.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "sevenplus/conv_stream.h"

namespace qim {

std::string Format(const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy, and each return
    // path must end that copy.
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    if (needed < 0) {
        va_end(again);
        return out;
    }
    // `needed` leaves out the closing NUL: 255 characters still fit in `small`, 256 take the
    // second pass.
    if (static_cast<std::size_t>(needed) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(needed));
    } else {
        out.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(needed));
    }
    va_end(again);
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void CleanFileName(std::string& name) {
    static constexpr char kDropped[] = " <>=,;:*?&[]()/.\\\"~+@";
    std::string out;
    for (char raw : name) {
        unsigned char c = static_cast<unsigned char>(raw);
        // Lower case comes before the bit is cleared, so byte 0xC1 ends as "A", not "a".
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        c &= 0x7F;
        if (c == 0 || std::strchr(kDropped, c) != nullptr) continue;
        out += static_cast<char>(c);
    }
    name = out;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// No prefix is understood: "0x1F" gives 0, as the zero is skipped and "x" ends the number. Past
// eight digits the high ones are shifted out, so "123456789" gives 0x23456789.
std::uint32_t ParseHex32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == '0') ++i;
    std::uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    return value;
}

std::uint16_t ParseHex(std::string_view text) {
    return static_cast<std::uint16_t>(ParseHex32(text) & 0xFFFF);
}

std::int32_t ParseDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping inside the loop keeps long digit runs from overflowing. The cap is one above the
        // int32 maximum so that -2147483648 can still be reached; a positive value loses that one
        // at the end.
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return static_cast<std::int32_t>(value);
}

int ProbeFile(std::string_view dosPath) {
    ConvStream probe;
    if (!probe.Open(dosPath, ConvStream::Mode::Read, false, 16)) return 1;
    // A folder opens for reading on Linux, but it is no file.
    return platform::IsRegularFile(probe.Descriptor()) ? 0 : 1;
}

std::string CreationPath(std::string_view dosPath) {
    const std::string mapped = platform::MapPath(dosPath);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(mapped, error))) return mapped;
    const std::size_t cut = dosPath.find_last_of("\\/");
    std::string_view name = cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
    if (cut == std::string_view::npos && name.size() >= 2 && name[1] == ':')
        name.remove_prefix(2);  // a drive alone: the station folder
    if (name.empty() || name == "." || name == "..") return mapped;
    // The folder with its separator, so that a root stays a root.
    const std::string folder =
        cut == std::string_view::npos ? "." : platform::MapPath(dosPath.substr(0, cut + 1));
    // A bare name stays bare: "C:NEW.P01" comes back as "NEW.P01", while "C:\OUT\new.p01" becomes
    // the mapped folder plus "new.p01".
    if (folder == ".") return std::string(name);
    return folder.back() == '/' ? folder + std::string(name) : folder + "/" + std::string(name);
}

bool RenameOnto(std::string_view fromDosPath, std::string_view toDosPath) {
    const std::string from = platform::MapPath(fromDosPath);
    // Going through CreationPath makes a target that exists in another case be replaced rather
    // than gain a twin beside it.
    return std::rename(from.c_str(), CreationPath(toDosPath).c_str()) == 0;
}

std::int32_t GetSeconds(std::int32_t* place) {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    // The mask keeps the number from going negative; it starts again at 0 after 2^31 seconds.
    const auto value = static_cast<std::int32_t>(seconds & 0x7FFFFFFF);
    if (place) *place = value;
    return value;
}

std::optional<std::string> PlainFileName(std::string_view received) {
    const std::size_t cut = received.find_last_of("\\/:");
    std::string name(cut == std::string_view::npos ? received : received.substr(cut + 1));
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

// The four parts joined in order give the path back. "C:\T.X\A.B.P01" splits into "C:", "\T.X\",
// "A.B" and ".P01"; the dot is looked for after the last separator, so a dot in a folder name does
// not count. A name such as ".cfg" is all extension.
PathParts SplitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    const std::size_t sep = path.find_last_of("\\/");
    std::string_view file = path;
    if (sep != std::string_view::npos) {
        parts.dir = std::string(path.substr(0, sep + 1));
        file = path.substr(sep + 1);
    }
    const std::size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        parts.name = std::string(file);
    } else {
        parts.name = std::string(file.substr(0, dot));
        parts.ext = std::string(file.substr(dot));
    }
    return parts;
}

std::string TemporaryName(std::string_view path) {
    // The suffix is added, not swapped in, so "a.p01" and "a.p02" get different temporary names.
    return std::string(path) + ".$$$";
}

std::string ShownText(std::string_view text) {
    std::string shown;
    for (char c : text)
        if (c != '\a') shown.push_back(c);
    // Bells go first, since one in front of a line end would hide it from the trimming:
    // "\a\r\nDone\r\n" becomes "Done". Line ends inside the text stay.
    const std::size_t first = shown.find_first_not_of("\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = shown.find_last_not_of("\r\n");
    return shown.substr(first, last - first + 1);
}

std::string ExtensionOf(std::string_view path) {
    return SplitPath(path).ext;
}

std::string StripExtension(std::string_view name) {
    const PathParts parts = SplitPath(name);
    return parts.drive + parts.dir + parts.name;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void FieldScanner::SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
}

// A word longer than `max` is split, not skipped: with a `max` of 5, "ABCDEFG" gives "ABCDE" and
// the next call starts at "FG".
bool FieldScanner::Word(std::string& out, std::size_t max) {
    const std::size_t start = pos_;
    SkipSpace();
    std::size_t end = pos_;
    while (end < text_.size() && !IsSpace(text_[end]) && end - pos_ < max) ++end;
    if (end == pos_) {
        pos_ = start;
        return false;
    }
    out.assign(text_.substr(pos_, end - pos_));
    pos_ = end;
    return true;
}

bool FieldScanner::Long(long& out) {
    const std::size_t start = pos_;
    SkipSpace();
    std::size_t i = pos_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) negative = text_[i++] == '-';
    if (i >= text_.size() || text_[i] < '0' || text_[i] > '9') {
        pos_ = start;
        return false;
    }
    long long value = 0;
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
        value = value * 10 + (text_[i] - '0');
        if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    }
    out = static_cast<long>(negative ? -value : value);
    pos_ = i;
    return true;
}

// "[1F]" gives 31. The start is kept before Literal moves past the bracket, so a missing digit
// undoes the bracket too; a missing "]" does not undo the number, as in scanf, where fields
// already read stand.
bool FieldScanner::BracketHex(std::uint32_t& out) {
    const std::size_t start = pos_;
    if (!Literal('[')) return false;
    std::size_t i = pos_;
    std::uint32_t value = 0;
    std::size_t digits = 0;
    for (; i < text_.size(); ++i, ++digits) {
        const char c = text_[i];
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0) break;
        value = (value << 4) | static_cast<std::uint32_t>(d);
    }
    if (digits == 0) {
        pos_ = start;
        return false;
    }
    out = value;
    pos_ = i;
    if (pos_ < text_.size() && text_[pos_] == ']') ++pos_;
    return true;
}

bool FieldScanner::Literal(char c) {
    const std::size_t start = pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
        ++pos_;
        return true;
    }
    pos_ = start;
    return false;
}

// `c` itself stays unread, so the caller steps over it, for instance with Literal. An empty field
// fails.
bool FieldScanner::Until(char c, std::size_t max, std::string& out) {
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != c && end - pos_ < max) ++end;
    if (end == pos_) return false;
    out.assign(text_.substr(pos_, end - pos_));
    pos_ = end;
    return true;
}

bool ReadToken(ConvStream& in, std::string& word) {
    word.clear();
    int c = in.Get();
    while (c >= 0 && IsSpace(static_cast<char>(c))) c = in.Get();
    if (c < 0) return false;
    while (c >= 0 && !IsSpace(static_cast<char>(c))) {
        // Characters past 80 are read and dropped, so the next call starts at the next word and
        // not inside this one.
        if (word.size() < 80) word.push_back(static_cast<char>(c));
        c = in.Get();
    }
    return true;
}

}  // namespace qim
