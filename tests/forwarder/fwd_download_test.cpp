/*
 * Plays a BBS to a forwarder session and checks how each message it asks for ends up: as a file,
 * as a status in the index, as a status text and as the state of the link. A fixture puts records
 * in the index, scans them and connects; a tick then makes the session request the next record,
 * and the data fed afterwards is the BBS's answer. The order matters, since data that comes while
 * no request is open goes nowhere. The tests vary where the stream is cut, damage it, make files
 * fail, move records under a running download, and let the link drop or fall silent.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <optional>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "forwarder/fwd_session.h"
#include "tests/forwarder/fwd_session_fixture.h"

namespace {

using namespace qim;
using qim::test::SessionFixture;
using Strings = std::vector<std::string>;

// A text that compresses to well over two blocks.
std::string LongText() {
    // The fixed seed gives the same text at each call, so a test may call this twice and compare
    // the results. Random letters keep the compressed data long.
    std::minstd_rand random(7);
    std::string text;
    for (int line = 0; line < 40; ++line) {
        for (int i = 0; i < 30; ++i) text += static_cast<char>('a' + random() % 26);
        text += "\r\n";
    }
    return text;
}

std::string StreamOf(std::string_view title, const std::vector<std::uint8_t>& data,
                     std::uint8_t checksum) {
    std::string stream = test::AsText(BuildBlockStream(title, data));
    // The checksum is the last byte of a block stream, so replacing that byte lets a test pair
    // intact blocks with a sum of its choice.
    stream.back() = static_cast<char>(checksum);
    return stream;
}

// Cuts `stream` at the given offsets.
Strings Cut(const std::string& stream, std::vector<std::size_t> cuts) {
    Strings chunks;
    std::size_t from = 0;
    // The end of the stream serves as the last cut, so n offsets give n + 1 chunks. The offsets
    // must ascend and stay within the stream: 1 and 5 on 20 bytes give chunks of 1, 4 and 15
    // bytes.
    cuts.push_back(stream.size());
    for (std::size_t to : cuts) {
        chunks.push_back(stream.substr(from, to - from));
        from = to;
    }
    return chunks;
}

// A session at its first read step, with the given records in BBS\BBS.RCV.
struct DownloadFixture : SessionFixture {
    explicit DownloadFixture(const std::string& records = "G", const std::string& ini = "")
        : SessionFixture(ini) {
        // Each character is the status of one record, and the numbers count up from 12: "CGG"
        // makes 12 with C, 13 with G and 14 with G.
        for (std::size_t i = 0; i < records.size(); ++i)
            Append(RCV_INDEX_PATH, Record(static_cast<std::int32_t>(12 + i), records[i]));
        // The records must be in the index before this scan, and the scan comes before the
        // connect, so that the session starts with reads to do.
        win->ScanPendingReads();
        ConnectThroughSid();
        // What the connect itself showed and posted is dropped, so the tests can compare whole
        // lists with what the download adds.
        host.statusTexts.clear();
        bus.posts.clear();
    }
    // The read step asks for the next record.
    void AskNext() {
        Tick();
        // Sent() hands over the frames gathered since its last call, so `requests` holds what this
        // one tick sent, and is empty if no record was asked for.
        requests = Sent();
    }
    // The session ends at the next tick, with the link.
    void ExpectFinish() {
        // This first call throws away the commands gathered so far; the "D" checked below must
        // then come from the tick.
        Commands();
        Tick();
        EXPECT_EQ(Commands(), "D");
        EXPECT_EQ(win->State, FWD_STATE_IDLE);
    }
    // No record is left to ask for: the disconnect script, then the end of the link.
    void ExpectReadsDone() {
        Commands();
        // Four ticks take the session from the read step that finds nothing through the disconnect
        // script to the end of the link. A request sent in any of them would show up as a data
        // record below.
        for (int i = 0; i < 4; ++i) Tick();
        for (const ENGINEREC& rec : dde.Records()) EXPECT_NE(rec.Kind, ENGREC_DATA);
        EXPECT_EQ(Commands(), "D");
        EXPECT_EQ(win->State, FWD_STATE_IDLE);
    }
    void Feed(const Strings& chunks) {
        for (const std::string& chunk : chunks) Data(chunk);
    }
    Strings requests;
};

// The record turns to "C" with the request, before any data has come, and stays so until the
// message is complete or fails. The .TMP file is also there from the request on.
TEST(DownloadTest, AsksForTheRecordAndWaitsForTheAnswer) {
    DownloadFixture f;
    f.AskNext();
    EXPECT_EQ(f.requests, Strings{"F< 12\r"});
    EXPECT_EQ(f.win->State, FWD_STATE_RECEIVING);
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "C");
    EXPECT_TRUE(platform::FileExists("BBS\\12.TMP"));
    EXPECT_EQ(f.host.statusTexts, Strings{"BBS:Read 12 A title"});
    EXPECT_EQ(f.bus.ListUpdates(), (std::vector<std::pair<std::uint32_t, std::int32_t>>{{1, 12}}));
    // Whatever the BBS says before the stream is passed over.
    f.Data("QQ9BBS BBS\r");
    f.Data(test::MessageStream("After", "Text\r\n"));
    EXPECT_EQ(test::ReadWholeFile("BBS\\12.MSG"), "Text\r\n");
}

struct SplitCase {
    const char* name;
    // The cuts are functions of the header length and the stream length, so a case can name places
    // such as "just after the first STX" without fixed offsets.
    std::function<std::vector<std::size_t>(std::size_t header, std::size_t size)> cuts;
};

TEST(DownloadTest, ChunksSplitAnywhereGiveTheSameMessage) {
    const std::string text = LongText();
    const std::string stream = test::MessageStream("Split", text);
    const std::size_t header = 2 + 5 + 8;  // SOH, L, "Split", NUL, offset text, NUL
    // A full block takes 252 bytes here: STX, the length byte and 250 bytes of data. More than
    // three of them past the header guarantee that the cut inside the third block below lies
    // within the stream.
    ASSERT_GT(stream.size(), header + 3 * 252);
    const SplitCase cases[] = {
        {"OneChunk", [](std::size_t, std::size_t) { return std::vector<std::size_t>{}; }},
        {"ChecksumInTheNextChunk",
         [](std::size_t, std::size_t size) { return std::vector<std::size_t>{size - 1}; }},
        {"EndsRightAfterStx",
         [](std::size_t h, std::size_t) { return std::vector<std::size_t>{h + 1}; }},
        {"EndsRightAfterTheLength",
         [](std::size_t h, std::size_t) { return std::vector<std::size_t>{h + 2}; }},
        {"EndOfOneWholeSecondStartOfThird",
         [](std::size_t h, std::size_t) {
             // With a header of 15 bytes the cuts are at 115 and 569. The middle chunk then holds
             // the rest of block one, the whole of block two and the first 50 bytes of block
             // three.
             return std::vector<std::size_t>{h + 100, h + 2 * 252 + 50};
         }},
        {"HeaderAcrossChunks",
         [](std::size_t, std::size_t) {
             // The first chunk is the SOH alone; the second ends after "Spl", in the middle of the
             // title.
             return std::vector<std::size_t>{1, 5};
         }},
        {"HeaderAndBlocksInTinyChunks",
         [](std::size_t, std::size_t size) {
             std::vector<std::size_t> cuts;
             // The header's 15 bytes and a block's 252 are both multiples of 3, so a block's STX,
             // length byte and first data byte arrive together and its data is spread over many
             // chunks.
             for (std::size_t at = 3; at < size; at += 3) cuts.push_back(at);
             return cuts;
         }},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadFixture f;
        f.AskNext();
        f.Feed(Cut(stream, c.cuts(header, stream.size())));
        EXPECT_EQ(test::ReadWholeFile("BBS\\12.MSG"), text);
        EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
        EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "N");
        EXPECT_EQ(f.Records(RCV_INDEX_PATH)[0].HtmlFlag, 0);
        // The title in the stream's header replaces the one the record had, "A title".
        EXPECT_EQ(FieldText(f.Records(RCV_INDEX_PATH)[0].Title), "Split");
        EXPECT_EQ(f.host.statusTexts.back(), "BBS:Read");
        f.ExpectReadsDone();
    }
}

TEST(DownloadTest, ABlockWithLengthByteZeroCarriesTwoHundredFiftySixBytes) {
    std::string text;
    // The multiplied number makes the lines differ, which keeps the compressed data above the 256
    // bytes needed for one full block.
    for (int i = 0; text.size() < 2000; ++i) text += "Line " + std::to_string(i * 7919) + "\r\n";
    const std::vector<std::uint8_t> data = LzhCompress(test::AsBytes(text));
    ASSERT_GT(data.size(), 256u);
    // BuildBlockStream makes shorter blocks, so it supplies just the header here. With no data it
    // adds only the end byte and the checksum, the two bytes cut off next.
    std::string stream = test::AsText(BuildBlockStream("T", {}));
    stream.resize(stream.size() - 2);  // the header alone
    for (std::size_t at = 0; at < data.size(); at += 256) {
        const std::size_t size = std::min<std::size_t>(256, data.size() - at);
        stream += '\x02';
        // One byte cannot hold 256, so a full block is written with length 0. Data of 600 bytes
        // would go out as blocks of 256, 256 and 88 with length bytes 0, 0 and 88.
        stream += static_cast<char>(size == 256 ? 0 : size);
        stream += test::AsText({data.begin() + static_cast<std::ptrdiff_t>(at),
                                data.begin() + static_cast<std::ptrdiff_t>(at + size)});
    }
    stream += '\x04';
    stream += static_cast<char>(FbbChecksum(data));
    DownloadFixture f;
    f.AskNext();
    f.Data(stream);
    EXPECT_EQ(test::ReadWholeFile("BBS\\12.MSG"), text);
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "N");
}

TEST(DownloadTest, TheChecksumMustBringTheSumToZero) {
    // A message whose compressed data adds up to 0x37.
    std::vector<std::uint8_t> data;
    std::string text;
    for (int i = 0;; ++i) {
        text = "Message number " + std::to_string(i) + "\r\n";
        data = LzhCompress(test::AsBytes(text));
        // Tries numbered texts until one has this checksum. 0x37 + 0xC9 is 0x100, whose low byte
        // is zero; 0xC8 would leave 0xFF and 0xCB would leave 0x02, so both must be refused.
        if (FbbChecksum(data) == 0xC9) break;
    }
    const struct {
        std::uint8_t checksum;
        bool accepted;
    } cases[] = {{0xC9, true}, {0xC8, false}, {0xCB, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checksum);
        DownloadFixture f;
        f.AskNext();
        f.Data(StreamOf("Sum", data, c.checksum));
        EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
        EXPECT_EQ(f.win->State, FWD_STATE_SESSION);
        if (c.accepted) {
            EXPECT_EQ(test::ReadWholeFile("BBS\\12.MSG"), text);
            EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "N");
            f.ExpectReadsDone();
        } else {
            EXPECT_FALSE(platform::FileExists("BBS\\12.MSG"));
            EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "E");
            EXPECT_EQ(f.host.statusTexts.back(), "BBS:CheckSum Error");
            // A wrong sum ends the session at the next tick, without the disconnect script that
            // follows a good message.
            f.ExpectFinish();
        }
    }
}

TEST(DownloadTest, ALeftoverRecordBecomesAnErrorAndTheOthersComeInOneSession) {
    DownloadFixture f("CGG");
    f.AskNext();
    EXPECT_EQ(f.requests, Strings{"F< 13\r"});
    // The "C" left from an earlier session becomes "E" in the same step that asks for 13; record
    // 12 itself is not requested again.
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "ECG");
    f.Data(test::MessageStream("First", "First text\r\n"));
    f.AskNext();
    EXPECT_EQ(f.requests, Strings{"F< 14\r"});
    f.Data(test::MessageStream("Second", "Second text\r\n"));
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "ENN");
    EXPECT_EQ(test::ReadWholeFile("BBS\\13.MSG"), "First text\r\n");
    EXPECT_EQ(test::ReadWholeFile("BBS\\14.MSG"), "Second text\r\n");

    // This tick finds no record left; the three after it run the disconnect script, which makes
    // the four of ExpectReadsDone.
    f.AskNext();
    EXPECT_TRUE(f.requests.empty());
    f.Tick();
    f.Tick();
    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Commands(), "D");
    EXPECT_EQ(f.win->ReadsPending, 0);
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 20000);
}

TEST(DownloadTest, ALongTitleIsCutToThirtyFiveCharacters) {
    const std::string title(80, 'T');
    DownloadFixture f;
    f.AskNext();
    f.Data(test::MessageStream(title, "x\r\n"));
    EXPECT_EQ(FieldText(f.Records(RCV_INDEX_PATH)[0].Title), title.substr(0, 35));
}

// The BBS's refusal settles record 12 alone: its .TMP goes, and the next tick asks for 13 in the
// same session, unlike after a checksum error.
TEST(DownloadTest, DoesNotExistMarksAnErrorAndGoesOn) {
    DownloadFixture f("GG");
    f.AskNext();
    f.Data("*** F< 12 does not exist\r");
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "EG");
    EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Error");
    f.AskNext();
    EXPECT_EQ(f.requests, Strings{"F< 13\r"});
}

TEST(DownloadTest, AForeignByteWhereABlockMustBeginEndsTheDownload) {
    const std::string stream = test::MessageStream("Bad", LongText());
    // SOH and the length byte, the three letters of "Bad", then eight bytes for the two NULs and
    // the offset text, 13 in all. The first block therefore ends at 265.
    const std::size_t header = 2 + 3 + 8;
    DownloadFixture f;
    f.AskNext();
    // A whole first block, then text where the next block must begin.
    f.Data(stream.substr(0, header + 252) + "QQ9BBS>\r");
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "E");
    EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
    EXPECT_FALSE(platform::FileExists("BBS\\12.MSG"));
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:CheckSum Error");
    f.Data(stream.substr(header + 252));  // the rest finds no download
    EXPECT_FALSE(platform::FileExists("BBS\\12.MSG"));
    f.ExpectFinish();
}

TEST(DownloadTest, AMessageThatDoesNotExpandIsAnError) {
    std::vector<std::uint8_t> data = LzhCompress(test::AsBytes("Text\r\n"));
    data[3] = 0x7F;  // a declared length far beyond the code
    DownloadFixture f("GG");
    f.AskNext();
    // The checksum is taken over the damaged data, so the transfer passes and it is the expansion
    // that fails. Such a failure costs this message but not the session.
    f.Data(StreamOf("Damaged", data, FbbChecksum(data)));
    EXPECT_FALSE(platform::FileExists("BBS\\12.MSG"));
    EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "EG");
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Error");
    f.AskNext();
    EXPECT_EQ(f.requests, Strings{"F< 13\r"});
}

// The process's file size limit for one case; writes beyond it fail as QIMFWD sees
// them, with the signal ignored.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        // A write past the limit raises SIGXFSZ, which by default ends the process. It has to be
        // ignored before the limit is set, so that the write returns an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        // Lowering the soft limit alone leaves the hard limit as it was, so the destructor can
        // raise it again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
    rlimit saved{};
};

// A write that fails is no checksum error: the message becomes "E", nothing partial stays
// under its name, and the next one is asked for.
TEST(DownloadTest, AFailedWriteFailsTheMessageAndTheNextIsAskedFor) {
    std::minstd_rand random(3);
    std::string text;
    while (text.size() < 3000) text += static_cast<char>('a' + random() % 26);
    const std::string stream = test::MessageStream("Big", text);
    // The bounds make each limit hit its own file. At 1000 bytes the stream does not fit in the
    // .TMP; at 2500 the .TMP fits, but the expanded text of 3000 does not fit in the .MSG.
    ASSERT_GT(stream.size(), 1000u);
    ASSERT_LT(stream.size(), 2500u);
    const struct {
        const char* name;
        rlim_t limit;  // 0: none
        bool fullDisk;
    } cases[] = {
        {"TheTmpOverTheSizeLimit", 1000, false},
        {"TheMsgOverTheSizeLimit", 2500, false},
        {"AFullDisk", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadFixture f("GG");
        // Writes to /dev/full fail for lack of space. The link must be in place before the
        // request, which opens the .TMP through it.
        if (c.fullDisk) std::filesystem::create_symlink("/dev/full", platform::MapPath("BBS\\12.TMP"));
        {
            // The limit lasts for the request and data of 12 and ends with this scope, so the tick
            // that asks for 13 can write freely.
            std::optional<FileSizeLimit> limit;
            if (c.limit != 0) limit.emplace(c.limit);
            f.AskNext();
            f.Data(stream);
        }
        f.Tick();
        EXPECT_FALSE(platform::FileExists("BBS\\12.MSG"));
        EXPECT_FALSE(platform::FileExists("BBS\\12.TMP"));
        EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "EC");
        EXPECT_EQ(f.host.statusTexts.back(), "BBS:Read 13 A title");
        EXPECT_EQ(std::count(f.host.statusTexts.begin(), f.host.statusTexts.end(),
                             "BBS:CheckSum Error"),
                  0);
        EXPECT_EQ(f.Sent(), Strings{"F< 13\r"});
    }
}

TEST(DownloadTest, ATmpThatCannotBeMadeAsksForNothing) {
    DownloadFixture f("GG");
    // A directory of that name makes opening the .TMP fail. Record 13 keeps its "G", since the
    // session goes on to disconnect instead of asking for it.
    std::filesystem::create_directory(platform::MapPath("BBS\\12.TMP"));
    f.AskNext();
    EXPECT_TRUE(f.requests.empty());
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "EG");
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Error Open File");
    f.ExpectReadsDone();
}

TEST(DownloadTest, AMissingIndexEndsTheReads) {
    DownloadFixture f;
    // The index goes after the scan and the connect, so the session still expects reads and meets
    // the missing file in its read step.
    ASSERT_TRUE(platform::RemoveFile(RCV_INDEX_PATH));
    f.AskNext();
    EXPECT_TRUE(f.requests.empty());
    EXPECT_EQ(f.host.statusTexts.back(), "BBS:Error Open File");
    f.ExpectReadsDone();
}

TEST(DownloadTest, ARecordMovedByATrimIsStillMarkedWhereItNowStands) {
    const std::string stream = test::MessageStream("Moved", LongText());
    // The trim comes before the header block, or between the header and the end.
    for (const std::size_t trimAt : {std::size_t{0}, std::size_t{300}}) {
        SCOPED_TRACE(trimAt);
        // Record 14 starts as the third and is the first once two are dropped. A position
        // remembered from the request would now point past the end, so the record has to be found
        // again before it is marked.
        DownloadFixture f("NNG");
        f.AskNext();
        EXPECT_EQ(f.requests, Strings{"F< 14\r"});
        f.Data(stream.substr(0, trimAt));
        f.DropFirst(RCV_INDEX_PATH, 2);
        f.Data(stream.substr(trimAt));
        ASSERT_EQ(f.Records(RCV_INDEX_PATH).size(), 1u);
        EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "N");
        EXPECT_EQ(FieldText(f.Records(RCV_INDEX_PATH)[0].Title), "Moved");
        EXPECT_EQ(test::ReadWholeFile("BBS\\14.MSG"), LongText());
        // The next step finds nothing left over.
        f.ExpectReadsDone();
        EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "N");
    }
}

TEST(DownloadTest, HtmlMessagesAreFlagged) {
    DownloadFixture f;
    f.AskNext();
    // The tag is in mixed case and not on the first line, so neither case nor place may matter to
    // the search.
    f.Data(test::MessageStream("Page", "Intro\r\n<hTmL>\r\n<body>x</body>\r\n"));
    EXPECT_EQ(f.Records(RCV_INDEX_PATH)[0].HtmlFlag, MSG_HTML_FLAG);
}

TEST(DownloadTest, MailForMeStaysUntilTheListerHasSeenIt) {
    SessionFixture f;
    f.Append(RCV_INDEX_PATH, f.Record(12, MSG_STATUS_GET, "ALL   "));
    f.Append(RCV_INDEX_PATH, f.Record(13, MSG_STATUS_GET, "QQ9ZZZ"));
    f.Append(RCV_INDEX_PATH, f.Record(14, MSG_STATUS_GET, "ALL   "));
    f.win->ScanPendingReads();
    f.ConnectThroughSid();
    // One row per message, with -1 for no image. Message 13 is addressed to the station and ends
    // at MAIL_FOR_ME; 14 is ordinary mail and must not put MAIL_NEW over it.
    const int expected[][2] = {{MAIL_NEW, -1}, {MAIL_NEW, MAIL_FOR_ME}, {-1, -1}};
    for (const auto& images : expected) {
        f.mail.images.clear();
        f.Tick();
        f.Data(test::MessageStream("M", "m\r\n"));
        std::vector<int> wanted;
        for (int image : images)
            if (image >= 0) wanted.push_back(image);
        EXPECT_EQ(f.mail.images, wanted);
    }
    EXPECT_EQ(f.win->MailState, MAIL_FOR_ME);
}

TEST(DownloadTest, ALinkDropLeavesTheRecordForTheNextSession) {
    const std::string stream = test::MessageStream("Cut", LongText());
    DownloadFixture f;
    f.AskNext();
    f.Data(stream.substr(0, 300));
    f.Event(FWD_EVENT_DISCONNECTED);
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "C");
    EXPECT_TRUE(platform::FileExists("BBS\\12.TMP"));
    // After a broken link the next connect comes 60 seconds later, not the 20000 that follow a
    // finished session.
    EXPECT_EQ(f.win->NextConnect, f.clock.now + 60);
    f.Data(stream.substr(300));  // late data goes nowhere
    EXPECT_FALSE(platform::FileExists("BBS\\12.MSG"));

    f.ConnectThroughSid();
    // The new session finds the "C" and makes it "E" without asking for the message, as
    // ExpectReadsDone checks that no data is sent.
    f.ExpectReadsDone();
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "E");
}

TEST(DownloadTest, DisconnectNowDuringAMessageEndsTheSessionAtTheNextTick) {
    DownloadFixture f;
    f.AskNext();
    // The command does not cut the link itself; the next tick does, and the record keeps its "C".
    f.win->CmDisconnectNow();
    f.Tick();
    EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
    EXPECT_EQ(f.Commands(), "D");
    EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "C");
}

TEST(DownloadTest, ASilentBbsIsCutOffButAFlowingDownloadIsNot) {
    const std::string text = LongText();
    const std::string stream = test::MessageStream("Slow", text);
    {
        DownloadFixture f;
        f.AskNext();
        f.Data(stream.substr(0, 100));
        // Exactly 300 seconds of silence are still allowed; the 301st ends the session.
        f.clock.now += 300;
        f.Tick();
        EXPECT_EQ(f.win->State, FWD_STATE_RECEIVING);
        f.clock.now += 1;
        f.Tick();
        EXPECT_EQ(f.win->State, FWD_STATE_IDLE);
        EXPECT_EQ(f.Commands(), "D");
        EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "C");
    }
    {
        DownloadFixture f;
        f.AskNext();
        for (std::size_t at = 0; at < stream.size(); at += 50) {
            // Two chunks already take 500 seconds together, so this passes only if each chunk
            // starts the count of silence again.
            f.clock.now += 250;
            f.Tick();
            f.Data(stream.substr(at, 50));
        }
        EXPECT_EQ(f.Statuses(RCV_INDEX_PATH), "N");
        EXPECT_EQ(test::ReadWholeFile("BBS\\12.MSG"), text);
    }
}

}  // namespace
