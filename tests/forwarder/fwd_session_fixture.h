// A FwdSession in a fresh station folder, with a hand-driven clock, a recording engine
// link (the fake DDE client), a recording message bus and mail indicator, and helpers to
// fill the index files and outgoing files and to read back what went to the BBS.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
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
#include "tests/forwarder/fwd_fakes.h"
#include "tests/support/temp_dir.h"

namespace qim::test {

class RecordingBus : public platform::MessageBus {
  public:
    struct Post {
        unsigned message;
        std::uint32_t wParam;
        std::int32_t lParam;
        bool operator==(const Post&) const = default;
    };
    std::vector<Post> posts;
    std::vector<std::string> names;

    unsigned RegisterMessage(std::string_view name) override {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<unsigned>(0xC000 + i);
        names.emplace_back(name);
        return static_cast<unsigned>(0xC000 + names.size() - 1);
    }
    bool Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) override {
        posts.push_back({message, wParam, lParam});
        return true;
    }
    void SetHandler(Handler) override {}

    // The (wParam, lParam) pairs of every BBSLISTUPDATE posted.
    std::vector<std::pair<std::uint32_t, std::int32_t>> ListUpdates() {
        const unsigned message = RegisterMessage(BBSLISTUPDATE);
        std::vector<std::pair<std::uint32_t, std::int32_t>> updates;
        for (const auto& post : posts)
            if (post.message == message) updates.emplace_back(post.wParam, post.lParam);
        return updates;
    }
};

class RecordingMail : public MailIndicator {
  public:
    std::vector<int> images;
    void SetMailIndicator(int image) override { images.push_back(image); }
};

