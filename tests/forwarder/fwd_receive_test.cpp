/*
 * Feeds engine records as raw bytes into a forwarder window through a fake DDE client and checks
 * where each one ends up: as text in a pane, as an event for the session, as an indicator on the
 * host or as a record poked back. Most tests use a fixture that opens the window first. The
 * recorders add up over a test, so one that runs several cases must clear them between rounds or
 * expect them to stay empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/scoped_env.h"

namespace {

using qim::test::FwdFixture;
using qim::test::RecordingFwdWin;
using qim::test::RecordingPane;
using Bytes = std::vector<std::uint8_t>;
using Event = RecordingFwdWin::Event;

class ReceiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.dde.portReply = "2;PORT A;PORT B";
        f.Open();
    }
    void Deliver(const Bytes& bytes) { f.dde.Deliver(bytes); }
    void Link(std::string_view text) { Deliver(qim::MakeEngineText(0, qim::ENGDATA_LINK, text)); }
    FwdFixture f;
};

TEST_F(ReceiveTest, ConnectWithThePeerTellsTheSession) {
    Link("(1) *** CONNECTED With QQ9BBS");
    EXPECT_EQ(f.pane.texts, std::vector<std::string>{"(1) *** CONNECTED With QQ9BBS"});
    EXPECT_EQ(f.host.indicators, std::vector<int>{0});
    // The event carries the first five characters of the link text, while the pane gets all of it.
    EXPECT_EQ(f.win.events, (std::vector<Event>{{"(1) *", qim::FWD_EVENT_CONNECTED}}));
}

TEST_F(ReceiveTest, LinkTextsNamingAnotherStationChangeNothing) {
    // QQ9BBS-1 differs from the peer by its suffix alone, so the call has to match whole. The last
    // two texts hold no call at all.
    for (const char* text :
         {"(1) *** CONNECTED With QQ1XYZ", "(1) *** DISCONNECTED From QQ1XYZ",
          "(1) *** DISCONNECTED From QQ9BBS-1", "(1) *** DISC", "(1) *** LINK RESET"}) {
        SCOPED_TRACE(text);
        f.win.State = qim::FWD_STATE_SESSION;
        Link(text);
        EXPECT_TRUE(f.win.events.empty());
        EXPECT_TRUE(f.host.indicators.empty());
        EXPECT_TRUE(f.dde.pokes.empty());
    }
}

TEST_F(ReceiveTest, DisconnectOfThePeer) {
    struct Case {
        const char* text;
        int state;
        std::vector<Event> events;
    };
    // The first row shows that an idle window still sets the indicator but tells the session
    // nothing. The CR in the third row must not count as part of the call.
    const Case cases[] = {
        {"(1) *** DISCONNECTED From QQ9BBS", qim::FWD_STATE_IDLE, {}},
        {"(1) *** DISCONNECTED From QQ9BBS",
         qim::FWD_STATE_SESSION,
         {{"(1) *", qim::FWD_EVENT_DISCONNECTED}}},
        {"(1) *** DISCONNECTED From QQ9BBS\r",
         qim::FWD_STATE_RECEIVING,
         {{"(1) *", qim::FWD_EVENT_DISCONNECTED}}},
        {"(1) *** DISCONNECTED RETRYOUT QQ9BBS",
         qim::FWD_STATE_SESSION,
         {{"(1) *", qim::FWD_EVENT_RETRYOUT}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.win.events.clear();
        f.host.indicators.clear();
        f.win.State = c.state;
        Link(c.text);
        EXPECT_EQ(f.host.indicators, std::vector<int>{1});
        EXPECT_EQ(f.win.events, c.events);
    }
}

TEST_F(ReceiveTest, NodeIsThePeerInModeOne) {
    f.win.ConnectMode = 1;
    f.win.State = qim::FWD_STATE_SESSION;
    Link("(1) *** CONNECTED With QQ9BBS");
    EXPECT_TRUE(f.win.events.empty());
    Link("(1) *** CONNECTED With QQ9NOD");
    Link("(1) *** DISCONNECTED From QQ9NOD");
    EXPECT_EQ(f.win.events, (std::vector<Event>{{"(1) *", qim::FWD_EVENT_CONNECTED},
                                                {"(1) *", qim::FWD_EVENT_DISCONNECTED}}));
}

TEST_F(ReceiveTest, CallerIsRefusedAndDisconnected) {
    f.win.State = qim::FWD_STATE_SESSION;
    // "CONNECTED To" is handled as an incoming caller, unlike "CONNECTED With". The caller gets
    // the refusal text first and the disconnect command after it, and the running session hears
    // nothing.
    Link("(1) *** CONNECTED To QQ1XYZ");
    const auto records = f.dde.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Kind, qim::ENGREC_DATA);
    EXPECT_EQ(qim::CallText(records[0].To), "QQ1XYZ");
    EXPECT_EQ(records[0].Length, 21);
    const std::string answer(records[0].Data.begin(), records[0].Data.end());
    EXPECT_EQ(answer, "No Terminal Service!\r");
    EXPECT_EQ(records[1].Kind, qim::ENGREC_COMMAND);
    EXPECT_EQ(qim::CallText(records[1].To), "QQ1XYZ");
    EXPECT_EQ(records[1].Data, Bytes{'D'});
    EXPECT_TRUE(f.win.events.empty());
    EXPECT_TRUE(f.host.indicators.empty());
}

TEST_F(ReceiveTest, CallerWithoutUsableCallGetsNoAnswer) {
    Link("(1) *** To");
    // Eleven characters are too many for a call, and cutting them down would address the refusal
    // to another station.
    Link("(1) *** CONNECTED To QQ1XYZZZZZZ");
    EXPECT_TRUE(f.dde.pokes.empty());
}

TEST_F(ReceiveTest, ConnectedDataOnlyFromThePeer) {
    Deliver(qim::MakeConnData(0, "QQ9BBS", "[FBB-7.00-FHM$]\r"));
    Deliver(qim::MakeConnData(0, "QQ1XYZ", "F> injected\r"));
    Deliver(qim::MakeConnData(1, "QQ9BBS", ">\r"));
    EXPECT_EQ(f.win.events, (std::vector<Event>{{"[FBB-7.00-FHM$]\r", qim::FWD_EVENT_DATA},
                                                {">\r", qim::FWD_EVENT_DATA}}));
    EXPECT_TRUE(f.pane.texts.empty());
}

TEST_F(ReceiveTest, ConnectedDataLengthIsHeldToTheBytesReceived) {
    Bytes record = qim::MakeConnData(0, "QQ9BBS", "abc");
    // Bytes 2 and 3 hold the length, low byte first. It now says 200 for three bytes of data, and
    // the event gets "abc".
    record[2] = 200;  // claims more than came
    Deliver(record);
    record[2] = 0xFF;
    // Both bytes at 0xFF read as -1 in a signed 16-bit length, which gives an event with empty
    // text.
    record[3] = 0xFF;  // negative
    Deliver(record);
    Deliver(Bytes{0, 'D', 1, 0, 'Q', 'Q'});  // too short for the call field
    EXPECT_EQ(f.win.events,
              (std::vector<Event>{{"abc", qim::FWD_EVENT_DATA}, {"", qim::FWD_EVENT_DATA}}));
}

TEST_F(ReceiveTest, HeardEntryShowsCallAndTimes) {
    const char* oldTz = std::getenv("TZ");
    // Copied before setenv, which may change the text oldTz points to; later the pointer only
    // tells whether TZ was set.
    const std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    Deliver(qim::MakeHeardEntry(0, "QQ1AAA", 0, 0));
    // Port index 1 shows as Port2, the call is cut to nine characters, and the second time is the
    // largest signed 32-bit value.
    Deliver(qim::MakeHeardEntry(1, "QQ1BBBBBBBB", 820595045, 0x7FFFFFFF));
    Deliver(qim::MakeHeardEntry(0, " ", 0, 0));
    Bytes shortEntry = qim::MakeHeardEntry(0, "QQ1CCC", 0, 0);
    shortEntry.resize(20);
    Deliver(shortEntry);
    EXPECT_EQ(f.pane.texts,
              (std::vector<std::string>{
                  "Port1>   QQ1AAA Thu Jan 01 00:00:00 1970  Thu Jan 01 00:00:00 1970\r",
                  "Port2>QQ1BBBBBB Tue Jan 02 15:04:05 1996  Tue Jan 19 03:14:07 2038\r"}));
    if (oldTz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(HeardLineTest, TimeWithoutTextShowsBlanks) {
    const std::string line = qim::FormatHeardLine(3, "QQ1AAA", 0, INT64_MAX);
    // This time lies too far off to have a text. A usual line ends in a blank, 24 characters of
    // time and the CR, so 25 blanks and the CR keep the width.
    EXPECT_EQ(line.substr(line.size() - 26), std::string(25, ' ') + "\r");
    EXPECT_TRUE(line.starts_with("Port3>   QQ1AAA "));
}

TEST_F(ReceiveTest, MonitorBitsDecideConversionAndUnprotoFrames) {
    const qim::test::ScopedEnv locale{{"LC_ALL", "C"}};
    // The blank after the escape matters: F is a hex digit and would otherwise be read as part of
    // it.
    const std::string oem = "\x84 Fm";  // a-umlaut in the DOS set
    const std::string ansi = "\xE4 Fm";
    constexpr unsigned kAll = qim::MON_BIT_I | qim::MON_BIT_S | qim::MON_BIT_T | qim::MON_BIT_U;
    struct Case {
        unsigned bits;
        bool oemToAnsi;
        bool ansiPane;
        std::vector<std::string> shown;  // I, S, T, U
    };
    // Conversion needs the bit of the frame's kind, OemToAnsi and an ANSI pane together. Without
    // their bit, I, S and T frames are still shown as they came, but U frames are not shown at
    // all, so the first row has three texts and not four.
    const Case cases[] = {
        {0, true, true, {oem, oem, oem}},
        {kAll, true, true, {ansi, ansi, ansi, ansi}},
        {qim::MON_BIT_I | qim::MON_BIT_U, true, true, {ansi, oem, oem, ansi}},
        {kAll, false, true, {oem, oem, oem, oem}},
        // A pane with a DOS font shows the bytes whatever OEMANSI says.
        {kAll, true, false, {oem, oem, oem, oem}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " ansi pane " << c.ansiPane);
        f.pane.texts.clear();
        f.pane.ansi = c.ansiPane;
        f.win.MonitorBits = c.bits;
        f.win.OemToAnsi = c.oemToAnsi;
        for (auto kind :
             {qim::ENGDATA_MON_I, qim::ENGDATA_MON_S, qim::ENGDATA_MON_T, qim::ENGDATA_MON_U}) {
            Deliver(qim::MakeEngineText(0, kind, oem));
        }
        EXPECT_EQ(f.pane.texts, c.shown);
    }
}

// Secrets the station sent are hidden in its own frames only, found in the bytes as they
// went on the air, before the pane's conversion.
TEST_F(ReceiveTest, SecretsAreMaskedInTheStationsOwnFramesOnly) {
    f.win.Secrets.AddPassword("p\x84ss");
    // The answer is stored with its CR, yet the CR stays visible behind the stars.
    f.win.Secrets.AddAnswer("XQZ\r");
    f.win.Secrets.Sent("XQZ\rp\x84ss\r");
    f.win.MonitorBits = qim::MON_BIT_I | qim::MON_BIT_S | qim::MON_BIT_T | qim::MON_BIT_U;
    f.win.OemToAnsi = false;
    // The header names the same sender in every round, so the record kind, not the text, picks the
    // frames to mask.
    const std::string frame = "01:Fm QQ9ZZZ To QQ9BBS\rXQZ\rp\x84ss\r";
    for (auto kind : {qim::ENGDATA_MON_T, qim::ENGDATA_MON_I, qim::ENGDATA_MON_S,
                      qim::ENGDATA_MON_U, qim::ENGDATA_LINK}) {
        SCOPED_TRACE(static_cast<char>(kind));
        f.pane.texts.clear();
        Deliver(qim::MakeEngineText(0, kind, frame));
        EXPECT_EQ(f.pane.texts,
                  std::vector<std::string>{kind == qim::ENGDATA_MON_T
                                               ? "01:Fm QQ9ZZZ To QQ9BBS\r*****\r*****\r"
                                               : frame});
    }
    f.win.OemToAnsi = true;
    f.pane.texts.clear();
    // Conversion would turn the 0x84 in the password into 0xE4, which no longer matches the stored
    // secret. The lone 0x84 behind it is converted as usual.
    Deliver(qim::MakeEngineText(0, qim::ENGDATA_MON_T, "p\x84ss \x84\r"));
    EXPECT_EQ(f.pane.texts, std::vector<std::string>{"***** \xE4\r"});
}

TEST_F(ReceiveTest, ListFramesOfTheBbsPortAreCaptured) {
    f.win.listFrames = true;
    f.win.Port = 1;
    f.win.MonitorBits = qim::MON_BIT_U;
    const std::string frame = "02:Fm QQ9BBS To FBB <UI pid=F0 Len=9>\r1 B 2 \x84";
    Deliver(qim::MakeEngineText(1, qim::ENGDATA_MON_U, frame));
    Deliver(qim::MakeEngineText(0, qim::ENGDATA_MON_U, frame));
    EXPECT_EQ(f.win.captured, std::vector<std::string>{frame});  // as received, not converted
    f.win.MonitorBits = 0;
    Deliver(qim::MakeEngineText(1, qim::ENGDATA_MON_U, frame));
    EXPECT_EQ(f.win.captured.size(), 1u);
    EXPECT_EQ(f.pane.texts.size(), 2u);
}

TEST_F(ReceiveTest, OutstandingCountIsKeptNotShown) {
    Deliver(qim::MakeOutstanding(0, 7));
    EXPECT_EQ(f.win.Outstanding, 7);
    Deliver(qim::MakeOutstanding(0, 0));
    EXPECT_EQ(f.win.Outstanding, 0);
    EXPECT_TRUE(f.pane.texts.empty());
}

TEST_F(ReceiveTest, UnknownKindShowsErrorInFirstPane) {
    RecordingPane second;
    f.win.Panes[1] = &second;
    // Port 1 has a pane of its own here, yet the error goes to pane 0 and the text is dropped.
    Deliver(qim::MakeEngineText(1, static_cast<qim::EngDataKind>('Z'), "junk"));
    EXPECT_EQ(f.pane.texts, std::vector<std::string>{"ERROR RECEIVED\r"});
    EXPECT_TRUE(second.texts.empty());
}

TEST_F(ReceiveTest, PortsWithoutPaneGoToTheFirst) {
    RecordingPane second;
    f.win.Panes[1] = &second;
    // Only port 1 has a second pane. The other values, up to the highest a byte holds, must fall
    // back to pane 0.
    for (std::uint8_t port : {0, 1, 2, 99, 100, 255}) {
        Deliver(qim::MakeEngineText(port, qim::ENGDATA_MON_I, "p" + std::to_string(port)));
    }
    EXPECT_EQ(second.texts, std::vector<std::string>{"p1"});
    EXPECT_EQ(f.pane.texts, (std::vector<std::string>{"p0", "p2", "p99", "p100", "p255"}));
}

TEST(ReceiveBeforePanesTest, RecordsAreDroppedUntilThePanesExist) {
    FwdFixture f;
    // These steps replace Open, so that the link works while no pane is set.
    qim::InitEngineLibrary(f.dde, f.host);
    f.win.DdeLinkSetup();
    f.dde.pokes.clear();
    f.dde.Deliver(qim::MakeEngineText(0, qim::ENGDATA_LINK, "(1) *** CONNECTED To QQ1XYZ"));
    f.dde.Deliver(qim::MakeOutstanding(0, 5));
    EXPECT_TRUE(f.dde.pokes.empty());
    EXPECT_EQ(f.win.Outstanding, 0);
    // Null and empty data leave nothing to compare; it is enough that both calls return.
    f.win.ReceiveEngineData(nullptr);
    const platform::DdeData empty(Bytes{});
    f.win.ReceiveEngineData(&empty);
}

}  // namespace
