/*
 * Checks the exact bytes that the forwarder's send methods poke to the packet engine through a
 * fake DDE link. A record begins with a kind and a port byte, the own call, the target call and a
 * two-byte length, low byte first, followed by the data. The tests set the window's fields, send,
 * and compare either the raw bytes or the records parsed back from them. Opening the link in SetUp
 * comes first, as nothing is poked without the engine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/forwarder/fwd_fakes.h"

namespace {

using qim::test::FwdFixture;
using Bytes = std::vector<std::uint8_t>;

// Builds a call field filled up with zeros. The call must fit, since the copy does not cut it.
Bytes Slot(std::string_view call) {
    Bytes slot(qim::kEngineCallField, 0);
    std::copy(call.begin(), call.end(), slot.begin());
    return slot;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class EngineCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { f.Open(); }
    // Returns a reference into the recorded pokes, so it must not be used after they are cleared.
    const qim::test::FakeDde::PokeRecord& OnlyPoke() {
        EXPECT_EQ(f.dde.pokes.size(), 1u);
        return f.dde.pokes.back();
    }
    FwdFixture f;
};

TEST_F(EngineCommandsTest, DirectConnectPokesTwentySixBytes) {
    f.win.BbsCall = "QQ9BBS-1";  // 8 characters
    f.win.Port = 0;
    f.win.SendConnect();
    const auto& poke = OnlyPoke();
    EXPECT_EQ(f.dde.TopicOf(poke.conv), "QQ9ZZZ HUMAN");
    EXPECT_EQ(poke.item, "INFODATA");
    // Two bytes of kind and port, two call fields of 10, two of length and two of data make 26.
    // The length of 1 counts the 'C' and not the zero after it.
    EXPECT_EQ(poke.bytes, Cat({{'S', 0}, Slot("QQ9ZZZ"), Slot("QQ9BBS-1"), {1, 0}, {'C', 0}}));
    EXPECT_EQ(poke.bytes.size(), 26u);
}

TEST_F(EngineCommandsTest, ViaConnectCarriesTheDigipeaters) {
    f.win.ConnectMode = 2;
    f.win.Digi = "AA1AA, BB2BB";
    f.win.Port = 1;
    f.win.SendConnect();
    // The length 22 covers 'V', the count of digipeaters and two fields of 10. The closing zero is
    // again left out.
    EXPECT_EQ(OnlyPoke().bytes, Cat({{'S', 1},
                                     Slot("QQ9ZZZ"),
                                     Slot("QQ9BBS"),
                                     {22, 0},
                                     {'V', 2},
                                     Slot("AA1AA"),
                                     Slot("BB2BB"),
                                     {0}}));
    // The helper expects exactly one poke, so the first must go before the second connect.
    f.dde.pokes.clear();
    f.win.Digi = "";
    f.win.SendConnect();
    EXPECT_EQ(OnlyPoke().bytes,
              Cat({{'S', 1}, Slot("QQ9ZZZ"), Slot("QQ9BBS"), {2, 0}, {'V', 0}, {0}}));
}

TEST_F(EngineCommandsTest, UnprotoViaLengthCountsTheTextAlone) {
    f.win.ConnectMode = 2;
    f.win.UnprotoVia = "AA1AA,BB2BB";
    // The text has 12 characters and the length says 12, although the count byte and two call
    // fields stand before it. All together: 2 + 20 + 2 + 1 + 20 + 12 + 1 = 58.
    f.win.SendFrame(std::nullopt, "? 000004D2D6", qim::ENGREC_UNPROTO_VIA);
    const auto& poke = OnlyPoke();
    EXPECT_EQ(poke.bytes.size(), 58u);
    EXPECT_EQ(poke.bytes, Cat({{'V', 0},
                               Slot("QQ9ZZZ"),
                               Slot("QQ9BBS"),
                               {12, 0},
                               {2},
                               Slot("AA1AA"),
                               Slot("BB2BB"),
                               Bytes{'?', ' ', '0', '0', '0', '0', '0', '4', 'D', '2', 'D', '6'},
                               {0}}));
}

struct ToCase {
    int mode;
    const char* connect;
    const char* data;
    const char* unproto;
    const char* disconnect;
    const char* via;
};

TEST_F(EngineCommandsTest, TargetFollowsTheConnectMode) {
    const ToCase cases[] = {
        {0, "QQ9BBS", "QQ9BBS", "QQ9BBS", "QQ9BBS", "QQ9BBS"},
        {1, "QQ9NOD", "QQ9NOD", "QQ9NOD", "QQ9NOD", "QQ9BBS"},
        {2, "QQ9BBS", "QQ9BBS", "QQ9BBS", "QQ9BBS", "QQ9BBS"},
    };
    for (const ToCase& c : cases) {
        SCOPED_TRACE(c.mode);
        f.dde.pokes.clear();
        f.win.ConnectMode = c.mode;
        f.win.SendConnect();
        f.win.SendFrame(std::nullopt, "data", qim::ENGREC_DATA);
        f.win.SendFrame(std::nullopt, "text", qim::ENGREC_UNPROTO);
        f.win.SendDisconnect();
        f.win.SendFrame(std::nullopt, "text", qim::ENGREC_UNPROTO_VIA);
        f.win.SendStatusQuery();
        f.win.SendFrame("BEACON", "beacon", qim::ENGREC_UNPROTO);
        f.win.SendFrame("QQ1XYZ", "x", qim::ENGREC_DATA);
        f.win.SendDisconnect("QQ1XYZ");
        const auto records = f.dde.Records();
        ASSERT_EQ(records.size(), 9u);
        // In the order of the sends above. The status query goes to QQ9BBS in each mode, and a
        // target given by the caller wins over the mode.
        const char* expected[] = {c.connect, c.data,   c.unproto, c.disconnect, c.via,
                                  "QQ9BBS",  "BEACON", "QQ1XYZ",  "QQ1XYZ"};
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(qim::CallText(records[i].To), expected[i]) << "record " << i;
        }
        EXPECT_EQ(records[3].Data, Bytes{'D'});
        EXPECT_EQ(records[5].Data, Bytes{'S'});
        EXPECT_EQ(records[5].Length, 1);
    }
}

TEST_F(EngineCommandsTest, PortIsTheLowByteOfTheSetting) {
    f.win.Port = 0x103;
    // 0x103 does not fit the one-byte port field, so its low byte 3 is sent.
    f.win.SendStatusQuery();
    EXPECT_EQ(OnlyPoke().bytes[1], 3);
}

TEST_F(EngineCommandsTest, LongCallsAreCutToTheirField) {
    f.win.MyCall = "QQ9ZZZZZZ-15";
    // A field of 10 keeps nine characters and a closing zero, so both the 12-character own call
    // and the 14-character target lose their ends.
    f.win.SendFrame("ABCDEFGHIJKLMN", "x", qim::ENGREC_DATA);
    const auto records = f.dde.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(qim::CallText(records[0].From), "QQ9ZZZZZZ");
    EXPECT_EQ(qim::CallText(records[0].To), "ABCDEFGHI");
}

TEST(EngineCommandsClosedTest, NothingIsPokedWithoutTheEngine) {
    FwdFixture f;
    // Must be set before Open, which makes the conversations. The sends then do nothing and show
    // no box.
    f.dde.engineRunning = false;
    f.Open();
    f.win.SendConnect();
    f.win.SendFrame(std::nullopt, "x", qim::ENGREC_DATA);
    f.win.SendDisconnect();
    f.win.SendStatusQuery();
    EXPECT_TRUE(f.dde.pokes.empty());
    EXPECT_TRUE(f.host.boxes.empty());
}

}  // namespace
