// The converter's free helpers for names, numbers and files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/string_helpers.h"

namespace qim {

// printf into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A-Z only. Upper case and case-blind matching: UpperCopy, SameIgnoringCase and
// StartsIgnoringCase of common/string_helpers.h.
std::string ToLower(std::string_view text);

// Lower case (A-Z only), then bit 7 cleared, then blanks, punctuation and NUL dropped.
void CleanFileName(std::string& name);

// Leading "0"s skipped, then hexadecimal digits up to the first other character; the
// low 16 bits of the value. No digit gives 0.
std::uint16_t ParseHex(std::string_view text);

// Like ParseHex, but the full 32-bit value ("[%lX]" fields).
std::uint32_t ParseHex32(std::string_view text);

// A decimal number the way atoi reads one (blanks, a sign, digits), kept within int32.
std::int32_t ParseDecimal(std::string_view text);

// 0 when the file can be opened for reading, 1 otherwise.
int ProbeFile(std::string_view dosPath);

// The Linux path of a file the converter creates. A file that exists in any case is
// that file; a new one gets its name as the converter spells it (parts, reports and
// decoded files in lower case), in its folder as the path mapper finds it.
std::string CreationPath(std::string_view dosPath);

// Renames a file onto the path of a file the converter creates (CreationPath),
// replacing it when it exists; true on success.
[[nodiscard]] bool RenameOnto(std::string_view fromDosPath, std::string_view toDosPath);

// Seconds of a steady clock, as a signed 32-bit number; also stored in `place`.
std::int32_t GetSeconds(std::int32_t* place = nullptr);

// A name received in mail or read from a file, made a plain file name of the current
// folder: everything up to the last "\", "/" or ":" goes. Nothing when what is left is
// empty, "." or "..".
std::optional<std::string> PlainFileName(std::string_view received);

// A path in its DOS parts. `ext` holds the dot; `dir` ends with its separator.
struct PathParts {
    std::string drive;
    std::string dir;
    std::string name;
    std::string ext;
};
PathParts SplitPath(std::string_view path);

// The name beside `path` that a file is written under before it is renamed into place.
std::string TemporaryName(std::string_view path);

// An engine text as a window shows it: without its bells and the line ends around it
// (the texts were written for a terminal).
std::string ShownText(std::string_view text);

// The extension of a path's file name from its last "." (with the dot), or empty.
std::string ExtensionOf(std::string_view path);
// The path without the extension of its file name.
std::string StripExtension(std::string_view name);

// Reads fields out of a line the way the bounded scanf conversions do: each call skips
// white space first and fails without moving when its field is not there.
class FieldScanner {
  public:
    explicit FieldScanner(std::string_view text) : text_(text) {}
    // "%Ns": at most `max` characters up to the next white space.
    bool Word(std::string& out, std::size_t max);
    // "%ld": an optional sign and at least one digit; kept within int32.
    bool Long(long& out);
    // "[%X]": a hexadecimal number in square brackets, the full 32-bit value.
    bool BracketHex(std::uint32_t& out);
    // A literal character after white space.
    bool Literal(char c);
    // "%N[^c]": at least one and at most `max` characters up to `c` (not skipping blanks).
    bool Until(char c, std::size_t max, std::string& out);
    std::size_t Position() const { return pos_; }
    void Rewind(std::size_t pos) { pos_ = pos; }
    std::string_view Rest() const { return text_.substr(pos_); }

  private:
    void SkipSpace();
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool IsSpace(char c);

// The next white-space separated word of a stream ("%s"), at most 80 characters kept.
class ConvStream;
bool ReadToken(ConvStream& in, std::string& word);

}  // namespace qim
