/*
 * Works on text in place and on lists of words, and cuts a byte stream into lines. The three list
 * matchers share one splitter, MatchWords, and differ only in the test they hand to it. The line
 * readers share ReadLine, whose LineEnd result each of them folds into its own return codes.
 * Nothing is kept between calls: a long line goes on with the next call only because the byte
 * source remembers its place.
 */
#include "common/string_helpers.h"

namespace qim {

char UpperAscii(char c) {
    // Bytes from 0x80 up lie outside 'a'..'z' whether char is signed or not, so they pass
    // unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (UpperAscii(text[i]) != UpperAscii(start[i])) return false;
    return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // With equal sizes the prefix test covers the whole of both texts.
    return a.size() == b.size() && StartsIgnoringCase(a, b);
}

std::string UpperCopy(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = UpperAscii(c);
    return upper;
}

namespace {

bool IsWordSeparator(char c) {
    return c == ' ' || c == ',';
}

// Calls match(word) for each word of the list in order; 0 at the first that matches, else 1.
template <typename Match>
int MatchWords(std::string_view list, Match match) {
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && IsWordSeparator(list[at])) ++at;
        std::size_t end = at;
        while (end < list.size() && !IsWordSeparator(list[end])) ++end;
        // Separators at the end of the list leave an empty word here. Handed on, it would match
        // every field in WordListStarts and WordListFound.
        if (end > at && match(list.substr(at, end - at))) return 0;
        at = end;
    }
    return 1;
}

// Why ReadLine stopped; kept finer than either reader's result, because the two readers group the
// cases differently.
enum class LineEnd { NothingAsked, EndOfFile, LineEnded, Full, FileEndedLine };

LineEnd ReadLine(std::string& line, int max, ByteSource& source) {
    if (max <= 0) {
        line.clear();
        return LineEnd::NothingAsked;
    }
    const auto limit = static_cast<std::size_t>(max);
    // Characters gather here and move to `line` only when there is something to return, which
    // leaves `line` untouched at the end of the file.
    std::string got;
    // The limit is tested before the next byte is read, so a line end right behind a full line
    // stays in the source and the next call skips it. With max 3, "abc\r\nde" gives "abc" as Full,
    // then "de" as FileEndedLine.
    while (got.size() < limit) {
        const int c = source.ReadByte();
        if (c == EOF) {
            if (got.empty()) return LineEnd::EndOfFile;
            line = std::move(got);
            return LineEnd::FileEndedLine;
        }
        if (c == '\r' || c == '\n') {
            if (got.empty()) continue;
            line = std::move(got);
            return LineEnd::LineEnded;
        }
        got.push_back(static_cast<char>(c));
    }
    line = std::move(got);
    return LineEnd::Full;
}

}  // namespace

std::string& TrimLeading(std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
    text.erase(0, first == std::string::npos ? text.size() : first);
    return text;
}

std::string& TrimTrailing(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

int WordListEquals(std::string_view list, std::string_view field) {
    return MatchWords(list, [&](std::string_view word) { return SameIgnoringCase(word, field); });
}

int WordListStarts(std::string_view list, std::string_view field) {
    return MatchWords(list, [&](std::string_view word) {
        // With the list "DL,QQ" and the field "qq9zzz", DL fails against "qq", then QQ matches and
        // the result is 0.
        return word.size() <= field.size() && SameIgnoringCase(word, field.substr(0, word.size()));
    });
}

int WordListFound(std::string_view list, std::string_view field) {
    // The field is converted once for the whole list; each word is converted when its turn comes.
    const std::string upperField = UpperCopy(field);
    return MatchWords(list, [&](std::string_view word) {
        return upperField.find(UpperCopy(word)) != std::string::npos;
    });
}

int ReplaceChar(std::string& text, char from, char to) {
    int count = 0;
    for (char& c : text) {
        if (c == from) {
            c = to;
            ++count;
        }
    }
    return count;
}

std::optional<std::size_t> FindText(std::string_view needle, std::string_view text) {
    // A plain find would report an empty needle at position 0 even here.
    if (text.empty()) return std::nullopt;
    const std::size_t at = text.find(needle);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

std::string* RemoveText(std::string_view needle, std::string& text) {
    const auto at = FindText(needle, text);
    if (!at) return nullptr;
    // An empty needle in a non-empty text removes nothing and still returns &text.
    text.erase(*at, needle.size());
    return &text;
}

std::string& InsertText(std::string_view insert, std::string& text, std::size_t index) {
    // std::string::insert throws for a position behind the end, hence the limit.
    text.insert(index < text.size() ? index : text.size(), insert);
    return text;
}

std::optional<std::size_t> ReplaceText(std::string& text, std::string_view oldText,
                                       std::string_view newText) {
    const auto at = FindText(oldText, text);
    if (!at) return std::nullopt;
    text.replace(*at, oldText.size(), newText);
    return at;
}

int CountReplaceAllText(std::string& text, std::string_view oldText, std::string_view newText) {
    if (oldText.empty()) return 0;
    int count = 0;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(oldText, from)) != std::string::npos;) {
        text.replace(at, oldText.size(), newText);
        // Replacing "a" by "aa" in "aba" finds positions 0 and 3 and ends with "aabaa" and a count
        // of 2.
        from = at + newText.size();
        ++count;
    }
    return count;
}

std::string* ReplaceAllText(std::string& text, std::string_view oldText, std::string_view newText) {
    return CountReplaceAllText(text, oldText, newText) > 0 ? &text : nullptr;
}

int ReadTextLine(std::string& line, int max, ByteSource& source) {
    // With `max` 0 or less this is 1 every time, so a loop that reads until 0 needs a positive
    // `max`.
    return ReadLine(line, max, source) == LineEnd::EndOfFile ? 0 : 1;
}

int ReadTextLine(std::string& line, int max, std::FILE* file) {
    // The wrapper may end with the call, since the read position lives in the FILE itself.
    FileByteSource source(file);
    return ReadTextLine(line, max, source);
}

int ReadTextLineMax(std::string& line, int max, ByteSource& source) {
    // There is no default case, so a compiler can warn when LineEnd gains a value.
    switch (ReadLine(line, max, source)) {
        case LineEnd::EndOfFile:
            return 0;
        case LineEnd::LineEnded:
            return 1;
        case LineEnd::NothingAsked:
        case LineEnd::Full:
        case LineEnd::FileEndedLine:
            break;
    }
    return -1;
}

int ReadTextLineMax(std::string& line, int max, std::FILE* file) {
    FileByteSource source(file);
    return ReadTextLineMax(line, max, source);
}

std::string_view BaseCall(std::string_view call) {
    // Without a '-' find gives npos, and substr then takes the whole call.
    return call.substr(0, call.find('-'));
}

}  // namespace qim
