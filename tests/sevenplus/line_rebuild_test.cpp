/*
 * Encodes valid lines with the engine, damages them, and checks that RebuildLine either restores
 * the exact text and returns 1 or returns 0 and leaves its argument untouched. The second argument
 * goes with the kind of line: 0 for data, 1 for a header, 2 for a footer. RebuildLine edits the
 * string in place, so each test keeps an undamaged copy to compare with.
 */
#include <gtest/gtest.h>

#include "tests/sevenplus/converter_fixture.h"

namespace qim {
namespace {

using test::ConverterTest;

class LineRebuild : public ConverterTest {
  protected:
    std::string GoodLine(unsigned number, unsigned seed) {
        const std::string bytes = test::RandomBytes(62, seed);
        // Exactly 69 characters with no room for a terminator, hence the explicit length when the
        // string is built.
        char line[69];
        Engine().EncodeDataLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), number, line);
        return std::string(line, 69) + "\n";
    }
    // Another character of the alphabet than the one at `pos`.
    char Other(const std::string& line, std::size_t pos) {
        // Adding 77 modulo 216 cannot lead back to the same digit: 200 becomes 277 % 216 = 61.
        const unsigned digit = engine->DecodeTable[static_cast<unsigned char>(line[pos])];
        return static_cast<char>(engine->CodeTable[(digit + 77) % 216]);
    }
};

TEST_F(LineRebuild, OneChangedLostOrAddedCharacterAnywhere) {
    for (std::size_t pos = 0; pos <= 66; ++pos) {
        const std::string good = GoodLine(static_cast<unsigned>(pos), static_cast<unsigned>(pos));
        std::string changed = good;
        changed[pos] = Other(good, pos);
        ASSERT_EQ(engine->RebuildLine(changed, 0), 1) << "changed at " << pos;
        EXPECT_EQ(changed, good);

        std::string lost = good;
        lost.erase(pos, 1);
        ASSERT_EQ(engine->RebuildLine(lost, 0), 1) << "lost at " << pos;
        EXPECT_EQ(lost, good);
    }
    for (std::size_t pos = 0; pos <= 67; ++pos) {
        const std::string good = GoodLine(3, static_cast<unsigned>(pos) + 100);
        std::string added = good;
        added.insert(pos, 1, '~');
        ASSERT_EQ(engine->RebuildLine(added, 0), 1) << "added at " << pos;
        EXPECT_EQ(added, good);
    }
    // The last entry of the alphabet must be the same after the repairs, since later lines are
    // coded with this table.
    EXPECT_EQ(engine->CodeTable[215], 252);
}

TEST_F(LineRebuild, WhatCannotBeRepairedStaysAsItWas) {
    const std::string good = GoodLine(9, 1);
    // These are the last two of the 69 characters. Losing either is beyond repair, while positions
    // 0 to 66 can be restored.
    for (std::size_t pos : {67u, 68u}) {
        std::string lost = good;
        lost.erase(pos, 1);
        const std::string before = lost;
        EXPECT_EQ(engine->RebuildLine(lost, 0), 0) << pos;
        EXPECT_EQ(lost, before);
    }
    std::string twoLost = good;
    twoLost.erase(10, 2);
    std::string twoAdded = good;
    twoAdded.insert(10, "ab");
    std::string twoChanged = good;
    twoChanged[5] = Other(good, 5);
    twoChanged[40] = Other(good, 40);
    // Taken by value because the list's elements are const and RebuildLine needs a string it may
    // change.
    for (std::string line :
         {twoLost, twoAdded, twoChanged, std::string("prose\n"), std::string()}) {
        const std::string before = line;
        EXPECT_EQ(engine->RebuildLine(line, 0), 0);
        EXPECT_EQ(line, before);
    }
}

TEST_F(LineRebuild, HeadersMayGetTheirBlankBack) {
    TConverterWindow& e = Engine();
    const std::string header = e.MakeHeaderLine(2, 3, "TEST.TXT", 20000, 0x2280, 0x8A) + "\n";
    std::string damaged = header;
    damaged[18] = 'x';
    ASSERT_EQ(e.RebuildLine(damaged, 1), 1);
    EXPECT_EQ(damaged, header);
    // A DataLine never gets a blank.
    EXPECT_EQ(e.CodeTable[215], 252);
    const std::string footer = e.MakeFooterLine("TEST.P02", 3, 0x2E8B5C2E) + "\n";
    std::string lostBlank = footer;
    lostBlank.erase(40, 1);
    ASSERT_EQ(e.RebuildLine(lostBlank, 2), 1);
    EXPECT_EQ(lostBlank, footer);
}

TEST_F(LineRebuild, LastLineWithoutLineEnd) {
    const std::string good = GoodLine(1, 5);
    // Judged by its 69 characters, not as a line that lost one.
    std::string noEnd = good.substr(0, 69);
    noEnd[30] = Other(good, 30);
    ASSERT_EQ(engine->RebuildLine(noEnd, 0), 1);
    EXPECT_EQ(noEnd, good.substr(0, 69));
}

}  // namespace
}  // namespace qim
