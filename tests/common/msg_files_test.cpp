/*
 * Covers how message file names are built and how a handled out file is renamed to show its
 * result. Built paths use backslashes and a fixed letter case, while the rename helpers find the
 * real file whatever its case.
 */
#include "common/msg_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(MsgFiles, Names) {
    EXPECT_EQ(qim::ReceivedTmpPath(12345), "BBS\\12345.TMP");
    EXPECT_EQ(qim::ReceivedMsgPath(7), "BBS\\7.MSG");
    EXPECT_EQ(qim::OutFilePath(42), "send\\42.out");
    EXPECT_EQ(qim::RCV_INDEX_PATH, "BBS\\BBS.RCV");
    EXPECT_EQ(qim::SEND_INDEX_PATH, "SEND\\BBS.SND");
    EXPECT_EQ(qim::MSG_COUNTER_PATH, "SEND\\QIMFWD.NUM");
}

TEST(MsgFiles, HandledNames) {
    struct Case {
        const char* out;
        const char* forwarded;
        const char* failed;
    };
    // 42.out loses its ending to FWD or ERR. With no dot after the last separator, .FWD is
    // appended instead, while ERR still overwrites three characters, \42 in the last row.
    const Case cases[] = {
        {"send\\42.out", "send\\42.FWD", "send\\42.ERR"},
        {"SEND/3.OUT", "SEND/3.FWD", "SEND/3.ERR"},
        // A dot in the folder is no extension; "ERR" takes the last three characters whatever
        // they are (only ".out" files are ever handled).
        {"se.nd\\42", "se.nd\\42.FWD", "se.ndERR"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qim::ForwardedOutPath(c.out), c.forwarded);
        EXPECT_EQ(qim::FailedOutPath(c.out), c.failed);
    }
}

TEST(MsgFiles, RenamesFindTheFileInAnySpelling) {
    qim::test::TempDir dir;
    fs::create_directory("SEND");
    std::ofstream("SEND/42.OUT") << "a";
    std::ofstream("SEND/43.OUT") << "b";
    // An older ERR file is already there; the rename has to replace it, so its content becomes b.
    std::ofstream("SEND/43.ERR") << "older";
    ASSERT_TRUE(qim::MarkOutForwarded(qim::OutFilePath(42)));
    ASSERT_TRUE(qim::MarkOutFailed(qim::OutFilePath(43)));
    EXPECT_TRUE(fs::exists("SEND/42.FWD"));
    EXPECT_TRUE(fs::exists("SEND/43.ERR"));
    EXPECT_FALSE(fs::exists("SEND/42.OUT"));
    EXPECT_FALSE(fs::exists("SEND/43.OUT"));
    std::ifstream in("SEND/43.ERR");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "b");
    // No file 44 exists in any spelling, so the rename reports failure.
    EXPECT_FALSE(qim::MarkOutForwarded(qim::OutFilePath(44)));
}

}  // namespace
