// Text helpers shared by the forwarder and the lister: trimming, matching a field against a
// user's word list, replacing in place, and reading text lines from an open file.
//
// Texts are DOS bytes in std::string and are changed in place. Word lists are words separated
// by blanks or commas in any mix; empty words do not exist. Case is ignored only where said,
// and then only for the ASCII letters.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qim {

// ASCII letters compared without case, as the station's words and calls are.
char UpperAscii(char c);
bool StartsIgnoringCase(std::string_view text, std::string_view start);
bool SameIgnoringCase(std::string_view a, std::string_view b);
std::string UpperCopy(std::string_view text);

// Removes trailing blanks (0x20 only); a trailing tab stays.
std::string& TrimTrailing(std::string& text);

// The word-list matchers return 0 for a match and 1 for none, as every caller expects.

// 0 when a word of the list equals the whole field, ignoring case.
int WordListEquals(std::string_view list, std::string_view field);

// 0 when the field begins with a word of the list, ignoring case.
int WordListStarts(std::string_view list, std::string_view field);

// 0 when a word of the list occurs anywhere in the field, ignoring case.
int WordListFound(std::string_view list, std::string_view field);

// Replaces every `from` by `to`; returns how many were replaced.
int ReplaceChar(std::string& text, char from, char to);

// Replaces every occurrence from left to right, searching on behind each inserted text, so
// inserted text is never searched again. &text when at least one was replaced, else nullptr
// (also for an empty `oldText`, which would otherwise be found forever).
std::string* ReplaceAllText(std::string& text, std::string_view oldText, std::string_view newText);

// As ReplaceAllText; the number of replacements (0 for an empty `oldText`).
int CountReplaceAllText(std::string& text, std::string_view oldText, std::string_view newText);

// Where the line reader takes its bytes from, one at a time.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The next byte (0..255), or EOF at the end.
    virtual int ReadByte() = 0;
};

// Reads an open stdio file; the file stays the caller's.
class FileByteSource final : public ByteSource {
  public:
    explicit FileByteSource(std::FILE* file) : file_(file) {}
    int ReadByte() override { return std::fgetc(file_); }

  private:
    std::FILE* file_;
};

// Reads bytes held in memory; the bytes must outlive the source.
class TextByteSource final : public ByteSource {
  public:
    explicit TextByteSource(std::string_view bytes) : bytes_(bytes) {}
    int ReadByte() override {
        if (next_ >= bytes_.size()) return EOF;
        return static_cast<unsigned char>(bytes_[next_++]);
    }

  private:
    std::string_view bytes_;
    std::size_t next_ = 0;
};

// Reads one line of at most `max` characters. CR and LF before the first character are
// skipped (empty lines and the LF of CR LF pass by); one after it ends the line and is
// consumed. After `max` characters reading stops without looking further: the rest of the line
// comes with the next call. 1 when a line was read; 0 at the end of the file, `line` then
// unchanged. With `max` 0 or less nothing is read, `line` becomes empty and the result is 1.
int ReadTextLine(std::string& line, int max, ByteSource& source);
int ReadTextLine(std::string& line, int max, std::FILE* file);

// The call without its SSID: the part before the first '-' ("QQ9ZZZ-1" gives "QQ9ZZZ").
std::string_view BaseCall(std::string_view call);

}  // namespace qim
