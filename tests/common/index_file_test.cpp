/*
 * Exercises the index file, which is a four-byte header number followed by records of 93 bytes.
 * The fixture creates and opens a new receive index for each test, and Fill appends numbered
 * records to it. The tests then read, rewrite and search through the IndexFile handle, while
 * Contents and AppendRaw go to the file directly to check its bytes or to damage its tail.
 */
#include "common/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qim::IndexFile;
using qim::INDEXREC;
using qim::IndexRecordOffset;

// The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives an
// empty string.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void AppendRaw(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next check looks at it.
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

INDEXREC Record(std::int32_t number, char status) {
    INDEXREC r;
    r.Number = number;
    r.Kind = 'P';
    r.Status = status;
    r.Mark = qim::MSG_MARK_NONE;
    qim::SetField(r.Title, "Msg " + std::to_string(number));
    return r;
}

class IndexFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder has to come first, since EnsureIndexFile does not create it.
        fs::create_directory("BBS");
        ASSERT_TRUE(qim::EnsureIndexFile(qim::RCV_INDEX_PATH));
        ASSERT_TRUE(index.Open(qim::RCV_INDEX_PATH));
    }

    // Appends records numbered from `first`, statuses taken in turn from `statuses`.
    void Fill(std::int32_t first, const std::string& statuses) {
        // A failed assertion here leaves Fill alone; the calling test goes on.
        for (std::size_t i = 0; i < statuses.size(); ++i)
            ASSERT_TRUE(index.Append(Record(first + static_cast<std::int32_t>(i), statuses[i])));
    }

    // Declared before the index, so the index is destroyed first.
    qim::test::TempDir dir;
    IndexFile index;
};

TEST_F(IndexFileTest, NewFileHoldsOnlyTheHeaderTen) {
    EXPECT_EQ(Contents("BBS/BBS.RCV"), std::string("\x0A\x00\x00\x00", 4));
    EXPECT_EQ(index.ReadHeader(), 10);
    EXPECT_EQ(index.RecordCount(), 0u);
    EXPECT_FALSE(index.FindFirstByStatus(qim::MSG_STATUS_GET));
    // Offset 4 is where the first record will lie, but nothing is there yet.
    EXPECT_FALSE(index.ReadAt(4));
}

TEST_F(IndexFileTest, EnsureLeavesAnExistingFileAlone) {
    Fill(100, "GG");
    // A number other than the initial 10, so that a header written anew would be noticed.
    ASSERT_TRUE(index.WriteHeader(57));
    const std::string before = Contents("BBS/BBS.RCV");
    EXPECT_TRUE(qim::EnsureIndexFile("bbs\\bbs.rcv"));  // any spelling is the same file
    EXPECT_EQ(Contents("BBS/BBS.RCV"), before);
    EXPECT_EQ(index.ReadHeader(), 57);
}

