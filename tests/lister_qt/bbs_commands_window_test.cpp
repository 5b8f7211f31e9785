// The message commands from the "BBS List" window: the menu commands on the selected
// rows, the double click and Enter, KILLDIAL, the save dialog of Move, the reply while the
// compose dialog is still to come, and the desktop's BBSREADNOW on the bus.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "common/msg_counter.h"
#include "common/window_messages.h"
#include "lister/qt/compose_dialog.h"
#include "lister/qt/kill_dialog.h"
#include "lister/qt/lister_app.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/reader_window.h"
#include "platform/qt/widgets/common_dialogs.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "tests/lister/lister_command_fakes.h"
#include "tests/lister_qt/lister_qt_fixture.h"
#include "tests/support/mime_data.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::Record;
using Argv = std::vector<std::string>;

// Runs a BBSVIEW on its own, without frame or desktop. What the view would ask of them goes
// through BbsViewLinks, which the fixture fills with lambdas, so a test sees the view's requests
// in readNow and the programs it starts in spawns.
class BbsCommandsWindowTest : public qim::test::StationTest {
  protected:
    // The base set-up comes first because it prepares the settings that Write changes. With this
    // editor set, a message opened for reading shows up in spawns as a "viewer" command line.
    void SetUp() override {
        StationTest::SetUp();
        Write(Key::BbsReadEditor, "viewer");
    }
    void TearDown() override {
        // The hooks are global and may hold lambdas that refer to locals of the finished test
        // body, so they are cleared before anything else is taken down.
        platform::SetCommonDialogHooks({});
        StationTest::TearDown();
    }
    std::unique_ptr<BBSVIEW> Open() {
        // The last link answers that no send list is open, so a reply queued from this view has to
        // reach SEND/BBS.SND without one.
        auto view = std::make_unique<BBSVIEW>(
            Hosts(), BbsViewLinks{[] { return false; },
                                  [this](std::uint32_t wParam) { readNow.push_back(wParam); },
                                  [] { return static_cast<SNDVIEW*>(nullptr); }});
        view->resize(1000, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    static void Message(std::int32_t number, const std::string& text) {
        std::ofstream("BBS/" + std::to_string(number) + ".MSG", std::ios::binary) << text;
    }
    // Rows are list positions, newest message first, so row 0 is the last record of the index. The
    // old selection is dropped once, then each row is added to the new one.
    static void Select(BBSVIEW& view, std::initializer_list<int> rows) {
        view.List()->clearSelection();
        for (int row : rows)
            view.List()->selectionModel()->select(
                view.List()->ListModel()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads the index from disk, so it proves that a change was saved and not just displayed. The
    // letters are in file order, oldest first, which is the reverse of the list rows.
    static std::string Statuses() {
        std::string letters;
        for (const INDEXREC& record : qim::test::ReadIndex("BBS/BBS.RCV")) letters += record.Status;
        return letters;
    }

    std::vector<std::uint32_t> readNow;
    qim::test::SpawnRecorder spawns;
};

TEST_F(BbsCommandsWindowTest, KillAsksWithKillDialogAndKillAllTakesTheRest) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101, 'R'), Record(102, 'R'), Record(103, 'R')});
    for (int n : {101, 102, 103}) Message(n, "text\r\n");
    auto view = Open();
    Select(*view, {0, 1, 2});  // 103, 102, 101: newest first
    std::vector<std::string> questions;
    // Command does not return until the questions are answered, so the handler is set up before
    // it. The handler for the second question is likewise set up before the click that answers the
    // first, since that click lets the command go on to ask it.
    qim::test::OnNextDialog<KILLDIAL>([&](KILLDIAL* first) {
        questions.push_back(first->Question().toStdString());
        EXPECT_TRUE(first->KillAllEnabled());
        qim::test::OnNextDialog<KILLDIAL>([&](KILLDIAL* second) {
            questions.push_back(second->Question().toStdString());
            second->findChild<QPushButton*>("button103")->click();
        });
        first->findChild<QPushButton*>("button2")->click();
    });
    view->Command(CM_KILLMSG);
    EXPECT_EQ(questions, (std::vector<std::string>{"Kill 103.MSG ?", "Kill 102.MSG ?"}));
    // Message 103 was refused with button2 and keeps its 'R'. Button103 on the second question
    // kills 102 and also 101, which is never asked about. In file order, 101 to 103, that reads
    // "KKR".
    EXPECT_EQ(Statuses(), "KKR");
    EXPECT_TRUE(fs::exists("BBS/103.MSG"));
    EXPECT_FALSE(fs::exists("BBS/101.MSG"));
    // The killed rows show the killed image at once.
    const QVariant image = view->List()->ListModel()->index(2, 0).data(Qt::DecorationRole);
    EXPECT_FALSE(image.isNull());

    Select(*view, {0});
    bool single = true;
    qim::test::OnNextDialog<KILLDIAL>([&](KILLDIAL* dialog) {
        // With one row selected there is no rest to take, so Kill All must be disabled.
        single = !dialog->KillAllEnabled();
        dialog->findChild<QPushButton*>("button1")->click();
    });
    view->Command(CM_KILLMSG);
    EXPECT_TRUE(single);
    EXPECT_EQ(Statuses(), "KKK");
}

