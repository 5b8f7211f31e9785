// The forwarder against the packet-engine simulator on a private session bus: the port
// list, a pane per port, the BBS's header list shown and captured, the heard list, a
// session connected from the Actions menu and abandoned, and the beacon.
#include <QMdiSubWindow>
#include <QProcess>

#include "common/index_file.h"
#include "forwarder/qt/tterm.h"
#include "platform/profile.h"
#include "platform/qt/dbus_dde_client.h"
#include "tests/forwarder_qt/widgets_test_env.h"
#include "tools/bbs/sim_bbs_texts.h"

#ifndef QIM_ENGINE_SIM
#define QIM_ENGINE_SIM ""
#endif

namespace qim::test {
namespace {

// qimpe_sim as a child process; its log lines are kept.
class Engine {
  public:
    explicit Engine(const QStringList& arguments) {
        process_.setProgram(QStringLiteral(QIM_ENGINE_SIM));
        process_.setArguments(arguments);
        process_.start();
        ready_ = process_.waitForStarted(10000) &&
                 WaitFor([this] { return Read(), Logged("READY"); }, 15000);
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
    bool Logged(const std::string& what) {
        Read();
        return log_.find(what) != std::string::npos;
    }

  private:
    void Read() { log_ += process_.readAllStandardOutput().toStdString(); }

    QProcess process_;
    std::string log_;
    bool ready_ = false;
};

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

class SimulatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string_view(QIM_ENGINE_SIM).empty()) GTEST_SKIP() << "no engine simulator built";
    }
    void Start() {
        Seen() = Witness{};
        f.program = std::make_unique<TQIMFWDBBS>(
            FwdServices{dde, f.bus, f.clock, f.host, f.IniPath()}, false);
        f.program->InitInstance();
        Settle();
    }
    ~SimulatorTest() override { f.Close(); }
    QString PaneText(int port) {
        return static_cast<TTerm*>(f.Session().Panes[static_cast<std::size_t>(port)])
            ->toPlainText();
    }

    ProgramFixture f;
    platform::DbusDdeClient dde;
};

TEST_F(SimulatorTest, PortsPanesHeaderListHeardSessionAndBeacon) {
    Engine engine(
        {"--ports", "2;PORT A;PORT B", "--station", "QQ9ZZZ-1=silent", "--tick-ms", "20"});
    ASSERT_TRUE(engine.Ready());
    platform::WritePrivateProfileString("PACKET", "MULTIMONITOR", "1", f.IniPath());
    Start();
    EXPECT_TRUE(f.host.boxes.empty());
    EXPECT_EQ(f.Session().BbsEnabled, 1);
    EXPECT_EQ(f.Session().PortCount, 2);
    ASSERT_EQ(f.Client().PaneWindows().size(), 2u);
    EXPECT_EQ(f.Client().PaneWindows()[0]->windowTitle(), "PORT A");
    EXPECT_EQ(f.Client().PaneWindows()[1]->windowTitle(), "PORT B");
    EXPECT_TRUE(engine.Logged("MYCALL QQ9ZZZ"));

    // The BBS broadcasts a header: shown in the first port's pane and taken into the list.
    const std::string line =
        simbbs::ListHeaderLine(11, 'B', 2150, "ALL", "WW", "QQ7ABC", "250101", "Antenna test");
    engine.Send("unproto 0 QQ9ZZZ-1 FBB " + Escaped(line));
    ASSERT_TRUE(WaitFor([&] { return PaneText(0).contains("Antenna test"); }));
    EXPECT_FALSE(PaneText(1).contains("Antenna test"));
    EXPECT_EQ(f.bus.PostsOf(BBSLISTUPDATE),
              (std::vector<FakeBus::Posted>{{"BBSLISTUPDATE", LISTUPDATE_NEW, 11}}));
    IndexFile index;
    ASSERT_TRUE(index.Open("BBS\\BBS.RCV"));
    EXPECT_EQ(index.RecordCount(), 1u);
    index.Close();

    // MHeard on the active pane's port.
    f.Client().setActiveSubWindow(f.Client().PaneWindows()[1]);
    engine.Send("heard 1 QQ7ABC 1735689600 1735693200");
    engine.Send("echo heard");  // the entry is there before the request
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("ECHO heard"); }));
    f.Frame().Command(1206);
    ASSERT_TRUE(WaitFor([&] { return PaneText(1).contains("Port2>"); }));
    EXPECT_TRUE(PaneText(1).contains("QQ7ABC"));

    // Connect Bbs Now: the session starts on the next tick and the link comes up.
    f.Frame().Command(1202);
    f.clock.now += 6;
    f.Client().TimerTick();
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS:Try Connect");
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("CONNECT 0 QQ9ZZZ-1"); }));
    ASSERT_TRUE(WaitFor([&] { return f.Frame().ConnectionIndicator()->SelectedImage() == 0; }));
    EXPECT_NE(f.Session().State, FWD_STATE_IDLE);

    // Disconnect Bbs Now ends it.
    f.Frame().Command(1203);
    f.Client().TimerTick();
    EXPECT_EQ(f.Frame().StatusText()->text(), "BBS:BBS Idle");
    EXPECT_EQ(f.Session().State, FWD_STATE_IDLE);
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("DISCONNECT 0"); }));
    ASSERT_TRUE(WaitFor([&] { return f.Frame().ConnectionIndicator()->SelectedImage() == 1; }));

    // Beacon TX puts the beacon file on the air.
    std::FILE* beacon = std::fopen("BEACON.TXT", "wb");
    std::fputs("QQ9ZZZ mail station\r\n", beacon);
    std::fclose(beacon);
    f.Frame().Command(1205);
    ASSERT_TRUE(WaitFor([&] { return engine.Logged("UNPROTO 0 BEACON"); }));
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
