// The station's forwarder against the packet-engine simulator carrying a simulated FBB
// BBS, on the real engine link over the test's private session bus: headers heard on the
// air become records to get, sessions download them and upload the queued messages,
// through a node with a script, with logins, and across link drops, checksum errors,
// refusals and a silent BBS.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/record_bytes.h"
#include "tests/e2e_bus/bus_station.h"

namespace {

using namespace qim;
using e2e::BusStation;

// Runs whole forwarding sessions and judges them by what they leave behind: the status letters in
// the receive and send indexes, the message files, the BBS's mailbox and the simulator's log. A
// test fills the mailbox or the send queue, starts the station, and calls Run with the condition
// it waits for, since the forwarder's timer runs only there or when called by hand. Statuses gives
// one letter per index record, in order: G is waiting to be fetched and N fetched, A is queued and
// B sent, C was cut off and E failed. Faults are switched on between Runs, so that they hit a
// known point of the session.
simbbs::BbsMessage Bulletin(std::int32_t number, std::size_t size) {
    simbbs::BbsMessage message;
    message.number = number;
    message.to = "ALL";
    message.atBbs = "WW";
    message.from = "QQ1AA";
    message.date = "240601";
    message.title = "Bulletin " + std::to_string(number);
    message.bid = std::to_string(number) + "_QQ9BBS";
    // Whole lines are added until the size is reached, so a body can be longer than asked:
    // Bulletin(11, 500) has ten lines of 26 bytes and nine of 27, 503 in all. The same arguments
    // give the same body, which lets a test build the expected text anew. The two bytes above 0x7F
    // would show up a character set conversion on the way.
    for (std::size_t i = 0; message.body.size() < size; ++i) {
        const std::string line = "Line " + std::to_string(i) + " of bulletin " +
                                 std::to_string(number) + " \x81\xE1\r\n";
        message.body.insert(message.body.end(), line.begin(), line.end());
    }
    return message;
}

// Every byte value, so that nothing between the lister's file and the BBS's mailbox
// may change one.
std::string BinaryText(std::size_t size) {
    std::string text;
    // 7 is odd, so each full run of 256 bytes holds every value once. Adding i / 256 shifts the
    // next run by one: byte 0 is 0 and byte 256 is 1, so the runs differ.
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>((i * 7 + i / 256) & 0xFF);
    return text;
}

bool HasFile(std::string_view dosPath) {
    return platform::FileExists(dosPath);
}

TEST(ForwardSessionBusTest, HeardHeadersAreDownloadedAndQueuedMessagesUploaded) {
    BusStation s;
    s.Start({"--seed", "10"});
    // New bulletins after the ten the BBS held: each header goes on the air at once.
    EXPECT_EQ(s.Post("B ALL WW QQ1AA 1500 Band plan"), 11);
    EXPECT_EQ(s.Post("B ALL EU QQ2BB 90 Short one"), 12);
    EXPECT_EQ(s.Post("B ALL WW QQ3CC 6000 Long one"), 13);
    EXPECT_EQ(s.Post("B QQ2BB WW QQ1AA 700 Not for this station"), 14);
    // The fourth letter is a blank: number 14 is addressed to QQ2BB, while the station reads only
    // ALL, so it is recorded but not marked for fetching.
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "GGG "; }))
        << BusStation::Statuses(RCV_INDEX_PATH);
    const INDEXREC first = test::SessionFixture::Records(RCV_INDEX_PATH)[0];
    EXPECT_EQ(first.Number, 11);
    // The call fields are six characters wide and keep their padding here; the title comes back
    // without any.
    EXPECT_EQ(FieldText(first.From), "QQ1AA ");
    EXPECT_EQ(FieldText(first.AtBbs), "WW    ");
    EXPECT_EQ(FieldText(first.Title), "Band plan");

    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "NNN "; }))
        << BusStation::Statuses(RCV_INDEX_PATH);
    const simbbs::BbsMailbox held = BusStation::Mailbox();
    for (int n = 11; n <= 13; ++n) {
        EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(n)), BusStation::BodyOf(*held.Find(n))) << n;
        EXPECT_FALSE(HasFile(ReceivedTmpPath(n))) << n;
    }
    // With nothing queued the station's SID has no "FB"; once messages wait to be sent, the next
    // session below announces it.
    EXPECT_TRUE(s.Logged("BBS SID [QIM-95.14-$]"));
    ASSERT_TRUE(s.RunToIdle());

    const std::string text21 = "A short note\r\nto all\r\n";
    const std::string text22 = BinaryText(5000);
    BusStation::Queue(21, text21);
    BusStation::Queue(22, text22);
    // Queue only writes files and has no access to the session, so the running station must be
    // told to look again, after both records are in place.
    s.win->BbsReadNow(READNOW_RESCAN);
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(SEND_INDEX_PATH) == "BB"; }))
        << BusStation::Statuses(SEND_INDEX_PATH);
    EXPECT_TRUE(s.Logged("BBS SID [QIM-95.14-FB$]"));
    // A sent file changes its ending from .OUT to .FWD, so no .OUT may be left.
    for (const char* name : {"SEND\\21.FWD", "SEND\\22.FWD"}) EXPECT_TRUE(HasFile(name)) << name;
    EXPECT_TRUE(platform::FindFiles("SEND\\*.OUT").empty());
    // A named copy, because HeldByBid returns pointers into it; they would dangle if the mailbox
    // were a temporary.
    const simbbs::BbsMailbox after = BusStation::Mailbox();
    // The id is the message number and the station's call without its "-1".
    const simbbs::BbsMessage* got21 = BusStation::HeldByBid(after, "21_QQ9ZZZ");
    const simbbs::BbsMessage* got22 = BusStation::HeldByBid(after, "22_QQ9ZZZ");
    ASSERT_TRUE(got21 && got22);
    EXPECT_EQ(BusStation::BodyOf(*got21), text21);
    EXPECT_EQ(BusStation::BodyOf(*got22), text22);
    EXPECT_EQ(got22->from, "QQ9ZZZ");
    EXPECT_EQ(got22->to, "ALL");
    EXPECT_EQ(got22->atBbs, "WW");
    EXPECT_EQ(got22->title, "Outgoing");
    ASSERT_TRUE(s.RunToIdle());
    EXPECT_TRUE(s.Logged("BBS DISCONNECTED"));
}