inline std::string ReadWholeFile(std::string_view dosPath) {
    std::ifstream in(platform::MapPath(dosPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(std::string_view dosPath, std::string_view bytes) {
    std::ofstream(platform::MapPath(dosPath), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::uint8_t> AsBytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The BBS's block stream of a message text, compressed as the BBS does it.
inline std::string MessageStream(std::string_view title, std::string_view text) {
    return AsText(BuildBlockStream(title, LzhCompress(AsBytes(text))));
}

struct SessionFixture {
    TempDir dir;
    FakeDde dde;
    ManualClock clock;
    RecordingHost host;
    RecordingPane pane;
    RecordingBus bus;
    RecordingMail mail;
    FwdHost hosts{dde, clock, host, host, host};
    std::unique_ptr<FwdSession> owned;
    FwdSession* win = nullptr;

    // `ini` opens QIMBBS.INI, so its keys win over the station's calls behind it.
    explicit SessionFixture(const std::string& ini = "") {
        EXPECT_TRUE(platform::MakeDirectory("BBS"));
        EXPECT_TRUE(platform::MakeDirectory("SEND"));
        EXPECT_TRUE(EnsureIndexFile(RCV_INDEX_PATH));
        EXPECT_TRUE(EnsureIndexFile(SEND_INDEX_PATH));
        std::ofstream(dir.path() + "/QIMBBS.INI")
            << ini << "\n[PACKET]\nMYCALL=QQ9ZZZ\n[BBS]\nBBSCALL=QQ9BBS\n";
        owned = std::make_unique<FwdSession>(
            hosts, bus, mail, Settings(Program::Forwarder, dir.path() + "/QIMBBS.INI"));
        win = owned.get();
        win->ReadSettings();
        win->Panes.fill(nullptr);
        InitEngineLibrary(dde, host);
        win->DdeLinkSetup();
        win->Panes[0] = &pane;
        dde.pokes.clear();
        host.statusTexts.clear();
    }

    // --- the engine link ---
    // Each an input, as the engine link and the timer give them.
    void Tick() { win->ForwardTimerProc(); }
    void Data(std::string_view chunk) {
        win->PostInput(
            [this, chunk = std::string(chunk)] { win->SessionEvent(chunk, FWD_EVENT_DATA); });
    }
    void Event(int event) {
        win->PostInput([this, event] { win->SessionEvent({}, event); });
    }

    // Connected data sent to the BBS, one entry per frame; taken, so the next call shows
    // only what came after.
    std::vector<std::string> Sent() {
        std::vector<std::string> frames;
        for (const ENGINEREC& rec : dde.Records())
            if (rec.Kind == ENGREC_DATA) frames.push_back(AsText(rec.Data));
        dde.pokes.clear();
        return frames;
    }
    // The command letters poked, in order (taken as Sent is).
    std::string Commands() {
        std::string letters;
        for (const ENGINEREC& rec : dde.Records())
            if (rec.Kind == ENGREC_COMMAND && !rec.Data.empty())
                letters += static_cast<char>(rec.Data[0]);
        dde.pokes.clear();
        return letters;
    }

    // Brings the session to the BBS's prompt: the sync request is not due, the connect
    // is, the link comes up and the (absent) connect script sends its CR.
    void ConnectUpToPrompt() {
        win->NextSync = clock.now + 10'000;
        win->NextConnect = clock.now - 1;
        Tick();  // session starts
        Tick();  // connect command
        Event(FWD_EVENT_CONNECTED);
        Tick();  // connect script: none
        ASSERT_EQ(win->Step, FWD_STEP_WAIT_PROMPT);
        dde.pokes.clear();
        host.statusTexts.clear();
    }
    // ... and on through the SID to the first download or upload step.
    void ConnectThroughSid() {
        ConnectUpToPrompt();
        Data("[QQBBS-1.00-BFHM$]\rQQ9BBS BBS>\r");
        Data("QQ9BBS BBS>\r");
        ASSERT_TRUE(win->Step == FWD_STEP_NEXT_READ || win->Step == FWD_STEP_NEXT_SEND);
        dde.pokes.clear();
    }

    // --- the index files ---
    static INDEXREC Record(std::int32_t number, char status, std::string_view to = "ALL   ",
                           std::string_view title = "A title") {
        INDEXREC record;
        record.Number = number;
        record.Kind = 'B';
        record.Status = status;
        record.Mark = ' ';
        SetField(record.To, to);
        SetField(record.AtBbs, "WW    ");
        SetField(record.From, "QQ1AA ");
        SetField(record.Title, title);
        return record;
    }
    static void Append(std::string_view indexPath, const INDEXREC& record) {
        IndexFile index;
        ASSERT_TRUE(index.Open(indexPath));
        ASSERT_TRUE(index.Append(record).has_value());
    }
    static std::vector<INDEXREC> Records(std::string_view indexPath) {
        IndexFile index;
        std::vector<INDEXREC> records;
        if (!index.Open(indexPath)) return records;
        for (std::size_t i = 0; i < index.RecordCount(); ++i)
            records.push_back(*index.ReadAt(IndexRecordOffset(i)));
        return records;
    }
    // The lister's trim: the first `count` records go, the others move up.
    static void DropFirst(std::string_view indexPath, std::size_t count) {
        std::string bytes = ReadWholeFile(indexPath);
        bytes.erase(INDEX_HEADER_SIZE, count * INDEXREC_SIZE);
        ASSERT_TRUE(platform::ReplaceWholeFile(
            indexPath, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    }
    static std::string Statuses(std::string_view indexPath) {
        std::string letters;
        for (const INDEXREC& record : Records(indexPath)) letters += record.Status;
        return letters;
    }

    // --- outgoing files ---
    // "send\n.out" with a header and `stream` behind it, and its send-list record "A".
    static void QueueOut(std::int32_t number, std::string_view stream, char type = 'B',
                         std::string_view to = "ALL", std::string_view atBbs = "WW",
                         std::string_view from = "QQ9ZZZ") {
        OUTHEADER header;
        header.Type = type;
        SetField(header.To, to);
        SetField(header.AtBbs, atBbs);
        SetField(header.Title, "Outgoing");
        SetField(header.From, from);
        header.Number = number;
        header.Length = static_cast<std::int32_t>(stream.size());
        std::array<std::uint8_t, OUTHEADER_SIZE> bytes{};
        SerializeOutHeader(header, bytes);
        WriteWholeFile(OutFilePath(number),
                       std::string(bytes.begin(), bytes.end()) + std::string(stream));
        INDEXREC record = Record(number, MSG_STATUS_QUEUED, to, "Outgoing");
        Append(SEND_INDEX_PATH, record);
    }
};

}  // namespace qim::test
