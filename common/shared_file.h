// Unbuffered access to the files the forwarder and the lister share: whole pieces read
// and written at their offset, each write handed to the system before the call returns,
// so the other program sees it as soon as it is told.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qim {

class SharedFile {
  public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    // Opens an existing file for reading and writing, or for reading alone when it may
    // not be written. Any open file is closed first.
    [[nodiscard]] bool Open(std::string_view dosPath);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    [[nodiscard]] std::optional<std::int64_t> Size() const;
    // True only when every byte of `out` was read from `offset`.
    [[nodiscard]] bool ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const;
    // True only when every byte reached the file.
    [[nodiscard]] bool WriteAt(std::int64_t offset, std::span<const std::uint8_t> bytes);

  private:
    int fd_ = -1;
};

// Creates the file holding `content` when it does not exist. The file appears with its
// whole content at once, so a program starting at the same moment never sees it empty,
// and one that created it first wins. True when the file exists afterwards.
[[nodiscard]] bool CreateSharedFile(std::string_view dosPath,
                                    std::span<const std::uint8_t> content);

}  // namespace qim
