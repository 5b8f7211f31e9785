// The simulated BBS on the simulated engine's air, in one process: what the forwarder's
// conversations are given when the BBS lists, answers a request, greets and sends.
#include "tools/bbs_station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/bbs_seed.h"
#include "tools/remote_stations.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using qim::ENGINEDATA;

// Takes the place of the DDE server under the engine simulator: each call succeeds, and what the
// engine would advise to its clients is kept in `sent` for the tests to read through Take.
class FakeServer : public platform::DdeServer {
  public:
    struct Sent {
        std::string item;
        Bytes record;
    };
    std::vector<Sent> sent;
    bool Register(std::string_view, platform::DdeServerHandler&) override { return true; }
    void Unregister() override {}
    bool Advise(platform::DdeConv, std::string_view item,
                std::span<const std::uint8_t> data) override {
        // The data is only a view, so the record is copied before the call returns.
        sent.push_back({std::string(item), Bytes(data.begin(), data.end())});
        return true;
    }
    void Disconnect(platform::DdeConv) override {}
    std::string Topic(platform::DdeConv) const override { return {}; }

    // The texts of one kind of record, taken: the next call shows only what came after.
    std::vector<std::string> Take(std::uint8_t kind) {
        std::vector<std::string> texts;
        for (const Sent& s : sent) {
            const ENGINEDATA data(s.record);
            // Connection data carries its text in a different part of the record from the other
            // kinds, hence the two readers.
            if (data.Kind() == kind)
                texts.emplace_back(kind == qim::ENGDATA_CONNDATA ? data.ConnPayload()
                                                                 : data.Text());
        }
        // Records of other kinds stay, so a test can take the link messages first and the
        // connection data later.
        std::erase_if(sent, [kind](const Sent& s) { return ENGINEDATA(s.record).Kind() == kind; });
        return texts;
    }
};

// Builds the bytes a client pokes into the engine. Ports count from 0 here, while the engine's
// texts count from 1: port 1 shows as "(2)".
Bytes Record(qim::EngRecKind kind, std::string_view to, std::string_view data, int port = 0) {
    qim::ENGINEREC rec;
    rec.Kind = kind;
    rec.Port = static_cast<std::uint8_t>(port);
    qim::SetCall(rec.From, "QQ9ZZZ");
    qim::SetCall(rec.To, to);
    // Copied by length, so a NUL inside `data` is sent too and counted in Length.
    rec.Data.assign(data.begin(), data.end());
    rec.Length = static_cast<std::int16_t>(data.size());
    return qim::SerializeEngineRec(rec);
}

class BbsStationTest : public ::testing::Test {
  protected:
    static constexpr std::int64_t kAnswerMs = 500;

    BbsStationTest() {
        qim::simbbs::SimBbsConfig config;
        // No lists by timer: the list lines the tests see come from a post or a request.
        config.listEveryMs = 0;
        // The BBS gets the start time here, which works because `now` has its initial value before
        // the constructor's body runs.
        station = std::make_unique<qim::sim::BbsStation>(config, 0, kAnswerMs, now, [](auto) {});
        EXPECT_TRUE(station->Open());
        engine = std::make_unique<qim::sim::EngineSim>(
            server, qim::sim::SimConfig{},
            station->Factory(qim::sim::MakeStationFactory({}, "echo")), [](auto) {});
        // The two need each other: the engine is built with the station's factory, so the station
        // can be given the engine only afterwards.
        station->Attach(*engine);
        // Conversation 1 has the monitor and carries the tests' pokes; conversation 2 is the data
        // link.
        engine->OnConnect(1, "QQ9ZZZ HUMAN");
        engine->OnConnect(2, "QIMFWD DATA");
        engine->OnAdviseStart(1, "MONDATA");
        engine->OnAdviseStart(2, "INFODATA");
        // The call with its SSID, ended by a NUL. The BBS greets the station by it: "Hello
        // QQ9ZZZ-1".
        const Bytes call = {'Q', 'Q', '9', 'Z', 'Z', 'Z', '-', '1', 0};
        engine->OnPoke(2, "INFODATA", call);
    }
    void Poke(const Bytes& record) { EXPECT_TRUE(engine->OnPoke(1, "INFODATA", record)); }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // 100 ms a tick, so kAnswerMs is five ticks. The BBS runs before the engine at the
            // same time.
            now += 100;
            station->Tick(now);
            engine->Tick(now);
        }
    }
    // Leaves the number to the BBS, which starts at 1. `size` is the body's length and appears in
    // the list line, as in "1 B 90".
    std::int32_t Post(std::size_t size) {
        qim::simbbs::BbsMessage message;
        message.to = "ALL";
        message.atBbs = "WW";
        message.from = "QQ1AA";
        message.date = "240601";
        message.title = "News";
        message.body = qim::sim::SeedBody(1, size);
        return station->bbs().Post(std::move(message));
    }

    qim::test::TempDir dir;
    FakeServer server;
    std::int64_t now = 1'700'000'000'000;
    std::unique_ptr<qim::sim::BbsStation> station;
    std::unique_ptr<qim::sim::EngineSim> engine;
};

