/*
 * Works out a file's type from its name and from its first bytes, and finds the program the
 * desktop opens it with, by reading the shared MIME database and the desktop entry lists directly.
 * The folder lists come from the XDG variables with the user's own folder first, and that order
 * settles ties between equal matches. ViewableFileType joins the two guesses: the name goes
 * through the glob patterns, the content through the magic rules, and aliases and subclasses
 * decide whether they agree before a fixed list of kinds is applied. DefaultApplicationFor goes
 * from name to type, to desktop entry, to the program of its Exec line. Nothing is kept between
 * calls, so each one reads the database files again.
 */
#include "platform/desktop_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/process.h"
#include "platform/user_file.h"

namespace platform {
namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes from 0x80 up are where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Empty when HOME is unset or empty. Callers then leave the folder out instead of looking for
// "/.config" at the root.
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

// Splits at the colons and drops empty parts: "/a::/b" gives "/a" and "/b". An empty part kept as
// a folder would turn "/mime/globs2" into a path from the root.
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
    // The order is a precedence. InstalledEntry and the alias lookup take the first hit, and the
    // glob and magic searches replace a match only by a better one, so the user's folder wins a
    // tie.
    std::vector<std::string> folders;
    if (std::string home = OneFolder("XDG_DATA_HOME", ".local/share"); !home.empty())
        folders.push_back(std::move(home));
    for (std::string& folder : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(std::move(folder));
    return folders;
}

// Same order as DataFolders: a mimeapps.list of the user is asked before one of the system.
std::vector<std::string> ConfigFolders() {
    std::vector<std::string> folders;
    if (std::string home = OneFolder("XDG_CONFIG_HOME", ".config"); !home.empty())
        folders.push_back(std::move(home));
    for (std::string& folder : FolderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        folders.push_back(std::move(folder));
    return folders;
}

// The result points into the caller's text and must not outlive it. isspace also takes '\r', so
// lines ending in CR LF read like the others.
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
            // Each header line sets this anew, so an Exec under a later "[Desktop Action ...]"
            // group is not taken for the one under "[Desktop Entry]".
            inSection = text == "[" + std::string(section) + "]";
            continue;
        }
        if (!inSection) continue;
        const auto equals = text.find('=');
        // The whole text before '=' has to equal the key, so "Name[de]" does not answer for
        // "Name". The first match ends the search.
        if (equals == std::string_view::npos || Trim(text.substr(0, equals)) != key) continue;
        // A key with nothing after '=' gives an empty string, which is distinct from no value at
        // all.
        return std::string(Trim(text.substr(equals + 1)));
    }
    return std::nullopt;
}

// Gives the path of the first entry that can be opened for reading, so an entry in the user's
// folder hides a system one with the same id.
std::optional<std::string> InstalledEntry(std::string_view id) {
    for (const std::string& folder : DataFolders()) {
        const std::string path = folder + "/applications/" + std::string(id);
        if (std::ifstream(path)) return path;
    }
    return std::nullopt;
}

// The first installed entry of a ';'-separated list.
std::optional<std::string> FirstInstalled(std::string_view list) {
    while (!list.empty()) {
        const auto semicolon = list.find(';');
        const std::string_view id = Trim(list.substr(0, semicolon));
        // Ids without an installed entry are passed over, so a default left behind by a removed
        // program gives way to the next one in the list.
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
        // The word starts after the opening quote, hence close - 1 characters: "/opt/my app/run"
        // in quotes keeps its blank and ends as run below. Without a closing quote the rest of the
        // line is taken.
        word = std::string(exec.substr(1, close == std::string_view::npos ? close : close - 1));
    } else {
        word = std::string(exec.substr(0, exec.find_first_of(" \t")));
    }
    if (const auto slash = word.rfind('/'); slash != std::string::npos) word.erase(0, slash + 1);
    if (word.empty()) return std::nullopt;
    return word;
}

// Best match so far. The weight of -1 lets a pattern of weight 0 win, an empty type means no match
// yet, and length counts the whole pattern with its star.
struct GlobMatch {
    int weight = -1;
    std::size_t length = 0;
    std::string type;
};

