/*
 * Checks the header list of the simulated BBS, in which each message is one line ending in a
 * carriage return. The first tests call the formatting, parsing, answering and packing functions
 * directly. The later ones go through SimBbs, where posts and sync requests come out as unproto
 * frames to "FBB". A station names the last number it holds, and the answer lists what follows or
 * tells how the station stands to the BBS. Time comes from a clock the tests set themselves.
 */
#include "tools/bbs/bbs_header_list.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/sim_bbs/sim_bbs_fixture.h"

namespace qim::test {
namespace {

using simbbs::BbsMessage;
using Lines = std::vector<std::string>;

// Builds the request with its check byte, the sum of the number's four bytes modulo 256. For 1234,
// which is 0x000004D2, 04 + D2 gives D6, hence "? 000004D2D6".
std::string SyncRequest(std::uint32_t number) {
    const unsigned sum =
        (number & 0xFF) + (number >> 8 & 0xFF) + (number >> 16 & 0xFF) + (number >> 24 & 0xFF);
    char text[32];
    std::snprintf(text, sizeof text, "? %8.8X%2.2X", number, sum & 0xFF);
    return text;
}

// The body's length shows up as the third word of the header line, so the default of 345 is the
// number seen in the expected texts.
BbsMessage Message(std::int32_t number, std::string title, std::size_t size = 345) {
    BbsMessage message;
    message.number = number;
    message.type = 'B';
    message.to = "ALL";
    message.atBbs = "WW";
    message.from = "QQ9ZZZ";
    message.date = "250101";
    message.title = std::move(title);
    message.body.assign(size, 'x');
    return message;
}

// The columns as the forwarder reads them: right after the blank that ends the third
// word, 7 characters each (the 7th the separator), the title from the fifth column on.
struct Columns {
    std::string to, atBbs, from, date, title;
};

Columns ReadColumns(const std::string& line) {
    std::size_t c = 0;
    // Number and size vary in width, so the fixed columns can be found only by counting three
    // words, not from the start of the line.
    for (int word = 0; word < 3; ++word) {
        while (line[c] == ' ') ++c;
        while (line[c] != ' ') ++c;
    }
    ++c;
    // Returns an empty string past the end, where substr would throw for a short line.
    const auto field = [&line](std::size_t at, std::size_t width) {
        return at < line.size() ? line.substr(at, width) : std::string();
    };
    // The title starts after four columns of 7 characters, 4 * 7 = 28. A short title brings the
    // closing carriage return along, which is removed next.
    std::string title = field(c + 28, 36);
    if (!title.empty() && title.back() == '\r') title.pop_back();
    return {field(c, 6), field(c + 7, 6), field(c + 14, 6), field(c + 21, 6), title};
}

TEST(HeaderListLine, FixedColumns) {
    const std::string line = simbbs::HeaderLineOf(Message(12, "Hello world"));
    EXPECT_EQ(line, "12 B 345 ALL    WW     QQ9ZZZ 250101 Hello world\r");

    // Every field is strained at once: the address and the BBS name are cut to 6 characters, the
    // one-letter sender is padded to 6, and each line end in the title becomes a blank so that the
    // entry stays on one line.
    BbsMessage wide = Message(1234567, "Line\rbreak\nin it", 1000000);
    wide.type = 'P';
    wide.to = "QQ9ABC-12";
    wide.atBbs = "QQ9BBS.#QQ.EU";
    wide.from = "Q";
    const std::string wideLine = simbbs::HeaderLineOf(wide);
    EXPECT_EQ(wideLine, "1234567 P 1000000 QQ9ABC QQ9BBS Q      250101 Line break in it\r");
    const Columns columns = ReadColumns(wideLine);
    EXPECT_EQ(columns.to, "QQ9ABC");
    EXPECT_EQ(columns.atBbs, "QQ9BBS");
    EXPECT_EQ(columns.from, "Q     ");
    EXPECT_EQ(columns.date, "250101");
    EXPECT_EQ(columns.title, "Line break in it");
}

TEST(HeaderListSync, RequestParsed) {
    struct Case {
        std::string text;
        std::optional<std::int32_t> number;
    };
    // Digits may be in either case, and one trailing NUL or carriage return is accepted, but a
    // trailing blank is not. 0x80000000 has a correct sum and is still refused, because it does
    // not fit a positive 32-bit message number.
    const Case cases[] = {
        {"? 000004D2D6", 1234},
        {"? 000004d2d6", 1234},
        {std::string("? 000004D2D6\0", 13), 1234},  // sent with its NUL
        {"? 000004D2D6\r", 1234},
        {SyncRequest(0), 0},
        {SyncRequest(0x7FFFFFFF), 0x7FFFFFFF},
        {SyncRequest(0x80000000), std::nullopt},
        {"? 000004D2D5", std::nullopt},  // wrong sum
        {"? 000004D2", std::nullopt},
        {"? 000004D2D6 ", std::nullopt},
        {"?  00004D2D6", std::nullopt},
        {"! 000004D2D6", std::nullopt},
        {"? 0000G4D2D6", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(simbbs::ParseSyncRequest(c.text), c.number) << c.text;
    // Ties the helper to the literal in the first case, so the two cannot drift apart.
    EXPECT_EQ(SyncRequest(1234), "? 000004D2D6");
}

TEST(HeaderListSync, AnswerLines) {
    TempDir dir;
    simbbs::BbsMailbox mailbox("BOX");
    ASSERT_TRUE(mailbox.Load());
    // The numbers leave a gap of one at 4 and a long one from 6 to 39, which are answered
    // differently.
    for (const std::int32_t number : {1, 2, 3, 5, 40})
        ASSERT_TRUE(mailbox.Store(Message(number, "M" + std::to_string(number))));
    const auto line = [](std::int32_t n) {
        return simbbs::HeaderLineOf(Message(n, "M" + std::to_string(n)));
    };
    struct Case {
        const char* name;
        std::int32_t lastHeld;
        bool refused;
        Lines lines;
    };
    // A single missing number is answered as "4 #", while the long gap is covered by one line with
    // its last number, 39, and the station's call. Starting inside that gap at 20 gives the same
    // line. When nothing follows, the last number 40 is sent: with "!!" if the station is level,
    // "!" and its call if it is ahead, "/" if it is refused.
    const Case cases[] = {
        {"from the start",
         0,
         false,
         {line(1), line(2), line(3), "4 #\r", line(5), "39 ! QQ9ZZZ\r", line(40)}},
        {"from a missing number", 4, false, {line(5), "39 ! QQ9ZZZ\r", line(40)}},
        {"short gap stepped over", 3, false, {"4 #\r", line(5), "39 ! QQ9ZZZ\r", line(40)}},
        {"inside the long gap", 20, false, {"39 ! QQ9ZZZ\r", line(40)}},
        {"just before the last", 39, false, {line(40)}},
        {"up to date", 40, false, {"40 !!\r"}},
        {"ahead of the BBS", 41, false, {"40 ! QQ9ZZZ\r"}},
        {"refused station", 3, true, {"40 / QQ9ZZZ\r"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simbbs::SyncAnswerLines(mailbox, c.lastHeld, "QQ9ZZZ", c.refused), c.lines)
            << c.name;
}

TEST(HeaderListFrames, WholeLinesPacked) {
    const Lines lines = {std::string(100, 'a'), std::string(100, 'b'), std::string(60, 'c'),
                         std::string(300, 'd'), std::string(10, 'e')};
    // 100 + 100 + 60 is 260, so the third line opens a new frame at a limit of 250 but just fits
    // at 260. The line of 300 exceeds both limits and is sent alone rather than split.
    EXPECT_EQ(simbbs::PackListFrames(lines, 250),
              (Lines{lines[0] + lines[1], lines[2], lines[3], lines[4]}));
    EXPECT_EQ(simbbs::PackListFrames(lines, 260),
              (Lines{lines[0] + lines[1] + lines[2], lines[3], lines[4]}));
    EXPECT_EQ(simbbs::PackListFrames({}, 250), Lines{});
}

// ---- on the air -------------------------------------------------------------------------

class SimBbsListTest : public SimBbsTest {
  protected:
    std::vector<simbbs::BbsOut> Frames() {
        Take();
        // A moved-from vector has no guaranteed content, so it is cleared; the next call then
        // returns just what came after this one.
        std::vector<simbbs::BbsOut> frames = std::move(unproto);
        unproto.clear();
        return frames;
    }

    // The span points into `text`, which must live until the call that uses it has returned.
    static std::span<const std::uint8_t> Info(const std::string& text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }
};

TEST_F(SimBbsListTest, NewMessagesAreBroadcast) {
    BbsMessage message = Message(0, "On the air");
    // The expected date 250101 therefore comes from the BBS and not from the message.
    message.date.clear();  // the BBS dates it
    const std::int32_t number = bbs->Post(message);
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, simbbs::BbsOutKind::Unproto);
    EXPECT_EQ(frames[0].from, "QQ9BBS");
    EXPECT_EQ(frames[0].to, "FBB");
    EXPECT_EQ(Text(frames[0].bytes), "1 B 345 ALL    WW     QQ9ZZZ 250101 On the air\r");
    // The post had number 0 and no bid; the BBS assigned both, building the bid from the number
    // and its own call.
    EXPECT_EQ(bbs->mailbox().Find(number)->bid, "1_QQ9BBS");
    // With false the message is stored without being announced.
    bbs->Post(Message(0, "Quiet"), false);
    EXPECT_TRUE(Frames().empty());
}

TEST_F(SimBbsListTest, SyncRequestsAnswered) {
    for (int i = 0; i < 3; ++i) bbs->Post(Message(0, "M" + std::to_string(i + 1)), false);
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        std::string text;
        std::vector<std::string> frames;
    };
    const std::string m2 = "2 B 345 ALL    WW     QQ9ZZZ 250101 M2\r";
    const std::string m3 = "3 B 345 ALL    WW     QQ9ZZZ 250101 M3\r";
    // The answer uses the sender's call without its suffix: "QQ9ZZZ-7" is addressed as "QQ9ZZZ".
    // The destination matches in either case, but with a suffix it is another station. A wrong sum
    // or an empty sender gets no answer.
    const Case cases[] = {
        {"repeat from 1", "QQ9ZZZ-1", "QQ9BBS", SyncRequest(1), {m2 + m3}},
        {"in step", "QQ9ZZZ", "qq9bbs", SyncRequest(3) + '\0', {"3 !!\r"}},
        {"station ahead", "QQ9ZZZ-7", "QQ9BBS", SyncRequest(9), {"3 ! QQ9ZZZ\r"}},
        {"refused station", "QQ9XXX", "QQ9BBS", SyncRequest(1), {"3 / QQ9XXX\r"}},
        {"to another station", "QQ9ZZZ", "QQ9BBS-1", SyncRequest(1), {}},
        {"no request", "QQ9ZZZ", "QQ9BBS", "? 00000001FF", {}},
        {"no call", "", "QQ9BBS", SyncRequest(1), {}},
    };
    simbbs::SimBbsConfig config;
    config.listRefused = {"QQ9XXX"};
    // The three messages were posted before this Reset, and the answers must still list them.
    Reset(config);
    for (const Case& c : cases) {
        bbs->ReceiveUnproto(c.from, c.to, Info(c.text));
        std::vector<std::string> texts;
        for (const simbbs::BbsOut& frame : Frames()) {
            EXPECT_EQ(frame.to, "FBB");
            texts.push_back(Text(frame.bytes));
        }
        EXPECT_EQ(texts, c.frames) << c.name;
    }
}

TEST_F(SimBbsListTest, LongAnswersSpreadOverFrames) {
    for (int i = 0; i < 20; ++i)
        bbs->Post(Message(0, "Message number " + std::to_string(i + 1)), false);
    bbs->ReceiveUnproto("QQ9ZZZ", "QQ9BBS", Info(SyncRequest(0)));
    std::string joined;
    const auto frames = Frames();
    // The 20 lines have 53 to 55 bytes each, 1082 in total, so at most four fit into a frame of
    // 250.
    EXPECT_GT(frames.size(), 1u);
    for (const simbbs::BbsOut& frame : frames) {
        EXPECT_LE(frame.bytes.size(), 250u);
        EXPECT_EQ(frame.bytes.back(), '\r') << "a line is never split";
        joined += Text(frame.bytes);
    }
    std::string expected;
    for (const auto& entry : bbs->mailbox().messages())
        expected += simbbs::HeaderLineOf(entry.second);
    // Equality of the joined text shows that no line is lost, repeated or out of order across the
    // frames.
    EXPECT_EQ(joined, expected);
}

TEST_F(SimBbsListTest, LastNumberBroadcastPeriodically) {
    simbbs::SimBbsConfig config;
    Reset(config);
    // Reset switches the heartbeat off; this test wants it every 10 minutes.
    config.listEveryMs = 600'000;
    // Built directly instead of through Reset, which would set the interval back.
    bbs = std::make_unique<simbbs::SimBbs>(clock, config);
    ASSERT_TRUE(bbs->Open());
    const std::int64_t start = clock.nowMs;
    EXPECT_EQ(bbs->NextReleaseMs(), std::nullopt) << "an empty BBS has no number to tell";
    bbs->Post(Message(0, "One"), false);
    EXPECT_EQ(bbs->NextReleaseMs(), start + 600'000);
    // One millisecond before the interval is up nothing may be sent; at 600,000 exactly the last
    // number goes out, and the next is due a full interval later.
    clock.nowMs = start + 599'999;
    EXPECT_TRUE(Frames().empty());
    clock.nowMs = start + 600'000;
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Text(frames[0].bytes), "1 !!\r");
    EXPECT_EQ(bbs->NextReleaseMs(), start + 1'200'000);
}

}  // namespace
}  // namespace qim::test