TEST_F(IndexFileTest, CreationNeedsTheFolderAndOpeningNeedsTheFile) {
    // The send folder does not exist yet, so creation fails here and succeeds once the folder is
    // made below.
    EXPECT_FALSE(qim::EnsureIndexFile(qim::SEND_INDEX_PATH));
    IndexFile missing;
    EXPECT_FALSE(missing.Open(qim::SEND_INDEX_PATH));
    EXPECT_FALSE(missing.Append(Record(1, 'A')));
    EXPECT_FALSE(missing.ReadHeader());
    fs::create_directory("send");
    EXPECT_TRUE(qim::EnsureIndexFile(qim::SEND_INDEX_PATH));
    EXPECT_EQ(Contents("send/BBS.SND"), std::string("\x0A\x00\x00\x00", 4));
    EXPECT_EQ(std::distance(fs::directory_iterator("send"), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(IndexFileTest, AppendedRecordsLieOnTheGrid) {
    Fill(100, "G C");
    EXPECT_EQ(index.RecordCount(), 3u);
    EXPECT_EQ(fs::file_size("BBS/BBS.RCV"), 4u + 3 * 93);
    const auto offset = index.Append(Record(103, 'N'));
    // Append returns where the record went: the fourth one lies at 4 + 3 * 93 = 283, the old end
    // of the file.
    EXPECT_EQ(offset, IndexRecordOffset(3));
    EXPECT_EQ(IndexRecordOffset(3), 4 + 3 * 93);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto r = index.ReadAt(IndexRecordOffset(i));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Number, 100 + static_cast<std::int32_t>(i));
    }
    const std::string bytes = Contents("BBS/BBS.RCV");
    // The second record starts at 97, with its number stored low byte first: 0x65 is 101.
    EXPECT_EQ(bytes.substr(4 + 93, 4), std::string("\x65\x00\x00\x00", 4));  // 101
    // The status is byte 8 of a record, here the blank from the middle of "G C".
    EXPECT_EQ(bytes[4 + 93 + 8], ' ');
}

TEST_F(IndexFileTest, UpdateRewritesOneRecordInPlace) {
    Fill(100, "GGG");
    auto r = index.ReadAt(IndexRecordOffset(1));
    ASSERT_TRUE(r);
    r->Status = qim::MSG_STATUS_PENDING;
    qim::SetField(r->Title, "Title from the SOH block");
    ASSERT_TRUE(index.WriteAt(IndexRecordOffset(1), *r));
    EXPECT_EQ(index.RecordCount(), 3u);
    // Compares the whole record, not just the two changed fields, while the neighbours are checked
    // for their status.
    EXPECT_EQ(*index.ReadAt(IndexRecordOffset(1)), *r);
    EXPECT_EQ(index.ReadAt(IndexRecordOffset(0))->Status, 'G');
    EXPECT_EQ(index.ReadAt(IndexRecordOffset(2))->Status, 'G');
}

TEST_F(IndexFileTest, OffsetsOffTheGridOrPastTheEndAreRefused) {
    Fill(100, "GG");
    // With two records the grid has the offsets 4 and 97. The list holds places inside the header,
    // one byte off the grid (5 and 98), the end of the file at 190, a place far behind it and a
    // negative offset.
    const std::int64_t bad[] = {
        0, 3, 5, IndexRecordOffset(1) + 1, IndexRecordOffset(2), IndexRecordOffset(9), -93};
    for (std::int64_t offset : bad) {
        EXPECT_FALSE(index.ReadAt(offset)) << offset;
        EXPECT_FALSE(index.WriteAt(offset, Record(1, 'E'))) << offset;
    }
    EXPECT_EQ(fs::file_size("BBS/BBS.RCV"), 4u + 2 * 93) << "nothing was written";
}

TEST_F(IndexFileTest, FindByNumberAndByFirstStatus) {
    // The numbers 100 to 105 get the statuses blank, G, C, G, blank and N, so the two G records
    // are 101 and 103.
    Fill(100, " GCG N");
    const auto byNumber = index.FindByNumber(104);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(byNumber->offset, IndexRecordOffset(4));
    EXPECT_EQ(byNumber->record.Number, 104);
    EXPECT_FALSE(index.FindByNumber(99));

    const auto get = index.FindFirstByStatus(qim::MSG_STATUS_GET);
    ASSERT_TRUE(get);
    EXPECT_EQ(get->record.Number, 101);
    // A start between two records is allowed: from 98 the search goes on with the record at 190,
    // which is a C, and finds the one at 283.
    const auto nextGet = index.FindFirstByStatus('G', get->offset + 1);
    ASSERT_TRUE(nextGet);
    EXPECT_EQ(nextGet->record.Number, 103);
    EXPECT_EQ(nextGet->offset, IndexRecordOffset(3));
    EXPECT_FALSE(index.FindFirstByStatus('G', nextGet->offset + qim::INDEXREC_SIZE));
    EXPECT_FALSE(index.FindFirstByStatus(qim::MSG_STATUS_SENT));
}

TEST_F(IndexFileTest, SearchCrossesReadBatches) {
    std::string statuses(300, 'R');
    // Index 257 carries number 258, as the numbering starts at 1; the record lies at 4 + 257 * 93
    // = 23905.
    statuses[257] = 'G';
    Fill(1, statuses);
    const auto hit = index.FindFirstByStatus('G');
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->record.Number, 258);
    EXPECT_EQ(hit->offset, IndexRecordOffset(257));
    EXPECT_EQ(index.FindByNumber(300)->offset, IndexRecordOffset(299));
}

