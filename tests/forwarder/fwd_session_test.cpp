#include "forwarder/fwd_session.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "forwarder/fwd_session_texts.h"
#include "tests/forwarder/fwd_session_fixture.h"

namespace {

using namespace qim;
using qim::test::SessionFixture;
using Strings = std::vector<std::string>;

TEST(ForwardTimerTest, SyncFirstThenSessionThenConnect) {
    SessionFixture f;
    f.win->NextSync = f.clock.now - 1;
    f.win->NextConnect = f.clock.now - 1;

    f.Tick();
    std::vector<ENGINEREC> records = f.dde.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Kind, ENGREC_UNPROTO);
    EXPECT_EQ(test::AsText(records[0].Data), "? 0000000A0A");
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.win->NextSync, f.clock.now + 900);
    f.dde.pokes.clear();

    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_SESSION);
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Try Connect");
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 20000);
    EXPECT_EQ(f.win->NextSync, f.clock.now + 20000);
    EXPECT_EQ(f.win->StepDeadline, f.clock.now + 300);
    EXPECT_TRUE(f.dde.Records().empty());

    f.Tick();
    EXPECT_EQ(f.Commands(), "C");
}

TEST(ForwardTimerTest, ABusyTickDoesNothingAndAStoppedTimerRunsNoSession) {
    SessionFixture f;
    f.win->NextSync = f.clock.now - 1;
    f.win->BbsEnabled = 0;
    f.Tick();
    EXPECT_TRUE(f.dde.Records().empty());
    // The due time is left as it was, so the sync request is not lost but still due once
    // BbsEnabled is set again.
    EXPECT_EQ(f.win->NextSync, f.clock.now - 1);
}

TEST(IsPromptTest, TheLastByteButOneIsTheMark) {
    const std::pair<std::string, bool> cases[] = {
        {"a", false}, {">\r", true}, {"xx>\r", true}, {"xx>", false}, {"", false}};
    for (const auto& [chunk, prompt] : cases)
        EXPECT_EQ(qim::IsPrompt(chunk), prompt) << chunk;
}

struct SidCase {
    const char* name;
    bool recordToGet;
    std::string sid;
    std::string first;  // what the station sends first after the SID
};

// The SID with the F flag is followed by the proposals at once: the BBS says nothing
// before them. Without it the BBS's prompt comes first.
TEST(SidTest, ReadsOrSendsByWhatIsPending) {
    const SidCase cases[] = {
        {"WithARecordToGet", true, "[QIM-95.14-$]\r", "F< 11\r"},
        {"WithoutOne", false, "[QIM-95.14-FB$]\r", "FA B QQ9ZZZ WW ALL 12_QQ9ZZZ 6\rF>\r"}};
    for (const SidCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        if (c.recordToGet) f.Append(RCV_INDEX_PATH, f.Record(11, MSG_STATUS_GET));
        f.QueueOut(12, "stream");
        f.win->ScanPendingReads();
        f.ConnectUpToPrompt();
        f.Data("Welcome to the BBS\r");
        EXPECT_EQ(f.host.statusTexts, Strings{"BBS:Connected"});
        EXPECT_TRUE(f.Sent().empty());
        f.Data("QQ9BBS BBS>\r");
        EXPECT_EQ(f.Sent(), Strings{c.sid});
        if (c.recordToGet) {
            f.Data("no prompt");
            f.Tick();
            EXPECT_TRUE(f.Sent().empty());
            f.Data(">\r");
        }
        f.Tick();
        EXPECT_EQ(f.Sent(), Strings{c.first});
    }
}

