/*
 * Pins the byte image of an index record and the helpers that fill and read its text fields.
 * Records are built with SetField, serialised into a fixed array and compared as raw slices, so
 * offsets, byte order and NUL padding are checked apart from the struct's layout in memory. The
 * reverse direction starts from raw bytes, including ones SetField would not produce, such as a
 * text without its NUL. The receive-date text and the status letters are checked against literal
 * tables, because both end up as characters inside the record.
 */
#include "common/index_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/record_bytes.h"

namespace {

using qim::FieldText;
using qim::INDEXREC;
using qim::INDEXREC_SIZE;
using qim::SetField;

using Bytes = std::array<std::uint8_t, INDEXREC_SIZE>;

std::string At(const Bytes& bytes, std::size_t offset, std::size_t width) {
    // The explicit width keeps NULs inside the slice; building from the pointer alone would stop
    // at the first one.
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), width);
}

INDEXREC SampleRecord() {
    INDEXREC r;
    r.Number = 0x01020304;
    r.Kind = 'B';
    r.HtmlFlag = qim::MSG_HTML_FLAG;
    r.Status = qim::MSG_STATUS_NEW;
    r.Mark = qim::MSG_MARK_MINE;
    SetField(r.AtBbs, "WW    ");
    SetField(r.To, "ALL   ");
    SetField(r.From, "SV1XYZ");
    SetField(r.Title, "Weekly net");
    // A negative value shows the sign surviving: -2 is stored as FE FF FF FF, low byte first.
    r.Size = -2;
    SetField(r.RcvDate, "21:07 05MAR02");
    SetField(r.Date, "020305");
    return r;
}

