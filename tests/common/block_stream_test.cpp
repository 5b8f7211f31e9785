/*
 * Checks the block stream writer, its checksum and the parser that reads the stream back in
 * pieces. The writer is compared with literal bytes and with a second, independent construction in
 * ExpectedStream. For the parser, streams go through Feed in varying cuts while a Recorder gathers
 * the callbacks and checks their order. The later tests feed hand-made streams that the writer
 * would not produce, bytes that do not belong, and a finished parser before and after Reset.
 */
#include "common/block_stream.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using qim::BlockStreamParser;
using qim::BlockStreamStatus;
using Bytes = std::vector<std::uint8_t>;

// Repeatable test bytes. With the default seed they run 3, 10, 17 and so on. An odd seed passes
// through all 256 values before repeating, so longer data also holds 0x01, 0x02 and 0x04, which
// the parser must not take for block starts.
Bytes Data(std::size_t size, unsigned seed = 7) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * seed + 3);
    return data;
}

// Goes by the string's length, so zero bytes inside it are kept. Callers with such bytes build the
// string with an explicit count.
Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

unsigned Sum(const Bytes& data) {
    return std::accumulate(data.begin(), data.end(), 0u);
}

// Everything the parser reports, gathered for comparison.
struct Recorder : qim::BlockStreamSink {
    // The views are copied into strings, because they may point into a buffer that is gone after
    // the call.
    void OnHeader(std::string_view t, std::string_view o) override {
        ++headers;
        title = t;
        offset = o;
    }
    // Appends, since the data of one block may arrive in several calls when the input is cut
    // inside it.
    void OnData(std::span<const std::uint8_t> bytes) override {
        EXPECT_EQ(headers, 1) << "data before the header";
        EXPECT_EQ(ends, 0) << "data after the end";
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    void OnEnd(std::uint8_t c, bool ok) override {
        ++ends;
        checksum = c;
        checksumOk = ok;
    }
    int headers = 0;
    int ends = 0;
    std::string title, offset;
    Bytes data;
    std::uint8_t checksum = 0;
    bool checksumOk = false;
};

// The layout the writer must produce for `size` data bytes: full blocks, then the rest.
Bytes ExpectedStream(const std::string& title, const Bytes& data) {
    // The 8 added to the title length are a NUL, the six characters of the offset "     0" and a
    // closing NUL. The length must fit one byte, so this helper holds for titles up to 247
    // characters.
    Bytes out{0x01, static_cast<std::uint8_t>(title.size() + 8)};
    out.insert(out.end(), title.begin(), title.end());
    const Bytes offset = ToBytes(std::string("\0     0\0", 8));
    out.insert(out.end(), offset.begin(), offset.end());
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t n = std::min<std::size_t>(250, data.size() - at);
        out.push_back(0x02);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    out.push_back(0x04);
    // Brings the sum of data and checksum to a multiple of 256. A data sum of 0x37 gives 0xC9; a
    // sum that is already a multiple gives 256, which the cast turns into 0.
    out.push_back(static_cast<std::uint8_t>(256 - Sum(data) % 256));
    return out;
}

TEST(BlockStream, SixHundredBytesGiveTwoFullBlocksAndOneOfHundred) {
    const Bytes data = Data(600);
    const Bytes stream = qim::BuildBlockStream("Test", data);
    // The header takes 2 + 4 + 8 = 14 bytes, the two full blocks 504, the last block 102 and the
    // end 2, together 622.
    ASSERT_EQ(stream.size(), 14u + (2 + 250) * 2 + (2 + 100) + 2);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 14),
              ToBytes(std::string("\x01\x0CTest\0     0\0", 14)));
    // The full blocks begin at 14 and 266, each with 2 bytes in front of its 250 data bytes; the
    // short one follows at 518.
    for (std::size_t at : {14u, 14u + 252}) {
        EXPECT_EQ(stream[at], 0x02);
        EXPECT_EQ(stream[at + 1], 0xFA);
    }
    EXPECT_EQ(stream[14 + 504], 0x02);
    EXPECT_EQ(stream[15 + 504], 0x64);
    // The last block's data begins behind its two leading bytes at 520 and stops before the end
    // mark and checksum, which leaves data bytes 500 to 599.
    EXPECT_EQ(Bytes(stream.begin() + 16 + 504, stream.end() - 2),
              Bytes(data.begin() + 500, data.end()));
    EXPECT_EQ(stream[stream.size() - 2], 0x04);
    EXPECT_EQ((Sum(data) + stream.back()) % 256, 0u);
    // Having been checked against literal values, the same stream is compared with the helper,
    // which ties the helper to the real layout for the tests that rely on it.
    EXPECT_EQ(stream, ExpectedStream("Test", data));
}

