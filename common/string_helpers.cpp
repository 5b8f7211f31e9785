/*
 * Compares, trims, replaces and reads DOS text byte by byte. The word-list matchers share one loop
 * that cuts the list into words and hands each to the matcher's own test, stopping at the first
 * hit. Both line readers end in one routine that pulls bytes from a ByteSource, so a stdio file
 * and bytes in memory follow the same line rules.
 */
#include "common/string_helpers.h"

namespace qim {

char UpperAscii(char c) {
    // Bytes above 0x7F, such as DOS umlauts, pass unchanged.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size()) return false;
    for (std::size_t i = 0; i < start.size(); ++i)
        if (UpperAscii(text[i]) != UpperAscii(start[i])) return false;
    return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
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
        // Separators at the end of the list leave an empty word here. It must not reach the test,
        // since an empty word begins, and is found in, every field.
        if (end > at && match(list.substr(at, end - at))) return 0;
        at = end;
    }
    return 1;
}

// True when a line was read, false at the end of the file with nothing read.
bool ReadLine(std::string& line, int max, ByteSource& source) {
    if (max <= 0) {
        line.clear();
        return true;
    }
    const auto limit = static_cast<std::size_t>(max);
    std::string got;
    // With max 3, "ABC\r\nDE" gives "ABC" and leaves the CR LF unread; the next call skips it and
    // gives "DE".
    while (got.size() < limit) {
        const int c = source.ReadByte();
        if (c == EOF) {
            // A last line without a line end still counts as a line; the call after it reports the
            // end.
            if (got.empty()) return false;
            break;
        }
        if (c == '\r' || c == '\n') {
            if (got.empty()) continue;
            break;
        }
        got.push_back(static_cast<char>(c));
    }
    line = std::move(got);
    return true;
}

}  // namespace

std::string& TrimTrailing(std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    // A text that is empty or all blanks has no last character to keep and becomes empty.
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

int WordListEquals(std::string_view list, std::string_view field) {
    return MatchWords(list, [&](std::string_view word) { return SameIgnoringCase(word, field); });
}

int WordListStarts(std::string_view list, std::string_view field) {
    return MatchWords(list, [&](std::string_view word) {
        return word.size() <= field.size() && SameIgnoringCase(word, field.substr(0, word.size()));
    });
}

int WordListFound(std::string_view list, std::string_view field) {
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

int CountReplaceAllText(std::string& text, std::string_view oldText, std::string_view newText) {
    if (oldText.empty()) return 0;
    int count = 0;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(oldText, from)) != std::string::npos;) {
        text.replace(at, oldText.size(), newText);
        // Replacing "a" by "aa" in "aba" resumes at 2, then at 5, and gives "aabaa" with a count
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
    return ReadLine(line, max, source) ? 1 : 0;
}

int ReadTextLine(std::string& line, int max, std::FILE* file) {
    FileByteSource source(file);
    return ReadTextLine(line, max, source);
}

std::string_view BaseCall(std::string_view call) {
    // Without a '-' find gives npos and the whole call is returned. The result points into the
    // caller's bytes, which must outlive it.
    return call.substr(0, call.find('-'));
}

}  // namespace qim
