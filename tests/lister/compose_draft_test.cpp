/*
 * Drives the draft side of message composing through a fake editor and real files in a temporary
 * folder. The first two tests fill an outgoing header from typed fields. The rest move text
 * between the editor and a draft file and check the bytes on disk, the boxes shown and the
 * modified flag. The draft's name is a string shared by the fixture and the ComposeDraft under
 * test, so a test can change it, or see it changed, from outside.
 */
#include "lister/compose_draft.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/record_bytes.h"
#include "platform/dos_path.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qim;
using qim::test::Box;
using qim::test::Bytes;

// Stands in for the window: plain fields hold the editor's state, so a test sets them before a
// call and reads them after it. Messages and save questions go into separate lists, which lets a
// test tell a report from a question.
class FakeEditor : public DraftHost {
  public:
    std::string EditorText() const override { return text; }
    void SetEditorText(std::string_view value) override { text = value; }
    bool EditorModified() const override { return modified; }
    void SetEditorModified(bool value) override { modified = value; }
    void ShowDraftName(std::string_view value) override { shownName = value; }
    void ShowMessage(std::string_view message, std::string_view caption, BoxIcon icon) override {
        boxes.push_back({std::string(message), std::string(caption), icon});
    }
    SaveAnswer AskSave(std::string_view question, std::string_view caption) override {
        asked.push_back({std::string(question), std::string(caption), BoxIcon::None});
        return answer;
    }

    std::string text;
    bool modified = false;
    std::string shownName;
    SaveAnswer answer = SaveAnswer::Cancel;
    std::vector<Box> boxes;
    std::vector<Box> asked;
};

class ComposeDraftTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::MakeDirectory("SEND")); }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(platform::MapPath(path), std::ios::binary) << bytes;
    }

    // Members are built in this order and destroyed in reverse: the folder comes before the files
    // in it, and name and editor exist before draft, which works on them by reference.
    qim::test::TempDir dir;
    FakeEditor editor;
    std::string name = "SEND\\11.TXT";
    ComposeDraft draft{name, editor};
};

TEST(ComposeHeaderTest, TitlesOfNinetySixOrMoreAreCutToNinetyFour) {
    // 95 characters are kept whole but 96 drop to 94, so the longer title ends up shorter; the
    // rows on both sides of that edge pin it.
    const struct {
        std::size_t typed;
        std::size_t kept;
    } cases[] = {{0, 0}, {94, 94}, {95, 95}, {96, 94}, {99, 94}, {120, 94}};
    for (const auto& c : cases) {
        OUTHEADER header;
        FillComposeHeader({"AB1CD", "", std::string(c.typed, 't'), true}, header);
        EXPECT_EQ(FieldText(header.Title), std::string(c.kept, 't')) << c.typed;
    }
}

TEST(ComposeHeaderTest, FillsTypeCallsAndADosTitleAndLeavesTheRest) {
    OUTHEADER header;
    SetField(header.From, "QQ9ZZZ");
    header.Number = 41;
    // Eight letters of To are cut to six, and the Windows byte E9 in the title becomes 82, its DOS
    // code. The last argument chooses the type: false gives B, true gives P.
    FillComposeHeader({"ABCDEFGH", "QQ9BBS.EU", "Caf\xE9", false}, header);
    EXPECT_EQ(header.Type, 'B');
    EXPECT_EQ(FieldText(header.To), "ABCDEF");
    EXPECT_EQ(FieldText(header.AtBbs), "QQ9BBS.EU");
    EXPECT_EQ(FieldText(header.Title), "Caf\x82");
    EXPECT_EQ(FieldText(header.From), "QQ9ZZZ");
    EXPECT_EQ(header.Number, 41);
    FillComposeHeader({"AB1CD", "", "", true}, header);
    EXPECT_EQ(header.Type, 'P');
}

TEST_F(ComposeDraftTest, WritesTheEditorsTextExactlyInEitherCharacterSet) {
    editor.text = "ab\r\nc \xE9";
    // With true the Windows byte E9 goes out as DOS 82, with false as it stands. CR LF has to come
    // through unchanged in both.
    ASSERT_TRUE(draft.WriteDraft(true));
    EXPECT_EQ(Bytes("SEND/11.TXT"), "ab\r\nc \x82");
    ASSERT_TRUE(draft.WriteDraft(false));
    EXPECT_EQ(Bytes("SEND/11.TXT"), "ab\r\nc \xE9");
    EXPECT_TRUE(editor.boxes.empty());
}

