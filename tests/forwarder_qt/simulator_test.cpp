// The forwarder against the packet-engine simulator carrying the simulated FBB BBS, on a
// private session bus: the port list, the panes per MULTIMONITOR, the BBS's header list
// shown and captured, whole sessions run from the Actions menu with every status text and
// mail indicator image they show, Disconnect Now, Zap, the heard list for each port and
// the beacon.
#include <QAction>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <functional>
#include <string>
#include <vector>

#include "common/index_file.h"
#include "common/msg_files.h"
#include "forwarder/qt/find_port.h"
#include "forwarder/qt/tterm.h"
#include "platform/profile.h"
#include "platform/qt/dbus_dde_client.h"
#include "platform/qt/widgets/menu_resource.h"
#include "platform/qt/widgets/status_gadgets.h"
#include "tests/forwarder/fwd_session_fixture.h"
#include "tests/forwarder_qt/widgets_test_env.h"
#include "tools/bbs/bbs_mailbox.h"

#ifndef QIM_ENGINE_SIM
#define QIM_ENGINE_SIM ""
#endif

namespace qim::test {
namespace {

using Strings = std::vector<std::string>;

// The BBS's mailbox folder, below the station folder (the simulator's current one).
constexpr const char* kMailbox = "SIMBBS";

// qimpe_sim as a child process; its log is kept.
class Engine {
  public:
    explicit Engine(const QStringList& arguments) {
        process_.setProgram(QStringLiteral(QIM_ENGINE_SIM));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        ready_ = process_.waitForStarted(10000) && WaitFor([this] { return Logged("READY"); });
    }
    ~Engine() {
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) process_.kill();
        process_.waitForFinished(2000);
    }
    bool Ready() const { return ready_; }
    void Send(const std::string& command) {
        process_.write((command + "\n").c_str());
        process_.waitForBytesWritten(1000);
    }
    // Sends the commands and waits until the simulator has done them all.
    bool Do(const Strings& commands) {
        const std::string mark = "done" + std::to_string(++marks_);
        for (const std::string& command : commands) Send(command);
        Send("echo " + mark);
        return WaitFor([&] { return Logged("ECHO " + mark); });
    }
    bool Logged(const std::string& what) {
        log_ += process_.readAllStandardOutput().toStdString();
        return log_.find(what) != std::string::npos;
    }
    // The BBS stores a message and lists it on the air; its number, 0 when it failed.
    int Post(const std::string& what) {
        if (!Do({"post " + what})) return 0;
        const std::size_t at = log_.rfind("POSTED ");
        return at == std::string::npos ? 0 : std::atoi(log_.c_str() + at + 7);
    }
    const std::string& Log() const { return log_; }

