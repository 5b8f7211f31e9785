// The frame: menus 100 and 101 with every item and id, the tool bar, the status bar, the
// commands reaching the forwarder, the about box, help, and the registered messages.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>

#include "common/window_messages.h"
#include "forwarder/qt/about_dialog.h"
#include "forwarder/qt/find_port.h"
#include "forwarder/qt/fwd_resources.h"
#include "forwarder/qt/tterm.h"
#include "platform/profile.h"
#include "platform/qt/widgets/dialog_controls.h"
#include "platform/qt/widgets/help_window.h"
#include "platform/qt/widgets/status_gadgets.h"
#include "tests/forwarder_qt/widgets_test_env.h"

namespace qim::test {
namespace {

// A menu as lines: "text id" for items, "-" for separators, "[text]" for popups.
std::vector<std::string> Items(const QList<QAction*>& actions) {
    // Recursion handles popups: each level puts two spaces before the lines of the one below, so
    // depth shows as indentation and a misplaced item changes its line.
    std::vector<std::string> lines;
    for (QAction* action : actions) {
        // Tested first, since a separator has no popup and would otherwise be listed as an item
        // with an id.
        if (action->isSeparator()) {
            lines.push_back("-");
        } else if (action->menu() != nullptr) {
            lines.push_back("[" + action->text().toStdString() + "]");
            for (const std::string& inner : Items(action->menu()->actions())) {
                lines.push_back("  " + inner);
            }
        } else {
            // An action without a command id is listed with 0, which makes foreign actions easy to
            // filter out.
            lines.push_back(action->text().toStdString() + " " +
                            std::to_string(platform::CommandIdOf(action)));
        }
    }
    return lines;
}

TEST(FrameTest, MenuBarHoldsEveryItem) {
    ProgramFixture f;
    f.Start();
    // The maximised pane's caption follows the frame's, as in every MDI frame.
    EXPECT_TRUE(f.Frame().windowTitle().startsWith("QIMFWD"))
        << f.Frame().windowTitle().toStdString();
    // The ampersands are part of the text, so a changed shortcut letter fails here too. The number
    // after each text is the command id.
    const std::vector<std::string> expected{"[&File]",
                                            "  &Properties 1204",
                                            "  Print 24337",
                                            "  -",
                                            "  E&xit 24310",
                                            "[F&onts]",
                                            "  &Fonts Selection 625",
                                            "[&Actions]",
                                            "  &Zap Bbs Now 1201",
                                            "  &Connect Bbs Now 1202",
                                            "  &Disconnect Bbs Now 1203",
                                            "  -",
                                            "  &MHeard List 1206",
                                            "  &Beacon TX 1205",
                                            "[&View]",
                                            "  &Toolbar 32041",
                                            "  &Statusbar 32040",
                                            "[&Window]",
                                            "  &Cascade 24361",
                                            "  &Tile Vertically 24362",
                                            "  &Tile Horizontal 24363",
                                            "  Arrange &Icons 24364",
                                            "[&Help]",
                                            "  &Help Topics 901",
                                            "  &What's This? 902",
                                            "  -",
                                            "  &About 900"};
    std::vector<std::string> shown = Items(f.Frame().menuBar()->actions());
    // A maximised pane lends the menu bar its window buttons; they are no menu items.
    std::erase_if(shown, [](const std::string& line) { return line == " 0"; });
    EXPECT_EQ(shown, expected);
    // "What's This?" has no handler and is greyed, as every command without one.
    EXPECT_FALSE(f.Frame().IsCommandEnabled(902));
    // The state is checked on the command and on the menu's own action, since the action has to be
    // brought into line with the command.
    EXPECT_FALSE(platform::FindCommandAction(f.Frame().menuBar(), 902)->isEnabled());
    EXPECT_TRUE(platform::FindCommandAction(f.Frame().menuBar(), 1204)->isEnabled());
}

TEST(FrameTest, ClientContextMenu) {
    ProgramFixture f;
    f.Start();
    ASSERT_NE(f.Client().ContextMenu(), nullptr);
    EXPECT_EQ(
        Items(f.Client().ContextMenu()->actions()),
        (std::vector<std::string>{"&Zap BBS 1201", "&Connect Now 1202", "&Disconnect Now 1203", "-",
                                  "&MHeard List 1206", "&Beacon TX 1205"}));
    // The clock is moved on first, so the time expected below cannot be one already set at start.
    f.clock.now += 100;
    // Triggering the action takes the same way as a click, through the command id to the session.
    platform::FindCommandAction(f.Client().ContextMenu(), 1202)->trigger();
    EXPECT_EQ(f.Session().NextConnect, f.clock.now + FWD_CONNECT_NOW_S);
}

TEST(FrameTest, ToolBarButtonsHintsAndFontBoxes) {
    ProgramFixture f;
    f.Start();
    QToolBar* bar = f.Frame().ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->windowTitle(), "QIMFWD");
    // The bar is named after the id of View > Toolbar, the command that shows and hides it.
    EXPECT_EQ(bar->objectName(), "32041");
    EXPECT_EQ(f.Frame().toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_TRUE(bar->isMovable());
    EXPECT_EQ(bar->font().pointSize(), 10);
    std::vector<std::string> order;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            // Commands are known by their id; an entry without one is a widget placed in the bar,
            // such as the face and size boxes.
            order.push_back("-");
        } else if (platform::CommandIdOf(action) != 0) {
            order.push_back(std::to_string(platform::CommandIdOf(action)));
            // The first size the icon holds is read, so a picture of another size is caught before
            // any scaling.
            const QSize size = action->icon().availableSizes().value(0);
            EXPECT_EQ(size, QSize(20, 20)) << order.back();
        } else {
            order.push_back("box");
        }
    }
    // The two separators side by side before the first box belong to the layout, so they are
    // counted as they stand.
    EXPECT_EQ(order, (std::vector<std::string>{"1204", "24337", "-", "1201", "1202", "1203", "-",
                                               "1206", "1205", "-", "-", "box", "-", "box"}));
    QAction* zap = platform::FindCommandAction(bar, 1201);
    // The status tip goes to the status bar, the tool tip to the pointer; the two are separate
    // texts and differ here in case.
    EXPECT_EQ(zap->statusTip(), "ZAP BBS NOW");
    EXPECT_EQ(zap->toolTip(), "Zap BBS Now");
    EXPECT_EQ(platform::FindCommandAction(bar, 1202)->statusTip(),
              "Connect With Your Local BBS Now");
    EXPECT_EQ(platform::FindCommandAction(bar, 1203)->toolTip(), "Disconnect Now");
    EXPECT_EQ(platform::FindCommandAction(bar, 1204)->toolTip(), "properties");
    EXPECT_EQ(f.Frame().FontNameCombo()->width(), 180);
    EXPECT_EQ(f.Frame().FontSizeCombo()->width(), 50);