TEST_F(ComposeDraftTest, ReadsADosDraftIntoTheEditorAsWindowsText) {
    // The first piece is 6 bytes long, so the file has 65535 in total, the largest size read here;
    // the next test has 65536 refused.
    WriteFile(name, "Caf\x82\r\n" + std::string(65535 - 6, 'x'));
    editor.modified = true;
    ASSERT_TRUE(draft.ReadDraft());
    EXPECT_EQ(editor.text.substr(0, 6), "Caf\xE9\r\n");
    EXPECT_EQ(editor.text.size(), 65535u);
    EXPECT_FALSE(editor.modified);
}

TEST_F(ComposeDraftTest, ARefusedDraftLeavesTheEditorAsItWas) {
    enum class Kind { Missing, File, Folder, Fifo };
    const struct {
        const char* what;
        std::string bytes;
        Kind kind;
    } cases[] = {{"missing", "", Kind::Missing},
                 {"empty", "", Kind::File},
                 {"64 KiB", std::string(65536, 'x'), Kind::File},
                 {"a folder", "", Kind::Folder},
                 {"a FIFO without a writer", "", Kind::Fifo}};
    for (const auto& c : cases) {
        // Clears what the previous row left, be it a file, an empty folder or a FIFO; for a path
        // that isn't there, remove just returns false.
        std::filesystem::remove(platform::MapPath(name));
        if (c.kind == Kind::File) WriteFile(name, c.bytes);
        if (c.kind == Kind::Folder) {
            ASSERT_TRUE(platform::MakeDirectory(name));
        }
        if (c.kind == Kind::Fifo) {
            // Opening a FIFO to read normally waits for a writer, and none comes here, so a plain
            // open would hang the test instead of failing.
            ASSERT_EQ(::mkfifo(platform::MapPath(name).c_str(), 0644), 0);
        }
        editor.text = "kept";
        editor.modified = true;
        editor.boxes.clear();
        EXPECT_FALSE(draft.ReadDraft()) << c.what;
        EXPECT_EQ(editor.boxes, (std::vector<Box>{{"Unable to read file \"SEND\\11.TXT\" from disk",
                                                   "QIMBBS", BoxIcon::Exclamation}}))
            << c.what;
        EXPECT_EQ(editor.text, "kept") << c.what;
        EXPECT_TRUE(editor.modified) << c.what;
    }
}

TEST_F(ComposeDraftTest, AFailedSaveLeavesTheOldDraftByteForByte) {
    WriteFile(name, "old draft\r\n");
    editor.text = std::string(5000, 'n');
    {
        // The disk fills up after 1000 bytes of any file.
        const qim::test::FileSizeLimit full(1000);
        ASSERT_TRUE(full.set());
        EXPECT_FALSE(draft.SaveDraft(true));
        OUTHEADER header;
        // Ok must not fill the header when its save fails, so To is still empty afterwards.
        EXPECT_FALSE(draft.Ok({"AB1CD", "", "Title", true}, header, true));
        EXPECT_EQ(FieldText(header.To), "");
    }
    EXPECT_EQ(Bytes("SEND/11.TXT"), "old draft\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("SEND"),
                            std::filesystem::directory_iterator()),
              1);  // no temporary left beside it
    const Box unable{"Unable to write file \"SEND\\11.TXT\" to disk", "QIMBBS",
                     BoxIcon::Exclamation};
    // The first box is from SaveDraft; Ok adds the same one from its own save and then a stop box.
    EXPECT_EQ(
        editor.boxes,
        (std::vector<Box>{unable, unable, {"Problem Writing File !", "QIMWIN", BoxIcon::Stop}}));

    // With room again the new text replaces the draft whole.
    ASSERT_TRUE(draft.SaveDraft(true));
    EXPECT_EQ(Bytes("SEND/11.TXT"), std::string(5000, 'n'));
}

