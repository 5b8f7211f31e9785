/*
 * Checks how an outgoing message gets onto the send list: first the index record built from a
 * header alone, then the files written under SEND. The fixture gives its tests a SEND folder, a
 * draft text and a fixed clock, and Header supplies message 42, whose number names SEND/42.MSG and
 * SEND/42.OUT. Results are judged by what is read back from disk as well as by the returned value.
 */
#include "lister/send_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

OUTHEADER Header(std::string_view atBbs, std::string_view title) {
    OUTHEADER header;
    header.Type = 'P';
    SetField(header.To, "AB1CD");
    SetField(header.AtBbs, atBbs);
    SetField(header.Title, title);
    SetField(header.From, "QQ9ZZZ");
    header.Number = 42;
    header.Length = 1234;
    return header;
}

TEST(SendQueue, QueuedRecordFromTheHeader) {
    const test::FakeClock clock(2024, 3, 5, 9, 7);
    struct Case {
        std::string atBbs;
        std::string title;
        std::string storedAtBbs;
        std::string storedTitle;
    };
    // A short, an overlong and an empty field: the 12 characters of F1ZZZ.FRA.EU are cut to the
    // first 6, a title of 50 to 35, and an empty AtBbs is stored as six blanks.
    const std::vector<Case> cases = {
        {"F1ZZZ", "Hello", " F1ZZZ", "Hello"},  // "%6.6s": right-aligned
        {"F1ZZZ.FRA.EU", std::string(50, 'T'), "F1ZZZ.", std::string(35, 'T')},
        {"", "", "      ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atBbs);
        const INDEXREC record = QueuedRecord(Header(c.atBbs, c.title), clock.now);
        EXPECT_EQ(record.Number, 42);
        EXPECT_EQ(record.Kind, 'P');
        EXPECT_EQ(record.HtmlFlag, 0);
        EXPECT_EQ(record.Status, MSG_STATUS_QUEUED);
        EXPECT_EQ(record.Mark, MSG_MARK_NONE);
        EXPECT_EQ(FieldText(record.AtBbs), c.storedAtBbs);
        EXPECT_EQ(FieldText(record.To), "AB1CD");
        EXPECT_EQ(FieldText(record.From), "QQ9ZZZ");
        EXPECT_EQ(FieldText(record.Title), c.storedTitle);
        EXPECT_EQ(record.Size, 1234);
        EXPECT_EQ(FieldText(record.RcvDate), "09:07 05MAR24");
        // The clock's time goes into RcvDate only; Date gets six '#' characters.
        EXPECT_EQ(FieldText(record.Date), "######");
    }
}

class QueueFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory("SEND");
        std::ofstream("draft.txt", std::ios::binary) << "Line 1\r\n\x1a\x00 binary\r\n";
    }
    test::TempDir dir;
    test::FakeClock clock{2024, 3, 5, 9, 7};
};

TEST_F(QueueFilesTest, AppendsOnTheRecordGridAndWritesThePlainCopy) {
    test::WriteIndex("SEND/BBS.SND", {test::Record(40, MSG_STATUS_SENT), test::Record(41)});
    // A torn tail from a write cut short.
    std::ofstream("SEND/BBS.SND", std::ios::binary | std::ios::app) << std::string(40, 'x');
    IndexFile index;
    ASSERT_TRUE(index.Open(SEND_INDEX_PATH));
    const auto queued = QueueMsgFiles(index, "draft.txt", Header("F1ZZZ", "Hello"), clock);
    ASSERT_TRUE(queued.has_value());
    EXPECT_EQ(queued->number, 42);
    // The 4-byte head and two whole 93-byte records end at 190. The new record starts there, over
    // the 40 torn bytes, so the file ends at 283; appended after the tail it would end at 323.
    EXPECT_EQ(queued->offset, 4 + 93 * 2);
    EXPECT_TRUE(queued->copied);
    EXPECT_EQ(fs::file_size("SEND/BBS.SND"), 4u + 93 * 3);
    const auto records = test::ReadIndex("SEND/BBS.SND");
    EXPECT_EQ(test::Numbers(records), (std::vector<std::int32_t>{40, 41, 42}));
    EXPECT_EQ(records[2], queued->record);
    EXPECT_EQ(test::Bytes("SEND/42.MSG"), test::Bytes("draft.txt"));
    // Nothing of the temporary name is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("SEND"), fs::directory_iterator()), 2);
}

TEST_F(QueueFilesTest, AMissingTextStillQueuesAClosedIndexQueuesNothing) {
    // The prepared file is taken back: the forwarder would upload it unseen.
    std::ofstream("SEND/42.OUT", std::ios::binary) << "prepared";
    IndexFile closed;
    EXPECT_FALSE(QueueMsgFiles(closed, "draft.txt", Header("F1ZZZ", "Hello"), clock).has_value());
    // The .OUT file goes even though the call fails, so its removal does not wait for a record to
    // be written.
    EXPECT_FALSE(fs::exists("SEND/42.OUT"));
    EXPECT_FALSE(fs::exists("SEND/42.MSG"));

    // The send list is closed: the index is opened, and created, for the call.
    const auto queued = QueueMsgFiles("nothing.txt", Header("F1ZZZ", "Hello"), clock);
    ASSERT_TRUE(queued.has_value());
    // A text that cannot be copied costs only the .MSG file: the record is still appended, and
    // copied tells the caller.
    EXPECT_FALSE(queued->copied);
    EXPECT_EQ(test::Numbers(test::ReadIndex("SEND/BBS.SND")), (std::vector<std::int32_t>{42}));
    EXPECT_FALSE(fs::exists("SEND/42.MSG"));
}

}  // namespace
