// The user's files as the user named them: Save As beside another case of the name, saves
// through links, into read-only files and folders, over a file changed on disk, names that
// are no regular files; text the code page cannot hold is refused where it enters; files
// with LF line ends.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <chrono>
#include <filesystem>

#include "platform/qt/widgets/find_replace.h"
#include "tests/editor_qt/editor_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using namespace qim::test;

void PlaceCaret(QPlainTextEdit* edit, int position) {
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
}

// A key that gives the text, as a keyboard of any layout sends it.
void TypeText(QPlainTextEdit* edit, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
}

// Another program's write, stamped a minute on, so that its time differs from the one the
// editor saw whatever the file system's step.
void ChangeOnDisk(const std::string& path, const std::string& bytes) {
    PutFile(path, bytes);
    const auto written = fs::last_write_time(path);
    fs::last_write_time(path, written + std::chrono::minutes(1));
}

class EditorUserFileTest : public EditorTest {
  protected:
    void TearDown() override {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path(), ignored)) {
            if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0755);
        }
        EditorTest::TearDown();
    }
    // Save As answered with `name`.
    void SaveAsAnswers(const std::string& name) {
        platform::CommonDialogHooks hooks;
        hooks.saveFile = [name](const platform::OpenFileRequest&, const QString&) {
            return platform::OpenFileResult{QString::fromStdString(name), 0};
        };
        hooks.openFile = [name](const platform::OpenFileRequest&) {
            return platform::OpenFileResult{QString::fromStdString(name), 0};
        };
        platform::SetCommonDialogHooks(hooks);
    }
};

TEST_F(EditorUserFileTest, SaveAsToANewNameBesideAnotherCaseOfItMakesThatFile) {
    PutFile(Path("REPORT.TXT"), "old report\r\n");
    PutFile(Path("draft.txt"), "new text\r\n");
    TEditorWindow& window = Start({QString::fromStdString(Path("draft.txt"))});
    SaveAsAnswers(Path("Report.txt"));
    window.Command(platform::CM_FILESAVEAS);
    EXPECT_EQ(FileBytes(Path("REPORT.TXT")), "old report\r\n");
    EXPECT_EQ(FileBytes(Path("Report.txt")), "new text\r\n");
    EXPECT_EQ(window.File().FileName(), QString::fromStdString(Path("Report.txt")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(questions.empty());

    // Open takes the name as spelt too.
    PutFile(Path("REPORT.TXT"), "upper\r\n");
    SaveAsAnswers(Path("Report.txt"));
    window.Command(platform::CM_FILEOPEN);
    EXPECT_EQ(Shown(), QStringLiteral("new text\n"));
}

TEST_F(EditorUserFileTest, SaveGoesToTheFileTheNameResolvesToOrGetsTheWriteBox) {
    // Through a link: the target changes, the link stays.
    fs::create_directory(Path("real"));
    PutFile(Path("real/msg.txt"), "old\r\n");
    fs::create_symlink("real/msg.txt", Path("link.txt"));
    TEditorWindow& window = Start({QString::fromStdString(Path("link.txt"))});
    QTest::keyClicks(Edit(), QStringLiteral("new "));
    window.Command(platform::CM_FILESAVE);
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(FileBytes(Path("real/msg.txt")), "new old\r\n");

    // A writable file in a folder the user cannot write: saved in place.
    fs::create_directory(Path("closed"));
    PutFile(Path("closed/msg.txt"), "old\r\n");
    ::chmod(Path("closed/msg.txt").c_str(), 0666);
    ::chmod(Path("closed").c_str(), 0555);
    Start({QString::fromStdString(Path("closed/msg.txt"))});
    QTest::keyClicks(Edit(), QStringLiteral("new "));
    Window().Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("closed/msg.txt")), "new old\r\n");
    EXPECT_TRUE(boxes.empty());

    // A file without write rights: the box, and the file stays as it was.
    PutFile(Path("locked.txt"), "old\r\n");
    ::chmod(Path("locked.txt").c_str(), 0444);
    Start({QString::fromStdString(Path("locked.txt"))});
    QTest::keyClicks(Edit(), QStringLiteral("new "));
    Window().Command(platform::CM_FILESAVE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to write file \"" + Path("locked.txt") + "\" to disk");
    EXPECT_EQ(boxes[0].caption, "Scribe");
    EXPECT_EQ(FileBytes(Path("locked.txt")), "old\r\n");
    EXPECT_EQ(fs::status(Path("locked.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(Edit()->document()->isModified());
}

TEST_F(EditorUserFileTest, AFileChangedOnDiskIsOverwrittenOnlyAfterYes) {
    PutFile(Path("msg.txt"), "mine\r\n");
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    QTest::keyClicks(Edit(), QStringLiteral("edited "));
    // An own save asks nothing, and neither does the next one.
    window.Command(platform::CM_FILESAVE);
    QTest::keyClicks(Edit(), QStringLiteral("again "));
    window.Command(platform::CM_FILESAVE);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(FileBytes(Path("msg.txt")), "edited again mine\r\n");

    ChangeOnDisk(Path("msg.txt"), "theirs\r\n");
    QTest::keyClicks(Edit(), QStringLiteral("more "));
    yesNo = {false};
    window.Command(platform::CM_FILESAVE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text,
              "File \"" + Path("msg.txt") + "\" has changed on disk.  Overwrite?");
    EXPECT_EQ(questions[0].caption, "File Changed");
    EXPECT_EQ(FileBytes(Path("msg.txt")), "theirs\r\n");
    EXPECT_TRUE(Edit()->document()->isModified());

    // Closing asks to save first; No to the overwrite keeps the window open.
    answers = {platform::BoxAnswer::Yes};
    yesNo = {false};
    window.Command(platform::CM_FILEEXIT);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(FileBytes(Path("msg.txt")), "theirs\r\n");

    questions.clear();
    yesNo = {true};
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(FileBytes(Path("msg.txt")), "edited again more mine\r\n");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorUserFileTest, NamesThatAreNoRegularFilesGetTheReadBoxAndNothingWaits) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    TEditorWindow& window = Start({QString::fromStdString(Path("fifo"))});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to read file \"" + Path("fifo") + "\" from disk");
    EXPECT_TRUE(window.File().FileName().isEmpty());

    SaveAsAnswers(Path("fifo"));
    window.Command(platform::CM_FILEOPEN);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, boxes[0].text);
    // Nor does a save to it wait for a reader.
    QTest::keyClicks(Edit(), QStringLiteral("x"));
    window.Command(platform::CM_FILESAVEAS);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "Unable to write file \"" + Path("fifo") + "\" to disk");
}

