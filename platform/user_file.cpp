#include "platform/user_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/dos_file.h"

namespace platform {

namespace {

FileStamp StampOfStat(const struct stat& st) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

// The file the path names after every link, or the path itself when it does not exist
// yet (or ends in a dangling link, which an open for writing follows).
std::string Resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool MayWriteStat(const std::string& path, const struct stat& st, int mode) {
    if (::access(path.c_str(), mode) != 0) return false;
    return ::geteuid() != 0 || (st.st_mode & 0222) != 0;
}

std::optional<FileStamp> StampOfFd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

enum class TempResult { Saved, Failed, NotMade };

// A new file beside the target under a name of its own; -1 when none can be made.
int CreateBeside(const std::string& target, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath =
            target + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        // 0666 under the umask: a new file gets the rights any new file gets.
        const int fd =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

TempResult SaveByRename(const std::string& target, const struct stat* existing,
                        std::span<const std::uint8_t> bytes, std::optional<FileStamp>& stamp) {
    std::string tempPath;
    UniqueFd fd(CreateBeside(target, tempPath));
    if (fd.get() < 0) return TempResult::NotMade;
    if (existing != nullptr) {
        struct stat made {};
        const bool sameOwner = ::fstat(fd.get(), &made) == 0 && made.st_uid == existing->st_uid &&
                               made.st_gid == existing->st_gid;
        // The owner first: a change of owner drops the set-id bits the mode then restores.
        if ((!sameOwner && ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0) ||
            ::fchmod(fd.get(), existing->st_mode & 07777) != 0) {
            // The temporary goes unused; how its close ends does not matter.
            (void)fd.Close();
            ::unlink(tempPath.c_str());
            return TempResult::NotMade;
        }
    }
    bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (ok) stamp = StampOfFd(fd.get());
    ok = fd.Close() && ok && stamp;
    if (!ok || std::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        return TempResult::Failed;
    }
    // A rename keeps the stamp of the file renamed, but not on every file system.
    if (std::optional<FileStamp> now = StampOf(target)) stamp = now;
    return TempResult::Saved;
}

std::optional<FileStamp> SaveInPlace(const std::string& target, bool create,
                                     std::span<const std::uint8_t> bytes) {
    const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    UniqueFd fd(::open(target.c_str(), flags, 0666));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // The new bytes over the old ones, then the rest cut off: a shorter text leaves no tail.
    bool ok = WriteAll(fd.get(), bytes) &&
              ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0 &&
              ::fsync(fd.get()) == 0;
    std::optional<FileStamp> stamp = ok ? StampOfFd(fd.get()) : std::nullopt;
    if (!fd.Close()) return std::nullopt;
    return stamp;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOfStat(st);
}

std::optional<UserFileBytes> ReadUserFile(const std::string& path) {
    struct stat named {};
    if (path.empty() || ::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
        return std::nullopt;
    }
    // Not blocking: a FIFO put in the file's place since the look above opens at once.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    UserFileBytes file;
    file.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == file.bytes.size()) file.bytes.resize(have + 65536);  // it grew
        const ssize_t n = ::read(fd.get(), file.bytes.data() + have, file.bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    file.bytes.resize(have);
    const std::optional<FileStamp> stamp = StampOfFd(fd.get());
    if (!stamp) return std::nullopt;
    file.stamp = *stamp;
    return file;
}

bool MayWrite(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && MayWriteStat(path, st, W_OK);
}

std::optional<FileStamp> SaveUserFile(const std::string& path,
                                      std::span<const std::uint8_t> bytes) {
    if (path.empty()) return std::nullopt;
    const std::string target = Resolved(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && (!S_ISREG(st.st_mode) || !MayWriteStat(target, st, W_OK))) return std::nullopt;
    struct stat link {};
    const bool danglingLink = !exists && ::lstat(target.c_str(), &link) == 0;
    const std::string folder = FolderOf(target);
    struct stat folderSt {};
    const bool folderWritable =
        ::stat(folder.c_str(), &folderSt) == 0 && MayWriteStat(folder, folderSt, W_OK | X_OK);
    if (!danglingLink && folderWritable && (!exists || st.st_nlink == 1)) {
        std::optional<FileStamp> stamp;
        switch (SaveByRename(target, exists ? &st : nullptr, bytes, stamp)) {
            case TempResult::Saved:
                return stamp;
            case TempResult::Failed:
                return std::nullopt;
            case TempResult::NotMade:
                break;
        }
    }
    // A new file where the folder allows none cannot be made in place either.
    if (!exists && !danglingLink && !folderWritable) return std::nullopt;
    return SaveInPlace(target, !exists, bytes);
}

}  // namespace platform
