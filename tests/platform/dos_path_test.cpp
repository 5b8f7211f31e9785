#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/folder_listing.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::FindFiles;
using platform::FolderReads;
using platform::MapPath;

// Writes exactly one byte, which the size checks further down rely on to tell an untouched file.
void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

TEST(DosPath, EverySpellingMapsToOneFile) {
    qim::test::TempDir dir;
    Touch("bbs/12.TMP");
    EXPECT_EQ(MapPath("bbs\\12.TMP"), "bbs/12.TMP");
    EXPECT_EQ(MapPath("BBS\\12.tmp"), "bbs/12.TMP");
    EXPECT_EQ(MapPath("\\BBS\\12.tmp"), "bbs/12.TMP");  // root of the station's drive
    EXPECT_EQ(MapPath("C:\\bbs\\12.tmp"), "bbs/12.TMP");
    EXPECT_EQ(MapPath("./BBS/12.tmp"), "bbs/12.TMP");
}

TEST(DosPath, NewNamesTakeOneSpelling) {
    qim::test::TempDir dir;
    Touch("bbs/1.MSG");
    // The folder exists and keeps its lower case, while the new name is put in upper case:
    // BBS\13.tmp becomes bbs/13.TMP.
    EXPECT_EQ(MapPath("BBS\\13.tmp"), "bbs/13.TMP");
    EXPECT_EQ(MapPath("bbs\\13.TMP"), "bbs/13.TMP");
    // Neither part exists here, so both are put in upper case.
    EXPECT_EQ(MapPath("send\\3.out"), "SEND/3.OUT");
    EXPECT_EQ(MapPath("QIMBBS.INI"), "QIMBBS.INI");
    const std::string absolute = dir.path() + "/Mixed.Case";
    EXPECT_EQ(MapPath(absolute), absolute);  // a plain Linux path keeps its spelling
    // An absolute path still finds existing parts in another case; only what is new keeps the
    // spelling given.
    EXPECT_EQ(MapPath(dir.path() + "/BBS/1.msg"), dir.path() + "/bbs/1.MSG");
}

TEST(DosPath, NewFilesCanKeepTheSpellingOfTheirName) {
    qim::test::TempDir dir;
    Touch("bbs/files/Old.Bin");
    EXPECT_EQ(platform::MapPathKeepingName("BBS\\FILES\\photo.jpg"), "bbs/files/photo.jpg");
    // An existing file wins over the wish to keep the spelling, otherwise a second file differing
    // only in case would appear.
    EXPECT_EQ(platform::MapPathKeepingName("BBS\\FILES\\OLD.BIN"), "bbs/files/Old.Bin");
    EXPECT_EQ(platform::MapPathKeepingName("HTML\\temp.htm"), "HTML/temp.htm");
    EXPECT_EQ(platform::MapPathKeepingName("temp.htm"), "temp.htm");
    EXPECT_EQ(MapPath("HTML\\temp.htm"), "HTML/TEMP.HTM");
}

TEST(DosPath, PatternFindsEverySpellingInNumberOrder) {
    qim::test::TempDir dir;
    // Two folders, send and SEND, exist side by side here, and a search has to cover both.
    Touch("send/3.out");
    Touch("SEND/12.OUT");
    Touch("send/4.FWD");
    Touch("send/x.Out");
    Touch("SEND/2.out");
    // Numbers are ordered by value, so 2 comes before 12, where a text comparison would put 12
    // first. The name without a number comes last, and 4.FWD does not match.
    const std::vector<std::string> expected{"SEND/2.out", "send/3.out", "SEND/12.OUT",
                                            "send/x.Out"};
    EXPECT_EQ(FindFiles("SEND\\*.OUT"), expected);
    // The question mark stands for one character: 12.OUT fits, 2.out and 3.out do not.
    EXPECT_EQ(FindFiles("send\\1?.out"), std::vector<std::string>{"SEND/12.OUT"});
    EXPECT_TRUE(FindFiles("NOWHERE\\*.*").empty());
}

