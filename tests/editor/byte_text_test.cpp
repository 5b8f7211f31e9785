#include "editor/byte_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using platform::CodePage;
using qim::ByteText;

constexpr CodePage kPages[] = {CodePage::Dos437, CodePage::Dos737, CodePage::Dos850,
                               CodePage::Windows1252};

// Every byte value twice, a lone CR, a lone LF, CR LF, LF CR, and a last line without an end.
std::string EveryByte() {
    std::string bytes;
    // Counting upwards puts 0x0B after LF and 0x0E after CR, so these rounds contain no CR LF
    // pair; the text added below brings the pairs and the lone ones.
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    }
    bytes += "one\rtwo\nthree\r\nfour\n\r\r\r\nlast";
    return bytes;
}

TEST(ByteTextTest, AnyFileComesBackByteForByte) {
    const std::string bytes = EveryByte();
    for (CodePage page : kPages) {
        const ByteText text(page);
        const std::u16string shown = text.ToText(bytes);
        EXPECT_EQ(text.ToBytes(shown), bytes) << static_cast<int>(page);
        // The text as the edit hands it back: lines separated by U+2029.
        std::u16string edited = shown;
        for (char16_t& c : edited) {
            if (c == ByteText::kLineEnd) c = 0x2029;
        }
        EXPECT_EQ(text.ToBytes(edited), bytes) << static_cast<int>(page);
    }
}

TEST(ByteTextTest, EveryByteIsOneCharacterOfItsOwnAndCrLfOrALoneLfEndsALine) {
    for (CodePage page : kPages) {
        const ByteText text(page);
        std::set<char16_t> seen;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = text.CharOf(static_cast<unsigned char>(b));
            EXPECT_TRUE(seen.insert(c).second)
                << "byte " << b << " page " << static_cast<int>(page);
            EXPECT_NE(c, u'\n');
            EXPECT_NE(c, u'\r');
            EXPECT_NE(c, u'\0');
            EXPECT_NE(c, 0x2028);
            EXPECT_NE(c, 0x2029);
        }
        // A lone LF shows as its character and ends its line; a lone CR is a character.
        const std::string bytes("a\r\nb\rc\nd\r\n\n", 11);
        const std::u16string shown = std::u16string(u"a\n") + text.CharOf('b') + text.CharOf('\r') +
                                     u"c" + text.CharOf('\n') + u"\nd\n" + text.CharOf('\n') +
                                     u"\n";
        EXPECT_EQ(text.ToText(bytes), shown);
        EXPECT_EQ(ByteText::TextSize(bytes), shown.size());
    }
}

TEST(ByteTextTest, TheLfCharacterBeforeALineEndIsTheLfAlone) {
    const ByteText dos(CodePage::Dos437);
    const std::u16string lf(1, dos.CharOf('\n'));
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"one" + lf + u"\ntwo" + lf + u"\n", "one\ntwo\n"},
        {u"one" + lf + u"\u2029two", "one\ntwo"},  // as the edit hands it back
        {lf + u"\n\n", "\n\r\n"},                  // LF, then CR LF
        {u"one" + lf, "one\n"},                    // its line end deleted: still the LF
        {u"one" + lf + u"x\n", "one\nx\r\n"},      // typed after it
        {u"one\ntwo", "one\r\ntwo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos.ToBytes(c.text), c.bytes);
    }
    // A file with LF line ends is as many lines as the same text with CR LF.
    std::string lfFile;
    std::string crLfFile;
    for (int i = 0; i < 1000; ++i) {
        lfFile += "line " + std::to_string(i) + "\n";
        crLfFile += "line " + std::to_string(i) + "\r\n";
    }
    const auto lines = [](const std::u16string& text) {
        return std::count(text.begin(), text.end(), ByteText::kLineEnd);
    };
    EXPECT_EQ(lines(dos.ToText(lfFile)), 1000);
    EXPECT_EQ(lines(dos.ToText(crLfFile)), 1000);
    EXPECT_EQ(dos.ToBytes(dos.ToText(lfFile)), lfFile);
}

