/*
 * Pins down the byte layouts exchanged with the packet engine, and what happens to records that
 * are torn, too long or wrongly measured. Small helpers put the expected bytes together by hand,
 * so the builders are checked against bytes they did not make; parsers and accessors then get
 * built records, whole or damaged. ENGINEREC has ten-byte call fields and a closing NUL, while
 * ENGINEDATA has eleven-byte call fields and no such end. Numbers go low byte first in both.
 */
#include "forwarder/engine_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qim::ENGINEDATA;
using qim::ENGINEREC;
using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Zero-filled, so a short call is padded with NULs. The copy has no check: call must not be longer
// than the field.
Bytes Slot(std::string_view call) {
    Bytes slot(qim::kEngineCallField, 0);
    std::copy(call.begin(), call.end(), slot.begin());
    return slot;
}

TEST(EngineRecTest, LayoutIsByteForByte) {
    ENGINEREC rec;
    rec.Kind = qim::ENGREC_DATA;
    rec.Port = 3;
    qim::SetCall(rec.From, "QQ9ZZZ-15");
    qim::SetCall(rec.To, "QQ9BBS");
    // Length is written as given, as 02 01, and need not match the two bytes of Data.
    rec.Length = 0x0102;
    rec.Data = B("hi");
    const Bytes expected =
        Cat({{'D', 3}, Slot("QQ9ZZZ-15"), Slot("QQ9BBS"), {0x02, 0x01}, B("hi"), {0}});
    EXPECT_EQ(qim::SerializeEngineRec(rec), expected);
    EXPECT_EQ(expected.size(), qim::kEngineRecHeaderSize + 2 + 1);
}

TEST(EngineRecTest, CallsAreCutToNineCharacters) {
    std::array<char, qim::kEngineCallField> field{};
    // Twelve characters go in and nine stay, so the suffix is lost; the tenth byte remains NUL to
    // end the text.
    qim::SetCall(field, "QQ9ZZZZZZ-12");
    EXPECT_EQ(qim::CallText(field), "QQ9ZZZZZZ");
    EXPECT_EQ(field[9], '\0');
}

TEST(EngineRecTest, ParseTakesBackWhatSerializeGave) {
    ENGINEREC rec;
    rec.Kind = qim::ENGREC_UNPROTO_VIA;
    rec.Port = 1;
    qim::SetCall(rec.From, "QQ9ZZZ");
    qim::SetCall(rec.To, "FBB");
    rec.Length = -2;
    rec.Data = B("x\0y");
    const auto parsed = qim::ParseEngineRec(qim::SerializeEngineRec(rec));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Kind, rec.Kind);
    EXPECT_EQ(parsed->Port, 1);
    EXPECT_EQ(qim::CallText(parsed->From), "QQ9ZZZ");
    EXPECT_EQ(qim::CallText(parsed->To), "FBB");
    EXPECT_EQ(parsed->Length, -2);
    EXPECT_EQ(parsed->Data, rec.Data);
}

TEST(EngineRecTest, ParseRefusesTornPokes) {
    // The header takes 24 bytes, so with the closing NUL 25 is the shortest record; a longer one
    // must still end in NUL.
    EXPECT_FALSE(qim::ParseEngineRec(Bytes(24, 0)));
    Bytes noEnd(26, 0);
    noEnd.back() = 'x';
    EXPECT_FALSE(qim::ParseEngineRec(noEnd));
    EXPECT_TRUE(qim::ParseEngineRec(Bytes(25, 0)));
}

struct ViaCase {
    const char* list;
    std::vector<std::string> calls;
};

TEST(EngineRecTest, ViaListsSplitAtBlanksAndCommas) {
    const ViaCase cases[] = {
        {"AA1AA, BB2BB", {"AA1AA", "BB2BB"}},
        {"", {}},
        {" , ,", {}},
        {"  A1 ,,B2   C3,", {"A1", "B2", "C3"}},
        {"LONGCALL123", {"LONGCALL1"}},
        {"A B C D E F G H I J", {"A", "B", "C", "D", "E", "F", "G", "H"}},
    };
    for (const ViaCase& c : cases) {
        SCOPED_TRACE(c.list);
        // The byte already in out shows that the list is appended: it must stay in front, and is
        // skipped when parsing.
        Bytes out = {0xEE};
        const std::size_t written = qim::AppendViaList(c.list, out);
        // One count byte and ten per call: two calls give 21. Calls past the eighth are left out,
        // and a long one is cut to nine characters.
        EXPECT_EQ(written, 1 + 10 * c.calls.size());
        ASSERT_EQ(out.size(), 1 + written);
        EXPECT_EQ(out[0], 0xEE);
        EXPECT_EQ(out[1], c.calls.size());
        const auto parsed = qim::ParseViaList(std::span(out).subspan(1));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.calls);
    }
}

