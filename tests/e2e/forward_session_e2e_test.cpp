// The station's forwarder against a simulated FBB BBS: headers heard on the air become
// records to get, sessions download them and upload the queued messages, through a node
// with a script, with a sysop login, and across link drops, checksum errors, refusals and
// a silent BBS.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/lzhuf.h"
#include "common/msg_counter.h"
#include "forwarder/fwd_session.h"
#include "lister/index_trim.h"
#include "lister/message_commands.h"
#include "lister/message_list.h"
#include "lister/outgoing_message.h"
#include "tests/e2e/bbs_air_link.h"
#include "tests/forwarder/fwd_session_fixture.h"
#include "tests/support/quiet_lister.h"

namespace {

using namespace qim;
using qim::test::SessionFixture;

// One station, its BBS and the link between them in a single process, on one simulated clock.
// Members are destroyed in reverse order of declaration, so `win` goes before the `hosts` it was
// built from, and those before the link, the BBS and the clock they use. Keep that order when
// adding members.
struct Station {
    test::TempDir dir;
    e2e::AirClock clock;
    std::unique_ptr<simbbs::SimBbs> bbs;
    std::unique_ptr<e2e::BbsAirLink> link;
    test::RecordingHost host;
    test::RecordingPane pane;
    test::RecordingBus bus;
    test::RecordingMail mail;
    std::unique_ptr<FwdHost> hosts;
    std::unique_ptr<FwdSession> win;
    // Absolute clock time of the forwarder's next timer tick; Run moves the clock to it or to an
    // earlier link event.
    std::int64_t nextTickMs = 0;

    // Checks here are EXPECT, since a fatal ASSERT returns from its function and does not compile
    // in a constructor.
    explicit Station(simbbs::SimBbsConfig config = {}, const std::string& ini = "") {
        EXPECT_TRUE(platform::MakeDirectory("BBS"));
        EXPECT_TRUE(platform::MakeDirectory("SEND"));
        EXPECT_TRUE(EnsureIndexFile(RCV_INDEX_PATH));
        EXPECT_TRUE(EnsureIndexFile(SEND_INDEX_PATH));
        // `ini` is written ahead of the defaults so that its keys win: a test's READTO=DX KEPS
        // AMSAT stands before READTO=ALL. The temporary stream closes at the end of this
        // statement, so the file is complete before ReadSettings runs.
        std::ofstream(dir.path() + "/QIMBBS.INI")
            << ini << "\n[PACKET]\nMYCALL=QQ9ZZZ-1\n[BBS]\nBBSCALL=QQ9BBS\nREADTO=ALL\n";
        bbs = std::make_unique<simbbs::SimBbs>(clock, std::move(config));
        EXPECT_TRUE(bbs->Open());
        link = std::make_unique<e2e::BbsAirLink>(clock, *bbs);
        hosts = std::make_unique<FwdHost>(FwdHost{*link, clock, host, host, host});
        // The forwarder comes last because its host bundle needs the link, and the link needs the
        // BBS.
        win = std::make_unique<FwdSession>(
            *hosts, bus, mail, Settings(Program::Forwarder, dir.path() + "/QIMBBS.INI"));
        win->ReadSettings();
        // No pane is attached while the engine link is set up; the recording pane goes in
        // afterwards, before the session starts.
        win->Panes.fill(nullptr);
        InitEngineLibrary(*link, host);
        win->DdeLinkSetup();
        win->Panes.fill(&pane);
        win->SetupSession();
        // The first tick falls one full period after setup, as with a timer just started.
        nextTickMs = clock.ms + FWD_TIMER_MS;
    }

