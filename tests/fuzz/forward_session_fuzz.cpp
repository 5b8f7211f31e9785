// The forward session fed by a hostile BBS. The input is a list of steps separated by the
// byte 0x1E: "T" and digits is a timer tick that many seconds on, "C" the link coming up,
// "D" the link dropping, "M" a well-formed message stream (title, TAB, text); anything
// else is data from the BBS as it stands. The station holds two records to download
// (only listed when the first step is "S", so the session sends) and one message to
// upload. After every step both indexes are on their grid with the same
// records, and each status letter matches the files; nothing appears outside the station
// folder.
#include <array>
#include <fstream>

#include "common/block_stream.h"
#include "common/index_file.h"
#include "common/lzhuf.h"
#include "common/msg_files.h"
#include "common/out_header.h"
#include "common/record_bytes.h"
#include "forwarder/fwd_session.h"
#include "tests/forwarder/fwd_fakes.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

using namespace qim;

// Builds a small station on disk for each input, drives one FwdSession through the steps and
// aborts at the first broken invariant. LLVMFuzzerTestOneInput enters the sandbox, has MakeStation
// write the indexes, the outgoing file and the settings, then starts the session with fakes around
// it. After each step CheckStation judges the session by what lies on disk, not by what it holds
// in memory. The session must be gone before the sandbox is emptied.
class Bus : public platform::MessageBus {
  public:
    unsigned RegisterMessage(std::string_view) override { return 0xC000; }
    // Reports success but delivers nothing, and SetHandler keeps no handler, so no message comes
    // back into the session through this bus.
    bool Post(unsigned, std::uint32_t, std::int32_t) override { return true; }
    void SetHandler(Handler) override {}
};

class Mail : public MailIndicator {
  public:
    void SetMailIndicator(int) override {}
};

constexpr std::int32_t kOut = 30;
// The order matters: MakeStation appends in it and CheckStation compares by position.
const std::vector<std::int32_t> kReads = {12, 13};

