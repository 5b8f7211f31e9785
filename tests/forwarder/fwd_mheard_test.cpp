#include <gtest/gtest.h>

#include "tests/forwarder/fwd_fakes.h"

namespace {

using qim::test::FwdFixture;
using qim::test::RecordingPane;

// The heard-list commands poked, as (port, target).
std::vector<std::pair<int, std::string>> HeardCommands(const qim::test::FakeDde& dde) {
    std::vector<std::pair<int, std::string>> commands;
    for (const qim::ENGINEREC& rec : dde.Records()) {
        if (rec.Kind == qim::ENGREC_COMMAND && rec.Data == std::vector<std::uint8_t>{'H'} &&
            rec.Length == 1) {
            commands.emplace_back(rec.Port, qim::CallText(rec.To));
        }
    }
    return commands;
}

TEST(CmMHeardTest, OnePortAsksForPortZero) {
    FwdFixture f;
    f.dde.portReply = "1;A";
    f.Open();
    f.win.Port = 0;
    f.win.ConnectMode = 1;
    f.win.CmMHeard();
    EXPECT_EQ(HeardCommands(f.dde), (std::vector<std::pair<int, std::string>>{{0, "QQ9BBS"}}));
    EXPECT_EQ(f.host.findPortCalls, 0);
}

TEST(CmMHeardTest, SinglePaneAsksTheUserForThePort) {
    FwdFixture f;
    f.dde.portReply = "3;A;B;C";
    f.Open();
    f.host.portChoice = 2;
    f.win.CmMHeard();
    f.host.portChoice = qim::FINDPORT_NONE;
    f.win.CmMHeard();
    f.host.portChoice = 3;  // not a reported port
    f.win.CmMHeard();
    EXPECT_EQ(f.host.findPortCalls, 3);
    EXPECT_EQ(HeardCommands(f.dde), (std::vector<std::pair<int, std::string>>{{2, "QQ9BBS"}}));
}

TEST(CmMHeardTest, PanePerPortTakesTheActivePane) {
    FwdFixture f;
    f.dde.portReply = "2;A;B";
    f.Open();
    RecordingPane second;
    f.win.MultiMonitor = 1;
    f.win.Panes[1] = &second;
    f.host.activePane = &second;
    f.win.CmMHeard();
    RecordingPane other;
    f.host.activePane = &other;
    f.win.CmMHeard();
    f.host.activePane = nullptr;
    f.win.CmMHeard();
    EXPECT_EQ(HeardCommands(f.dde), (std::vector<std::pair<int, std::string>>{{1, "QQ9BBS"}}));
    EXPECT_EQ(f.host.findPortCalls, 0);
}

}  // namespace
