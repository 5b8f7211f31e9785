// The editor window as its user drives it: files in and out byte for byte, the
// save-changes question, the boxes of files that cannot be read or written, search,
// menus and accelerators, and the command line.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <random>

#include "platform/qt/widgets/find_replace.h"
#include "platform/qt/widgets/menu_resource.h"
#include "tests/editor_qt/editor_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using namespace qim::test;

// Every byte value twice, a lone CR, a lone LF, CR LF and a last line without an end.
std::string EveryByte() {
    // The values 10 and 13 are not neighbours in a run, and the first run ends in 0xFF before the
    // second starts with 0, so no CR LF pair arises by chance. Each run gives one lone LF and one
    // lone CR; the tail adds one more of each and the sole CR LF. Tests that count lines depend on
    // this.
    std::string bytes;
    for (int round = 0; round < 2; ++round) {
        // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop
        // would not end.
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    }
    return bytes + "one\rtwo\nthree\r\nlast line";
}

// Moves the caret and drops any selection. textCursor() returns a copy, so the move has no effect
// on the editor until setTextCursor() hands it back. Positions count document characters, not file
// bytes.
void PlaceCaret(QPlainTextEdit* edit, int position) {
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(position);
    edit->setTextCursor(cursor);
}

using EditorFileTest = EditorTest;

// Saves twice: once as loaded, once after a character was typed and deleted again. Between them
// the two saves show that neither loading nor editing loses a byte that has no plain text form,
// such as NUL, a lone CR or a last line without an end.
TEST_F(EditorFileTest, AnyFileSavesBackByteForByteAlsoAfterAnUndoneEdit) {
    const std::string bytes = EveryByte();
    PutFile(Path("all.bin"), bytes);
    TEditorWindow& window = Start({QString::fromStdString(Path("all.bin"))});
    // The CR LF and the three lone LFs end lines; the lone CRs are characters.
    EXPECT_EQ(Edit()->document()->blockCount(), 5);
    EXPECT_FALSE(Edit()->document()->isModified());
    // The "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it unexpanded, so
    // this string is the same whether or not the text has changed.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("File Window - ") +
                                        QString::fromStdString(Path("all.bin")) +
                                        QStringLiteral("[*]"));

    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("all.bin")), bytes);

    // Position 300 lies past the first run of 256 values, inside the second, so the edit has
    // unusual bytes on both sides of it.
    PlaceCaret(Edit(), 300);
    QTest::keyClicks(Edit(), QStringLiteral("x"));
    EXPECT_TRUE(Edit()->document()->isModified());
    // Backspace is a second edit and not an undo, so the text equals the loaded one again while
    // the document still counts as modified. The save that follows is what clears the flag.
    QTest::keyClick(Edit(), Qt::Key_Backspace);
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("all.bin")), bytes);
    EXPECT_FALSE(Edit()->document()->isModified());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditorFileTest, FilesBeyondTheOldEditLimitAreNotCut) {
    // A fixed seed makes the 300000 bytes the same on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(300000, '\0');
    // One draw in four gives a NUL; otherwise a second draw supplies the low eight bits. The many
    // NULs would expose any step that treats the content as a C string.
    for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0 : random() & 0xFF);
    PutFile(Path("big.bin"), bytes);
    TEditorWindow& window = Start({QString::fromStdString(Path("big.bin"))});
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("big.bin")), bytes);
}

TEST_F(EditorFileTest, AnEditInTheMiddleChangesOnlyItsBytes) {
    // The length is passed because the literal holds a NUL, where the plain const char*
    // constructor would stop. The expected string below is given 22, which is these 19 bytes plus
    // the three typed ones.
    const std::string bytes = std::string("first\r\nsecond \xC4\x00\xB3\r\n\x1A", 19);
    PutFile(Path("msg.txt"), bytes);
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    // The block is asked for its position because a CR LF is two bytes in the file but one step in
    // the document: the second line starts at byte 7 but at position 6.
    PlaceCaret(Edit(), Edit()->document()->findBlockByNumber(1).position());
    QTest::keyClicks(Edit(), QStringLiteral("abc"));
    window.Command(platform::CM_FILESAVE);
    EXPECT_EQ(FileBytes(Path("msg.txt")),
              std::string("first\r\nabcsecond \xC4\x00\xB3\r\n\x1A", 22));
}