TEST(SysopLoginTest, AnswersTheChallengeAndGoesToTheDownloads) {
    SessionFixture f("[BBS]\nSYSOP=ABCDEFGHIJ\n");
    f.win->SendsPending = 1;
    f.ConnectUpToPrompt();
    f.Data("QQ9BBS>\r");
    EXPECT_EQ(f.Sent(), (Strings{"[QIM-95.14-FB$]\r", "SYS\r"}));
    f.Data("QQ9BBS>\r");  // the prompt after the SID is passed over
    EXPECT_TRUE(f.Sent().empty());
    f.Data(std::string("\0 7 7\r", 6));  // a line beginning with NUL is no challenge
    EXPECT_TRUE(f.Sent().empty());
    f.Data("QQ9BBS> 1 3 0 11 10 2 4\r");
    EXPECT_EQ(f.Sent(), Strings{"ACJBD\r"});
    f.Data("Ok, sysop\r");
    f.Append(RCV_INDEX_PATH, f.Record(11, MSG_STATUS_GET));
    f.Tick();  // the downloads, whatever the SID said
    EXPECT_EQ(f.Sent(), Strings{"F< 11\r"});
    // Cleared here, or every session end would reconnect a minute later for ever.
    EXPECT_EQ(f.win->SendsPending, 0);
}

// With the monitor's transmit bit on, the engine shows the station's own frames: the
// answer and the password must reach the BBS as they are and the panes as asterisks.
struct EchoingEngine {
    explicit EchoingEngine(SessionFixture& f) : f(f) {
        f.win->MonitorBits |= MON_BIT_T;
        f.dde.onPoke = [this](const test::FakeDde::PokeRecord& poke) {
            // Only data records poked to this item are echoed; connect and disconnect commands
            // pass without a monitor frame.
            if (poke.item != "INFODATA") return;
            const std::optional<ENGINEREC> rec = ParseEngineRec(poke.bytes);
            if (!rec || rec->Kind != ENGREC_DATA) return;
            const std::string data = test::AsText(rec->Data);
            // Inside the lambda a plain `f` would name the constructor's parameter, which is not
            // captured; `this->f` reaches the member.
            this->f.dde.Deliver(MakeEngineText(0, ENGDATA_MON_T,
                                               "01:Fm QQ9ZZZ To QQ9BBS <I pid=F0 Len=" +
                                                   std::to_string(data.size()) + ">\r" + data));
        };
    }
    // The callback holds `this`, and the fixture lives longer than this object, so a poke after
    // its end would otherwise call into a dead engine.
    ~EchoingEngine() { f.dde.onPoke = nullptr; }
    // The payloads shown in the pane, taken.
    Strings Shown() {
        Strings shown;
        // Cuts off the monitor header, which ends at the first CR, so that only the payload is
        // compared. A text without a CR is kept whole, since npos + 1 wraps to 0.
        for (const std::string& text : f.pane.texts)
            shown.push_back(text.substr(text.find('\r') + 1));
        f.pane.texts.clear();
        return shown;
    }
    SessionFixture& f;
};

TEST(SecretsTest, TheSysopAnswerGoesOutAsItIsAndIsShownMasked) {
    SessionFixture f("[BBS]\nSYSOP=ABCDEFGHIJ\n");
    EchoingEngine engine(f);
    f.win->SendsPending = 1;
    f.ConnectUpToPrompt();
    // Throws away what was shown while connecting, so the list below starts with the SID.
    engine.Shown();
    f.Data("QQ9BBS>\r");
    f.Data("QQ9BBS>\r");
    f.Data("QQ9BBS> 1 3 0 11 10 2 4\r");
    EXPECT_EQ(f.Sent(), (Strings{"[QIM-95.14-FB$]\r", "SYS\r", "ACJBD\r"}));
    EXPECT_EQ(engine.Shown(), (Strings{"[QIM-95.14-FB$]\r", "SYS\r", "*****\r"}));
    // The password itself, should the station ever send it, and the answer seen again.
    f.win->SendFrame(std::nullopt, "ABCDEFGHIJ\r", ENGREC_DATA);
    // The answer stays masked for the whole session, not just in the frame that first carried it.
    f.win->SendFrame(std::nullopt, "ACJBD\r", ENGREC_DATA);
    EXPECT_EQ(engine.Shown(), (Strings{"*****\r", "*****\r"}));
    for (const std::string& status : f.host.statusTexts) {
        EXPECT_EQ(status.find("ACJBD"), std::string::npos) << status;
        EXPECT_EQ(status.find("ABCDEFGHIJ"), std::string::npos) << status;
    }

    // A new session forgets the old answers; the password stays hidden.
    f.Event(FWD_EVENT_DISCONNECTED);
    f.ConnectUpToPrompt();
    engine.Shown();
    // The same text that was masked above is now shown plain, because the new session has not been
    // given this answer. The password comes from the settings and so outlives the session.
    f.win->SendFrame(std::nullopt, "ACJBD\r", ENGREC_DATA);
    f.win->SendFrame(std::nullopt, "ABCDEFGHIJ\r", ENGREC_DATA);
    EXPECT_EQ(engine.Shown(), (Strings{"ACJBD\r", "*****\r"}));
}

