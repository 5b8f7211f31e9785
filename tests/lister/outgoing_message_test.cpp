/*
 * Checks how a text file becomes a numbered outgoing file in the SEND folder, and that a failed
 * preparation leaves no half-made file there. The counter starts at 41 in each fixture test, so
 * the first message takes 42. One header travels through the call: the test fills it, the
 * preparation normalises and completes it, and the assertions compare it with the bytes on disk.
 * Fakes for clock, dialogs and progress window make the result repeatable. The tests at the end
 * cover the sender calls from the settings and the padding helper on their own.
 */
#include "lister/outgoing_message.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>

#include "common/lzhuf.h"
#include "common/msg_counter.h"
#include "common/record_bytes.h"
#include "lister/lister_texts.h"
#include "platform/dos_path.h"
#include "tests/lister/lister_fakes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qim;

// Holds one header that Prepare changes in place, so a second call in the same test starts from
// what the first one left, such as upper-cased calls. A test that needs other input sets those
// fields again first.
class PrepareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory("SEND");
        ASSERT_TRUE(EnsureMsgCounter(10));
        ASSERT_TRUE(WriteMsgCounter(41));
        std::ofstream("TEXT.TXT", std::ios::binary) << "Hello\r\nWorld\r\n";
        SetField(header.To, "ab1cd");
        SetField(header.AtBbs, "qq9zzz.eu");
        SetField(header.Title, "Test message");
        SetField(header.From, "qq9zzz");
        header.Type = 'P';
    }

    bool Prepare(std::string_view textPath = "TEXT.TXT") {
        return PrepareOutgoingMsg(textPath, header, {settings, progress, dialogs, clock});
    }

    // The data bytes of the STX blocks of a block stream.
    static std::vector<std::uint8_t> StxData(const std::string& stream) {
        std::vector<std::uint8_t> data;
        // Byte 0 is the start mark and byte 1 the length of the title block, so the first data
        // block begins at 2 + length: with 0x14 there, at 22.
        std::size_t at = 2 + static_cast<unsigned char>(stream[1]);
        // A block is a mark byte 2, a length byte and that many data bytes; the walk stops at the
        // first other mark, such as the closing 0x04. The lengths are cast to unsigned char
        // because one above 127 would turn negative in a signed char.
        while (at < stream.size() && stream[at] == 2) {
            const std::size_t n = static_cast<unsigned char>(stream[at + 1]);
            data.insert(data.end(), stream.begin() + static_cast<std::ptrdiff_t>(at + 2),
                        stream.begin() + static_cast<std::ptrdiff_t>(at + 2 + n));
            at += 2 + n;
        }
        return data;
    }

    std::vector<fs::path> FilesIn(const fs::path& folder) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }

    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    qim::test::FakeProgress progress;
    qim::test::FakeDialogs dialogs;
    qim::test::FakeClock clock{1996, 1, 2, 15, 4, 5};
    OUTHEADER header;
};