    // Runs the station and the BBS until `done` holds or `seconds` have passed; true when
    // `done` held.
    bool Run(std::int64_t seconds, const std::function<bool()>& done) {
        // The limit is in simulated seconds, so Run(3600, ...) costs no hour of real time. The
        // clock moves in whole steps and may end slightly past this point.
        const std::int64_t end = clock.ms + seconds * 1000;
        while (clock.ms < end) {
            if (done()) return true;
            // The next step goes to the earlier of timer tick and link event. With the clock at
            // 1000, a tick due at 1300 and an event at 1100, the clock stops at 1100 for Pump
            // alone and reaches the tick in a later round.
            std::int64_t next = nextTickMs;
            if (const auto event = link->NextEventMs(); event && *event < next) next = *event;
            // An event may already be overdue; max keeps the clock from running backwards, and
            // Pump then runs at the present time.
            clock.ms = std::max(clock.ms, next);
            link->Pump();
            // The link is pumped before this check, so at equal times its event comes ahead of the
            // forwarder's timer.
            if (clock.ms >= nextTickMs) {
                win->ForwardTimerProc();
                link->Answer();
                // Adding the period to the planned time, not to the clock, keeps the ticks evenly
                // spaced.
                nextTickMs += FWD_TIMER_MS;
            }
        }
        // `done` may have become true in the last step, after the check at the top of the loop.
        return done();
    }
    bool Idle() const { return win->State == FWD_STATE_IDLE; }

    // Puts a message from QQ1AA into the BBS and returns the number the BBS gave it. The default
    // addressee ALL matches the default READTO, so the station wants it.
    std::int32_t Post(std::int32_t number, std::string body, std::string to = "ALL") {
        simbbs::BbsMessage message;
        message.number = number;
        message.to = std::move(to);
        message.atBbs = "WW";
        message.from = "QQ1AA";
        message.title = "Message " + std::to_string(number);
        message.body.assign(body.begin(), body.end());
        return bbs->Post(std::move(message));
    }
    // The number in each line makes bodies of different messages differ, so mixed-up files show.
    // For a two-digit `n` the text is 910 bytes: ten lines of 22 and thirty of 23.
    static std::string Body(int n) {
        std::string text;
        for (int line = 0; line < 40; ++line)
            text += "Line " + std::to_string(line) + " of message " + std::to_string(n) + "\r\n";
        return text;
    }
    // An outgoing message as the lister prepares it.
    static void Queue(std::int32_t number, const std::string& text) {
        // The text is compressed first and then wrapped, with its title, as a block stream.
        const std::string stream = test::AsText(BuildBlockStream(
            "Outgoing " + std::to_string(number), LzhCompress(test::AsBytes(text))));
        // Leaves the message in the send index with status 'A'. A running session is not told:
        // tests follow up with BbsReadNow or SetupSession.
        SessionFixture::QueueOut(number, stream);
    }
    // One character per index record, in index order, so a single string comparison checks the
    // number of records as well as their states.
    static std::string Statuses(std::string_view index) { return SessionFixture::Statuses(index); }
};

TEST(ForwardSessionE2eTest, HeardHeadersAreDownloadedAndQueuedMessagesUploaded) {
    Station s;
    for (int n = 11; n <= 13; ++n) ASSERT_EQ(s.Post(n, Station::Body(n)), n);
    s.Post(14, Station::Body(14), "QQ2BB");  // not for this station
    // Three messages fetched and a blank for 14, which is recorded but not asked for.
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "NNN "; }))
        << Station::Statuses(RCV_INDEX_PATH);
    for (int n = 11; n <= 13; ++n)
        EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(n)), Station::Body(n)) << n;
    EXPECT_FALSE(platform::FileExists("BBS\\11.TMP"));
    // The session so far had nothing to upload, and the SID the station sent shows it: the one
    // below, with mail queued, has FB in it.
    EXPECT_EQ(s.bbs->stationSid(), "[QIM-95.14-$]");
    // Wait for the first session to end, so that the SID checked below comes from a new one.
    ASSERT_TRUE(s.Run(600, [&] { return s.Idle(); }));

    Station::Queue(21, Station::Body(21));
    Station::Queue(22, Station::Body(22) + Station::Body(23));
    // The messages were queued behind the forwarder's back; the rescan makes it notice them.
    s.win->BbsReadNow(READNOW_RESCAN);
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(SEND_INDEX_PATH) == "BB"; }))
        << Station::Statuses(SEND_INDEX_PATH);
    EXPECT_EQ(s.bbs->stationSid(), "[QIM-95.14-FB$]");
    EXPECT_TRUE(platform::FileExists("SEND\\21.FWD"));
    EXPECT_TRUE(platform::FileExists("SEND\\22.FWD"));
    std::vector<std::string> held;
    // The BID is the message number and the station's call without its SSID: MYCALL QQ9ZZZ-1 and
    // number 21 give 21_QQ9ZZZ. The bodies are collected in mailbox order, so 21 has to come
    // before 22.
    for (const auto& [number, message] : s.bbs->mailbox().messages())
        if (message.bid == "21_QQ9ZZZ" || message.bid == "22_QQ9ZZZ")
            held.emplace_back(message.body.begin(), message.body.end());
    EXPECT_EQ(held,
              (std::vector<std::string>{Station::Body(21), Station::Body(22) + Station::Body(23)}));
    ASSERT_TRUE(s.Run(600, [&] { return s.Idle(); }));
    EXPECT_FALSE(s.link->up());
}