TEST_F(EditorUserFileTest, TextTheCodePageCannotHoldIsRefusedWhereItEnters) {
    PutFile(Path("msg.txt"), "abc\r\n");
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    ASSERT_EQ(window.Bytes().Page(), platform::OemCodePage());
    ASSERT_FALSE(window.Bytes().CanHold(u"€"));
    PlaceCaret(Edit(), 3);
    TypeText(Edit(), QStringLiteral("ü"));
    TypeText(Edit(), QStringLiteral("€"));
    EXPECT_EQ(Shown(), QStringLiteral("abcü\n"));
    EXPECT_EQ(beeps, 1);

    QApplication::clipboard()->setText(QStringLiteral("x€y"));
    window.Command(platform::CM_EDITPASTE);
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("€"));
    QApplication::sendEvent(Edit(), &typed);
    EXPECT_EQ(Shown(), QStringLiteral("abcü\n"));
    EXPECT_EQ(beeps, 3);
    QApplication::clipboard()->setText(QStringLiteral("ß═"));
    window.Command(platform::CM_EDITPASTE);
    EXPECT_EQ(Shown(), QStringLiteral("abcüß═\n"));

    // A replacement the page cannot hold is not made, and the hit stays selected.
    platform::TextSearch& search = window.Search();
    EXPECT_TRUE(search.FindStep({QStringLiteral("abc"), {}, false, false}));
    EXPECT_FALSE(search.ReplaceStep({QStringLiteral("abc"), QStringLiteral("€"), false, false}));
    EXPECT_EQ(search.ReplaceAll({QStringLiteral("abc"), QStringLiteral("€"), false, false}), 0);
    EXPECT_EQ(Edit()->textCursor().selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(beeps, 5);
    EXPECT_EQ(search.ReplaceAll({QStringLiteral("abc"), QStringLiteral("é"), false, false}), 1);
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("msg.txt")), "\x82\x81\xE1\xCD\r\n");
}

TEST_F(EditorUserFileTest, LfLineEndsShowAsLinesAndSaveAsLf) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += "line " + std::to_string(i) + "\n";
    bytes += "dos\r\nlast";
    PutFile(Path("unix.txt"), bytes);
    TEditorWindow& window = Start({QString::fromStdString(Path("unix.txt"))});
    const QString lf(QChar(window.Bytes().CharOf('\n')));
    EXPECT_EQ(Edit()->document()->blockCount(), 102);
    EXPECT_EQ(Edit()->document()->findBlockByNumber(5).text(), QStringLiteral("line 5") + lf);
    // Typing at the start of a line and a new line of its own with Enter.
    PlaceCaret(Edit(), Edit()->document()->findBlockByNumber(5).position());
    QTest::keyClicks(Edit(), QStringLiteral("new"));
    QTest::keyClick(Edit(), Qt::Key_Return);
    window.Command(platform::CM_FILESAVE);
    std::string expected = bytes;
    expected.insert(expected.find("line 5"), "new\r\n");
    EXPECT_EQ(FileBytes(Path("unix.txt")), expected);
}

}  // namespace