TEST_F(PrepareTest, BuildsTheOutgoingFileByteForByte) {
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(dialogs.asked.empty());  // AB1CD holds the digit 1
    EXPECT_EQ(header.Number, 42);
    EXPECT_EQ(ReadMsgCounter(), 42);
    EXPECT_EQ(header.Type, 'P');
    EXPECT_EQ(FieldText(header.To), "AB1CD");
    EXPECT_EQ(FieldText(header.AtBbs), "QQ9ZZZ.EU");
    EXPECT_EQ(FieldText(header.From), "QQ9ZZZ");

    const std::string out = qim::test::Bytes("SEND/42.OUT");
    ASSERT_GT(out.size(), OUTHEADER_SIZE);
    std::array<std::uint8_t, OUTHEADER_SIZE> head{};
    std::copy_n(out.begin(), OUTHEADER_SIZE, head.begin());
    EXPECT_EQ(DeserializeOutHeader(head), header);
    // Length counts everything after the fixed header: the title block, the data blocks and the
    // two closing bytes.
    EXPECT_EQ(header.Length, static_cast<std::int32_t>(out.size() - OUTHEADER_SIZE));

    const std::string stream = out.substr(OUTHEADER_SIZE);
    EXPECT_EQ(stream.substr(0, 2), std::string("\x01\x14", 2));  // 12 title bytes + 8
    // The title, a NUL, a right-aligned number of six characters and a NUL: 12 + 1 + 6 + 1 = 20
    // bytes, the 0x14 of the length byte.
    EXPECT_EQ(stream.substr(2, 20), std::string("Test message\0     0\0", 20));
    EXPECT_EQ(static_cast<std::uint8_t>(stream.back()), header.CheckSum);
    EXPECT_EQ(stream[stream.size() - 2], '\x04');
    const std::vector<std::uint8_t> data = StxData(stream);
    const unsigned sum = std::accumulate(data.begin(), data.end(), 0u);
    // The checksum is the negated low byte of the sum over the compressed data, without the block
    // marks and lengths. A sum of 0x1234 would give 0xCC, since 0x34 + 0xCC = 0x100.
    EXPECT_EQ((sum + header.CheckSum) % 256, 0u);

    std::vector<std::uint8_t> plain;
    ASSERT_EQ(LzhExpand(data, plain), LzhResult::Ok);
    const std::string text(plain.begin(), plain.end());
    EXPECT_EQ(text,
              "\r\n[QIMwin-95.10] MID QQ9ZZZ_42   Posted at: Tue Jan 02 15:04:05 1996 \r\n\r\n"
              "Hello\r\nWorld\r\n");
    // Only the outgoing file is left behind.
    EXPECT_EQ(FilesIn("SEND").size(), 2u);  // the counter and 42.OUT
    EXPECT_FALSE(fs::exists("SEND.TMP"));
    EXPECT_EQ(progress.opened, 1);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(progress.details, "Destination:AB1CD\nBBS:QQ9ZZZ.EU\nTitle:Test message");
    EXPECT_EQ(progress.steps,
              (std::vector<std::string>{"Put Msg BID", "Put Header", "Put Header File",
                                        "Put Message Text", "Put Footer File", "Compress Msg",
                                        "Calculate Msg CheckSum", "Build The TX Msg File"}));
    EXPECT_EQ(progress.positions, (std::vector<int>{10, 15, 20, 25, 50, 70, 80, 90, 100}));
}

TEST_F(PrepareTest, HeaderAndFooterFilesFrameTheText) {
    std::ofstream("HEAD.TXT", std::ios::binary) << "Head\r\n";
    std::ofstream("FOOT.TXT", std::ios::binary) << std::string(1000, 'f');
    // The setting is in lower case and the file on disk in upper case, so the lookup has to ignore
    // letter case.
    settings.Write(Key::BbsHeaderFileStart, "head.txt");
    settings.Write(Key::BbsHeaderFileEnd, "FOOT.TXT");
    ASSERT_TRUE(Prepare());
    std::vector<std::uint8_t> plain;
    const std::string out = qim::test::Bytes("SEND/42.OUT");
    ASSERT_EQ(LzhExpand(StxData(out.substr(OUTHEADER_SIZE)), plain), LzhResult::Ok);
    const std::string text(plain.begin(), plain.end());
    const std::size_t body = text.find("Head\r\nHello\r\nWorld\r\n");
    ASSERT_NE(body, std::string::npos);
    // 20 is the length of the matched text: 6 for the header line and 7 for each text line. What
    // follows must be the footer alone.
    EXPECT_EQ(text.substr(body + 20), std::string(1000, 'f'));
    EXPECT_EQ(text.substr(body - 4, 4), "\r\n\r\n");
}