// One line of globs2: "weight:type:pattern[:flags]". Only literal names and "*.suffix"
// patterns are used; they cover what the desktop matches by extension.
void MatchGlobLine(std::string_view line, std::string_view name, GlobMatch& best) {
    if (line.empty() || line.front() == '#') return;
    const auto first = line.find(':');
    // With no first colon the search starts at npos and finds nothing; npos + 1 would wrap to 0
    // and search from the front again.
    const auto second = line.find(':', first == std::string_view::npos ? first : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return;
    const int weight = std::atoi(std::string(line.substr(0, first)).c_str());
    const std::string_view type = line.substr(first + 1, second - first - 1);
    std::string_view pattern = line.substr(second + 1);
    const auto flags = pattern.find(':');
    // The flag "cs" asks for an exact-case match: with it "*.C" takes "a.C" but not "a.c". Without
    // it both sides are lowered.
    const bool caseSensitive = flags != std::string_view::npos &&
                               pattern.substr(flags + 1).find("cs") != std::string_view::npos;
    pattern = pattern.substr(0, flags);
    const std::string subject = caseSensitive ? std::string(name) : Lower(name);
    const std::string glob = caseSensitive ? std::string(pattern) : Lower(pattern);
    bool matched = false;
    if (glob.find_first_of("*?[") == std::string::npos) {
        matched = subject == glob;
    } else if (glob.size() > 1 && glob[0] == '*' &&
               glob.find_first_of("*?[", 1) == std::string::npos) {
        // The star is cut off and the rest compared with the end of the name: "*.gz" becomes
        // ".gz".
        matched = subject.size() >= glob.size() - 1 && subject.ends_with(glob.substr(1));
    }
    if (!matched) return;
    // Higher weight wins, then the longer pattern: for "a.tar.gz", "*.tar.gz" (8) beats "*.gz" (4)
    // at equal weight. A full tie keeps the earlier line, and so the earlier folder.
    if (weight > best.weight || (weight == best.weight && glob.size() > best.length))
        best = {weight, glob.size(), std::string(type)};
}

}  // namespace

