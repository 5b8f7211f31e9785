// The engine link on the session bus: the round trip of one poke from the forwarder's
// core to the packet-engine simulator (qimpe_sim, another process), and how many advise
// records a second the simulator gets into the forwarder's core. Run on a session bus,
// e.g. dbus-run-session -- bench/tools_engine_link_bench.
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "forwarder/fwdwin.h"
#include "platform/qt/dbus_dde_client.h"

namespace {

// Both advise runs are judged against this rate; the poke timing has no goal of its own.
constexpr double kGoalRecordsPerSecond = 2000;

// Each AddText call counts as one record and its text is dropped, so the pane adds next to nothing
// to the measured time.
class Counting : public qim::MonitorPane {
  public:
    long records = 0;
    void AddText(std::string_view) override { ++records; }
    bool DrawsAnsiSet() const override { return false; }
};

// One object stands in for three of the host's interfaces. It answers with fixed values and counts
// the boxes, which the measurements read as the sign that setting up the link failed.
class Quiet : public qim::MessageBoxes, public qim::StatusBar, public qim::PaneChooser {
  public:
    int boxes = 0;
    void ShowMessage(std::string_view text, std::string_view, qim::BoxIcon,
                     qim::BoxButtons) override {
        ++boxes;
        // The text is a view and need not end in a NUL, hence the explicit length.
        std::fprintf(stderr, "box: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    void RequestQuit() override {}
    void SetStatusText(std::string_view) override {}
    void SetConnectionIndicator(int) override {}
    qim::MonitorPane* ActivePane() override { return nullptr; }
    int FindPort(const std::array<std::string, qim::kMaxPorts>&, int, int) override {
        return qim::FINDPORT_NONE;
    }
};

class WallClock : public qim::Clock {
  public:
    std::int64_t Now() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

// Runs the event loop while it waits. The condition is tested before the deadline, so one that
// already holds gives true even with a timeout of 0.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Member order matters: host keeps references to the members above it and win is built on host.
// Members are destroyed in reverse, so win goes first, while all it depends on still exists.
struct Forwarder {
    platform::DbusDdeClient dde;
    WallClock clock;
    Quiet quiet;
    Counting pane;
    qim::FwdHost host{dde, clock, quiet, quiet, quiet};
    qim::FWDWIN win{host};

    // A speed of 0 gives the run reported as acknowledged, any other value the unacknowledged one.
    // The fields are filled in before DdeLinkSetup runs.
    explicit Forwarder(int speed) {
        win.MyCall = "QQ9ZZZ";
        win.BbsCall = "QQ9BBS";
        win.Speed = speed;
        win.MonitorBits = qim::MON_BIT_U;
        win.OemToAnsi = false;
        qim::InitEngineLibrary(dde, quiet);
        win.DdeLinkSetup();
        win.Panes[0] = &pane;
    }
    // Undoes the constructor in reverse: the link is closed first, then the library. The body runs
    // before any member is destroyed, so dde is still usable here.
    ~Forwarder() {
        win.DdeLinkClose();
        qim::TermEngineLibrary(dde);
    }
};

// Sorts its own copy. With an even count it returns the upper of the two middle values: for 4
// values index 2, the third smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void PokeRoundTrip() {
    Forwarder forwarder(1);
    // A box raised during setup has already gone to stderr, so the measurement is skipped rather
    // than timing a link that was not set up.
    if (forwarder.quiet.boxes != 0) return;
    constexpr int kPokes = 2000;
    std::vector<double> micros;
    micros.reserve(kPokes);
    for (int i = 0; i < kPokes; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Each poke has a timer of its own, and the elapsed time is read before push_back runs, so
        // storing the sample is not part of it.
        forwarder.win.SendFrame(std::nullopt, "round trip", qim::ENGREC_DATA);
        micros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    // The percentile below indexes this sorted vector: 2000 * 9 / 10 = 1800, which leaves 199
    // samples above it.
    std::sort(micros.begin(), micros.end());
    std::printf(
        "poke round trip to the engine: median %.0f us, 90th percentile %.0f us (%d pokes)\n",
        Median(micros), micros[micros.size() * 9 / 10], kPokes);
}

void AdviseRate(QProcess& sim, int speed) {
    Forwarder forwarder(speed);
    if (forwarder.quiet.boxes != 0) return;
    constexpr long kRecords = 20000;
    QElapsedTimer timer;
    timer.start();
    // QProcess buffers the write, and the event loop run by WaitFor sends it on. The timing
    // therefore includes handing over the command.
    sim.write(("flood " + std::to_string(kRecords) + " 64\n").c_str());
    const bool all = WaitFor([&] { return forwarder.pane.records >= kRecords; }, 120000);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // Uses what really arrived, so a run that times out still gives a rate: 12000 records in 120 s
    // would be 100 records/s.
    const double rate = static_cast<double>(forwarder.pane.records) / seconds;
    std::printf(
        "advise records into the forwarder core (%s): %ld in %.2f s = %.0f records/s%s; "
        "goal >= %.0f: %s\n",
        speed == 0 ? "acknowledged" : "unacknowledged", forwarder.pane.records, seconds, rate,
        all ? "" : " (not all arrived)", kGoalRecordsPerSecond,
        rate >= kGoalRecordsPerSecond ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    // The process id keeps parallel runs apart. The variable is set before the simulator starts,
    // so the child inherits the same suffix.
    const std::string suffix = "b" + std::to_string(::getpid());
    ::setenv("QIM_BUS_SUFFIX", suffix.c_str(), 1);
    QCoreApplication app(argc, argv);
    if (!QDBusConnection::sessionBus().isConnected()) {
        std::fprintf(stderr, "no session bus: run under dbus-run-session\n");
        return 1;
    }
    QProcess sim;
    sim.setProgram(QIM_ENGINE_SIM);
    sim.setArguments({"--quiet"});
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start();
    // The first output is taken as the sign that the simulator is up; the measurements must not
    // begin before it.
    if (!sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    sim.readAll();

    PokeRoundTrip();
    AdviseRate(sim, 1);
    AdviseRate(sim, 0);

    // End of input tells the simulator that no more commands follow; it then has up to 5 s to
    // finish.
    sim.closeWriteChannel();
    sim.waitForFinished(5000);
    return 0;
}
