// DOS paths on a case-sensitive file system: every spelling of a name maps to one file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Maps a path as the programs write it ("BBS\12.tmp", "send\3.out", "\HTML\temp.htm",
// "C:\QIM\BEACON.TXT", or a plain Linux path) to the one Linux file it names.
// Backslashes become slashes; a leading drive or root means the station folder (the
// current directory). Each component that exists in any case is used in its existing
// spelling; the first component that does not exist and all after it are spelt in
// upper case for a relative path, and as given for an absolute Linux path.
std::string MapPath(std::string_view dosPath);

// As MapPath, but a file that does not exist yet keeps the spelling of its name as given
// (its folders are mapped as usual): for files the user or a sender named.
std::string MapPathKeepingName(std::string_view dosPath);

// A mapped path made absolute against the current directory, as programs started on a
// station file want it; the path as it was when the current directory cannot be read.
std::string AbsolutePath(const std::string& linuxPath);

// Folders the mapping has read in full so far. A name found as given or in upper case
// costs no folder read; other lookups read a folder once and keep what they read while
// it is known unchanged.
std::uint64_t FolderReads();

// Files matching a DOS wildcard pattern ("SEND\*.OUT", "BBS\*.MSG", "*.P??") without
// regard to case, as mapped paths. Sorted by the number a name starts with (names
// without one last), then by name, so that "3.out" comes before "12.OUT".
std::vector<std::string> FindFiles(std::string_view dosPattern);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using DosFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file a DOS path names, as fopen does; empty when it cannot be opened.
DosFile OpenDosFile(std::string_view dosPath, const char* mode);

// Creates a new file with a name of its own in the folder of the file the path names,
// open for writing ("wb"), for a file that is to be renamed into place; a file already
// there lends it its access rights. Its path goes to `tempPath`; empty on failure.
DosFile CreateTempFileBeside(std::string_view dosPath, std::string& tempPath);

// Creates the folder (and its parents) when missing; true when it exists afterwards.
[[nodiscard]] bool MakeDirectory(std::string_view dosPath);

// True when the mapped path names an existing file or folder.
bool FileExists(std::string_view dosPath);

// True when the mapped path names something that exists and is no plain file: a folder,
// a device, a FIFO (each opens like a file on Linux, and none reads or writes like one).
bool IsSpecialFile(std::string_view dosPath);

// True when the path names the open file `fd` (the same device and inode), under any
// name or link.
bool IsSameFile(int fd, std::string_view dosPath);

// True when both paths name one existing file (the same device and inode).
bool IsSameFile(std::string_view dosPathA, std::string_view dosPathB);

// Renames a file, replacing the destination when it exists; true on success.
[[nodiscard]] bool RenameFile(std::string_view fromDosPath, std::string_view toDosPath);

// Every byte of the plain file a DOS path names; nothing when it cannot be opened or
// read, or is no plain file.
[[nodiscard]] std::optional<std::string> ReadWholeFile(std::string_view dosPath);

// Writes `bytes` as the whole file: under a temporary name beside it, flushed to the disk,
// then renamed into place, so that a reader finds the old file or the complete new one and
// never a part. An existing file's access rights are kept. False, with the old file as it
// was and no temporary left behind, when any step failed.
[[nodiscard]] bool ReplaceWholeFile(std::string_view dosPath, std::span<const std::uint8_t> bytes);
// The same on a Linux path taken as it is spelt, unmapped (a file the user chose).
[[nodiscard]] bool ReplaceWholeFileAt(const std::string& linuxPath,
                                      std::span<const std::uint8_t> bytes);

// Removes a file; true when it is gone afterwards.
[[nodiscard]] bool RemoveFile(std::string_view dosPath);

}  // namespace platform
