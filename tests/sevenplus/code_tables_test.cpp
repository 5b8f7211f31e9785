/*
 * Pins the 7PLUS line format by worked examples and round trips: the CRC table, the 216-character
 * alphabet, data lines, header and footer lines. A data line has 69 characters: 64 digits for 62
 * bytes, three for a 14-bit CRC with a 9-bit line number, and two for a 15-bit CRC. The tests
 * build lines with the engine's encoders, read them back through its decoders and checks, and
 * damage some to see them refused.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/sevenplus/converter_fixture.h"

namespace qim {
namespace {

using test::ConverterTest;

class CodeTables : public ConverterTest {};

// Reading the bytes as unsigned char keeps values from 0x80 up at two hex digits, where a signed
// char could be sign-extended. Empty input gives an empty string, with no trailing space to drop.
std::string Hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) out += Format("%02X ", c);
    if (!out.empty()) out.pop_back();
    return out;
}

TEST_F(CodeTables, CrcOfTheWorkedExamples) {
    TConverterWindow& e = Engine();
    EXPECT_EQ(e.CrcTable[1], 0x1021);
    EXPECT_EQ(e.CrcTable[0x80], 0x9188);
    EXPECT_EQ(e.Crc("abc"), 0x1EE4);
    // The register continues: a line's CRC can be taken in pieces.
    EXPECT_EQ(e.Crc("c", e.Crc("ab")), 0x1EE4);
}

TEST_F(CodeTables, AlphabetHas216CharactersAndItsInverse) {
    TConverterWindow& e = Engine();
    std::set<int> seen;
    for (int digit = 0; digit < 216; ++digit) {
        const int c = e.CodeTable[static_cast<std::size_t>(digit)];
        seen.insert(c);
        EXPECT_EQ(e.DecodeTable[static_cast<std::size_t>(c)], digit);
    }
    EXPECT_EQ(seen.size(), 216u);
    for (int c : {0, 10, 13, 32, 42, 127, 145, 147, 253, 254, 255}) {
        EXPECT_EQ(e.DecodeTable[static_cast<std::size_t>(c)], 255) << c;
    }
    // These samples fix the gaps in the alphabet: 33 to 41 are digits 0 to 8, then 42 is skipped
    // and 43 is digit 9. Skipping 127 and 145 puts 146 at digit 110, and skipping 147 puts 252 at
    // digit 215.
    EXPECT_EQ(e.CodeTable[0], 33);
    EXPECT_EQ(e.CodeTable[9], 43);
    EXPECT_EQ(e.CodeTable[110], 146);
    EXPECT_EQ(e.CodeTable[215], 252);
}

TEST_F(CodeTables, ZeroLineOfTheWorkedExample) {
    TConverterWindow& e = Engine();
    const std::uint8_t zeros[62] = {};
    char line[69];
    e.EncodeDataLine(zeros, 0, line);
    EXPECT_EQ(std::string(line, 64), std::string(64, '!'));
    EXPECT_EQ(Hex(std::string_view(line + 64, 5)), "D9 37 21 F0 3E");
    EXPECT_TRUE(e.DataLineGood(std::string(line, 69)));
}

TEST_F(CodeTables, HeaderAndFooterOfTheWorkedExample) {
    TConverterWindow& e = Engine();
    const std::string header = e.MakeHeaderLine(1, 1, "TEST.TXT", 100, 0x80, 2);
    EXPECT_EQ(header.substr(0, 62),
              " go_7+. 001 of 001 TEST.TXT     0000100 0080 002 (7PLUS v2.0) ");
    EXPECT_EQ(Hex(header.substr(62)), "B0 B1 B2 DB B1 86 79");

    const std::string footer = e.MakeFooterLine("TEST.7PL", 1, 0x21A46000);
    EXPECT_EQ(footer.substr(0, 62), " stop_7+. (TEST.7PL) [21A46000]" + std::string(31, ' '));
    EXPECT_EQ(Hex(footer.substr(62)), "B0 B1 B2 DB 7D 30 AB");
    EXPECT_EQ(e.HeaderCheckOk(header), 1);
    EXPECT_EQ(e.HeaderCheckOk(footer), 1);
    EXPECT_EQ(e.MakeFooterLine("TEST.P03", 3, 0).substr(0, 27), " stop_7+. (TEST.P03/03) [0]");
}

TEST_F(CodeTables, DataLinesRoundTripAndCarryTheirNumber) {
    TConverterWindow& e = Engine();
    const std::string bytes = test::RandomBytes(62 * 50);
    for (unsigned n = 0; n < 50; ++n) {
        const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 62 * n;
        char line[69];
        e.EncodeDataLine(in, n * 11, line);
        const std::string text(line, 69);
        ASSERT_TRUE(e.DataLineGood(text));
        for (char c : text) ASSERT_NE(e.DecodeTable[static_cast<unsigned char>(c)], 255);
        std::uint8_t out[62];
        e.DecodeDataBytes(text, out);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(out), 62), bytes.substr(62 * n, 62));
        unsigned crc14 = 0, number = 0;
        e.GetLineCheck(crc14, number, text);
        // Numbers run up to 49 * 11 = 539, past the 9-bit field, so the last ones wrap: 539 &
        // 0x1FF is 27.
        EXPECT_EQ(number, (n * 11) & 0x1FF);
        unsigned crc15 = 0;
        e.GetLineCrc(crc15, text);
        std::uint16_t reg = 0;
        // The second CRC runs backwards from index 66 to 0, so it covers the first check as well
        // as the data digits but not its own two characters. Its low 15 bits are kept.
        for (int i = 66; i >= 0; --i)
            reg = e.CrcStep(reg, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]));
        EXPECT_EQ(crc15, reg & 0x7FFFu);
    }
    // The same bytes under two numbers differ only in the checks.
    char a[69], b[69];
    const std::uint8_t ff[62] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    e.EncodeDataLine(ff, 3, a);
    e.EncodeDataLine(ff, 4, b);
    EXPECT_EQ(std::string(a, 64), std::string(b, 64));
    EXPECT_NE(std::string(a + 64, 5), std::string(b + 64, 5));
    // 31 bytes of 0xFF make the last digit of a group 213: no check may stop at 212.
    EXPECT_EQ(e.DecodeTable[static_cast<unsigned char>(a[3])], 213);
}

TEST_F(CodeTables, LargestLineCheckAndDamagedDigits) {
    TConverterWindow& e = Engine();
    std::string line(69, '!');
    // Lowest digit first, 31 + 172 * 216 + 179 * 46656 = 8388607, which is 2^23 - 1: all 14 CRC
    // bits and all 9 number bits are set.
    line[64] = static_cast<char>(e.CodeTable[31]);
    line[65] = static_cast<char>(e.CodeTable[172]);
    line[66] = static_cast<char>(e.CodeTable[179]);
    unsigned crc14 = 0, number = 0;
    e.GetLineCheck(crc14, number, line);
    EXPECT_EQ(crc14, 0x3FFFu);
    EXPECT_EQ(number, 511u);

    char good[69];
    const std::uint8_t zeros[62] = {};
    e.EncodeDataLine(zeros, 5, good);
    std::string damaged(good, 69);
    damaged[65] = ' ';  // not in the alphabet: digit 255
    EXPECT_FALSE(e.DataLineGood(damaged));
    EXPECT_FALSE(e.DataLineGood(std::string(good, 66)));  // too short to hold its check
}

TEST_F(CodeTables, CheckCharNeedsTheMark) {
    TConverterWindow& e = Engine();
    std::string plain(69, 'a');
    EXPECT_EQ(e.HeaderCheckChar(plain, 0), 0);
    EXPECT_EQ(e.HeaderCheckChar(plain, 1), 0);
    EXPECT_EQ(plain, std::string(69, 'a'));
    // The mark is searched: a line that lost a character before it is checked right.
    std::string header = e.MakeHeaderLine(1, 2, "A.B", 10, 64, 1);
    header.erase(5, 1);
    EXPECT_EQ(e.HeaderCheckOk(header), 0);  // the CRC covers the lost character
    std::string shifted = header;
    // The mark ends at index 65 in a whole header and at 64 here, so the CRC covers 65 characters.
    // With 1 as its second argument the call also stores the check character, which is why the
    // next check passes.
    EXPECT_EQ(e.HeaderCheckChar(shifted, 1), static_cast<int>(e.Crc(shifted.substr(0, 65)) % 216));
    EXPECT_EQ(e.HeaderCheckOk(shifted), 1);
}

}  // namespace
}  // namespace qim
