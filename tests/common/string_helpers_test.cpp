/*
 * Checks the text helpers, mostly with tables of input and expected result that a loop runs row by
 * row. The three word-list matchers answer 0 for a match and 1 for none, the reverse of a bool,
 * and share one row type. The line-reader cases are written once and replayed through both the
 * memory and the FILE overload, so the two must agree on every read.
 */
#include "common/string_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(StringHelpers, TrimTrailing) {
    struct Case {
        std::string text, expected;
    };
    const Case cases[] = {
        // clang-format off
        {"ab  ", "ab"},
        {"   ", ""},
        {"ab\t", "ab\t"},  // only blanks are trimmed
        {"ab \t", "ab \t"},
        {" a b ", " a b"},
        {"", ""},
        // clang-format on
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(&qim::TrimTrailing(text), &text);
        EXPECT_EQ(text, c.expected) << '"' << c.text << '"';
    }
}

// One row for the three matchers: field is the text tested against the words of list. A list of
// separators alone holds no words, so nothing can match it.
struct WordCase {
    std::string_view list, field;
    int expected;
};

// A word has to equal the whole field: QQ9 against QQ9ZZZ fails in either direction, while ef is
// found as the third word of AB CD,EF.
TEST(StringHelpers, WordListEquals) {
    const WordCase cases[] = {
        // clang-format off
        {"qq9zzz", "QQ9ZZZ", 0},  // case of the letters is ignored
        {"QQ9", "QQ9ZZZ", 1},     // only the beginning of the field
        {"QQ9ZZZ", "QQ9", 1},
        {"AB CD,EF", "ef", 0},    // blanks and commas in any mix
        {"AB,, ,CD", "cd", 0},
        {"", "X", 1},             // no word at all
        {" , ,", "X", 1},
        {"AB", "", 1},
        {"\xE0", "\xC0", 1},      // only ASCII letters are folded
        {"NOCALL", "QQ9ZZZ", 1},
        // clang-format on
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(qim::WordListEquals(c.list, c.field), c.expected)
            << '"' << c.list << "\" / \"" << c.field << '"';
}

// The field has to begin with a word and so may be longer but not shorter: CD accepts CD1ABC and
// rejects C, and XCD fails because CD is not at its start.
TEST(StringHelpers, WordListStarts) {
    const WordCase cases[] = {
        // clang-format off
        {"AB,CD,E5", "CD1ABC", 0},
        {"AB,CD,E5", "cd9x", 0},
        {"AB,CD,E5", "E6AB", 1},
        {"AB,CD,E5", "E5", 0},
        {"AB,CD,E5", "C", 1},      // shorter than the word
        {"AB,CD,E5", "", 1},
        {"AB,CD,E5", "XCD", 1},
        {"ab cd", "CDX", 0},
        {"AB, CD", "cd", 0},
        {"", "AB", 1},
        {", ,", "AB", 1},
        // clang-format on
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(qim::WordListStarts(c.list, c.field), c.expected)
            << '"' << c.list << "\" / \"" << c.field << '"';
}

TEST(StringHelpers, WordListFound) {
    const WordCase cases[] = {
        // clang-format off
        {"QIM", "my qim prg", 0},  // in the middle, whatever the case of either
        {"qim", "MY QIM", 0},
        {"FOO bar", "xxBARxx", 0},
        {"FOO", "fo", 1},
        {"FOO", "", 1},
        {"", "abc", 1},
        {",,", "abc", 1},
        // clang-format on
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(qim::WordListFound(c.list, c.field), c.expected)
            << '"' << c.list << "\" / \"" << c.field << '"';
}

TEST(StringHelpers, WordListsAreNotLimitedToTheOldBuffer) {
    // 400 separators come before the one word and 500 letters before the match, so cutting either
    // argument at a shorter fixed size would lose it.
    std::string list(400, ',');
    list += "LAST";
    EXPECT_EQ(qim::WordListEquals(list, "last"), 0);
    std::string field(500, 'x');
    field += "Last";
    EXPECT_EQ(qim::WordListFound(list, field), 0);
}

TEST(StringHelpers, ReplaceChar) {
    struct Case {
        std::string text;
        char from, to;
        int count;
        std::string expected;
    };
    const Case cases[] = {
        {"a-b-c", '-', ' ', 2, "a b c"},
        {"abc", 'x', 'y', 0, "abc"},
        {"", 'a', 'b', 0, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(qim::ReplaceChar(text, c.from, c.to), c.count);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringHelpers, ReplaceAllTextAndCount) {
    struct Case {
        std::string text;
        std::string_view oldText, newText;
        int count;
        std::string expected;
    };
    const Case cases[] = {
        {"L1\r\nL2\r\n", "\r\n", "\r", 2, "L1\rL2\r"},
        {"no pair\r", "\r\n", "\r", 0, "no pair\r"},
        {"aa", "a", "aa", 2, "aaaa"},  // inserted text is not searched again
        {"xxxx", "xx", "x", 2, "xx"},
        {"aaa", "a", "", 3, ""},
        {"abc", "", "x", 0, "abc"},  // an empty old text replaces nothing and stops
        {"", "a", "b", 0, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The pointer is the string itself when something was replaced and null when nothing was,
        // so it also serves as a yes or no.
        EXPECT_EQ(qim::ReplaceAllText(text, c.oldText, c.newText), c.count ? &text : nullptr);
        EXPECT_EQ(text, c.expected);
        // The first call has already changed text. Without this reset the row for aa would start
        // from aaaa and count 4 instead of 2.
        text = c.text;
        EXPECT_EQ(qim::CountReplaceAllText(text, c.oldText, c.newText), c.count);
        EXPECT_EQ(text, c.expected);
    }
}

// result is 1 when a line was delivered and 0 at the end of the input.
struct Read {
    int result;
    std::string line;  // the buffer after the call
};

struct LineCase {
    const char* name;
    std::string input;
    int max;
    std::vector<Read> reads;
};

// Put in the buffer beforehand to show that a call returning 0 leaves the buffer as it was.
const std::string kUntouched = "untouched";

std::vector<LineCase> LineCases() {
    const std::string longLine = std::string(150, 'w') + "\r\n";
    // With max 3, abcdef and a CR give abc, then def; the CR left over counts as an empty line and
    // is skipped, so the third call returns 0. With max 0 a call returns 1 without moving on, so
    // that row has no final 0. The s suffix keeps the NUL inside the literals, and b stands apart
    // because \xFFb would be read as one longer hex escape.
    return {
        {"empty lines skipped",
         "\r\n\r\nabc\r\nde",
         100,
         {{1, "abc"}, {1, "de"}, {0, "de"}}},
        {"LF ends a line", "a\nb\n", 100, {{1, "a"}, {1, "b"}, {0, "b"}}},
        {"long line continues",
         longLine,
         100,
         {{1, std::string(100, 'w')}, {1, std::string(50, 'w')}, {0, std::string(50, 'w')}}},
        {"cut at max", "abcdef\r", 3, {{1, "abc"}, {1, "def"}, {0, "def"}}},
        {"empty file", "", 10, {{0, kUntouched}}},
        {"NUL and 0xFF are stored",
         "a\0\xFF"s + "b\n",
         10,
         {{1, "a\0\xFF"s + "b"}, {0, "a\0\xFF"s + "b"}}},
        {"max 0", "abc", 0, {{1, ""}, {1, ""}}},
        {"only a line end", "\r\n", 7, {{0, kUntouched}}},
    };
}

TEST(StringHelpers, ReadTextLineFromMemory) {
    for (const LineCase& c : LineCases()) {
        qim::TextByteSource source(c.input);
        std::string line = kUntouched;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const int result = qim::ReadTextLine(line, c.max, source);
            EXPECT_EQ(result, c.reads[i].result) << c.name << ", read " << i;
            EXPECT_EQ(line, c.reads[i].line) << c.name << ", read " << i;
        }
    }
}

TEST(StringHelpers, ReadTextLineFromFile) {
    for (const LineCase& c : LineCases()) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(c.input.data(), 1, c.input.size(), file);
        // C requires a repositioning between writing and reading the same stream; this one also
        // goes back to the first byte.
        std::rewind(file);
        std::string line = kUntouched;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const int result = qim::ReadTextLine(line, c.max, file);
            EXPECT_EQ(result, c.reads[i].result) << c.name << ", read " << i;
            EXPECT_EQ(line, c.reads[i].line) << c.name << ", read " << i;
        }
        std::fclose(file);
    }
}

TEST(StringHelpers, MaxZeroLeavesTheBytesForTheNextCall) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("abc\r\n", file);
    std::rewind(file);
    std::string line;
    // A result of 1 does not mean progress here: a loop that reads until 0 would not end with max
    // 0.
    EXPECT_EQ(qim::ReadTextLine(line, 0, file), 1);
    EXPECT_EQ(qim::ReadTextLine(line, 10, file), 1);
    EXPECT_EQ(line, "abc");
    std::fclose(file);
}

TEST(StringHelpers, BaseCall) {
    struct Case {
        std::string_view call, base;
    };
    const Case cases[] = {
        {"QQ9ZZZ-1", "QQ9ZZZ"}, {"QQ9ZZZ", "QQ9ZZZ"}, {"A-B-C", "A"}, {"-1", ""}, {"", ""},
    };
    // The cut is at the first hyphen, so A-B-C gives A and a leading hyphen leaves nothing.
    for (const Case& c : cases) EXPECT_EQ(qim::BaseCall(c.call), c.base) << c.call;
}

}  // namespace