TEST_F(ComposeDraftTest, OpenAndSaveAsKeepTheOldNameWhenTheyFail) {
    editor.text = "text";
    EXPECT_FALSE(draft.OpenDraft("SEND\\NONE.TXT"));
    EXPECT_EQ(name, "SEND\\11.TXT");
    // shownName starts empty, so this proves that the failed open shows the old name.
    EXPECT_EQ(editor.shownName, "SEND\\11.TXT");
    // No path at all and a folder that isn't there are both refused, and neither may rename the
    // draft.
    EXPECT_FALSE(draft.SaveDraftAs(std::nullopt, true));
    EXPECT_FALSE(draft.SaveDraftAs("NOFOLDER\\X.TXT", true));
    EXPECT_EQ(name, "SEND\\11.TXT");
    EXPECT_EQ(editor.text, "text");

    ASSERT_TRUE(draft.SaveDraftAs("SEND\\OTHER.TXT", true));
    EXPECT_EQ(name, "SEND\\OTHER.TXT");
    EXPECT_EQ(Bytes("SEND/OTHER.TXT"), "text");
    editor.text.clear();
    ASSERT_TRUE(draft.OpenDraft("SEND\\OTHER.TXT"));
    EXPECT_EQ(editor.text, "text");
}

TEST_F(ComposeDraftTest, ChangedTextIsOnlyThrownAwayWhenTheUserSaysSo) {
    EXPECT_TRUE(draft.CanClear(true));
    EXPECT_TRUE(editor.asked.empty());

    editor.text = "new text";
    editor.modified = true;
    const struct {
        SaveAnswer answer;
        bool cleared;
        bool saved;
    } cases[] = {{SaveAnswer::Cancel, false, false},
                 {SaveAnswer::No, true, false},
                 {SaveAnswer::Yes, true, true}};
    for (const auto& c : cases) {
        // Starts the row without a file, so that its presence afterwards tells whether CanClear
        // saved. RemoveFile has to succeed in the first row too, when none was written yet.
        ASSERT_TRUE(platform::RemoveFile(name));
        editor.answer = c.answer;
        editor.asked.clear();
        // The modified flag is not set again per row: the question coming back shows that Cancel
        // and No leave it on.
        EXPECT_EQ(draft.CanClear(true), c.cleared);
        EXPECT_EQ(editor.asked, (std::vector<Box>{{"File \"SEND\\11.TXT\" has changed.  Save?",
                                                   "File Changed", BoxIcon::None}}));
        EXPECT_EQ(platform::FileExists(name), c.saved);
    }
}

TEST_F(ComposeDraftTest, NewAsksFirstThenStartsAnUntitledDraft) {
    editor.text = "typed";
    editor.modified = true;
    EXPECT_FALSE(draft.NewDraft(true));
    EXPECT_EQ(editor.text, "typed");
    EXPECT_EQ(name, "SEND\\11.TXT");

    editor.answer = SaveAnswer::No;
    ASSERT_TRUE(draft.NewDraft(true));
    EXPECT_EQ(editor.text, "");
    EXPECT_FALSE(editor.modified);
    // An empty name marks the draft as untitled, and the wording of the next question depends on
    // it.
    EXPECT_EQ(name, "");
    EXPECT_EQ(editor.shownName, "Msg Contents (Untitled)");

    editor.text = "again";
    editor.modified = true;
    editor.asked.clear();
    editor.answer = SaveAnswer::Cancel;
    EXPECT_FALSE(draft.NewDraft(true));
    EXPECT_EQ(
        editor.asked,
        (std::vector<Box>{{"Untitled file has changed.  Save?", "File Changed", BoxIcon::None}}));
}

TEST_F(ComposeDraftTest, OkOnAnUntitledDraftReportsAndLeavesTheHeaderUntilSaveAsWorks) {
    name.clear();
    editor.text = "body";
    OUTHEADER header;
    const ComposeFields fields{"AB1CD", "QQ9BBS", "Hello", true};
    EXPECT_FALSE(draft.Ok(fields, header, true));
    EXPECT_EQ(
        editor.boxes,
        (std::vector<Box>{{"Unable to write file \"\" to disk", "QIMBBS", BoxIcon::Exclamation},
                          {"Problem Writing File !", "QIMWIN", BoxIcon::Stop}}));
    // Compared with a fresh header as a whole, so a single field filled too early would show.
    EXPECT_EQ(header, OUTHEADER{});

    // Save As stores the new path in name, which gives the following Ok a file to write.
    ASSERT_TRUE(draft.SaveDraftAs("SEND\\12.TXT", true));
    ASSERT_TRUE(draft.Ok(fields, header, true));
    EXPECT_EQ(name, "SEND\\12.TXT");
    EXPECT_EQ(Bytes("SEND/12.TXT"), "body");
    EXPECT_EQ(header.Type, 'P');
    EXPECT_EQ(FieldText(header.To), "AB1CD");
    EXPECT_EQ(FieldText(header.Title), "Hello");
}

}  // namespace