// Headers the station asks for with its synchronisation request, fetched through a
// connect script: to a node that connects on to the BBS, and through the BBS's logins.
TEST(ForwardSessionBusTest, ConnectScriptsThroughNodeAndLogins) {
    const std::string viaNode =
        "[PACKET]\nUNPROTOVIATRUE=1\nDIGI=QQ9NOD\nUNPROTOVIA=QQ9NOD\n[SCRIPT]\n"
        "SCRIPTCONNECT=CONNECT.SCR\n";
    const std::string direct = "[SCRIPT]\nSCRIPTCONNECT=CONNECT.SCR\n";
    const std::string toNode = "SEND C QQ9BBS\r\nDISCCONTINUE Failure,Connected\r\n";
    struct Case {
        const char* name;
        std::string ini;
        QStringList options;
        std::string script;
    };
    // The passwords in script and options must agree within a case. The challenge login uses the
    // script's PASSWORD command, whereas the plain one waits for the prompt and sends the text as
    // it is.
    const Case cases[] = {
        {"node", viaNode, {"--node", "QQ9NOD"}, toNode},
        {"node and challenge login",
         viaNode,
         {"--node", "QQ9NOD", "--login", "challenge", "--login-name", "QQ9ZZZ", "--login-password",
          "KLMNOPQR"},
         toNode + "WAITFOR Login\r\nSEND QQ9ZZZ\r\nPASSWORD KLMNOPQR\r\n"},
        {"password login",
         direct,
         {"--login", "password", "--login-password", "secret"},
         "WAITFOR Login\r\nSEND QQ9ZZZ\r\nWAITFOR Password\r\nSEND secret\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusStation s(c.ini);
        // The script and the mailbox are named relative to the station folder, so they come after
        // the station's constructor, and before Start brings up the two programs that use them.
        test::WriteWholeFile("CONNECT.SCR", c.script);
        BusStation::Hold(Bulletin(11, 2000));
        s.Start(c.options);
        ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "N"; }))
            << BusStation::Statuses(RCV_INDEX_PATH);
        // The synchronisation request goes to the BBS through the node when there is one.
        EXPECT_TRUE(
            s.Logged(c.ini == viaNode ? "UNPROTO 0 QQ9BBS VIA QQ9NOD ?" : "UNPROTO 0 QQ9BBS ?"));
        EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(11)), BusStation::BodyOf(Bulletin(11, 2000)));
    }
}

