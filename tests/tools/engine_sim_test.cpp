/*
 * Plays the forwarder against EngineSim in one process: the tests open conversations, poke records
 * and move a made-up clock, then compare what the engine advises, logs and hands to its remote
 * stations. Some pokes are answered at once and others on later ticks; the answers pile up in
 * FakeServer, where the tests pick them out by item and kind. The far ends are Greeters, whose
 * findings stay in Seen after the link has gone. Two derived fixtures change the speed settings,
 * so that timing can be measured in simulated milliseconds.
 */
#include "tools/engine_sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/remote_stations.h"

namespace {

using qim::ENGINEDATA;
using qim::sim::EngineSim;
using qim::sim::SimConfig;
using Bytes = std::vector<std::uint8_t>;

// Records what the engine advises, per item.
class FakeServer : public platform::DdeServer {
  public:
    struct Sent {
        platform::DdeConv conv;
        std::string item;
        Bytes record;
    };
    // Holds the advises of both conversations in the order they came, so back() is the newest. A
    // test that wants to see just what follows clears it first.
    std::vector<Sent> sent;
    bool Register(std::string_view, platform::DdeServerHandler&) override { return true; }
    void Unregister() override {}
    bool Advise(platform::DdeConv conv, std::string_view item,
                std::span<const std::uint8_t> data) override {
        sent.push_back({conv, std::string(item), Bytes(data.begin(), data.end())});
        return true;
    }
    void Disconnect(platform::DdeConv) override {}
    std::string Topic(platform::DdeConv) const override { return {}; }

    // The texts of records of one item and kind, in order.
    std::vector<std::string> Texts(std::string_view item, std::uint8_t kind) const {
        std::vector<std::string> texts;
        for (const Sent& s : sent) {
            const ENGINEDATA data(s.record);
            if (s.item == item && data.Kind() == kind) {
                texts.emplace_back(kind == qim::ENGDATA_CONNDATA ? data.ConnPayload()
                                                                 : data.Text());
            }
        }
        return texts;
    }
};

// What a station saw; it outlives the station, which ends with its link.
struct Seen {
    std::string got;
    bool disconnected = false;
};

// A station that records what it is given and greets on connect.
class Greeter : public qim::sim::RemoteStation {
  public:
    explicit Greeter(Seen& seen) : seen_(seen) {}
    void OnConnected(qim::sim::StationLink& link) override {
        link.Send(std::string(link.RemoteCall()) + ">\r");
    }
    void OnData(qim::sim::StationLink& link, std::string_view bytes) override {
        seen_.got += bytes;
        // Compares this one delivery, not the text gathered so far, so the word has to arrive as a
        // frame by itself to end the link from the far side.
        if (bytes == "BYE\r") link.Disconnect();
    }
    void OnDisconnected() override { seen_.disconnected = true; }