// The demonstration station as tools/demo_station.sh sets it up: its settings, its air
// speed of 1200 bytes a second, no connect script. However soon the BBS greets, the
// prompt it gives for the station's first CR may come late, behind the station's SID or
// its first proposal; every message still goes through, once.
TEST(ForwardSessionE2eTest, TheDemoStationSendsEveryQueuedMessageOnce) {
    for (const std::int64_t greetMs : {0, 200, 500}) {
        SCOPED_TRACE(greetMs);
        // A fresh station for each delay, so neither mailbox, index nor connect count carries
        // over.
        Station s({},
                  "[PACKET]\nPORT=0\nPACLEN=230\nMONITOR=62\nBEACONEVERY=900\n"
                  "BTEXTFILE=BEACON.TXT\n[BBS]\nREADTO=DX KEPS AMSAT\nREADFROM=QQ4DD\n"
                  "LISTKIND=1\n");
        s.link->bitsPerSecond = 9600;
        s.link->greetDelayMs = greetMs;
        // All five are queued before the clock first moves, so they are waiting when the station
        // connects.
        for (std::int32_t n = 21; n <= 25; ++n) Station::Queue(n, Station::Body(n));
        // The constructor's own SetupSession ran while the send index was still empty; this second
        // call finds the queued messages.
        s.win->SetupSession();
        ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(SEND_INDEX_PATH) == "BBBBB"; }))
            << Station::Statuses(SEND_INDEX_PATH);
        ASSERT_TRUE(s.Run(600, [&] { return s.Idle(); }));
        for (std::int32_t n = 21; n <= 25; ++n) {
            const std::string bid = std::to_string(n) + "_QQ9ZZZ";
            // Counting the copies catches a message sent twice, which the status string alone
            // would not show.
            int held = 0;
            for (const auto& [number, message] : s.bbs->mailbox().messages()) {
                if (message.bid != bid) continue;
                ++held;
                EXPECT_EQ(std::string(message.body.begin(), message.body.end()),
                          Station::Body(n));
            }
            EXPECT_EQ(held, 1) << bid;
            EXPECT_TRUE(platform::FileExists("SEND\\" + std::to_string(n) + ".FWD")) << n;
        }
        // All five went through in one session, not by way of a reconnect.
        EXPECT_EQ(s.link->connects, 1);
    }
}

TEST(ForwardSessionE2eTest, ThroughANodeWithAConnectScript) {
    simbbs::SimBbsConfig config;
    config.viaNode = true;
    Station s(config,
              "[PACKET]\nUNPROTOVIATRUE=1\nDIGI=QQ9NOD\nUNPROTOVIA=QQ9NOD\n"
              "[SCRIPT]\nSCRIPTCONNECT=NODE.SCR\n");
    // The constructor has already set up the session, so the script has to exist only by the time
    // of the first connect. It asks the node for the BBS, then waits for the node's answer:
    // "Failure" ends the attempt, "Connected" lets the session go on.
    test::WriteWholeFile("NODE.SCR", "SEND C QQ9BBS\r\nDISCCONTINUE Failure,Connected\r\n");
    s.Post(11, Station::Body(11));
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "N"; }))
        << Station::Statuses(RCV_INDEX_PATH);
    EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(11)), Station::Body(11));
}