TEST(ForwardSessionBusTest, ANodeThatCannotReachTheBbsMakesTheScriptGiveUp) {
    BusStation s(
        "[PACKET]\nUNPROTOVIATRUE=1\nDIGI=QQ9NOD\nUNPROTOVIA=QQ9NOD\n[SCRIPT]\n"
        "SCRIPTCONNECT=CONNECT.SCR\n");
    test::WriteWholeFile("CONNECT.SCR", "SEND C QQ9BBS\r\nDISCCONTINUE Failure,Connected\r\n");
    BusStation::Hold(Bulletin(11, 500));
    s.Start({"--node", "QQ9NOD", "--node-unreachable"});
    ASSERT_TRUE(s.Run([&] { return s.StatusShown("BBS:Script Failure! I'll Try Later!"); }));
    EXPECT_EQ(s.win->State, FWD_STATE_IDLE);
    // Checked before another Run, which would jump the clock to this very time: the next try is
    // due 120 s on.
    EXPECT_EQ(s.win->NextConnect, s.clock.Now() + 120);
    ASSERT_TRUE(s.Settle());
    EXPECT_TRUE(s.Logged("DATA 0 QQ9NOD C QQ9BBS\\r"));
    EXPECT_FALSE(s.Logged("BBS SID"));
    // The record keeps its G, so the failed connect has cost nothing and the bulletin is still
    // due.
    EXPECT_EQ(BusStation::Statuses(RCV_INDEX_PATH), "G");
}

TEST(ForwardSessionBusTest, WithASysopLogin) {
    BusStation s("[BBS]\nSYSOP=ABCDEFGHIJ\n");
    BusStation::Hold(Bulletin(11, 1200));
    BusStation::Queue(21, "waits for a session without login\r\n");
    s.Start({"--sysop", "ABCDEFGHIJ"});
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "N"; }));
    EXPECT_TRUE(s.Logged("BBS SYSOP QQ9ZZZ-1"));
    ASSERT_TRUE(s.RunToIdle());
    // The file is not sent, and no reconnect every minute on its account.
    EXPECT_EQ(s.win->SendsPending, 0);
    // More than five hours away, so the queued file does not bring the next connect forward.
    EXPECT_GT(s.win->NextConnect - s.clock.Now(), 19000);
    EXPECT_EQ(BusStation::Statuses(SEND_INDEX_PATH), "A");
    EXPECT_TRUE(HasFile("SEND\\21.OUT"));
}

TEST(ForwardSessionBusTest, ACutLinkAndABadChecksumCostOneMessageEach) {
    BusStation s;
    for (int n = 11; n <= 13; ++n) BusStation::Hold(Bulletin(n, 3000));
    s.Start();
    // Block streams in frames that split blocks anywhere.
    s.Do({"chunk 250 37", "cut download 60"});
    // Waiting for idle as well as for the letters puts the next fault between two sessions. The
    // cut changes 11 from G to C; in the following session 11 becomes E, and 12 fails its checksum
    // and becomes E too.
    ASSERT_TRUE(s.Run([&] {
        return BusStation::Statuses(RCV_INDEX_PATH) == "CGG" && s.win->State == FWD_STATE_IDLE;
    })) << BusStation::Statuses(RCV_INDEX_PATH);
    EXPECT_TRUE(HasFile("BBS\\11.TMP"));  // left behind by the cut
    s.Do({"corrupt"});
    ASSERT_TRUE(s.Run([&] {
        return BusStation::Statuses(RCV_INDEX_PATH) == "EEG" && s.win->State == FWD_STATE_IDLE;
    })) << BusStation::Statuses(RCV_INDEX_PATH);
    EXPECT_TRUE(s.StatusShown("BBS:CheckSum Error"));
    // Unlike the cut, a checksum error leaves neither a partial nor a finished file.
    EXPECT_FALSE(HasFile("BBS\\12.TMP"));
    EXPECT_FALSE(HasFile("BBS\\12.MSG"));
    // Only 13 is still to be fetched; the two marked E stay as they are.
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "EEN"; }));
    EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(13)), BusStation::BodyOf(Bulletin(13, 3000)));
}

TEST(ForwardSessionBusTest, ACutUploadIsSentAgainInTheNextSession) {
    BusStation s;
    const std::string text = BinaryText(3000);
    BusStation::Queue(21, text);
    s.Start();
    // The timer has not run yet, so the cut is in place before the first session begins.
    s.Do({"cut upload 300"});
    // The station is idle before its first session too, so RunToIdle alone would return at once;
    // the disconnect in the log proves that a session took place.
    ASSERT_TRUE(s.Run([&] { return s.Logged("BBS DISCONNECTED"); }));
    ASSERT_TRUE(s.RunToIdle());
    // C with the .OUT file still there is what lets the next session send the message again.
    EXPECT_EQ(BusStation::Statuses(SEND_INDEX_PATH), "C");
    EXPECT_TRUE(HasFile("SEND\\21.OUT"));
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(SEND_INDEX_PATH) == "B"; }))
        << BusStation::Statuses(SEND_INDEX_PATH);
    const simbbs::BbsMailbox held = BusStation::Mailbox();
    const simbbs::BbsMessage* got = BusStation::HeldByBid(held, "21_QQ9ZZZ");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(BusStation::BodyOf(*got), text);
}

