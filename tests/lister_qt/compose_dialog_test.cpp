/*
 * Drives the compose dialog through its widgets, menu commands and OK, then compares the draft
 * file byte by byte and looks at the path and header it was given. The dialog works on the
 * caller's own objects: New and Save As change the draft path in place, and OK fills the header.
 * Message boxes are collected in platformBoxes or answered by a callback queued beforehand, and
 * file pickers are replaced by hooks, so nothing waits for a user.
 */
#include "lister/qt/compose_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <fstream>

#include "common/record_bytes.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace {

using namespace qim;
using qim::test::Bytes;
using qim::test::OnNextDialog;

class ComposeDialogTest : public qim::test::StationTest {
  protected:
    void TearDown() override {
        // The hooks are set through a free function and not on the dialog, so one left behind
        // would answer the file picker of a later test.
        platform::SetCommonDialogHooks({});
        StationTest::TearDown();
    }
    // A missing control is reported with its id, but the null pointer is still returned because a
    // fatal assertion cannot leave a function that returns a value. The callers dereference the
    // result at once.
    template <typename T>
    static T* Control(const QWidget* dialog, int id) {
        T* control = platform::FindControl<T>(dialog, id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Shows the dialog as the caller's modal run would.
    static void Show(WRITEMESSAGEDIALOG& dialog) {
        // show() returns straight away where a modal run would block, which lets the test go on
        // typing. The assertion below leaves only this helper, not the calling test.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Joins each box as "text | caption", so one comparison covers the wording, the caption, the
    // number of boxes and their order.
    static std::vector<std::string> Texts(const std::vector<qim::test::Box>& boxes) {
        std::vector<std::string> texts;
        for (const auto& box : boxes) texts.push_back(box.text + " | " + box.caption);
        return texts;
    }

    // Passed to the dialog, which writes its changes back here, so both members have to outlive
    // it. The path has a DOS backslash, while the tests read the same file back as "SEND/11.TXT".
    std::string draft = "SEND\\11.TXT";
    OUTHEADER header;
};

TEST_F(ComposeDialogTest, OpensPrivateWithConversionOnTheHeaderAndTheMenu) {
    SetField(header.To, "AB1CD");
    // This value is not shown to the user: box 104 is expected to open empty.
    SetField(header.AtBbs, " BLANK");
    SetField(header.Title, "RE:Hello");
    WRITEMESSAGEDIALOG dialog(nullptr, draft, header, false);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Write Message");
    EXPECT_TRUE(Control<QRadioButton>(&dialog, 114)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(&dialog, 115)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(&dialog, 146)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(&dialog, 103)->text().toStdString(), "AB1CD");
    EXPECT_EQ(Control<QLineEdit>(&dialog, 104)->text().toStdString(), "");
    EXPECT_EQ(Control<QLineEdit>(&dialog, 105)->text().toStdString(), "RE:Hello");
    EXPECT_EQ(Control<QLabel>(&dialog, 1000)->text().toStdString(), "SEND\\11.TXT");

    std::vector<std::string> items;
    // Flattens the menu bar into one list: a popup gives its title, an item its text and command
    // id, a separator "-". A moved, renamed or renumbered item therefore fails the comparison.
    for (QAction* popup : dialog.MenuBar()->actions()) {
        items.push_back(popup->text().toStdString());
        for (QAction* item : popup->menu()->actions())
            items.push_back(item->isSeparator()
                                ? "-"
                                : item->text().toStdString() + " " +
                                      std::to_string(item->property("commandId").toInt()));
    }
    EXPECT_EQ(items,
              (std::vector<std::string>{
                  "&File", "&New 24331", "&Open... 24332", "&Save 24333", "Save &As... 24334",
                  "&Edit", "&Undo\tCtrl+Z 24321", "-", "&Cut\tCtrl+X 24322", "C&opy\tCtrl+C 24323",
                  "&Paste\tCtrl+V 24324", "&Delete\tDel 24325", "C&lear All\tCtrl+Del 24326"}));

    // The header has already filled this box, so it is emptied first. Key clicks pass through the
    // field's input handling as real typing does: "qq9zzz-1" ends up as "QQ9ZZZ", in capitals and
    // without the last two characters.
    auto* to = Control<QLineEdit>(&dialog, 103);
    to->clear();
    QTest::keyClicks(to, "qq9zzz-1");
    EXPECT_EQ(to->text().toStdString(), "QQ9ZZZ");
}

TEST_F(ComposeDialogTest, OkSavesWhatWasTypedInTheChosenCharacterSet) {
    for (const bool convert : {true, false}) {
        // Clears what the first round stored, so the second cannot pass on old values. The draft
        // file of the first round does stay on disk, and the bytes expected below show that a
        // dialog opened with false does not load it.
        header = {};
        WRITEMESSAGEDIALOG dialog(nullptr, draft, header, false);
        Show(dialog);
        Control<QCheckBox>(&dialog, 146)->setChecked(convert);
        QTest::keyClicks(Control<QLineEdit>(&dialog, 103), "ab1cd");
        QTest::keyClicks(Control<QLineEdit>(&dialog, 104), "qq9bbs");
        Control<QLineEdit>(&dialog, 105)->setText(QString::fromUtf8("Caf\u00e9"));
        Control<QRadioButton>(&dialog, 115)->setChecked(true);
        QTest::keyClicks(dialog.Body(), "ab");
        QTest::keyClick(dialog.Body(), Qt::Key_Return);
        QTest::keyClicks(dialog.Body(), "c");
        // Inserted as text because the accented letter is the one whose byte depends on the
        // conversion box; plain ASCII would look the same both ways.
        dialog.Body()->insertPlainText(QString::fromUtf8("\u00e9"));
        dialog.CmOk();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Return is written as CR LF. With conversion on, the accented e is stored as the DOS byte
        // 0x82, with it off as the Windows byte 0xE9.
        EXPECT_EQ(Bytes("SEND/11.TXT"), convert ? "ab\r\nc\x82" : "ab\r\nc\xE9");
        EXPECT_EQ(header.Type, 'B');
        EXPECT_EQ(FieldText(header.To), "AB1CD");
        EXPECT_EQ(FieldText(header.AtBbs), "QQ9BBS");
        // The title is in the DOS character set in both rounds: the conversion box governs the
        // body, not the header.
        EXPECT_EQ(FieldText(header.Title), "Caf\x82");
    }
}

TEST_F(ComposeDialogTest, AReplyOpensOnItsDraftAndARefusedOpenKeepsTheText) {
    // In the DOS character set 0x81 is u umlaut and 0xE1 is sharp s. The literal is split after
    // \xE1 because the following "e" is a hex digit and would be read as part of the escape. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // dialog reads it.
    std::ofstream("SEND/AB1CD.TXT", std::ios::binary) << ">Gr\x81\xE1"
                                                         "e\r\n>line 2\r\n";
    std::ofstream("SEND/EMPTY.TXT", std::ios::binary);
    // 65536 bytes is one more than an unsigned 16-bit count can hold.
    std::ofstream("SEND/BIG.TXT", std::ios::binary) << std::string(65536, 'x');
    draft = "SEND\\AB1CD.TXT";
    WRITEMESSAGEDIALOG dialog(nullptr, draft, header, true);
    Show(dialog);
    EXPECT_EQ(dialog.Body()->toPlainText().toStdString(), ">Gr\u00fc\u00dfe\n>line 2\n");
    for (const char* path : {"SEND/EMPTY.TXT", "SEND/BIG.TXT"}) {
        // Each round compares the whole list of boxes, so the box of the round before has to go.
        platformBoxes.clear();
        platform::CommonDialogHooks hooks;
        hooks.openFile = [path](const platform::OpenFileRequest&) {
            return platform::OpenFileResult{QString::fromUtf8(path), 0};
        };
        platform::SetCommonDialogHooks(hooks);
        dialog.Command(CM_FILEOPEN);
        EXPECT_EQ(Texts(platformBoxes),
                  (std::vector<std::string>{"Unable to read file \"" + std::string(path) +
                                            "\" from disk | QIMBBS"}));
        // A refused file must leave both the text and the path alone; otherwise a later save could
        // put the reply into the wrong file.
        EXPECT_EQ(dialog.Body()->toPlainText().toStdString(), ">Gr\u00fc\u00dfe\n>line 2\n");
        EXPECT_EQ(draft, "SEND\\AB1CD.TXT");
    }
}

TEST_F(ComposeDialogTest, NewAsksBeforeAndOkOnTheUntitledDraftStaysOpenUntilSaveAs) {
    WRITEMESSAGEDIALOG dialog(nullptr, draft, header, false);
    Show(dialog);
    QTest::keyClicks(Control<QLineEdit>(&dialog, 103), "AB1CD");
    QTest::keyClicks(dialog.Body(), "text");
    std::string asked;
    // Queued before the command, because the question is modal and the command does not return
    // until it is answered. Cancel must leave the text as it was.
    OnNextDialog<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->text().toStdString() + " | " + box->windowTitle().toStdString();
        box->button(QMessageBox::Cancel)->click();
    });
    dialog.Command(CM_FILENEW);
    EXPECT_EQ(asked, "File \"SEND\\11.TXT\" has changed.  Save? | File Changed");
    EXPECT_EQ(dialog.Body()->toPlainText().toStdString(), "text");

    // No drops the text without saving and goes on to the untitled state, where the caller's path
    // is an empty string.
    OnNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    dialog.Command(CM_FILENEW);
    EXPECT_EQ(dialog.Body()->toPlainText().toStdString(), "");
    EXPECT_EQ(Control<QLabel>(&dialog, 1000)->text().toStdString(), "Msg Contents (Untitled)");
    EXPECT_EQ(draft, "");

    QTest::keyClicks(dialog.Body(), "body");
    // With no path the save fails and two boxes follow in this order, the file error first and
    // then the dialog's own. The dialog stays open, so the text is not lost.
    dialog.CmOk();
    EXPECT_EQ(Texts(platformBoxes),
              (std::vector<std::string>{"Unable to write file \"\" to disk | QIMBBS",
                                        "Problem Writing File ! | QIMWIN"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    platform::CommonDialogHooks hooks;
    hooks.saveFile = [](const platform::OpenFileRequest& request, const QString& initial) {
        EXPECT_EQ(request.filters, DraftFileFilters());
        EXPECT_EQ(initial.toStdString(), "");  // the untitled draft
        return platform::OpenFileResult{QStringLiteral("SEND/MINE.TXT"), 0};
    };
    platform::SetCommonDialogHooks(hooks);
    dialog.Command(CM_FILESAVEAS);
    EXPECT_EQ(draft, "SEND/MINE.TXT");
    // Save As has put a usable path into the draft, so the same OK that failed above is now
    // accepted.
    dialog.CmOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Bytes("SEND/MINE.TXT"), "body");
}

TEST_F(ComposeDialogTest, DeleteEmptiesEverythingAndClearAllOnlyTheSelection) {
    WRITEMESSAGEDIALOG dialog(nullptr, draft, header, false);
    QPlainTextEdit* body = dialog.Body();
    // Setting the text this way also resets the undo history, so the undo at the end can only
    // reach edits made by the commands.
    body->setPlainText(QStringLiteral("abcd"));
    QTextCursor cursor = body->textCursor();
    cursor.setPosition(1);
    // Keeping the anchor at 1 while moving to 3 selects "bc", which leaves "ad" once it is
    // cleared.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    body->setTextCursor(cursor);
    dialog.Command(CM_EDITCLEAR);
    EXPECT_EQ(body->toPlainText().toStdString(), "ad");
    // Nothing is selected any more, so the same command has to change nothing.
    dialog.Command(CM_EDITCLEAR);
    EXPECT_EQ(body->toPlainText().toStdString(), "ad");
    dialog.Command(CM_EDITDELETE);
    EXPECT_EQ(body->toPlainText().toStdString(), "");
    // One undo brings back "ad", so emptying the text has to be a single undoable edit and not a
    // fresh setPlainText.
    dialog.Command(CM_EDITUNDO);
    EXPECT_EQ(body->toPlainText().toStdString(), "ad");
}

TEST_F(ComposeDialogTest, TheFrameAndTheEditorFollowTheSize) {
    WRITEMESSAGEDIALOG dialog(nullptr, draft, header, false);
    Show(dialog);
    auto* frame = Control<QFrame>(&dialog, 1001);
    for (const QSize size : {QSize(700, 520), QSize(430, 360)}) {
        dialog.resize(size);
        QCoreApplication::processEvents();
        const QWidget* client = frame->parentWidget();
        // Sizes are taken from the frame's parent and not from the dialog. With a parent 700 wide
        // the frame is 680 and the editor 674; the editor's height is what remains below the
        // frame, less 26, and its corner stays at 8, 146.
        EXPECT_EQ(frame->width(), client->width() - 20);
        EXPECT_EQ(dialog.Body()->width(), client->width() - 26);
        EXPECT_EQ(dialog.Body()->height(), client->height() - (frame->y() + frame->height()) - 26);
        EXPECT_EQ(dialog.Body()->pos(), QPoint(8, 146));
    }
}

}  // namespace
