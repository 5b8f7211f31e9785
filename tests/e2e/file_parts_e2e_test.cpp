// A binary file sent in parts from one station reaches another through the simulated BBS
// and is rebuilt there byte for byte: the lister splits it and queues the parts, the
// forwarder uploads them, a second station's forwarder hears the headers and downloads
// them, and reading one part in that station's BBS list rebuilds the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "common/msg_counter.h"
#include "forwarder/fwd_session.h"
#include "lister/file_rebuild.h"
#include "lister/file_split.h"
#include "lister/send_queue.h"
#include "platform/process.h"
#include "tests/e2e/bbs_air_link.h"
#include "tests/forwarder/fwd_session_fixture.h"
#include "tests/support/mime_data.h"
#include "tests/support/quiet_lister.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;
using qim::test::SessionFixture;

using qim::test::QuietLister;

// One station folder with its forwarder on its own link to the shared BBS. The folder
// is the current directory while the station runs.
struct Station {
    fs::path folder;
    e2e::AirClock& clock;
    e2e::BbsAirLink link;
    test::RecordingHost host;
    test::RecordingPane pane;
    test::RecordingBus bus;
    test::RecordingMail mail;
    std::unique_ptr<FwdHost> hosts;
    std::unique_ptr<FwdSession> win;
    std::int64_t nextTickMs = 0;

    Station(fs::path where, e2e::AirClock& airClock, simbbs::SimBbs& bbs)
        : folder(std::move(where)), clock(airClock), link(airClock, bbs) {
        fs::create_directories(folder);
        fs::current_path(folder);
        EXPECT_TRUE(platform::MakeDirectory("BBS\\FILES"));
        EXPECT_TRUE(platform::MakeDirectory("SEND"));
        EXPECT_TRUE(EnsureIndexFile(RCV_INDEX_PATH));
        EXPECT_TRUE(EnsureIndexFile(SEND_INDEX_PATH));
        EXPECT_TRUE(EnsureMsgCounter(MSG_COUNTER_START_LISTER));
        std::ofstream(folder / "QIMBBS.INI")
            << "[PACKET]\nMYCALL=QQ9ZZZ-1\n[BBS]\nBBSCALL=QQ9BBS\nREADTO=ALL\n";
        hosts = std::make_unique<FwdHost>(FwdHost{link, clock, host, host, host});
        win = std::make_unique<FwdSession>(
            *hosts, bus, mail, qim::Settings(Program::Forwarder, (folder / "QIMBBS.INI").string()));
        win->ReadSettings();
        win->Panes.fill(nullptr);
        InitEngineLibrary(link, host);
        win->DdeLinkSetup();
        win->Panes.fill(&pane);
        win->SetupSession();
        nextTickMs = clock.ms + FWD_TIMER_MS;
    }

    bool Run(std::int64_t seconds, const std::function<bool()>& done) {
        fs::current_path(folder);
        const std::int64_t end = clock.ms + seconds * 1000;
        while (clock.ms < end) {
            if (done()) return true;
            std::int64_t next = nextTickMs;
            if (const auto event = link.NextEventMs(); event && *event < next) next = *event;
            clock.ms = std::max(clock.ms, next);
            link.Pump();
            if (clock.ms >= nextTickMs) {
                win->ForwardTimerProc();
                link.Answer();
                nextTickMs += FWD_TIMER_MS;
            }
        }
        return done();
    }
};