TEST(IndexRecord, FieldsSitAtTheirOffsets) {
    Bytes bytes{};
    bytes.fill(0xEE);  // every byte the serialiser leaves alone would show
    qim::SerializeIndexRec(SampleRecord(), bytes);
    EXPECT_EQ(bytes.size(), 93u);
    EXPECT_EQ(At(bytes, 0, 4), std::string("\x04\x03\x02\x01", 4));
    // Kind, flag and status/mark are separate NUL-terminated pieces: bytes 5, 7 and 10 are the
    // zeros between them.
    EXPECT_EQ(At(bytes, 4, 7), std::string("B\0H\0N*\0", 7));
    EXPECT_EQ(At(bytes, 11, 7), std::string("WW    \0", 7));
    EXPECT_EQ(At(bytes, 18, 7), std::string("ALL   \0", 7));
    EXPECT_EQ(At(bytes, 25, 7), std::string("SV1XYZ\0", 7));
    EXPECT_EQ(At(bytes, 32, 11), std::string("Weekly net\0", 11));
    // The title occupies bytes 32 to 67. Ten characters and their NUL end at 42, so the remaining
    // 25 bytes must be zero, not the 0xEE fill.
    EXPECT_EQ(At(bytes, 43, 25), std::string(25, '\0'));
    EXPECT_EQ(At(bytes, 68, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(At(bytes, 72, 14), std::string("21:07 05MAR02\0", 14));
    EXPECT_EQ(At(bytes, 86, 7), std::string("020305\0", 7));
}

TEST(IndexRecord, RoundTripKeepsEveryByte) {
    Bytes bytes{};
    // 7 is odd, so these 93 values all differ and a swapped byte would show. Index 73 gives 512,
    // stored as 0: a NUL early in RcvDate whose following bytes must still survive.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    for (std::size_t reserved : {5, 7, 10}) bytes[reserved] = 0;  // written as 0 always
    Bytes again{};
    qim::SerializeIndexRec(qim::DeserializeIndexRec(bytes), again);
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(qim::DeserializeIndexRec(again), qim::DeserializeIndexRec(bytes));
}

TEST(IndexRecord, TextsAreCutToTheirFieldWithTheNul) {
    struct Case {
        std::string title;
        std::string stored;
    };
    const std::string t35(35, 'x');
    const Case cases[] = {
        {"", ""},
        {t35, t35},            // whole, NUL in byte 67
        {t35 + "yyyyy", t35},  // 40 characters: first 35
        {"Hello", "Hello"},
    };
    for (const Case& c : cases) {
        INDEXREC r;
        // Filling the field first leaves old characters behind the shorter titles unless SetField
        // clears them.
        SetField(r.Title, "an older and longer title that fills the field");
        SetField(r.Title, c.title);
        EXPECT_EQ(FieldText(r.Title), c.stored) << c.title;
        Bytes bytes{};
        qim::SerializeIndexRec(r, bytes);
        EXPECT_EQ(bytes[67], 0) << c.title;
        // For "Hello" this checks 31 zeros from byte 37 to 67; for a full title, just the NUL at
        // 67.
        EXPECT_EQ(At(bytes, 32 + c.stored.size(), 36 - c.stored.size()),
                  std::string(36 - c.stored.size(), '\0'))
            << "the rest of the field is cleared";
    }
    INDEXREC r;
    SetField(r.To, "DL1ABCD");  // seven characters into 6 + NUL
    EXPECT_EQ(FieldText(r.To), "DL1ABC");
}

TEST(IndexRecord, DamagedFieldWithoutNulReadsWithinItsWidth) {
    Bytes bytes{};
    for (std::size_t i = 18; i < 25; ++i) bytes[i] = 'Q';  // To, no NUL
    // First byte of From, directly after To: a read running past the field would return an eighth
    // character, Z.
    bytes[25] = 'Z';
    EXPECT_EQ(FieldText(qim::DeserializeIndexRec(bytes).To), "QQQQQQQ");
}

TEST(IndexRecord, RcvDateText) {
    struct Case {
        int year, month, day, hour, minute;
        const char* text;
    };
    const Case cases[] = {
        {2000, 1, 1, 0, 5, "00:05 01JAN00"},     {2002, 3, 5, 21, 7, "21:07 05MAR02"},
        {1999, 12, 31, 23, 59, "23:59 31DEC99"}, {2009, 2, 28, 12, 0, "12:00 28FEB09"},
        {2100, 6, 15, 8, 30, "08:30 15JUN00"},   {1985, 11, 9, 1, 1, "01:01 09NOV85"},
    };
    for (const Case& c : cases) {
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0, so March 2002 becomes 102 and 2. Only
        // the last two year digits are printed, which makes 2100 read as 00.
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        const std::string text = qim::RcvDateText(tm);
        EXPECT_EQ(text, c.text);
        INDEXREC r;
        SetField(r.RcvDate, text);
        EXPECT_EQ(FieldText(r.RcvDate), c.text) << "13 characters fit the 14-byte field";
    }
    std::tm odd{};
    odd.tm_year = -1950;  // nonsense values still give 13 characters
    odd.tm_mon = 14;
    odd.tm_mday = 123;
    // Only the length matters here: 13 characters plus the NUL exactly fill the 14-byte field.
    EXPECT_EQ(qim::RcvDateText(odd).size(), 13u);
}

TEST(IndexRecord, StatusLettersAndImages) {
    struct Case {
        char letter;
        char constant;
        int image;
    };
    const Case cases[] = {
        {' ', qim::MSG_STATUS_LISTED, 10},  {'G', qim::MSG_STATUS_GET, 0},
        {'C', qim::MSG_STATUS_PENDING, 7},  {'N', qim::MSG_STATUS_NEW, 3},
        {'R', qim::MSG_STATUS_READ, 4},     {'K', qim::MSG_STATUS_KILLED, 1},
        {'M', qim::MSG_STATUS_MOVED, 2},    {'E', qim::MSG_STATUS_ERROR, 9},
        {'F', qim::MSG_STATUS_FILEPART, 8}, {'A', qim::MSG_STATUS_QUEUED, 5},
        {'B', qim::MSG_STATUS_SENT, 6},
    };
    for (const Case& c : cases) {
        // The letters are stored in records, so changing a constant would make existing records
        // read differently.
        EXPECT_EQ(c.constant, c.letter);
        EXPECT_EQ(qim::StatusImageIndex(c.letter), c.image) << c.letter;
    }
    // Unknown letters give -1 because 0 is already a valid image, the one for 'G'.
    EXPECT_EQ(qim::StatusImageIndex('Z'), -1);
    EXPECT_EQ(qim::StatusImageIndex('\0'), -1);
    EXPECT_EQ(qim::MSG_MARK_MINE, '*');
    EXPECT_EQ(qim::MSG_MARK_COUNTRY, '#');
    EXPECT_EQ(qim::MSG_MARK_NONE, ' ');
}

}  // namespace
