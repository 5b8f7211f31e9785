#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forwarder/fwd_session.h"
#include "tests/forwarder/fwd_session_fixture.h"

namespace {

using namespace qim;
using qim::test::SessionFixture;
using Strings = std::vector<std::string>;

// Since 7 is odd, the pattern runs through all 256 byte values before it repeats, among them zero
// and CR. Neighbouring frames of 230 bytes therefore differ, and a lost, doubled or swapped frame
// shows up when the stream is compared.
std::string Filler(std::size_t size) {
    std::string bytes(size, '\0');
    // The cast keeps the low byte: i = 37 gives 260, stored as 4.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

// A session at its first send step.
struct UploadFixture : SessionFixture {
    using SessionFixture::SessionFixture;
    void Start() {
        ConnectThroughSid();
        host.statusTexts.clear();
        bus.posts.clear();
    }
    // The next ticks run the disconnect script and end the link, sending nothing more.
    void ExpectTheEnd() {
        Tick();
        Tick();
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(win->State, FWD_STATE_IDLE);
        Tick();
        EXPECT_TRUE(Sent().empty());
    }
    std::vector<std::size_t> FrameSizes() {
        std::vector<std::size_t> sizes;
        for (const std::string& frame : Sent()) sizes.push_back(frame.size());
        return sizes;
    }
};

TEST(UploadTest, ProposesTheFileAndMarksItsRecord) {
    UploadFixture f;
    f.QueueOut(12, Filler(345), 'B', "ALL", "WW", "QQ9ZZZ");
    f.Start();
    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"FA B QQ9ZZZ WW ALL 12_QQ9ZZZ 345\rF>\r"});
    EXPECT_EQ(f.win->SendsPending, 0);
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "C");
    EXPECT_EQ(f.bus.ListUpdates(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{3, 12}}));
    EXPECT_EQ(f.host.statusTexts, Strings{"BBS:Sent Header"});
}

// One PACLEN with a body length; the outer vector has an entry for each tick, the inner one the
// frame sizes expected in it.
struct FramesCase {
    const char* name;
    int pacLen;
    std::size_t stream;
    std::vector<std::vector<std::size_t>> ticks;  // the frames of each tick
};

TEST(UploadTest, TheBodyGoesOutInFramesOfPacLen) {
    const FramesCase cases[] = {
        {"FiveFramesInOneTick", 230, 1000, {{230, 230, 230, 230, 80}}},
        {"AMultipleEndsWithAnEmptyFrame", 230, 460, {{230, 230, 0}}},
        {"SevenFramesATick", 100, 1000, {{100, 100, 100, 100, 100, 100, 100}, {100, 100, 100, 0}}},
    };
    for (const FramesCase& c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f("[PACKET]\nPACLEN=" + std::to_string(c.pacLen) + "\n");
        const std::string stream = Filler(c.stream);
        f.QueueOut(12, stream);
        f.Start();
        f.Tick();
        f.Sent();
        f.Data("FS +\r");
        EXPECT_EQ(f.host.statusTexts.back(), "BBS:Send Message");
        std::string sent;
        for (const auto& frames : c.ticks) {
            f.Tick();
            std::vector<std::size_t> sizes;
            for (const ENGINEREC& rec : f.dde.Records()) {
                if (rec.Kind == ENGREC_COMMAND) {
                    EXPECT_EQ(rec.Data[0], ENGCMD_STATUS);
                }
                if (rec.Kind != ENGREC_DATA) continue;
                sizes.push_back(rec.Data.size());
                sent += test::AsText(rec.Data);
            }
            f.dde.pokes.clear();
            EXPECT_EQ(sizes, frames);
        }
        EXPECT_EQ(sent, stream);
        f.Tick();  // nothing more: the confirmation is awaited
        EXPECT_TRUE(f.Sent().empty());
    }
}