TEST_F(BbsCommandsWindowTest, DoubleClickAndEnterToggleOnceAndReadNewMessages) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1, ' '), Record(2, 'N')});
    Message(2, "hello\r\n");
    auto view = Open();
    TPaneListWindow* list = view->List();
    const QRect row1 = list->visualRect(list->ListModel()->index(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    // Row 1 is message 1, whose ' ' becomes 'G'. Had the click and the double click each toggled
    // it, the status would be back at ' ' and readNow would hold two entries.
    EXPECT_EQ(Statuses(), "GN");
    EXPECT_EQ(readNow, (std::vector<std::uint32_t>{READNOW_RESCAN}));

    list->setFocus();
    list->SelectRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    // Return on the same row toggles 'G' back to ' ', and that change is announced with a rescan
    // as well.
    EXPECT_EQ(Statuses(), " N");
    Select(*view, {0});
    QTest::keyClick(list, Qt::Key_Enter);
    // Message 2 is a new one, so the same key reads it instead of toggling it: the viewer is
    // started, 'N' becomes 'R', and the notice is READNOW_MAIL_SEEN rather than a rescan.
    EXPECT_EQ(Statuses(), " R");
    EXPECT_EQ(spawns.spawned, (std::vector<Argv>{{"viewer", "BBS/2.MSG"}}));
    EXPECT_EQ(readNow,
              (std::vector<std::uint32_t>{READNOW_RESCAN, READNOW_RESCAN, READNOW_MAIL_SEEN}));
}

TEST_F(BbsCommandsWindowTest, MoveSavesThroughTheSaveDialog) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(7, 'R')});
    Message(7, "keep me\r\n");
    std::vector<QStringList> filters;
    platform::CommonDialogHooks hooks;
    // Stands in for the user's choice in the save dialog and keeps the offered filters, which are
    // compared once the command is done.
    hooks.saveFile = [&](const platform::OpenFileRequest& request, const QString&) {
        filters.push_back(request.filters);
        return platform::OpenFileResult{QString::fromStdString(dir.path() + "/kept.txt"), 0};
    };
    platform::SetCommonDialogHooks(hooks);
    auto view = Open();
    Select(*view, {0});
    view->Command(CM_MOVEMSG);
    EXPECT_EQ(qim::test::Bytes("kept.txt"), "keep me\r\n");
    // Besides writing the copy, the command marks the record 'M' in the index.
    EXPECT_EQ(Statuses(), "M");
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], (QStringList{"All Files (*.*)", "Text Files (*.txt)"}));
}

TEST_F(BbsCommandsWindowTest, ReplyEditsTheQuotedDraftInTheComposeDialogAndQueuesIt) {
    INDEXREC original = Record(9, 'R', "QIM>Hello");
    // The trailing blank is deliberate: neither the dialog's address field nor the draft's file
    // name may keep it.
    SetField(original.From, "AB1CD ");
    qim::test::WriteIndex("BBS/BBS.RCV", {original});
    Message(9, "Hello\r\n");
    ASSERT_TRUE(EnsureMsgCounter(MSG_COUNTER_START_LISTER));
    auto view = Open();
    Select(*view, {0});
    qim::test::OnNextDialog<WRITEMESSAGEDIALOG>([](WRITEMESSAGEDIALOG* dialog) {
        EXPECT_EQ(dialog->Body()->toPlainText().toStdString(), ">Hello\n");
        EXPECT_EQ(platform::FindControl<QLineEdit>(dialog, 103)->text().toStdString(), "AB1CD");
        // The "QIM>" at the start of the original title is dropped before "RE:" is put in front.
        EXPECT_EQ(platform::FindControl<QLineEdit>(dialog, 105)->text().toStdString(), "RE:Hello");
        QTest::keyClicks(dialog->Body(), "Thanks");
        dialog->CmOk();
    });
    view->Command(CM_REPLYMSG);
    // The typed word lands before the quote because the cursor starts at the top of the body. The
    // dialog's "\n" is written to the file as "\r\n".
    EXPECT_EQ(qim::test::Bytes("SEND/AB1CD.TXT"), "Thanks>Hello\r\n");
    // The reply is edited in the dialog, so the configured "viewer" is not started for it.
    EXPECT_TRUE(spawns.spawned.empty());
    const auto queued = qim::test::ReadIndex("SEND/BBS.SND");
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].Number, 11);
    EXPECT_EQ(FieldText(queued[0].Title), "RE:Hello");
    EXPECT_EQ(readNow, (std::vector<std::uint32_t>{READNOW_RESCAN}));
}

