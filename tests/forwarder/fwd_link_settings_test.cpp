#include <gtest/gtest.h>

#include <fstream>

#include "common/settings.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ReadLinkSettingsTest, DefaultsOfAnEmptyStation) {
    qim::test::TempDir dir;
    qim::test::FwdFixture f;
    f.win.ReadLinkSettings(qim::Settings(qim::Program::Forwarder, dir.path() + "/QIMBBS.INI"));
    EXPECT_EQ(f.win.MyCall, "QQ9ZZZ");
    EXPECT_EQ(f.win.BbsCall, "QQ9ZZZ-1");
    EXPECT_EQ(f.win.Port, 0);
    EXPECT_EQ(f.win.ConnectMode, 0);
    EXPECT_EQ(f.win.Digi, "");
    EXPECT_EQ(f.win.UnprotoVia, "");
    EXPECT_EQ(f.win.MonitorBits, 4u);
    EXPECT_TRUE(f.win.OemToAnsi);
    EXPECT_EQ(f.win.BeaconEvery, 3600);
    EXPECT_EQ(f.win.NextBeacon, f.clock.now + 10);
    EXPECT_EQ(f.win.BeaconFile, "BEACON.TXT");
    EXPECT_EQ(f.win.MultiMonitor, 0);
    EXPECT_EQ(f.win.Speed, 1);
}

TEST(ReadLinkSettingsTest, ListsAreReadOnlyWhenNotConnectingDirectly) {
    qim::test::TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    std::ofstream(ini) << "[PACKET]\nUNPROTOVIATRUE=1\nDIGI=QQ9NOD\nUNPROTOVIA=AA1AA,BB2BB\n"
                          "MYCALL=QQ1ABC-15678901234567\nPORT=2\nMONITOR=38\nOEMANSI=0\n"
                          "BEACONEVERY=0\n[BBS]\nBBSCALL=QQ9BBS\n[ADVANCE]\nSPEED=0\n";
    qim::test::FwdFixture f;
    f.win.ReadLinkSettings(qim::Settings(qim::Program::Forwarder, ini));
    EXPECT_EQ(f.win.ConnectMode, 1);
    EXPECT_EQ(f.win.Digi, "QQ9NOD");
    EXPECT_EQ(f.win.UnprotoVia, "AA1AA,BB2BB");
    EXPECT_EQ(f.win.MyCall, "QQ1ABC-1567890");  // at most 14 characters
    EXPECT_EQ(f.win.Port, 2);
    EXPECT_EQ(f.win.MonitorBits, 38u);
    EXPECT_FALSE(f.win.OemToAnsi);
    EXPECT_EQ(f.win.BeaconEvery, 0);
    EXPECT_EQ(f.win.BbsCall, "QQ9BBS");
    EXPECT_EQ(f.win.Speed, 0);
    EXPECT_EQ(f.win.Peer(), "QQ9NOD");
}

// The settings sheet's OK applies them again: the beacon and the monitor word at once,
// the port, the BBS and the route only while no session runs on the old ones.
TEST(ApplyLinkSettingsTest, ARunningSessionKeepsItsRoute) {
    qim::test::TempDir dir;
    const std::string ini = dir.path() + "/QIMBBS.INI";
    qim::test::FwdFixture f;
    f.win.ReadLinkSettings(qim::Settings(qim::Program::Forwarder, ini));
    std::ofstream(ini) << "[PACKET]\nUNPROTOVIATRUE=1\nDIGI=QQ9NOD\nPORT=1\nMONITOR=38\n"
                          "BEACONEVERY=60\nMYCALL=QQ1NEW\n[BBS]\nBBSCALL=QQ9BBS\n";
    const qim::Settings changed(qim::Program::Forwarder, ini);
    for (const int state : {qim::FWD_STATE_SESSION, qim::FWD_STATE_IDLE}) {
        SCOPED_TRACE(state);
        f.win.State = state;
        f.clock.now += 5;
        f.win.ApplyLinkSettings(changed);
        EXPECT_EQ(f.win.BeaconEvery, 60);
        EXPECT_EQ(f.win.NextBeacon, f.clock.now + 10);
        EXPECT_EQ(f.win.MonitorBits, 38u);
        const bool idle = state == qim::FWD_STATE_IDLE;
        EXPECT_EQ(f.win.Peer(), idle ? "QQ9NOD" : "QQ9ZZZ-1");
        EXPECT_EQ(f.win.Port, idle ? 1 : 0);
        EXPECT_EQ(f.win.MyCall, "QQ9ZZZ");  // the engine knows the station by it till the end
    }
}

}  // namespace