TEST(ForwardSessionE2eTest, ANodeThatCannotReachTheBbsMakesTheScriptGiveUp) {
    simbbs::SimBbsConfig config;
    config.viaNode = true;
    config.nodeReachesBbs = false;
    Station s(config,
              "[PACKET]\nUNPROTOVIATRUE=1\nDIGI=QQ9NOD\nUNPROTOVIA=QQ9NOD\n"
              "[SCRIPT]\nSCRIPTCONNECT=NODE.SCR\n");
    test::WriteWholeFile("NODE.SCR", "SEND C QQ9BBS\r\nDISCCONTINUE Failure,Connected\r\n");
    s.Post(11, Station::Body(11));
    // The station is idle before its first connect too; without the connect count this would hold
    // at once and the checks below would test nothing.
    ASSERT_TRUE(s.Run(3600, [&] { return s.link->connects == 1 && s.Idle(); }));
    EXPECT_EQ(s.host.statusTexts.back(), "BBS:Script Failure! I'll Try Later!");
    // The next try is set two minutes after the failure.
    EXPECT_EQ(s.win->NextConnect, s.clock.Now() + 120);
    // The message keeps its request, so a later session can still fetch it.
    EXPECT_EQ(Station::Statuses(RCV_INDEX_PATH), "G");
}

TEST(ForwardSessionE2eTest, WithASysopLogin) {
    simbbs::SimBbsConfig config;
    // The BBS's password and the station's SYSOP setting are the same string, so the login can
    // succeed.
    config.sysopPassword = "ABCDEFGHIJ";
    Station s(config, "[BBS]\nSYSOP=ABCDEFGHIJ\n");
    Station::Queue(21, "waits for a session without login\r\n");
    // Makes the forwarder take note of the queued file, so that SendsPending being 0 at the end
    // says something.
    s.win->SetupSession();
    s.Post(11, Station::Body(11));
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "N"; }));
    EXPECT_TRUE(s.bbs->sysop());
    ASSERT_TRUE(s.Run(600, [&] { return s.Idle(); }));
    // The file is not sent, and no reconnect every minute on its account.
    EXPECT_EQ(s.win->SendsPending, 0);
    // 20000 seconds is over five and a half hours: the long wait, although a file is still queued.
    EXPECT_EQ(s.win->NextConnect, s.clock.Now() + 20000);
    EXPECT_EQ(Station::Statuses(SEND_INDEX_PATH), "A");
}

TEST(ForwardSessionE2eTest, ALinkDropAndABadChecksumCostOneMessageEach) {
    Station s;
    s.bbs->faults().cutDownloads = 1;
    s.bbs->faults().cutDownloadAfter = 60;
    // The doubled body makes the stream long enough for the cut to fall inside it.
    for (int n = 11; n <= 13; ++n) s.Post(n, Station::Body(n) + Station::Body(n));
    // 11 is left at 'C', asked for but not finished; 12 and 13 still wait at 'G'. Idle is part of
    // the condition so that the next fault is set between sessions.
    ASSERT_TRUE(
        s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "CGG" && s.Idle(); }));
    EXPECT_TRUE(platform::FileExists("BBS\\11.TMP"));  // left behind by the drop
    s.bbs->faults().corruptDownloads = 1;
    // The next session turns the interrupted 11 into 'E' without fetching it again, then 12 fails
    // its checksum and ends 'E' as well. 13 is untouched until the session after that.
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "EEG" && s.Idle(); }))
        << Station::Statuses(RCV_INDEX_PATH);
    EXPECT_EQ(s.host.statusTexts.back(), "BBS:BBS Idle");
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "EEN"; }));
    EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(13)), Station::Body(13) + Station::Body(13));
    // After a checksum error the partial file is removed, unlike the one the link drop left.
    EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
}