  private:
    QProcess process_;
    std::string log_;
    bool ready_ = false;
    int marks_ = 0;
};

// The engine with a BBS at QQ9BBS on port 0 that holds `held` messages and lists only
// what is posted or asked for. It greets `answerMs` after the connect: the CR the
// forwarder sends when the link is up comes first, as the BBS expects.
QStringList WithBbs(int held, int answerMs) {
    return {
        "--ports",     "2;PORT A;PORT B",        "--bbs",     "QQ9BBS", "--mailbox",    kMailbox,
        "--seed",      QString::number(held),    "--tick-ms", "10",     "--list-every", "0",
        "--answer-ms", QString::number(answerMs)};
}

class SimulatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string_view(QIM_ENGINE_SIM).empty()) GTEST_SKIP() << "no engine simulator built";
    }
    ~SimulatorTest() override { f.Close(); }

    // The station of the BBS's tests: its headers to ALL are to be got, and a disconnect
    // script that says nothing.
    void BbsStation(int multiMonitor) {
        const std::string ini = f.IniPath();
        platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", std::to_string(multiMonitor),
                                            ini);
        platform::WritePrivateProfileString("BBS", "BBSCALL", "QQ9BBS", ini);
        platform::WritePrivateProfileString("BBS", "READTO", "ALL", ini);
        platform::WritePrivateProfileString("SCRIPT", "SCRIPTDCONNECT", "BYE.SCR", ini);
        WriteWholeFile("BYE.SCR", "; the BBS closes the link itself\r\n");
    }

    void Start() {
        Seen() = Witness{};
        f.program = std::make_unique<TQIMFWDBBS>(
            FwdServices{dde, f.bus, f.clock, f.host, f.IniPath()}, false);
        f.program->InitInstance();
        Settle();
        QObject::connect(f.Frame().StatusText(), &platform::TextGadget::TextSet,
                         f.Frame().StatusText(),
                         [this](const QString& text) { statuses_.push_back(text.toStdString()); });
        QObject::connect(f.Frame().MailIndicator(), &platform::BitmapGadget::ImageSelected,
                         f.Frame().MailIndicator(), [this](int image) { mail.push_back(image); });
    }

    // The "BBS:" texts the status bar showed since the last call, a text shown again at
    // once counted once.
    Strings BbsStatuses() {
        Strings shown;
        for (const std::string& text : statuses_) {
            if (text.starts_with("BBS:") && (shown.empty() || shown.back() != text))
                shown.push_back(text);
        }
        statuses_.clear();
        return shown;
    }
    bool StatusShown(std::string_view text) const {
        return std::find(statuses_.begin(), statuses_.end(), text) != statuses_.end();
    }

    // Ticks the window's timer by hand, letting the engine's records in between, until
    // `done` holds; false when it did not within the time.
    bool Run(const std::function<bool()>& done) {
        return WaitFor(
            [&] {
                if (done()) return true;
                f.Client().TimerTick();
                QTimer wake;
                wake.setSingleShot(true);
                wake.start(10);
                QCoreApplication::processEvents(QEventLoop::AllEvents |
                                                QEventLoop::WaitForMoreEvents);
                return false;
            },
            30000);
    }
    // An item of the menu bar, chosen as a user does.
    void Menu(int id) {
        QAction* item = platform::FindCommandAction(f.Frame().menuBar(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    // Actions, Connect Bbs Now, and the five seconds it waits.
    void ConnectNow() {
        Menu(1202);
        f.clock.now += 6;
    }
    bool Idle() const { return f.Session().State == FWD_STATE_IDLE; }
    bool LinkUp() const { return f.Frame().ConnectionIndicator()->SelectedImage() == 0; }

    QString PaneText(int port) {
        return static_cast<TTerm*>(f.Session().Panes[static_cast<std::size_t>(port)])
            ->toPlainText();
    }
    static std::string Statuses(std::string_view indexPath) {
        return SessionFixture::Statuses(indexPath);
    }
    static std::string BodyHeld(std::int32_t number) {
        simbbs::BbsMailbox mailbox(kMailbox);
        const simbbs::BbsMessage* held = mailbox.Load() ? mailbox.Find(number) : nullptr;
        return held ? std::string(held->body.begin(), held->body.end()) : std::string();
    }

    ProgramFixture f;
    platform::DbusDdeClient dde;
    std::vector<int> mail;

  private:
    Strings statuses_;
};

TEST_F(SimulatorTest, PanePerPortHeaderListAndWholeSessionsFromTheActionsMenu) {
    Engine engine(WithBbs(10, 1000));
    ASSERT_TRUE(engine.Ready());
    BbsStation(1);
    Start();
    EXPECT_TRUE(f.host.boxes.empty());
    EXPECT_EQ(f.Session().BbsEnabled, 1);
    EXPECT_EQ(f.Session().PortCount, 2);
    ASSERT_EQ(f.Client().PaneWindows().size(), 2u);
    EXPECT_EQ(f.Client().PaneWindows()[0]->windowTitle(), "PORT A");
    EXPECT_EQ(f.Client().PaneWindows()[1]->windowTitle(), "PORT B");
    EXPECT_TRUE(engine.Logged("MYCALL QQ9ZZZ"));
    EXPECT_EQ(f.Frame().MailIndicator()->SelectedImage(), MAIL_NONE);

    // The BBS lists each new message on its port: shown in that port's pane and taken in.
    ASSERT_EQ(engine.Post("B ALL WW QQ7ABC 1500 Antenna test"), 11);
    ASSERT_EQ(engine.Post("P QQ9ZZZ WW QQ7ABC 400 For you"), 12);
    ASSERT_TRUE(WaitFor([&] { return Statuses(RCV_INDEX_PATH) == "GG"; }))
        << Statuses(RCV_INDEX_PATH);
    EXPECT_TRUE(PaneText(0).contains("Antenna test"));
    EXPECT_FALSE(PaneText(1).contains("Antenna test"));
    EXPECT_EQ(f.bus.PostsOf(BBSLISTUPDATE),
              (std::vector<FakeBus::Posted>{{"BBSLISTUPDATE", LISTUPDATE_NEW, 11},
                                            {"BBSLISTUPDATE", LISTUPDATE_NEW, 12}}));
    EXPECT_EQ(BbsStatuses(), (Strings{"BBS:Msg 11", "BBS:Msg 12"}));

    // A download session from Connect Bbs Now to the link's end.
    ConnectNow();
    ASSERT_TRUE(Run([&] { return Statuses(RCV_INDEX_PATH) == "NN" && Idle(); }))
        << Statuses(RCV_INDEX_PATH) << engine.Log();
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("BBS DISCONNECTED") && !LinkUp(); }));
    EXPECT_TRUE(engine.Logged("BBS SID [QIM-95.14-$]"));
    EXPECT_EQ(BbsStatuses(), (Strings{"BBS:Try Connect", "BBS:Run Script Start", "BBS:Connected",
                                      "BBS:Read 11 Antenna test", "BBS:Read", "BBS:Read 12 For you",
                                      "BBS:Read", "BBS:Run Script End", "BBS:BBS Idle"}));
    EXPECT_EQ(ReadWholeFile(ReceivedMsgPath(11)), BodyHeld(11));
    EXPECT_EQ(ReadWholeFile(ReceivedMsgPath(12)), BodyHeld(12));
    EXPECT_EQ(ReadWholeFile(ReceivedMsgPath(12)).size(), 400u);
    // New mail, then mail for this station; the lister's word that it was seen clears it.
    EXPECT_EQ(mail, (std::vector<int>{MAIL_NEW, MAIL_FOR_ME}));
    f.bus.Deliver(BBSREADNOW, READNOW_MAIL_SEEN, 0);
    EXPECT_EQ(f.Frame().MailIndicator()->SelectedImage(), MAIL_NONE);

    // An upload session, for a message the lister prepared.
    const std::string text = "Seventy-three from the station\r\n";
    SessionFixture::QueueOut(21, MessageStream("Outgoing", text));
    ConnectNow();
    ASSERT_TRUE(Run([&] { return Statuses(SEND_INDEX_PATH) == "B" && Idle(); }))
        << Statuses(SEND_INDEX_PATH) << engine.Log();
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("BBS STORED 13 21_QQ9ZZZ") && !LinkUp(); }))
        << engine.Log();
    EXPECT_TRUE(engine.Logged("BBS SID [QIM-95.14-FB$]"));
    EXPECT_EQ(BbsStatuses(), (Strings{"BBS:Try Connect", "BBS:Run Script Start", "BBS:Connected",
                                      "BBS:Sent Header", "BBS:Send Message", "BBS:Sent Msg",
                                      "BBS:Run Script End", "BBS:BBS Idle"}));
    EXPECT_EQ(BodyHeld(13), text);
    EXPECT_TRUE(platform::FileExists("SEND\\21.FWD"));
}

