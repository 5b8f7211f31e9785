// The names a folder holds, read once and kept while nothing can have changed them: the
// path mapper's lookups in folders of many thousand files.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// std::toupper of every byte under the locale in force.
using UpperTable = std::array<unsigned char, 256>;
UpperTable CurrentUpperTable();
std::string UpperCaseWith(std::string_view s, const UpperTable& table);

// What is known of a folder (the answers of earlier lookups, or every name once it was
// read) is used while it is known to be current:
// - watched (inotify, on a local file system): every name created, removed or renamed in
//   the folder since the watch began, before anything was looked at, is applied as told, in
//   order; a lost event (queue overflow), the folder's removal or a change of locale drops
//   what is known;
// - otherwise by its stamps: the folder's device, inode, size and nanosecond change and
//   modification times are as they were when it was first looked at, and that was at least
//   `kStampMarginSeconds` after its last change. A change within the same timestamp tick as
//   the one before it leaves the stamps alone, so nothing is kept of a folder changed that
//   recently: it is looked at afresh for every lookup until it has been still long enough.
// A name of few spellings is settled by trying each, in sorted order; a folder is read
// for a name of more, or once the tries have cost what reading it would. What is known belongs to the folder (device and inode), not to
// the path that named it: a folder renamed, replaced or reached from another current
// directory finds its own.
class FolderListings {
  public:
    static constexpr int kStampMarginSeconds = 3;
    struct Options {
        bool watch = true;                 // false: by the stamps only
        std::function<timespec()> now;     // the wall clock the stamps are set against
    };
    FolderListings();
    explicit FolderListings(Options options);
    ~FolderListings();
    FolderListings(const FolderListings&) = delete;
    FolderListings& operator=(const FolderListings&) = delete;

    // Of the names in `folder` ("" for the current directory) equal to `name` in any case
    // (std::toupper byte by byte), the first in sorted order; nothing when there is none
    // or the folder cannot be read.
    std::optional<std::string> FirstSpelling(const std::string& folder, std::string_view name);

    // Folders read in full so far.
    std::uint64_t Reads() const;

  private:
    using Spellings = std::unordered_map<std::string, std::vector<std::string>>;
    // What the lookups of a name found: spellings known to exist, sorted, the first of
    // them its first spelling; `every`: no other one exists (each was tried).
    struct Learnt {
        std::vector<std::string> spellings;
        bool every = false;
    };
    // What is known of one folder: every name (`complete`), or the answers of the lookups
    // so far, kept up with the names that change.
    struct Listing {
        dev_t dev = 0;
        ino_t ino = 0;
        int watch = -1;
        bool stampsTrusted = false;
        timespec mtime{};
        timespec ctime{};
        off_t size = 0;
        UpperTable table{};
        bool complete = false;
        Spellings spellings;  // upper-case key: the spellings, sorted
        std::unordered_map<std::string, Learnt> learned;
        std::size_t probes = 0;  // spellings tried so far
        std::uint64_t lastUse = 0;

        void Add(std::string name);
        void Remove(const std::string& name);
        void Learn(std::uint32_t mask, std::string name);
    };

    Listing* Find(dev_t dev, ino_t ino);
    Listing* Keep(Listing listing);
    std::optional<std::pair<std::size_t, std::optional<std::string>>> Probe(
        int folderFd, std::string_view name, const UpperTable& table, std::size_t most) const;
    bool ReadNames(int folderFd, const UpperTable& table, Spellings& names);
    void StartAfresh();
    void ApplyEvents();
    void Drop(std::size_t index);
    bool StillWhole(const Listing& listing, const struct stat& now,
                    const UpperTable& table) const;
    bool Watchable(int folderFd) const;

    Options options_;
    mutable std::mutex mutex_;
    int inotify_ = -1;
    pid_t pid_ = 0;  // the process the watches belong to
    std::vector<Listing> listings_;
    std::vector<char> buffer_;  // events as read
    std::uint64_t uses_ = 0;
    std::uint64_t reads_ = 0;
};

}  // namespace platform