// The same kind of bytes is opened under two locales, and the page follows the locale. In the
// first file the literal is split before its last "e" because a hex escape takes every hex digit
// after it, so "\xE1e" would be read as a single escape.
TEST_F(EditorFileTest, MessagesShowInTheStationsOemPageAsTheReaderShowsThem) {
    // The default face names 737 but is not installed: the station's page draws.
    PutFile(Path("german.msg"),
            "Gr\x81\xE1"
            "e\r\n");
    PutFile(Path("greek.msg"), "\x89\x98\xA2\x9E\xA3\xE2\xA8\x98\r\n");
    // The box bytes give the same characters under both locales, so this file is opened twice with
    // one expected text. It has no final CR LF, hence no newline at the end of that text.
    PutFile(Path("boxes.msg"), "\xC9\xCD\xCD\xBB\r\n\xB3 A \xB3\r\n\xC8\xCD\xCD\xBC");
    {
        // LC_ALL and LC_CTYPE take precedence over LANG, so a value inherited from the tester's
        // shell would decide the page if these two were left set. The block ends this setting
        // before the Greek one begins.
        const ScopedEnv env{{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", "C.UTF-8"}};
        Start({QString::fromStdString(Path("german.msg"))});
        EXPECT_EQ(Shown(), QStringLiteral("Grüße\n"));
        Start({QString::fromStdString(Path("boxes.msg"))});
        EXPECT_EQ(Shown(), QStringLiteral("╔══╗\n│ A │\n╚══╝"));
    }
    const ScopedEnv greek{{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", kGreekLocale}};
    Start({QString::fromStdString(Path("greek.msg"))});
    EXPECT_EQ(Shown(), QStringLiteral("Καλημέρα\n"));
    Start({QString::fromStdString(Path("boxes.msg"))});
    EXPECT_EQ(Shown(), QStringLiteral("╔══╗\n│ A │\n╚══╝"));
}

TEST_F(EditorFileTest, ChangedTextAsksBeforeItGoesAndCancelKeepsIt) {
    PutFile(Path("msg.txt"), "text\r\n");
    int openDialogs = 0;
    platform::CommonDialogHooks hooks;
    // Counts its calls, so that the zero checked after the loop proves that Cancel stopped the
    // Open command before its dialog came up.
    hooks.openFile = [&](const platform::OpenFileRequest&) {
        ++openDialogs;
        return platform::OpenFileResult{};
    };
    platform::SetCommonDialogHooks(hooks);
    const std::string question = "File \"" + Path("msg.txt") + "\" has changed.  Save?";
    for (int command : {platform::CM_FILEEXIT, platform::CM_FILENEW, platform::CM_FILEOPEN}) {
        SCOPED_TRACE(command);
        // Emptied on each round, so that the size check below counts the question of this command
        // alone.
        questions.clear();
        TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
        QTest::keyClicks(Edit(), QStringLiteral("more "));
        answers = {platform::BoxAnswer::Cancel};
        window.Command(command);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, question);
        EXPECT_EQ(questions[0].caption, "File Changed");
        EXPECT_EQ(Shown(), QStringLiteral("more text\n"));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.File().FileName(), QString::fromStdString(Path("msg.txt")));
    }
    EXPECT_EQ(openDialogs, 0);
    EXPECT_EQ(FileBytes(Path("msg.txt")), "text\r\n");

    // Yes saves, then the window closes; an untitled text names no file.
    answers = {platform::BoxAnswer::Yes};
    // The window is the one from the loop's last round. Cancel left its text and name alone, so
    // "more text" is still there to be saved. The loop's own reference is out of scope, hence
    // Window().
    Window().Command(platform::CM_FILEEXIT);
    EXPECT_FALSE(Window().isVisible());
    EXPECT_EQ(FileBytes(Path("msg.txt")), "more text\r\n");

    questions.clear();
    TEditorWindow& untitled = Start();
    QTest::keyClicks(Edit(), QStringLiteral("new"));
    // No throws the text away without a save, so New goes on and leaves an empty editor.
    answers = {platform::BoxAnswer::No};
    untitled.Command(platform::CM_FILENEW);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Untitled file has changed.  Save?");
    EXPECT_EQ(Shown(), QString());
}

// The boxes add up over the test, one for each failure: reading a folder at the start, writing
// under a folder that does not exist, then reading from there. After each one the name must still
// be empty, and the typed text must outlive the last two.
TEST_F(EditorFileTest, FilesThatCannotBeReadOrWrittenGetTheBoxAndTheTextStays) {
    fs::create_directory(Path("folder"));
    TEditorWindow& window = Start({QString::fromStdString(Path("folder"))});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to read file \"" + Path("folder") + "\" from disk");
    EXPECT_EQ(boxes[0].caption, "Scribe");
    EXPECT_TRUE(window.File().FileName().isEmpty());  // Save cannot empty what it could not read

    QTest::keyClicks(Edit(), QStringLiteral("keep me"));
    const QString missing = QString::fromStdString(Path("missing/x.txt"));
    platform::CommonDialogHooks hooks;
    hooks.saveFile = [&](const platform::OpenFileRequest&, const QString&) {
        return platform::OpenFileResult{missing, 0};
    };
    hooks.openFile = [&](const platform::OpenFileRequest&) {
        return platform::OpenFileResult{missing, 0};
    };
    platform::SetCommonDialogHooks(hooks);
    window.Command(platform::CM_FILESAVE);  // untitled: Save As
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Unable to write file \"" + missing.toStdString() + "\" to disk");
    EXPECT_TRUE(window.File().FileName().isEmpty());
    EXPECT_TRUE(Edit()->document()->isModified());

    // The failed save left the text modified, so Open asks first. No lets it go on to the dialog,
    // yet the old text may be dropped only once the new file has been read, and this one cannot
    // be.
    answers = {platform::BoxAnswer::No};
    window.Command(platform::CM_FILEOPEN);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "Unable to read file \"" + missing.toStdString() + "\" from disk");
    EXPECT_EQ(Shown(), QStringLiteral("keep me"));
    EXPECT_TRUE(window.File().FileName().isEmpty());
}