// Goes by the name alone and does not touch the file. The lines of all data folders compete for
// one best match; the result is empty when none fits.
std::string MimeTypeForName(std::string_view fileName) {
    if (const auto slash = fileName.rfind('/'); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    GlobMatch best;
    for (const std::string& folder : DataFolders()) {
        std::ifstream in(folder + "/mime/globs2");
        std::string line;
        while (std::getline(in, line)) MatchGlobLine(line, fileName, best);
    }
    return best.type;
}

// Looks the type up exactly as given, without trying aliases or parent types. Explicit choices in
// the mimeapps.list files, configuration folders first, go before the cache of entries that
// declare the type.
std::optional<std::string> DefaultDesktopEntry(std::string_view mimeType) {
    if (mimeType.empty()) return std::nullopt;
    const std::string key(mimeType);
    std::vector<std::string> lists;
    for (const std::string& folder : ConfigFolders()) lists.push_back(folder + "/mimeapps.list");
    for (const std::string& folder : DataFolders())
        lists.push_back(folder + "/applications/mimeapps.list");
    for (const std::string& list : lists) {
        if (const auto ids = KeyFileValue(list, "Default Applications", key))
            if (auto id = FirstInstalled(*ids)) return id;
    }
    // Reached only when no mimeapps.list named an installed entry for the type.
    for (const std::string& folder : DataFolders()) {
        if (const auto ids =
                KeyFileValue(folder + "/applications/mimeinfo.cache", "MIME Cache", key))
            if (auto id = FirstInstalled(*ids)) return id;
    }
    return std::nullopt;
}

// A chain in which any missing link gives nothing: name to type, type to entry id, id to path,
// path to Exec line. The result is the bare program name without its folder.
std::optional<std::string> DefaultApplicationFor(std::string_view fileName) {
    const auto id = DefaultDesktopEntry(MimeTypeForName(fileName));
    if (!id) return std::nullopt;
    const auto path = InstalledEntry(*id);
    if (!path) return std::nullopt;
    const auto exec = KeyFileValue(*path, "Desktop Entry", "Exec");
    if (!exec) return std::nullopt;
    return ExecProgram(*exec);
}

namespace {

// One line of a magic section: at `indent`, `value` (under `mask`) at some start from
// `offset` to `offset + range - 1`.
struct MagicRule {
    int indent = 0;
    std::size_t offset = 0;
    // Counts starting positions, so 1 means the offset alone. TakeRule refuses 0.
    std::size_t range = 1;
    std::string value;
    // Either empty or exactly as long as value; RuleMatches indexes both with the same position.
    std::string mask;
};

// The rules stay in file order, since their tree is expressed only by the indent of each following
// rule. ReadMagic does not hand out a section without rules.
struct MagicSection {
    int priority = 0;
    std::string type;
    std::vector<MagicRule> rules;
};

// A decimal number at the front of `text`, which it leaves; nothing when there is none.
std::optional<std::size_t> TakeNumber(std::string_view& text) {
    std::size_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        // Checked before each further digit, which bounds the result at 1,000,000,009. That fits
        // the int used for the indent, and the sum of an offset and a range cannot overflow
        // either. On refusal the text is left where it was.
        if (value > 100'000'000) return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    return value;
}

// "[indent]>offset=<2-byte length><value>[&<mask>][~word-size][+range]\n"; the rule, and
// `text` left behind its line end. Nothing for a line that does not read so.
std::optional<MagicRule> TakeRule(std::string_view& text) {
    // Example: "1>4=", the bytes 0 and 2, then "ab" and a line end give indent 1, offset 4 and
    // value "ab". A refused line may leave the text partly consumed, so the caller has to look for
    // the next section.
    MagicRule rule;
    if (!text.empty() && text.front() != '>') {
        const auto indent = TakeNumber(text);
        if (!indent) return std::nullopt;
        rule.indent = static_cast<int>(*indent);
    }
    if (text.empty() || text.front() != '>') return std::nullopt;
    text.remove_prefix(1);
    const auto offset = TakeNumber(text);
    // Three characters are needed here: the '=' and the two length bytes.
    if (!offset || text.size() < 3 || text.front() != '=') return std::nullopt;
    rule.offset = *offset;
    // High byte first: the bytes 1 and 2 mean 258. The casts keep bytes from 0x80 up from being
    // sign-extended.
    const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(text[1])) << 8 |
                               static_cast<unsigned char>(text[2]);
    text.remove_prefix(3);
    if (text.size() < length) return std::nullopt;
    // Taken by count, because a value may hold any byte, a line end included; cutting the file
    // into lines first would break such rules.
    rule.value = std::string(text.substr(0, length));
    text.remove_prefix(length);
    if (!text.empty() && text.front() == '&') {
        // The '&' and a mask of the value's length.
        if (text.size() < length + 1) return std::nullopt;
        rule.mask = std::string(text.substr(1, length));
        text.remove_prefix(length + 1);
    }
    if (!text.empty() && text.front() == '~') {
        text.remove_prefix(1);
        const auto wordSize = TakeNumber(text);
        if (!wordSize) return std::nullopt;
        // Values of wider words are stored big-endian.
        if ((*wordSize == 2 || *wordSize == 4) && length % *wordSize == 0 &&
            std::endian::native == std::endian::little) {
            // Turns each word into the byte order that data written on this machine has: with word
            // size 2 the bytes 12 34 become 34 12. The mask is turned along with the value so that
            // each mask byte stays with its value byte.
            for (std::size_t at = 0; at < length; at += *wordSize) {
                std::reverse(rule.value.begin() + static_cast<std::ptrdiff_t>(at),
                             rule.value.begin() + static_cast<std::ptrdiff_t>(at + *wordSize));
                if (!rule.mask.empty())
                    std::reverse(rule.mask.begin() + static_cast<std::ptrdiff_t>(at),
                                 rule.mask.begin() + static_cast<std::ptrdiff_t>(at + *wordSize));
            }
        }
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        const auto range = TakeNumber(text);
        if (!range || *range == 0) return std::nullopt;
        rule.range = *range;
    }
    // Anything left before the line end makes the whole rule unreadable, rather than being
    // ignored.
    if (text.empty() || text.front() != '\n') return std::nullopt;
    text.remove_prefix(1);
    return rule;
}

// The sections of one magic file, in file order; a section with a line it cannot read
// keeps the rules before that line.
std::vector<MagicSection> ReadMagic(const std::string& path) {
    std::vector<MagicSection> sections;
    const std::optional<UserFileBytes> read = ReadUserFile(path);
    if (!read) return sections;
    const std::string& bytes = read->bytes;
    // The length is given because the header contains a zero byte, at which a view made from the
    // literal alone would end.
    constexpr std::string_view kHeader("MIME-Magic\0\n", 12);
    if (!std::string_view(bytes).starts_with(kHeader)) return sections;
    std::string_view text = std::string_view(bytes).substr(kHeader.size());
    while (!text.empty()) {
        if (text.front() != '[') {
            // Past a line it could not read: on to the next section.
            const auto next = text.find("\n[");
            if (next == std::string_view::npos) break;
            // Steps over the line end but keeps the '[', which the next round expects at the
            // front.
            text.remove_prefix(next + 1);
            continue;
        }
        const auto close = text.find("]\n");
        if (close == std::string_view::npos) break;
        // The text between the brackets, "priority:type", for example "50:image/png".
        const std::string_view head = text.substr(1, close - 1);
        text.remove_prefix(close + 2);
        const auto colon = head.find(':');
        // Drops a header without a colon; its rule lines are then skipped by the search for the
        // next section.
        if (colon == std::string_view::npos) continue;
        MagicSection section;
        section.priority = std::atoi(std::string(head.substr(0, colon)).c_str());
        section.type = Lower(head.substr(colon + 1));
        while (!text.empty() && text.front() != '[') {
            auto rule = TakeRule(text);
            // The unread rest of the section is passed over by the outer loop.
            if (!rule) break;
            section.rules.push_back(std::move(*rule));
        }
        // MimeTypeForContent calls front() on the rules, so an empty section must not get into the
        // list.
        if (!section.rules.empty()) sections.push_back(std::move(section));
    }
    return sections;
}

bool RuleMatches(const MagicRule& rule, std::string_view data) {
    const std::size_t length = rule.value.size();
    // Offset 4 with range 3 tries the starts 4, 5 and 6.
    for (std::size_t start = rule.offset; start < rule.offset + rule.range; ++start) {
        // Later starts reach even further, so the first one that runs past the data ends the
        // search. A rule that points beyond the head that was read therefore does not match.
        if (start + length > data.size()) return false;
        bool same = true;
        for (std::size_t i = 0; same && i < length; ++i) {
            // The mask applies to both sides: with 0xDF, 'a' (0x61) and 'A' (0x41) both become
            // 0x41. Without a mask all bits count.
            const auto mask = rule.mask.empty() ? 0xFF : static_cast<unsigned char>(rule.mask[i]);
            same = (static_cast<unsigned char>(data[start + i]) & mask) ==
                   (static_cast<unsigned char>(rule.value[i]) & mask);
        }
        if (same) return true;
    }
    return false;
}

// The rules from `at` on at `indent`: one of them matches, and when it has rules nested
// below it, one of those matches as well.
bool LevelMatches(const std::vector<MagicRule>& rules, std::size_t at, int indent,
                  std::string_view data) {
    // A rule with a smaller indent ends the level. With indents 0, 1, 1, 0, a match of the first
    // rule tries the second and third; if both fail, the loop passes over them and goes on to the
    // fourth.
    while (at < rules.size() && rules[at].indent >= indent) {
        if (rules[at].indent == indent && RuleMatches(rules[at], data)) {
            const bool nested = at + 1 < rules.size() && rules[at + 1].indent > indent;
            if (!nested || LevelMatches(rules, at + 1, indent + 1, data)) return true;
        }
        ++at;
    }
    return false;
}

// Lines "first second" of a file under each data folder's mime/.
std::vector<std::pair<std::string, std::string>> MimePairs(std::string_view file) {
    // Both halves are lowered, as the callers compare them with lowered types. Pairs keep the
    // folder order, so the first alias found is the one of the earliest folder.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& folder : DataFolders()) {
        std::ifstream in(folder + "/mime/" + std::string(file));
        std::string line;
        while (std::getline(in, line)) {
            const std::string_view text = Trim(line);
            const auto blank = text.find(' ');
            if (text.empty() || text.front() == '#' || blank == std::string_view::npos) continue;
            pairs.emplace_back(Lower(text.substr(0, blank)), Lower(Trim(text.substr(blank + 1))));
        }
    }
    return pairs;
}