TEST_F(PrepareTest, HeaderAndFooterNamingFoldersOrFifosAddNothing) {
    fs::create_directory("HEADS");
    ASSERT_EQ(::mkfifo("FOOT.PIPE", 0644), 0);  // no writer: an open would wait
    settings.Write(Key::BbsHeaderFileStart, "heads");
    settings.Write(Key::BbsHeaderFileEnd, "foot.pipe");
    ASSERT_TRUE(Prepare());
    std::vector<std::uint8_t> plain;
    const std::string out = qim::test::Bytes("SEND/42.OUT");
    ASSERT_EQ(LzhExpand(StxData(out.substr(OUTHEADER_SIZE)), plain), LzhResult::Ok);
    const std::string text(plain.begin(), plain.end());
    // 18 is the end of the MID line with its blank line (4) plus the text (7 + 7). A header would
    // sit between the two and a footer after them.
    EXPECT_EQ(text.substr(text.size() - 18), "\r\n\r\nHello\r\nWorld\r\n");
}

// A 'P' message asks when its destination has no digit from 1 to 8, and the answer no turns it
// into 'B'. QQ9ZZZ and QQ0ZZZ ask because 9 and 0 do not count; a message that is already 'B' is
// not asked about.
TEST_F(PrepareTest, PrivateQuestionWithoutADigitOneToEight) {
    const struct {
        const char* to;
        char type;
        bool answer;
        bool asked;
        char result;
    } cases[] = {
        {"qq9zzz", 'P', false, true, 'B'}, {"QQ9ZZZ", 'P', true, true, 'P'},
        {"ALL", 'P', false, true, 'B'},    {"AB1CD", 'P', false, false, 'P'},
        {"QQ0ZZZ", 'P', true, true, 'P'},  {"ALL", 'B', false, false, 'B'},
    };
    for (const auto& c : cases) {
        SetField(header.To, c.to);
        header.Type = c.type;
        dialogs.asked.clear();
        dialogs.answer = c.answer;
        ASSERT_TRUE(Prepare()) << c.to;
        EXPECT_EQ(dialogs.asked.size(), c.asked ? 1u : 0u) << c.to;
        if (c.asked) {
            EXPECT_EQ(dialogs.asked[0], (qim::test::Box{std::string(lister_text::kAskPrivate),
                                                        "QIMBBS", BoxIcon::Information}));
        }
        EXPECT_EQ(header.Type, c.result) << c.to;
        // Each pass takes a new number, so the file is found through header.Number. Its first byte
        // is the type as written to disk.
        EXPECT_EQ(qim::test::Bytes("SEND/" + std::to_string(header.Number) + ".OUT")[0], c.result);
    }
}

TEST_F(PrepareTest, BlankDestinationDoesNothing) {
    // A leading blank counts as no destination, even with a call behind it. This is decided before
    // a number is taken, so the counter stays at 41.
    for (const char* to : {"", " AB1CD"}) {
        SetField(header.To, to);
        EXPECT_FALSE(Prepare()) << to;
    }
    EXPECT_EQ(ReadMsgCounter(), 41);
    EXPECT_EQ(FilesIn("SEND").size(), 1u);
    EXPECT_FALSE(fs::exists("SEND.TMP"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(progress.opened, progress.closed);
}

TEST_F(PrepareTest, MissingOrShortCounterIsReportedAndUsesNoNumber) {
    // First no file, then two bytes where the counter has four: 0x29 0x00 is the low half of 41.
    // The short file must be neither read as 41 nor replaced.
    for (const std::string& counter : {std::string(), std::string("\x29\x00", 2)}) {
        fs::remove("SEND/QIMFWD.NUM");
        if (!counter.empty()) std::ofstream("SEND/QIMFWD.NUM", std::ios::binary) << counter;
        dialogs.shown.clear();
        EXPECT_FALSE(Prepare());
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0],
                  (qim::test::Box{"Cant Locate 'SEND\\QIMFWD.NUM' !", "QIMBBS", BoxIcon::Stop}));
        EXPECT_EQ(qim::test::Bytes("SEND/QIMFWD.NUM"), counter);
        EXPECT_FALSE(progress.open);
    }
}