TEST_F(EditorFileTest, OpenAndSaveAsTakeTheChosenNames) {
    PutFile(Path("a.txt"), "alpha");
    QString saveStart;
    platform::CommonDialogHooks hooks;
    hooks.openFile = [&](const platform::OpenFileRequest&) {
        return platform::OpenFileResult{QString::fromStdString(Path("a.txt")), 0};
    };
    hooks.saveFile = [&](const platform::OpenFileRequest&, const QString& initial) {
        // Keeps the name the Save As dialog is offered, which should be the full path of the file
        // just opened.
        saveStart = initial;
        return platform::OpenFileResult{QString::fromStdString(Path("b.txt")), 0};
    };
    platform::SetCommonDialogHooks(hooks);
    TEditorWindow& window = Start();
    window.Command(platform::CM_FILEOPEN);
    EXPECT_EQ(Shown(), QStringLiteral("alpha"));
    window.Command(platform::CM_FILESAVEAS);
    EXPECT_EQ(saveStart, QString::fromStdString(Path("a.txt")));
    EXPECT_EQ(FileBytes(Path("b.txt")), "alpha");
    EXPECT_EQ(window.File().FileName(), QString::fromStdString(Path("b.txt")));
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("b.txt")));
}

// Matches are given as document positions. "abc one" fills 0 to 6 and the line end takes 7, so the
// second line starts at 8 and its last "abc" at 8 + 8 = 16. In the file the CR LF would put these
// at 9 and 17.
TEST_F(EditorFileTest, FindThenF3SelectsTheNextMatch) {
    PutFile(Path("msg.txt"), "abc one\r\nabc two abc");
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    window.Command(platform::CM_EDITFIND);
    platform::FindReplaceDialog* dialog = window.Search().Dialog();
    // An assertion that ends the test, because the next lines use the pointer.
    ASSERT_NE(dialog, nullptr);
    dialog->FindEdit()->setText(QStringLiteral("abc"));
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    EXPECT_EQ(Edit()->textCursor().selectionStart(), 0);
    QTest::keyClick(Edit(), Qt::Key_F3);
    EXPECT_EQ(Edit()->textCursor().selectionStart(), 8);
    EXPECT_EQ(Edit()->textCursor().selectedText(), QStringLiteral("abc"));
    QTest::keyClick(Edit(), Qt::Key_F3);
    EXPECT_EQ(Edit()->textCursor().selectionStart(), 16);
}