TEST(ForwardSessionE2eTest, TheListersTrimDuringADownloadLeavesTheMessageNew) {
    Station s;
    // Old records the trim takes away, so the ones behind them move up.
    for (std::int32_t n = 1; n <= 5; ++n)
        SessionFixture::Append(RCV_INDEX_PATH, SessionFixture::Record(n, MSG_STATUS_LISTED));
    // With the five old records in front, message 12 has the seventh record of the index.
    for (int n = 11; n <= 13; ++n) s.Post(n, Station::Body(n) + Station::Body(n));
    // Message 12 asked for, its answer still to come.
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "     NCG"; }))
        << Station::Statuses(RCV_INDEX_PATH);
    // The trim runs between two timer ticks, while the answer for 12 is outstanding. It moves the
    // record of 12 from seventh place to second, so the forwarder must not write to the place it
    // saw before.
    ASSERT_EQ(TrimIndex(RCV_INDEX_PATH, 2), TrimResult::Trimmed);
    ASSERT_EQ(Station::Statuses(RCV_INDEX_PATH), "NCG");
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "NNN"; }))
        << Station::Statuses(RCV_INDEX_PATH);
    EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(12)), Station::Body(12) + Station::Body(12));
    // The status string alone could hide a record overwritten with another's data; the title shows
    // that second place still belongs to 12.
    EXPECT_EQ(FieldText(SessionFixture::Records(RCV_INDEX_PATH)[1].Title), "Message 12");
}

TEST(ForwardSessionE2eTest, AMessageTheBbsHoldsIsRefusedAndTheNextSent) {
    Station s;
    simbbs::BbsMessage known;
    known.number = 5;
    known.to = "ALL";
    known.from = "QQ9ZZZ";
    known.title = "Known";
    // The BID the station will propose for its own message 21, so the BBS already has it when the
    // proposal comes.
    known.bid = "21_QQ9ZZZ";
    s.bbs->Post(known, false);
    Station::Queue(21, "already there\r\n");
    Station::Queue(22, "new\r\n");
    s.win->BbsReadNow(READNOW_RESCAN);
    // The refused message ends 'E' and its file becomes .ERR; 22 is still sent and becomes .FWD.
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(SEND_INDEX_PATH) == "EB"; }))
        << Station::Statuses(SEND_INDEX_PATH);
    EXPECT_TRUE(platform::FileExists("SEND\\21.ERR"));
    EXPECT_TRUE(platform::FileExists("SEND\\22.FWD"));
}

TEST(ForwardSessionE2eTest, MailQueuedDuringADownloadGoesWithinTwoMinutesOfItsEnd) {
    Station s;
    s.Post(11, Station::Body(11) + Station::Body(11));
    // Stop in the middle of the download, so that the mail is queued while the session is busy.
    ASSERT_TRUE(s.Run(3600, [&] { return s.win->State == FWD_STATE_RECEIVING; }));
    // As the lister queues it.
    Station::Queue(21, Station::Body(21));
    s.win->BbsReadNow(READNOW_RESCAN);
    ASSERT_TRUE(s.Run(3600, [&] { return s.Idle(); }));
    // The running session finishes its download but leaves the new mail at 'A'; sending it takes
    // another session.
    EXPECT_EQ(Station::Statuses(RCV_INDEX_PATH), "N");
    EXPECT_EQ(Station::Statuses(SEND_INDEX_PATH), "A");
    const std::int64_t ended = s.clock.Now();
    // The limit of 120 simulated seconds is itself the check: a station that waited for the
    // regular connect would fail here.
    ASSERT_TRUE(s.Run(120, [&] { return Station::Statuses(SEND_INDEX_PATH) == "B"; }))
        << Station::Statuses(SEND_INDEX_PATH) << " " << s.clock.Now() - ended << " s";
    EXPECT_TRUE(platform::FileExists("SEND\\21.FWD"));
    int held = 0;
    for (const auto& [number, message] : s.bbs->mailbox().messages()) {
        if (message.bid != "21_QQ9ZZZ") continue;
        ++held;
        EXPECT_EQ(std::string(message.body.begin(), message.body.end()), Station::Body(21));
    }
    EXPECT_EQ(held, 1);
}

