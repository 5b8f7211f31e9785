/*
 * Checks the folder list kept in BBS/BBS.FLD, from the bytes of one record up to whole trees with
 * damaged links. Setup loads the file or fills it with five default folders, and the tests call it
 * before they change anything. A change then takes a copy from ReadFolder, edits it and passes it
 * to ApplyDialogResult, which updates both the list in memory and the file. Folders gives the
 * records, Nodes the displayable tree, and Chain the Ids from a folder up to the root.
 */
#include "lister/folder_tree.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "lister/lister_texts.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

std::vector<std::string> Names(const FolderTree& tree) {
    std::vector<std::string> names;
    for (const FOLDERREC& folder : tree.Folders()) names.push_back(folder.Name);
    return names;
}

// The layout is packed, with little-endian integers: Parent at 0, Deleted at 4, Name at 5 (26
// bytes), four 256-byte word fields from 31, StatusMask at 1055, Date at 1059 (14 bytes) and Id at
// 1073, 1077 bytes in total. Moving a field would make existing files unreadable.
TEST(FolderRecord, FieldsLieAtTheirOffsets) {
    FOLDERREC folder;
    folder.Parent = -1;
    folder.Deleted = 1;
    folder.Name = "Name";
    folder.DestWords = "DEST";
    folder.SourceWords = "SRC";
    folder.TitleWords = "title";
    folder.AtBbsWords = "BBS";
    folder.StatusMask = 0x40;
    folder.Date = "TODAY";
    folder.Id = 0x01020304;
    std::array<std::uint8_t, FOLDERREC_SIZE> bytes{};
    // Non-zero filler, so that a byte the serializer fails to write shows up.
    bytes.fill(0xAA);
    SerializeFolderRec(folder, bytes);
    const std::string raw(bytes.begin(), bytes.end());
    EXPECT_EQ(raw.substr(0, 4), std::string("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(raw[4], '\x01');
    EXPECT_EQ(raw.substr(5, 5), std::string("Name\0", 5));
    EXPECT_EQ(raw.substr(31, 4), "DEST");
    EXPECT_EQ(raw.substr(287, 3), "SRC");
    EXPECT_EQ(raw.substr(543, 5), "title");
    EXPECT_EQ(raw.substr(799, 3), "BBS");
    EXPECT_EQ(raw.substr(1055, 4), std::string("\x40\0\0\0", 4));
    EXPECT_EQ(raw.substr(1059, 5), "TODAY");
    EXPECT_EQ(raw.substr(1073, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(raw[30], '\0');  // behind the NUL nothing of the old bytes remains
    EXPECT_EQ(DeserializeFolderRec(bytes), folder);
}

// One byte of a text field is kept for the NUL: 40 letters in the 26-byte Name come back as 25,
// and 20 in the 14-byte Date as 13.
TEST(FolderRecord, OverlongTextsAreCutToTheirField) {
    FOLDERREC folder;
    folder.Name = std::string(40, 'N');
    folder.Date = std::string(20, 'D');
    std::array<std::uint8_t, FOLDERREC_SIZE> bytes{};
    SerializeFolderRec(folder, bytes);
    const FOLDERREC back = DeserializeFolderRec(bytes);
    EXPECT_EQ(back.Name, std::string(25, 'N'));
    EXPECT_EQ(back.Date, std::string(13, 'D'));
    // A damaged field without its NUL gives its width less one.
    std::fill_n(bytes.begin() + 5, 26, 'x');
    EXPECT_EQ(DeserializeFolderRec(bytes).Name, std::string(25, 'x'));
}

// The tree starts unloaded; the tests call Setup themselves because they need different calls or
// files.
class FolderTreeTest : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directory("BBS"); }
    qim::test::TempDir dir;
    FolderTree tree;
};

TEST_F(FolderTreeTest, FreshFileHoldsTheFiveDefaultFolders) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    // Five records of 1077 bytes, with no header around them.
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 5385u);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{"All Messages", "Today Msgs", "QQ9ZZZ",
                                                     "Received Msgs", "QIM Prg Msgs"}));
    const auto& f = tree.Folders();
    EXPECT_EQ(f[0].Parent, -1);
    EXPECT_EQ(f[1].Date, "TODAY");
    EXPECT_EQ(f[2].DestWords, "QQ9ZZZ");
    EXPECT_EQ(f[2].StatusMask, 124);
    EXPECT_EQ(f[3].StatusMask, 88);
    EXPECT_EQ(f[4].DestWords, "QIM");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f[static_cast<std::size_t>(i)].Id, i);
        if (i > 0) {
            EXPECT_EQ(f[static_cast<std::size_t>(i)].Parent, 0);
        }
    }
    const auto nodes = tree.Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0].name, "All Messages");
    for (std::size_t i = 1; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].parent, 0);
}