TEST_F(EditorFileTest, TheMenuHoldsEveryCommandWithItsKeys) {
    struct Item {
        const char* popup;
        const char* text;  // empty for a separator
        int id;
    };
    // Order matters, as the rows are compared one by one with the menus from left to right and top
    // to bottom. The part after the tab is the key text shown beside the item, and a separator is
    // expected to report id 0.
    const Item expected[] = {
        {"&File", "&New", 24329},
        {"&File", "&Open...", 24330},
        {"&File", "&Save", 24333},
        {"&File", "Save &As...", 24334},
        {"&File", "", 0},
        {"&File", "E&xit", 24340},
        {"&Edit", "&Undo\tAlt+BkSp", 24325},
        {"&Edit", "", 0},
        {"&Edit", "&Cut\tShift+Del", 24320},
        {"&Edit", "C&opy\tCtrl+Ins", 24321},
        {"&Edit", "&Paste\tShift+Ins", 24322},
        {"&Edit", "&Delete\tDel", 24323},
        {"&Edit", "C&lear All\tCtrl+Del", 24324},
        {"&Search", "&Find...", 24326},
        {"&Search", "&Replace...", 24327},
        {"&Search", "&Next\tF3", 24328},
        {"Fonts", "&Fonts...", 900},
    };
    TEditorWindow& window = Start();
    EXPECT_FALSE(window.windowIcon().isNull());
    std::vector<std::string> texts;
    std::vector<int> ids;
    for (QAction* top : window.menuBar()->actions()) {
        for (QAction* action : top->menu()->actions()) {
            // The popup's title is joined to the item's text, so an item that moves to another
            // menu fails even if its own text is unchanged.
            texts.push_back(top->text().toStdString() + "|" +
                            (action->isSeparator() ? "" : action->text().toStdString()));
            ids.push_back(platform::CommandIdOf(action));
        }
    }
    // The sizes must agree before the loop, which indexes the table by the number of items found
    // and would otherwise read past its end.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], std::string(expected[i].popup) + "|" + expected[i].text);
        EXPECT_EQ(ids[i], expected[i].id) << texts[i];
    }
}

