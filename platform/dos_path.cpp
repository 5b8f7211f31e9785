/*
 * Turns DOS spellings of a path into Linux paths and does file work on the results. Split cuts a
 * path into components, and MapPath looks them up one by one with FindSpelling, each in the folder
 * mapped so far. The functions that open, test, replace, rename or remove a file by its DOS path
 * map it afresh on each call, so the answer follows what is on the disk at that moment. FindFiles
 * goes its own way and reads the folders itself, since it may follow several spellings at once.
 * The folder listings behind FindSpelling are the one state shared between calls.
 */
#include "platform/dos_path.h"

#include "platform/dos_file.h"
#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace platform {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as existing
// and keeps its spelling in a mapping. IsDirectory uses stat instead, so a link to a folder is a
// folder there.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names in a folder, sorted so that every lookup picks the same one when several
// spellings exist side by side.
std::vector<std::string> ListFolder(const std::string& folder) {
    // A folder that cannot be opened gives the same empty list as one without entries.
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& base, std::string_view name) {
    if (base.empty()) return std::string(name);
    if (base == "/") return "/" + std::string(name);
    return base + "/" + std::string(name);
}

struct SplitPath {
    bool linuxAbsolute = false;  // a plain Linux path starting at "/"
    std::vector<std::string> components;
};

// Empty and "." components are dropped while ".." stays: "C:\QIM\.\BEACON.TXT" gives QIM and
// BEACON.TXT with linuxAbsolute false.
SplitPath Split(std::string_view path) {
    SplitPath split;
    // Decided before the drive is cut off: "C:/X" leaves "/X", which would otherwise pass for an
    // absolute Linux path.
    const bool dosForm =
        path.find('\\') != std::string_view::npos ||
        (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])));
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        path.remove_prefix(2);  // a drive means the station's own drive
    split.linuxAbsolute = !dosForm && !path.empty() && path[0] == '/';
    std::string current;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!current.empty() && current != ".") split.components.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty() && current != ".") split.components.push_back(current);
    return split;
}

FolderListings& Listings() {
    // Held by a pointer that is never deleted, so destructors of other static objects can still
    // map paths while the program ends.
    static FolderListings* const listings = new FolderListings;  // lives until the exit
    return *listings;
}

// True when no byte sorts before `upper` and maps to it: then a name spelt in upper case
// sorts before every other spelling of it.
bool UpperSortsFirst(std::string_view upper, const UpperTable& table) {
    // With an ASCII table "A" (65) passes, because the other byte that maps to it, "a" (97), sorts
    // later. On false the caller may not take the upper-case name unseen, as another spelling
    // could come first in sorted order.
    for (const char c : upper) {
        const auto u = static_cast<unsigned char>(c);
        if (table[u] != u) return false;
        for (unsigned b = 0; b < u; ++b)
            if (table[b] == u) return false;
    }
    return true;
}