TEST_F(PrepareTest, AScanOfTheOutgoingFilesNeverFindsAShortOne) {
    // The forwarder's upload lists SEND\*.OUT and takes every file it finds as complete.
    int scans = 0;
    // Called while Prepare is at work, so the folder is scanned between its steps as another
    // program might do. A failed ASSERT leaves just this lambda, before the scan is counted.
    progress.between = [&] {
        for (const std::string& file : platform::FindFiles("SEND\\*.OUT")) {
            const std::string bytes = qim::test::Bytes(file);
            ASSERT_GE(bytes.size(), OUTHEADER_SIZE) << file;
            std::array<std::uint8_t, OUTHEADER_SIZE> head{};
            std::copy_n(bytes.begin(), OUTHEADER_SIZE, head.begin());
            EXPECT_EQ(bytes.size(), OUTHEADER_SIZE + DeserializeOutHeader(head).Length) << file;
        }
        ++scans;
    };
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Prepare());
    // Proves that the callback ran; otherwise the checks inside it could pass by not being
    // reached.
    EXPECT_GT(scans, 20);
    EXPECT_EQ(platform::FindFiles("SEND\\*.OUT").size(), 2u);
    EXPECT_EQ(FilesIn("SEND").size(), 3u);  // and the counter: nothing half-made is left
}

