/*
 * Checks the conversion between a file's bytes and the text the editor shows, for three code
 * pages. ToText makes a line end of each CR LF and one character of every other byte, and ToBytes
 * turns the text back, also when it was typed or pasted. The round trip rests on CharOf giving 256
 * different characters, none of them a line separator, so a lone CR or LF cannot be mistaken for
 * the end of a line.
 */
#include "editor/byte_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::CodePage;
using qim::ByteText;

constexpr CodePage kPages[] = {CodePage::Dos437, CodePage::Dos737, CodePage::Windows1252};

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

TEST(ByteTextTest, EveryByteIsOneCharacterOfItsOwnAndOnlyCrLfEndsALine) {
    for (CodePage page : kPages) {
        const ByteText text(page);
        std::set<char16_t> seen;
        for (int b = 0; b < 256; ++b) {
            // insert reports false for a character already seen. Two bytes sharing one could not
            // be told apart when the text is saved.
            const char16_t c = text.CharOf(static_cast<unsigned char>(b));
            EXPECT_TRUE(seen.insert(c).second)
                << "byte " << b << " page " << static_cast<int>(page);
            EXPECT_NE(c, u'\n');
            EXPECT_NE(c, u'\r');
            EXPECT_NE(c, u'\0');
            EXPECT_NE(c, 0x2028);
            EXPECT_NE(c, 0x2029);
        }
        // The ten bytes hold two CR LF pairs, which become '\n', and a lone CR and a lone LF,
        // which keep characters of their own.
        EXPECT_EQ(text.ToText(std::string("a\r\nb\rc\nd\r\n", 10)),
                  std::u16string(u"a\n") + text.CharOf('b') + text.CharOf('\r') + u"c" +
                      text.CharOf('\n') + u"d\n");
    }
}

TEST(ByteTextTest, BytesShowAsTheirCodePageAndTheScreenFontDrawsThem) {
    struct Case {
        CodePage page;
        unsigned char byte;
        char16_t shown;
    };
    // Control bytes differ by page: the DOS page shows its old glyphs, as 0x01 does, and the
    // Windows page shows control pictures, as 0x14 does. Tab stays a tab in both.
    const Case cases[] = {
        {CodePage::Dos437, 0xC4, u'─'},       {CodePage::Dos437, 0xC9, u'╔'},
        {CodePage::Dos437, 0x82, u'é'},       {CodePage::Dos437, 0xE1, u'ß'},
        {CodePage::Dos737, 0x80, u'Α'},       {CodePage::Dos737, 0x98, u'α'},
        {CodePage::Dos737, 0xC4, u'─'},       {CodePage::Windows1252, 0xE9, u'é'},
        {CodePage::Windows1252, 0x80, u'€'},  {CodePage::Dos437, 0x00, u'␀'},
        {CodePage::Dos437, 0x01, u'☺'},       {CodePage::Dos437, 0x0D, u'♪'},
        {CodePage::Dos437, 0x0A, u'◙'},       {CodePage::Dos437, 0x09, u'\t'},
        {CodePage::Dos437, 0x7F, u'⌂'},       {CodePage::Windows1252, 0x14, u'␔'},
        {CodePage::Windows1252, 0x09, u'\t'},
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