TEST(SecretsTest, AScriptPasswordAndItsAnswerAreShownMasked) {
    SessionFixture f("[SCRIPT]\nSCRIPTCONNECT=NODE.SCR\n");
    test::WriteWholeFile("NODE.SCR", "SEND C QQ9BBS\r\nPASSWORD NODEPASS\r\nSEND NODEPASS\r\n");
    EchoingEngine engine(f);
    f.win->NextSync = f.clock.now + 10'000;
    f.win->NextConnect = f.clock.now - 1;
    f.Tick();
    f.Tick();
    f.Event(FWD_EVENT_CONNECTED);
    f.Tick();
    // NODEPASS answers 8 1 2 3 4 with S, N, O, D and E. That ends the PASSWORD line, and the
    // script goes straight on to send the password itself, so one chunk brings out two secret
    // frames.
    f.Data("QQ9NOD> 8 1 2 3 4\r");
    EXPECT_EQ(f.Sent(), (Strings{"C QQ9BBS\r", "SNODE\r", "NODEPASS\r"}));
    EXPECT_EQ(engine.Shown(), (Strings{"C QQ9BBS\r", "*****\r", "*****\r"}));
}

// A password that is also a common word: only the station's own frame that carried it
// hides it; the status bar and other stations' frames show what the engine gave.
TEST(SecretsTest, APasswordIsHiddenOnlyInTheFrameThatCarriedIt) {
    // The password equals a word found in the status prefix, in message titles and in calls, so
    // masking it everywhere would spoil ordinary texts.
    SessionFixture f("[BBS]\nSYSOP=BBS\nREADTO=ALL\n");
    EchoingEngine engine(f);
    f.dde.Deliver(MakeEngineText(
        0, ENGDATA_MON_U,
        "Fm QQ9BBS To FBB Ctl UI^ pid F0\r11 B 1234 ALL    WW     QQ1AA  240131 BBS news\r"));
    EXPECT_EQ(f.host.statusTexts, Strings{"BBS:Msg 11"});
    f.dde.Deliver(MakeEngineText(0, ENGDATA_MON_I, "Fm QQ7ABC To QQ9BBS\rBBS down at 9\r"));
    EXPECT_EQ(engine.Shown(),
              (Strings{"11 B 1234 ALL    WW     QQ1AA  240131 BBS news\r", "BBS down at 9\r"}));
    f.win->SendFrame(std::nullopt, "To the BBS\r", ENGREC_DATA);
    // Here the letters BBS are only the tail of a longer word, so the call stays readable although
    // the frame before it was masked.
    f.win->SendFrame(std::nullopt, "QQ9BBS\r", ENGREC_DATA);
    EXPECT_EQ(engine.Shown(), (Strings{"To the *****\r", "QQ9BBS\r"}));
    EXPECT_EQ(f.pane.texts.size(), 0u);
}

TEST(SysopLoginTest, PasswordsStartingWithZeroAreNone) {
    SessionFixture f("[BBS]\nSYSOP=0ABC\n");
    EXPECT_EQ(f.win->SysopPassword, "");
    f.ConnectUpToPrompt();
    f.Data("QQ9BBS>\r");
    // An empty password means no login: the SID goes out without the "SYS" line that follows it
    // when a password is set.
    EXPECT_EQ(f.Sent(), Strings{"[QIM-95.14-FB$]\r"});
}

