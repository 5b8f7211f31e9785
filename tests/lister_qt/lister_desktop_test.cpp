/*
 * Drives the complete lister, from start to close, against a recording bus and files in the
 * station's folder. Start builds frame, desktop and the two child windows; the tests then send
 * menu commands through the frame or deliver the forwarder's messages on the bus, and look at the
 * models, the reader, the index files or the saved settings. The forwarder's messages say only
 * that a file changed, so a test writes the file first and delivers the message afterwards. Close
 * ends a session, and what it saved is either read directly or seen in the next Start.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>

#include "common/window_messages.h"
#include "lister/qt/about_dialog.h"
#include "lister/qt/lister_app.h"
#include "lister/qt/message_list_model.h"
#include "lister/qt/pane_list_window.h"
#include "lister/qt/reader_window.h"
#include "platform/profile.h"
#include "platform/qt/widgets/splash_window.h"
#include "tests/lister_qt/lister_qt_fixture.h"

namespace {

using namespace qim;
using qim::test::ColumnTexts;
using qim::test::Record;
using Texts = std::vector<std::string>;

// Holds the bus as a member, so it outlives any lister a test creates and keeps collecting posts
// when one test starts several listers in turn.
class ListerDesktopTest : public qim::test::StationTest {
  protected:
    // Makes both start calls in their fixed order, passing false so that no splash window appears,
    // then waits for the frame and lets pending events run. The windows have their final states
    // when it returns.
    std::unique_ptr<TQIMWINBBS> Start() {
        auto lister = std::make_unique<TQIMWINBBS>(settings, bus, &dialogs, &clock);
        lister->InitMainWindow(false);
        lister->InitInstance();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lister->Frame()));
        QCoreApplication::processEvents();
        return lister;
    }
    // Closes the frame first, as a user would, and then destroys the lister. It takes the pointer
    // by reference and leaves it empty, so the test can assign the result of another Start to it.
    static void Close(std::unique_ptr<TQIMWINBBS>& lister) {
        lister->Frame()->close();
        lister.reset();
    }
    std::string Ini(std::string_view section, std::string_view key) {
        return platform::GetPrivateProfileString(section, key, "<none>", 300, settings.iniPath());
    }
    // Valid only while "BBS List" is open: BbsView() is null once that window is deleted. A
    // reference kept by a test ends with the window too.
    static MessageListModel& Model(TQIMWINBBS& lister) {
        return *lister.Desktop()->BbsView()->List()->ListModel();
    }

    qim::test::DeliveringBus bus;
};

TEST_F(ListerDesktopTest, AFirstStartAsksForTheForwarderAndSavesNormalStates) {
    auto lister = Start();
    // The whole list of posts is compared, so asking for the forwarder must be the one thing a
    // start sends.
    EXPECT_EQ(bus.posts, (std::vector<qim::test::FakeBus::Posted>{{"ISQIMFWDACTIVE", 0, 0}}));
    for (std::string_view name : {BBSLISTUPDATE, SEPTAWIN, YESQIMFWD, BBSREADNOW, ISQIMFWDACTIVE})
        EXPECT_NE(std::find(bus.names.begin(), bus.names.end(), name), bus.names.end()) << name;
    BBSDSKTP* desktop = lister->Desktop();
    ASSERT_EQ(desktop->subWindowList().size(), 2);
    EXPECT_EQ(desktop->currentSubWindow(), desktop->BbsChild());
    EXPECT_EQ(desktop->BbsChild()->windowTitle().toStdString(), "BBS List");
    EXPECT_EQ(desktop->SendChild()->windowTitle().toStdString(), "Send List");
    EXPECT_EQ(lister->Frame()->windowTitle().toStdString(), "QIMBBS");
    Close(lister);
    // State 1 is a normal window. CMDSHOW0 belongs to "Send List" and CMDSHOW1 to "BBS List", and
    // ACTIVE holds the digit of the active one.
    EXPECT_EQ(Ini("WINDOWBBS", "CMDSHOW"), "1");
    EXPECT_EQ(Ini("WINDOWBBS", "CMDSHOW0"), "1");
    EXPECT_EQ(Ini("WINDOWBBS", "CMDSHOW1"), "1");
    EXPECT_EQ(Ini("WINDOWBBS", "ACTIVE"), "1");
}

// Both windows in view at the first start, "Send List" not under "BBS List", and each wide
// enough for its columns at their default widths.
TEST_F(ListerDesktopTest, AFirstStartCascadesBothWindowsWithTheirColumnsWhole) {
    auto lister = Start();
    BBSDSKTP* desktop = lister->Desktop();
    QMdiSubWindow* bbs = desktop->BbsChild();
    QMdiSubWindow* send = desktop->SendChild();
    ASSERT_TRUE(bbs->isVisible());
    ASSERT_TRUE(send->isVisible());
    EXPECT_FALSE(bbs->isMinimized() || bbs->isMaximized());
    EXPECT_FALSE(send->isMinimized() || send->isMaximized());
    // Cascaded: the active "BBS List" below and to the right of "Send List", whose title
    // bar stays in view.
    EXPECT_GT(bbs->y(), send->y());
    EXPECT_GT(bbs->x(), send->x());
    for (QMdiSubWindow* child : {bbs, send}) {
        SCOPED_TRACE(child->windowTitle().toStdString());
        for (const QTableView* table : child->findChildren<QTableView*>()) {
            // The header's length is the sum of its column widths. A viewport at least that wide
            // shows every column without scrolling sideways.
            EXPECT_GE(table->viewport()->width(), table->horizontalHeader()->length());
        }
    }
    // The frame grew for them, as far as the screen allows.
    const QRect screen = lister->Frame()->screen()->availableGeometry();
    EXPECT_LE(lister->Frame()->frameGeometry().width(), screen.width());
}

TEST_F(ListerDesktopTest, TheSplashShowsTheStationsPictureOrOursWithItsSound) {
    const auto splashes = [] {
        std::vector<platform::SplashWindow*> found;
        // Top-level widgets include hidden ones, so the visibility check is needed for a
        // clicked-away splash to drop out of the result.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* splash = qobject_cast<platform::SplashWindow*>(window);
                splash && splash->isVisible())
                found.push_back(splash);
        return found;
    };
    // The first pass finds no qimbbs.sys and gets the built-in 400 x 300 picture. The second pass
    // writes a 200 x 100 one, and the splash takes that size.
    for (const bool own : {false, true}) {
        if (own) {
            QImage picture(200, 100, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            // The format is named because Qt cannot tell it from the suffix ".sys".
            ASSERT_TRUE(picture.save(QStringLiteral("qimbbs.sys"), "BMP"));
        }
        TQIMWINBBS lister(settings, bus, &dialogs, &clock);
        lister.InitMainWindow(true);
        const std::vector<platform::SplashWindow*> shown = splashes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->size(), own ? QSize(200, 100) : QSize(400, 300));
        EXPECT_EQ(shown[0]->TimeoutMs(), 5000);
        QTest::mouseClick(shown[0], Qt::LeftButton);  // a click closes it
        EXPECT_TRUE(splashes().empty());
    }
    // One entry for each pass: the sound does not depend on whose picture is shown.
    EXPECT_EQ(platformSounds, (Texts{"qim.syw", "qim.syw"}));
}

TEST_F(ListerDesktopTest, TheShowStatesComeBackAtTheNextStart) {
    auto lister = Start();
    lister->Desktop()->BbsChild()->showMinimized();
    // Activating the other child after minimising this one makes the saved ACTIVE differ from the
    // state of a first start, so the next start has something to restore.
    lister->Desktop()->setActiveSubWindow(lister->Desktop()->SendChild());
    Close(lister);
    // Minimised is saved as 2, and maximised, further down, as 3.
    EXPECT_EQ(Ini("WINDOWBBS", "CMDSHOW1"), "2");
    EXPECT_EQ(Ini("WINDOWBBS", "CMDSHOW0"), "1");
    EXPECT_EQ(Ini("WINDOWBBS", "ACTIVE"), "0");
    lister = Start();
    EXPECT_EQ(lister->Desktop()->currentSubWindow(), lister->Desktop()->SendChild());
    EXPECT_TRUE(lister->Desktop()->BbsChild()->isMinimized());

    // A maximised child stays maximised when it is the one shown last.
    lister->Desktop()->setActiveSubWindow(lister->Desktop()->BbsChild());
    // Maximised after it was activated, so that it is both the active and the last shown child
    // when the session closes.
    lister->Desktop()->BbsChild()->showMaximized();
    Close(lister);
    EXPECT_EQ(Ini("WINDOWBBS", "CMDSHOW1"), "3");
    EXPECT_EQ(Ini("WINDOWBBS", "ACTIVE"), "1");
    lister = Start();
    EXPECT_EQ(lister->Desktop()->currentSubWindow(), lister->Desktop()->BbsChild());
    EXPECT_TRUE(lister->Desktop()->BbsChild()->isMaximized());
}

TEST_F(ListerDesktopTest, ListUpdatesFromTheForwarder) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(101), Record(102), Record(103)});
    auto lister = Start();
    MessageListModel& model = Model(*lister);
    EXPECT_EQ(ColumnTexts(model), (Texts{"     103", "     102", "     101"}));
    lister->Desktop()->BbsView()->List()->SelectRow(1);  // message 102

    // The records must be in the file before the update is delivered, because the message carries
    // none of them and the list reads them from disk.
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(104), Record(105), Record(106)});
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_NEW, 0);
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(ColumnTexts(model)[0], "     106");
    // The message selected before stays selected.
    const std::vector<int> selected = lister->Desktop()->BbsView()->List()->GetSelection();
    ASSERT_EQ(selected.size(), 1u);
    // The selection belongs to the message, not to the row number: three newer rows push 102 from
    // row 1 down to row 4.
    EXPECT_EQ(ColumnTexts(model)[static_cast<std::size_t>(selected[0])], "     102");
    // The same notice again with nothing appended must not add the rows a second time.
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_NEW, 0);
    EXPECT_EQ(model.rowCount(), 6);
    bus.Deliver(BBSLISTUPDATE, 2, 104);
    EXPECT_EQ(model.rowCount(), 6);

    // Created after the appends, so it counts only the signals of the single-message update that
    // follows.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    INDEXREC got = Record(104, MSG_STATUS_NEW);
    qim::test::WriteIndex("BBS/BBS.RCV",
                          {Record(101), Record(102), Record(103), got, Record(105), Record(106)});
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_MSG, 104);
    ASSERT_EQ(changed.count(), 1);
    // With 106 on top, 104 is in row 2. One signal means that this row alone was refreshed, not
    // the whole list.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_FALSE(model.index(2, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());

    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_SEND, 42);  // the send list re-reads its file
    bus.Deliver(SEPTAWIN, 0, 0);
    EXPECT_EQ(model.rowCount(), 6);
}

// The forwarder marks a message received while its row is selected: an owner-drawn list
// shows it then, as a new selection would; a change of another row leaves the reader.
TEST_F(ListerDesktopTest, TheReaderFollowsTheSelectedRowsRecordWhenTheForwarderChangesIt) {
    // One row per combination: the reader pane on with the selected message changed, the pane on
    // with another message changed, and the pane off. Only the first opens the text and, by
    // showing it, turns 'N' into the read status on disk.
    struct Case {
        const char* listKind;
        std::int32_t changed;  // the message whose record the forwarder rewrites
        const char* readerFile;
        char status;  // of message 8 after the update
    } cases[] = {
        {"1", 8, "bbs\\8.msg", MSG_STATUS_READ},
        {"1", 7, "", MSG_STATUS_NEW},
        {"0", 8, "", MSG_STATUS_NEW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listKind) + " " + std::to_string(c.changed));
        Write(Key::BbsListKind, c.listKind);
        // The file is left over from the previous pass. If it stayed, selecting the row would show
        // it at once and the check for an empty reader would fail.
        std::filesystem::remove("BBS/8.MSG");
        qim::test::WriteIndex("BBS/BBS.RCV", {Record(7, 'N'), Record(8, 'C')});
        auto lister = Start();
        BBSVIEW* view = lister->Desktop()->BbsView();
        // Row 0 is message 8 because the newest comes first. Its file does not exist yet, so the
        // reader has nothing to open.
        view->List()->SelectRow(0);  // message 8, asked for and not yet here
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->Reader()->FileName().isEmpty());

        // The text has to be in place before the update is delivered, since the update is what
        // makes the reader look for it again.
        std::ofstream("BBS/8.MSG", std::ios::binary) << "Arrived\r\n";
        qim::test::WriteIndex("BBS/BBS.RCV", {Record(7, c.changed == 7 ? 'R' : 'N'),
                                              Record(8, c.changed == 8 ? 'N' : 'C')});
        bus.Deliver(BBSLISTUPDATE, LISTUPDATE_MSG, c.changed);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->Reader()->FileName().toStdString(), c.readerFile);
        // The text must be there exactly when a file name is expected; an empty readerFile turns
        // the comparison into "must not start with it".
        EXPECT_EQ(view->Reader()->toPlainText().startsWith(QStringLiteral("Arrived")),
                  *c.readerFile != '\0');
        if (c.changed == 8) {
            EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV")[1].Status, c.status);
        }
        Close(lister);
    }
}

TEST_F(ListerDesktopTest, NewRowsWaitWhileAFolderIsShown) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1, 'G'), Record(2, ' ')});
    auto lister = Start();
    BBSVIEW* view = lister->Desktop()->BbsView();
    // The two records have the statuses 'G' and ' ', so the folder is empty before the update and
    // any row seen later could only come from the update.
    view->ShowFolder(3);  // "Received Msgs": none of them
    EXPECT_EQ(Model(*lister).rowCount(), 0);
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(3, 'N')});
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_NEW, 3);
    EXPECT_EQ(Model(*lister).rowCount(), 0);
    view->ShowFolder(0);
    // Going back to folder 0 shows all three records, so the update held back earlier is not lost.
    EXPECT_EQ(Model(*lister).rowCount(), 3);
}

// Prepares an index of 900 records, more than the 800 that a trim at close leaves. The untouched
// bytes are kept in whole, so the tests that expect no trim can compare the complete file and not
// just its record count.
class TrimAtCloseTest : public ListerDesktopTest {
  protected:
    void SetUp() override {
        ListerDesktopTest::SetUp();
        std::vector<INDEXREC> records;
        for (int i = 0; i < 900; ++i) records.push_back(Record(i + 1));
        qim::test::WriteIndex("BBS/BBS.RCV", records);
        whole = qim::test::Bytes("BBS/BBS.RCV");
    }
    std::string whole;
};

// The bus delivers only what a test hands it, so the question posted at the start stays unanswered
// and the lister takes it that no forwarder runs.
TEST_F(TrimAtCloseTest, WithoutAForwarderTheIndexIsTrimmed) {
    auto lister = Start();
    Close(lister);
    EXPECT_EQ(qim::test::ReadIndex("BBS/BBS.RCV").size(), 800u);
}

TEST_F(TrimAtCloseTest, AForwarderThatAnsweredOrReportedKeepsTheIndex) {
    // Either message alone is enough to show that a forwarder is there. Each pass uses a new
    // lister, so the first message cannot count for the second pass, and the unchanged index still
    // has its 900 records.
    for (std::string_view message : {YESQIMFWD, BBSLISTUPDATE}) {
        auto lister = Start();
        bus.Deliver(message, LISTUPDATE_NEW, 0);
        Close(lister);
        EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), whole) << message;
    }
}

TEST_F(TrimAtCloseTest, ANegativeActiveLeavesTheIndexAsItWas) {
    // Written before the start. No forwarder answers here either, so this setting is all that
    // separates the case from the one that trims.
    Write(Key::BbsActive, "-1");
    auto lister = Start();
    Close(lister);
    EXPECT_EQ(qim::test::Bytes("BBS/BBS.RCV"), whole);
}

TEST_F(ListerDesktopTest, TheListCommandsBringAWindowUpOrMakeItAnew) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1)});
    auto lister = Start();
    BBSDSKTP* desktop = lister->Desktop();
    desktop->setActiveSubWindow(desktop->SendChild());
    EXPECT_TRUE(lister->Frame()->Command(CM_BBSLIST));
    // The existing window is brought up: there are still two children, not three.
    EXPECT_EQ(desktop->subWindowList().size(), 2);
    EXPECT_EQ(desktop->currentSubWindow(), desktop->BbsChild());

    desktop->BbsChild()->close();
    QCoreApplication::processEvents();
    // processEvents alone does not carry out deferred deletes posted at this level of the event
    // loop, so they are sent explicitly. Without that, BbsView() would still return the closed
    // view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(desktop->BbsView(), nullptr);
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_NEW, 0);  // no list to reach: nothing happens
    EXPECT_TRUE(lister->Frame()->Command(CM_BBSLIST));
    ASSERT_NE(desktop->BbsView(), nullptr);
    EXPECT_EQ(desktop->subWindowList().size(), 2);
    qim::test::AppendIndex("BBS/BBS.RCV", {Record(2)});
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_NEW, 0);
    // The new window read one record when it opened and took the second from the update, so it is
    // connected to the bus like the first one.
    EXPECT_EQ(Model(*lister).rowCount(), 2);
}

// The menus, the tool bar, the accelerators and the status bar of the frame.
TEST_F(ListerDesktopTest, TheFrameCarriesMenu100TheToolbarAndTheStatusField) {
    auto lister = Start();
    TDMyFrame* frame = lister->Frame();
    Texts popups;
    for (QAction* action : frame->menuBar()->actions())
        popups.push_back(action->text().toStdString());
    EXPECT_EQ(popups, (Texts{"&File", "F&onts", "&Actions", "&View", "&Window", "&Help"}));

    std::vector<int> buttons;
    // A separator has no command and counts as 0, which is how kToolbarButtons lists it too, so
    // the comparison covers the grouping as well as the order.
    for (QAction* action : frame->ToolBar()->actions())
        buttons.push_back(action->isSeparator() ? 0 : platform::CommandIdOf(action));
    EXPECT_EQ(buttons, std::vector<int>(std::begin(kToolbarButtons), std::end(kToolbarButtons)));
    EXPECT_EQ(frame->ToolBar()->windowTitle().toStdString(), "QIMBBS");
    const QAction* search = platform::FindCommandAction(frame->ToolBar(), CM_SEARCHLIST);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->statusTip().toStdString(), "Search Msg List");
    EXPECT_EQ(search->toolTip().toStdString(), "Search Msg List");
    EXPECT_FALSE(search->icon().isNull());

    Texts keys;
    // The accelerators are found by their object name. Two keys may share one command, as Alt+G
    // and Ins do with 1103, and each has an action of its own.
    for (QAction* action : frame->findChildren<QAction*>("accelerator"))
        keys.push_back(action->shortcut().toString().toStdString() + "=" +
                       std::to_string(platform::CommandIdOf(action)));
    EXPECT_EQ(keys, (Texts{"Alt+R=1102", "Alt+G=1103", "Ins=1103", "Alt+K=1105", "Del=1105",
                           "Alt+M=1110", "Alt+S=1108"}));

    StatusField* field = frame->Status();
    EXPECT_EQ(field->text().toStdString(), "BBS Idle");
    // A minimum, not an exact width, because the average character width depends on the font in
    // use.
    EXPECT_GE(field->width(), field->fontMetrics().averageCharWidth() * 20);
}

TEST_F(ListerDesktopTest, ACommandIsEnabledWhenTheRouteToItHandlesIt) {
    qim::test::WriteIndex("BBS/BBS.RCV", {Record(1)});
    auto lister = Start();
    TDMyFrame* frame = lister->Frame();
    // Commands handled by the frame or the desktop itself, so they must stay enabled whichever
    // child is active; they are checked again after the switch to "Send List".
    const std::vector<int> always = {
        CM_ABOUT,   CM_SENDLIST,     CM_BBSLIST,    CM_EXIT,          CM_TOOLBAR,    CM_STATUSBAR,
        CM_CASCADE, CM_TILEVERTICAL, CM_PROPERTIES, CM_FONTSELECTION, CM_HELPTOPICS, CM_WHATSTHIS};
    const std::vector<int> bbsList = {CM_SEARCHLIST, CM_NEWFOLDER, CM_COLUMNS,
                                      CM_READMSG,    CM_GETMSG,    CM_KILLMSG,
                                      CM_MOVEMSG,    CM_REPLYMSG,  CM_DECODE7PLUS};
    // The send list's own commands reach it only while it is the active window.
    const std::vector<int> none = {CM_SENDFILE, CM_WRITEMSG};
    for (int id : always) EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;
    for (int id : bbsList) EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;
    for (int id : none) EXPECT_FALSE(frame->IsCommandEnabled(id)) << id;
    // Sending a disabled command is harmless: nothing on the route takes it and Command reports
    // false.
    EXPECT_FALSE(frame->Command(CM_SENDFILE));

    // From here the route leads through "Send List", so the commands that only "BBS List" handles
    // must turn disabled.
    lister->Desktop()->setActiveSubWindow(lister->Desktop()->SendChild());
    QCoreApplication::processEvents();
    for (int id : bbsList) {
        if (id == CM_READMSG || id == CM_KILLMSG) continue;  // the send list has them too
        EXPECT_FALSE(frame->IsCommandEnabled(id)) << id;
    }
    for (int id : always) EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;
    // The send list's commands, with or without a row.
    for (int id : {CM_WRITEMSG, CM_SENDFILE, CM_READMSG, CM_KILLMSG})
        EXPECT_TRUE(frame->IsCommandEnabled(id)) << id;
}

TEST_F(ListerDesktopTest, EveryAboutCommandOpensOneMoreBox) {
    auto lister = Start();
    EXPECT_TRUE(lister->Frame()->Command(CM_ABOUT));
    EXPECT_TRUE(lister->Frame()->Command(CM_ABOUT));
    // The boxes are children of the desktop. They are not modal, so the first Command returns with
    // its box open and the second adds another instead of reusing it.
    QList<ABOUTDIAL*> boxes = lister->Desktop()->findChildren<ABOUTDIAL*>();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_FALSE(boxes[0]->isModal());
}

TEST_F(ListerDesktopTest, TheSendListShowsTheQueuedMessagesNewestFirst) {
    qim::test::WriteIndex("SEND/BBS.SND", {Record(41, 'B'), Record(42, 'A')});
    auto lister = Start();
    SendListModel* model = lister->Desktop()->SendView()->Model();
    // The file holds 41 before 42 and the model shows them in reverse. Numbers are padded on the
    // left to eight characters.
    EXPECT_EQ(ColumnTexts(*model), (Texts{"      42", "      41"}));
    EXPECT_EQ(ColumnTexts(*model, 2)[0], "Msg 42");
    qim::test::AppendIndex("SEND/BBS.SND", {Record(43, 'A')});
    bus.Deliver(BBSLISTUPDATE, LISTUPDATE_SEND, 43);
    // LISTUPDATE_SEND makes the send list read its file again, and the appended record comes out
    // on top.
    EXPECT_EQ(ColumnTexts(*model)[0], "      43");
}

}  // namespace
