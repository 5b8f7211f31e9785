/*
 * Sets up a station under relative paths, on the real disk, and checks what is left there. Folders
 * come first, since the index files are written inside them, and the counter can be raised only
 * after the files step has created it. Each step reports failure through its bool result, so the
 * tests look at that result as well as at the disk.
 */
#include "common/station_setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/msg_counter.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

class StationSetupTest : public ::testing::Test {
  protected:
    qim::test::TempDir dir;
};

TEST_F(StationSetupTest, EachProgramGetsItsFoldersAndBothGetTheSameFiles) {
    struct Case {
        const char* name;
        std::span<const char* const> folders;
        std::int32_t counterStart;
        bool html;
    };
    const Case cases[] = {
        {"forwarder", kForwarderFolders, MSG_COUNTER_START_FORWARDER, false},
        {"lister", kListerFolders, MSG_COUNTER_START_LISTER, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the forwarder's round would satisfy the lister's checks, so each round
        // starts bare; remove_all accepts a path that does not exist.
        for (const char* top : {"BBS", "SEND", "HTML"}) fs::remove_all(top);
        ASSERT_TRUE(CreateStationFolders(c.folders));
        EXPECT_TRUE(fs::is_directory("BBS/FILES"));
        EXPECT_TRUE(fs::is_directory("SEND"));
        EXPECT_EQ(fs::is_directory("HTML"), c.html);
        ASSERT_TRUE(CreateStationFiles(c.counterStart));
        EXPECT_EQ(fs::file_size("BBS/BBS.RCV"), 4u);
        EXPECT_EQ(fs::file_size("SEND/BBS.SND"), 4u);
        EXPECT_EQ(ReadMsgCounter(), c.counterStart);
    }
}

TEST_F(StationSetupTest, AFolderThatCannotBeMadeIsReportedAndTheOthersStillComeIn) {
    std::FILE* blocker = std::fopen("SEND", "w");  // a file where the folder belongs
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    EXPECT_FALSE(CreateStationFolders(kForwarderFolders));
    EXPECT_TRUE(fs::is_directory("BBS/FILES"));
    // SEND is still a plain file, so SEND/BBS.SND has no folder to go into and this step fails as
    // well.
    EXPECT_FALSE(CreateStationFiles(MSG_COUNTER_START_FORWARDER));
}

TEST_F(StationSetupTest, TheCounterIsRaisedToMidOnlyWhenItHoldsLess) {
    ASSERT_TRUE(CreateStationFolders(kForwarderFolders));
    EXPECT_FALSE(RaiseCounterToMid(50)) << "no counter to raise";
    ASSERT_TRUE(CreateStationFiles(MSG_COUNTER_START_FORWARDER));
    const struct {
        std::int32_t mid;
        std::int32_t after;
    } cases[] = {{0, 1}, {50, 50}, {20, 50}, {80, 80}};
    // The rows share one counter and depend on their order: 20 leaves 50 because the row before
    // raised it to 50. A call that changes nothing still returns true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mid);
        EXPECT_TRUE(RaiseCounterToMid(c.mid));
        EXPECT_EQ(ReadMsgCounter(), c.after);
    }
}

}  // namespace