TEST_F(PrepareTest, AFullCounterSaysSoAndPreparesNothing) {
    // The largest 32-bit number has no successor. The counter must keep it rather than wrap to a
    // negative number.
    ASSERT_TRUE(WriteMsgCounter(std::numeric_limits<std::int32_t>::max()));
    EXPECT_FALSE(Prepare());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0],
              (qim::test::Box{"No message number left: 'SEND\\QIMFWD.NUM' is full !", "QIMBBS",
                              BoxIcon::Stop}));
    EXPECT_EQ(ReadMsgCounter(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(FilesIn("SEND").size(), 1u);
    EXPECT_FALSE(fs::exists("SEND.TMP"));
    EXPECT_FALSE(progress.open);
}

// The write failures are forced by a folder standing where a file must go: SEND/43.OUT for the
// result, SEND.TMP for the plain text, SEND/45.TMP for the compressed output. The number is taken
// before this work starts, so it stays used. No dialog appears for these failures; the caller
// learns of them from the false result.
TEST_F(PrepareTest, FailuresRemoveTheFilesAndKeepTheNumberUsed) {
    // An unreadable text file.
    EXPECT_FALSE(Prepare("MISSING.TXT"));
    EXPECT_EQ(ReadMsgCounter(), 42);
    EXPECT_EQ(FilesIn("SEND").size(), 1u);
    EXPECT_FALSE(fs::exists("SEND.TMP"));
    // Texts that are no files: a folder, and a FIFO nobody writes to (no wait).
    fs::create_directory("FOLDER.TXT");
    ASSERT_EQ(::mkfifo("PIPE.TXT", 0644), 0);
    EXPECT_FALSE(Prepare("FOLDER.TXT"));
    EXPECT_FALSE(Prepare("PIPE.TXT"));
    EXPECT_EQ(FilesIn("SEND").size(), 1u);
    // Sets a known value, so the next attempt takes 43 whatever the two before it used.
    ASSERT_TRUE(WriteMsgCounter(42));
    // An outgoing file that cannot be written.
    fs::create_directory("SEND/43.OUT");
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(ReadMsgCounter(), 43);
    EXPECT_FALSE(fs::exists("SEND/43.TMP"));
    EXPECT_FALSE(fs::exists("SEND.TMP"));
    EXPECT_FALSE(fs::is_regular_file("SEND/43.OUT"));
    // A plain text that cannot be made.
    fs::create_directory("SEND.TMP");
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(ReadMsgCounter(), 44);
    EXPECT_FALSE(fs::exists("SEND/44.OUT"));
    // With this folder still there, the next attempt would stop at the plain text and not reach
    // the compression.
    fs::remove("SEND.TMP");
    // A compression that cannot write its output.
    fs::create_directory("SEND/45.TMP");
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(ReadMsgCounter(), 45);
    EXPECT_FALSE(fs::exists("SEND/45.OUT"));
    EXPECT_FALSE(fs::exists("SEND.TMP"));
    EXPECT_EQ(progress.opened, progress.closed);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The setting is cut to the length the place reads before the SSID is dropped. Send reads 8, so
// QQ9ZZZZZZ-1 becomes QQ9ZZZZZ. Reply reads 14, so QQ9ZZZZZZZZ-1 comes in whole, loses its -1 and
// is then cut to the 9 characters of From.
TEST(SenderCalls, EachPlaceReadsItsLengthAndFallsBackToNocall) {
    qim::test::TempDir dir;
    const Settings settings = qim::test::TestSettings();
    const struct {
        const char* what;
        const char* myCall;  // nullptr: no key
        const char* bbsCall;
        Place place;
        const char* from;
        const char* atBbs;
    } cases[] = {
        {"no keys, send", nullptr, nullptr, Place::Send, "NOCALL", "NOCALL"},
        {"no keys, reply", nullptr, nullptr, Place::Reply, "NOCALL", "NOCALL"},
        {"SSIDs dropped", "QQ9ZZZ-1", "QQ9BBS-2", Place::Send, "QQ9ZZZ", "QQ9BBS"},
        {"send reads 8 characters", "QQ9ZZZZZZ-1", "QQ9BBSBBS", Place::Send, "QQ9ZZZZZ",
         "QQ9BBSBB"},
        {"reply reads 14, From holds 9", "QQ9ZZZZZZZZ-1", "QQ9BBSBBS", Place::Reply, "QQ9ZZZZZZ",
         "QQ9BBSBBS"},
        {"empty values", "", "", Place::Send, "NOCALL", "NOCALL"},
        {"dashes only", "---", "-", Place::Reply, "NOCALL", "NOCALL"},
        {"a leading dash", "-QQ9ZZZ-1", "--QQ9BBS", Place::Send, "QQ9ZZZ", "QQ9BBS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null case writes no key, so a value left by an earlier case would be read in its
        // place.
        std::filesystem::remove("QIMBBS.INI");
        if (c.myCall) {
            ASSERT_TRUE(settings.Write(Key::PacketMyCall, c.myCall));
        }
        if (c.bbsCall) {
            ASSERT_TRUE(settings.Write(Key::BbsBbsCall, c.bbsCall));
        }
        OUTHEADER header;
        qim::FillSenderCalls(header, settings, c.place);
        EXPECT_EQ(FieldText(header.From), c.from);
        EXPECT_EQ(FieldText(header.AtBbs), c.atBbs);
    }
    // A route the user gave stays; one that starts with a blank does not.
    OUTHEADER header;
    SetField(header.AtBbs, "F1ZZZ.FRA.EU");
    qim::FillSenderCalls(header, settings, Place::Send);
    EXPECT_EQ(FieldText(header.AtBbs), "F1ZZZ.FRA.EU");
    SetField(header.AtBbs, " F1ZZZ");
    qim::FillSenderCalls(header, settings, Place::Send);
    // The settings still hold the last case's --QQ9BBS, from which this call comes.
    EXPECT_EQ(FieldText(header.AtBbs), "QQ9BBS");
}

TEST(PadOrCut, PadsOrCutsToExactlyN) {
    std::string abc = "ABC";
    EXPECT_EQ(PadOrCut(abc, 5), "ABC  ");
    std::string abcdef = "ABCDEF";
    EXPECT_EQ(PadOrCut(abcdef, 4), "ABCD");
    std::string title(96, 't');
    EXPECT_EQ(PadOrCut(title, 94).size(), 94u);
}

}  // namespace
