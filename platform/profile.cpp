/*
 * Reads and writes settings files made of [section] headers and KEY=value lines. A read loads the
 * file, splits it into lines and searches them anew on each call; nothing is cached, so the next
 * read sees what another process has written. A write takes a lock, reads the file under it,
 * changes the lines in memory, writes them to a temporary file and renames that over the settings
 * file. Readers take no lock: the rename shows them either the old contents or the new.
 */
#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace platform {
namespace {

// The casts matter: std::toupper is undefined for negative values, which a char above 0x7F can be.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

struct ParsedFile {
    std::vector<std::string> lines;
    // Set once a line ending in CR LF is found; WritePrivateProfileString chooses its line ending
    // by it.
    bool crlf = false;
};

// A file that cannot be opened gives nullopt, an empty one an empty string; the writer's choice of
// line ending depends on that difference.
std::optional<std::string> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

ParsedFile ParseLines(const std::string& data) {
    ParsedFile parsed;
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        // A last line without a newline still counts, and a newline at the very end adds no empty
        // line: "a\r\nb" and "a\r\nb\n" both give a and b.
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            parsed.crlf = true;
        }
        parsed.lines.push_back(std::move(line));
        start = end + 1;
    }
    return parsed;
}

// "[NAME]" gives NAME; any other line nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    // Blanks around the header and the name are dropped and text after the bracket is ignored: " [
    // COM ] x" gives COM. Without a closing bracket the line is no header, and the section before
    // it goes on.
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

// For "KEY=value" the key and the value as written.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty() || key.front() == ';') return std::nullopt;
    // Only the key is trimmed, and the first '=' splits: "Port = 5" gives Port and " 5", "A=b=c"
    // gives A and "b=c".
    return std::make_pair(key, line.substr(equals + 1));
}

// When a section name occurs more than once, the search goes on into the later ones; the first
// matching key wins.
std::optional<std::string> FindValue(const ParsedFile& file, std::string_view section,
                                     std::string_view key) {
    bool inSection = false;
    for (const std::string& line : file.lines) {
        if (auto name = SectionName(line)) {
            inSection = SameIgnoringCase(*name, section);
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyValue(line); kv && SameIgnoringCase(kv->first, key))
            return std::string(kv->second);
    }
    return std::nullopt;
}

std::optional<std::string> ReadValue(std::string_view section, std::string_view key,
                                     const std::string& iniPath) {
    const auto data = ReadWhole(MapPath(iniPath));
    if (!data) return std::nullopt;
    return FindValue(ParseLines(*data), section, key);
}

// Works on the first section of that name only and stops at the next header. FindValue reaches
// that section first too, so it finds the value written here even if a later section of the same
// name also holds the key.
void SetValue(ParsedFile& file, std::string_view section, std::string_view key,
              std::string_view value) {
    const std::string newLine = std::string(key) + "=" + std::string(value);
    bool inSection = false;
    std::optional<std::size_t> lastOfSection;  // last non-blank line of the section
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        if (auto name = SectionName(line)) {
            if (inSection) break;
            inSection = SameIgnoringCase(*name, section);
            if (inSection) lastOfSection = i;
            continue;
        }
        if (!inSection) continue;
        if (auto kv = KeyValue(line); kv && SameIgnoringCase(kv->first, key)) {
            // The key keeps the spelling it has in the file. kv points into the line being
            // replaced, so it must not be used after this assignment.
            file.lines[i] = std::string(kv->first) + "=" + std::string(value);
            return;
        }
        // Blank lines do not move the position, so a new key joins the entries above them. With
        // the lines [A], x=1, an empty one and [B], the position stays 1 and the key is inserted
        // at index 2.
        if (!Trim(line).empty()) lastOfSection = i;
    }
    if (lastOfSection) {
        file.lines.insert(file.lines.begin() + static_cast<long>(*lastOfSection) + 1, newLine);
        return;
    }
    if (!file.lines.empty() && !Trim(file.lines.back()).empty()) file.lines.emplace_back();
    file.lines.push_back("[" + std::string(section) + "]");
    file.lines.push_back(newLine);
}