TEST(ForwardSessionBusTest, ALinkThatFailsIsTriedAgainLater) {
    BusStation s;
    BusStation::Hold(Bulletin(11, 800));
    s.Start();
    // The header must be in before the BBS is slowed down, or there would be nothing to connect
    // for.
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "G"; }));
    s.Do({"slow 1000000"});
    ASSERT_TRUE(s.Run([&] { return s.win->Step == FWD_STEP_WAIT_PROMPT; }));
    // Lets the forwarder take all that is on its way, so that the drop hits a link both sides know
    // to be up.
    ASSERT_TRUE(s.Settle());
    s.Do({"drop QQ9BBS"});
    ASSERT_TRUE(s.Run([&] { return s.win->State == FWD_STATE_IDLE; }));
    EXPECT_EQ(s.host.statusTexts.back(), "BBS:Failed I'll Try Later");
    // Still G and not C: the link went before the prompt, so no download had begun.
    EXPECT_EQ(BusStation::Statuses(RCV_INDEX_PATH), "G");
    s.Do({"slow 0"});
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "N"; }));
}

TEST(ForwardSessionBusTest, AMessageTheBbsHoldsIsRefusedAndTheNextSent) {
    BusStation s;
    simbbs::BbsMessage known = Bulletin(5, 100);
    known.from = "QQ9ZZZ";
    // The same id that queued message 21 will be offered under, which is what makes the BBS refuse
    // it.
    known.bid = "21_QQ9ZZZ";
    BusStation::Hold(known);
    BusStation::Queue(21, "already there\r\n");
    BusStation::Queue(22, "new\r\n");
    s.Start();
    // The refusal marks 21 as E, and 22 is sent all the same.
    ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(SEND_INDEX_PATH) == "EB"; }))
        << BusStation::Statuses(SEND_INDEX_PATH);
    EXPECT_TRUE(HasFile("SEND\\21.ERR"));
    EXPECT_TRUE(HasFile("SEND\\22.FWD"));
    const simbbs::BbsMailbox held = BusStation::Mailbox();
    // The held message and 22: the refused one was not stored a second time.
    EXPECT_EQ(held.messages().size(), 2u);
    EXPECT_EQ(BusStation::BodyOf(*BusStation::HeldByBid(held, "22_QQ9ZZZ")), "new\r\n");
}

// A BBS that goes silent holds the station for 300 s and no longer: before its prompt
// (in the session) and after the request for a message (while receiving).
TEST(ForwardSessionBusTest, ASilentBbsIsLeftAfterThreeHundredSeconds) {
    struct Case {
        const char* name;
        std::function<bool(const FwdSession&)> quietFrom;  // the BBS says nothing more
        std::function<bool(const FwdSession&)> waiting;    // what the station then waits in
        const char* statusesAfter;                         // once the BBS answers again
    };
    // In the first case the BBS falls silent with the bulletin not yet requested, so it is fetched
    // later and ends as N. In the second the request is already out, and the message ends as E.
    const Case cases[] = {
        {"before the prompt",
         [](const FwdSession&) { return BusStation::Statuses(RCV_INDEX_PATH) == "G"; },
         [](const FwdSession& w) { return w.Step == FWD_STEP_WAIT_PROMPT; }, "N"},
        {"after the request", [](const FwdSession& w) { return w.Step == FWD_STEP_NEXT_READ; },
         [](const FwdSession& w) { return w.State == FWD_STATE_RECEIVING; }, "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusStation s;
        BusStation::Hold(Bulletin(11, 800));
        s.Start();
        ASSERT_TRUE(s.Run([&] { return c.quietFrom(*s.win); }));
        s.Do({"slow 1000000"});
        ASSERT_TRUE(s.Run([&] { return c.waiting(*s.win); }));
        ASSERT_TRUE(s.Settle());
        const std::int64_t since = s.clock.Now();
        // Wait moves only the clock, so the timer is called by hand. At 299 s the station must
        // still hold on; two more seconds make 301, past the limit.
        s.Wait(299);
        s.win->ForwardTimerProc();
        EXPECT_NE(s.win->State, FWD_STATE_IDLE);
        s.Wait(2);
        s.win->ForwardTimerProc();
        EXPECT_EQ(s.win->State, FWD_STATE_IDLE);
        EXPECT_GE(s.clock.Now() - since, 300);
        ASSERT_TRUE(s.Settle());
        // The BBS answers again only after the station has given up, so the final letter comes
        // from what the timeout left in the index.
        s.Do({"slow 0"});
        ASSERT_TRUE(s.Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == c.statusesAfter; }))
            << BusStation::Statuses(RCV_INDEX_PATH);
    }
}

}  // namespace