    f.clock.now += 50;
    zap->trigger();
    // Zap acts by moving the next sync to FWD_ZAP_S seconds from now; nothing is synced inside the
    // click.
    EXPECT_EQ(f.Session().NextSync, f.clock.now + FWD_ZAP_S);
    // Just one update is posted, with both parameters zero.
    EXPECT_EQ(f.bus.PostsOf(BBSLISTUPDATE),
              (std::vector<FakeBus::Posted>{{"BBSLISTUPDATE", 0, 0}}));

    // View > Toolbar hides and shows the bar, and the item says so.
    QAction* item = platform::FindCommandAction(f.Frame().menuBar(), 32041);
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    // Visibility and check mark are tested together, because a bar hidden without clearing the
    // mark would need two clicks to come back.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(bar->isVisible());
    platform::FindCommandAction(f.Frame().menuBar(), 32040)->trigger();
    EXPECT_FALSE(f.Frame().statusBar()->isVisible());
}

TEST(FrameTest, StatusBarGadgets) {
    ProgramFixture f;
    // With no engine the start ends in a known idle state, which the pictures and the text below
    // rely on.
    f.dde.engineRunning = false;
    f.Start();
    platform::BitmapGadget* connection = f.Frame().ConnectionIndicator();
    platform::BitmapGadget* mail = f.Frame().MailIndicator();
    EXPECT_EQ(connection->property("id").toInt(), 3001);
    EXPECT_EQ(mail->property("id").toInt(), 3000);
    EXPECT_EQ(connection->ImageCount(), 2);
    EXPECT_EQ(mail->ImageCount(), 3);
    EXPECT_EQ(connection->size(), QSize(60, 30));
    // Picture 1 is the one shown without a connection; the call with 0 below switches to the
    // other.
    EXPECT_EQ(connection->SelectedImage(), 1);
    EXPECT_EQ(mail->SelectedImage(), MAIL_NONE);
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS OFF:No RadioPorts");
    f.Client().SetStatusText("BBS Idle");
    f.Client().SetConnectionIndicator(0);
    f.Client().SetMailIndicator(MAIL_NEW);
    EXPECT_EQ(connection->SelectedImage(), 0);
    EXPECT_EQ(mail->SelectedImage(), MAIL_NEW);
    // The status text holds 35 characters.
    const QFontMetrics metrics(f.Frame().StatusText()->font());
    // The width is measured in the label's own font, so the check holds whatever font the system
    // supplies.
    EXPECT_GE(f.Frame().StatusText()->width(), metrics.horizontalAdvance(QString(35, 'n')));

    // BBSREADNOW 1 from the lister: the mail was seen.
    f.bus.Deliver(BBSREADNOW, READNOW_MAIL_SEEN, 0);
    EXPECT_EQ(mail->SelectedImage(), MAIL_NONE);
}

