// Files the user named (typed, picked in a dialog, given on a command line): the path is
// taken exactly as it is spelt, never mapped like a station file, and a save goes to the
// file the path resolves to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// What tells a later look whether a file was changed meanwhile.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file the path resolves to; nothing when there is none.
std::optional<FileStamp> StampOf(const std::string& path);

struct UserFileBytes {
    std::string bytes;
    FileStamp stamp;
};

// Every byte of the regular file the path names (through links). Nothing when it is
// missing or unreadable, or no regular file: a folder, a FIFO or a device is never read,
// so nothing waits on it.
std::optional<UserFileBytes> ReadUserFile(const std::string& path);

// True when the user may change the existing file or folder at `path`. The system's own
// check decides, and a name without any write right counts as read-only also for the
// superuser, whom the system lets write anything.
bool MayWrite(const std::string& path);

// Writes `bytes` as the whole file the path resolves to (a link stays a link, its target
// gets the bytes). A file that exists must be a regular file the user may write. The new
// bytes go to a temporary file beside the target, flushed and renamed into place, with the
// old file's rights and owner; where no such file can be made (a folder the user cannot
// write, an owner that cannot be kept, a file with more than one name) the file is
// rewritten in place and flushed. The stamp of the written file; nothing when it could
// not be written, and then an existing file is unchanged (unless rewriting it in place
// failed part way).
std::optional<FileStamp> SaveUserFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace platform
