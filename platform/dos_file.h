// The DOS run-time's file calls that have no direct Linux counterpart: the packed DOS
// date and time of an open file, and changing the size of an open file.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>

namespace platform {

// A DOS stamp holds the local date in its high 16 bits (bits 15-9 years since 1980,
// 8-5 month, 4-0 day) and the time in its low 16 bits (15-11 hours, 10-5 minutes,
// 4-0 seconds divided by 2). 0 means "no stamp".
std::uint32_t PackDosStamp(const std::tm& local);

// The local time a stamp names; false when it names no real date and time (month 13,
// day 0, February 30, hour 24, ...).
bool UnpackDosStamp(std::uint32_t stamp, std::tm& local);

// The stamp of the file's last write. False when it cannot be read or lies outside the
// years a stamp can hold (1980 to 2107).
[[nodiscard]] bool GetDosFileStamp(int fd, std::uint32_t& stamp);

// Sets the last write (and access) time of the open file. False for an invalid stamp,
// which is then not applied, or when the system refuses.
[[nodiscard]] bool SetDosFileStamp(int fd, std::uint32_t stamp);

// Cuts or extends the open file to `size` bytes, like chsize.
[[nodiscard]] bool ChangeFileSize(int fd, std::int64_t size);

// An open file descriptor, closed with its owner.
class UniqueFd {
  public:
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reported a failure (a write the disk refused).
    [[nodiscard]] bool Close();

  private:
    int fd_;
};

// Writes every byte to the open file, going on where a signal interrupted; false at the
// first failed write (a full disk, the process's file size limit).
[[nodiscard]] bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

// True for a plain file (a folder opens for reading on Linux too).
bool IsRegularFile(int fd);

// The size of a plain file; nothing for anything else (a pipe, a device, a folder).
std::optional<std::uint64_t> RegularFileSize(int fd);

}  // namespace platform