TEST_F(SimulatorTest, DisconnectNowZapHeardAndBeacon) {
    // The BBS holds two messages the station has not listed yet, and greets late enough
    // for Disconnect Now to come first.
    Engine engine(WithBbs(12, 3000));
    ASSERT_TRUE(engine.Ready());
    BbsStation(1);
    Start();
    ASSERT_EQ(f.Client().PaneWindows().size(), 2u);

    // MHeard on the active pane's port.
    f.Client().setActiveSubWindow(f.Client().PaneWindows()[1]);
    ASSERT_TRUE(engine.Do({"heard 1 QQ7ABC 1735689600 1735693200"}));
    Menu(1206);
    ASSERT_TRUE(WaitFor([&] { return PaneText(1).contains("Port2>"); }));
    EXPECT_TRUE(PaneText(1).contains("QQ7ABC"));
    EXPECT_TRUE(engine.Logged("HEARD 1"));

    // Disconnect Bbs Now ends a session at the next tick, before the BBS said a word.
    ConnectNow();
    ASSERT_TRUE(Run([&] { return LinkUp() && StatusShown("BBS:Run Script Start"); }));
    Menu(1203);
    f.Client().TimerTick();
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS:BBS Idle");
    EXPECT_TRUE(Idle());
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("DISCONNECT 0 QQ9BBS") && !LinkUp(); }));
    EXPECT_FALSE(engine.Logged("BBS SID"));
    EXPECT_EQ(BbsStatuses(), (Strings{"BBS:Try Connect", "BBS:Run Script Start", "BBS:BBS Idle"}));

    // Zap tells the lister and asks the BBS for its list a second later.
    Menu(1201);
    EXPECT_EQ(f.bus.PostsOf(BBSLISTUPDATE),
              (std::vector<FakeBus::Posted>{{"BBSLISTUPDATE", LISTUPDATE_NEW, 0}}));
    f.clock.now += 2;
    ASSERT_TRUE(Run([&] { return SessionFixture::Records(RCV_INDEX_PATH).size() == 2; }))
        << engine.Log();
    EXPECT_TRUE(engine.Logged("UNPROTO 0 QQ9BBS ? 0000000A0A"));
    EXPECT_TRUE(StatusShown("Ask Sychronization From Msg 10"));
    EXPECT_EQ(BbsStatuses(), (Strings{"BBS:Msg 11", "BBS:Msg 12"}));
    EXPECT_TRUE(PaneText(0).contains("Fm QQ9BBS To FBB"));

    // Beacon TX puts the beacon file on the air.
    WriteWholeFile("BEACON.TXT", "QQ9ZZZ mail station\r\n");
    Menu(1205);
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("UNPROTO 0 BEACON QQ9ZZZ mail station"); }))
        << engine.Log();
}