// The head of a file the content check reads: enough for the magic rules of the types
// that are opened.
constexpr std::size_t kContentHead = 64 * 1024;

// No control byte but the white space and the end mark of DOS text.
bool LooksLikeText(std::string_view head) {
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        // A zero byte is refused here as well. Bytes from 0x80 up pass, so text in a DOS code page
        // or in UTF-8 counts as text, and so does an empty head.
        if (byte < 0x20 && std::string_view("\t\n\v\f\r\x1a\x1b").find(c) == std::string_view::npos)
            return false;
        if (byte == 0x7F) return false;
    }
    return true;
}

bool OneOfTypes(std::string_view type, std::initializer_list<std::string_view> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

constexpr std::string_view kPlainText = "text/plain";
// The content type ViewableFileType falls back to when no magic rule matches and the bytes do not
// look like text.
constexpr std::string_view kBinary = "application/octet-stream";

}  // namespace

// Returns the type of the matching section with the highest priority, or an empty string when none
// matches.
std::string MimeTypeForContent(std::string_view head) {
    std::string best;
    int bestPriority = -1;
    for (const std::string& folder : DataFolders()) {
        for (const MagicSection& section : ReadMagic(folder + "/mime/magic")) {
            // Skips sections that could not win before doing the costlier match; at equal priority
            // the first match stays.
            if (section.priority <= bestPriority) continue;
            if (LevelMatches(section.rules, 0, section.rules.front().indent, head)) {
                best = section.type;
                bestPriority = section.priority;
            }
        }
    }
    return best;
}