  private:
    Seen& seen_;
};

// Builds the bytes of a record from QQ9ZZZ. Ports count from 0 here and are shown from 1, so port
// 1 comes out as 02 in the monitor. A negative length stands for the size of the data; any other
// is taken as given and may be smaller than the data, to check that the engine goes by Length.
Bytes Record(qim::EngRecKind kind, std::string_view to, std::string_view data, int port = 0,
             std::int16_t length = -1) {
    qim::ENGINEREC rec;
    rec.Kind = kind;
    rec.Port = static_cast<std::uint8_t>(port);
    qim::SetCall(rec.From, "QQ9ZZZ");
    qim::SetCall(rec.To, to);
    rec.Data.assign(data.begin(), data.end());
    rec.Length = length >= 0 ? length : static_cast<std::int16_t>(data.size());
    return qim::SerializeEngineRec(rec);
}

class EngineSimTest : public ::testing::Test {
  protected:
    explicit EngineSimTest(SimConfig config = {}) {
        sim = std::make_unique<EngineSim>(
            server, config,
            [this](std::string_view call) -> std::unique_ptr<qim::sim::RemoteStation> {
                // A null station means that nobody answers at that call; ConnectsThatFail relies
                // on this for QQ9NOB, which ends in RETRYOUT.
                if (call != "QQ9BBS" && call != "QQ1XYZ") return nullptr;
                // Each Seen has its own allocation, so the reference a Greeter holds stays valid
                // when the vector grows.
                stations.push_back(std::make_unique<Seen>());
                return std::make_unique<Greeter>(*stations.back());
            },
            [this](std::string_view line) { log.emplace_back(line); });
        // The forwarder's set-up.
        EXPECT_TRUE(sim->OnConnect(1, "QQ9ZZZ HUMAN"));
        EXPECT_TRUE(sim->OnConnect(2, "QIMFWD DATA"));
        sim->OnAdviseStart(1, "MONDATA");
        for (const char* item : {"INFODATA", "STATUSDATA", "HEARD"}) sim->OnAdviseStart(2, item);
        sim->OnPoke(1, "MONDATA", Record(qim::ENGREC_REGISTER, "", "QIMFWD DATA"));
        const Bytes call = {'Q', 'Q', '9', 'Z', 'Z', 'Z', 0};
        sim->OnPoke(2, "INFODATA", call);
    }
    void Poke(const Bytes& record) { EXPECT_TRUE(sim->OnPoke(1, "INFODATA", record)); }
    void Tick(int n = 1) {
        // The clock moves before the engine is called, so the first tick is already 100 ms past
        // the start and ten ticks make a simulated second.
        for (int i = 0; i < n; ++i) sim->Tick(now += 100);
    }
    std::vector<std::string> Links() const { return server.Texts("INFODATA", qim::ENGDATA_LINK); }
    std::vector<std::string> Data() const {
        return server.Texts("INFODATA", qim::ENGDATA_CONNDATA);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // engine goes while the server, the Seen entries and the log that its callbacks use still
    // exist.
    FakeServer server;
    std::vector<std::unique_ptr<Seen>> stations;
    std::vector<std::string> log;
    std::unique_ptr<EngineSim> sim;
    std::int64_t now = 1'000'000'000;
};

TEST_F(EngineSimTest, TakesTheForwardersSetUp) {
    EXPECT_FALSE(sim->OnConnect(3, "OTHER TOPIC"));
    EXPECT_EQ(sim->OwnCall(), "QQ9ZZZ");
    EXPECT_EQ(sim->OnRequest(1, "PORTS"),
              (Bytes{'1', ';', 'S', 'I', 'M', ' ', 'P', 'O', 'R', 'T', ' ', '1'}));
    sim->SetPortReply("2;PORT A;PORT B");
    const auto reply = sim->OnRequest(1, "ports");
    EXPECT_EQ(std::string(reply->begin(), reply->end()), "2;PORT A;PORT B");
    EXPECT_FALSE(sim->OnRequest(1, "USERS"));
    EXPECT_FALSE(sim->OnPoke(1, "INFODATA", Bytes{'x'}));  // not a record
    EXPECT_NE(std::find(log.begin(), log.end(), "REGISTER QIMFWD DATA"), log.end());
}

TEST_F(EngineSimTest, ConnectDataAndDisconnect) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    // The poke just files the request: the answer comes with the next tick and the greeting with
    // the one after.
    EXPECT_TRUE(Links().empty());
    Tick();
    EXPECT_EQ(Links(), std::vector<std::string>{"(1) *** CONNECTED With QQ9BBS"});
    Tick();
    EXPECT_EQ(Data(), std::vector<std::string>{"QQ9BBS>\r"});
    // Connected data names the remote station in bytes 4 to 14.
    for (const auto& s : server.sent) {
        const ENGINEDATA data(s.record);
        if (data.Kind() == qim::ENGDATA_CONNDATA) {
            EXPECT_EQ(data.ConnCall(), "QQ9BBS");
        }
    }
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "[QIM-95.14-$]\r"));
    // Of these 8 bytes the engine may pass on 4, BYE and its CR. With the rest attached the
    // Greeter would not recognise the word and would leave the link up.
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "BYE\rjunk", 0, 4));  // Length counts 4 bytes
    Tick();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0]->got, "[QIM-95.14-$]\rBYE\r");
    Tick();
    EXPECT_EQ(Links().back(), "(1) *** DISCONNECTED From QQ9BBS");
    EXPECT_TRUE(stations[0]->disconnected);
    EXPECT_EQ(sim->LinkCount(), 0u);
}

