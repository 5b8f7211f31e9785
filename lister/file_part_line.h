// The file part line that heads every part of a binary file sent in parts,
// "QIMWINFILE %d %d %s %s %ld %ld %8.8d >>>>", and the names it carries. The line comes
// off the air on the receiving side: everything in it is checked once, here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qim {

inline constexpr std::string_view FILE_PART_KEYWORD = "QIMWINFILE";
inline constexpr std::string_view FILE_PART_TITLE = "QIM#";
// The part line is read whole up to its line end; a longer line is no part line.
inline constexpr std::size_t FILE_PART_LINE_MAX = 255;
// The largest file a received part line may announce.
inline constexpr std::int64_t MAX_REBUILT_FILE_SIZE = std::int64_t{64} * 1024 * 1024;
// The part size a [BBS] MAXFILESENDSIZE below 1 stands for.
inline constexpr std::int64_t DEFAULT_FILE_SEND_SIZE = 20000;
// The longest file name the sender puts in a part line, so that "QIM#" and the name fit
// the 35 characters a record keeps of a title; the longest run field.
inline constexpr std::size_t FILE_PART_NAME_MAX = 31;
inline constexpr std::size_t FILE_PART_RUN_MAX = 15;

struct FilePartLine {
    int PartNo = 0;
    int PartCount = 0;
    std::string FileName;  // as the line carries it
    std::string RunField;
    std::int64_t TotalLength = 0;
    std::int64_t PartOffset = 0;
    std::int64_t PartLength = 0;
    bool operator==(const FilePartLine&) const = default;
};

// The line without its LF before and CR after; PartLength always in 8 digits.
std::string FormatFilePartLine(const FilePartLine& line);

// True when the line's first nine characters are those of the keyword, in any case (the
// rebuild looks for the line so) or with case counting.
bool StartsFilePartLine(std::string_view line, bool caseCounts);

// The fields of a received line. Nothing when it is not a whole part line: a field
// missing or not a number, a number below 0, a part reaching past the file's end, a
// file larger than MAX_REBUILT_FILE_SIZE, a file name without a usable name, or a NUL.
std::optional<FilePartLine> ParseFilePartLine(std::string_view line);

// A received name as a plain file name: the text after its last '\', '/' or ':'. Empty
// for "", "." and "..", which name no file.
std::string ReceivedFileName(std::string_view name);

// The name the sender puts in the line for a file: name and extension without folder,
// blanks as '_', a name longer than FILE_PART_NAME_MAX cut before its extension.
std::string SentFileName(std::string_view path);

// The run field of a file: "RUN" for EXE, COM, PIF and BAT, else the program the desktop
// opens the file type with, else "UNKNOWN"; blanks as '_', at most FILE_PART_RUN_MAX.
std::string RunFieldFor(std::string_view fileName);

// The number of parts of a file: 1 up to `max` bytes, else length / max + 1.
std::int64_t FilePartCount(std::int64_t length, std::int64_t max);

}  // namespace qim