TEST(EngineRecTest, ViaListRunningPastTheRecordIsRefused) {
    Bytes out;
    qim::AppendViaList("AA1AA BB2BB", out);
    // 20 bytes remain where a count of 2 needs 21. An empty span lacks even the count.
    out.pop_back();
    EXPECT_FALSE(qim::ParseViaList(out));
    EXPECT_FALSE(qim::ParseViaList({}));
}

TEST(EngineDataTest, BuildersFollowTheLayout) {
    EXPECT_EQ(qim::MakeEngineText(1, qim::ENGDATA_LINK, "abc"), Cat({{1, 'C', 3, 0}, B("abc")}));
    EXPECT_EQ(qim::MakeOutstanding(0, 0x0203), (Bytes{0, 'M', 0x03, 0x02}));
    // Length counts the payload alone, 2 for "xy"; the call field, here 6 letters and 5 NULs,
    // comes extra.
    const Bytes conn = qim::MakeConnData(2, "QQ9BBS", "xy");
    EXPECT_EQ(conn, Cat({{2, 'D', 2, 0}, B("QQ9BBS"), Bytes(5, 0), B("xy")}));
    // A heard entry has no Length: 2 + 11 + 4 + 4 make 21 bytes, with -1 as four FF.
    const Bytes heard = qim::MakeHeardEntry(0, "QQ1AAA", 0x01020304, -1);
    EXPECT_EQ(heard,
              Cat({{0, 'H'}, B("QQ1AAA"), Bytes(5, 0), {4, 3, 2, 1}, {0xFF, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(heard.size(), qim::kHeardSize);
}

TEST(EngineDataTest, AccessorsStayInsideTheBytesReceived) {
    struct Case {
        Bytes bytes;
        std::string text;
    };
    const Case cases[] = {
        {Cat({{0, 'I', 3, 0}, B("abcdef")}), "abc"},  // Length shorter than the data
        {Cat({{0, 'I', 9, 0}, B("abc")}), "abc"},     // Length past the data
        {Cat({{0, 'I', 0xFF, 0xFF}, B("abc")}), ""},  // negative Length
        {Bytes{0, 'I', 5, 0}, ""},                    // header only
        {Bytes{0, 'I'}, ""},                          // not even a header
    };
    for (const Case& c : cases) {
        const ENGINEDATA data(c.bytes);
        EXPECT_EQ(data.Text(), c.text);
    }
    // Length claims 32767 and 2004 bytes came, but at most kEngineDataMax are kept, 4 of them the
    // header.
    Bytes big = Cat({{0, 'I', 0xFF, 0x7F}, Bytes(2000, 'x')});
    const ENGINEDATA cut(big);
    EXPECT_EQ(cut.Size(), qim::kEngineDataMax);
    EXPECT_EQ(cut.Text().size(), qim::kEngineDataMax - 4);
}

TEST(EngineDataTest, ConnectedDataCarriesTheRemoteCall) {
    const ENGINEDATA data(qim::MakeConnData(0, "QQ9BBS-1", "hello"));
    EXPECT_TRUE(data.HasConnHeader());
    EXPECT_EQ(data.ConnCall(), "QQ9BBS-1");
    EXPECT_EQ(data.ConnPayload(), "hello");
    // A call field without its NUL stops at the field's end, not in the data.
    Bytes noNul = Cat({{0, 'D', 1, 0}, B("ABCDEFGHIJK"), B("z")});
    const ENGINEDATA torn(noNul);
    EXPECT_EQ(torn.ConnCall(), "ABCDEFGHIJK");
    EXPECT_EQ(torn.ConnPayload(), "z");
    // Five bytes hold the 4-byte head and one letter, where head and call field need 15.
    EXPECT_FALSE(ENGINEDATA(Bytes{0, 'D', 0, 0, 'A'}).HasConnHeader());
}

TEST(EngineDataTest, HeardEntryNeedsBothTimes) {
    const ENGINEDATA entry(qim::MakeHeardEntry(1, "QQ1AAA", 100, 200));
    EXPECT_TRUE(entry.IsCompleteHeard());
    EXPECT_EQ(entry.HeardCall(), "QQ1AAA");
    EXPECT_EQ(entry.HeardFirst(), 100);
    EXPECT_EQ(entry.HeardLast(), 200);
    Bytes shortEntry = qim::MakeHeardEntry(1, "QQ1AAA", 100, 200);
    // One byte less leaves the second time torn, so the entry is not complete.
    shortEntry.pop_back();
    EXPECT_FALSE(ENGINEDATA(shortEntry).IsCompleteHeard());
}

}  // namespace
