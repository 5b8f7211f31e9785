#include "platform/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kMaxListings = 64;
constexpr std::size_t kMinProbes = 16;
constexpr std::size_t kMaxProbes = 16384;
constexpr std::uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// How many spellings in all may be tried one by one in a folder before it is read once:
// a try costs about as much as reading two names, so spelling by spelling until the
// tries have cost what a reading would (then what was read serves every later lookup).
// The folder's size in bytes tells roughly how many names it holds (about 24 bytes each
// on the common file systems).
std::size_t ProbesWorthIt(const struct stat& folder) {
    const auto names = static_cast<std::size_t>(std::max<off_t>(folder.st_size, 0)) / 24;
    return std::clamp(names / 2, kMinProbes, kMaxProbes);
}

timespec WallClock() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// At least `seconds` from `from` to `to`.
bool AtLeastSecondsApart(const timespec& from, const timespec& to, int seconds) {
    if (to.tv_sec - from.tv_sec != seconds) return to.tv_sec - from.tv_sec > seconds;
    return to.tv_nsec >= from.tv_nsec;
}

}  // namespace

UpperTable CurrentUpperTable() {
    UpperTable table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(std::toupper(b));
    return table;
}

std::string UpperCaseWith(std::string_view s, const UpperTable& table) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

void FolderListings::Listing::Add(std::string name) {
    std::vector<std::string>& names = spellings[UpperCaseWith(name, table)];
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name) names.insert(at, std::move(name));
}

void FolderListings::Listing::Remove(const std::string& name) {
    const auto found = spellings.find(UpperCaseWith(name, table));
    if (found == spellings.end()) return;
    std::vector<std::string>& names = found->second;
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at != names.end() && *at == name) names.erase(at);
    if (names.empty()) spellings.erase(found);
}

// What was learnt of a name follows its changes: a spelling added is known to exist; the
// removal of the first one leaves the next one unknown, unless every spelling is known.
void FolderListings::Listing::Learn(std::uint32_t mask, std::string name) {
    const auto found = learned.find(UpperCaseWith(name, table));
    if (found == learned.end()) return;
    std::vector<std::string>& known = found->second.spellings;
    const auto at = std::lower_bound(known.begin(), known.end(), name);
    const bool listed = at != known.end() && *at == name;
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        if (!listed) known.insert(at, std::move(name));
    } else if (listed && (mask & (IN_DELETE | IN_MOVED_FROM))) {
        if (at == known.begin() && !found->second.every) {
            learned.erase(found);
        } else {
            known.erase(at);
        }
    }
}

FolderListings::FolderListings() : FolderListings(Options{}) {}

