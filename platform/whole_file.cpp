/*
 * Reads and writes whole files through POSIX calls. A write goes to a temporary file beside the
 * target, is flushed to disk and then renamed over it, so readers see either the old content or
 * the new. Where no temporary file can be created, an existing writable file is rewritten in
 * place.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos_path.h"

namespace platform {

namespace {

// Owns one descriptor and closes it on every way out; a negative one stands for a failed open.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the system reports a failed write at close.
    bool Close() {
        const int fd = fd_;
        // Cleared first, so the destructor doesn't close the same number again.
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The file a link points at, so that the link survives the rename.
std::string Target(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails for a file that doesn't exist yet, and then the path is used as given.
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

mode_t NewFileMode() {
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives mode
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool RewriteInPlace(const std::string& path, std::string_view bytes) {
    // O_TRUNC drops the old content before the new is written, so a failure here can leave a short
    // file.
    Fd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) return false;
    return WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.Close();
}

}  // namespace

std::optional<std::string> ReadWholeFile(std::string_view dosPath) {
    Fd fd(::open(MapPath(dosPath).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        // An unchanged file comes here too: after its 100 bytes the buffer is full, and one more
        // read needs room to return 0. The final resize trims the surplus.
        if (have == bytes.size()) bytes.resize(bytes.size() + 65536);  // the file grew
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

bool WriteWholeFile(std::string_view dosPath, std::string_view bytes) {
    const std::string path = Target(MapPath(dosPath));
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return false;
    std::string temp = path + ".XXXXXX";
    // mkstemp writes the chosen name into temp. The same directory keeps the rename within one
    // file system.
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        return exists && ::access(path.c_str(), W_OK) == 0 && RewriteInPlace(path, bytes);
    }
    // mkstemp creates the file with mode 0600, so the old file's permission bits, or the usual
    // ones for a new file, are set by hand.
    const mode_t mode = exists ? (info.st_mode & 07777) : NewFileMode();
    // Data must reach the disk before the rename, or a crash could leave the new name with
    // incomplete content.
    const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) &&
                         ::fsync(fd.get()) == 0 && fd.Close();
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
