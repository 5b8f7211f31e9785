// Time on air of a forward session: the station downloads 20 messages of 2 KB from the
// simulated BBS and uploads 20 of its own, over a shared half-duplex channel at 1200 and
// 9600 bit/s (TXDELAY 300 ms, MAXFRAME 4, RR answers, frames at their bit-stuffed size).
// Each session's time is set against its floor, the same session's frames back to back
// on that channel with only the turnarounds the protocol requires, and against the bulk
// floor, the same data bytes as one stream at line rate. Goal: session time within 1.15x
// of the floor at 1200 bit/s. The channel stands idle only while a station has yet to
// answer; the station answers on its 300 ms timer tick, which bounds each such wait, and
// the bench says how much of the excess over the floor those waits are.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/forwarder_bench_support.h"
#include "common/block_stream.h"
#include "common/index_file.h"
#include "common/lzhuf.h"
#include "common/msg_files.h"
#include "common/out_header.h"
#include "common/record_bytes.h"
#include "forwarder/fwd_session.h"
#include "platform/dos_path.h"
#include "tests/e2e/bbs_air_link.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/temp_dir.h"
#include "tools/air_channel.h"

namespace {

using namespace qim;
using bench::NoBus;
using bench::NoMail;
using bench::Require;

constexpr int kMessages = 20;
constexpr std::size_t kMessageBytes = 2048;
constexpr double kGoal = 1.15;

// Text of words, as mail is: it compresses to a little over half.
std::string MessageText(int seed) {
    static const char* const words[] = {"the",   "station",  "forward", "message", "packet",
                                        "radio", "bulletin", "link",    "node",    "mail",
                                        "73",    "de",       "QQ9ZZZ",  "weather", "meeting"};
    std::minstd_rand random(static_cast<unsigned>(seed));
    std::string text;
    while (text.size() < kMessageBytes) {
        text += words[random() % std::size(words)];
        text += (random() % 9 == 0) ? "\r\n" : " ";
    }
    text.resize(kMessageBytes);
    return text;
}

void QueueOut(std::int32_t number, const std::string& text) {
    const std::string title = "Upload " + std::to_string(number);
    const std::vector<std::uint8_t> stream = BuildBlockStream(
        title, LzhCompress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    OUTHEADER header;
    header.Type = 'B';
    SetField(header.To, "ALL");
    SetField(header.AtBbs, "WW");
    SetField(header.Title, title);
    SetField(header.From, "QQ9ZZZ");
    header.Number = number;
    header.Length = static_cast<std::int32_t>(stream.size());
    header.CheckSum = stream.back();
    std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
    SerializeOutHeader(header, bytes);
    std::ofstream out(platform::MapPath(OutFilePath(number)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    out.write(reinterpret_cast<const char*>(stream.data()),
              static_cast<std::streamsize>(stream.size()));
    INDEXREC record;
    record.Number = number;
    record.Kind = 'B';
    record.Status = MSG_STATUS_QUEUED;
    record.Mark = ' ';
    IndexFile index;
    Require(index.Open(SEND_INDEX_PATH) && index.Append(record), "send list record");
}

struct Figures {
    double seconds = 0;
    double floorSeconds = 0;
    double bulkSeconds = 0;
    double stationIdleSeconds = 0;  // the channel waiting for the station to go
    int stationWaits = 0;
    double stationLateSeconds = 0;  // RRs sent alone because the reply waited for the tick
    int stationLateAnswers = 0;
    double bbsIdleSeconds = 0;
    int done = 0;
};

class Bench {
  public:
    explicit Bench(int bitsPerSecond) {
        Require(platform::MakeDirectory("BBS") && platform::MakeDirectory("SEND") &&
                    EnsureIndexFile(RCV_INDEX_PATH) && EnsureIndexFile(SEND_INDEX_PATH),
                "station folders");
        std::ofstream(dir_.path() + "/QIMBBS.INI")
            << "[PACKET]\nMYCALL=QQ9ZZZ\nBEACONEVERY=0\n[BBS]\nBBSCALL=QQ9BBS\nREADTO=ALL\n";
        simbbs::SimBbsConfig config;
        config.listEveryMs = 0;
        bbs_ = std::make_unique<simbbs::SimBbs>(clock_, config);
        bbs_->Open();
        // The channel times what the BBS sends.
        bbs_->faults().bitsPerSecond = 0;
        link_ = std::make_unique<e2e::BbsAirLink>(clock_, *bbs_);
        link_->bitsPerSecond = bitsPerSecond;
        link_->connectDelayMs = 0;
        hosts_ = std::make_unique<FwdHost>(FwdHost{*link_, clock_, host_, host_, host_});
        win_ = std::make_unique<FwdSession>(
            *hosts_, bus_, mail_, Settings(Program::Forwarder, dir_.path() + "/QIMBBS.INI"));
        win_->ReadSettings();
        win_->Panes.fill(nullptr);
        InitEngineLibrary(*link_, host_);
        win_->DdeLinkSetup();
        win_->Panes.fill(&pane_);
        win_->SetupSession();
        bitsPerSecond_ = bitsPerSecond;
        nextTickMs_ = clock_.ms + FWD_TIMER_MS;
    }

    Figures Download() {
        bench::PostBulletins(*bbs_, kMessages, "Download", MessageText);
        // The list is heard, then one session takes every message.
        Run(3600, [&] { return win_->State != FWD_STATE_IDLE; });
        const Figures figures = Session();
        Figures result = figures;
        for (const INDEXREC& record : Records(RCV_INDEX_PATH))
            result.done += record.Status == MSG_STATUS_NEW ? 1 : 0;
        return result;
    }

    Figures Upload() {
        for (int i = 0; i < kMessages; ++i) QueueOut(100 + i, MessageText(1000 + i));
        win_->BbsReadNow(READNOW_RESCAN);
        Run(3600, [&] { return win_->State != FWD_STATE_IDLE; });
        Figures result = Session();
        for (const INDEXREC& record : Records(SEND_INDEX_PATH))
            result.done += record.Status == MSG_STATUS_SENT ? 1 : 0;
        return result;
    }

  private:
    // From the connect to the session's end.
    Figures Session() {
        const std::int64_t start = clock_.ms;
        if (sim::AirChannel* channel = link_->channel()) channel->ResetFigures(start);
        Run(24 * 3600, [&] { return win_->State == FWD_STATE_IDLE; });
        Figures figures;
        figures.seconds = static_cast<double>(clock_.ms - start) / 1000.0;
        const sim::AirChannel* channel = link_->channel();
        if (channel == nullptr) return figures;
        std::size_t dataBytes = 0;
        for (const sim::AirChannel::Sent& sent : channel->SentFrames()) dataBytes += sent.dataBytes;
        figures.floorSeconds =
            static_cast<double>(channel->BackToBackMs(channel->SentFrames())) / 1000.0;
        figures.bulkSeconds = static_cast<double>(dataBytes) * 8.0 / bitsPerSecond_;
        figures.stationIdleSeconds = static_cast<double>(channel->IdleBeforeMs(0)) / 1000.0;
        figures.stationWaits = channel->IdleWaits(0);
        // An RR followed by the same end's data: its reply was not ready when its turn
        // came, so the acknowledgement went alone. For the station that is its tick.
        const auto& sent = channel->SentFrames();
        for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
            if (sent[i].end != 0 || sent[i].iFrame || !sent[i + 1].iFrame || sent[i + 1].end != 0)
                continue;
            ++figures.stationLateAnswers;
            figures.stationLateSeconds +=
                static_cast<double>(channel->config().txDelayMs + channel->AirMs(sent[i].bits)) /
                1000.0;
        }
        figures.bbsIdleSeconds = static_cast<double>(channel->IdleBeforeMs(1)) / 1000.0;
        return figures;
    }

    static std::vector<INDEXREC> Records(std::string_view path) {
        std::vector<INDEXREC> records;
        IndexFile index;
        if (!index.Open(path)) return records;
        for (std::size_t i = 0; i < index.RecordCount(); ++i)
            records.push_back(*index.ReadAt(IndexRecordOffset(i)));
        return records;
    }

    void Run(std::int64_t seconds, const std::function<bool()>& done) {
        const std::int64_t end = clock_.ms + seconds * 1000;
        while (clock_.ms < end && !done()) {
            std::int64_t next = nextTickMs_;
            if (const auto event = link_->NextEventMs(); event && *event < next) next = *event;
            clock_.ms = std::max(clock_.ms, next);
            link_->Pump();
            if (clock_.ms >= nextTickMs_) {
                win_->ForwardTimerProc();
                link_->Answer();
                nextTickMs_ += FWD_TIMER_MS;
            }
        }
    }

    test::TempDir dir_;
    e2e::AirClock clock_;
    std::unique_ptr<simbbs::SimBbs> bbs_;
    std::unique_ptr<e2e::BbsAirLink> link_;
    test::RecordingHost host_;
    test::RecordingPane pane_;
    NoBus bus_;
    NoMail mail_;
    std::unique_ptr<FwdHost> hosts_;
    std::unique_ptr<FwdSession> win_;
    int bitsPerSecond_ = 1200;
    std::int64_t nextTickMs_ = 0;
};

void Print(const char* what, int bitsPerSecond, const Figures& f) {
    std::printf(
        "%-8s %5d bit/s: %2d/%d messages, session %7.1f s, floor %7.1f s (%.3fx), bulk floor "
        "%7.1f s (%.3fx)\n",
        what, bitsPerSecond, f.done, kMessages, f.seconds, f.floorSeconds,
        f.seconds / f.floorSeconds, f.bulkSeconds, f.seconds / f.bulkSeconds);
    const double excess = f.seconds - f.floorSeconds;
    const double tick = f.stationLateSeconds + f.stationIdleSeconds;
    std::printf(
        "%22s excess over the floor %6.1f s; the station's 300 ms tick bounds %6.1f s of it "
        "(%3.0f%%):\n",
        "", excess, tick, excess > 0 ? 100.0 * tick / excess : 0.0);
    std::printf(
        "%22s %d RRs sent alone while its reply waited for the tick (%.1f s), %d waits on an "
        "idle channel (%.1f s); the BBS kept the channel idle %.1f s\n",
        "", f.stationLateAnswers, f.stationLateSeconds, f.stationWaits, f.stationIdleSeconds,
        f.bbsIdleSeconds);
}

}  // namespace

int main() {
    std::printf("Forward session time on air, %d messages of %zu bytes each way\n", kMessages,
                kMessageBytes);
    bool ok = true;
    for (const int bitsPerSecond : {1200, 9600}) {
        Bench bench(bitsPerSecond);
        const Figures down = bench.Download();
        Print("download", bitsPerSecond, down);
        const Figures up = bench.Upload();
        Print("upload", bitsPerSecond, up);
        if (bitsPerSecond == 1200)
            ok = ok && down.seconds <= kGoal * down.floorSeconds &&
                 up.seconds <= kGoal * up.floorSeconds;
        ok = ok && down.done == kMessages && up.done == kMessages;
    }
    std::printf("goal (session within %.2fx of the floor at 1200 bit/s, every message moved): %s\n",
                kGoal, ok ? "met" : "missed");
    return 0;
}