TEST(FrameTest, RegisteredMessages) {
    ProgramFixture f;
    f.Start();
    // Once at start, for a lister that asked before we were there.
    EXPECT_EQ(f.bus.PostsOf(YESQIMFWD), (std::vector<FakeBus::Posted>{{"YESQIMFWD", 0, 0}}));
    f.bus.Deliver(ISQIMFWDACTIVE, 0, 0);
    // The reply adds a second post to the one made at start.
    EXPECT_EQ(f.bus.PostsOf(YESQIMFWD).size(), 2u);
    f.clock.now += 1000;
    f.bus.Deliver(BBSREADNOW, READNOW_RESCAN, 0);
    // A rescan request puts the next connection 60 seconds ahead of the current time instead of
    // connecting at once.
    EXPECT_EQ(f.Session().NextConnect, f.clock.now + 60);
    const std::int64_t next = f.Session().NextConnect;
    // A value other than the two used here has to be ignored, so the time noted before is compared
    // again afterwards.
    f.bus.Deliver(BBSREADNOW, 2, 0);  // changes nothing
    EXPECT_EQ(f.Session().NextConnect, next);
}

TEST(FrameTest, AboutBoxClosesItselfAfterItsDelay) {
    ProgramFixture f;
    f.Start();
    f.Frame().Command(900);
    // A QPointer turns null when the box is deleted, so the wait below can look at it without
    // touching a freed object.
    QPointer<ABOUTDIAL> about = f.Client().About();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->DelayMs(), 15000);
    EXPECT_TRUE(about->TimerRunning());
    // The box must not be modal, or the command would not return while it is open and the test
    // would stop here.
    EXPECT_FALSE(about->isModal());
    EXPECT_TRUE(about->isVisible());
    struct Line {
        int id;
        const char* text;
    } lines[] = {{101, "QIMFWD"}, {102, "VER 95.15"}};
    for (Line line : lines) {
        EXPECT_EQ(platform::FindControl<QLabel>(about, line.id)->text(), line.text);
    }
    // These labels only have to exist; their texts are not checked.
    for (int id = 103; id <= 105; ++id)
        EXPECT_NE(platform::FindControl<QLabel>(about, id), nullptr);
    platform::FindControl<QPushButton>(about, 1)->click();  // OK
    // Closing may delete the box or just hide it, and may take a turn of the event loop, so either
    // outcome is waited for.
    EXPECT_TRUE(WaitFor([&] { return about.isNull() || !about->isVisible(); }));

    f.Client().ShowAbout(0);  // a delay of nothing closes it at once
    QPointer<ABOUTDIAL> quick = f.Client().About();
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(WaitFor([&] { return quick.isNull() || !quick->isVisible(); }));
}