TEST(BlockStream, BlockCutsForEverySizeAroundTheBlockLength) {
    // size -> the lengths of the STX blocks; a multiple of 250 ends with a full block.
    const std::vector<std::pair<std::size_t, std::vector<std::size_t>>> cases = {
        {0, {}},         {1, {1}},          {249, {249}},         {250, {250}},
        {251, {250, 1}}, {500, {250, 250}}, {501, {250, 250, 1}}, {750, {250, 250, 250}},
    };
    for (const auto& [size, blocks] : cases) {
        SCOPED_TRACE(size);
        const Bytes data = Data(size);
        const Bytes stream = qim::BuildBlockStream("T", data);
        EXPECT_EQ(stream, ExpectedStream("T", data));
        std::size_t at = 11;  // behind the header block of a one-letter title
        for (std::size_t n : blocks) {
            // An ASSERT, because a wrong block start would make the following steps through the
            // stream meaningless.
            ASSERT_EQ(stream[at], 0x02);
            EXPECT_EQ(stream[at + 1], n);
            at += 2 + n;
        }
        // After a full last block there must be no empty one: a length byte of 0 stands for 256
        // bytes when read back, so the parser would swallow the end mark as data.
        EXPECT_EQ(stream[at], 0x04) << "EOT follows the last block directly";
        EXPECT_EQ(at + 2, stream.size());
    }
}

TEST(BlockStream, HeaderBlockOfEmptyAndOverlongTitles) {
    // The string is built with its length of 12 because it holds zero bytes. Without data the
    // stream is the header block, the end mark and a checksum of 0.
    EXPECT_EQ(qim::BuildBlockStream("", {}),
              ToBytes(std::string("\x01\x08\x00     0\x00\x04\x00", 12)));
    // Two letters before the NUL and the 8 fixed bytes make a length of 10.
    EXPECT_EQ(qim::BuildBlockStream(std::string("Ab\0cd", 5), {})[1], 10) << "ends at the NUL";
    // The title is cut to 247 characters, so that with the 8 fixed bytes the length just reaches
    // 255 and does not wrap round in its single byte.
    const Bytes longest = qim::BuildBlockStream(std::string(400, 't'), {});
    EXPECT_EQ(longest[1], 255);
    EXPECT_EQ(longest.size(), 2u + 255 + 2);
}

TEST(BlockStream, Checksum) {
    EXPECT_EQ(qim::FbbChecksum({}), 0);
    EXPECT_EQ(qim::FbbChecksum(Bytes{0x80, 0x80}), 0) << "a sum of 0 modulo 256 gives 0";
    EXPECT_EQ(qim::FbbChecksum(Bytes{0x37}), 0xC9);
    // The sum is 0x201, of which 1 remains modulo 256, and 256 - 1 is 0xFF.
    EXPECT_EQ(qim::FbbChecksum(Bytes{0xFF, 0xFF, 0x03}), 0xFF);
}

// Feeds the stream in pieces of chunkSize, the last one perhaps shorter, and returns the status
// after the last piece. chunkSize must not be 0, or the loop would not advance. The stream must
// end with its checksum, as each piece is expected to be consumed whole.
BlockStreamStatus FeedAll(BlockStreamParser& parser, const Bytes& stream, Recorder& sink,
                          std::size_t chunkSize) {
    qim::BlockFeedResult result;
    for (std::size_t at = 0; at < stream.size(); at += chunkSize) {
        const std::size_t n = std::min(chunkSize, stream.size() - at);
        result = parser.Feed(std::span(stream).subspan(at, n), sink);
        EXPECT_EQ(result.consumed, n);
    }
    return result.status;
}