TEST_F(EditorFileTest, TheAcceleratorsGiveTheirCommandsAndDelKeepsItsMeaning) {
    PutFile(Path("msg.txt"), "hello world");
    Start({QString::fromStdString(Path("msg.txt"))});
    // Puts the anchor at `from` and the caret at `to`; KeepAnchor is what turns the second move
    // into a selection.
    auto select = [&](int from, int to) {
        QTextCursor cursor = Edit()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        Edit()->setTextCursor(cursor);
    };
    // Emptied first, so that text left over from elsewhere cannot pass for the result of Ctrl+Ins.
    QApplication::clipboard()->clear();
    select(0, 5);
    QTest::keyClick(Edit(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    select(5, 11);
    QTest::keyClick(Edit(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), QStringLiteral("hello"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral(" world"));
    PlaceCaret(Edit(), 0);
    QTest::keyClick(Edit(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Shown(), QStringLiteral(" worldhello"));
    // Undo takes back the whole paste in one step, but not the cut before it, so "hello" comes
    // back without " world".
    QTest::keyClick(Edit(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(Shown(), QStringLiteral("hello"));
    PlaceCaret(Edit(), 0);
    QTest::keyClick(Edit(), Qt::Key_Delete);  // one character, as in any edit
    EXPECT_EQ(Shown(), QStringLiteral("ello"));
    QTest::keyClick(Edit(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Shown(), QString());
    // Brings back "ello" and not "hello": clearing all is an undo step apart from the single Del
    // before it.
    QTest::keyClick(Edit(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(Shown(), QStringLiteral("ello"));
}

// With no selection the Delete command leaves the text alone, unlike the Del key, which takes the
// next character. Positions 3 to 7 cover " two" with its space. Undo after Clear All gives "one",
// so the earlier deletion stays.
TEST_F(EditorFileTest, TheEditMenuDeletesTheSelectionAndClearsAll) {
    PutFile(Path("msg.txt"), "one two");
    TEditorWindow& window = Start({QString::fromStdString(Path("msg.txt"))});
    window.Command(platform::CM_EDITDELETE);  // no selection: nothing
    EXPECT_EQ(Shown(), QStringLiteral("one two"));
    QTextCursor cursor = Edit()->textCursor();
    cursor.setPosition(3);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    Edit()->setTextCursor(cursor);
    window.Command(platform::CM_EDITDELETE);
    EXPECT_EQ(Shown(), QStringLiteral("one"));
    window.Command(platform::CM_EDITCLEAR);
    EXPECT_EQ(Shown(), QString());
    window.Command(platform::CM_EDITUNDO);
    EXPECT_EQ(Shown(), QStringLiteral("one"));
}

TEST_F(EditorFileTest, TheFirstCommandLineWordIsTheFileAsSpeltOfAnyLength) {
    fs::create_directory("SEND");
    PutFile("SEND/QQ9ZZZ.TXT", "draft");
    // The name is relative and is kept as given, not made absolute. The words after it do not
    // become part of it.
    Start({QStringLiteral("SEND/QQ9ZZZ.TXT"), QStringLiteral("extra"), QStringLiteral("words")});
    EXPECT_EQ(app->FileName(), QStringLiteral("SEND/QQ9ZZZ.TXT"));
    EXPECT_EQ(Shown(), QStringLiteral("draft"));

    Start();
    EXPECT_TRUE(app->FileName().isEmpty());
    EXPECT_EQ(Shown(), QString());
    EXPECT_EQ(Window().windowTitle(), QStringLiteral("File Window - (Untitled)[*]"));
    EXPECT_TRUE(boxes.empty());

    // A path far beyond 79 characters, as the lister hands over from a deep station folder.
    std::string deep = Path("");
    while (deep.size() < 200) deep += "a-station-folder-level/";
    // Creates all the nested levels at once; the loop above adds them until the path has at least
    // 200 characters.
    fs::create_directories(deep);
    const std::string name = deep + "QQ9ZZZ.TXT";
    PutFile(name, "deep");
    Start({QString::fromStdString(name)});
    EXPECT_EQ(Shown(), QStringLiteral("deep"));
    EXPECT_TRUE(boxes.empty());

    // Another spelling names another file: no mapping to the existing one.
    Start({QStringLiteral("send\\qq9zzz.txt")});
    // On Linux the backslash is an ordinary character and case counts, so this is the name of a
    // single file that does not exist, not of the one in SEND. The box repeats it unchanged.
    EXPECT_EQ(Shown(), QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to read file \"send\\qq9zzz.txt\" from disk");
}

}  // namespace