// The existing spelling of `name` in `folder`, or nothing. When several spellings exist,
// the name as given wins, else the first in sorted order: the upper-case spelling when it
// exists, found without reading the folder.
std::optional<std::string> FindSpelling(const std::string& folder, const std::string& name) {
    if (name == ".." || Exists(Join(folder, name))) return name;
    const UpperTable table = CurrentUpperTable();
    std::string upper = UpperCaseWith(name, table);
    // The name as given was probed above, so an upper-case form equal to it is not probed again.
    // What is left, such as a file "Beacon.txt" asked for as "beacon.txt", needs the folder
    // listing.
    if (upper != name && UpperSortsFirst(upper, table) && Exists(Join(folder, upper)))
        return upper;
    return Listings().FirstSpelling(folder, name);
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || std::toupper(static_cast<unsigned char>(pattern[p])) ==
                                      std::toupper(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// The number a file name starts with, for ordering "3.out" before "12.OUT".
std::optional<long long> LeadingNumber(std::string_view name) {
    std::size_t i = 0;
    long long value = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
        // Digits past this bound are skipped but still count as part of the number, so a long run
        // of digits cannot overflow. The value stays below 10^16, and longer numbers compare by
        // their first 16 significant digits.
        if (value < 1'000'000'000'000'000LL) value = value * 10 + (name[i] - '0');
        ++i;
    }
    if (i == 0) return std::nullopt;
    return value;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::uint64_t FolderReads() { return Listings().Reads(); }

std::string MapPath(std::string_view dosPath) {
    const SplitPath split = Split(dosPath);
    std::string mapped = split.linuxAbsolute ? "/" : "";
    bool missing = false;
    for (const std::string& component : split.components) {
        std::string spelt;
        // After the first missing component nothing below it can exist, so the remaining ones are
        // spelt without a lookup. With an existing folder "bbs" and no such file in it,
        // "BBS\12.tmp" becomes "bbs/12.TMP".
        if (!missing) {
            if (auto found = FindSpelling(mapped, component)) {
                spelt = *found;
            } else {
                missing = true;
            }
        }
        if (missing) spelt = split.linuxAbsolute ? component : UpperCase(component);
        mapped = Join(mapped, spelt);
    }
    // An empty path, or one of only a drive or root such as "C:\", leaves no component and means
    // the current directory.
    return mapped.empty() ? "." : mapped;
}

std::vector<std::string> FindFiles(std::string_view dosPattern) {
    const SplitPath split = Split(dosPattern);
    if (split.components.empty()) return {};
    // Holds every folder that the components so far can mean: with "SEND" and "send" side by side,
    // both are searched, where MapPath would settle on one. Wildcards work in the last component
    // only; the folder names before it are compared literally.
    std::vector<std::string> folders{split.linuxAbsolute ? "/" : ""};
    for (std::size_t i = 0; i + 1 < split.components.size(); ++i) {
        const std::string& component = split.components[i];
        std::vector<std::string> next;
        for (const std::string& folder : folders) {
            // ListFolder leaves out "..", so it has to be appended without a search.
            if (component == "..") {
                next.push_back(Join(folder, component));
                continue;
            }
            for (const std::string& candidate : ListFolder(folder))
                if (SameIgnoringCase(candidate, component) && IsDirectory(Join(folder, candidate)))
                    next.push_back(Join(folder, candidate));
        }
        folders = std::move(next);
    }
    const std::string& pattern = split.components.back();
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        for (const std::string& name : ListFolder(folder)) {
            const std::string path = Join(folder, name);
            if (MatchesWildcard(pattern, name) && !IsDirectory(path)) files.push_back(path);
        }
    }
    std::stable_sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const auto na = LeadingNumber(BaseName(a));
        const auto nb = LeadingNumber(BaseName(b));
        // Comparing the whole path last gives equal numbers a fixed order: in one folder "007.OUT"
        // comes before "7.OUT", both being 7.
        if (na.has_value() != nb.has_value()) return na.has_value();
        if (na && *na != *nb) return *na < *nb;
        return a < b;
    });
    return files;
}

bool MakeDirectory(std::string_view dosPath) {
    const std::string mapped = MapPath(dosPath);
    std::string partial;
    std::size_t start = 0;
    while (start <= mapped.size()) {
        std::size_t slash = mapped.find('/', start);
        if (slash == std::string::npos) slash = mapped.size();
        partial = mapped.substr(0, slash);
        // The prefixes are made from the outermost inwards, since mkdir creates one level only:
        // for "A/B/C" these are "A", "A/B" and "A/B/C". A leading "/" yields an empty prefix,
        // which is skipped.
        if (!partial.empty() && !IsDirectory(partial)) {
            // EEXIST is no failure, as another process may have made the folder since the test. If
            // a plain file holds the name, the final IsDirectory gives false.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        start = slash + 1;
    }
    return IsDirectory(mapped);
}

std::string AbsolutePath(const std::string& linuxPath) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(linuxPath, error);
    return error ? linuxPath : absolute.string();
}

