/*
 * Checks the list of received messages against real index files in a scratch folder, with fakes
 * for the status line and the message boxes. The usual test writes an index, opens the list, calls
 * FillList and compares row texts, numbers, images and byte offsets. Rows and records run in
 * opposite directions at first: row 0 is the newest message, but its record is the last in the
 * file. Records take 93 bytes each behind a 4-byte head, so the record with index i starts at 4 +
 * i * 93. The last test covers the colour settings and needs no list.
 */
#include "lister/message_list.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lister/lister_texts.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::Record;

class MessageListTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory("BBS"); }

    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        for (int row = 0; row < list.RowCount(); ++row) texts.push_back(list.RowText(row));
        return texts;
    }
    std::vector<std::int32_t> RowNumbers() const {
        std::vector<std::int32_t> numbers;
        for (int row = 0; row < list.RowCount(); ++row) numbers.push_back(list.RowNumber(row));
        return numbers;
    }

    // Declared first so that the folder exists before the other members are built and is destroyed
    // after them. The relative paths in SetUp and the tests are meant to lie inside it.
    qim::test::TempDir dir;
    qim::test::FakeStatus status;
    qim::test::FakeDialogs dialogs;
    // Takes status and dialogs, so it must stay below them: members are initialised in the order
    // of their declaration.
    MessageList list{status, dialogs};
};

TEST_F(MessageListTest, ListsNewestFirstWithTheTotal) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101, 'N'), Record(102, 'G'), Record(103, 'x')});
    ASSERT_TRUE(list.Open());
    list.FillList();
    // Row texts are right-aligned to eight characters, so three digits get five blanks in front.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"     103", "     102", "     101"}));
    EXPECT_EQ(status.text, "Total Msgs :3");
    // Row 0 shows record index 2, which starts at 4 + 186 = 190. The oldest record sits directly
    // behind the head, at offset 4.
    EXPECT_EQ(list.ItemOffset(0), 4 + 2 * 93);
    EXPECT_EQ(list.ItemOffset(2), 4);
    EXPECT_EQ(list.RowImage(1), 0);   // 'G'
    EXPECT_EQ(list.RowImage(2), 3);   // 'N'
    EXPECT_EQ(list.RowImage(0), -1);  // unknown letter: no image
}

TEST_F(MessageListTest, MissingIndexIsCreatedEmpty) {
    ASSERT_TRUE(list.Open());
    list.FillList();
    // The length 4 is spelled out because the literal holds zero bytes; without it the string
    // would end after the first byte.
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), std::string("\x0A\x00\x00\x00", 4));
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(status.text, "BBS Idle");  // an empty list leaves the status text alone
    EXPECT_EQ(list.LastIndex(), -1);
    EXPECT_EQ(list.BinarySearch(5), -1);
    INDEXREC record;
    EXPECT_EQ(list.FindItemByNumber(5, record), -1);
    EXPECT_EQ(list.AppendNew(), 0);
}

TEST_F(MessageListTest, NineDigitNumbersKeepTheirRowText) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(7), Record(123456789)});
    ASSERT_TRUE(list.Open());
    list.FillList();
    // Eight characters is a minimum width and not a limit: nine digits come out whole, and the 7
    // gets seven blanks.
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"123456789", "       7"}));
}

TEST_F(MessageListTest, AppendNewAddsExactlyTheAppendedRecords) {
    std::vector<INDEXREC> records;
    for (int i = 0; i < 10; ++i) records.push_back(Record(100 + i));
    qim::test::WriteIndex("BBS/BBS.RCV", records);
    ASSERT_TRUE(list.Open());
    list.FillList();
    // The records go straight into the file, so the open list learns of them only through
    // AppendNew. Its result is the number of rows added, and a second call finds nothing more.
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(110), Record(111), Record(112, 'G')});
    EXPECT_EQ(list.AppendNew(), 3);
    EXPECT_EQ(list.RowCount(), 13);
    EXPECT_EQ(RowNumbers().front(), 112);
    EXPECT_EQ(list.RowImage(0), 0);
    EXPECT_EQ(list.AppendNew(), 0);
    // The new records are found by number through the refreshed numbers.
    EXPECT_EQ(list.BinarySearch(111), 4 + 11 * 93);
}

