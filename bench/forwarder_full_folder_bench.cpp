// A download session of 100 messages from the simulated BBS, without time on air, into a
// station whose BBS folder already holds 20,000 message files, against the same session
// into a station with an empty one, in the same run. Prints the time each took on the
// machine and in processor time (best of several sessions), the folder reads of the path
// mapping and the verdict against the goal: the full folder within 1.2x of the empty one,
// in processor time (a session takes some 50 ms; the wall clock of a busy machine
// wanders more than that goal allows).
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/forwarder_bench_support.h"
#include "common/index_file.h"
#include "common/msg_files.h"
#include "forwarder/fwd_session.h"
#include "platform/dos_path.h"
#include "tests/e2e/bbs_air_link.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qim;
using bench::NoBus;
using bench::NoMail;
using bench::Require;

constexpr int kMessages = 100;
constexpr int kOtherFiles = 20000;
constexpr int kRounds = 11;
constexpr double kGoal = 1.2;

std::string MessageText(int n) {
    std::string text;
    for (int line = 0; line < 40; ++line)
        text += "Line " + std::to_string(line) + " of bulletin " + std::to_string(n) +
                ": the station forwards the mail of the week.\r\n";
    return text;
}

// Seconds of processor time the process has taken, its own and the system's for it: on
// a busy machine the wall clock also counts the time others took.
double CpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;
    int received = 0;
    std::uint64_t folderReads = 0;
};

// One station in a fresh folder; `otherFiles` message files wait in BBS\ before it starts,
// numbered far above the ones the session brings.
Figures Download(int otherFiles) {
    test::TempDir dir;
    Require(platform::MakeDirectory("BBS"), "BBS");
    for (int i = 0; i < otherFiles; ++i)
        std::ofstream("BBS/" + std::to_string(500000 + i) + ".MSG") << MessageText(i);
    Require(platform::MakeDirectory("SEND"), "SEND");
    Require(EnsureIndexFile(RCV_INDEX_PATH), "the index BBS\\BBS.RCV");
    Require(EnsureIndexFile(SEND_INDEX_PATH), "the index SEND\\BBS.SND");
    std::ofstream(dir.path() + "/QIMBBS.INI")
        << "[PACKET]\nMYCALL=QQ9ZZZ\nBEACONEVERY=0\n[BBS]\nBBSCALL=QQ9BBS\nREADTO=ALL\n";

    e2e::AirClock clock;
    simbbs::SimBbsConfig config;
    config.listEveryMs = 0;
    simbbs::SimBbs bbs(clock, config);
    bbs.Open();
    e2e::BbsAirLink link(clock, bbs);
    link.fastAir = true;
    link.connectDelayMs = 0;
    test::RecordingHost host;
    test::RecordingPane pane;
    NoBus bus;
    NoMail mail;
    FwdHost hosts{link, clock, host, host, host};
    FwdSession win(hosts, bus, mail, Settings(Program::Forwarder, dir.path() + "/QIMBBS.INI"));

    const std::uint64_t readsBefore = platform::FolderReads();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    win.ReadSettings();
    win.Panes.fill(nullptr);
    InitEngineLibrary(link, host);
    win.DdeLinkSetup();
    win.Panes.fill(&pane);
    win.SetupSession();
    bench::PostBulletins(bbs, kMessages, "Bulletin", MessageText);
    std::int64_t nextTickMs = clock.ms + FWD_TIMER_MS;
    auto run = [&](std::int64_t seconds, const std::function<bool()>& done) {
        const std::int64_t end = clock.ms + seconds * 1000;
        while (clock.ms < end && !done()) {
            std::int64_t next = nextTickMs;
            if (const auto event = link.NextEventMs(); event && *event < next) next = *event;
            clock.ms = std::max(clock.ms, next);
            link.Pump();
            if (clock.ms >= nextTickMs) {
                win.ForwardTimerProc();
                link.Answer();
                nextTickMs += FWD_TIMER_MS;
            }
        }
    };
    // The list is heard, then one session takes every message.
    run(3600, [&] { return win.State != FWD_STATE_IDLE; });
    run(24 * 3600, [&] { return win.State == FWD_STATE_IDLE; });
    Figures figures;
    figures.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpuSeconds = CpuSeconds() - cpuStart;
    figures.folderReads = platform::FolderReads() - readsBefore;
    IndexFile index;
    if (index.Open(RCV_INDEX_PATH))
        for (std::size_t i = 0; i < index.RecordCount(); ++i)
            figures.received += index.ReadAt(IndexRecordOffset(i))->Status == MSG_STATUS_NEW;
    return figures;
}

}  // namespace

int main() {
    // A memory file system keeps the disk's moods (writing back the files just made) out
    // of the figures.
    if (std::filesystem::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
    std::printf("Download session of %d messages, no time on air, best of %d\n", kMessages,
                kRounds);
    Figures empty{1e30, 1e30};
    Figures full{1e30, 1e30};
    // Side by side, so that both see the machine in the same mood.
    for (int round = 0; round < kRounds; ++round) {
        const Figures e = Download(0);
        const Figures f = Download(kOtherFiles);
        empty.seconds = std::min(empty.seconds, e.seconds);
        full.seconds = std::min(full.seconds, f.seconds);
        empty.cpuSeconds = std::min(empty.cpuSeconds, e.cpuSeconds);
        full.cpuSeconds = std::min(full.cpuSeconds, f.cpuSeconds);
        empty.received = e.received;
        full.received = f.received;
        empty.folderReads = e.folderReads;
        full.folderReads = f.folderReads;
    }
    for (const auto& [what, f] : {std::pair{"empty BBS folder", empty},
                                  std::pair{"BBS folder of 20,000 message files", full}})
        std::printf("%-34s %7.1f ms (processor %7.1f ms), %3d/%d received, %llu folder reads\n",
                    what, 1000 * f.seconds, 1000 * f.cpuSeconds, f.received, kMessages,
                    static_cast<unsigned long long>(f.folderReads));
    const double ratio = full.seconds / empty.seconds;
    const double cpuRatio = full.cpuSeconds / empty.cpuSeconds;
    const bool met = cpuRatio <= kGoal && empty.received == kMessages && full.received == kMessages;
    std::printf("the full folder takes %.2fx the time of the empty one (%.2fx the processor time)\n",
                ratio, cpuRatio);
    std::printf("verdict (goal: within %.1fx in processor time, every message received): %s\n",
                kGoal, met ? "goal met" : "GOAL MISSED");
    return 0;
}
