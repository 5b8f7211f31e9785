/*
 * Tests how the forwarder sets up, uses and closes its link to the packet engine over a fake DDE
 * library. InitEngineLibrary comes first, then DdeLinkSetup opens a monitor and a data
 * conversation, registers, starts the advise loops and asks for the port list. A failing step
 * shows a box and disables the BBS, but the later steps still run, which is why the tests compare
 * whole lists of boxes. Engine events come back through a callback that finds the window by the
 * global TheFwdWin.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forwarder/fwd_texts.h"
#include "tests/forwarder/fwd_fakes.h"

namespace {

using qim::BoxIcon;
using qim::test::Box;
using qim::test::FwdFixture;
using Bytes = std::vector<std::uint8_t>;
namespace text = qim::text;

// The box that a failed setup step shows; title and icon are the same for each, so tests name just
// the message.
Box Stop(std::string_view message) {
    return {std::string(message), "QIMFWD Mailrun", BoxIcon::Stop};
}

const Box kPortBox{std::string(text::kPortReset), "QIMFWD Mailrun", BoxIcon::Information};

TEST(DdeLinkSetupTest, WithoutEngineEveryStepFailsInOrder) {
    FwdFixture f;
    f.dde.engineRunning = false;
    // The library starts even though no engine runs; the failures below come from the setup steps
    // that need a partner.
    ASSERT_TRUE(qim::InitEngineLibrary(f.dde, f.host));
    f.win.DdeLinkSetup();
    // The list is in setup order. Later steps fail as well because they need a conversation that
    // was never opened. The port box ends it, as no port number is valid with a count of 0.
    const std::vector<Box> expected = {
        Stop(text::kNoMonitorConv),  Stop(text::kNoMonitorAdvise), Stop(text::kNoRegister),
        Stop(text::kNoDataConv),     Stop(text::kNoDataAdvise),    Stop(text::kNoMyCall),
        Stop(text::kNoStatusAdvise), Stop(text::kNoHeardAdvise),   kPortBox};
    EXPECT_EQ(f.host.boxes, expected);
    EXPECT_EQ(f.host.boxes[0].text,
              "Can't start Monitor Conversation.\nTry Running First Packet Engine "
              "(QIMPE.EXE).\nProgram Enters Idle Mode !");
    // Each of the eight failed steps sets the status again; the port box does not.
    EXPECT_EQ(f.host.statusTexts, std::vector<std::string>(8, "BBS OFF:No RadioPorts"));
    EXPECT_EQ(f.win.BbsEnabled, 0);
    EXPECT_EQ(f.win.PortCount, 0);
    EXPECT_EQ(f.win.PortNames[0], "No Server Connection !");
    EXPECT_FALSE(f.host.quitRequested);

    // With no conversation open, commands are dropped silently instead of adding more boxes.
    f.win.SendConnect();
    f.win.CmMHeard();
    EXPECT_TRUE(f.dde.pokes.empty());
}

TEST(DdeLinkSetupTest, OpensBothConversationsAndRegisters) {
    FwdFixture f;
    f.win.MyCall = "QQ9ZZZ-3";
    ASSERT_TRUE(qim::InitEngineLibrary(f.dde, f.host));
    f.win.DdeLinkSetup();
    EXPECT_TRUE(f.host.boxes.empty());
    EXPECT_EQ(f.win.BbsEnabled, 1);
    EXPECT_EQ(qim::TheFwdWin, &f.win);
    EXPECT_EQ(f.dde.connects, (std::vector<std::string>{"QQ9ZZZ HUMAN", "QIMFWD DATA"}));
    EXPECT_EQ(f.dde.TopicOf(f.win.MonitorConv), "QQ9ZZZ HUMAN");
    EXPECT_EQ(f.dde.TopicOf(f.win.DataConv), "QIMFWD DATA");

    ASSERT_EQ(f.dde.advises.size(), 4u);
    // The monitor conversation carries one loop and the data conversation three, started in this
    // order.
    const std::pair<platform::DdeConv, const char*> loops[] = {{f.win.MonitorConv, "MONDATA"},
                                                               {f.win.DataConv, "INFODATA"},
                                                               {f.win.DataConv, "STATUSDATA"},
                                                               {f.win.DataConv, "HEARD"}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.dde.advises[i].conv, loops[i].first);
        EXPECT_EQ(f.dde.advises[i].item, loops[i].second);
        EXPECT_FALSE(f.dde.advises[i].ackEach);
    }

    ASSERT_EQ(f.dde.pokes.size(), 2u);
    Bytes registration = {'X', 0, 'Q', 'Q', '9', 'Z', 'Z', 'Z', '-', '3', 0, 0};
    // Kind, port and two call fields of 10 make 22 bytes. Zeros fill the rest of the own call and
    // the whole target, since a registration has no target.
    registration.resize(22, 0);
    // The length 11 counts the letters of "QIMFWD DATA", the topic opened as the data
    // conversation, without the closing zero.
    registration.insert(registration.end(), {11, 0});
    for (char c : std::string_view("QIMFWD DATA")) registration.push_back(c);
    registration.push_back(0);
    EXPECT_EQ(f.dde.pokes[0].conv, f.win.MonitorConv);
    EXPECT_EQ(f.dde.pokes[0].item, "MONDATA");
    EXPECT_EQ(f.dde.pokes[0].bytes, registration);
    EXPECT_EQ(f.dde.pokes[1].conv, f.win.DataConv);
    EXPECT_EQ(f.dde.pokes[1].item, "INFODATA");
    // This poke is the bare call with its zero, not a record with a header.
    EXPECT_EQ(f.dde.pokes[1].bytes, (Bytes{'Q', 'Q', '9', 'Z', 'Z', 'Z', '-', '3', 0}));
}

TEST(DdeLinkSetupTest, SpeedZeroAsksForEveryAcknowledgement) {
    FwdFixture f;
    // Must be set before the setup, which passes the choice on when it starts each loop.
    f.win.Speed = 0;
    qim::InitEngineLibrary(f.dde, f.host);
    f.win.DdeLinkSetup();
    ASSERT_EQ(f.dde.advises.size(), 4u);
    for (const auto& advise : f.dde.advises) EXPECT_TRUE(advise.ackEach) << advise.item;
}

TEST(DdeLinkSetupTest, EachFailingStepShowsItsOwnBox) {
    struct Case {
        const char* advise;
        const char* poke;
        std::string_view message;
    };
    // MONDATA and INFODATA each serve an advise loop and a poke, so refusing the one or the other
    // must give a different message. An empty string refuses nothing.
    const Case cases[] = {
        {"MONDATA", "", text::kNoMonitorAdvise},   {"", "MONDATA", text::kNoRegister},
        {"INFODATA", "", text::kNoDataAdvise},     {"", "INFODATA", text::kNoMyCall},
        {"STATUSDATA", "", text::kNoStatusAdvise}, {"HEARD", "", text::kNoHeardAdvise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        FwdFixture f;
        if (*c.advise) f.dde.refusedAdvise.insert(c.advise);
        if (*c.poke) f.dde.refusedPoke.insert(c.poke);
        qim::InitEngineLibrary(f.dde, f.host);
        f.win.DdeLinkSetup();
        // Exactly one box shows that the steps after the failed one still succeed. The port list
        // is read too, hence a count of 1 with the BBS off.
        EXPECT_EQ(f.host.boxes, std::vector<Box>{Stop(c.message)});
        EXPECT_EQ(f.host.statusTexts, std::vector<std::string>{"BBS OFF:No RadioPorts"});
        EXPECT_EQ(f.win.BbsEnabled, 0);
        EXPECT_EQ(f.win.PortCount, 1);
    }
}

TEST(DdeLinkSetupTest, MissingStringAsksToQuitAndGoesOn) {
    FwdFixture f;
    f.dde.failStrings = true;
    qim::InitEngineLibrary(f.dde, f.host);
    f.win.DdeLinkSetup();
    EXPECT_EQ(f.host.boxes, std::vector<Box>{Stop(text::kStringsFailed)});
    EXPECT_TRUE(f.host.quitRequested);
    // The quit is just a request: setup carries on and still tries both conversations.
    EXPECT_EQ(f.dde.connects.size(), 2u);
}

TEST(DdeLinkSetupTest, LibraryThatCannotStartAsksToQuit) {
    FwdFixture f;
    f.dde.failInitialize = true;
    EXPECT_FALSE(qim::InitEngineLibrary(f.dde, f.host));
    // This box has its own title, unlike the ones from the setup steps.
    const Box failed{"Initialization failed.", "DDEML Client", BoxIcon::Stop};
    EXPECT_EQ(f.host.boxes, std::vector<Box>{failed});
    EXPECT_TRUE(f.host.quitRequested);
}

struct PortCase {
    const char* reply;
    int count;
    std::vector<std::string> names;
};

TEST(RequestPortListTest, ReplyGivesCountAndNames) {
    const std::string longName(100, 'N');
    // The first part is the count and the rest are names. "3;A;B" leaves the third name empty,
    // "1;A;B;C" drops the extra ones, and runs of semicolons count as one. A count that is
    // negative, not a number or absent gives 0.
    const PortCase cases[] = {
        {"2;PORT A;PORT B", 2, {"PORT A", "PORT B"}},
        {"3;A;B", 3, {"A", "B", ""}},
        {";;2;;A;;;B;", 2, {"A", "B"}},
        {"1;A;B;C", 1, {"A"}},
        {"0", 0, {}},
        {"-4;A", 0, {}},
        {"x;A", 0, {}},
        {"", 0, {}},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.reply);
        FwdFixture f;
        f.dde.portReply = c.reply;
        f.Open();
        EXPECT_EQ(f.win.PortCount, c.count);
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(f.win.PortNames[i], c.names[i]);
    }
}

TEST(RequestPortListTest, CountAndNamesAreHeldToTheirFields) {
    FwdFixture f;
    std::string reply = "99";
    // Thirty names of 90 letters, from A to Z and then from A again, overrun both limits. The
    // count 99 is held to 20 and each name to 79 characters; name 19 is 'A' + 19 = 'T'.
    for (int i = 0; i < 30; ++i) reply += ";" + std::string(90, static_cast<char>('A' + i % 26));
    f.dde.portReply = reply;
    f.Open();
    EXPECT_EQ(f.win.PortCount, 20);
    EXPECT_EQ(f.win.PortNames[0], std::string(79, 'A'));
    EXPECT_EQ(f.win.PortNames[19], std::string(79, 'T'));
}

TEST(RequestPortListTest, NoReplyShowsTheLibraryError) {
    FwdFixture f;
    f.dde.portReply.reset();
    qim::InitEngineLibrary(f.dde, f.host);
    f.win.DdeLinkSetup();
    ASSERT_EQ(f.host.boxes.size(), 2u);
    EXPECT_EQ(f.host.boxes[0], (Box{"Error 3", "QIMFWD", BoxIcon::None}));
    // Without a reply the count stays 0, so the held port can't be valid and the port box follows
    // the error.
    EXPECT_EQ(f.host.boxes[1], kPortBox);
    EXPECT_EQ(f.win.PortCount, 0);
    // Failing to get the port list does not switch the BBS off, unlike a failed setup step.
    EXPECT_EQ(f.win.BbsEnabled, 1);
}

TEST(RequestPortListTest, HeldPortMustBeOneOfTheReported) {
    struct Case {
        int port;
        const char* reply;
        int held;
        bool box;
    };
    // Ports count from 0, so with one port reported 1 is out of range and falls back to 0 with a
    // box. The same 1 is kept when two are reported, and -1 is refused however many there are.
    const Case cases[] = {
        {1, "1;A", 0, true},
        {0, "1;A", 0, false},
        {1, "2;A;B", 1, false},
        {-1, "2;A;B", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        FwdFixture f;
        f.win.Port = c.port;
        f.dde.portReply = c.reply;
        qim::InitEngineLibrary(f.dde, f.host);
        f.win.DdeLinkSetup();
        EXPECT_EQ(f.win.Port, c.held);
        EXPECT_EQ(f.host.boxes, c.box ? std::vector<Box>{kPortBox} : std::vector<Box>{});
    }
}

TEST(DdeCallbackTest, EngineLeavingEndsEachConversation) {
    FwdFixture f;
    f.Open();
    // Kept in locals because the window sets its own handles to 0 as each conversation ends.
    const auto monitor = f.win.MonitorConv;
    const auto data = f.win.DataConv;
    // The data conversation goes first, so the events do not depend on the order in which setup
    // opened them. Each one shows its own box.
    for (auto conv : {data, monitor}) {
        platform::DdeEvent event;
        event.kind = platform::DdeEventKind::Disconnect;
        event.conv = conv;
        f.dde.callback(event);
    }
    const Box gone{"Disconnected From Packet Engine.\n Program Enters Idle Mode !",
                   "QIMFWD Mailrun", BoxIcon::Information};
    EXPECT_EQ(f.host.boxes, (std::vector<Box>{gone, gone}));
    EXPECT_EQ(f.host.statusTexts.back(), "Idle Mode! No Server Connection !");
    EXPECT_EQ(f.win.BbsEnabled, 0);
    EXPECT_EQ(f.win.MonitorConv, 0u);
    EXPECT_EQ(f.win.DataConv, 0u);
    f.win.SendConnect();
    EXPECT_TRUE(f.dde.pokes.empty());
}

TEST(DdeCallbackTest, CriticalErrorOnlyTellsTheUser) {
    FwdFixture f;
    f.Open();
    platform::DdeEvent event;
    event.kind = platform::DdeEventKind::Error;
    f.dde.callback(event);
    EXPECT_EQ(f.host.boxes, (std::vector<Box>{{"A critical DDE error has occured.",
                                               "QIMFWD Mailrun", BoxIcon::Information}}));
    // Unlike a disconnect, an error event leaves the BBS enabled and the conversation open.
    EXPECT_EQ(f.win.BbsEnabled, 1);
    EXPECT_NE(f.win.MonitorConv, 0u);
}

TEST(DdeCallbackTest, NothingHappensBeforeTheWindowIsSet) {
    FwdFixture f;
    qim::InitEngineLibrary(f.dde, f.host);
    // The library is already started, so the callback is in place, but it reaches the window
    // through this pointer and drops events while it is null.
    qim::TheFwdWin = nullptr;
    // A pane is attached so that a text getting through would be seen in it.
    f.win.Panes[0] = &f.pane;
    EXPECT_FALSE(f.dde.Deliver(qim::MakeEngineText(0, qim::ENGDATA_MON_I, "x")));
    platform::DdeEvent event;
    event.kind = platform::DdeEventKind::Disconnect;
    f.dde.callback(event);
    EXPECT_TRUE(f.host.boxes.empty());
    EXPECT_TRUE(f.pane.texts.empty());
}

TEST(DdeLinkCloseTest, EndsConversationsAndFreesHandlesWithoutDisconnectingTheBbs) {
    FwdFixture f;
    f.Open();
    const auto monitor = f.win.MonitorConv;
    const auto data = f.win.DataConv;
    f.win.DdeLinkClose();
    // The monitor conversation ends first. The handles were read before the close because the
    // window zeroes them.
    EXPECT_EQ(f.dde.disconnects, (std::vector<platform::DdeConv>{monitor, data}));
    EXPECT_EQ(f.dde.freed.size(), 9u);
    // No "D" record goes out, so closing the program's link does not itself ask the engine to end
    // a BBS connection.
    EXPECT_TRUE(f.dde.pokes.empty());
    EXPECT_EQ(f.win.MonitorConv, 0u);
    EXPECT_EQ(f.win.DataConv, 0u);
    // Ends the library after the conversations are closed and the string handles freed, since both
    // belong to its instance.
    qim::TermEngineLibrary(f.dde);
    EXPECT_EQ(f.dde.Instance(), 0u);
}

}  // namespace