TEST_F(EngineSimTest, ForwarderDisconnectWaitsForQueuedFrames) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    Tick(2);
    // At this setting one frame leaves per tick. The first tick carries "one" and the disconnect
    // is held back, so Links still has just the connect; the second carries "two" and then the
    // link ends.
    sim->SetSpeed(0, 1);
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "one"));
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "two"));
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "D"));
    Tick();
    EXPECT_EQ(Links().size(), 1u);
    Tick();
    EXPECT_EQ(stations[0]->got, "onetwo");
    EXPECT_EQ(Links().back(), "(1) *** DISCONNECTED From QQ9BBS");
}

TEST_F(EngineSimTest, ConnectsThatFail) {
    struct Case {
        bool refuse;
        const char* call;
        int ticks;
        const char* text;
    };
    const Case cases[] = {
        {true, "QQ9BBS", 1, "(1) *** DISCONNECTED Busy QQ9BBS"},
        {false, "QQ9NOB", 5, "(1) *** DISCONNECTED RETRYOUT QQ9NOB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        server.sent.clear();
        sim->SetRefuseConnects(c.refuse);
        Poke(Record(qim::ENGREC_COMMAND, c.call, "C"));
        // Stops one tick short of the answer, which must not be there yet: no tick at all for the
        // refusal, four for the call nobody answers.
        Tick(c.ticks - 1);
        EXPECT_TRUE(Links().empty());
        Tick();
        EXPECT_EQ(Links(), std::vector<std::string>{c.text});
        EXPECT_EQ(sim->LinkCount(), 0u);
    }
}

TEST_F(EngineSimTest, DroppedLinkRetriesOut) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    Tick();
    sim->DropLink("");
    EXPECT_EQ(Links().back(), "(1) *** DISCONNECTED RETRYOUT QQ9BBS");
    EXPECT_EQ(sim->LinkCount(), 0u);
    server.sent.clear();
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "late"));
    Tick();
    EXPECT_TRUE(server.sent.empty());
    EXPECT_EQ(log.back(), "DATA 0 QQ9BBS NOLINK late");
}

TEST_F(EngineSimTest, IncomingCallerCanBeRefused) {
    sim->IncomingConnect(0, "QQ1XYZ");
    EXPECT_EQ(Links(), std::vector<std::string>{"(1) *** CONNECTED To QQ1XYZ"});
    Poke(Record(qim::ENGREC_DATA, "QQ1XYZ", "No Terminal Service!\r"));
    // Queued behind the text, so the caller gets the refusal before the link goes; one tick is
    // enough for both.
    Poke(Record(qim::ENGREC_COMMAND, "QQ1XYZ", "D"));
    Tick();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0]->got, "No Terminal Service!\r");
    EXPECT_EQ(Links().back(), "(1) *** DISCONNECTED From QQ1XYZ");
}

TEST_F(EngineSimTest, ViaConnectShowsTheDigipeaters) {
    Bytes via = {'V'};
    qim::AppendViaList("AA1AA BB2BB", via);
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS",
                std::string_view(reinterpret_cast<const char*>(via.data()), via.size())));
    const auto monitor = server.Texts("MONDATA", qim::ENGDATA_MON_T);
    ASSERT_EQ(monitor.size(), 1u);
    EXPECT_EQ(monitor[0], "01:Fm QQ9ZZZ To QQ9BBS Via AA1AA,BB2BB <SABM P>\r");
    EXPECT_EQ(log.back(), "CONNECT 0 QQ9BBS VIA AA1AA,BB2BB");
}

TEST_F(EngineSimTest, UnprotoFramesGoOnTheAir) {
    std::vector<qim::sim::UnprotoFrame> heard;
    sim->SetUnprotoListener([&](const qim::sim::UnprotoFrame& f) { heard.push_back(f); });
    Poke(Record(qim::ENGREC_UNPROTO, "BEACON", "L1\rL2\r", 1));
    Bytes via;
    qim::AppendViaList("AA1AA", via);
    const std::string text = "? 000004D2D6";
    via.insert(via.end(), text.begin(), text.end());
    via.push_back(0);
    // The length of 13 covers the 12 characters and their closing zero but not the digipeater list
    // in front of them, so the engine has to step over the list before it counts.
    Poke(Record(qim::ENGREC_UNPROTO_VIA, "QQ9BBS",
                std::string_view(reinterpret_cast<const char*>(via.data()), via.size()), 0, 13));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].to, "BEACON");
    EXPECT_EQ(heard[0].port, 1);
    EXPECT_EQ(heard[0].text, "L1\rL2\r");
    EXPECT_EQ(heard[1].via, std::vector<std::string>{"AA1AA"});
    EXPECT_EQ(heard[1].text, std::string("? 000004D2D6\0", 13));
    EXPECT_EQ(server.Texts("MONDATA", qim::ENGDATA_MON_T)[0],
              "02:Fm QQ9ZZZ To BEACON <UI pid=F0 Len=6>\rL1\rL2\r");
}