// A minute after each cut, then the regular connect: a BBS that keeps cutting the
// station off is not called every minute for ever.
TEST(ForwardSessionE2eTest, AnUploadCutThreeTimesWaitsForTheRegularConnect) {
    Station s;
    // Three cuts, so the fourth upload is the first that can succeed.
    s.bbs->faults().cutUploads = 3;
    s.bbs->faults().cutUploadAfter = 100;
    Station::Queue(21, Station::Body(21));
    s.win->BbsReadNow(READNOW_RESCAN);
    std::int64_t ended = 0;
    // Each round waits for the connect with that number and then for its end, so `ended` holds the
    // time of the latest cut.
    for (int session = 1; session <= 3; ++session) {
        ASSERT_TRUE(s.Run(3600, [&] { return s.link->connects == session; })) << session;
        // There is no earlier cut to measure from in the first round. The limit is 61 because the
        // clock is read in whole seconds.
        if (session > 1) {
            EXPECT_LE(s.clock.Now() - ended, 61) << session;
        }
        ASSERT_TRUE(s.Run(3600, [&] { return s.Idle(); }));
        ended = s.clock.Now();
    }
    // The cut message stays unfinished and keeps its .OUT file, from which the later session sends
    // it.
    EXPECT_EQ(Station::Statuses(SEND_INDEX_PATH), "C");
    EXPECT_TRUE(platform::FileExists("SEND\\21.OUT"));
    ASSERT_TRUE(s.Run(30000, [&] { return Station::Statuses(SEND_INDEX_PATH) == "B"; }));
    EXPECT_EQ(s.link->connects, 4);
    // The fourth connect came no sooner than the regular interval after the third cut.
    EXPECT_GE(s.clock.Now() - ended, FWD_CONNECT_IDLE_S);
}

TEST(ForwardSessionE2eTest, ASilentBbsIsLeftAfterThreeHundredSeconds) {
    Station s;
    s.Post(11, Station::Body(11));
    // The BBS goes silent once the request is out.
    ASSERT_TRUE(s.Run(3600, [&] { return s.win->State == FWD_STATE_RECEIVING; }));
    // 1000 seconds, far more than the station's patience, so its own timeout ends the session and
    // not a late reply.
    s.bbs->faults().replyDelayMs = 1'000'000;
    const std::int64_t asked = s.clock.Now();
    ASSERT_TRUE(s.Run(3600, [&] { return s.Idle(); }));
    // The time is read in whole seconds and the station acts on timer ticks, hence the two seconds
    // of room above 300.
    EXPECT_GE(s.clock.Now() - asked, 300);
    EXPECT_LE(s.clock.Now() - asked, 302);
    EXPECT_EQ(Station::Statuses(RCV_INDEX_PATH), "C");
    // Replies must come again, or the next session would hang as well. That session marks the
    // unanswered request 'E'.
    s.bbs->faults().replyDelayMs = 0;
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "E"; }));
}

}  // namespace

namespace {

using qim::test::QuietLister;

// The lister's side of the Get command: BBSREADNOW reaches the station's forwarder.
struct GetCommandHost : MessageCommandHost, KillQuestion {
    // Keeps a reference, so the forwarder must outlive this host.
    explicit GetCommandHost(FwdSession& forwarder) : win(forwarder) {}
    MoveTarget AskMoveTarget() override { return {}; }
    bool EditReply(std::string&, OUTHEADER&) override { return false; }
    // A direct call instead of a posted message: the forwarder has handled the request before
    // CmGetMsg returns.
    void PostReadNow(std::uint32_t wParam) override { win.BbsReadNow(wParam); }
    std::optional<std::int32_t> QueueMsg(std::string_view, const OUTHEADER&) override {
        return std::nullopt;
    }
    int AskKill(std::string_view, int) override { return KILL_CANCEL; }
    FwdSession& win;
};

// A download cut by a lost link ends 'E'; Get marks it as never fetched, and the next
// session fetches it whole.
TEST(ForwardSessionE2eTest, GetOnAFailedDownloadFetchesTheMessageAgain) {
    Station s;
    s.bbs->faults().cutDownloads = 1;
    s.bbs->faults().cutDownloadAfter = 60;
    const std::string body = Station::Body(11) + Station::Body(11);
    s.Post(11, body);
    // Reaching 'E' takes two sessions: the cut leaves 'C', and the next one turns it into 'E'. The
    // single fault is used up by then.
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "E" && s.Idle(); }))
        << Station::Statuses(RCV_INDEX_PATH);

    const Settings settings(Program::Lister, s.dir.path() + "/QIMBBS.INI");
    QuietLister lister;
    GetCommandHost host(*s.win);
    MessageList list(lister, lister);
    ASSERT_TRUE(list.Open());
    list.FillList();
    ASSERT_EQ(list.RowCount(), 1);
    MessageCommands commands(list, {settings, lister, host, host, lister, lister, lister});
    // The argument lists the rows the command works on; row 0 is the failed message.
    commands.CmGetMsg({0});
    EXPECT_EQ(Station::Statuses(RCV_INDEX_PATH), "G");
    EXPECT_EQ(lister.boxes, 0);

    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(RCV_INDEX_PATH) == "N"; }))
        << Station::Statuses(RCV_INDEX_PATH);
    EXPECT_EQ(test::ReadWholeFile(ReceivedMsgPath(11)), body);
    // The partial file left by the cut is gone once the whole message is in.
    EXPECT_FALSE(platform::FileExists("BBS\\11.TMP"));
}

