// The forwarder's start and close: the station folder it makes, the first schedule, a
// start without a packet engine, the timer, the sounds, and the placements kept across
// a close and a new start.
#include <QDeadlineTimer>
#include <QMdiSubWindow>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "common/index_file.h"
#include "common/msg_counter.h"
#include "common/qt/property_page.h"
#include "forwarder/fwd_texts.h"
#include "forwarder/qt/fwd_window_texts.h"
#include "forwarder/qt/tterm.h"
#include "platform/dos_path.h"
#include "platform/profile.h"
#include "platform/qt/dbus_dde_client.h"
#include "platform/qt/widgets/window_placement.h"
#include "tests/forwarder_qt/widgets_test_env.h"

namespace qim::test {
namespace {

// An index that does not open fails the test here. A header that cannot be read comes back as -1,
// so the caller's comparison fails as well.
std::int32_t IndexHeader(std::string_view path) {
    IndexFile index;
    EXPECT_TRUE(index.Open(path));
    return index.ReadHeader().value_or(-1);
}

// Nothing is put in the folder beforehand, so whatever is found after Start was made by the start
// itself.
TEST(StartupTest, FirstStartInAnEmptyFolder) {
    ProgramFixture f;
    f.Start();
    for (const char* folder : {"BBS", "SEND", "BBS/FILES"}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    // The program's own calls take DOS paths with backslashes, while the std::filesystem checks
    // above need forward slashes.
    EXPECT_EQ(IndexHeader("BBS\\BBS.RCV"), 10);
    EXPECT_EQ(IndexHeader("SEND\\BBS.SND"), 10);
    EXPECT_EQ(ReadMsgCounter(), 1);
    // The clock is moved by hand, so due times can be compared exactly, in seconds from the start.
    EXPECT_EQ(f.Session().NextSync, f.clock.now + 60);
    // With nothing waiting to be sent the first connect is 20000 seconds away; the next test shows
    // 60 when a message waits.
    EXPECT_EQ(f.Session().NextConnect, f.clock.now + 20000);
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS Idle");
    EXPECT_EQ(Seen().sounds, std::vector<std::string>{"welc.wav"});
    // Milliseconds of real time, unlike the due times above, which follow the test's clock.
    EXPECT_EQ(f.Client().Timer().interval(), 300);
    EXPECT_TRUE(f.Client().Timer().isActive());
    EXPECT_EQ(f.Client().Timer().property("id").toInt(), 251);
    f.Close();
    EXPECT_EQ(Seen().sounds, (std::vector<std::string>{"welc.wav", "bye.wav"}));
    EXPECT_NE(platform::GetPrivateProfileString("WINDOW", "PLACE", "", 300, f.IniPath()), "");
}

// Covers what an earlier run can leave behind: an outgoing message and a message counter, the
// latter against the MID setting.
TEST(StartupTest, WaitingWorkAndMid) {
    ProgramFixture f;
    std::filesystem::create_directories("SEND");
    // This one file makes SendsPending 1 and brings the first connect forward from 20000 seconds
    // to 60.
    std::ofstream("SEND/7.OUT") << "x";
    platform::WritePrivateProfileString("BBS", "MID", "500", f.IniPath());
    {
        // The counter file is four bytes, lowest first, so 20, 0, 0, 0 reads as 20. The enclosing
        // braces close the stream, which puts the bytes on disk before Start reads them.
        std::ofstream counter("SEND/QIMFWD.NUM", std::ios::binary);
        const char twenty[4] = {20, 0, 0, 0};
        counter.write(twenty, 4);
    }
    f.Start();
    EXPECT_EQ(f.Session().NextConnect, f.clock.now + 60);
    EXPECT_EQ(f.Session().SendsPending, 1);
    // MID is a lower bound: it lifts the stored 20 to 500, but the 800 written below is above it
    // and stays.
    EXPECT_EQ(ReadMsgCounter(), 500);
    f.Close();
    ASSERT_TRUE(WriteMsgCounter(800));
    f.Start();
    EXPECT_EQ(ReadMsgCounter(), 800);
}

TEST(StartupTest, WithoutEngineEightBoxesAndIdleMode) {
    ProgramFixture f;
    // Used in place of the fixture's fake client, which is why the program is built by hand here
    // instead of through Start.
    platform::DbusDdeClient dde;  // a private bus without any engine on it
    // Clears what earlier tests left in the shared witness.
    Seen() = Witness{};
    f.program =
        std::make_unique<TQIMFWDBBS>(FwdServices{dde, f.bus, f.clock, f.host, f.IniPath()}, false);
    f.program->InitInstance();
    Settle();
    // The order counts too: box i is compared with text i.
    const std::vector<std::string_view> expected{
        text::kNoMonitorConv, text::kNoMonitorAdvise, text::kNoRegister,     text::kNoDataConv,
        text::kNoDataAdvise,  text::kNoMyCall,        text::kNoStatusAdvise, text::kNoHeardAdvise};
    // Eight failures and the closing port notice make nine. The assertion also keeps the indexing
    // below within the list.
    ASSERT_EQ(f.host.boxes.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(f.host.boxes[i], (Box{std::string(expected[i]), "QIMFWD Mailrun", BoxIcon::Stop}))
            << i;
    }
    EXPECT_EQ(f.host.boxes.back(),
              (Box{std::string(text::kPortReset), "QIMFWD Mailrun", BoxIcon::Information}));
    EXPECT_FALSE(f.host.quitRequested);
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS OFF:No RadioPorts");
    EXPECT_EQ(f.Session().BbsEnabled, 0);
    ASSERT_EQ(f.Client().PaneWindows().size(), 1u);
    EXPECT_EQ(f.Client().PaneWindows()[0]->windowTitle(), "ALL Ports");
    EXPECT_TRUE(f.Client().PaneWindows()[0]->isMaximized());

    // No synchronisation request, connection or session step, however long it runs.
    for (int i = 0; i < 5; ++i) {
        // A single step of 30000 seconds already passes both the 60 of the first synchronisation
        // and the 20000 of the first connect, so each tick would find work due if the session were
        // enabled.
        f.clock.now += 30000;
        f.Client().TimerTick();
    }
    EXPECT_EQ(f.Session().State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS OFF:No RadioPorts");
    // Menus, panes and the settings sheet still work.
    f.Client().PaneList().front()->AddText("still here\r");
    EXPECT_TRUE(f.Client().PaneList().front()->toPlainText().contains("still here"));
    auto sheet = f.Client().MakePropertySheet();
    sheet->Open();
    EXPECT_TRUE(sheet->SelectPage(2));
    sheet->PressCancel();
    // Freed before the close, so that the sheet does not outlive the window that made it.
    sheet.reset();
    // The client was declared after the fixture and is destroyed first, so the program has to be
    // closed while the client still exists.
    f.Close();
}

// Every file and folder below the current one: its size, last write and bytes.
std::map<std::string, std::string> FolderState() {
    // Keyed by path, so two states are equal only if the same entries exist with the same times
    // and contents.
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        // With the write time included, a file rewritten with the very same bytes still counts as
        // changed.
        std::string what = std::to_string(entry.last_write_time().time_since_epoch().count()) + " ";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            what += std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            what += "folder";
        }
        state[entry.path().string()] = what;
    }
    return state;
}

TEST(StartupTest, ASecondForwarderInTheFolderChangesNothingAndEnds) {
    ProgramFixture f;
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // the child process starts.
    std::ofstream(f.IniPath()) << "[PACKET]\nMYCALL=QQ9ZZZ\n";
    // The real program, as the first in the folder; without an engine on the test's bus it
    // waits in its first box, holding the folder.
    QProcess first;
    first.setWorkingDirectory(QString::fromStdString(f.dir.path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child keeps the rest of this process's environment; the offscreen platform lets it run
    // without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(QIMFWD_EXE), {});
    ASSERT_TRUE(first.waitForStarted());
    // One limit of 30 seconds covers both waits: for the counter file and for the folder to
    // settle.
    QDeadlineTimer deadline(30000);
    while (!platform::FileExists("SEND\\QIMFWD.NUM") && !deadline.hasExpired()) QThread::msleep(20);
    ASSERT_TRUE(platform::FileExists("SEND\\QIMFWD.NUM"));
    // Settled: the same for half a second.
    std::map<std::string, std::string> before = FolderState();
    // Each round compares with the state half a second earlier. The break skips the step
    // expression, but the two states are equal then, so before holds the settled one either way.
    for (std::map<std::string, std::string> now; !deadline.hasExpired(); before = now) {
        QThread::msleep(500);
        now = FolderState();
        if (now == before) break;
    }
    // If the first program had ended, it would no longer hold the folder and the refusal below
    // would prove nothing.
    ASSERT_EQ(first.state(), QProcess::Running);

    Seen() = Witness{};
    // The fixture's fake client is enough for a full start, as the end of this test shows, so the
    // refusal here comes from the folder being held.
    f.program = std::make_unique<TQIMFWDBBS>(
        FwdServices{f.dde, f.bus, f.clock, f.host, f.IniPath()}, false);
    EXPECT_FALSE(f.program->InitInstance());
    EXPECT_EQ(
        f.host.boxes,
        (std::vector<Box>{{std::string(text::kAlreadyRunning), "QIMFWD Mailrun", BoxIcon::Stop}}));
    // Asked of the program itself, since no frame is made when InitInstance refuses.
    EXPECT_EQ(f.program->Frame(), nullptr);
    EXPECT_TRUE(Seen().sounds.empty());
    // Destroyed before the comparison, so that anything written on the way out would show up too.
    f.program.reset();
    EXPECT_EQ(FolderState(), before);

    // Killed, the first leaves no lock behind.
    first.kill();
    // The kill is only a request; the new start must wait until the process is really gone.
    ASSERT_TRUE(first.waitForFinished());
    // The host still lists the refusal box, which would spoil the check for an empty list.
    f.host.boxes.clear();
    f.Start();
    ASSERT_NE(f.program->Frame(), nullptr);
    EXPECT_TRUE(f.host.boxes.empty());
    EXPECT_TRUE(f.Client().Timer().isActive());
    f.Close();
}

TEST(StartupTest, SinglePanePlacementRoundTrip) {
    ProgramFixture f;
    f.Start();
    // Made normal first, so that the rectangle set next is the one kept as the normal rectangle.
    f.Frame().showNormal();
    f.Frame().setGeometry(40, 50, 700, 480);
    Settle();
    f.Close();
    const std::string place =
        platform::GetPrivateProfileString("WINDOW", "PLACE", "", 300, f.IniPath());
    // The last four numbers are edges, not a size: left 40, top 50, right 40 + 700 = 740, bottom
    // 50 + 480 = 530. The second number is 1 for a normal frame and 3 for a maximised one.
    EXPECT_EQ(place, "0,1,-1,-1,-1,-1,40,50,740,530");
    f.Start();
    EXPECT_EQ(f.Frame().geometry(), QRect(40, 50, 700, 480));
    EXPECT_TRUE(f.Client().PaneWindows()[0]->isMaximized());
}

// Three numbers hold no rectangle, so the start must still show a frame of usable size.
TEST(StartupTest, PlacementWithFewerThanTenNumbersIsLeftAlone) {
    ProgramFixture f;
    platform::WritePrivateProfileString("WINDOW", "PLACE", "0,1,2", f.IniPath());
    f.Start();
    EXPECT_TRUE(f.Frame().isVisible());
    EXPECT_FALSE(f.Frame().geometry().isEmpty());
}

TEST(StartupTest, PanePerPortPlacementRoundTrip) {
    ProgramFixture f;
    f.dde.portReply = "2;PORT A;PORT B";
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    f.Start();
    // These windows belong to this run. After the close and the new start the list has to be
    // fetched again.
    const auto& windows = f.Client().PaneWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0]->windowTitle(), "PORT A");
    // Without stored rectangles the children keep their cascaded ones.
    EXPECT_FALSE(windows[0]->geometry().isEmpty());
    EXPECT_GT(windows[1]->geometry().width(), 100);
    // The session finds a pane by port number, so its order must match the client's list.
    EXPECT_EQ(f.Session().Panes[1], f.Client().PaneList()[1]);
    windows[0]->setGeometry(10, 20, 300, 200);
    windows[1]->setGeometry(320, 20, 280, 210);
    f.Client().setActiveSubWindow(windows[1]);
    Settle();
    f.Close();
    const Settings ini = f.Ini();
    // Counted from 0, so 1 is PORT B.
    EXPECT_EQ(ini.Number(Key::WindowActive), 1);
    EXPECT_EQ(ini.IndexedNumber(Key::WindowShow, 0), 1);
    EXPECT_EQ(ini.IndexedNumber(Key::WindowRestoreL, 1), 320);
    EXPECT_EQ(ini.IndexedNumber(Key::WindowRestoreT, 1), 20);
    // Stored as an edge: 320 + 280 = 600, and below it 20 + 210 = 230.
    EXPECT_EQ(ini.IndexedNumber(Key::WindowRestoreR, 1), 600);
    EXPECT_EQ(ini.IndexedNumber(Key::WindowRestoreB, 1), 230);

    f.Start();
    const auto& again = f.Client().PaneWindows();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(again[1]->geometry(), QRect(320, 20, 280, 210));
    EXPECT_EQ(f.Client().activeSubWindow(), again[1]);
    // MHeard takes the active pane's port.
    f.dde.pokes.clear();
    f.Frame().Command(1206);
    ASSERT_EQ(f.dde.Records().size(), 1u);
    EXPECT_EQ(f.dde.Records()[0].Port, 1);
}

// The whole layout a user leaves: the frame where it was, each port's pane at its place,
// a minimised one minimised again with its rectangle kept, the active one active.
TEST(StartupTest, CloseAndStartAgainKeepsTheFrameAndThePaneLayout) {
    ProgramFixture f;
    f.dde.portReply = "3;PORT A;PORT B;PORT C";
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    f.Start();
    f.Frame().showNormal();
    f.Frame().setGeometry(60, 40, 820, 560);
    const auto& windows = f.Client().PaneWindows();
    ASSERT_EQ(windows.size(), 3u);
    const QRect rects[] = {{0, 0, 380, 240}, {390, 0, 300, 200}, {0, 250, 500, 220}};
    for (std::size_t i = 0; i < 3; ++i) windows[i]->setGeometry(rects[i]);
    // Minimised after its rectangle is set, so there is a normal rectangle to keep.
    windows[1]->showMinimized();
    // Comes after the minimising, which can itself change the active window.
    f.Client().setActiveSubWindow(windows[2]);
    Settle();
    f.Close();

    // The second round starts from what the first round's close saved, so a close that stored a
    // minimised pane's icon size, for example, would be caught there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);  // and once more: a start that changed nothing keeps it all
        f.Start();
        EXPECT_EQ(f.Frame().geometry(), QRect(60, 40, 820, 560));
        const auto& again = f.Client().PaneWindows();
        ASSERT_EQ(again.size(), 3u);
        EXPECT_EQ(again[0]->geometry(), rects[0]);
        EXPECT_TRUE(again[1]->isMinimized());
        // For a minimised window geometry gives the small title bar, so the kept rectangle is
        // asked for separately.
        EXPECT_EQ(platform::NormalGeometry(again[1]), rects[1]);
        EXPECT_EQ(again[2]->geometry(), rects[2]);
        EXPECT_FALSE(again[0]->isMinimized() || again[0]->isMaximized());
        EXPECT_EQ(f.Client().activeSubWindow(), again[2]);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(f.Session().Panes[i], f.Client().PaneList()[i]) << i;
        f.Close();
    }
}

TEST(StartupTest, AMaximisedFrameComesBackMaximisedOverItsNormalRectangle) {
    ProgramFixture f;
    f.Start();
    f.Frame().showNormal();
    f.Frame().setGeometry(30, 30, 640, 400);
    Settle();
    f.Frame().showMaximized();
    // The normal rectangle has to take effect before maximising, as it is what the close stores.
    Settle();
    f.Close();
    EXPECT_EQ(platform::GetPrivateProfileString("WINDOW", "PLACE", "", 300, f.IniPath()),
              "0,3,-1,-1,-1,-1,30,30,670,430");
    f.Start();
    EXPECT_TRUE(f.Frame().isMaximized());
    // Restoring shows the rectangle beneath: 670 - 30 = 640 wide and 430 - 30 = 400 high.
    f.Frame().showNormal();
    Settle();
    EXPECT_EQ(f.Frame().geometry(), QRect(30, 30, 640, 400));
}

TEST(StartupTest, TimerDrivesTheSession) {
    ProgramFixture f;
    f.Start();
    f.dde.pokes.clear();
    f.clock.now += 61;  // the first synchronisation request is due
    // No tick is made by hand: the window's own timer must fire, and at 300 ms it has about ten
    // chances in these three seconds.
    ASSERT_TRUE(WaitFor([&] { return !f.dde.Records().empty(); }, 3000));
    EXPECT_EQ(f.dde.Records()[0].Kind, ENGREC_UNPROTO);
    // The test's clock has stood still since the request, so the next one is due exactly 900
    // seconds on.
    EXPECT_EQ(f.Session().NextSync, f.clock.now + 900);
}

}  // namespace
}  // namespace qim::test
