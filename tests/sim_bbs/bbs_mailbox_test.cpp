/*
 * Stores messages in a mailbox folder and reads them back through a second BbsMailbox on the same
 * folder, which stands for a restart. Store keeps a message in memory and writes its file, a head
 * of "KEY: value" lines, an empty line and the body; Load rebuilds the messages from these files.
 * Each test works in its own temporary folder, and Load comes before the first Store.
 */
#include "tools/bbs/bbs_mailbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace qim::test {
namespace {

using simbbs::BbsMailbox;
using simbbs::BbsMessage;

BbsMessage Message(std::int32_t number, std::string bid) {
    BbsMessage message;
    message.number = number;
    message.type = 'P';
    message.to = "QQ9ABC";
    message.atBbs = "QQ9BBS.#QQ.EU";
    message.from = "QQ9ZZZ";
    message.date = "250101";
    message.title = "Title: with a colon";
    message.bid = std::move(bid);
    // A body that looks like the end of the head, and every byte value.
    const std::string text = "KEY: value\n\nTO: nobody\r\n";
    message.body.assign(text.begin(), text.end());
    for (int b = 0; b < 256; ++b) message.body.push_back(static_cast<std::uint8_t>(b));
    return message;
}

TEST(BbsMailbox, StoredMessagesSurviveARestart) {
    TempDir dir;
    // The name is given in lower case, yet the files appear under "BOX".
    BbsMailbox box("box");
    ASSERT_TRUE(box.Load());
    EXPECT_EQ(box.LastNumber(), 0);
    ASSERT_TRUE(box.Store(Message(3, "3_QQ9ZZZ")));
    ASSERT_TRUE(box.Store(Message(12, "12_QQ9ZZZ")));
    EXPECT_TRUE(std::filesystem::exists("BOX/12.MSG")) << "one file per message, by number";
    // No temporary file may remain once Store has succeeded.
    EXPECT_FALSE(std::filesystem::exists("BOX/12.TMP"));

    BbsMailbox again("BOX");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.messages(), box.messages());
    EXPECT_EQ(again.LastNumber(), 12);
    ASSERT_NE(again.Find(3), nullptr);
    EXPECT_EQ(*again.Find(3), Message(3, "3_QQ9ZZZ"));
    EXPECT_EQ(again.Find(4), nullptr);
    // Bids are compared without regard to case.
    EXPECT_TRUE(again.HasBid("12_qq9zzz"));
    EXPECT_FALSE(again.HasBid("13_QQ9ZZZ"));
}

TEST(BbsMailbox, StoreRefusesWhatItCannotHold) {
    TempDir dir;
    BbsMailbox box("BOX");
    ASSERT_TRUE(box.Load());
    ASSERT_TRUE(box.Store(Message(1, "1_A")));
    // Numbers must be positive and unused. A refused message leaves the one already stored as it
    // was.
    EXPECT_FALSE(box.Store(Message(1, "1_B"))) << "number taken";
    EXPECT_FALSE(box.Store(Message(0, "0_A")));
    EXPECT_FALSE(box.Store(Message(-5, "5_A")));
    EXPECT_EQ(box.Find(1)->bid, "1_A");

    // Line ends in a field would break the file's head: they become blanks.
    BbsMessage odd = Message(2, "2_A");
    // The explicit length of 12 keeps the NUL. Each of the three characters becomes one blank, so
    // CR LF turns into two.
    odd.title = std::string("Two\r\nlines\0!", 12);
    ASSERT_TRUE(box.Store(odd));
    EXPECT_EQ(box.Find(2)->title, "Two  lines !");
    BbsMailbox again("BOX");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Find(2)->title, "Two  lines !");
}

TEST(BbsMailbox, DamagedFilesSkipped) {
    TempDir dir;
    std::filesystem::create_directory("BOX");
    std::ofstream("BOX/5.MSG") << "TYPE: B\nTO: ALL\n";          // no empty line
    std::ofstream("BOX/6.MSG") << "TO: ALL\n\nbody";             // no type
    std::ofstream("BOX/7.MSG") << "TYPE: B\nno separator\n\nx";  // a head line without key
    std::ofstream("BOX/X.MSG") << "TYPE: B\n\nbody";             // no number
    std::ofstream("BOX/8.msg") << "TYPE: B\nBID: 8_A\n\nbody";   // any case
    BbsMailbox box("BOX");
    // Unreadable files do not make Load fail; it skips them and keeps the rest.
    ASSERT_TRUE(box.Load());
    ASSERT_EQ(box.messages().size(), 1u);
    EXPECT_EQ(box.Find(8)->bid, "8_A");
    EXPECT_EQ(box.Find(8)->body, (std::vector<std::uint8_t>{'b', 'o', 'd', 'y'}));
}

}  // namespace
}  // namespace qim::test
