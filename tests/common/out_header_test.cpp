/*
 * Verifies the fixed 227-byte out header record: 8 + 100 + 100 + 1 + 4 + 4 + 10 bytes, with no
 * gaps between fields and integers stored lowest byte first. SetField fills a text field,
 * SerializeOutHeader lays the struct out as bytes, and DeserializeOutHeader reverses that.
 */
#include "common/out_header.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "common/record_bytes.h"

namespace {

using qim::OUTHEADER;
using qim::OUTHEADER_SIZE;
using Bytes = std::array<std::uint8_t, OUTHEADER_SIZE>;

std::string At(const Bytes& bytes, std::size_t offset, std::size_t width) {
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), width);
}

TEST(OutHeader, FieldsSitAtTheirOffsets) {
    OUTHEADER h;
    h.Type = 'B';
    qim::SetField(h.To, "ALL");
    qim::SetField(h.AtBbs, "WW");
    qim::SetField(h.Title, "Net tonight");
    h.CheckSum = 0xC9;
    h.Length = 0x1234;
    h.Number = 42;
    qim::SetField(h.From, "SV1XYZ");
    Bytes bytes{};
    // A non-zero fill shows that the serializer writes the unused tail of each text itself; a
    // skipped byte would stay EE.
    bytes.fill(0xEE);
    qim::SerializeOutHeader(h, bytes);
    EXPECT_EQ(bytes.size(), 227u);
    // Type takes byte 0 and To the next seven, so B and ALL read as one text.
    EXPECT_EQ(At(bytes, 0, 8), std::string("BALL\0\0\0\0", 8));
    EXPECT_EQ(At(bytes, 8, 100), std::string("WW") + std::string(98, '\0'));
    EXPECT_EQ(At(bytes, 108, 100), std::string("Net tonight") + std::string(89, '\0'));
    EXPECT_EQ(bytes[208], 0xC9);
    EXPECT_EQ(At(bytes, 209, 4), std::string("\x34\x12\x00\x00", 4));
    EXPECT_EQ(At(bytes, 213, 4), std::string("\x2A\x00\x00\x00", 4));
    EXPECT_EQ(At(bytes, 217, 10), std::string("SV1XYZ\0\0\0\0", 10));
    EXPECT_EQ(qim::DeserializeOutHeader(bytes), h);
}

TEST(OutHeader, RoundTripKeepsEveryByte) {
    Bytes bytes{};
    // The values run from 255 down to 29, so no text field holds a zero; the conversion must copy
    // raw bytes, not stop at a terminator.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(255 - i);
    Bytes again{};
    qim::SerializeOutHeader(qim::DeserializeOutHeader(bytes), again);
    EXPECT_EQ(again, bytes);
}

TEST(OutHeader, TextsAreCutToTheirWidth) {
    OUTHEADER h;
    qim::SetField(h.Title, std::string(150, 't'));
    qim::SetField(h.From, "DL1ABCDEFGH");
    // Title is 100 bytes wide and From 10, and the last byte is kept for the terminator, leaving
    // 99 and 9 characters.
    EXPECT_EQ(qim::FieldText(h.Title), std::string(99, 't'));
    EXPECT_EQ(qim::FieldText(h.From), "DL1ABCDEF");
}

}  // namespace