// When the file is missing, only the folder part is mapped and the name is put back untouched:
// without a SEND folder, "send\New.txt" gives "SEND/New.txt", where MapPath gives "SEND/NEW.TXT".
// A file that exists in another case keeps its existing spelling.
std::string MapPathKeepingName(std::string_view dosPath) {
    const std::string mapped = MapPath(dosPath);
    if (Exists(mapped)) return mapped;
    const auto cut = dosPath.find_last_of("\\/");
    if (cut == std::string_view::npos) return std::string(dosPath);
    const std::string_view name = dosPath.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return mapped;
    const std::string folder = MapPath(dosPath.substr(0, cut));
    return folder.empty() || folder == "." ? std::string(name) : Join(folder, name);
}

DosFile OpenDosFile(std::string_view dosPath, const char* mode) {
    return DosFile(std::fopen(MapPath(dosPath).c_str(), mode));
}

DosFile CreateTempFileBeside(std::string_view dosPath, std::string& tempPath) {
    const std::string mapped = MapPath(dosPath);
    std::string temp = mapped + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return nullptr;
    struct stat st {};
    // mkstemp creates the file with access for its owner only; without this step a rename into
    // place would narrow the rights of the file it replaces.
    if (::stat(mapped.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    // From here the stream owns the descriptor, and closing the stream closes it; only when fdopen
    // fails must it be closed by hand.
    DosFile file(::fdopen(fd, "wb"));
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return nullptr;
    }
    tempPath = temp;
    return file;
}

bool FileExists(std::string_view dosPath) {
    return Exists(MapPath(dosPath));
}

bool IsSpecialFile(std::string_view dosPath) {
    struct stat st {};
    return ::stat(MapPath(dosPath).c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool IsSameFile(int fd, std::string_view dosPath) {
    struct stat open {};
    struct stat named {};
    return fd >= 0 && ::fstat(fd, &open) == 0 && ::stat(MapPath(dosPath).c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool IsSameFile(std::string_view dosPathA, std::string_view dosPathB) {
    struct stat a {};
    struct stat b {};
    return ::stat(MapPath(dosPathA).c_str(), &a) == 0 &&
           ::stat(MapPath(dosPathB).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::optional<std::string> ReadWholeFile(std::string_view dosPath) {
    // Without O_NONBLOCK opening a FIFO waits for a writer; a plain file reads as usual.
    const int fd = ::open(MapPath(dosPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat info {};
    // The type is tested on the open descriptor, so the file tested is the one that is read, even
    // if the name changes hands meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.emplace(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t have = 0;
        for (;;) {
            // Keeps the count passed to read above zero, since a count of zero returns 0 and would
            // look like the end of the file. A file of 100 bytes is read in one go, the buffer
            // grows to 65636, the next read returns 0, and the size is cut back to 100.
            if (have == bytes->size()) bytes->resize(bytes->size() + 65536);  // it grew
            const ssize_t n = ::read(fd, bytes->data() + have, bytes->size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                bytes.reset();
                break;
            }
            if (n == 0) {
                bytes->resize(have);
                break;
            }
            have += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return bytes;
}

bool ReplaceWholeFile(std::string_view dosPath, std::span<const std::uint8_t> bytes) {
    return ReplaceWholeFileAt(MapPath(dosPath), bytes);
}

bool ReplaceWholeFileAt(const std::string& path, std::span<const std::uint8_t> bytes) {
    struct stat existing {};
    const bool keepMode = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    // No wildcard of the programs matches this name ("SEND\*.OUT" does not).
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".$$$";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The order matters: rights and data are complete and flushed before the rename below makes
    // the file visible under its real name. The first failure skips the steps after it.
    bool ok = (!keepMode || ::fchmod(fd, existing.st_mode & 07777) == 0) && WriteAll(fd, bytes) &&
              ::fsync(fd) == 0;
    // The close stands first so that it runs even when an earlier step failed; its own failure
    // also prevents the rename.
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath) {
    const std::string from = MapPath(fromDosPath);
    // A destination that does not exist yet takes MapPath's spelling, so a relative one gets an
    // upper-case name.
    const std::string to = MapPath(toDosPath);
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(std::string_view dosPath) {
    const std::string mapped = MapPath(dosPath);
    // A file that was already missing counts as removed.
    return ::unlink(mapped.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