TEST_F(BbsStationTest, ListsGoOnTheAirAsMonitorFramesAndRequestsReachTheBbs) {
    ASSERT_EQ(Post(90), 1);
    Tick();
    // The line is 40 characters with its CR, so the frame header says Len=40.
    const std::string line = "1 B 90 ALL    WW     QQ1AA  240601 News\r";
    EXPECT_EQ(server.Take(qim::ENGDATA_MON_U),
              std::vector<std::string>{"01:Fm QQ9BBS To FBB <UI pid=F0 Len=" +
                                       std::to_string(line.size()) + ">\r" + line});
    // The forwarder asks for what came after number 0; another station's request and
    // one to another call are not the BBS's.
    Poke(Record(qim::ENGREC_UNPROTO, "QQ9BBS", std::string("? 0000000000\0", 13)));
    // The request just before is given with length 13 to keep its closing NUL: "? ", ten digits
    // and the NUL.
    Poke(Record(qim::ENGREC_UNPROTO, "QQ9OTH", "? 0000000000"));
    Tick();
    const std::vector<std::string> frames = server.Take(qim::ENGDATA_MON_U);
    // Two requests went out but just one list line comes back, the one asked of QQ9BBS.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].ends_with(">\r" + line)) << frames[0];
}

TEST_F(BbsStationTest, GreetsAfterItsAnswerTimeAndSendsOneChunkPerFrame) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    Tick();
    EXPECT_EQ(server.Take(qim::ENGDATA_LINK),
              std::vector<std::string>{"(1) *** CONNECTED With QQ9BBS"});
    // The station's nudge comes while the greeting is on its way; as FBB does, the BBS
    // answers it with a prompt of its own, behind the greeting's.
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "\r"));
    // Four ticks: 400 ms after the tick that reported the link, still short of the 500 ms answer
    // time. The three that follow go past it.
    Tick(kAnswerMs / 100 - 1);
    EXPECT_TRUE(server.Take(qim::ENGDATA_CONNDATA).empty());
    Tick(3);
    EXPECT_EQ(server.Take(qim::ENGDATA_CONNDATA),
              (std::vector<std::string>{"[QQBBS-1.00-BFHM$]\rHello QQ9ZZZ-1, this is QQ9BBS\r",
                                        "QQ9BBS>\r", "QQ9BBS>\r"}));

    // Large enough that the compressed stream still fills more than two chunks of 100.
    ASSERT_EQ(Post(4000), 1);
    station->bbs().faults().streamChunkSize = 100;
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "F< 1\r"));
    // 200 ms is enough here: the answer time delays the greeting, not the replies after it.
    Tick(2);
    const std::vector<std::string> chunks = server.Take(qim::ENGDATA_CONNDATA);
    ASSERT_GT(chunks.size(), 2u);
    // The last chunk holds what is left over and may be shorter, so it is not measured.
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].size(), 100u) << i;
    EXPECT_EQ(chunks.front()[0], '\x01');  // SOH: the stream itself, not a text
}

TEST_F(BbsStationTest, TakesOneLinkAtATimeAndIsFreeAgainAfterIt) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    Tick();
    ASSERT_TRUE(station->linked());
    // The same BBS called on a second port while the first link is up.
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C", 1));
    Tick(2);
    const std::vector<std::string> links = server.Take(qim::ENGDATA_LINK);
    // Port 1 is "(2)" in the text: the second call is turned away, and the first link stays up.
    EXPECT_EQ(links.back(), "(2) *** DISCONNECTED From QQ9BBS");
    EXPECT_TRUE(station->linked());
    engine->DropLink("QQ9BBS");
    // No tick in between: the BBS is free as soon as the link is dropped.
    EXPECT_FALSE(station->linked());
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    Tick();
    EXPECT_TRUE(station->linked());
}

}  // namespace