TEST_F(EngineSimTest, MonitorHeaderPutsFmAtCharactersFourAndFive) {
    const std::string header = EngineSim::MonitorHeader(0, "QQ9BBS", "FBB", {}, "UI pid=F0 Len=52");
    EXPECT_EQ(header, "01:Fm QQ9BBS To FBB <UI pid=F0 Len=52>\r");
    EXPECT_EQ(header.substr(3, 2), "Fm");
    // A frame heard from another station is advised as ENGDATA_MON_U, while the engine's own
    // frames come as ENGDATA_MON_T. The 47 characters of this text, CR included, give Len=47.
    sim->HearUnproto(0, "QQ9BBS", "FBB", "12345 B 2041 ALL    @WW    QQ1AAA 240101 Hello\r");
    EXPECT_EQ(server.Texts("MONDATA", qim::ENGDATA_MON_U),
              std::vector<std::string>{"01:Fm QQ9BBS To FBB <UI pid=F0 Len=47>\r12345 B 2041 "
                                       "ALL    @WW    QQ1AAA 240101 Hello\r"});
}

TEST_F(EngineSimTest, StatusAndHeardQueries) {
    sim->AddHeard(1, "QQ1AAA", 10, 20);
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "C"));
    Tick(2);  // QQ9BBS heard on port 0
    // One frame leaves per tick, so the count can be caught on its way down: 2 before the tick and
    // 1 after it.
    sim->SetSpeed(0, 1);
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "a"));
    Poke(Record(qim::ENGREC_DATA, "QQ9BBS", "b"));
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "S"));
    Tick();
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "S"));
    std::vector<int> outstanding;
    for (const auto& s : server.sent) {
        const ENGINEDATA data(s.record);
        if (data.Kind() == qim::ENGDATA_OUTSTANDING) {
            EXPECT_EQ(s.item, "STATUSDATA");
            outstanding.push_back(data.RawLength());
        }
    }
    EXPECT_EQ(outstanding, (std::vector<int>{2, 1}));

    // Each query lists the stations of its own port, so asking for port 1 first puts QQ1AAA ahead
    // of QQ9BBS, which got onto the list of port 0 by its connect.
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "H", 1));
    Poke(Record(qim::ENGREC_COMMAND, "QQ9BBS", "H", 0));
    std::vector<std::pair<int, std::string>> entries;
    for (const auto& s : server.sent) {
        const ENGINEDATA data(s.record);
        if (data.Kind() == qim::ENGDATA_HEARD) {
            EXPECT_EQ(s.item, "HEARD");
            entries.emplace_back(data.Port(), data.HeardCall());
            if (data.HeardCall() == "QQ1AAA") {
                EXPECT_EQ(data.HeardLast(), 20);
            }
        }
    }
    EXPECT_EQ(entries, (std::vector<std::pair<int, std::string>>{{1, "QQ1AAA"}, {0, "QQ9BBS"}}));
}

// Measures a link by its byte rate, without the shared channel's delays: 100 bytes a second are 10
// per tick, so 1000 bytes take about 100 ticks.
class EngineSpeedTest : public EngineSimTest {
  protected:
    static SimConfig Slow() {
        SimConfig config;
        config.bytesPerSecond = 100;
        config.maxFrame = 50;
        config.fastAir = true;
        return config;
    }
    EngineSpeedTest() : EngineSimTest(Slow()) {}
};