FolderListings::FolderListings(Options options) : options_(std::move(options)) {
    if (!options_.now) options_.now = WallClock;
    pid_ = ::getpid();
    if (options_.watch) inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

// A child forked from the process shares its watches: what the child read of them the
// parent would miss, so the child watches on its own.
void FolderListings::StartAfresh() {
    listings_.clear();
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = options_.watch ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
    pid_ = ::getpid();
}

FolderListings::~FolderListings() {
    if (inotify_ >= 0) ::close(inotify_);
}

std::uint64_t FolderListings::Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

FolderListings::Listing* FolderListings::Find(dev_t dev, ino_t ino) {
    for (Listing& listing : listings_)
        if (listing.dev == dev && listing.ino == ino) return &listing;
    return nullptr;
}

FolderListings::Listing* FolderListings::Keep(Listing listing) {
    for (std::size_t i = listings_.size(); i-- > 0;) {
        if (listing.watch >= 0 && listings_[i].watch == listing.watch) {
            // Its watch is the new one's now.
            listings_.erase(listings_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (listings_[i].dev == listing.dev && listings_[i].ino == listing.ino) {
            Drop(i);
        }
    }
    if (listings_.size() >= kMaxListings) {
        const auto oldest =
            std::min_element(listings_.begin(), listings_.end(), [](const Listing& a, const Listing& b) {
                return a.lastUse < b.lastUse;
            });
        Drop(static_cast<std::size_t>(oldest - listings_.begin()));
    }
    listings_.push_back(std::move(listing));
    return &listings_.back();
}

std::optional<std::string> FolderListings::FirstSpelling(const std::string& folder,
                                                         std::string_view name) {
    std::lock_guard lock(mutex_);
    if (::getpid() != pid_) StartAfresh();
    const char* const path = folder.empty() ? "." : folder.c_str();
    struct stat now {};
    if (::stat(path, &now) != 0 || !S_ISDIR(now.st_mode)) return std::nullopt;
    // After the stat: a folder removed before it has told so by now.
    ApplyEvents();
    const UpperTable table = CurrentUpperTable();
    const std::string key = UpperCaseWith(name, table);
    Listing* kept = Find(now.st_dev, now.st_ino);
    if (kept != nullptr && !StillWhole(*kept, now, table)) {
        Drop(static_cast<std::size_t>(kept - listings_.data()));
        kept = nullptr;
    }
    if (kept != nullptr) {
        kept->lastUse = ++uses_;
        if (kept->complete) {
            const auto found = kept->spellings.find(key);
            if (found == kept->spellings.end()) return std::nullopt;
            return found->second.front();
        }
        if (const auto found = kept->learned.find(key); found != kept->learned.end()) {
            const std::vector<std::string>& known = found->second.spellings;
            if (known.empty()) return std::nullopt;
            return known.front();
        }
    }

    // Not known yet: the answer is about the folder opened, whatever its path names by
    // the time it is stored.
    const timespec started = options_.now();  // before the folder's stamps
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (kept != nullptr && (kept->dev != info.st_dev || kept->ino != info.st_ino)) kept = nullptr;
    if (kept == nullptr && info.st_dev == now.st_dev && info.st_ino == now.st_ino) {
        Listing fresh;
        fresh.dev = info.st_dev;
        fresh.ino = info.st_ino;
        fresh.mtime = info.st_mtim;
        fresh.ctime = info.st_ctim;
        fresh.size = info.st_size;
        fresh.table = table;
        fresh.stampsTrusted = AtLeastSecondsApart(info.st_ctim, started, kStampMarginSeconds) &&
                              AtLeastSecondsApart(info.st_mtim, started, kStampMarginSeconds);
        // The watch begins before anything is looked at in the folder.
        if (inotify_ >= 0 && Watchable(fd)) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            fresh.watch = ::inotify_add_watch(inotify_, self.c_str(), kWatchedEvents);
        }
        fresh.lastUse = ++uses_;
        if (fresh.watch >= 0 || fresh.stampsTrusted) kept = Keep(std::move(fresh));
    }

    const std::size_t budget = ProbesWorthIt(info);
    const std::size_t spent = kept != nullptr ? kept->probes : 0;
    if (auto probed = Probe(fd, name, table, spent < budget ? budget - spent : 0)) {
        ::close(fd);
        if (kept != nullptr) {
            Learnt& learnt = kept->learned[key];
            learnt.spellings.clear();
            if (probed->second) learnt.spellings.push_back(*probed->second);
            learnt.every = !probed->second;
            kept->probes += probed->first;
        }
        return probed->second;
    }
    Spellings names;
    const bool whole = ReadNames(fd, table, names);
    const auto found = names.find(key);
    std::optional<std::string> first;
    if (found != names.end()) first = found->second.front();
    if (kept != nullptr) {
        if (whole) {
            kept->complete = true;
            kept->spellings = std::move(names);
            kept->learned.clear();
        } else {
            Drop(static_cast<std::size_t>(kept - listings_.data()));
        }
    }
    return first;
}

// A name of at most `most` spellings is settled by trying each of them in sorted order:
// the first that exists is the first in the folder's sorted listing. The tries made and
// the answer; nothing when there are more spellings.
std::optional<std::pair<std::size_t, std::optional<std::string>>> FolderListings::Probe(
    int folderFd, std::string_view name, const UpperTable& table, std::size_t most) const {
    // For each position the bytes of its upper case, sorted.
    std::vector<std::string> choices(name.size());
    std::size_t spellings = 1;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char upper = table[static_cast<unsigned char>(name[i])];
        for (int b = 0; b < 256; ++b)
            if (table[b] == upper) choices[i] += static_cast<char>(b);
        spellings *= choices[i].size();
        if (spellings > most) return std::nullopt;
    }
    std::vector<std::size_t> pick(name.size(), 0);
    std::string candidate(name);
    for (std::size_t n = 0; n < spellings; ++n) {
        for (std::size_t i = 0; i < name.size(); ++i) candidate[i] = choices[i][pick[i]];
        struct stat info {};
        if (::fstatat(folderFd, candidate.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            return std::pair{n + 1, std::optional<std::string>(candidate)};
        // The next spelling in sorted order: the last position turns fastest.
        for (std::size_t i = name.size(); i-- > 0;) {
            if (++pick[i] < choices[i].size()) break;
            pick[i] = 0;
        }
    }
    return std::pair{spellings, std::optional<std::string>()};
}

bool FolderListings::StillWhole(const Listing& listing, const struct stat& now,
                                const UpperTable& table) const {
    if (listing.table != table) return false;
    if (listing.watch >= 0) return true;
    return listing.stampsTrusted && SameTime(listing.mtime, now.st_mtim) &&
           SameTime(listing.ctime, now.st_ctim) && listing.size == now.st_size;
}

void FolderListings::Drop(std::size_t index) {
    if (listings_[index].watch >= 0) ::inotify_rm_watch(inotify_, listings_[index].watch);
    listings_.erase(listings_.begin() + static_cast<std::ptrdiff_t>(index));
}

void FolderListings::ApplyEvents() {
    if (inotify_ < 0) return;
    // Whole events only: the kernel never splits one across reads.
    buffer_.resize(64 * 1024);
    char* const buffer = buffer_.data();
    for (;;) {
        const ssize_t n = ::read(inotify_, buffer, buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // EAGAIN: nothing more has happened
        for (ssize_t at = 0; at < n;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* named = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                for (std::size_t i = listings_.size(); i-- > 0;)
                    if (listings_[i].watch >= 0) Drop(i);
                continue;
            }
            const auto listing =
                std::find_if(listings_.begin(), listings_.end(),
                             [&](const Listing& l) { return l.watch == event.wd; });
            if (listing == listings_.end()) continue;
            if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) {
                Drop(static_cast<std::size_t>(listing - listings_.begin()));
                continue;
            }
            if (event.len == 0) continue;
            std::string name(named, ::strnlen(named, event.len));
            if (!listing->complete) {
                listing->Learn(event.mask, std::move(name));
            } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
                listing->Add(std::move(name));
            } else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
                listing->Remove(name);
            }
        }
    }
}

// Local file systems, where every change to a folder passes through this kernel and is
// told to its watchers; a network or user-space file system changes behind its back.
bool FolderListings::Watchable(int folderFd) const {
    struct statfs info {};
    if (::fstatfs(folderFd, &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0x858458F6UL:  // ramfs
        case 0xF2F52010UL:  // f2fs
        case 0x794C7630UL:  // overlay
            return true;
        default:
            return false;
    }
}

// Every name in the folder; false when the reading failed part way. Closes the folder.
bool FolderListings::ReadNames(int folderFd, const UpperTable& table, Spellings& names) {
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr) {
        ::close(folderFd);
        return false;
    }
    ++reads_;
    bool whole = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            whole = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        names[UpperCaseWith(name, table)].emplace_back(name);
    }
    ::closedir(dir);
    for (auto& [key, spelt] : names)
        if (spelt.size() > 1) std::sort(spelt.begin(), spelt.end());
    return whole;
}

}  // namespace platform