// What the lister prepares is what the forwarder proposes and the BBS stores.
TEST(ForwardSessionE2eTest, AMessageThePreparationWroteReachesTheBbsUnchanged) {
    Station s;
    ASSERT_TRUE(EnsureMsgCounter(MSG_COUNTER_START_LISTER));
    // Binary mode keeps the CR LF pairs as they are on each platform.
    std::ofstream("TEXT.TXT", std::ios::binary) << Station::Body(7);
    OUTHEADER header;
    header.Type = 'B';
    // Fields go in as lower case on purpose; the BID and MID checked below have the call in upper
    // case.
    SetField(header.To, "all");
    SetField(header.AtBbs, "ww");
    SetField(header.Title, "Prepared by the lister");
    SetField(header.From, "qq9zzz");
    const Settings settings(Program::Lister, s.dir.path() + "/QIMBBS.INI");
    QuietLister lister;
    lister.answer = false;
    ASSERT_TRUE(PrepareOutgoingMsg("TEXT.TXT", header, {settings, lister, lister, lister}));
    EXPECT_EQ(lister.boxes, 0);
    // PrepareOutgoingMsg filled in header.Number; the test adds the send-index record itself.
    INDEXREC record =
        SessionFixture::Record(header.Number, MSG_STATUS_QUEUED, "ALL", "Prepared by the lister");
    SessionFixture::Append(SEND_INDEX_PATH, record);

    // The text the BBS must end up with: the expanded data of the outgoing file.
    const std::string out = test::ReadWholeFile(OutFilePath(header.Number));
    // There must be a block stream behind the header; without this check, substr could throw on a
    // short file.
    ASSERT_GT(out.size(), OUTHEADER_SIZE);
    BlockStreamParser parser;
    BlockStreamCollector stream;
    parser.Feed(test::AsBytes(out.substr(OUTHEADER_SIZE)), stream);
    ASSERT_TRUE(stream.checksumOk);
    const std::vector<std::uint8_t>& code = stream.data;
    // Taken from the file and not from Body(7), since the preparation puts lines of its own before
    // the text.
    std::vector<std::uint8_t> text;
    ASSERT_EQ(LzhExpand(code, text), LzhResult::Ok);

    s.win->BbsReadNow(READNOW_RESCAN);
    ASSERT_TRUE(s.Run(3600, [&] { return Station::Statuses(SEND_INDEX_PATH) == "B"; }))
        << Station::Statuses(SEND_INDEX_PATH);
    const std::string bid = std::to_string(header.Number) + "_QQ9ZZZ";
    // Points into the BBS's mailbox, so it is used before the station runs again.
    const simbbs::BbsMessage* held = nullptr;
    for (const auto& [number, message] : s.bbs->mailbox().messages())
        if (message.bid == bid) held = &message;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->body, text);
    EXPECT_EQ(held->title, "Prepared by the lister");
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this line.
    EXPECT_EQ(std::string(text.begin(), text.end()).rfind("\r\n[QIMwin-95.10] MID QQ9ZZZ_11 ", 0),
              0u);
}

}  // namespace