// A folder stands where the message file should be: the reader pane, Read and Reply each
// take it for a missing message, and the window goes on.
TEST_F(BbsCommandsWindowTest, AMessageThatIsAFolderIsAMissingMessageAndTheListGoesOn) {
    Write(Key::BbsListKind, "1");  // the reader pane follows the selection
    INDEXREC original = Record(9, 'N', "Hello");
    SetField(original.From, "AB1CD");
    qim::test::WriteIndex("BBS/BBS.RCV", {original});
    fs::create_directory("BBS/9.MSG");
    auto view = Open();
    Select(*view, {0});
    EXPECT_TRUE(view->Reader()->toPlainText().isEmpty());
    view->Command(CM_READMSG);
    view->Command(CM_REPLYMSG);
    // Selecting the row leaves the pane empty without a box. The first box comes from Read and the
    // second from Reply, in the order of the commands.
    EXPECT_EQ(dialogs.shown, (std::vector<qim::test::Box>{
                                 {"That Message Doesn't Exist !", "QIMWIN", BoxIcon::Stop},
                                 {"Msg Not Exists !", "QIMBBS", BoxIcon::Stop}}));
    EXPECT_TRUE(spawns.spawned.empty());
    // A read that fails must not mark the message as read.
    EXPECT_EQ(Statuses(), "N");
    EXPECT_FALSE(fs::exists("SEND/AB1CD.TXT"));
    EXPECT_TRUE(view->isVisible());
}

TEST_F(BbsCommandsWindowTest, ReadingAPartShowsTheProgressBoxAndOpensTheFile) {
    const std::string data = dir.path() + "/desktop";
    qim::test::WriteMimeData(data + "/mime");
    // Both XDG variables point at the test's own MIME data, so the machine's installed types
    // cannot change how the file is opened. The string is declared first because the variables are
    // set from its c_str().
    const qim::test::ScopedEnv desktop(
        {{"XDG_DATA_HOME", data.c_str()}, {"XDG_DATA_DIRS", data.c_str()}});
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(5, 'N', "QIM#a.txt")});
    Message(5, "\nQIMWINFILE 1 1 a.txt UNKNOWN 4 0 00000004 >>>>\rdata");
    auto view = Open();
    // Fetched before the command because the view owns the box and only hides it afterwards; its
    // title and text can still be read then.
    Prepare4SendDialog* box = view->PartProgressBox();
    Select(*view, {0});
    view->Command(CM_READMSG);
    EXPECT_EQ(box->windowTitle().toStdString(), "Preparing Message");
    // The text is filled from the message's QIMWINFILE line: "1 1" gives "Part 1 Of 1", followed
    // by the file name and the UNKNOWN program.
    EXPECT_EQ(box->Text().toStdString(),
              "Part 1 Of 1 For a.txt\n Need To Run UNKNOWN\nFilelength 0 ");
    EXPECT_FALSE(box->isVisible());
    const std::string file = platform::MapPath("BBS\\FILES\\a.txt");
    EXPECT_EQ(qim::test::Bytes(file), "data");
    EXPECT_EQ(spawns.spawned, (std::vector<Argv>{{"xdg-open", fs::absolute(file).string()}}));
    // A message carrying a file ends as 'F', not as the 'R' of a plain text that was read.
    EXPECT_EQ(Statuses(), "F");
}

// Uses the complete lister, so a command travels from the frame through the desktop to the view
// and the view's notice reaches a real bus object instead of a lambda.
class BbsCommandsDesktopTest : public qim::test::StationTest {
  protected:
    qim::test::DeliveringBus bus;
};

TEST_F(BbsCommandsDesktopTest, GetFromTheFramePostsOnTheBusAndTheSendListIsTheOneOpen) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1, ' ')});
    auto lister = std::make_unique<TQIMWINBBS>(settings, bus, &dialogs, &clock);
    lister->InitMainWindow(false);
    lister->InitInstance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lister->Frame()));
    BBSVIEW* view = lister->Desktop()->BbsView();
    // The frame passes list commands to the active child window, so "BBS List" has to be active
    // for CM_GETMSG to arrive.
    lister->Desktop()->setActiveSubWindow(lister->Desktop()->BbsChild());
    view->List()->SelectRow(0);
    // Starting up posts on the bus too; clearing it leaves just what the command sends.
    bus.posts.clear();
    EXPECT_TRUE(lister->Frame()->Command(CM_GETMSG));
    EXPECT_EQ(bus.posts, (std::vector<qim::test::FakeBus::Posted>{{"BBSREADNOW", 0, 0}}));
    EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV")[0].Status, 'G');

    // Queued work goes to the "Send List" open now: none while it is closed, the new one
    // once it is opened again.
    EXPECT_EQ(view->SendList(), lister->Desktop()->SendView());
    lister->Desktop()->SendChild()->close();
    // Closing the window only schedules its deletion. Until the deferred delete is carried out the
    // old send view still exists, and SendList could not be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->SendList(), nullptr);
    EXPECT_TRUE(lister->Frame()->Command(CM_SENDLIST));
    ASSERT_NE(lister->Desktop()->SendView(), nullptr);
    EXPECT_EQ(view->SendList(), lister->Desktop()->SendView());
    lister->Frame()->close();
}

}  // namespace