TEST(BlockStreamParser, EveryChunkSizeGivesTheSameMessage) {
    const Bytes data = Data(600);
    const Bytes stream = qim::BuildBlockStream("Test", data);
    // Runs from single bytes up to the whole stream at once, so cuts fall inside the header,
    // between a block's mark and its length, within data and before the checksum.
    for (std::size_t chunk = 1; chunk <= stream.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        BlockStreamParser parser;
        Recorder sink;
        ASSERT_EQ(FeedAll(parser, stream, sink, chunk), BlockStreamStatus::Complete);
        EXPECT_EQ(sink.headers, 1);
        EXPECT_EQ(sink.title, "Test");
        EXPECT_EQ(sink.offset, "     0");
        EXPECT_EQ(sink.data, data);
        EXPECT_EQ(sink.ends, 1);
        EXPECT_TRUE(sink.checksumOk);
        EXPECT_EQ(sink.checksum, stream.back());
    }
}

// The stream is 15 + 252 + 52 + 2 = 321 bytes long and 6 bytes of prompt follow. Wherever the cut
// lies, the two calls together must consume 321, so that the caller can find the prompt behind
// them.
TEST(BlockStreamParser, EverySplitIntoTwoChunksStopsAtTheChecksum) {
    const Bytes data = Data(300, 13);
    Bytes stream = qim::BuildBlockStream("Split", data);
    const std::size_t streamSize = stream.size();
    const Bytes prompt = ToBytes("\r(1)>\r");
    stream.insert(stream.end(), prompt.begin(), prompt.end());
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        BlockStreamParser parser;
        Recorder sink;
        const auto first = parser.Feed(std::span(stream).first(split), sink);
        // When the cut lies at or behind the checksum, the first call has already finished the
        // message, and this one must consume nothing while still reporting Complete.
        const auto second = parser.Feed(std::span(stream).subspan(split), sink);
        EXPECT_EQ(first.consumed + second.consumed, streamSize) << "the prompt is left over";
        EXPECT_EQ(second.status, BlockStreamStatus::Complete);
        EXPECT_EQ(sink.data, data);
        EXPECT_TRUE(sink.checksumOk);
        EXPECT_EQ(sink.ends, 1);
    }
}

TEST(BlockStreamParser, ChecksumIsCheckedOverTheDataOnly) {
    struct Case {
        std::uint8_t checksum;
        bool ok;
    };
    // 0x30 + 0x07 is 0x37, and 0x37 + 0xC9 is 0x100, so just the first case fits. Marks, lengths
    // and title stay out of the sum.
    for (const Case& c : {Case{0xC9, true}, Case{0xC8, false}, Case{0xCB, false}}) {
        // Data summing to 0x37.
        const Bytes stream{0x01, 0x09, 'X',  0,    ' ',  ' ', ' ',       ' ', ' ', '0', 0,
                           0x02, 0x02, 0x30, 0x07, 0x04, c.checksum};
        BlockStreamParser parser;
        Recorder sink;
        const auto result = parser.Feed(stream, sink);
        // A wrong checksum still completes the stream; the mismatch is told to the sink through
        // OnEnd, not through the status.
        EXPECT_EQ(result.status, BlockStreamStatus::Complete);
        EXPECT_EQ(result.consumed, stream.size());
        EXPECT_EQ(sink.data, (Bytes{0x30, 0x07}));
        EXPECT_EQ(sink.checksum, c.checksum);
        EXPECT_EQ(sink.checksumOk, c.ok) << int(c.checksum);
    }
}

// Other writers fill blocks to 256 bytes and write their length byte as 0.
TEST(BlockStreamParser, LengthByteZeroCarriesTwoHundredFiftySixBytes) {
    // 266 bytes make one block of 256, whose length byte is 0, and one of 10.
    const Bytes data = Data(256 + 10, 11);
    Bytes stream{0x01, 0x08, 0, ' ', ' ', ' ', ' ', ' ', '0', 0, 0x02, 0x00};
    stream.insert(stream.end(), data.begin(), data.begin() + 256);
    stream.insert(stream.end(), {0x02, 10});
    stream.insert(stream.end(), data.begin() + 256, data.end());
    stream.insert(stream.end(), {0x04, qim::FbbChecksum(data)});
    // Among these cuts is the one right after the 0 length byte, where the parser must remember
    // between calls that 256 bytes are still to come.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        BlockStreamParser parser;
        Recorder sink;
        parser.Feed(std::span(stream).first(split), sink);
        const auto second = parser.Feed(std::span(stream).subspan(split), sink);
        EXPECT_EQ(second.status, BlockStreamStatus::Complete);
        EXPECT_EQ(sink.data, data);
        EXPECT_TRUE(sink.checksumOk);
    }
}

