/*
 * Converts between broken-down local time and packed DOS stamps, and works on files that are
 * already open. Reading a stamp goes from fstat through local time to the packed form; setting one
 * goes the other way and ends in futimens. Failures come back as false or nothing, and a
 * descriptor stays the caller's to close unless a UniqueFd owns it.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

// Checks no ranges: the year must lie in 1980 to 2107, which GetDosFileStamp ensures before it
// calls. 2024-03-15 13:45:30 gives date 0x586F and time 0x6DAF, so 0x586F6DAF; an odd second is
// rounded down.
std::uint32_t PackDosStamp(const std::tm& local) {
    const std::uint32_t date = static_cast<std::uint32_t>(
        ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    const std::uint32_t time = static_cast<std::uint32_t>((local.tm_hour << 11) |
                                                          (local.tm_min << 5) | (local.tm_sec / 2));
    return (date << 16) | time;
}

bool UnpackDosStamp(std::uint32_t stamp, std::tm& local) {
    const int year = static_cast<int>(stamp >> 25) + 1980;
    const int month = static_cast<int>((stamp >> 21) & 0x0F);
    const int day = static_cast<int>((stamp >> 16) & 0x1F);
    const int hour = static_cast<int>((stamp >> 11) & 0x1F);
    const int minute = static_cast<int>((stamp >> 5) & 0x3F);
    const int second = static_cast<int>(stamp & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    std::tm probe{};
    probe.tm_year = year - 1900;
    probe.tm_mon = month - 1;
    probe.tm_mday = day;
    probe.tm_hour = 12;  // noon is never inside a daylight-saving gap
    probe.tm_isdst = -1;
    // timegm normalises its fields, turning February 30, 2024 into March 1, so a changed day
    // betrays a date the calendar lacks. `local` is written only after this check and keeps its
    // old value on failure.
    if (::timegm(&probe) == static_cast<std::time_t>(-1) || probe.tm_mday != day) return false;
    local = std::tm{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return true;
}

bool GetDosFileStamp(int fd, std::uint32_t& stamp) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    std::tm local{};
    const std::time_t when = st.st_mtime;
    if (!::localtime_r(&when, &local)) return false;
    if (local.tm_year < 80 || local.tm_year > 80 + 127) return false;
    stamp = PackDosStamp(local);
    return true;
}

bool SetDosFileStamp(int fd, std::uint32_t stamp) {
    std::tm local{};
    if (stamp == 0 || !UnpackDosStamp(stamp, local)) return false;
    // tm_isdst is -1 here, so mktime works out itself whether daylight saving time held on that
    // date.
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) return false;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return ::futimens(fd, times) == 0;
}

bool ChangeFileSize(int fd, std::int64_t size) {
    return size >= 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool IsRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::uint64_t> RegularFileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

bool UniqueFd::Close() {
    const int fd = fd_;
    // Forgotten before the close, so that the destructor cannot close the same number again.
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // write may take only a part; the rest goes in the next round.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace platform
