/*
 * Checks how the lister shortens its message index: the newest records stay, and of the older ones
 * those with status R or N. The tests write an index with known records, call TrimIndex or close a
 * MessageList, and read the file back as bytes and as records. Expected works out the surviving
 * numbers on its own, so the check does not lean on the code it tests. An index can be written
 * only once the folder BBS exists, which is why the fixture makes it first.
 */
#include "lister/index_trim.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lister/message_list.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::Record;

// Records numbered 0 .. count - 1; every seventh older one read, every eleventh new.
std::vector<INDEXREC> MixedIndex(int count) {
    std::vector<INDEXREC> records;
    for (int i = 0; i < count; ++i) {
        // The later assignments win: record 0 fits both divisors and ends as N, record 7 is R and
        // record 11 is N.
        char status = "GKMECFAB "[i % 9];
        if (i % 7 == 0) status = 'R';
        if (i % 11 == 0) status = 'N';
        records.push_back(Record(i, status));
    }
    return records;
}

std::vector<std::int32_t> Expected(const std::vector<INDEXREC>& records, int active) {
    std::vector<std::int32_t> numbers;
    // With 1000 records and ACTIVE 800, firstKept is 200; with ACTIVE 0 it is 1000, so the status
    // alone decides.
    const int firstKept = static_cast<int>(records.size()) - active;
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (i >= firstKept || records[static_cast<std::size_t>(i)].Status == 'R' ||
            records[static_cast<std::size_t>(i)].Status == 'N')
            numbers.push_back(i);
    return numbers;
}

class IndexTrimTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory("BBS"); }
    qim::test::TempDir dir;
};

TEST_F(IndexTrimTest, KeepsTheNewestAndTheOlderReadOrNewInTheirOrder) {
    // With 801 records and ACTIVE 800 just record 0 is old, and it is N, so no number is lost
    // although the result is Trimmed. As many records as ACTIVE, or fewer, leave the file
    // untouched, and so does a negative ACTIVE.
    const struct {
        int records;
        int active;
        TrimResult result;
    } cases[] = {
        {1000, 800, TrimResult::Trimmed},  {1000, 0, TrimResult::Trimmed},
        {801, 800, TrimResult::Trimmed},   {800, 800, TrimResult::Untouched},
        {500, 800, TrimResult::Untouched}, {1000, -1, TrimResult::Untouched},
        {0, 0, TrimResult::Untouched},
    };
    for (const auto& c : cases) {
        const auto records = MixedIndex(c.records);
        qim::test::WriteIndex("BBS/BBS.RCV", records, 4711);
        const std::string before = qim::test::Bytes("BBS/BBS.RCV");
        EXPECT_EQ(TrimIndex("BBS\\BBS.RCV", c.active), c.result)
            << c.records << " records, ACTIVE " << c.active;
        const std::string after = qim::test::Bytes("BBS/BBS.RCV");
        if (c.result == TrimResult::Untouched) {
            EXPECT_EQ(after, before) << c.records << " records, ACTIVE " << c.active;
            continue;
        }
        EXPECT_EQ(after.substr(0, 4), before.substr(0, 4));  // the header stays
        const auto kept = qim::test::ReadIndex("BBS/BBS.RCV");
        EXPECT_EQ(qim::test::Numbers(kept), Expected(records, c.active))
            << c.records << " records, ACTIVE " << c.active;
        EXPECT_EQ((after.size() - 4) % 93, 0u);
        // Kept records are byte for byte the ones they were.
        if (c.active > 0) {
            // The newest record is the last one in both files. With ACTIVE 0 this would not hold:
            // record 999 is neither R nor N and is dropped.
            EXPECT_EQ(after.substr(after.size() - 93), before.substr(before.size() - 93));
        }
        EXPECT_FALSE(fs::exists("BBS/BBS.R"));
    }
}

TEST_F(IndexTrimTest, MissingIndexIsLeftMissing) {
    EXPECT_EQ(TrimIndex("BBS\\BBS.RCV", 0), TrimResult::Untouched);
    EXPECT_FALSE(fs::exists("BBS/BBS.RCV"));
}

TEST_F(IndexTrimTest, IndexStaysWholeWhenTheCopyCannotBeWritten) {
    qim::test::WriteIndex("BBS/BBS.RCV", MixedIndex(20));
    const std::string before = qim::test::Bytes("BBS/BBS.RCV");
    fs::create_directory("BBS/BBS.R");  // in the way of the trimmed copy
    // Twenty records against ACTIVE 5 call for a trim, so the result tells a failed copy from an
    // index that is short enough.
    EXPECT_EQ(TrimIndex("BBS\\BBS.RCV", 5), TrimResult::Failed);
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), before);
}

TEST_F(IndexTrimTest, TheListTrimsAtCloseOnlyWithoutAForwarder) {
    qim::test::FakeStatus status;
    qim::test::FakeDialogs dialogs;
    const Settings settings = qim::test::TestSettings();
    settings.WriteNumber(Key::BbsActive, 3);
    qim::test::WriteIndex("BBS/BBS.RCV", MixedIndex(12));
    const std::string before = qim::test::Bytes("BBS/BBS.RCV");
    {
        MessageList list(status, dialogs);
        ASSERT_TRUE(list.Open());
        list.CleanupWindow(settings, /*forwarderRuns=*/true);
        EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), before);
    }
    MessageList list(status, dialogs);
    ASSERT_TRUE(list.Open());
    list.CleanupWindow(settings, /*forwarderRuns=*/false);
    // Records 9 to 11 are the newest three; of the older ones 0 is N and 7 is R.
    EXPECT_EQ(qim::test::Numbers(qim::test::ReadIndex("BBS/BBS.RCV")),
              (std::vector<std::int32_t>{0, 7, 9, 10, 11}));
    EXPECT_FALSE(list.IsOpen());
}

}  // namespace