TEST(UploadTest, SevenOutstandingFramesHoldTheBodyBack) {
    UploadFixture f;
    f.QueueOut(12, Filler(300));
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Sent();
    f.win->Outstanding = 7;
    for (int i = 0; i < 3; ++i) {
        f.Tick();
        EXPECT_EQ(f.Commands(), "S");
    }
    f.win->Outstanding = 6;
    f.Tick();
    EXPECT_EQ(f.FrameSizes(), (std::vector<std::size_t>{230, 70}));
}

TEST(UploadTest, ConfirmedFilesBecomeFwdAndTheNextIsProposed) {
    UploadFixture f;
    f.QueueOut(12, Filler(100));
    f.QueueOut(13, Filler(50), 'P', "QQ1AA", "QQ1BBS", "QQ9ZZZ");
    test::WriteWholeFile("SEND\\12.FWD", "an older one");
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Sent();
    f.Data("FS +\r");  // "FF" is awaited, nothing else counts
    f.Data("FF\r");
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Sent Msg");
    EXPECT_FALSE(platform::FileExists("SEND\\12.out"));
    EXPECT_EQ(test::ReadWholeFile("SEND\\12.FWD").size(), 227u + 100u);
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "BA");

    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"FA P QQ9ZZZ QQ1BBS QQ1AA 13_QQ9ZZZ 50\rF>\r"});
    f.Data("FS +\r");
    f.Tick();
    f.Data("FF\r");
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "BB");
    f.Sent();
    f.Tick();
    f.ExpectTheEnd();
}

// The chunks in before follow the proposal; those in after are fed only if the body was reached
// and sent. An empty turn means that the next proposal may go at once.
struct FailureCase {
    const char* name;
    std::vector<std::string> before;  // chunks before the body is sent
    std::vector<std::string> after;   // chunks after
    std::string status;
    std::vector<std::string> turn = {};  // the BBS's turn after a refusal
};

// After a refusal the BBS has its turn and says "FF" before the next proposal may go.
TEST(UploadTest, RefusalsAndFailureReportsGiveErrAndTheNextFileGoesOn) {
    const FailureCase cases[] = {
        {"Refused", {"FS -\r"}, {}, "BBS:Msg Problem!", {"FF\r"}},
        {"Deferred", {"FS =\r"}, {}, "BBS:Msg Problem!", {"no turn yet\r", "FF\r"}},
        {"RefusedAndTurnInOneChunk", {"FS -\rFF\r"}, {}, "BBS:Msg Problem!"},
        {"OnlyTheAnswerLineDecides",
         {"What?\r", "QQ9BBS BBS>\r", "; a comment\r", "FS -\r"},
         {},
         "BBS:Msg Problem!",
         {"FF\r"}},
        {"FailureReportForTheProposal", {"*** Protocol error\r"}, {}, "BBS:Msg Problem!"},
        {"FailureWhileSending", {"FS +\r", "*** Error: no space\r"}, {}, "BBS:Send Message"},
        {"FailureBeforeTheConfirmation", {"FS +\r"}, {"*** Checksum error\r"}, "BBS:Send Message"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        UploadFixture f;
        f.QueueOut(12, Filler(2000));
        f.QueueOut(13, Filler(10));
        f.Start();
        f.Tick();
        for (const std::string& chunk : c.before) f.Data(chunk);
        if (!c.after.empty()) {
            for (int i = 0; i < 3; ++i) f.Tick();  // the whole body
            for (const std::string& chunk : c.after) f.Data(chunk);
        }
        EXPECT_EQ(f.host.statusTexts.back(), c.status);
        for (const std::string& chunk : c.turn) {
            f.Sent();
            f.Tick();
            EXPECT_TRUE(f.Sent().empty());
            f.Data(chunk);
        }
        EXPECT_TRUE(platform::FileExists("SEND\\12.ERR"));
        EXPECT_FALSE(platform::FileExists("SEND\\12.out"));
        EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "EA");
        f.Sent();
        f.Tick();
        EXPECT_EQ(f.Sent(), Strings{"FA B QQ9ZZZ WW ALL 13_QQ9ZZZ 10\rF>\r"});
    }
}