TEST(FilePartsE2eTest, AFileSplitUploadedAndDownloadedIsRebuiltByteForByte) {
    test::TempDir root;
    e2e::AirClock clock;
    simbbs::SimBbsConfig config;
    // Beside the two station folders, whichever is the current directory.
    config.mailboxFolder = "..\\SIMBBS";
    simbbs::SimBbs bbs(clock, config);

    std::string original(30000, '\0');
    std::mt19937 random(30000);
    for (char& c : original) c = static_cast<char>(random() & 0xFF);
    original.replace(0, 4, "\xff\xd8\xff\xe0");  // a picture by its content too

    // The sending station: the lister splits the file and queues both parts.
    Station sender(fs::path(root.path()) / "sender", clock, bbs);
    ASSERT_TRUE(bbs.Open());
    // Ten messages the stations do not ask for: the parts become 11 and 12, after the
    // header 10 a new index starts from.
    for (int n = 1; n <= 10; ++n) {
        simbbs::BbsMessage older;
        older.to = "QQ1XX";
        older.from = "QQ1AA";
        older.title = "Older " + std::to_string(n);
        ASSERT_EQ(bbs.Post(std::move(older), false), n);
    }
    std::ofstream("photo.jpg", std::ios::binary) << original;
    const qim::Settings lister(Program::Lister, (sender.folder / "QIMBBS.INI").string());
    QuietLister quiet;
    OUTHEADER header;
    header.Type = 'B';
    SetField(header.To, "ALL");
    SetField(header.AtBbs, "WW");
    SetField(header.From, "QQ9ZZZ");
    ASSERT_TRUE(SendBinaryFile(
        "photo.jpg", header,
        {{lister, quiet, quiet, quiet},
         quiet,
         [&](std::string_view textPath, const OUTHEADER& prepared) -> std::optional<std::int32_t> {
             const auto queued = QueueMsgFiles(textPath, prepared, quiet);
             if (!queued) return std::nullopt;
             return queued->number;
         }}));
    ASSERT_EQ(SessionFixture::Statuses(SEND_INDEX_PATH), "AA");

    sender.win->BbsReadNow(READNOW_RESCAN);
    ASSERT_TRUE(sender.Run(3600, [&] { return SessionFixture::Statuses(SEND_INDEX_PATH) == "BB"; }))
        << SessionFixture::Statuses(SEND_INDEX_PATH);
    ASSERT_TRUE(sender.Run(600, [&] { return sender.win->State == FWD_STATE_IDLE; }));

    // The receiving station hears the headers, fetches both parts and reads one.
    Station receiver(fs::path(root.path()) / "receiver", clock, bbs);
    const auto partsListed = [] {
        int fetched = 0;
        for (const INDEXREC& record : SessionFixture::Records(RCV_INDEX_PATH))
            if (FieldText(record.Title) == "QIM#photo.jpg" && record.Status == MSG_STATUS_NEW)
                ++fetched;
        return fetched == 2;
    };
    ASSERT_TRUE(receiver.Run(36000, partsListed)) << SessionFixture::Statuses(RCV_INDEX_PATH);

    const qim::Settings reading(Program::Lister, (receiver.folder / "QIMBBS.INI").string());
    MessageList list(quiet, quiet);
    ASSERT_TRUE(list.Open());
    list.FillList();
    std::int64_t firstPart = -1;
    list.ForEachRecord([&](std::int64_t offset, const INDEXREC& record) {
        if (firstPart < 0 && FieldText(record.Title) == "QIM#photo.jpg") firstPart = offset;
    });
    ASSERT_GE(firstPart, 0);
    std::vector<std::vector<std::string>> spawned;
    platform::SetSpawner([&](const platform::Spawn& spawn) {
        spawned.push_back(spawn.argv);
        return true;
    });
    const std::string desktop = (fs::path(root.path()) / "desktop").string();
    test::WriteMimeData(desktop + "/mime");
    const test::ScopedEnv types(
        {{"XDG_DATA_HOME", desktop.c_str()}, {"XDG_DATA_DIRS", desktop.c_str()}});
    FilePartReader reader(list, reading, quiet, quiet);
    reader.ReadFilePart(firstPart);
    platform::SetSpawner({});
    EXPECT_EQ(quiet.boxes, 0);
    EXPECT_EQ(test::ReadWholeFile("BBS\\FILES\\photo.jpg"), original);
    std::string statuses;
    for (const INDEXREC& record : SessionFixture::Records(RCV_INDEX_PATH))
        if (FieldText(record.Title) == "QIM#photo.jpg") statuses += record.Status;
    EXPECT_EQ(statuses, "FF");
    EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{
                           {"xdg-open", (receiver.folder / "BBS/FILES/photo.jpg").string()}}));
    list.Close();
    fs::current_path(root.path());
}

}  // namespace
