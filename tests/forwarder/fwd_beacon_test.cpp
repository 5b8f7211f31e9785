/*
 * Drives CmBeaconTx against a fake clock and a fake DDE link, then checks the poked unproto frames
 * and the next due time. SetUp opens the link first and leaves a beacon due at now - 1 with a
 * period of 600, so a test that changes nothing sends at once. The beacon text is read from a file
 * in a temporary directory that lives as long as the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

using qim::test::FwdFixture;

class BeaconTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.Open();
        f.win.BeaconFile = "BEACON.TXT";
        f.win.BeaconEvery = 600;
        f.win.NextBeacon = f.clock.now - 1;
    }
    void WriteBeacon(const std::string& text) {
        // Binary mode keeps CR LF as written; text mode on Windows would turn each LF into CR LF
        // and shift the piece boundaries.
        std::ofstream(dir.path() + "/BEACON.TXT", std::ios::binary) << text;
    }
    // The unproto frames poked, as (target, text, Length).
    std::vector<std::tuple<std::string, std::string, int>> Frames() const {
        std::vector<std::tuple<std::string, std::string, int>> frames;
        for (const qim::ENGINEREC& rec : f.dde.Records()) {
            EXPECT_EQ(rec.Kind, qim::ENGREC_UNPROTO);
            frames.emplace_back(qim::CallText(rec.To),
                                std::string(rec.Data.begin(), rec.Data.end()), rec.Length);
        }
        return frames;
    }
    // Declared before the forwarder fixture, so the directory is built first and removed last.
    qim::test::TempDir dir;
    FwdFixture f;
};

TEST_F(BeaconTest, TextGoesOutWithLoneCarriageReturns) {
    WriteBeacon("L1\r\nL2\r\n");
    f.win.ConnectMode = 1;
    f.win.CmBeaconTx();
    using Frame = std::tuple<std::string, std::string, int>;
    EXPECT_EQ(Frames(), (std::vector<Frame>{{"BEACON", "L1\rL2\r", 6}}));
    // The next time counts from the old due time and not from now, so a slightly late beacon does
    // not drift.
    EXPECT_EQ(f.win.NextBeacon, f.clock.now - 1 + 600);
}

TEST_F(BeaconTest, LongFileGoesOutInPiecesOf255) {
    // 254 letters plus CR fill the first piece to exactly 255 bytes, which leaves the LF to open
    // the second.
    std::string text(254, 'a');
    text += "\r\n";  // the CR LF is split between the pieces and not joined
    text += std::string(10, 'b');
    WriteBeacon(text);
    f.win.CmBeaconTx();
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(std::get<1>(frames[0]), std::string(254, 'a') + "\r");
    EXPECT_EQ(std::get<2>(frames[0]), 255);
    EXPECT_EQ(std::get<1>(frames[1]), "\n" + std::string(10, 'b'));
}

TEST_F(BeaconTest, FileNameInAnyCaseFindsTheFile) {
    WriteBeacon("x");
    f.win.BeaconFile = "beacon.txt";
    f.win.CmBeaconTx();
    EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(BeaconTest, PeriodZeroOrLessSendsNothing) {
    WriteBeacon("x");
    for (int every : {0, -5}) {
        f.win.BeaconEvery = every;
        const auto due = f.win.NextBeacon;
        f.win.CmBeaconTx();
        EXPECT_EQ(f.win.NextBeacon, due);
    }
    EXPECT_TRUE(f.dde.pokes.empty());
}

TEST_F(BeaconTest, MissingFileSendsNothingButMovesTheDueTime) {
    f.win.CmBeaconTx();
    EXPECT_TRUE(f.dde.pokes.empty());
    EXPECT_TRUE(f.host.boxes.empty());
    EXPECT_EQ(f.win.NextBeacon, f.clock.now - 1 + 600);
}

TEST_F(BeaconTest, DueTimeLongPastMovesOnePeriodFromNow) {
    WriteBeacon("x");
    // Adding one period would still give a time nine periods back; counting from now avoids a
    // burst of overdue beacons.
    f.win.NextBeacon = f.clock.now - 10 * 600;  // after a suspend
    f.win.CmBeaconTx();
    EXPECT_EQ(f.win.NextBeacon, f.clock.now + 600);
    EXPECT_EQ(Frames().size(), 1u);
}

}  // namespace