TEST(DosPath, FolderAndFileOperations) {
    qim::test::TempDir dir;
    ASSERT_TRUE(platform::MakeDirectory("BBS\\FILES"));
    EXPECT_TRUE(fs::is_directory("BBS/FILES"));
    EXPECT_TRUE(platform::MakeDirectory("bbs\\files"));  // exists already, in any case
    Touch("BBS/5.out");
    ASSERT_TRUE(platform::RenameFile("bbs\\5.OUT", "BBS\\5.FWD"));
    EXPECT_TRUE(platform::FileExists("bbs\\5.fwd"));
    EXPECT_FALSE(platform::FileExists("BBS\\5.out"));
    EXPECT_TRUE(platform::RemoveFile("BBS\\5.FWD"));
    EXPECT_FALSE(platform::FileExists("BBS\\5.FWD"));
    // Removing counts as done when the file is absent, so a repeated call succeeds.
    EXPECT_TRUE(platform::RemoveFile("BBS\\5.FWD"));  // already gone
}

TEST(DosPath, WhatIsAPlainFileAndWhichFileAPathNames) {
    qim::test::TempDir dir;
    Touch("SEND/1.OUT");
    fs::create_directory("FOLDER");
    // A hard link gives one file two names, so IsSameFile cannot pass by comparing the mapped
    // paths.
    fs::create_hard_link("SEND/1.OUT", "SEND/LINK.OUT");
    EXPECT_FALSE(platform::IsSpecialFile("send\\1.out"));
    EXPECT_FALSE(platform::IsSpecialFile("send\\none.out"));  // missing: nothing special
    EXPECT_TRUE(platform::IsSpecialFile("folder"));
    EXPECT_TRUE(platform::IsSpecialFile("."));
    EXPECT_TRUE(platform::IsSameFile("send\\link.out", "SEND\\1.out"));
    EXPECT_FALSE(platform::IsSameFile("send\\1.out", "send\\none.out"));
    EXPECT_FALSE(platform::IsSameFile("send\\1.out", "folder"));
}

TEST(DosPath, AWholeFileReadsEveryByteAndOnlyFromAPlainFile) {
    qim::test::TempDir dir;
    std::string bytes(70000, 'x');
    bytes[10] = '\0';
    bytes[20] = '\x1A';  // the DOS end-of-file mark ends nothing
    std::ofstream("a.txt", std::ios::binary) << bytes;
    fs::create_directory("SEND");
    EXPECT_EQ(platform::ReadWholeFile("A.TXT"), bytes);
    EXPECT_EQ(platform::ReadWholeFile("SEND"), std::nullopt);
    EXPECT_EQ(platform::ReadWholeFile("none.txt"), std::nullopt);
    // A FIFO without a writer: no wait, no bytes.
    ASSERT_EQ(::mkfifo("SEND/PIPE", 0644), 0);
    EXPECT_EQ(platform::ReadWholeFile("send\\pipe"), std::nullopt);
}

TEST(DosPath, AWholeFileReplacesTheOldOneInOneStep) {
    qim::test::TempDir dir;
    Touch("BBS/BBS.FLD");
    // Narrow rights are set first, so that a replacement created with ordinary default rights
    // would fail the check below.
    fs::permissions("BBS/BBS.FLD", fs::perms::owner_read | fs::perms::owner_write);
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w', 0, 1};
    ASSERT_TRUE(platform::ReplaceWholeFile("bbs\\bbs.fld", bytes));
    std::ifstream in("BBS/BBS.FLD", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("new\0\1", 5));
    EXPECT_EQ(fs::status("BBS/BBS.FLD").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);       // its rights are kept
    ASSERT_TRUE(platform::ReplaceWholeFile("bbs\\new.dat", bytes));  // a new file
    EXPECT_EQ(fs::file_size("BBS/NEW.DAT"), 5u);
    // A folder in the way: nothing replaced, nothing left behind.
    fs::create_directory("BBS/DIR.DAT");
    EXPECT_FALSE(platform::ReplaceWholeFile("bbs\\dir.dat", bytes));
    EXPECT_TRUE(fs::is_directory("BBS/DIR.DAT"));
    // The three entries are BBS.FLD, NEW.DAT and the folder DIR.DAT; a temporary file left by the
    // failed call would be a fourth.
    EXPECT_EQ(std::distance(fs::directory_iterator("BBS"), fs::directory_iterator()), 3);
}

