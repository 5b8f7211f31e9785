#include "tools/air_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qim::sim {
namespace {

const AirAddress kLink{"QQ9ZZZ", "QQ9BBS", {}};

TEST(AirChannel, FrameBitsCountHeaderFcsFlagsAndStuffing) {
    struct Case {
        const char* name;
        AirAddress address;
        bool iFrame;
        std::string info;
        int minBits;  // without stuffing
    };
    const std::vector<Case> cases{
        {"RR", kLink, false, "", (14 + 1 + 2 + 2) * 8},
        {"I-frame", kLink, true, "hello", (16 + 2 + 2 + 5) * 8},
        {"I-frame via two",
         {"QQ9ZZZ", "QQ9BBS", {"QQ1DIG", "QQ2DIG-3"}},
         true,
         "x",
         (16 + 14 + 2 + 2 + 1) * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int bits = FrameBits(c.address, c.iFrame ? 0x00 : 0x01, c.iFrame, c.info);
        EXPECT_GE(bits, c.minBits);
        EXPECT_LT(bits, c.minBits + c.minBits / 5);
    }
    // 0xFF bytes stuff a zero after every five ones: 8 bits of data cost 9.6 on average.
    const int plain = FrameBits(kLink, 0, true, std::string(100, '\0'));
    const int ones = FrameBits(kLink, 0, true, std::string(100, '\xFF'));
    EXPECT_NEAR(ones - plain, 160, 2);
}

// Runs the channel to its end, the way a caller's event loop would.
std::vector<std::pair<std::int64_t, AirChannel::Delivery>> RunDry(AirChannel& channel,
                                                                  std::int64_t& now) {
    std::vector<std::pair<std::int64_t, AirChannel::Delivery>> got;
    while (const std::optional<std::int64_t> next = channel.NextEventMs()) {
        now = std::max(now, *next);
        for (AirChannel::Delivery& d : channel.Advance(now)) got.emplace_back(now, d);
    }
    return got;
}

TEST(AirChannel, SendsMaxframeFramesPerTransmissionAndWaitsForTheRr) {
    AirChannel channel({1200, 300, 4}, 0);
    const int link = channel.AddLink(kLink);
    for (int i = 0; i < 6; ++i) channel.Queue(link, 0, std::string(100, 'a' + i), 0);
    EXPECT_EQ(channel.Outstanding(link, 0), 6u);

    std::int64_t now = 0;
    const auto got = RunDry(channel, now);
    ASSERT_EQ(got.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i].second.data, std::string(100, 'a' + i));
    EXPECT_EQ(channel.Outstanding(link, 0), 0u);

    // Four frames, the RR, two frames, the RR: frames and RRs in that order.
    std::vector<std::pair<int, bool>> order;
    for (const AirChannel::Sent& s : channel.SentFrames()) order.emplace_back(s.end, s.iFrame);
    const std::vector<std::pair<int, bool>> expected{{0, true},  {0, true}, {0, true}, {0, true},
                                                     {1, false}, {0, true}, {0, true}, {1, false}};
    EXPECT_EQ(order, expected);
    // Four transmissions, each with its TXDELAY, and nothing else on the air.
    std::int64_t bits = 0;
    for (const AirChannel::Sent& s : channel.SentFrames()) bits += s.bits;
    EXPECT_NEAR(static_cast<double>(now), 4 * 300 + bits * 1000.0 / 1200, 4);
    EXPECT_EQ(channel.BusyMs(), now);
    // The fifth frame arrives after the first RR.
    EXPECT_GT(got[4].first, channel.SentFrames()[4].endMs);
    EXPECT_EQ(channel.BackToBackMs(channel.SentFrames()), now);
}

TEST(AirChannel, AReplyReadyInTimeCarriesTheAcknowledgement) {
    AirChannel channel({9600, 300, 4}, 0);
    const int link = channel.AddLink(kLink);
    channel.Queue(link, 0, "FA B QQ9ZZZ WW ALL 100_QQ9ZZZ 584\rF>\r", 0);
    std::int64_t now = 0;
    while (const std::optional<std::int64_t> next = channel.NextEventMs()) {
        now = std::max(now, *next);
        for (const AirChannel::Delivery& d : channel.Advance(now)) {
            // The other end answers at once: no RR goes alone.
            if (d.toEnd == 1) channel.Queue(link, 1, "FS +\r", now);
        }
    }
    ASSERT_EQ(channel.SentFrames().size(), 3u);
    EXPECT_TRUE(channel.SentFrames()[1].iFrame);
    EXPECT_EQ(channel.SentFrames()[1].end, 1);
    EXPECT_FALSE(channel.SentFrames()[2].iFrame);  // the first end's RR for "FS"
}

TEST(AirChannel, OneTransmissionAtATimeAcrossLinks) {
    AirChannel channel({1200, 300, 4}, 1000);
    const int a = channel.AddLink(kLink);
    const int b = channel.AddLink({"QQ9ZZZ", "QQ1XYZ", {"QQ1DIG"}});
    channel.Queue(a, 0, std::string(50, 'a'), 1000);
    channel.Queue(b, 1, std::string(50, 'b'), 1000);
    std::int64_t now = 1000;
    const auto got = RunDry(channel, now);
    ASSERT_EQ(got.size(), 2u);
    // Each transmission waits for the one before: two I-frames, two RRs, four TXDELAYs.
    EXPECT_EQ(channel.BusyMs(), now - 1000);
    EXPECT_GE(now - 1000, 4 * 300 + 2 * 70 * 8 * 1000 / 1200);
    EXPECT_EQ(channel.IdleBeforeMs(0) + channel.IdleBeforeMs(1), 0);
}

TEST(AirChannel, ARemovedLinkDeliversNothingMore) {
    AirChannel channel({1200, 300, 4}, 0);
    const int link = channel.AddLink(kLink);
    channel.Queue(link, 0, "one", 0);
    channel.Queue(link, 0, "two", 0);
    std::int64_t now = 10;
    EXPECT_TRUE(channel.Advance(now).empty());  // still in its TXDELAY
    EXPECT_TRUE(channel.Busy());
    channel.RemoveLink(link);
    EXPECT_TRUE(RunDry(channel, now).empty());
    EXPECT_EQ(channel.Outstanding(link, 0), 0u);
}

TEST(AirChannel, IdleTimeIsChargedToTheEndThatWasToGo) {
    AirChannel channel({1200, 300, 4}, 0);
    const int link = channel.AddLink(kLink);
    std::int64_t now = 0;
    channel.Queue(link, 0, "late", 700);
    RunDry(channel, now);
    EXPECT_EQ(channel.IdleBeforeMs(0), 700);
    EXPECT_EQ(channel.IdleWaits(0), 1);
    EXPECT_EQ(channel.IdleBeforeMs(1), 0);
}

}  // namespace
}  // namespace qim::sim