TEST(ByteTextTest, BytesShowAsTheirCodePageAndTheScreenFontDrawsThem) {
    struct Case {
        CodePage page;
        unsigned char byte;
        char16_t shown;
    };
    const Case cases[] = {
        {CodePage::Dos437, 0xC4, u'─'},       {CodePage::Dos437, 0xC9, u'╔'},
        {CodePage::Dos437, 0x82, u'é'},       {CodePage::Dos437, 0xE1, u'ß'},
        {CodePage::Dos737, 0x80, u'Α'},       {CodePage::Dos737, 0x98, u'α'},
        {CodePage::Dos737, 0xC4, u'─'},       {CodePage::Windows1252, 0xE9, u'é'},
        {CodePage::Windows1252, 0x80, u'€'},  {CodePage::Dos437, 0x00, u'◌'},
        {CodePage::Dos437, 0x01, u'☺'},       {CodePage::Dos437, 0x0D, u'♪'},
        {CodePage::Dos437, 0x0A, u'◙'},       {CodePage::Dos437, 0x09, u'\t'},
        {CodePage::Dos437, 0x7F, u'⌂'},       {CodePage::Windows1252, 0x14, u'␔'},
        {CodePage::Windows1252, 0x09, u'\t'}, {CodePage::Dos437, 0x14, u'¶'},
        {CodePage::Dos850, 0xF4, u'¶'},       {CodePage::Dos850, 0x14, u'␔'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ByteText(c.page).CharOf(c.byte), c.shown)
            << "byte " << int{c.byte} << " page " << static_cast<int>(c.page);
    }
}

TEST(ByteTextTest, TypedTextBecomesBytesOfThePage) {
    const ByteText dos(CodePage::Dos437);
    // Both U+2028 and U+2029 are written as CR LF.
    EXPECT_EQ(dos.ToBytes(u"ä─\u2028x\u2029y"), "\x84\xC4\r\nx\r\ny");
    // No byte for the euro sign in 437; a character outside 16 bits is one '?'.
    EXPECT_EQ(dos.ToBytes(u"€ \U0001F600."), "? ?.");
    // Pasted control characters are their own bytes.
    EXPECT_EQ(dos.ToBytes(std::u16string(u"a\rb\0c", 5)), std::string("a\rb\0c", 5));
    EXPECT_EQ(ByteText(CodePage::Dos737).ToBytes(u"Ωω"), "\x97\xE0");
}

}  // namespace

namespace {

TEST(ByteTextTest, OnlyTextWithABytePerCharacterCanBeHeld) {
    struct Case {
        CodePage page;
        std::u16string text;
        bool held;
    };
    const Case cases[] = {
        {CodePage::Dos437, u"Grüße ╔═╗\n\u2029\u2028\t", true},
        {CodePage::Dos437, u"€", false},
        {CodePage::Dos437, u"Ω", true},  // 437 has the capital omega
        {CodePage::Dos437, u"ω", false},
        {CodePage::Dos737, u"Καλημέρα", true},
        {CodePage::Dos737, u"ü", false},
        {CodePage::Windows1252, u"€ é", true},
        {CodePage::Windows1252, u"╔", false},
        {CodePage::Dos437, u"\U0001F600", false},
        {CodePage::Dos437, std::u16string(u"a\0\r", 3), true},  // control bytes of their own
    };
    for (const Case& c : cases) {
        const ByteText text(c.page);
        EXPECT_EQ(text.CanHold(c.text), c.held)
            << static_cast<int>(c.page) << " case " << (&c - cases);
        // What it holds saves as it shows.
        if (c.held) {
            EXPECT_EQ(text.ToText(text.ToBytes(c.text)).find(u'?'), std::u16string::npos);
        }
    }
}

}  // namespace
