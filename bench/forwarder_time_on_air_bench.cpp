// Time on air of a forward session: the station downloads 20 messages of 2 KB from the
// simulated BBS and uploads 20 of its own, over a modelled 1200 and 9600 bit/s link. Each
// session's time is set against the least time the link needs for the block streams it
// moved (data and block headers at link speed). Goal: within 1.3x at 1200 bit/s.
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

namespace {

using namespace qim;

constexpr int kMessages = 20;
constexpr std::size_t kMessageBytes = 2048;

class NoBus : public platform::MessageBus {
  public:
    unsigned RegisterMessage(std::string_view) override { return 1; }
    bool Post(unsigned, std::uint32_t, std::int32_t) override { return true; }
    void SetHandler(Handler) override {}
};

class NoMail : public MailIndicator {
  public:
    void SetMailIndicator(int) override {}
};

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

std::size_t StreamSize(const std::string& title, const std::string& text) {
    const std::vector<std::uint8_t> code =
        LzhCompress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return BuildBlockStream(title, code).size();
}

void QueueOut(std::int32_t number, const std::string& text, std::size_t& streamBytes) {
    const std::string title = "Upload " + std::to_string(number);
    const std::vector<std::uint8_t> stream = BuildBlockStream(
        title, LzhCompress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    streamBytes += stream.size();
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
    if (index.Open(SEND_INDEX_PATH)) index.Append(record);
}

struct Figures {
    double seconds = 0;
    double limitSeconds = 0;
    int done = 0;
};

class Bench {
  public:
    explicit Bench(int bitsPerSecond) {
        platform::MakeDirectory("BBS");
        platform::MakeDirectory("SEND");
        EnsureIndexFile(RCV_INDEX_PATH);
        EnsureIndexFile(SEND_INDEX_PATH);
        std::ofstream(dir_.path() + "/QIMBBS.INI")
            << "[PACKET]\nMYCALL=QQ9ZZZ\nBEACONEVERY=0\n[BBS]\nBBSCALL=QQ9BBS\nREADTO=ALL\n";
        simbbs::SimBbsConfig config;
        config.listEveryMs = 0;
        bbs_ = std::make_unique<simbbs::SimBbs>(clock_, config);
        bbs_->Open();
        bbs_->faults().bitsPerSecond = bitsPerSecond;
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
        std::size_t streamBytes = 0;
        for (int i = 0; i < kMessages; ++i) {
            simbbs::BbsMessage message;
            message.number = 11 + i;
            message.to = "ALL";
            message.atBbs = "WW";
            message.from = "QQ1AA";
            message.title = "Download " + std::to_string(11 + i);
            const std::string text = MessageText(i);
            message.body.assign(text.begin(), text.end());
            streamBytes += StreamSize(message.title, text);
            bbs_->Post(std::move(message));
        }
        // The list is heard, then one session takes every message.
        Run(3600, [&] { return win_->State != FWD_STATE_IDLE; });
        const Figures figures = Session(streamBytes);
        Figures result = figures;
        for (const INDEXREC& record : Records(RCV_INDEX_PATH))
            result.done += record.Status == MSG_STATUS_NEW ? 1 : 0;
        return result;
    }

    Figures Upload() {
        std::size_t streamBytes = 0;
        for (int i = 0; i < kMessages; ++i) QueueOut(100 + i, MessageText(1000 + i), streamBytes);
        win_->BbsReadNow(READNOW_RESCAN);
        Run(3600, [&] { return win_->State != FWD_STATE_IDLE; });
        Figures result = Session(streamBytes);
        for (const INDEXREC& record : Records(SEND_INDEX_PATH))
            result.done += record.Status == MSG_STATUS_SENT ? 1 : 0;
        return result;
    }

  private:
    // From the connect to the session's end.
    Figures Session(std::size_t streamBytes) {
        const std::int64_t start = clock_.ms;
        Run(24 * 3600, [&] { return win_->State == FWD_STATE_IDLE; });
        Figures figures;
        figures.seconds = static_cast<double>(clock_.ms - start) / 1000.0;
        figures.limitSeconds = static_cast<double>(streamBytes) * 8.0 / bitsPerSecond_;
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
    std::printf("%-8s %5d bit/s: %2d/%d messages, session %8.1f s, link limit %8.1f s, %.3fx\n",
                what, bitsPerSecond, f.done, kMessages, f.seconds, f.limitSeconds,
                f.seconds / f.limitSeconds);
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
            ok = ok && down.seconds <= 1.3 * down.limitSeconds &&
                 up.seconds <= 1.3 * up.limitSeconds;
        ok = ok && down.done == kMessages && up.done == kMessages;
    }
    std::printf("goal (within 1.3x at 1200 bit/s, every message moved): %s\n",
                ok ? "met" : "missed");
    return 0;
}