// Follows one alias step and returns an unknown type merely lowered. An empty type stays empty,
// which ViewableFileType relies on to notice a name without a type.
std::string CanonicalMimeType(std::string_view mimeType) {
    const std::string type = Lower(mimeType);
    for (const auto& [alias, canonical] : MimePairs("aliases"))
        if (alias == type) return canonical;
    return type;
}

// True for the type itself and for any ancestor, however far up. An empty type on either side
// gives false.
bool IsMimeSubclassOf(std::string_view mimeType, std::string_view ancestor) {
    const std::string wanted = CanonicalMimeType(ancestor);
    std::vector<std::string> pending = {CanonicalMimeType(mimeType)};
    std::vector<std::string> seen;
    const auto parents = MimePairs("subclasses");
    while (!pending.empty()) {
        std::string type = std::move(pending.back());
        pending.pop_back();
        // A type may be reached by several ways, or the lists may form a circle; without the list
        // of seen types the walk might not end.
        if (type.empty() || std::find(seen.begin(), seen.end(), type) != seen.end()) continue;
        if (type == wanted) return true;
        // Every text type counts as a kind of plain text, even when the subclasses file has no
        // line for it.
        if (type.starts_with("text/")) pending.emplace_back(kPlainText);
        for (const auto& [child, parent] : parents)
            if (child == type) pending.push_back(CanonicalMimeType(parent));
        seen.push_back(std::move(type));
    }
    return false;
}