TEST_F(SimulatorTest, OnePaneForTwoPortsAsksForTheHeardListsPort) {
    Engine engine(WithBbs(10, 1000));
    ASSERT_TRUE(engine.Ready());
    BbsStation(0);
    Start();
    ASSERT_EQ(f.Client().PaneWindows().size(), 1u);
    EXPECT_EQ(f.Client().PaneWindows()[0]->windowTitle(), "ALL Ports");
    EXPECT_EQ(f.Session().PortCount, 2);
    ASSERT_TRUE(engine.Do(
        {"heard 0 QQ7ABC 1735689600 1735693200", "heard 1 QQ8DEF 1735689600 1735693200"}));
    // The picker chooses the port, and only that port's list is asked for and shown.
    const auto heard = [&](int row) {
        QTimer::singleShot(0, [row] {
            auto* picker = qobject_cast<FINDPORT*>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            picker->List()->setCurrentRow(row);
            picker->CmOk();
        });
        Menu(1206);
    };
    heard(1);
    ASSERT_TRUE(WaitFor([&] { return PaneText(0).contains("Port2>"); }));
    EXPECT_TRUE(PaneText(0).contains("QQ8DEF"));
    EXPECT_TRUE(engine.Logged("HEARD 1"));
    EXPECT_FALSE(engine.Logged("HEARD 0"));
    heard(0);
    ASSERT_TRUE(WaitFor([&] { return PaneText(0).contains("Port1>"); }));
    EXPECT_TRUE(PaneText(0).contains("QQ7ABC"));
    EXPECT_TRUE(engine.Logged("HEARD 0"));
}

// The BBS's greeting in frames of five bytes while the connect script sends its line:
// every frame waits for the one before, and the session runs to its end.
TEST_F(SimulatorTest, AGreetingInSmallFramesWhileTheScriptSends) {
    Engine engine(WithBbs(11, 1000));
    ASSERT_TRUE(engine.Ready());
    BbsStation(0);
    platform::WritePrivateProfileString("SCRIPT", "SCRIPTCONNECT", "CONNECT.SCR", f.IniPath());
    WriteWholeFile("CONNECT.SCR", "WAITFOR [[\r\nSEND X\r\n");
    ASSERT_TRUE(platform::MakeDirectory("BBS"));
    ASSERT_TRUE(EnsureIndexFile(RCV_INDEX_PATH));
    SessionFixture::Append(RCV_INDEX_PATH, SessionFixture::Record(11, MSG_STATUS_GET));
    ASSERT_TRUE(engine.Do({"chunk 5"}));
    Start();
    ConnectNow();
    ASSERT_TRUE(Run([&] { return Statuses(RCV_INDEX_PATH) == "N" && Idle(); }))
        << Statuses(RCV_INDEX_PATH) << engine.Log();
    EXPECT_TRUE(engine.Logged("DATA 0 QQ9BBS X\\r")) << engine.Log();
    EXPECT_TRUE(engine.Logged("BBS SID [QIM-95.14-$]"));
    EXPECT_EQ(ReadWholeFile(ReceivedMsgPath(11)), BodyHeld(11));
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("BBS DISCONNECTED") && !LinkUp(); }));
    EXPECT_TRUE(f.host.boxes.empty());
}

TEST_F(SimulatorTest, EngineGoingAwayLeavesTheWindowsWorking) {
    Engine engine({"--ports", "1;SIM PORT 1"});
    ASSERT_TRUE(engine.Ready());
    Start();
    ASSERT_EQ(f.Client().PaneWindows().size(), 1u);
    EXPECT_EQ(f.Client().PaneWindows()[0]->windowTitle(), "ALL Ports");
    engine.Send("quit");
    ASSERT_TRUE(WaitFor([&] { return f.host.boxes.size() >= 1; }));
    EXPECT_EQ(f.host.boxes[0].text,
              "Disconnected From Packet Engine.\n Program Enters Idle Mode !");
    ASSERT_TRUE(WaitFor(
        [&] { return f.Frame().StatusText()->text() == "Idle Mode! No Server Connection !"; }));
    EXPECT_EQ(f.Session().BbsEnabled, 0);
    f.Client().PaneList().front()->AddText("still shown\r");
    EXPECT_TRUE(f.Client().PaneList().front()->toPlainText().contains("still shown"));
}

}  // namespace
}  // namespace qim::test