// The suffix stays in the visible name but is cut from the criteria, which match by prefix: QQ9ZZZ
// also finds QQ9ZZZ-1, while the reverse would fail.
TEST_F(FolderTreeTest, CallWithSsidKeepsItsNameAndMatchesByBaseCall) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ-1"));
    EXPECT_EQ(tree.Folders()[2].Name, "QQ9ZZZ-1");
    EXPECT_EQ(tree.Folders()[2].DestWords, "QQ9ZZZ");
    EXPECT_EQ(tree.Folders()[2].SourceWords, "QQ9ZZZ");
}

TEST_F(FolderTreeTest, EmptyOrShortFileGetsTheDefaultFolders) {
    // 1076 is one byte short of a whole record, the largest size that still counts as having no
    // folder. The stream is a temporary, so it is flushed and closed before Setup reads the file.
    for (std::size_t size : {0u, 1076u}) {
        std::ofstream("BBS/BBS.FLD", std::ios::binary) << std::string(size, 'x');
        ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
        EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 5385u) << size;
        EXPECT_EQ(tree.Folders().size(), 5u);
    }
    // A whole record and a torn piece: the file is used as it stands.
    std::ofstream("BBS/BBS.FLD", std::ios::binary | std::ios::app) << "torn";
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 5389u);
    EXPECT_EQ(tree.Folders().size(), 5u);
}

TEST_F(FolderTreeTest, NewFolderUnderTodayStartsFromItsCriteria) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    FOLDERREC work = tree.ReadFolder(1);
    // The copy still carries Id 1 and Parent 0 from "Today Msgs". Adding it replaces both, with
    // the next Id and the parent passed as the last argument, and keeps the criteria.
    work.Name = "Today Mine";
    EXPECT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, work, 1), FolderChange::Added);
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 6462u);
    const FOLDERREC& added = tree.Folders().back();
    EXPECT_EQ(added.Parent, 1);
    EXPECT_EQ(added.Id, 5);
    EXPECT_EQ(added.Date, "TODAY");
    EXPECT_EQ(tree.Nodes().back().parent, 1);
}

// The six-record file would need 6462 bytes, so the 4096-byte limit makes the save fail partway.
// Ignoring SIGXFSZ matters: by default that signal kills the process, whereas now the write
// returns an error that the tree can report. The limit and the changed tree stay in the child,
// which reports through its exit code, 3 for SaveFailed; the parent then inspects the files.
TEST_F(FolderTreeTest, AFailedSaveLeavesTheOldFileWhole) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    const std::string before = qim::test::Bytes("BBS/BBS.FLD");
    FOLDERREC work = tree.ReadFolder(1);
    work.Name = "Today Mine";
    // A nearly full disk, in a child process: no file may grow past 4096 bytes there.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const FolderChange change = tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, work, 1);
            std::_Exit(change == FolderChange::SaveFailed ? 3 : 0);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), before);
    // One entry means that the failed save left no partial file beside BBS.FLD.
    EXPECT_EQ(std::distance(fs::directory_iterator("BBS"), fs::directory_iterator()), 1);
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    EXPECT_EQ(tree.Folders().size(), 5u);
}

TEST_F(FolderTreeTest, RefusedDeletionsChangeNothing) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    FOLDERREC work = tree.ReadFolder(1);
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, work, 1), FolderChange::Added);
    const std::string before = qim::test::Bytes("BBS/BBS.FLD");
    EXPECT_EQ(tree.ApplyDialogResult(FOLDERS_DELETE_FOLDER, tree.ReadFolder(1), 1),
              FolderChange::RefusedHasChildren);
    // The sub-folder test comes first, so the root with its folders is refused so too.
    EXPECT_EQ(tree.ApplyDialogResult(FOLDERS_DELETE_FOLDER, tree.ReadFolder(0), 0),
              FolderChange::RefusedHasChildren);
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), before);
    EXPECT_EQ(tree.Folders().size(), 6u);
    EXPECT_EQ(FolderRefusalText(FolderChange::RefusedHasChildren), lister_text::kFolderHasChildren);
    EXPECT_EQ(FolderRefusalText(FolderChange::RefusedRoot), lister_text::kCantDeleteRoot);
    EXPECT_EQ(FolderRefusalText(FolderChange::Deleted), "");
}

TEST_F(FolderTreeTest, RootWithoutFoldersIsRefusedAsRoot) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    // With folders 4 to 1 gone the root has no children, so the deletion below gets past the
    // sub-folder test and reaches the root test.
    for (std::int32_t id = 4; id >= 1; --id)
        ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_DELETE_FOLDER, tree.ReadFolder(id), id),
                  FolderChange::Deleted);
    EXPECT_EQ(tree.ApplyDialogResult(FOLDERS_DELETE_FOLDER, tree.ReadFolder(0), 0),
              FolderChange::RefusedRoot);
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 1077u);
}