// Holds an exclusive lock on a side file, so writers of one settings file take turns.
class WriteLock {
  public:
    explicit WriteLock(const std::string& path) {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // The settings file itself cannot carry the lock: each write renames a new file into its
        // place, and a waiting process would end up with a lock on the replaced one. For
        // /a/qim.ini the side file is /a/.qim.ini.lock; it stays there afterwards.
        const std::string lockPath = folder + "." + name + ".lock";
        // O_CLOEXEC keeps the descriptor out of programs executed meanwhile; an inherited copy
        // would hold the lock after this one is closed.
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

// A writer killed between its mkstemp and its rename leaves "<name>.XXXXXX" behind. Those
// older than a minute are removed; the caller holds the lock, so none is being written.
void RemoveLeftTemporaries(const std::string& path) {
    constexpr std::size_t kSuffix = 6;  // the X's of mkstemp
    constexpr std::time_t kLeftAfterS = 60;
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // For qim.ini the prefix has 8 characters, so only names of 14 go further: qim.ini.a1B2c3
        // does, qim.ini.bak does not.
        if (name.size() != prefix.size() + kSuffix || !name.starts_with(prefix)) continue;
        const std::string_view suffix = name.substr(prefix.size());
        if (!std::all_of(suffix.begin(), suffix.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || now - st.st_mtime < kLeftAfterS)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultText, std::size_t bufferLength,
                                    const std::string& iniPath) {
    std::string value = ReadValue(section, key, iniPath).value_or(std::string(defaultText));
    // One place is kept for the terminating zero of a C buffer: length 5 cuts "abcdef" to "abcd".
    // Lengths 0 and 1 both give an empty text, and the default is cut alike.
    const std::size_t room = bufferLength == 0 ? 0 : bufferLength - 1;
    if (value.size() > room) value.resize(room);
    return value;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& iniPath) {
    const auto value = ReadValue(section, key, iniPath);
    if (!value) return defaultValue;
    std::string_view text = Trim(*value);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long number = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        number = number * 10 + (c - '0');
        // Past the int range the number sticks at 2^31, however many digits follow, so the long
        // long cannot overflow. Negated, that is exactly the smallest int; without a sign the
        // check below lowers it to 2147483647.
        if (number > 0x7FFFFFFFLL) number = 0x80000000LL;
    }
    if (negative) number = -number;
    if (number > 0x7FFFFFFFLL) number = 0x7FFFFFFFLL;
    return static_cast<int>(number);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& iniPath) {
    const std::string path = MapPath(iniPath);
    // The lock must come before the read: two writers starting from the same contents would each
    // rename their own version into place, and the earlier change would be lost.
    WriteLock lock(path);
    if (!lock.Held()) return false;
    RemoveLeftTemporaries(path);

    const auto existing = ReadWhole(path);
    ParsedFile file = existing ? ParseLines(*existing) : ParsedFile{};
    SetValue(file, section, key, value);
    const char* eol = file.crlf || !existing ? "\r\n" : "\n";
    std::string data;
    for (const std::string& line : file.lines) data += line + eol;

    mode_t mode = 0600;  // a new settings file may hold a password
    struct stat st {};
    // The rename brings in the temporary file's mode, so an existing file's permissions are
    // carried over to it first.
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

    // The temporary file lies in the same folder because rename replaces a file in one step only
    // within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The data is synced before the rename, so that after a crash the name does not lead to
    // contents that never reached the disk.
    const bool written =
        ::fchmod(fd, mode) == 0 &&
        WriteAll(fd, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}) &&
        ::fsync(fd) == 0;
    // Closed outside the chain above, so the descriptor is released even when a write failed.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
