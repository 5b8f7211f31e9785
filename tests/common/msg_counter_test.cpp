/*
 * Pins down the message counter held as a four-byte little-endian integer in SEND/QIMFWD.NUM.
 * Ensure has to run first, since reading, writing and taking a number all fail without the file.
 * NextMsgNumber adds one, stores the sum and returns it, so the file holds the last number given
 * out, or the start value before that. The fixture gives its tests a fresh directory with a SEND
 * folder, and the paths are relative to it.
 */
#include "common/msg_counter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MsgCounterTest : public ::testing::Test {
  protected:
    // The dir member is built before SetUp runs, so SEND is created inside the temporary
    // directory.
    void SetUp() override { fs::create_directory("SEND"); }
    qim::test::TempDir dir;
};

TEST_F(MsgCounterTest, FirstNumberDependsOnWhichProgramCreatedTheCounter) {
    struct Case {
        std::int32_t start;
        std::string bytes;
        std::int32_t first;
    };
    const Case cases[] = {
        {qim::MSG_COUNTER_START_FORWARDER, std::string("\x01\x00\x00\x00", 4), 2},
        {qim::MSG_COUNTER_START_LISTER, std::string("\x0A\x00\x00\x00", 4), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // Both cases share one folder and an existing counter keeps its value, so the first case's
        // file has to go before the second start value can take effect.
        fs::remove("SEND/QIMFWD.NUM");
        ASSERT_TRUE(qim::EnsureMsgCounter(c.start));
        EXPECT_EQ(Contents("SEND/QIMFWD.NUM"), c.bytes);
        EXPECT_EQ(qim::ReadMsgCounter(), c.start);
        EXPECT_EQ(qim::NextMsgNumber(), c.first);
        EXPECT_EQ(qim::ReadMsgCounter(), c.first) << "written back before use";
        EXPECT_EQ(qim::NextMsgNumber(), c.first + 1);
    }
}

TEST_F(MsgCounterTest, WhicheverProgramRunsFirstKeepsItsValue) {
    ASSERT_TRUE(qim::EnsureMsgCounter(qim::MSG_COUNTER_START_LISTER));
    ASSERT_TRUE(qim::EnsureMsgCounter(qim::MSG_COUNTER_START_FORWARDER));
    // The second Ensure succeeds but changes nothing: the lister's 10 stays, not the forwarder's
    // 1.
    EXPECT_EQ(qim::ReadMsgCounter(), 10);
    EXPECT_EQ(fs::file_size("SEND/QIMFWD.NUM"), 4u);
}

// Both programs may start at once: the counter appears whole, holding one creator's value.
TEST_F(MsgCounterTest, CreatorsStartingTogetherLeaveOneWholeCounter) {
    std::vector<std::thread> creators;
    for (std::int32_t start = 1; start <= 8; ++start)
        creators.emplace_back([start] { EXPECT_TRUE(qim::EnsureMsgCounter(start)); });
    for (std::thread& t : creators) t.join();
    EXPECT_EQ(fs::file_size("SEND/QIMFWD.NUM"), 4u);
    const auto value = qim::ReadMsgCounter();
    ASSERT_TRUE(value);
    EXPECT_GE(*value, 1);
    EXPECT_LE(*value, 8);
    EXPECT_EQ(std::distance(fs::directory_iterator("SEND"), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(MsgCounterTest, WriteSetsTheNextNumber) {
    ASSERT_TRUE(qim::EnsureMsgCounter(1));
    ASSERT_TRUE(qim::WriteMsgCounter(141));
    // 141 is 0x8D, lowest byte first. The explicit length 4 keeps the zero bytes, at which a plain
    // literal would end.
    EXPECT_EQ(Contents("SEND/QIMFWD.NUM"), std::string("\x8D\x00\x00\x00", 4));
    EXPECT_EQ(qim::NextMsgNumber(), 142);
    ASSERT_TRUE(qim::WriteMsgCounter(0x12345678));
    EXPECT_EQ(Contents("SEND/QIMFWD.NUM"), "\x78\x56\x34\x12");
}

TEST_F(MsgCounterTest, MissingOrDamagedCounterGivesNoNumber) {
    EXPECT_FALSE(qim::ReadMsgCounter());
    EXPECT_FALSE(qim::NextMsgNumber());
    EXPECT_FALSE(qim::WriteMsgCounter(5));
    EXPECT_FALSE(fs::exists("SEND/QIMFWD.NUM")) << "only Ensure creates the counter";

    // Inserting a literal stops at its first zero byte, so the file holds just 07, too short for a
    // counter.
    std::ofstream("SEND/QIMFWD.NUM", std::ios::binary) << "\x07\x00";
    EXPECT_FALSE(qim::ReadMsgCounter());
    EXPECT_FALSE(qim::NextMsgNumber());

    // A write needs the file to exist but not to be whole, so it succeeds on the short one. At the
    // largest value Next fails and leaves the file as it was.
    ASSERT_TRUE(qim::WriteMsgCounter(std::numeric_limits<std::int32_t>::max()));
    EXPECT_FALSE(qim::NextMsgNumber()) << "no wrap to a negative number";
    EXPECT_EQ(qim::ReadMsgCounter(), std::numeric_limits<std::int32_t>::max());
}

TEST_F(MsgCounterTest, AnySpellingOfTheFolderIsUsed) {
    fs::remove("SEND");
    fs::create_directory("send");
    ASSERT_TRUE(qim::EnsureMsgCounter(10));
    EXPECT_TRUE(fs::exists("send/QIMFWD.NUM"));
    EXPECT_EQ(qim::NextMsgNumber(), 11);
}

TEST(MsgCounter, CreationNeedsTheFolder) {
    qim::test::TempDir dir;
    EXPECT_FALSE(qim::EnsureMsgCounter(1));
}

}  // namespace