TEST(DosPath, AWholeFileAtALinuxPathKeepsItsSpelling) {
    qim::test::TempDir dir;
    Touch("out/notes.txt");
    const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
    // The user chose "Notes.txt": "notes.txt" beside it is not touched.
    ASSERT_TRUE(platform::ReplaceWholeFileAt(dir.path() + "/out/Notes.txt", bytes));
    EXPECT_EQ(fs::file_size("out/Notes.txt"), 3u);
    // Still the single byte from Touch, so the neighbour was not written to.
    EXPECT_EQ(fs::file_size("out/notes.txt"), 1u);
    // A missing folder makes the write fail; it is not created on the way.
    EXPECT_FALSE(platform::ReplaceWholeFileAt(dir.path() + "/nowhere/x.txt", bytes));
    EXPECT_FALSE(fs::exists("nowhere"));
    // Only the two spellings of the notes file are there, with no temporary file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 2);
}


// Several spellings side by side: the name as given wins, else the first in sorted order.
// A name found as given or in upper case, or of few spellings, reads no folder; the others
// read it once.
TEST(DosPath, SpellingsSideBySideGiveTheFirstInSortedOrder) {
    struct Case {
        std::vector<std::string> files;
        std::string asked;
        std::string mapped;
        bool readsFolder;
    };
    const Case cases[] = {
        {{"BBS/A.TXT", "BBS/a.txt"}, "bbs\\a.Txt", "BBS/A.TXT", false},
        {{"BBS/A.TXT", "BBS/a.txt"}, "BBS\\a.txt", "BBS/a.txt", false},
        {{"BBS/A.txt", "BBS/a.txt"}, "BBS\\A.TXT", "BBS/A.txt", false},
        {{"BBS/a.TXT", "BBS/a.txt"}, "BBS\\A.TXT", "BBS/a.TXT", false},
        {{"BBS/A.txt", "BBS/a.TXT"}, "BBS\\a.txt", "BBS/A.txt", false},
        {{"BBS/12.msg"}, "BBS\\12.MSG", "BBS/12.msg", false},
        {{"BBS/b.txt"}, "bbs\\a.txt", "BBS/A.TXT", false},
        {{"Bbs/1.msg", "bbs/1.MSG"}, "BBS\\1.msg", "Bbs/1.msg", false},
        // Too many spellings to try one by one.
        {{"BBS/Notes.txt", "BBS/notes.TXT"}, "BBS\\NOTES.txt", "BBS/Notes.txt", true},
        {{"BBS/notes.TXT", "BBS/notES.txt"}, "BBS\\NOTES.TXT", "BBS/notES.txt", true},
        {{"BBS/b.txt"}, "bbs\\absent.txt", "BBS/ABSENT.TXT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked + " among " + c.files.front() + ", " + c.files.back());
        qim::test::TempDir dir;
        for (const std::string& file : c.files) Touch(file);
        const std::uint64_t reads = FolderReads();
        EXPECT_EQ(MapPath(c.asked), c.mapped);
        EXPECT_EQ(FolderReads() > reads, c.readsFolder);
        const std::uint64_t once = FolderReads();
        EXPECT_EQ(MapPath(c.asked), c.mapped);  // what was read is kept
        EXPECT_EQ(FolderReads(), once);
    }
}

void RunOutside(const std::vector<std::string>& argv) {
    ASSERT_EQ(platform::RunProgram(argv), 0) << argv.front();
}

TEST(DosPath, ChangesByAnotherProgramAreSeenAtOnce) {
    qim::test::TempDir dir;
    Touch("BBS/1.MSG");
    EXPECT_EQ(MapPath("bbs\\new.txt"), "BBS/NEW.TXT");
    RunOutside({"touch", "BBS/new.txt"});
    EXPECT_EQ(MapPath("bbs\\NEW.TXT"), "BBS/new.txt");
    RunOutside({"mv", "BBS/new.txt", "BBS/Other.txt"});
    EXPECT_EQ(MapPath("bbs\\NEW.TXT"), "BBS/NEW.TXT");
    EXPECT_EQ(MapPath("bbs\\OTHER.TXT"), "BBS/Other.txt");
    RunOutside({"touch", "BBS/OTHER.txt"});  // sorts first now
    EXPECT_EQ(MapPath("bbs\\other.TXT"), "BBS/OTHER.txt");
    RunOutside({"rm", "BBS/OTHER.txt", "BBS/Other.txt"});
    EXPECT_EQ(MapPath("bbs\\other.TXT"), "BBS/OTHER.TXT");
    // A name of few spellings, settled by trying them: what was learnt goes with a change.
    EXPECT_EQ(MapPath("bbs\\A.TXT"), "BBS/A.TXT");
    RunOutside({"touch", "BBS/a.txt"});
    EXPECT_EQ(MapPath("bbs\\A.TXT"), "BBS/a.txt");
    RunOutside({"mv", "BBS/a.txt", "BBS/A.tXt"});
    EXPECT_EQ(MapPath("bbs\\a.TXT"), "BBS/A.tXt");
}

// Once every spelling of a name was tried and none exists, the spellings another program
// adds and removes are followed as told, without trying or reading again.
TEST(DosPath, ANameFoundInNoSpellingFollowsTheSpellingsAddedLater) {
    qim::test::TempDir dir;
    Touch("BBS/1.MSG");
    const std::uint64_t reads = FolderReads();
    EXPECT_EQ(MapPath("bbs\\12.msg"), "BBS/12.MSG");
    RunOutside({"touch", "BBS/12.mSG", "BBS/12.Msg"});
    EXPECT_EQ(MapPath("bbs\\12.msg"), "BBS/12.Msg");
    RunOutside({"rm", "BBS/12.Msg"});
    EXPECT_EQ(MapPath("bbs\\12.msg"), "BBS/12.mSG");
    RunOutside({"mv", "BBS/12.mSG", "BBS/13.MSG"});
    EXPECT_EQ(MapPath("bbs\\12.msg"), "BBS/12.MSG");
    EXPECT_EQ(FolderReads(), reads);
}

TEST(DosPath, ARenamedFolderTakesItsNamesAlong) {
    qim::test::TempDir dir;
    Touch("mailbox/notes.Txt");
    EXPECT_EQ(MapPath("MAILBOX\\NOTES.TXT"), "mailbox/notes.Txt");
    RunOutside({"mv", "mailbox", "oldmail"});
    Touch("Mailbox/Notes.txt");
    EXPECT_EQ(MapPath("MAILBOX\\NOTES.TXT"), "Mailbox/Notes.txt");
    EXPECT_EQ(MapPath("OLDMAIL\\NOTES.TXT"), "oldmail/notes.Txt");
    // The same folder reached from another current directory.
    fs::current_path("Mailbox");
    EXPECT_EQ(MapPath("notes.TXT"), "Notes.txt");
    EXPECT_EQ(MapPath("..\\OLDMAIL\\NOTES.TXT"), "../oldmail/notes.Txt");
}

// Where no change is told, a listing is kept only while the folder's stamps are as read
// and were already old when it was read.
TEST(DosPath, AListingByItsStampsIsKeptOnlyOnceTheFolderWasStill) {
    qim::test::TempDir dir;
    Touch("BBS/bulletin1.msg");
    timespec shift{};
    platform::FolderListings listings({false, [&] {
                                           timespec now{};
                                           ::clock_gettime(CLOCK_REALTIME, &now);
                                           now.tv_sec += shift.tv_sec;
                                           return now;
                                       }});
    // Just changed: read for every lookup, and every change is seen.
    EXPECT_EQ(listings.FirstSpelling("BBS", "BULLETIN1.MSG"), "bulletin1.msg");
    RunOutside({"touch", "BBS/bulletin2.msg"});
    EXPECT_EQ(listings.FirstSpelling("BBS", "BULLETIN2.MSG"), "bulletin2.msg");
    EXPECT_EQ(listings.Reads(), 2u);
    // Still for long enough: kept.
    shift.tv_sec = platform::FolderListings::kStampMarginSeconds + 1;
    EXPECT_EQ(listings.FirstSpelling("BBS", "BULLETIN1.MSG"), "bulletin1.msg");
    EXPECT_EQ(listings.FirstSpelling("BBS", "BULLETIN3.MSG"), std::nullopt);
    EXPECT_EQ(listings.Reads(), 3u);
    // Another folder under the name: its own listing.
    fs::rename("BBS", "OLD");
    Touch("BBS/bulletin3.msg");
    EXPECT_EQ(listings.FirstSpelling("BBS", "BULLETIN3.MSG"), "bulletin3.msg");
    EXPECT_EQ(listings.FirstSpelling("BBS", "BULLETIN1.MSG"), std::nullopt);
    EXPECT_EQ(listings.Reads(), 4u);
    EXPECT_EQ(listings.FirstSpelling("OLD", "BULLETIN1.MSG"), "bulletin1.msg");
}

}  // namespace
