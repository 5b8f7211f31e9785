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
#include "platform/user_file.h"
#include "tests/e2e_bus/bus_station.h"
#include "tests/e2e_fbb/fbb_peer.h"

namespace {

using namespace qim;
using e2e::BusStation;
using e2e::FbbPeer;

// The login over telnet, with the BBS's two prompts.
const std::string kLoginScript = std::string("WAITFOR Callsign :\r\nSEND ") + FbbPeer::kCall +
                                 "\r\nWAITFOR Password :\r\nSEND " + FbbPeer::kPassword + "\r\n";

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
    // The BBS first: its folder, with the file of its process id, is inside the station's.
    void TearDown() override {
        bbs.reset();
        station.reset();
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

// Lines of every byte value but CR and LF, each ended by CR LF: the BBS keeps a message's
// text as lines ended by CR LF, so this is what it can hold unchanged.
std::string EveryByteLines(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        const auto c = static_cast<char>((i * 7 + i / 256) & 0xFF);
        if (c != '\r' && c != '\n') text += c;
        if (i % 61 == 60) text += "\r\n";
    }
    return text + "\r\n";
}

// The prepared messages go up in one session, each read back from the BBS as it was
// prepared; one whose BID the BBS already holds is refused and the next one still sent.
TEST_F(FbbSessionTest, QueuedMessagesAreUploadedAndADuplicateRefused) {
    const int held = bbs->Post("B", "ALL", "Held here", "Posted on the BBS\n");
    ASSERT_EQ(held, 101);
    const std::vector<std::string> texts = {
        "A short note\r\nto all\r\n",
        "Umlaute \x84\x94\x81 \x8E\x99\x9A\r\nIAC \xFF\xFF\xFF and \xFF\xFA\x01 end\r\n",
        EveryByteLines(6000),
    };
    // Message 101 from QQ9BBS: the BID "101_QQ9BBS" of the message posted above.
    test::SessionFixture::QueueOut(101, test::MessageStream("Again", "Posted again\r\n"), 'B',
                                   "ALL", "QQ9BBS", "QQ9BBS");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        test::SessionFixture::QueueOut(static_cast<std::int32_t>(102 + i),
                                       test::MessageStream("Outgoing", texts[i]), 'B', "ALL",
                                       "QQ9BBS");
    }
    StartStation();
    ASSERT_TRUE(station->Run([&] { return BusStation::Statuses(SEND_INDEX_PATH) == "EBBB"; }))
        << BusStation::Statuses(SEND_INDEX_PATH) << station->Trace();
    EXPECT_TRUE(station->StatusShown("BBS:Msg Problem!"));
    EXPECT_TRUE(platform::FileExists("SEND\\101.ERR"));
    EXPECT_TRUE(station->Logged("PEER DATA QQ9BBS FS -"));
    // The BBS numbers the messages it takes in the order they came.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(platform::FileExists("SEND\\" + std::to_string(102 + i) + ".FWD"));
        const std::string stored = bbs->Stored(static_cast<int>(102 + i));
        EXPECT_EQ(stored.size(), texts[i].size());
        EXPECT_TRUE(stored == texts[i]);
    }
    EXPECT_EQ(bbs->StoredFiles().size(), 1 + texts.size());
    ASSERT_TRUE(station->RunToIdle());
}

// With mail for the station, the BBS takes each message and proposes its own in place of
// "FF": the station defers it, goes on, and ends the session at once; the BBS keeps its
// mail, and a later download session fetches it by number.
TEST_F(FbbSessionTest, TheBbsProposingItsMailConfirmsAndTheMailWaitsForADownload) {
    const std::string mail = "Private mail\nfor the station\n";
    const int number = bbs->Post("P", FbbPeer::kCall, "For the station", mail, FbbPeer::kOtherCall);
    ASSERT_NE(number, 0);
    const std::vector<std::string> texts = {"First one\r\n", "Second one\r\n"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        test::SessionFixture::QueueOut(static_cast<std::int32_t>(201 + i),
                                       test::MessageStream("Up", texts[i]), 'B', "ALL", "QQ9BBS");
    }
    StartStation();
    ASSERT_TRUE(station->Run([&] { return station->win->State != FWD_STATE_IDLE; }));
    const std::int64_t started = station->clock.Now();
    ASSERT_TRUE(station->Run([&] { return station->win->State == FWD_STATE_IDLE; }))
        << station->Trace();
    EXPECT_LE(station->clock.Now() - started, 60) << station->Trace();
    EXPECT_EQ(BusStation::Statuses(SEND_INDEX_PATH), "BB") << station->Trace();
    EXPECT_TRUE(station->Logged("PEER DATA QQ9BBS F>")) << station->Trace();  // its proposals
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(platform::FileExists("SEND\\" + std::to_string(201 + i) + ".FWD"));
        int held = 0;
        for (const std::string& file : bbs->StoredFiles()) {
            const std::optional<platform::UserFileBytes> stored = platform::ReadUserFile(file);
            held += stored && stored->bytes == texts[i];
        }
        EXPECT_EQ(held, 1);
    }
    EXPECT_TRUE(bbs->Stored(number) == AsStored(mail));

    ToGet(number);
    station->win->BbsReadNow(READNOW_RESCAN);
    ASSERT_TRUE(station->Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "N"; }))
        << BusStation::Statuses(RCV_INDEX_PATH) << station->Trace();
    const std::string got = test::ReadWholeFile(ReceivedMsgPath(number));
    EXPECT_TRUE(got.ends_with(AsStored(mail))) << got;
    ASSERT_TRUE(station->RunToIdle());
}

// The link fails while a message comes in: the record stays "C" with its .TMP, and the
// next session turns it into "E" and still fetches the other message.
TEST_F(FbbSessionTest, ALinkCutInTheMiddleOfADownload) {
    const int cut = bbs->Post("B", "ALL", "Cut one", LongText(12000));
    const int whole = bbs->Post("B", "ALL", "Whole one", "Comes in the next session\n");
    ASSERT_TRUE(cut != 0 && whole != 0);
    ToGet(cut);
    ToGet(whole);
    // A slow port, so that the stream is still on its way when the link fails.
    StartStation({"--bytes-per-second", "400"});
    ASSERT_TRUE(station->Run([&] { return station->win->Step == FWD_STEP_RECEIVE_BLOCKS; }))
        << station->Trace();
    station->Do({"drop QQ9BBS", "speed 0 0"});
    ASSERT_TRUE(station->Run([&] { return station->win->State == FWD_STATE_IDLE; }));
    EXPECT_TRUE(station->StatusShown("BBS:Failed I'll Try Later"));
    EXPECT_EQ(BusStation::Statuses(RCV_INDEX_PATH), "CG");
    EXPECT_TRUE(station->Logged("PEER CLOSED QQ9BBS"));
    ASSERT_TRUE(station->Run([&] { return BusStation::Statuses(RCV_INDEX_PATH) == "EN"; }))
        << BusStation::Statuses(RCV_INDEX_PATH) << station->Trace();
    EXPECT_TRUE(platform::FileExists(ReceivedTmpPath(cut)));
    EXPECT_FALSE(platform::FileExists(ReceivedMsgPath(cut)));
    EXPECT_TRUE(platform::FileExists(ReceivedMsgPath(whole)));
    ASSERT_TRUE(station->RunToIdle());
}

}  // namespace
