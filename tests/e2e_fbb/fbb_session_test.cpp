// The station's forwarder against a real FBB BBS on a telnet port, through the engine
// simulator's TCP peer link: a login by connect script, then downloads and uploads as on
// the air, a message the BBS refuses and a link cut in the middle of a download.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/msg_files.h"
#include "common/record_bytes.h"
#include "tests/e2e_bus/bus_station.h"
#include "tests/e2e_fbb/fbb_peer.h"

namespace {

using namespace qim;
using e2e::BusStation;
using e2e::FbbPeer;

// The login over telnet: the BBS greets with its callsign prompt, which a CR brings
// again in a line of its own.
const std::string kLoginScript = std::string("SEND\r\nWAITFOR Callsign :\r\nSEND ") +
                                 FbbPeer::kCall + "\r\nWAITFOR Password :\r\nSEND " +
                                 FbbPeer::kPassword + "\r\n";

class FbbSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!FbbPeer::Installed())
            GTEST_SKIP() << "the FBB BBS (Debian package fbb, " << FbbPeer::kDaemon
                         << ") is not installed";
        station = std::make_unique<BusStation>("[SCRIPT]\nSCRIPTCONNECT=CONNECT.SCR\n");
        test::WriteWholeFile("CONNECT.SCR", kLoginScript);
        bbs = std::make_unique<FbbPeer>(station->dir.path() + "/FBB");
        ASSERT_NE(bbs->port, 0) << "the FBB BBS did not start";
    }
    void TearDown() override {
        station.reset();
        bbs.reset();
    }

    void StartStation(const QStringList& more = {}) {
        station->StartWith(QStringList{"--peer", QString("QQ9BBS=127.0.0.1:%1").arg(bbs->port)} +
                           more);
    }
    // A record to get, as the lister leaves it when the user marks a listed header.
    static void ToGet(std::int32_t number) {
        test::SessionFixture::Append(RCV_INDEX_PATH,
                                     test::SessionFixture::Record(number, MSG_STATUS_GET));
    }

    std::unique_ptr<BusStation> station;
    std::unique_ptr<FbbPeer> bbs;
};

// What the BBS stores of a text posted line by line: each line ended by CR LF.
std::string AsStored(const std::string& lines) {
    std::string out;
    for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// The lines the BBS puts before a message it forwards, with the routing line's time stamp
// ("yymmdd/hhmmZ") taken from `got` where it has the stamp's form.
std::string ForwardHeader(int number, const std::string& got) {
    std::string stamp = got.substr(2, 12);
    const bool form = stamp.size() == 12 && stamp[6] == '/' && stamp[11] == 'Z' &&
                      std::all_of(stamp.begin(), stamp.begin() + 6, ::isdigit) &&
                      std::all_of(stamp.begin() + 7, stamp.begin() + 11, ::isdigit);
    if (!form) stamp = "yymmdd/hhmmZ";
    const std::string bid = std::to_string(number) + "_QQ9BBS";
    return "R:" + stamp + " @:QQ9BBS.#TEST.QQ.EU #:" + std::to_string(number) + " [Test] $:" + bid +
           "\r\n\r\nFrom: " + FbbPeer::kCall + "@QQ9BBS.#TEST.QQ.EU\r\nTo  : ALL@\r\n\r\n";
}

std::string LongText(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "Line " + std::to_string(i) + " of the long one, \x84\x94\x81 and more words\n";
    return text;
}

TEST_F(FbbSessionTest, PostedMessagesAreDownloadedByteForByte) {
    const std::vector<std::string> bodies = {
        "A plain note\nto all stations\n",
        "Umlaute: \x84\x94\x81 \x8E\x99\x9A \xE1\nend\n",
        LongText(30000),
    };
    std::vector<int> numbers;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        numbers.push_back(bbs->Post("B", "ALL", "Posted " + std::to_string(i), bodies[i]));
        ASSERT_NE(numbers.back(), 0) << i;
        ToGet(numbers.back());
    }
    StartStation();
    ASSERT_TRUE(station->Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "NNN"; }))
        << BusStation::Statuses(RCV_INDEX_PATH) << station->Trace();
    const std::vector<INDEXREC> records = test::SessionFixture::Records(RCV_INDEX_PATH);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string posted = AsStored(bodies[i]);
        EXPECT_TRUE(bbs->Stored(numbers[i]) == posted);
        // The BBS forwards a message behind its routing line and address lines.
        const std::string got = test::ReadWholeFile(ReceivedMsgPath(numbers[i]));
        const std::string header = ForwardHeader(numbers[i], got);
        EXPECT_EQ(got.substr(0, header.size()), header);
        EXPECT_EQ(got.size(), header.size() + posted.size());
        EXPECT_TRUE(got.substr(header.size()) == posted);
        EXPECT_EQ(FieldText(records[i].Title), "Posted " + std::to_string(i));
        EXPECT_FALSE(platform::FileExists(ReceivedTmpPath(numbers[i])));
    }
    ASSERT_TRUE(station->RunToIdle());
}

}  // namespace