TEST(SysopChallengeAnswerTest, UsesOnlyNumbersInsideThePassword) {
    // Each number is a position in a ten-letter password, so 1 to 10 are usable, and at most five
    // letters are taken. The last row guards the conversion: 4294967297 is 2^32 + 1, and cut to 32
    // bits it would become 1 and add a second A.
    const struct {
        std::string challenge;
        std::string answer;
    } cases[] = {
        {"QQ9BBS> 1 3 0 11 10 2 4\r", "ACJBD\r"},
        {"QQ9BBS> 1 2 3 4 5 6 7\r", "ABCDE\r"},        // five at most
        {"QQ9BBS> -1 99999999999 x 2\r", "B\r"},       // negative, too long, no number
        {"QQ9BBS>\r", "\r"},                           // no number at all
        {std::string("> 1 2\0 3", 8), "AB\r"},         // a NUL ends the text
        {"QQ9BBS>   4    5\r", "DE\r"},                // runs of blanks
        {"QQ9BBS> 2147483648 4294967297 1\r", "A\r"},  // no wrap into the password
    };
    for (const auto& c : cases)
        EXPECT_EQ(SysopChallengeAnswer("ABCDEFGHIJ", c.challenge), c.answer);
}

TEST(SessionDeadlineTest, ThreeHundredSecondsWithoutEventsEndTheSession) {
    SessionFixture f;
    f.ConnectUpToPrompt();
    f.clock.now += 300;
    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_SESSION);
    f.clock.now += 1;
    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Commands(), "D");
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:BBS Idle");
    EXPECT_EQ(f.win->NextSync, f.clock.now + 900);
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 20000);
}

TEST(SessionDeadlineTest, EveryEventMovesTheDeadline) {
    SessionFixture f;
    f.ConnectUpToPrompt();
    for (int i = 0; i < 5; ++i) {
        f.clock.now += 250;
        f.Data("still here\r");
        f.Tick();
    }
    EXPECT_EQ(f.win->State, FWD_STATE_SESSION);
    f.Data("QQ9BBS>\r");  // the prompt is still awaited
    EXPECT_EQ(f.Sent(), Strings{"[QIM-95.14-FB$]\r"});
}

struct EndCase {
    const char* name;
    int event;
    bool readPending;
    bool sendsPending;
    std::vector<std::string> statuses;
    // This and nextSync are seconds counted from the moment the session ends. Work left over gives
    // 60 and 20000, so a connect comes first; with nothing left the next sync request comes after
    // 900.
    std::int64_t nextConnect;
    std::int64_t nextSync;
};

TEST(SessionEndTest, DisconnectAndRetryOutScheduleByWhatIsLeft) {
    const EndCase cases[] = {
        {"Disconnect", FWD_EVENT_DISCONNECTED, false, false, {}, 20000, 900},
        {"RetryOut", FWD_EVENT_RETRYOUT, false, false, {"BBS:Failed I'll Try Later"}, 20000, 900},
        {"RecordsLeft", FWD_EVENT_DISCONNECTED, true, false, {}, 60, 20000},
        {"FilesLeft", FWD_EVENT_RETRYOUT, false, true, {"BBS:Failed I'll Try Later"}, 60, 20000},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        f.ConnectUpToPrompt();
        if (c.readPending) f.Append(RCV_INDEX_PATH, f.Record(20, MSG_STATUS_GET));
        f.win->SendsPending = c.sendsPending ? 1 : 0;
        f.Event(c.event);
        EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
        EXPECT_EQ(f.host.statusTexts, c.statuses);
        EXPECT_EQ(f.win->NextConnect, f.clock.now + c.nextConnect);
        EXPECT_EQ(f.win->NextSync, f.clock.now + c.nextSync);
        EXPECT_EQ(f.win->ReadsPending, c.readPending ? 1 : 0);
        EXPECT_EQ(f.Commands(), "");  // the link is down: no disconnect command
    }
}

TEST(SessionEndTest, DataWhileIdleIsIgnored) {
    SessionFixture f;
    f.ConnectUpToPrompt();
    f.Event(FWD_EVENT_DISCONNECTED);
    f.Data("QQ9BBS>\r");
    EXPECT_TRUE(f.Sent().empty());
}