TEST_F(IndexFileTest, TornTailIsIgnoredAndOverwrittenByTheNextAppend) {
    // The tails run from a single byte to 92, one byte short of a full record.
    for (std::size_t tail : {1u, 4u, 50u, 92u}) {
        SCOPED_TRACE(tail);
        index.Close();
        // Each round starts from a new file, so the handle is closed before the old one is
        // removed.
        fs::remove("BBS/BBS.RCV");
        ASSERT_TRUE(qim::EnsureIndexFile(qim::RCV_INDEX_PATH));
        ASSERT_TRUE(index.Open(qim::RCV_INDEX_PATH));
        Fill(100, "GG");
        // A torn record whose first bytes would match number 102 and status 'G'.
        std::string torn("\x66\x00\x00\x00P\0\0\0G", 9);
        // Cuts the nine bytes for the tails of 1 and 4 and pads them for 50 and 92, so the longer
        // tails do hold both the number and the status that the searches below look for.
        torn.resize(tail, '\x55');
        AppendRaw("BBS/BBS.RCV", torn.substr(0, tail));
        EXPECT_EQ(index.RecordCount(), 2u);
        EXPECT_FALSE(index.ReadAt(IndexRecordOffset(2)));
        EXPECT_FALSE(index.WriteAt(IndexRecordOffset(2), Record(5, 'G')));
        EXPECT_FALSE(index.FindByNumber(102));
        EXPECT_EQ(index.FindFirstByStatus('G', IndexRecordOffset(2)).has_value(), false);

        // The new record goes to the offset where the torn one began, which keeps the grid intact;
        // the file size below shows that no stray bytes remain.
        EXPECT_EQ(index.Append(Record(200, 'N')), IndexRecordOffset(2));
        EXPECT_EQ(index.Append(Record(201, 'N')), IndexRecordOffset(3));
        EXPECT_EQ(fs::file_size("BBS/BBS.RCV"), 4u + 4 * 93);
        EXPECT_EQ(index.ReadAt(IndexRecordOffset(2))->Number, 200);
        EXPECT_EQ(index.ReadAt(IndexRecordOffset(3))->Number, 201);
    }
}

TEST_F(IndexFileTest, HeaderShorterThanFourBytesReadsAsNothing) {
    index.Close();
    std::ofstream("BBS/BBS.RCV", std::ios::binary | std::ios::trunc) << "\x0A";
    ASSERT_TRUE(index.Open("BBS\\BBS.RCV"));
    EXPECT_FALSE(index.ReadHeader());
    // One byte is less than the header itself, and the count must come out as 0 rather than wrap
    // around.
    EXPECT_EQ(index.RecordCount(), 0u);
}

// The lister keeps the file open while the forwarder opens, changes and closes it: every
// change must be visible through the lister's handle as soon as the call returns.
TEST_F(IndexFileTest, ChangesReachAHandleHeldOpenByTheOtherProgram) {
    Fill(100, "G");
    {
        IndexFile forwarder;
        ASSERT_TRUE(forwarder.Open("bbs\\BBS.rcv"));
        auto r = forwarder.ReadAt(IndexRecordOffset(0));
        r->Status = qim::MSG_STATUS_PENDING;
        ASSERT_TRUE(forwarder.WriteAt(IndexRecordOffset(0), *r));
        // Read while the forwarder still has the file open, so its change must not wait for the
        // close.
        EXPECT_EQ(index.ReadAt(IndexRecordOffset(0))->Status, 'C');
        ASSERT_TRUE(forwarder.Append(Record(101, ' ')));
        ASSERT_TRUE(forwarder.WriteHeader(101));
        EXPECT_EQ(index.RecordCount(), 2u);
        EXPECT_EQ(index.ReadHeader(), 101);
    }
    EXPECT_EQ(Contents("BBS/BBS.RCV").size(), 4u + 2 * 93);
}

}  // namespace