bool IsViewableMimeType(std::string_view mimeType) {
    // Lowered from here on, which the comparisons below, such as the one with "macroenabled",
    // depend on.
    const std::string type = CanonicalMimeType(mimeType);
    // Stands before every test that accepts, so a type derived from an executable is refused
    // whatever its own name is.
    if (type.empty() || IsMimeSubclassOf(type, "application/x-executable")) return false;
    // Text that is read, not run: no scripts, no markup that a browser runs.
    if (OneOfTypes(type, {"text/plain", "text/csv", "text/tab-separated-values", "text/markdown",
                          "text/x-log", "text/x-readme", "text/x-nfo", "text/x-changelog",
                          "text/x-copying", "text/x-authors", "text/x-install", "text/x-credits",
                          "text/x-patch"}))
        return true;
    // Media kinds pass by prefix, except SVG and whatever the database derives from plain text, as
    // it may a playlist. The answer is final either way.
    if (type.starts_with("image/") || type.starts_with("audio/") || type.starts_with("video/"))
        return !OneOfTypes(type, {"image/svg+xml", "image/svg+xml-compressed"}) &&
               !IsMimeSubclassOf(type, kPlainText);
    if (type == "application/pdf") return true;
    // Office documents; the kinds named for their macros are not.
    if (type.find("macroenabled") != std::string::npos) return false;
    // The prefixes take in whole families, for example the OpenDocument text and spreadsheet
    // types.
    if (type.starts_with("application/vnd.oasis.opendocument.") ||
        type.starts_with("application/vnd.openxmlformats-officedocument."))
        return true;
    // Whatever is not named by now is refused, so a new kind has to be added here to be viewable.
    return OneOfTypes(
        type,
        {"application/msword", "application/vnd.ms-excel", "application/vnd.ms-powerpoint",
         "application/rtf",
         // Archives: only those that hold files; no package, installer or disk image.
         "application/zip", "application/x-tar", "application/gzip", "application/x-compressed-tar",
         "application/x-bzip", "application/x-bzip2", "application/x-bzip-compressed-tar",
         "application/x-bzip2-compressed-tar", "application/x-xz",
         "application/x-xz-compressed-tar", "application/x-lzma", "application/zstd",
         "application/x-zstd-compressed-tar", "application/x-7z-compressed", "application/vnd.rar",
         "application/x-lha", "application/x-arj", "application/x-compress"});
}

std::optional<std::string> ViewableFileType(const std::string& path) {
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link, and O_NONBLOCK keeps
    // it from waiting for a writer on a pipe. The checks below use the descriptor, so the file
    // that is tested is the one that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string head;
    // Only a regular file without an execute bit for owner, group or others goes on.
    bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                 (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0;
    if (plain) {
        head.resize(kContentHead);
        std::size_t got = 0;
        // read may return less than asked, so it is repeated until the head is full or the file
        // ends. An interrupted call is retried; any other error refuses the file.
        while (got < head.size()) {
            const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) plain = false;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Without this cut a short file would be followed by zero bytes and fail LooksLikeText.
        head.resize(got);
    }
    ::close(fd);
    if (!plain) return std::nullopt;

    const std::string byName = CanonicalMimeType(MimeTypeForName(path));
    // The name has to give a type; recognised content alone is not enough.
    if (byName.empty()) return std::nullopt;
    std::string byContent = CanonicalMimeType(MimeTypeForContent(head));
    if (byContent.empty()) byContent = LooksLikeText(head) ? kPlainText : kBinary;

    std::string type;
    if (byContent == kBinary) {
        // Unrecognised bytes do not contradict most names, but they do contradict one that
        // promises text: "notes.txt" with a zero byte in its head is refused.
        if (IsMimeSubclassOf(byName, kPlainText)) return std::nullopt;
        type = byName;
    } else if (IsMimeSubclassOf(byName, byContent)) {
        // The name is as narrow as the content or narrower: "data.csv" with plain text in it is
        // text/csv.
        type = byName;
    } else if (IsMimeSubclassOf(byContent, byName)) {
        // The content is the narrower one, as when a name says ZIP and the magic finds a document
        // type derived from it.
        type = byContent;
    } else {
        // Name and content disagree, as with a PDF named "photo.jpg".
        return std::nullopt;
    }
    // Both types must be viewable, not only the one returned. The binary fallback is exempt
    // because it is not on the list and would refuse every file that the name alone decides.
    if (!IsViewableMimeType(byName) || (byContent != kBinary && !IsViewableMimeType(byContent)))
        return std::nullopt;
    return type;
}

// Does not look at the file's type; a caller that wants only viewable files asks ViewableFileType
// first. The path goes to the opener as a single argument.
OpenResult OpenWithDefault(const std::string& path) {
    if (StartProgram(std::string(DESKTOP_OPENER), {path})) return OpenResult::Opened;
    // The opener is searched for only after the start has failed, to tell an opener that is absent
    // from one that did not start.
    return FindInPath(std::string(DESKTOP_OPENER)) ? OpenResult::NotStarted : OpenResult::NoOpener;
}

}  // namespace platform