INDEXREC Record(std::int32_t number, char status) {
    INDEXREC record;
    record.Number = number;
    record.Kind = 'B';
    record.Status = status;
    SetField(record.To, "ALL   ");
    SetField(record.From, "QQ1AA ");
    return record;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Appends its records and uses relative paths, so it must run after Enter, in a folder the
// previous Reset has emptied.
void MakeStation(char readStatus) {
    platform::MakeDirectory("BBS");
    platform::MakeDirectory("SEND");
    EnsureIndexFile(RCV_INDEX_PATH);
    EnsureIndexFile(SEND_INDEX_PATH);
    IndexFile index;
    QIM_FUZZ_CHECK(index.Open(RCV_INDEX_PATH));
    for (std::int32_t n : kReads) QIM_FUZZ_CHECK(index.Append(Record(n, readStatus)));
    index.Close();
    QIM_FUZZ_CHECK(index.Open(SEND_INDEX_PATH));
    QIM_FUZZ_CHECK(index.Append(Record(kOut, MSG_STATUS_QUEUED)));
    index.Close();

    const std::vector<std::uint8_t> stream = BuildBlockStream("Out", LzhCompress(Bytes("Hi\r\n")));
    OUTHEADER header;
    header.Type = 'B';
    SetField(header.To, "ALL");
    SetField(header.AtBbs, "WW");
    SetField(header.Title, "Out");
    SetField(header.From, "QQ9ZZZ");
    header.Number = kOut;
    // The length of the compressed block stream that follows the header, not of the four-byte
    // text.
    header.Length = static_cast<std::int32_t>(stream.size());
    std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
    SerializeOutHeader(header, bytes);
    // The stream closes when this function returns, so the file is complete before the session
    // starts.
    std::ofstream out(platform::MapPath(OutFilePath(kOut)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    out.write(reinterpret_cast<const char*>(stream.data()), static_cast<long>(stream.size()));
    std::ofstream("QIMBBS.INI") << "[PACKET]\nMYCALL=QQ9ZZZ\n[BBS]\nBBSCALL=QQ9BBS\n";
}

std::vector<INDEXREC> Records(std::string_view path) {
    // Checked on the raw file size, before IndexFile reads it: 4 bytes of header, then whole
    // records. A half-written record leaves a remainder.
    QIM_FUZZ_CHECK((std::filesystem::file_size(platform::MapPath(path)) - 4) % INDEXREC_SIZE == 0);
    IndexFile index;
    QIM_FUZZ_CHECK(index.Open(path));
    std::vector<INDEXREC> records;
    for (std::size_t i = 0; i < index.RecordCount(); ++i)
        records.push_back(*index.ReadAt(IndexRecordOffset(i)));
    return records;
}

void CheckStation() {
    const std::vector<INDEXREC> reads = Records(RCV_INDEX_PATH);
    QIM_FUZZ_CHECK(reads.size() == kReads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const INDEXREC& r = reads[i];
        QIM_FUZZ_CHECK(r.Number == kReads[i]);
        QIM_FUZZ_CHECK(r.Status == MSG_STATUS_LISTED || r.Status == MSG_STATUS_GET ||
                       r.Status == MSG_STATUS_PENDING || r.Status == MSG_STATUS_NEW ||
                       r.Status == MSG_STATUS_ERROR);
        // A whole message and only that is marked new.
        QIM_FUZZ_CHECK(platform::FileExists(ReceivedMsgPath(r.Number)) ==
                       (r.Status == MSG_STATUS_NEW));
        // One-way on purpose: a partial file needs one of these two states, but a record in either
        // may have no partial file yet.
        if (platform::FileExists(ReceivedTmpPath(r.Number)))
            QIM_FUZZ_CHECK(r.Status == MSG_STATUS_PENDING || r.Status == MSG_STATUS_ERROR);
    }
    const std::vector<INDEXREC> sends = Records(SEND_INDEX_PATH);
    QIM_FUZZ_CHECK(sends.size() == 1 && sends[0].Number == kOut);
    const std::string out = OutFilePath(kOut);
    const bool queued = platform::FileExists(out);
    const bool sent = platform::FileExists(ForwardedOutPath(out));
    const bool failed = platform::FileExists(FailedOutPath(out));
    // The bools add up as 0 or 1. A sum of 0 means the outgoing message was lost, 2 or 3 that it
    // lies under several names.
    QIM_FUZZ_CHECK(queued + sent + failed == 1);
    switch (sends[0].Status) {
        case MSG_STATUS_QUEUED:
        case MSG_STATUS_PENDING:
            QIM_FUZZ_CHECK(queued);
            break;
        case MSG_STATUS_SENT:
            QIM_FUZZ_CHECK(sent);
            break;
        case MSG_STATUS_ERROR:
            QIM_FUZZ_CHECK(failed);
            break;
        default:
            QIM_FUZZ_CHECK(false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::Sandbox sandbox;
    sandbox.Enter(data, size);
    // The separator is required: "S" alone or "SD" leaves the records marked to get. The "S" step
    // is not skipped later; the loop feeds it to the session as data.
    const bool sends = size >= 2 && data[0] == 'S' && data[1] == '\x1e';
    MakeStation(sends ? MSG_STATUS_LISTED : MSG_STATUS_GET);
    {
        test::FakeDde dde;
        test::ManualClock clock;
        test::RecordingHost host;
        test::RecordingPane pane;
        Bus bus;
        Mail mail;
        const FwdHost hosts{dde, clock, host, host, host};
        const std::string ini = (sandbox.work() / "QIMBBS.INI").string();
        FwdSession win(hosts, bus, mail, Settings(Program::Forwarder, ini));
        win.ReadSettings();
        win.Panes.fill(nullptr);
        InitEngineLibrary(dde, host);
        win.DdeLinkSetup();
        win.Panes[0] = &pane;
        win.ScanPendingReads();
        // The sync lies far ahead and the connect is already due, so the first ticks meet a due
        // connect. Later "T" steps can still reach the sync.
        win.NextSync = clock.now + 10'000;
        win.NextConnect = clock.now - 1;
        auto event = [&](int kind) { win.PostInput([&win, kind] { win.SessionEvent({}, kind); }); };
        win.ForwardTimerProc();
        win.ForwardTimerProc();
        event(FWD_EVENT_CONNECTED);

        const std::string_view input(reinterpret_cast<const char*>(data), size);
        std::size_t at = 0;
        // With <= an empty input still makes one empty data step, and so does a trailing
        // separator: "D" plus separator has size 2, and the second pass starts at 2.
        while (at <= input.size()) {
            const std::size_t end = std::min(input.find('\x1e', at), input.size());
            const std::string_view step = input.substr(at, end - at);
            at = end + 1;
            if (step.starts_with('T')) {
                // At most six characters are read, which keeps the number within int. The added 1
                // moves the clock even for "T" or "T0"; "T5" moves it by 6.
                clock.now += std::atoi(std::string(step.substr(1, 6)).c_str()) + 1;
                win.ForwardTimerProc();
            } else if (step == "C") {
                event(FWD_EVENT_CONNECTED);
            } else if (step == "D") {
                event(FWD_EVENT_DISCONNECTED);
            } else {
                std::string bytes(step);
                if (step.starts_with('M')) {
                    // Without a TAB the whole rest is the title and the text is empty. For "MHi",
                    // TAB, "yo" the TAB is at 3, so the title is the 2 characters from 1 and the
                    // text starts at 4.
                    const std::size_t tab = std::min(step.find('\t'), step.size());
                    const std::string_view text = step.substr(std::min(tab + 1, step.size()));
                    const std::vector<std::uint8_t> stream =
                        BuildBlockStream(step.substr(1, tab - 1), LzhCompress(Bytes(text)));
                    bytes.assign(stream.begin(), stream.end());
                }
                // The bytes are captured by value, so the posted call doesn't depend on this
                // iteration's local string.
                win.PostInput([&win, bytes] { win.SessionEvent(bytes, FWD_EVENT_DATA); });
            }
            // No check here reads these recordings; clearing them keeps a long input from piling
            // them up.
            dde.pokes.clear();
            pane.texts.clear();
            host.statusTexts.clear();
            CheckStation();
        }
    }
    sandbox.Reset();
    return 0;
}