// A BBS with mail for the station proposes it in place of "FF": that confirms the message
// just sent, the station defers the BBS's mail and goes on; the same again after the next
// message, and with nothing left the session ends, without waiting for any deadline.
TEST(UploadTest, TheBbsTakingItsTurnConfirmsTheMessageAndIsDeferred) {
    UploadFixture f;
    f.QueueOut(12, Filler(10));
    f.QueueOut(13, Filler(20));
    f.Start();
    const std::string mail = "FA P QQ1AA QQ9BBS QQ9ZZZ 5_QQ9BBS 300\r";
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Sent();
    f.Data(mail + "F>\r");
    EXPECT_EQ(f.Sent(), Strings{"FS =\r"});
    EXPECT_TRUE(platform::FileExists("SEND\\12.FWD"));
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "BA");
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Sent Msg");

    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"FA B QQ9ZZZ WW ALL 13_QQ9ZZZ 20\rF>\r"});
    f.Data("FS +\r");
    f.Tick();
    f.Sent();
    f.Data(mail + "FB B QQ1AA WW ALL 6_QQ9BBS 200\rF> 12\r");
    EXPECT_EQ(f.Sent(), Strings{"FS ==\r"});
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "BB");
    for (int i = 0; i < 3; ++i) f.Tick();
    EXPECT_EQ(f.Commands(), "D");
}

TEST(UploadTest, AFailureReportWhileSendingStopsTheBody) {
    UploadFixture f;
    f.QueueOut(12, Filler(5000));
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Data("*** Error\r");
    f.Sent();
    f.Tick();  // no frames of the failed file follow
    EXPECT_TRUE(f.Sent().empty());
    f.ExpectTheEnd();
}

TEST(UploadTest, NoOutgoingFileGoesStraightToTheDisconnectScript) {
    UploadFixture f;
    test::WriteWholeFile("SEND\\12.FWD", "done");
    test::WriteWholeFile("SEND\\13.ERR", "failed");
    f.Start();
    f.Tick();
    EXPECT_TRUE(f.Sent().empty());
    f.ExpectTheEnd();
}

TEST(UploadTest, AFileWithoutAHeaderBecomesErrWithoutAProposal) {
    UploadFixture f;
    // One that cannot be opened (a link to nothing), one shorter than its header.
    f.QueueOut(11, "x");
    ASSERT_TRUE(platform::RemoveFile("SEND\\11.out"));
    std::filesystem::create_symlink("nowhere", platform::MapPath("SEND\\11.out"));
    f.QueueOut(12, "x");
    test::WriteWholeFile("SEND\\12.out", "short");
    f.QueueOut(13, Filler(10));
    f.Start();
    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"FA B QQ9ZZZ WW ALL 13_QQ9ZZZ 10\rF>\r"});
    EXPECT_TRUE(std::filesystem::is_symlink(platform::MapPath("SEND\\11.ERR")));
    EXPECT_TRUE(platform::FileExists("SEND\\12.ERR"));
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "EEC");
}

TEST(UploadTest, AFileThatCannotBeRenamedIsNotProposedAgainInTheSession) {
    UploadFixture f;
    f.QueueOut(12, Filler(10));
    // A folder of that name makes the rename fail.
    std::filesystem::create_directories(platform::MapPath("SEND\\12.ERR") + "/x");
    f.Start();
    f.Tick();
    f.Data("FS -\r");
    f.Data("FF\r");
    EXPECT_TRUE(platform::FileExists("SEND\\12.out"));
    f.Sent();
    f.Tick();
    EXPECT_TRUE(f.Sent().empty());
    f.ExpectTheEnd();
}