TEST(SessionEndTest, AConnectOnlyCountsWhileWaitingForIt) {
    SessionFixture f;
    f.Event(FWD_EVENT_CONNECTED);
    EXPECT_TRUE(f.dde.Records().empty());
    f.win->NextSync = f.clock.now + 10'000;
    f.win->NextConnect = f.clock.now - 1;
    f.Tick();
    f.Tick();
    f.win->SessionEvent("", FWD_EVENT_CONNECTED_TOO);
    f.Sent();
    f.Tick();  // no connect script: a CR
    EXPECT_EQ(f.Sent(), Strings{"\r"});
}

TEST(CommandsTest, ConnectNowZapAndReadNow) {
    SessionFixture f;
    f.win->CmConnectNow();
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 5);
    f.win->CmZap();
    EXPECT_EQ(f.win->NextSync, f.clock.now + 1);
    EXPECT_EQ(f.bus.ListUpdates(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 0}}));

    // Nothing to get: the rescan still brings a session within a minute.
    f.win->NextConnect = f.clock.now + 20000;
    f.win->BbsReadNow(READNOW_RESCAN);
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 60);
    EXPECT_EQ(f.win->ReadsPending, 0);

    f.win->MailState = MAIL_FOR_ME;
    f.win->BbsReadNow(READNOW_MAIL_SEEN);
    EXPECT_EQ(f.win->MailState, MAIL_NONE);
    EXPECT_EQ(f.mail.images, std::vector<int>{MAIL_NONE});
    // A code other than the two above leaves the mail indicator alone, so there is still just the
    // one image.
    f.win->BbsReadNow(7);
    EXPECT_EQ(f.mail.images.size(), 1u);
}

TEST(CommandsTest, DisconnectNowEndsARunningSessionAtTheNextTick) {
    SessionFixture f;
    // With no session running the command changes nothing; in the session below it takes effect
    // only when the next tick comes, and then pokes the disconnect.
    f.win->CmDisconnectNow();
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    f.ConnectUpToPrompt();
    f.win->CmDisconnectNow();
    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Commands(), "D");
}

TEST(SetupSessionTest, SchedulesByTheWorkWaiting) {
    {
        SessionFixture f;
        f.win->SetupSession();
        EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
        EXPECT_EQ(f.win->NextSync, f.clock.now + 60);
        EXPECT_EQ(f.win->NextConnect, f.clock.now + 20000);
        EXPECT_EQ(f.win->SendsPending, 0);
        EXPECT_EQ(f.win->List.LastListed, 10);
        EXPECT_EQ(f.mail.images, std::vector<int>{MAIL_NONE});
    }
    {
        SessionFixture f;
        f.QueueOut(12, "stream");
        f.win->SetupSession();
        EXPECT_EQ(f.win->NextConnect, f.clock.now + 60);
        EXPECT_EQ(f.win->NextSync, f.clock.now + 20000);
        EXPECT_EQ(f.win->SendsPending, 1);
        EXPECT_EQ(f.win->ReadsPending, 0);
    }
    {
        SessionFixture f;
        f.Append(RCV_INDEX_PATH, f.Record(11, MSG_STATUS_PENDING));
        f.win->SetupSession();
        EXPECT_EQ(f.win->NextConnect, f.clock.now + 60);
        EXPECT_EQ(f.win->ReadsPending, 1);
    }
}

TEST(SettingsTest, PacLenIsHeldInsideItsRangeAndTheBaseCallLosesItsSsid) {
    // Values outside the range move to its nearest end, 5 to 10 and 300 to 250, and a missing key
    // gives 230. The base call is what stands before the hyphen, so "-7" leaves it empty.
    const struct {
        std::string ini;
        int pacLen;
        std::string baseCall;
    } cases[] = {{"", 230, "QQ9ZZZ"},
                 {"[PACKET]\nPACLEN=5\nMYCALL=QQ1ABC-7\n", 10, "QQ1ABC"},
                 {"[PACKET]\nPACLEN=300\nMYCALL=-7\n", 250, ""}};
    for (const auto& c : cases) {
        SessionFixture f(c.ini);
        EXPECT_EQ(f.win->PacLen, c.pacLen);
        EXPECT_EQ(f.win->BaseCall, c.baseCall);
    }
}

