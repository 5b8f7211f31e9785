// The forwarder's core against the packet-engine simulator in another process, on the
// test's private session bus.
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "forwarder/fwd_texts.h"
#include "platform/qt/dbus_dde_client.h"
#include "tests/engine_link/sim_process.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

using qim::test::Box;
using qim::test::RecordingFwdWin;
using qim::test::SimProcess;
using qim::test::WaitFor;
using Event = RecordingFwdWin::Event;
namespace text = qim::text;

// The forwarder's core on the real engine link.
struct Station {
    // Members are built in this order and destroyed in reverse. hosts is built from dde, clock and
    // host, and win from hosts, so win must stay last; the one RecordingHost fills three of the
    // roles.
    platform::DbusDdeClient dde;
    qim::test::ManualClock clock;
    qim::test::RecordingHost host;
    qim::test::RecordingPane pane;
    qim::FwdHost hosts{dde, clock, host, host, host};
    RecordingFwdWin win{hosts};

    Station() {
        win.MyCall = "QQ9ZZZ";
        win.BbsCall = "QQ9BBS";
        win.Digi = "QQ9NOD";
        win.MonitorBits = qim::MON_BIT_I | qim::MON_BIT_S | qim::MON_BIT_T | qim::MON_BIT_U;
    }
    // Runs before the members go, also when an ASSERT ends a test early. The links are closed
    // first, while the library they run on is still up.
    ~Station() {
        win.DdeLinkClose();
        qim::TermEngineLibrary(dde);
    }
    // Start-up as the program does it, with one pane for all ports.
    void Start() {
        // A failed ASSERT here leaves only Start(), not the test that called it.
        ASSERT_TRUE(qim::InitEngineLibrary(dde, host));
        win.DdeLinkSetup();
        // The loop must follow DdeLinkSetup(), which settles PortCount. Pane 0 is set even with no
        // ports; with 3 ports the first three entries share the one pane and the rest are null.
        for (int i = 0; i < qim::kMaxPanes; ++i) {
            win.Panes[i] = i == 0 || i < win.PortCount ? &pane : nullptr;
        }
    }
    // Looks at each recorded piece by itself, so text split over two pieces is not found, and
    // order is not checked.
    bool PaneShows(const std::string& text) const {
        for (const std::string& shown : pane.texts) {
            if (shown.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

Box Stop(std::string_view message) {
    return {std::string(message), "QIMFWD Mailrun", qim::BoxIcon::Stop};
}
const Box kPortBox{std::string(text::kPortReset), "QIMFWD Mailrun", qim::BoxIcon::Information};

TEST(EngineLinkTest, NoEngineOnTheBus) {
    Station station;
    station.Start();
    // Setup does not stop at the first failure: the later steps still add their boxes, and
    // comparing whole vectors fixes the order, with the port box last.
    const std::vector<Box> expected = {
        Stop(text::kNoMonitorConv),  Stop(text::kNoMonitorAdvise), Stop(text::kNoRegister),
        Stop(text::kNoDataConv),     Stop(text::kNoDataAdvise),    Stop(text::kNoMyCall),
        Stop(text::kNoStatusAdvise), Stop(text::kNoHeardAdvise),   kPortBox};
    EXPECT_EQ(station.host.boxes, expected);
    ASSERT_FALSE(station.host.statusTexts.empty());
    EXPECT_EQ(station.host.statusTexts.back(), "BBS OFF:No RadioPorts");
    EXPECT_EQ(station.win.BbsEnabled, 0);
    EXPECT_EQ(station.win.PortCount, 0);
    EXPECT_EQ(station.win.PortNames[0], "No Server Connection !");
    EXPECT_EQ(station.win.MonitorConv, 0u);
    EXPECT_EQ(station.win.DataConv, 0u);
}

TEST(EngineLinkTest, PortListFromTheEngine) {
    struct Case {
        const char* reply;
        int port;
        int count;
        std::vector<std::string> names;
        int heldPort;
        bool portBox;
    };
    // The count is the leading number, not the number of names, so "3;A;B" gives three ports with
    // an empty third name. Ports count from 0: port 1 is kept with two ports, but with "1;ONLY" it
    // is out of range, falls back to 0 and brings the port box.
    const Case cases[] = {
        {"2;PORT A;PORT B", 1, 2, {"PORT A", "PORT B"}, 1, false},
        {"3;A;B", 0, 3, {"A", "B", ""}, 0, false},
        {"1;ONLY", 1, 1, {"ONLY"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        SimProcess sim({"--ports", c.reply});
        ASSERT_TRUE(sim.WaitReady());
        // Declared after sim, so it is destroyed first and closes its links while the engine still
        // runs. Port is set before Start(), which checks it against the port list.
        Station station;
        station.win.Port = c.port;
        station.Start();
        EXPECT_EQ(station.host.boxes, c.portBox ? std::vector<Box>{kPortBox} : std::vector<Box>{});
        EXPECT_EQ(station.win.BbsEnabled, 1);
        EXPECT_EQ(station.win.PortCount, c.count);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(station.win.PortNames[i], c.names[i]);
        }
        EXPECT_EQ(station.win.Port, c.heldPort);
        EXPECT_TRUE(sim.WaitLine("REGISTER QIMFWD DATA"));
        EXPECT_TRUE(sim.WaitLine("MYCALL QQ9ZZZ"));
    }
}

TEST(EngineLinkTest, SessionLinkWithThePeerOnly) {
    SimProcess sim({"--station", "QQ9BBS=echo"});
    ASSERT_TRUE(sim.WaitReady());
    Station station;
    station.Start();
    station.win.State = qim::FWD_STATE_SESSION;
    station.win.SendConnect();
    ASSERT_TRUE(WaitFor([&] { return !station.win.events.empty(); }));
    // The event text is only the first five characters of a link message such as "(1) ***
    // DISCONNECTED From QQ1XYZ"; the second member tells connect from disconnect.
    EXPECT_EQ(station.win.events[0], (Event{"(1) *", qim::FWD_EVENT_CONNECTED}));
    EXPECT_EQ(station.host.indicators, std::vector<int>{0});
    EXPECT_TRUE(station.PaneShows("01:Fm QQ9ZZZ To QQ9BBS <SABM P>"));

    station.win.SendFrame(std::nullopt, "[QIM-95.14-$]\r", qim::ENGREC_DATA);
    ASSERT_TRUE(WaitFor([&] { return station.win.events.size() == 2; }));
    EXPECT_EQ(station.win.events[1], (Event{"[QIM-95.14-$]\r", qim::FWD_EVENT_DATA}));

    // A caller's link carries data too (its echo of our refusal), but never to the session.
    ASSERT_TRUE(sim.Do({"incoming 0 QQ1XYZ"}));
    // Waiting for the caller's disconnect lets its earlier data pass first, so the count of 2
    // below is not just taken too soon.
    ASSERT_TRUE(WaitFor([&] { return station.PaneShows("DISCONNECTED From QQ1XYZ"); }));
    // Len=21 is "No Terminal Service!" with its CR, 20 + 1.
    EXPECT_TRUE(station.PaneShows("01:Fm QQ1XYZ To QQ9ZZZ <I pid=F0 Len=21>\rNo Terminal"));
    EXPECT_EQ(station.win.events.size(), 2u);

    station.win.SendDisconnect();
    ASSERT_TRUE(WaitFor([&] { return station.win.events.size() == 3; }));
    EXPECT_EQ(station.win.events[2], (Event{"(1) *", qim::FWD_EVENT_DISCONNECTED}));
    EXPECT_EQ(station.host.indicators, (std::vector<int>{0, 1}));
}

TEST(EngineLinkTest, CallerIsAnsweredAndDisconnected) {
    SimProcess sim({"--station", "QQ1XYZ=silent"});
    ASSERT_TRUE(sim.WaitReady());
    Station station;
    station.Start();
    ASSERT_TRUE(sim.Do({"incoming 0 QQ1XYZ"}));
    // The log writes a CR as a backslash and an r. Each WaitLine() searches the whole log, so
    // these waits do not prove the order of the lines.
    ASSERT_TRUE(sim.WaitLine("DATA 0 QQ1XYZ No Terminal Service!\\r"));
    ASSERT_TRUE(sim.WaitLine("DISCONNECT 0 QQ1XYZ"));
    ASSERT_TRUE(sim.WaitLine("LINK 0 (1) *** DISCONNECTED From QQ1XYZ"));
    ASSERT_TRUE(WaitFor([&] { return station.PaneShows("DISCONNECTED From QQ1XYZ"); }));
    EXPECT_TRUE(station.win.events.empty());
    EXPECT_TRUE(station.host.indicators.empty());
}

TEST(EngineLinkTest, HeardListLine) {
    const char* oldTz = std::getenv("TZ");
    // Copied, because setenv() may change or free what getenv() pointed to; oldTz is later used
    // only to tell set from unset.
    const std::string saved = oldTz ? oldTz : "";
    // The heard times are printed in local time, so without a fixed zone time 0 would read
    // differently from machine to machine.
    setenv("TZ", "UTC", 1);
    tzset();
    SimProcess sim;
    ASSERT_TRUE(sim.WaitReady());
    Station station;
    station.Start();
    ASSERT_TRUE(sim.Do({"heard 0 QQ1AAA 0 0", "heard 0 \\x20 0 0"}));
    station.win.CmMHeard();
    const std::string line = "Port1>   QQ1AAA Thu Jan 01 00:00:00 1970  Thu Jan 01 00:00:00 1970\r";
    EXPECT_TRUE(WaitFor([&] { return station.PaneShows(line); }));
    // An unknown kind gives the error line. Waiting for it also puts the check for the blank entry
    // after later traffic, when that entry would have shown.
    ASSERT_TRUE(sim.Do({"raw 0 Z junk"}));
    EXPECT_TRUE(WaitFor([&] { return station.PaneShows("ERROR RECEIVED\r"); }));
    EXPECT_FALSE(station.PaneShows("Port1>         "));  // the blank entry is skipped
    if (oldTz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(EngineLinkTest, MonitorFramesOfEveryKind) {
    SimProcess sim;
    ASSERT_TRUE(sim.WaitReady());
    Station station;
    station.win.Speed = 0;  // acknowledged advise loops
    station.Start();
    ASSERT_TRUE(sim.Do({"monitor 0 I QQ9BBS QQ1AAA info", "monitor 0 S QQ9BBS QQ1AAA",
                        "monitor 0 T QQ9ZZZ QQ1AAA mine", "unproto 0 QQ9BBS FBB 1 B 2 ALL"}));
    ASSERT_TRUE(WaitFor([&] { return station.pane.texts.size() >= 4; }));
    // Len counts the text alone: 4 for "info", 9 for "1 B 2 ALL". The S frame carries no text and
    // shows no length.
    EXPECT_TRUE(station.PaneShows("01:Fm QQ9BBS To QQ1AAA <I pid=F0 Len=4>\rinfo"));
    EXPECT_TRUE(station.PaneShows("01:Fm QQ9BBS To QQ1AAA <RR>\r"));
    EXPECT_TRUE(station.PaneShows("01:Fm QQ9ZZZ To QQ1AAA <I pid=F0 Len=4>\rmine"));
    EXPECT_TRUE(station.PaneShows("01:Fm QQ9BBS To FBB <UI pid=F0 Len=9>\r1 B 2 ALL"));
    // Do() returns once the engine has echoed its marker, so the log is complete up to here and
    // Seen() needs no wait.
    ASSERT_TRUE(sim.Do({"ports 1;A"}));
    EXPECT_TRUE(sim.Seen("ADVISE QQ9ZZZ HUMAN MONDATA"));
}

TEST(EngineLinkTest, BeaconGoesOutUnproto) {
    qim::test::TempDir dir;
    // The LF of each CR LF is dropped on the way out: these 8 bytes are sent as 6, each line
    // ending in a CR.
    std::ofstream(dir.path() + "/BEACON.TXT", std::ios::binary) << "L1\r\nL2\r\n";
    SimProcess sim;
    ASSERT_TRUE(sim.WaitReady());
    Station station;
    station.Start();
    station.win.BeaconFile = "BEACON.TXT";
    station.win.BeaconEvery = 0;
    station.win.CmBeaconTx();
    station.win.BeaconEvery = 3600;
    station.win.CmBeaconTx();
    ASSERT_TRUE(sim.WaitLine("UNPROTO 0 BEACON L1\\rL2\\r"));
    // With no commands only the marker goes through, so a second beacon would be in the log before
    // the lines are counted. The two calls above, with 0 and with 3600, may send just one between
    // them.
    ASSERT_TRUE(sim.Do({}));
    int beacons = 0;
    for (const std::string& line : sim.Lines()) beacons += line.rfind("UNPROTO", 0) == 0;
    EXPECT_EQ(beacons, 1);
}

TEST(EngineLinkTest, EngineQuittingLeavesTheForwarderIdle) {
    for (const char* how : {"quit", "crash"}) {
        SCOPED_TRACE(how);
        SimProcess sim({"--station", "QQ9BBS=echo"});
        ASSERT_TRUE(sim.WaitReady());
        Station station;
        station.Start();
        ASSERT_TRUE(station.host.boxes.empty());
        station.win.State = qim::FWD_STATE_SESSION;
        // Command() and not Do(): an engine that ends would not echo the marker.
        sim.Command(how);
        const Box gone{"Disconnected From Packet Engine.\n Program Enters Idle Mode !",
                       "QIMFWD Mailrun", qim::BoxIcon::Information};
        // Both conversations are lost and the same box comes twice; waiting for the second keeps
        // the checks below from running half-way through.
        ASSERT_TRUE(WaitFor([&] { return station.host.boxes.size() == 2; }));
        EXPECT_EQ(station.host.boxes, (std::vector<Box>{gone, gone}));
        EXPECT_EQ(station.host.statusTexts.back(), "Idle Mode! No Server Connection !");
        EXPECT_EQ(station.win.BbsEnabled, 0);
        EXPECT_EQ(station.win.MonitorConv, 0u);
        EXPECT_EQ(station.win.DataConv, 0u);
        EXPECT_TRUE(WaitFor([&] { return sim.Finished(); }));
        // The forwarder goes on; records are dropped and nothing reaches a session.
        station.win.SendConnect();
        station.win.CmBeaconTx();
        EXPECT_TRUE(station.win.events.empty());
    }
}

}  // namespace
