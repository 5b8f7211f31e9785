/*
 * Finds the program the desktop would use for a file name by a chain of lookups: name to MIME
 * type, type to desktop entry id, id to entry file, and its Exec line to a program name. A step
 * that finds nothing ends the chain with an empty result. The data files are read afresh on each
 * call and nothing is cached. The test for runnable types and the opening through xdg-open stand
 * apart from this chain.
 */
#include "platform/desktop_files.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/process.h"

namespace platform {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 0x7F give where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Empty when HOME is unset or empty; the folder lists then leave the entry out instead of
// searching a path at the root such as "/.local/share".
std::string HomeFolder(std::string_view below) {
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? std::string(home) + "/" + std::string(below)
                                            : std::string();
}

// A folder from the variable, or the default when it is unset or empty.
std::string OneFolder(const char* variable, std::string_view homeDefault) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0' ? std::string(value) : HomeFolder(homeDefault);
}

// Splits at colons, keeps the order and drops empty pieces: "/a::/b" gives "/a" and "/b". The
// fallback is split the same way.
std::vector<std::string> FolderList(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    std::string_view list = value != nullptr && *value != '\0' ? value : fallback;
    std::vector<std::string> folders;
    while (!list.empty()) {
        const auto colon = list.find(':');
        if (colon != 0) folders.emplace_back(list.substr(0, colon));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return folders;
}

// XDG_DATA_HOME first, then XDG_DATA_DIRS.
std::vector<std::string> DataFolders() {
    // The order is the precedence: InstalledEntry and DefaultDesktopEntry stop at the first hit,
    // so the user's own folder wins over the system's.
    std::vector<std::string> folders;
    if (std::string home = OneFolder("XDG_DATA_HOME", ".local/share"); !home.empty())
        folders.push_back(std::move(home));
    for (std::string& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(std::move(folder));
    return folders;
}

std::vector<std::string> ConfigFolders() {
    std::vector<std::string> folders;
    if (std::string home = OneFolder("XDG_CONFIG_HOME", ".config"); !home.empty())
        folders.push_back(std::move(home));
    for (std::string& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        folders.push_back(std::move(folder));
    return folders;
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The value of `key` in `section` of a desktop-style key file.
std::optional<std::string> KeyFileValue(const std::string& path, std::string_view section,
                                        std::string_view key) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        const std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#') continue;
        if (text.front() == '[') {
            // Each new header switches the flag again, so an Exec line in a later "[Desktop Action
            // ...]" section is not mistaken for the one in "[Desktop Entry]".
            inSection = text == "[" + std::string(section) + "]";
            continue;
        }
        if (!inSection) continue;
        const auto equals = text.find('=');
        // The key must match whole and in case, so "Exec" does not take "TryExec" or "Exec[de]".
        // The split is at the first '=', so "Exec=app --x=1" yields "app --x=1". The first
        // matching line wins, and an empty value comes back as an empty string, not as nothing.
        if (equals == std::string_view::npos || Trim(text.substr(0, equals)) != key) continue;
        return std::string(Trim(text.substr(equals + 1)));
    }
    return std::nullopt;
}

std::optional<std::string> InstalledEntry(std::string_view id) {
    for (const std::string& folder : DataFolders()) {
        const std::string path = folder + "/applications/" + std::string(id);
        // An entry counts as installed when its file can be opened for reading.
        if (std::ifstream(path)) return path;
    }
    return std::nullopt;
}

// The first installed entry of a ';'-separated list.
std::optional<std::string> FirstInstalled(std::string_view list) {
    // For "a.desktop;b.desktop;" with only the second installed, the first id is skipped and
    // "b.desktop" returned. The usual trailing semicolon leaves the list empty, which ends the
    // loop.
    while (!list.empty()) {
        const auto semicolon = list.find(';');
        const std::string_view id = Trim(list.substr(0, semicolon));
        if (!id.empty() && InstalledEntry(id)) return std::string(id);
        if (semicolon == std::string_view::npos) break;
        list.remove_prefix(semicolon + 1);
    }
    return std::nullopt;
}

// The program of an Exec line: its first word, without quotes and folder.
std::optional<std::string> ExecProgram(std::string_view exec) {
    exec = Trim(exec);
    std::string word;
    if (!exec.empty() && exec.front() == '"') {
        const auto close = exec.find('"', 1);
        // The word starts at index 1, so its length is close - 1; without a closing quote the
        // whole rest is taken. A quoted path may hold spaces: "/opt/My App/run" in quotes gives
        // "run".
        word = std::string(exec.substr(1, close == std::string_view::npos ? close : close - 1));
    } else {
        word = std::string(exec.substr(0, exec.find_first_of(" \t")));
    }
    if (const auto slash = word.rfind('/'); slash != std::string::npos) word.erase(0, slash + 1);
    if (word.empty()) return std::nullopt;
    return word;
}

struct GlobMatch {
    // Starts below zero so that even a pattern of weight 0 replaces the empty start.
    int weight = -1;
    std::size_t length = 0;
    std::string type;
};

// One line of globs2: "weight:type:pattern[:flags]". Only literal names and "*.suffix"
// patterns are used; they cover what the desktop matches by extension.
void MatchGlobLine(std::string_view line, std::string_view name, GlobMatch& best) {
    if (line.empty() || line.front() == '#') return;
    const auto first = line.find(':');
    // Without a first colon the search starts at npos and finds nothing, instead of wrapping round
    // to 0.
    const auto second = line.find(':', first == std::string_view::npos ? first : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return;
    const int weight = std::atoi(std::string(line.substr(0, first)).c_str());
    const std::string_view type = line.substr(first + 1, second - first - 1);
    std::string_view pattern = line.substr(second + 1);
    const auto flags = pattern.find(':');
    const bool caseSensitive = flags != std::string_view::npos &&
                               pattern.substr(flags + 1).find("cs") != std::string_view::npos;
    pattern = pattern.substr(0, flags);
    // Unless the line carries the "cs" flag both sides are lowered, so "README.TXT" matches
    // "*.txt".
    const std::string subject = caseSensitive ? std::string(name) : Lower(name);
    const std::string glob = caseSensitive ? std::string(pattern) : Lower(pattern);
    bool matched = false;
    if (glob.find_first_of("*?[") == std::string::npos) {
        matched = subject == glob;
    } else if (glob.size() > 1 && glob[0] == '*' &&
               glob.find_first_of("*?[", 1) == std::string::npos) {
        // The suffix is the pattern without its star, hence the size less one: "*.gz" needs at
        // least three characters. A lone "*" never gets here.
        matched = subject.size() >= glob.size() - 1 && subject.ends_with(glob.substr(1));
    }
    if (!matched) return;
    // Weight decides first, then pattern length: for "a.tar.gz" at equal weights, "*.tar.gz" (8)
    // beats "*.gz" (4). On a full tie the earlier line stays, so the user's folder is preferred.
    if (weight > best.weight || (weight == best.weight && glob.size() > best.length))
        best = {weight, glob.size(), std::string(type)};
}

}  // namespace

std::string MimeTypeForName(std::string_view fileName) {
    if (const auto slash = fileName.rfind('/'); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    // One best match is carried through all folders, so a heavier pattern in a later folder still
    // replaces a lighter one found earlier.
    GlobMatch best;
    for (const std::string& folder : DataFolders()) {
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) MatchGlobLine(line, fileName, best);
    }
    return best.type;
}

std::optional<std::string> DefaultDesktopEntry(std::string_view mimeType) {
    // MimeTypeForName gives an empty type when no pattern matched, and that ends the search here.
    if (mimeType.empty()) return std::nullopt;
    const std::string key(mimeType);
    std::vector<std::string> lists;
    for (const std::string& folder : ConfigFolders()) lists.push_back(folder + "/mimeapps.list");
    for (const std::string& folder : DataFolders())
        lists.push_back(folder + "/applications/mimeapps.list");
    // A list that names only entries not installed does not end the search; the next one is tried.
    for (const std::string& list : lists) {
        if (const auto ids = KeyFileValue(list, "Default Applications", key))
            if (auto id = FirstInstalled(*ids)) return id;
    }
    // The caches are consulted only after every mimeapps.list has failed, because they record
    // which applications can handle a type, not which one was chosen.
    for (const std::string& folder : DataFolders()) {
        if (const auto ids =
                KeyFileValue(folder + "/applications/mimeinfo.cache", "MIME Cache", key))
            if (auto id = FirstInstalled(*ids)) return id;
    }
    return std::nullopt;
}

std::optional<std::string> DefaultApplicationFor(std::string_view fileName) {
    const auto id = DefaultDesktopEntry(MimeTypeForName(fileName));
    if (!id) return std::nullopt;
    // DefaultDesktopEntry returns only the id, so the folder is looked up again to read the entry.
    const auto path = InstalledEntry(*id);
    if (!path) return std::nullopt;
    const auto exec = KeyFileValue(*path, "Desktop Entry", "Exec");
    if (!exec) return std::nullopt;
    return ExecProgram(*exec);
}

bool IsRunnableMimeType(std::string_view mimeType) {
    static constexpr std::array<std::string_view, 16> kRunnable = {
        "application/x-executable",
        "application/x-pie-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-msdownload",
        "application/x-ms-dos-executable",
        "application/x-msi",
        "application/x-dosexec",
        "application/vnd.appimage",
        "application/x-iso9660-appimage",
        "application/x-perl",
        "application/x-python",
        "text/x-python",
        "application/x-ruby",
        "application/x-csh",
    };
    // The whole type is compared, without regard to case.
    const std::string type = Lower(mimeType);
    for (std::string_view runnable : kRunnable)
        if (type == runnable) return true;
    return false;
}

bool OpenWithDefault(const std::string& path) {
    return StartProgram("xdg-open", {path});
}

}  // namespace platform