TEST_F(EngineSpeedTest, LinkCarriesItsBytesPerSecond) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ1XYZ", "C"));
    Tick();  // connected; the greeting is queued
    server.sent.clear();
    const std::int64_t start = now;
    const std::int64_t airStart = sim->AirBytes();
    for (int i = 0; i < 10; ++i) Poke(Record(qim::ENGREC_DATA, "QQ1XYZ", std::string(100, 'x')));
    int ticks = 0;
    while (stations[0]->got.size() < 1000 && ticks < 1000) {
        Tick();
        ++ticks;
    }
    // 1000 bytes at 100 bytes a second: about ten seconds.
    EXPECT_EQ(stations[0]->got.size(), 1000u);
    EXPECT_GE(now - start, 9500);
    EXPECT_LE(now - start, 10600);
    EXPECT_EQ(sim->AirBytes() - airStart, 1000);
}

// 1200 bit/s on a shared channel: TXDELAY 300 ms, four frames per transmission.
class EngineChannelTest : public EngineSimTest {
  protected:
    // 150 bytes a second are 1200 bit/s. Unlike in EngineSpeedTest, fastAir keeps its default, so
    // transmissions and their RRs take their time on the channel.
    static SimConfig Channel() {
        SimConfig config;
        config.bytesPerSecond = 150;
        config.maxFrame = 100;
        return config;
    }
    EngineChannelTest() : EngineSimTest(Channel()) {}

    // Reads the count straight from the newest record, which works because the engine answers a
    // status command inside the poke. A tick between the two could put another record last.
    int Outstanding() {
        Poke(Record(qim::ENGREC_COMMAND, "QQ1XYZ", "S"));
        const ENGINEDATA data(server.sent.back().record);
        EXPECT_EQ(data.Kind(), qim::ENGDATA_OUTSTANDING);
        return data.RawLength();
    }
};

TEST_F(EngineChannelTest, OutstandingFramesFollowTheTransmissionsAndTheirRr) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ1XYZ", "C"));
    Tick();  // connected; the greeting goes out at once
    while (Data().empty()) Tick();
    const std::int64_t start = now;
    for (int i = 0; i < 6; ++i)
        Poke(Record(qim::ENGREC_DATA, "QQ1XYZ", std::string(100, static_cast<char>('a' + i))));
    // TXDELAY and four frames of 100 bytes plus header at 1200 bit/s, then the RR.
    std::vector<std::pair<std::int64_t, int>> changes{{0, Outstanding()}};
    while (changes.back().second > 0 && now - start < 20000) {
        Tick();
        if (const int frames = Outstanding(); frames != changes.back().second)
            changes.emplace_back(now - start, frames);
    }
    // Frames leave the count when the RR for their transmission arrives, not one by one: 6 at
    // first, 2 once four are acknowledged, then 0.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].second, 6);
    EXPECT_EQ(changes[1].second, 2);
    EXPECT_EQ(changes[2].second, 0);
    // Behind the RR for the greeting (300 + ~130 ms): 300 + 4 x ~820 ms, then the other
    // end's RR.
    EXPECT_GE(changes[1].first, 4000);
    EXPECT_LE(changes[1].first, 4500);
    // The second transmission needs its TXDELAY, two frames of at least 780 ms and the TXDELAY of
    // the RR: 300 + 1560 + 300 = 2160 ms after the first change. The RR's own length is left out,
    // which keeps this a lower bound.
    EXPECT_GE(changes[2].first, changes[1].first + 300 + 2 * 780 + 300);
    std::string sent;
    for (int i = 0; i < 6; ++i) sent += std::string(100, static_cast<char>('a' + i));
    EXPECT_EQ(stations[0]->got, sent);
}

TEST_F(EngineChannelTest, DisconnectWaitsForTheChannel) {
    Poke(Record(qim::ENGREC_COMMAND, "QQ1XYZ", "C"));
    Tick(2);
    Poke(Record(qim::ENGREC_DATA, "QQ1XYZ", "one"));
    Poke(Record(qim::ENGREC_COMMAND, "QQ1XYZ", "D"));
    Tick();
    EXPECT_EQ(Links().size(), 1u);  // still on the air
    // Waits at most 30 ticks, three simulated seconds, for the second link message; a link that
    // stays up fails the check on the last message below.
    for (int i = 0; i < 30 && Links().size() == 1; ++i) Tick();
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0]->got, "one");
    EXPECT_EQ(Links().back(), "(1) *** DISCONNECTED From QQ1XYZ");
}

}  // namespace