TEST(FrameTest, HelpOpensAtTheContents) {
    ProgramFixture f;
    f.Start();
    f.Frame().Command(901);
    // The help window is a child of the client, which is how it is found and why a second one
    // would be counted below.
    platform::HelpWindow* help = f.Client().findChild<platform::HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->HelpFile().endsWith("QIMFWD.HLP"));
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Contents"));
    EXPECT_EQ(help->windowTitle(), "QIMFWD Help");
    f.Frame().Command(901);  // the same window again
    // Asking again reuses the open window; one window for each call would pile up under the
    // client.
    EXPECT_EQ(f.Client().findChildren<platform::HelpWindow*>().size(), 1);
}

TEST(FrameTest, WindowArrangements) {
    ProgramFixture f;
    // The reply gives the number of ports, then their names, which become the captions of the
    // panes.
    f.dde.portReply = "3;A;B;C";
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    f.Start();
    const auto& windows = f.Client().PaneWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[1]->windowTitle(), "B");
    // Only the relation of the first two windows is checked, as exact places depend on the size of
    // the frame: equal tops and growing left edges mean side by side.
    f.Frame().Command(24362);  // side by side
    EXPECT_EQ(windows[0]->geometry().top(), windows[1]->geometry().top());
    EXPECT_LT(windows[0]->geometry().left(), windows[1]->geometry().left());
    f.Frame().Command(24363);  // one above the other
    EXPECT_EQ(windows[0]->geometry().left(), windows[1]->geometry().left());
    EXPECT_LT(windows[0]->geometry().top(), windows[1]->geometry().top());
    // Cascaded, the window on top comes last, in front: the title bars of the others stay
    // in view above it.
    f.Client().setActiveSubWindow(windows[0]);
    f.Frame().Command(24361);
    for (QMdiSubWindow* behind : {windows[1], windows[2]}) {
        EXPECT_LT(behind->geometry().top(), windows[0]->geometry().top());
        EXPECT_LT(behind->geometry().left(), windows[0]->geometry().left());
    }
    windows[2]->showMinimized();
    f.Frame().Command(24364);
    EXPECT_TRUE(windows[2]->isMinimized());
    // The icon's lower edge has to lie in the last 40 pixels of the viewport, which leaves room
    // for differences in icon height and style.
    EXPECT_GT(windows[2]->geometry().bottom(), f.Client().viewport()->height() - 40);
}

TEST(FrameTest, ActionCommandsReachTheSession) {
    ProgramFixture f;
    f.dde.portReply = "2;PORT A;PORT B";
    f.Start();
    auto& s = f.Session();
    // The state is set by hand, as no connection is made here; the disconnect command needs a
    // session to end.
    s.State = FWD_STATE_SESSION;
    f.Frame().Command(1203);
    EXPECT_EQ(s.Step, FWD_STEP_FINISH);
    // Back to idle, so the commands below do not meet a half-finished session.
    s.State = FWD_STATE_IDLE;

    // MHeard with one pane for two ports asks for the port.
    f.host.portChoice = 1;  // not used: the window's own picker runs
    // The command further down does not return until the picker closes, so the choice is queued
    // first and runs inside the picker's own event loop.
    QTimer::singleShot(0, [] {
        auto* picker = qobject_cast<FINDPORT*>(QApplication::activeModalWidget());
        // A failure here leaves only the lambda, not the test.
        ASSERT_NE(picker, nullptr);
        // Rows count from 0, so row 1 is PORT B, and the record sent must carry port 1.
        picker->List()->setCurrentRow(1);
        picker->CmOk();
    });
    // Records from the start and the disconnect are cleared, so that the single one expected below
    // is the request itself.
    f.dde.pokes.clear();
    f.Frame().Command(1206);
    const std::vector<ENGINEREC> records = f.dde.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Port, 1);

    // A relative path: the beacon text is looked for in the current folder. It has to be written
    // and closed before the command reads it.
    std::FILE* beacon = std::fopen("BEACON.TXT", "wb");
    std::fputs("QQ9ZZZ mail station\r\n", beacon);
    std::fclose(beacon);
    f.dde.pokes.clear();
    f.Frame().Command(1205);
    ASSERT_EQ(f.dde.Records().size(), 1u);
    // The beacon goes out as one unproto record, a kind apart from connected data, so it needs no
    // session.
    EXPECT_EQ(f.dde.Records()[0].Kind, ENGREC_UNPROTO);
}

}  // namespace
}  // namespace qim::test