TEST(UploadTest, AConfirmedFileThatCannotBeRenamedIsNoSentMsg) {
    UploadFixture f;
    f.QueueOut(12, Filler(10));
    // A folder of that name makes the rename to ".FWD" fail.
    std::filesystem::create_directories(platform::MapPath("SEND\\12.FWD") + "/x");
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Data("FF\r");
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Error");
    EXPECT_TRUE(platform::FileExists("SEND\\12.out"));
    // The BBS holds it: the record says so.
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "B");
}

TEST(UploadTest, ARecordMovedSinceTheProposalGetsItsLetterWhereItNowStands) {
    struct Case {
        const char* answer;
        char letter;
    };
    for (const Case& c : {Case{"FF\r", MSG_STATUS_SENT}, Case{"*** failed\r", MSG_STATUS_ERROR}}) {
        SCOPED_TRACE(c.answer);
        UploadFixture f;
        // This record puts message 12 second in the list when it is proposed. Dropping the first
        // one later moves it to the front, so the position noted at the proposal no longer fits.
        f.Append(SEND_INDEX_PATH, f.Record(5, MSG_STATUS_SENT));
        f.QueueOut(12, Filler(100));
        f.Start();
        f.Tick();
        f.Data("FS +\r");
        f.Tick();
        f.DropFirst(SEND_INDEX_PATH, 1);
        f.Data(c.answer);
        EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), std::string(1, c.letter));
    }
}

TEST(UploadTest, ARecordNotInTheSendListIsNeverWritten) {
    UploadFixture f;
    f.QueueOut(12, Filler(10));
    // The send list holds another message only.
    ASSERT_TRUE(platform::RemoveFile(SEND_INDEX_PATH));
    ASSERT_TRUE(EnsureIndexFile(SEND_INDEX_PATH));
    f.Append(SEND_INDEX_PATH, f.Record(99, MSG_STATUS_QUEUED));
    const std::string before = test::ReadWholeFile(SEND_INDEX_PATH);
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Data("FF\r");
    EXPECT_TRUE(platform::FileExists("SEND\\12.FWD"));
    EXPECT_EQ(test::ReadWholeFile(SEND_INDEX_PATH), before);
    EXPECT_TRUE(f.bus.ListUpdates().empty());
}

TEST(UploadTest, ALateConfirmationAfterTheLinkDroppedChangesNothing) {
    UploadFixture f;
    f.QueueOut(12, Filler(10));
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Event(FWD_EVENT_DISCONNECTED);
    f.Data("FF\r");
    EXPECT_TRUE(platform::FileExists("SEND\\12.out"));
    EXPECT_EQ(f.Statuses(SEND_INDEX_PATH), "C");
    // Proposed again, from its start, by the next session.
    f.ConnectThroughSid();
    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"FA B QQ9ZZZ WW ALL 12_QQ9ZZZ 10\rF>\r"});
}

TEST(UploadTest, FfWhileTheBodyIsSentIsIgnored) {
    UploadFixture f;
    f.QueueOut(12, Filler(3000));
    f.Start();
    f.Tick();
    f.Data("FS +\r");
    f.Tick();
    f.Sent();
    f.Data("FF\r");
    EXPECT_TRUE(platform::FileExists("SEND\\12.out"));
    f.Tick();  // the body goes on
    EXPECT_EQ(f.FrameSizes().size(), 7u);
}

TEST(UploadTest, ASessionWithRecordsToGetSendsNothing) {
    UploadFixture f;
    f.QueueOut(12, Filler(10));
    f.Append(RCV_INDEX_PATH, f.Record(40, MSG_STATUS_GET));
    f.win->ScanPendingReads();
    f.ConnectUpToPrompt();
    f.Data("QQ9BBS>\r");
    EXPECT_EQ(f.Sent(), Strings{"[QIM-95.14-$]\r"});
    f.Data("QQ9BBS>\r");
    f.Tick();
    EXPECT_EQ(f.Sent(), Strings{"F< 40\r"});
}

}  // namespace
