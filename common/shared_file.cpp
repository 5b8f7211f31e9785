/*
 * Reads and writes whole blocks at explicit offsets through a descriptor that SharedFile owns, and
 * creates missing files complete with their content. Positioned calls leave the descriptor's file
 * offset alone, so no seek has to precede a read or write. Creation fills a temporary file and
 * links it to the final name, falling back to an exclusive create in place where that cannot be
 * done.
 */
#include "common/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/dos_file.h"
#include "platform/dos_path.h"

namespace qim {
namespace {

// pwrite may accept fewer bytes than asked, so the loop goes on from where it stopped. On failure,
// earlier bytes may already be in the file.
bool WriteAll(int fd, std::int64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        // Zero progress counts as failure too; otherwise the loop might never end.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The process id separates programs and the serial separates calls within one. Extending the
// target's own path keeps both names in one directory, as a hard link cannot cross file systems.
std::string TemporaryName(const std::string& mapped) {
    static std::atomic<unsigned> serial{0};
    return mapped + ".new" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
}

// Without hard links (some shared folders lack them) the file is made in place: the
// exclusive create still lets only one program write it.
bool CreateInPlace(const std::string& mapped, std::span<const std::uint8_t> content) {
    const int fd = ::open(mapped.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // An existing file counts as success: another creator got there first.
    if (fd < 0) return errno == EEXIST;
    const bool written = WriteAll(fd, 0, content);
    ::close(fd);
    // A partial file left behind would pass for a finished one at the next call.
    if (!written) ::unlink(mapped.c_str());
    return written;
}

}  // namespace

SharedFile::~SharedFile() {
    Close();
}

// The source is left at -1, so its destructor does not close the descriptor that moved here.
SharedFile::SharedFile(SharedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool SharedFile::Open(std::string_view dosPath) {
    Close();
    const std::string mapped = platform::MapPath(dosPath);
    fd_ = ::open(mapped.c_str(), O_RDWR | O_CLOEXEC);
    // Other errors, such as a missing file, are not retried.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS))
        fd_ = ::open(mapped.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    // Tests the open descriptor rather than the path, so the answer concerns the very file that
    // was opened.
    if (!platform::IsRegularFile(fd_)) {
        Close();
        return false;
    }
    return true;
}

void SharedFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<std::int64_t> SharedFile::Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool SharedFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const {
    if (fd_ < 0 || offset < 0) return false;
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file, so a block reaching past the end fails, though `out` may be
        // partly filled.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SharedFile::WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes) {
    if (fd_ < 0 || offset < 0) return false;
    return WriteAll(fd_, offset, bytes);
}

bool CreateSharedFile(std::string_view dosPath, std::span<const std::uint8_t> content) {
    const std::string mapped = platform::MapPath(dosPath);
    struct stat st {};
    if (::stat(mapped.c_str(), &st) == 0) return true;
    const std::string temporary = TemporaryName(mapped);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return CreateInPlace(mapped, content);
    const bool written = WriteAll(fd, 0, content);
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // link() refuses to replace: whoever made the file first keeps it.
    const bool linked = ::link(temporary.c_str(), mapped.c_str()) == 0 || errno == EEXIST;
    // Saved before unlink() can overwrite errno.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked) return true;
    // These errors mean that linking is not possible here, so the file is created directly; others
    // are reported as failure.
    if (linkError == EPERM || linkError == ENOTSUP || linkError == EXDEV)
        return CreateInPlace(mapped, content);
    return false;
}

}  // namespace qim