TEST_F(MessageListTest, RowsAddedLaterTakeTheirPlaceInTheCurrentOrder) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1, ' ', "bravo"), Record(2, ' ', "delta")});
    ASSERT_TRUE(list.Open());
    list.FillList();
    list.Sort({COL_TITLE, true});
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(3, ' ', "Charlie"), Record(4, ' ', "alpha")});
    EXPECT_EQ(list.AppendNew(), 2);
    // Titles compare without regard to case: alpha (4), bravo (1), Charlie (3), delta (2). With
    // plain byte order the capital C would put 3 first.
    EXPECT_EQ(RowNumbers(), (std::vector<std::int32_t>{4, 1, 3, 2}));
    list.Sort({COL_MSG, false});
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(5)});
    list.AppendNew();
    EXPECT_EQ(RowNumbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(MessageListTest, SortsByEachKindOfColumn) {
    INDEXREC a = Record(1, ' ', "beta");
    a.Size = 300;
    a.Kind = 'P';
    INDEXREC b = Record(2, ' ', "Alpha");
    b.Size = 100;
    b.Kind = 'B';
    INDEXREC c = Record(3, ' ', "alpha");
    c.Size = 200;
    c.Kind = static_cast<char>(0xE9);  // negative as a signed byte: sorts first
    qim::test::WriteIndex("BBS/BBS.RCV", {a, b, c});
    ASSERT_TRUE(list.Open());
    list.FillList();
    // The flag does not mean the same direction for each column. With true, titles, sizes and
    // kinds ascend, as in sizes 100, 200, 300 giving rows 2, 3, 1, while the date columns put the
    // highest number first. The byte 0xE9 is -23 when signed, so it comes before 'B' and 'P'.
    const struct {
        SortOrder order;
        std::vector<std::int32_t> rows;
    } cases[] = {
        {{COL_TITLE, true}, {3, 2, 1}},  // letters alike in either case, small before capital
        {{COL_TITLE, false}, {1, 2, 3}}, {{COL_SIZE, true}, {2, 3, 1}},
        {{COL_SIZE, false}, {1, 3, 2}},  {{COL_KIND, true}, {3, 2, 1}},
        {{COL_DATE, true}, {3, 2, 1}},  // the date columns sort by number
        {{COL_RDATE, false}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        list.Sort(c.order);
        EXPECT_EQ(RowNumbers(), c.rows) << "column " << c.order.column << " flag " << c.order.flag;
    }
}

TEST_F(MessageListTest, UpdateMsgReadsTheStatusAgainFromTheFile) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101, 'G'), Record(102, 'G'), Record(103, 'G')});
    ASSERT_TRUE(list.Open());
    list.FillList();
    // The forwarder rewrites the newest record behind the lister's back.
    IndexFile other;
    // A second handle on the same file plays the forwarder, so the list can show the change only
    // by reading the record again.
    ASSERT_TRUE(other.Open(RCV_INDEX_PATH));
    ASSERT_TRUE(other.WriteAt(4 + 2 * 93, Record(103, 'N')));
    EXPECT_EQ(list.UpdateMsg(103), 0);
    EXPECT_EQ(list.RowImage(0), 3);
    // An unknown number gives nullopt, which keeps it apart from the valid row 0.
    EXPECT_EQ(list.UpdateMsg(999), std::nullopt);
    // An unknown letter leaves the image as it was.
    ASSERT_TRUE(other.WriteAt(4 + 2 * 93, Record(103, '?')));
    EXPECT_EQ(list.UpdateMsg(103), 0);
    EXPECT_EQ(list.RowImage(0), 3);
}

