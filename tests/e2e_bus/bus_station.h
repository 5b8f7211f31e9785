// A station on the real engine link: the forwarder's core (FwdSession with recording
// hosts) in this process, and the packet-engine simulator carrying the simulated FBB BBS
// as another process on the test's private session bus. The forwarder's clock is the
// test's: each timer tick moves it 300 ms on, and while the station is idle and nothing
// is on its way, it jumps to the next due time, so that no test waits for real time.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forwarder/fwd_session.h"
#include "platform/qt/dbus_dde_client.h"
#include "tests/engine_link/sim_process.h"
#include "tests/forwarder/fwd_session_fixture.h"
#include "tools/bbs/bbs_mailbox.h"

namespace qim::e2e {

// The BBS's mailbox folder, below the station folder (the simulator's current one).
inline constexpr const char* kMailbox = "BBSBOX";

class StationClock : public Clock {
  public:
    std::int64_t ms = 1'700'000'000'000;
    std::int64_t Now() const override { return ms / 1000; }
};

class BusStation {
  public:
    // Real time any one Run may take; far beyond what a working station needs.
    static constexpr int kRunLimitMs = 30000;
    // Real time a tick waits for the engine at most.
    static constexpr int kPauseMs = 20;

    // The station folder with its settings; `ini` comes first, so its keys win.
    explicit BusStation(const std::string& ini = "") {
        EXPECT_TRUE(platform::MakeDirectory("BBS"));
        EXPECT_TRUE(platform::MakeDirectory("SEND"));
        EXPECT_TRUE(EnsureIndexFile(RCV_INDEX_PATH));
        EXPECT_TRUE(EnsureIndexFile(SEND_INDEX_PATH));
        std::ofstream(dir.path() + "/QIMBBS.INI")
            << ini << "\n[PACKET]\nMYCALL=QQ9ZZZ-1\nPORT=0\n[BBS]\nBBSCALL=QQ9BBS\nREADTO=ALL\n";
    }
    ~BusStation() {
        if (win) {
            win->DdeLinkClose();
            TermEngineLibrary(dde);
        }
    }
    BusStation(const BusStation&) = delete;
    BusStation& operator=(const BusStation&) = delete;

    // A message the BBS holds before it starts.
    static void Hold(simbbs::BbsMessage message) {
        simbbs::BbsMailbox mailbox(kMailbox);
        ASSERT_TRUE(mailbox.Load());
        ASSERT_TRUE(mailbox.Store(std::move(message)));
    }

    // Starts the simulator with a BBS at QQ9BBS (and `options`), then the forwarder as
    // the program does: settings, the engine link, the session's start.
    void Start(const QStringList& options = {}) {
        StartWith(QStringList{"--bbs", "QQ9BBS", "--mailbox", kMailbox, "--list-every", "0"} +
                  options);
    }
    // The same with the simulator's options as they stand (its tick is always 10 ms).
    void StartWith(const QStringList& options) {
        sim = std::make_unique<test::SimProcess>(QStringList{"--tick-ms", "10"} + options);
        ASSERT_TRUE(sim->WaitReady());
        win = std::make_unique<FwdSession>(
            hosts, bus, mail, Settings(Program::Forwarder, dir.path() + "/QIMBBS.INI"));
        win->ReadSettings();
        win->Panes.fill(nullptr);
        ASSERT_TRUE(InitEngineLibrary(dde, host));
        win->DdeLinkSetup();
        win->Panes.fill(&pane);
        ASSERT_EQ(win->BbsEnabled, 1);
        win->SetupSession();
    }

    // Sends simulator commands and waits until they are done.
    void Do(const std::vector<std::string>& commands) { ASSERT_TRUE(sim->Do(commands)); }

    // Posts a message on the BBS, which lists it on the air; its number.
    std::int32_t Post(const std::string& what) {
        const std::size_t before = sim->Lines().size();
        sim->Command("post " + what);
        std::int32_t number = 0;
        test::WaitFor([&] {
            for (std::size_t i = before; i < sim->Lines().size(); ++i) {
                if (sim->Lines()[i].rfind("POSTED ", 0) == 0) {
                    number = std::stoi(sim->Lines()[i].substr(7));
                    return true;
                }
            }
            return false;
        });
        return number;
    }