// Node parents are positions in the node list, not Ids. Once Id 2 is deleted the Ids run 0, 1, 3,
// 4, 5, so "Received Msgs" (Id 3) moves to position 2, and its sub-folder at position 4 must point
// there.
TEST_F(FolderTreeTest, DeletedFolderLeavesOthersUnderTheirParentsAndItsIdUnused) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, tree.ReadFolder(3), 3),
              FolderChange::Added);  // Id 5 under "Received Msgs"
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_DELETE_FOLDER, tree.ReadFolder(2), 2),
              FolderChange::Deleted);
    EXPECT_EQ(fs::file_size("BBS/BBS.FLD"), 5385u);
    const auto nodes = tree.Nodes();
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[2].id, 3);
    EXPECT_EQ(nodes[4].id, 5);
    EXPECT_EQ(nodes[4].parent, 2);  // still under "Received Msgs", now the third node
    // The next folder takes the largest Id plus one, not the record count (5, in use).
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, tree.ReadFolder(0), 0),
              FolderChange::Added);
    EXPECT_EQ(tree.Folders().back().Id, 6);
}

TEST_F(FolderTreeTest, MoreThanAHundredFoldersAllHaveANode) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    std::int32_t parent = 0;
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, tree.ReadFolder(0), parent),
                  FolderChange::Added);
        // Goes one level deeper after every tenth folder, starting with the first. New Ids are 5 +
        // i, so the parents become 5, 15, up to 115, and the chain of 124 climbs through these
        // twelve to the root.
        if (i % 10 == 0) parent = tree.Folders().back().Id;
    }
    const auto nodes = tree.Nodes();
    ASSERT_EQ(nodes.size(), 125u);
    EXPECT_EQ(nodes.back().id, 124);
    EXPECT_EQ(tree.Chain(124).back(), 0);
}

TEST_F(FolderTreeTest, EditAndCancel) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    FOLDERREC work = tree.ReadFolder(4);
    work.TitleWords = "QIMWIN";
    const std::string before = qim::test::Bytes("BBS/BBS.FLD");
    EXPECT_EQ(tree.ApplyDialogResult(FOLDERS_CANCEL, work, 4), FolderChange::None);
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.FLD"), before);
    EXPECT_EQ(tree.ApplyDialogResult(FOLDERS_EDIT_THIS, work, 4), FolderChange::Edited);
    // Loading into a second tree shows that the edit reached the file and not just the list in
    // memory.
    FolderTree reloaded;
    ASSERT_TRUE(reloaded.LoadFolders());
    EXPECT_EQ(reloaded.ReadFolder(4).TitleWords, "QIMWIN");
    // An Id no folder has gives the last folder.
    EXPECT_EQ(reloaded.ReadFolder(42).Id, 4);
}

TEST_F(FolderTreeTest, DamagedParentsNeitherHideFoldersNorLoop) {
    ASSERT_TRUE(tree.Setup("QQ9ZZZ"));
    FOLDERREC a = tree.ReadFolder(1);
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, a, 1), FolderChange::Added);  // 5
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_NEW_FOLDER, a, 5), FolderChange::Added);  // 6
    EXPECT_EQ(tree.Chain(6), (std::vector<std::int32_t>{6, 5, 1, 0}));
    // Make 1 and 5 each other's parent, and 4's parent a folder that does not exist.
    FOLDERREC one = tree.ReadFolder(1);
    // An edit stores the Parent from the record as given, unlike a new folder, which is how the
    // test can plant broken links.
    one.Parent = 5;
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_EDIT_THIS, one, 1), FolderChange::Edited);
    FOLDERREC four = tree.ReadFolder(4);
    four.Parent = 99;
    ASSERT_EQ(tree.ApplyDialogResult(FOLDERS_EDIT_THIS, four, 4), FolderChange::Edited);
    EXPECT_EQ(tree.Chain(4), (std::vector<std::int32_t>{4, 0}));
    // The parents now run 6, 5, 1, 5, 1 and so on. Chain has to stop by itself and still end at
    // the root; with seven folders it may hold at most nine Ids.
    const auto loop = tree.Chain(6);
    EXPECT_EQ(loop.back(), 0);
    EXPECT_LE(loop.size(), tree.Folders().size() + 2);
    // Folder 1 names a parent that comes after it: it hangs under the root.
    EXPECT_EQ(tree.Nodes()[1].parent, 0);
    // Parent 99 belongs to no folder, so 4 also falls back to the root. Positions equal Ids here
    // because nothing has been deleted.
    EXPECT_EQ(tree.Nodes()[4].parent, 0);
}

}  // namespace