TEST_F(MessageListTest, WriteRecordGoesToTheFileAtOnce) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101, 'N'), Record(102, 'N')});
    ASSERT_TRUE(list.Open());
    list.FillList();
    // Row 1 of two is message 101, which is record 0 in the file; that is why ReadIndex is checked
    // at [0] below.
    INDEXREC record = *list.ReadRecord(list.ItemOffset(1));
    record.Status = MSG_STATUS_KILLED;
    ASSERT_TRUE(list.WriteRecord(1, record));
    EXPECT_EQ(list.RowImage(1), 1);
    EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV")[0].Status, 'K');
    EXPECT_FALSE(list.WriteRecord(5, record));
}

TEST_F(MessageListTest, FillFromFileMapsRecordsToIndexOffsets) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101), Record(102), Record(103), Record(104)});
    qim::test::WriteIndex("BBS/BBS.BBS", {Record(102, 'N'), Record(104, 'R'), Record(777)});
    ASSERT_TRUE(list.Open());
    list.FillList();
    // The DOS-style lower-case path has to find BBS/BBS.BBS, so separators and letter case are
    // both mapped.
    ASSERT_TRUE(list.FillFromFile("bbs\\bbs.bbs"));
    EXPECT_EQ(RowNumbers(), (std::vector<std::int32_t>{104, 102}));
    EXPECT_EQ(list.ItemOffset(0), 4 + 3 * 93);
    EXPECT_EQ(list.ItemOffset(1), 4 + 1 * 93);
    EXPECT_EQ(list.RowImage(1), 3);  // the filter file's copy gives the image
    // The total counts the filter file's three records, although 777 is not in the index and gets
    // a message box in place of a row.
    EXPECT_EQ(status.text, "Msgs In List:3");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, lister_text::kNotFoundInIndex);
    // A filter file that is missing leaves the two rows already shown untouched.
    EXPECT_FALSE(list.FillFromFile("bbs\\none.bbs"));
    EXPECT_EQ(list.RowCount(), 2);
}

TEST_F(MessageListTest, FindItemByNumberReturnsTheRecordEvenWhenNoRowShowsIt) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101, 'N'), Record(102, 'R')});
    qim::test::WriteIndex("BBS/BBS.BBS", {Record(102, 'R')});
    ASSERT_TRUE(list.Open());
    list.FillList();
    ASSERT_TRUE(list.FillFromFile("bbs\\bbs.bbs"));
    INDEXREC record;
    // The result is a row, or -1 if none shows the message, so -1 alone does not mean that the
    // record is unknown. The record is filled from the index even here, where the filter hides
    // 101.
    EXPECT_EQ(list.FindItemByNumber(101, record), -1);
    EXPECT_EQ(record.Number, 101);
    EXPECT_EQ(record.Status, 'N');
    EXPECT_EQ(list.FindItemByNumber(102, record), 0);
}

TEST_F(MessageListTest, TheFirstRowDrawnSelectedIsLoaded) {
    // The call answers whether the row differs from the one taken last. Nothing has been taken at
    // the start, so even row 0 counts as new; repeating it gives false until another row comes
    // between.
    EXPECT_TRUE(list.TakeSelectedRow(0));
    EXPECT_FALSE(list.TakeSelectedRow(0));
    EXPECT_TRUE(list.TakeSelectedRow(3));
    EXPECT_TRUE(list.TakeSelectedRow(0));
}

TEST(ListColours, ReadAsDecimalColourValues) {
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    EXPECT_EQ(ReadListColours(settings).myCall, 0u);
    settings.Write(Key::BbsMyCallColor, "255");
    // 16711680 is 0xFF0000. The settings hold plain decimal text, and the value must arrive with
    // no digits lost.
    settings.Write(Key::BbsMyCountryColor, "16711680");
    EXPECT_EQ(ReadListColours(settings).myCall, 255u);
    EXPECT_EQ(ReadListColours(settings).myCountry, 16711680u);
    EXPECT_EQ(RowInkFor('*'), RowInk::MyCall);
    EXPECT_EQ(RowInkFor('#'), RowInk::MyCountry);
    EXPECT_EQ(RowInkFor(' '), RowInk::WindowText);
}

}  // namespace