    // Waits until the simulator has nothing more on its way to the forwarder, and the
    // forwarder has taken all it was sent.
    bool Settle() {
        const std::string mark = "s" + std::to_string(++settles_) + ".";
        sim->Command("settle " + mark);
        if (!sim->WaitLine("SETTLED " + mark)) return false;
        // The engine's answer comes behind everything it sent before.
        return !win->MonitorConv ||
               dde.Request(win->MonitorConv, win->Strings.Ports, 5000).has_value();
    }

    // Runs the forwarder's timer until `done` holds; false when it did not within
    // `limitS` seconds of the station's clock.
    bool Run(const std::function<bool()>& done, std::int64_t limitS = 100'000) {
        const std::int64_t endMs = clock.ms + limitS * 1000;
        QDeadlineTimer deadline(kRunLimitMs);
        while (!done()) {
            if (clock.ms > endMs || deadline.hasExpired()) return Failed("no end in time");
            if (win->State == FWD_STATE_IDLE) {
                if (!Settle()) return Failed("the simulator did not settle");
                if (done()) return true;
                // Nothing happens until the next synchronisation or connect is due.
                const std::int64_t due = std::min(win->NextSync, win->NextConnect);
                if (due >= clock.Now()) clock.ms = std::min(endMs + 1, (due + 1) * 1000);
            }
            win->ForwardTimerProc();
            clock.ms += FWD_TIMER_MS;
            Pause();
        }
        return true;
    }
    // Lets the engine's records in: returns once some have come, or after a short while
    // when none come, so that the station's clock moves on with the real traffic.
    static void Pause() {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(kPauseMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }

    // Ticks on until the session is over and the link has ended.
    bool RunToIdle() {
        return Run([&] { return win->State == FWD_STATE_IDLE; }) && Settle();
    }

    // Moves the station's clock on while nothing else happens.
    void Wait(std::int64_t seconds) { clock.ms += seconds * 1000; }

    bool Logged(const std::string& prefix) const { return sim->Seen(prefix); }
    // The simulator's log and the station's status texts, for a failure's report.
    std::string Trace() const {
        std::string trace = "\n--- simulator:\n";
        for (const std::string& line : sim->Lines()) trace += line + "\n";
        trace += "--- status:\n";
        for (const std::string& text : host.statusTexts) trace += text + "\n";
        return trace;
    }
    bool StatusShown(std::string_view text) const {
        return std::find(host.statusTexts.begin(), host.statusTexts.end(), text) !=
               host.statusTexts.end();
    }

    // What the BBS holds now.
    static simbbs::BbsMailbox Mailbox() {
        simbbs::BbsMailbox mailbox(kMailbox);
        EXPECT_TRUE(mailbox.Load());
        return mailbox;
    }
    static const simbbs::BbsMessage* HeldByBid(const simbbs::BbsMailbox& mailbox,
                                               std::string_view bid) {
        for (const auto& [number, message] : mailbox.messages())
            if (message.bid == bid) return &message;
        return nullptr;
    }
    static std::string BodyOf(const simbbs::BbsMessage& message) {
        return {message.body.begin(), message.body.end()};
    }
    static std::string Statuses(std::string_view index) {
        return test::SessionFixture::Statuses(index);
    }

    // An outgoing message as the lister prepares it: the text compressed and wrapped as a
    // block stream behind its header, and its send-list record "A".
    static void Queue(std::int32_t number, const std::string& text) {
        test::SessionFixture::QueueOut(number, test::MessageStream("Outgoing", text));
    }

    test::TempDir dir;
    std::unique_ptr<test::SimProcess> sim;
    platform::DbusDdeClient dde;
    StationClock clock;
    test::RecordingHost host;
    test::RecordingPane pane;
    test::RecordingBus bus;
    test::RecordingMail mail;
    FwdHost hosts{dde, clock, host, host, host};
    std::unique_ptr<FwdSession> win;

  private:
    bool Failed(std::string_view why) const {
        ADD_FAILURE() << why << Trace();
        return false;
    }

    int settles_ = 0;
};

}  // namespace qim::e2e