TEST(BlockStreamParser, HeaderFromElsewhere) {
    struct Case {
        Bytes header;
        std::string title, offset;
    };
    const std::string title80(80, 'w');
    Bytes long80{0x01, 88};
    long80.insert(long80.end(), title80.begin(), title80.end());
    for (char c : std::string("\0     0\0", 8)) long80.push_back(static_cast<std::uint8_t>(c));
    // In a header a length byte of 0 means an empty body, unlike in a data block, where it stands
    // for 256. A missing NUL makes the whole body the title and leaves the offset empty.
    const Case cases[] = {
        {{0x01, 0x00}, "", ""},                                // no body at all
        {{0x01, 0x03, 'A', 'B', 'C'}, "ABC", ""},              // no NUL inside the block
        {{0x01, 0x06, 'H', 'i', 0, '1', '2', 0}, "Hi", "12"},  // a resumed offset
        {long80, title80, "     0"},                           // the caller cuts to 35
    };
    for (const Case& c : cases) {
        Bytes stream = c.header;
        // One data byte and its checksum, 0x05 + 0xFB = 0x100, follow directly, so a header read
        // too short or too long would spoil the data as well.
        stream.insert(stream.end(), {0x02, 0x01, 0x05, 0x04, 0xFB});
        BlockStreamParser parser;
        Recorder sink;
        EXPECT_EQ(parser.Feed(stream, sink).status, BlockStreamStatus::Complete);
        EXPECT_EQ(sink.title, c.title);
        EXPECT_EQ(sink.offset, c.offset);
        EXPECT_EQ(sink.data, Bytes{0x05});
        EXPECT_TRUE(sink.checksumOk);
    }
}

TEST(BlockStreamParser, ForeignByteWhereABlockMustBeginStopsTheStream) {
    struct Case {
        Bytes chunk;
        std::size_t consumed;
    };
    // The offending byte itself is not consumed. In the second case the header takes 4 bytes and
    // the data block 3, so the count stops at 7 with the '>' left for the caller.
    const Case cases[] = {
        {ToBytes("*** does not exist\r"), 0},              // no header block at all
        {{0x01, 0x02, 'T', 0, 0x02, 0x01, 0x09, '>'}, 7},  // text where a block must begin
        {{0x01, 0x02, 'T', 0, 0x03}, 4},
    };
    for (const Case& c : cases) {
        BlockStreamParser parser;
        Recorder sink;
        const auto result = parser.Feed(c.chunk, sink);
        EXPECT_EQ(result.status, BlockStreamStatus::Malformed);
        EXPECT_EQ(result.consumed, c.consumed);
        // A broken stream gives no OnEnd, so a sink cannot mistake it for a finished message.
        EXPECT_EQ(sink.ends, 0);
        // Never parses the same bytes again, and takes nothing more.
        const auto again = parser.Feed(Bytes{0x02, 0x01, 0x00, 0x04, 0x00}, sink);
        // These bytes would be a valid block and end mark, yet the malformed state holds and
        // refuses them.
        EXPECT_EQ(again.consumed, 0u);
        EXPECT_EQ(again.status, BlockStreamStatus::Malformed);
        EXPECT_EQ(sink.ends, 0);
    }
}

TEST(BlockStreamParser, CompleteStreamTakesNoMoreUntilReset) {
    const Bytes stream = qim::BuildBlockStream("One", Data(10));
    BlockStreamParser parser;
    Recorder sink;
    ASSERT_EQ(parser.Feed(stream, sink).status, BlockStreamStatus::Complete);
    // Even a complete new stream is refused in this state, so a second message on the same parser
    // needs Reset first.
    EXPECT_EQ(parser.Feed(stream, sink).consumed, 0u);
    EXPECT_EQ(sink.ends, 1);
    parser.Reset();
    EXPECT_EQ(parser.status(), BlockStreamStatus::InProgress);
    // A fresh recorder is needed: the old one has counted a header already, and its check in
    // OnData would fail at the second.
    Recorder second;
    EXPECT_EQ(parser.Feed(stream, second).status, BlockStreamStatus::Complete);
    EXPECT_EQ(second.data, Data(10));
    EXPECT_TRUE(second.checksumOk);
}

}  // namespace