TEST(ScriptSessionTest, ConnectScriptRunsUntilItsWaitIsMetWithoutACr) {
    SessionFixture f("[SCRIPT]\nSCRIPTCONNECT=NODE.SCR\n");
    test::WriteWholeFile("NODE.SCR", "SEND C QQ9BBS\r\nWAITFOR *** connected\r\n");
    f.win->NextSync = f.clock.now + 10'000;
    f.win->NextConnect = f.clock.now - 1;
    f.Tick();
    f.Tick();
    f.Event(FWD_EVENT_CONNECTED);
    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"C QQ9BBS\r"});
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Run Script Start");
    f.Data("*** connected to QQ9BBS\r");
    EXPECT_TRUE(f.Sent().empty());
    f.Data("QQ9BBS>\r");  // the session waits for the prompt now
    EXPECT_EQ(f.Sent(), Strings{"[QIM-95.14-FB$]\r"});
    EXPECT_EQ(f.win->Script.ScriptFile, nullptr);
}

TEST(ScriptSessionTest, AGiveUpLeavesTheScriptStepAndTriesAgainLater) {
    SessionFixture f("[SCRIPT]\nSCRIPTCONNECT=NODE.SCR\n");
    test::WriteWholeFile("NODE.SCR", "SEND C QQ9BBS\r\nDISCCONTINUE Failure,Connected\r\n");
    f.win->NextSync = f.clock.now + 10'000;
    f.win->NextConnect = f.clock.now - 1;
    f.Tick();
    f.Tick();
    f.Event(FWD_EVENT_CONNECTED);
    f.Tick();
    f.Commands();
    f.Data("Link Failure\r");
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.win->Script.ScriptFile, nullptr);
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 120);
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Script Failure! I'll Try Later!");
    EXPECT_EQ(f.Commands(), "D");
    f.Data("Connected\r");  // late data finds no script
    EXPECT_TRUE(f.Sent().empty());
}

TEST(ScriptSessionTest, DisconnectScriptRunsAfterTheTransfers) {
    SessionFixture f("[SCRIPT]\nSCRIPTDCONNECT=BYE.SCR\n");
    test::WriteWholeFile("BYE.SCR", "SEND BYE\r\nWAITFOR 73\r\n");
    f.ConnectThroughSid();
    f.Tick();  // no outgoing file
    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"BYE\r"});
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Run Script End");
    f.Data("73 de QQ9BBS\r");
    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Commands(), "D");
}

TEST(HeaderListSessionTest, ListFramesAreTakenOnlyWhileIdle) {
    SessionFixture f("[BBS]\nREADTO=ALL\n");
    const std::string frame =
        "Fm QQ9BBS To FBB Ctl UI^ pid F0\r11 B 1234 ALL   @WW     QQ1AA  240101 Hello\r";
    EXPECT_TRUE(f.win->IsBbsListFrame(frame));
    // Only the frame's own header counts. The second line has the right calls, but it stands
    // behind the first CR and is payload.
    EXPECT_FALSE(f.win->IsBbsListFrame("Fm QQ9EVL To QQ9ZZZ\rFm QQ9BBS To FBB\r"));
    f.win->State = FWD_STATE_SESSION;
    f.win->CaptureBbsList(frame);
    EXPECT_TRUE(f.Records(RCV_INDEX_PATH).empty());
    f.win->State = FWD_STATE_IDLE;
    f.win->CaptureBbsList(frame);
    ASSERT_EQ(f.Records(RCV_INDEX_PATH).size(), 1u);
    // The message is addressed to ALL, which READTO names, so it is stored as one to get; that
    // raises ReadsPending and brings the connect forward to 180 seconds.
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "G");
    EXPECT_EQ(f.win->ReadsPending, 1);
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 180);
}

}  // namespace
