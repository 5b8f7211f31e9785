/*
 * Encodes random bytes in one folder, decodes the parts in another and compares content, time
 * stamp, messages and leftover files. A test usually goes through Send, which runs the encoder in
 * "send" and leaves the process in "recv", then may damage the parts with EditPart, and last calls
 * Run with the path of the first part. The other tests build parts by hand with CraftedPart to get
 * headers and line numbers that Send would not produce. Both folders hang on the process-wide
 * current folder, so the order of folder changes, writes and runs matters throughout. Names are
 * given in lower or upper case alike, and MapPath finds the spelling on disk.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos_file.h"
#include "sevenplus/converter_texts.h"
#include "tests/sevenplus/converter_fixture.h"

namespace qim {
namespace {

namespace fs = std::filesystem;
using test::ConverterTest;
using test::Lines;
using test::RandomBytes;
using test::ReadFile;
using test::WriteFile;

constexpr std::uint32_t kStamp = 0x2E8B5C2Eu;  // 2003-04-11 11:33:28

std::uint32_t StampOf(const std::string& dosPath) {
    const int fd = ::open(platform::MapPath(dosPath).c_str(), O_RDONLY);
    std::uint32_t stamp = 0;
    // EXPECT and not ASSERT, because ASSERT macros need a function returning void. A failure is
    // recorded and the test goes on with whatever `stamp` holds, which is 0 at the start.
    EXPECT_TRUE(platform::GetDosFileStamp(fd, stamp)) << dosPath;
    ::close(fd);
    return stamp;
}

// Takes a host path as it stands, while StampOf maps a DOS name first. The caller must therefore
// spell the name as it was written.
void SetStamp(const std::string& path, std::uint32_t stamp) {
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_TRUE(platform::SetDosFileStamp(fd, stamp));
    ::close(fd);
}

// A sender folder "send" and a receiver folder "recv" side by side; the tests run in
// the receiver's.
class Decoder : public ConverterTest {
  protected:
    // The folders are made relative to the current folder, which is then kept as root_, so this
    // must run from the test's top folder. RoundTripsAtEverySizeThatMatters calls it again for
    // each case and changes to root_ first for that reason.
    void SetUp() override {
        fs::create_directory("send");
        fs::create_directory("recv");
        root_ = fs::current_path();
    }
    // The current folder belongs to the process and not to the fixture, so it has to be put back
    // whatever folder a test ended in.
    void TearDown() override { fs::current_path(root_); }

    // Encodes `bytes` as send/NAME and leaves the current folder at recv.
    void Send(const std::string& name, const std::string& bytes, const std::string& options = "") {
        fs::current_path(root_ / "send");
        WriteFile(name, bytes);
        // The stamp is set before the encoder runs, since the parts carry the time the file has at
        // that moment; later tests compare the decoded file with kStamp.
        SetStamp(name, kStamp);
        ASSERT_EQ(Run(name + options), CNV_OK);
        fs::current_path(root_ / "recv");
    }
    // The sender's file in whatever case it stands there.
    std::string SendPath(const std::string& file) {
        return platform::MapPath((root_ / "send" / file).string());
    }
    // Rewrites one part file of the sender, line by line.
    template <typename Edit>
    void EditPart(const std::string& file, Edit edit) {
        std::vector<std::string> lines = Lines(ReadFile(SendPath(file)));
        // `lines` holds the header at index 0, data line n at index n + 1 and the footer last. The
        // edit may change, drop or add entries; they are joined again with CR LF.
        edit(lines);
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        // Writing through the mapped path replaces the part under its existing spelling. A plain
        // lower-case name could create a second file beside it where case counts.
        WriteFile(platform::MapPath(SendPath(file)), text);
    }

    fs::path root_;
};

TEST_F(Decoder, RoundTripsAtEverySizeThatMatters) {
    // A data line carries 62 bytes and a default part 138 lines, so 8556 bytes just fill one part
    // (.7pl) and 8557 need a second (.p01). With -S 1 a part is one line, and 15810 / 62 gives the
    // 255 parts. 100000 bytes make 1613 lines, four parts of up to 512. With -SP 3, 1000 bytes
    // make 17 lines, shared among three parts.
    const struct {
        std::size_t length;
        std::string options;
        std::string firstPart;
    } cases[] = {
        {1, "", "t.7pl"},          {62, "", "t.7pl"},
        {63, "", "t.7pl"},         {8556, "", "t.7pl"},
        {8557, "", "t.p01"},       {15810, " -S 1", "t.p01"},  // 255 parts
        {100000, " -S", "t.p01"},                              // parts of 512 lines
        {1000, " -SP 3", "t.p01"}, {31744 + 1, " -SP", "t.p01"},
    };
    for (const auto& c : cases) {
        // The case before left the process inside recv. It has to step out before that folder is
        // deleted, and SetUp takes the current folder as root_.
        fs::current_path(root_);
        fs::remove_all(root_ / "send");
        fs::remove_all(root_ / "recv");
        SetUp();
        const std::string original = RandomBytes(c.length, static_cast<unsigned>(c.length));
        Send("t.bin", original, c.options);
        ASSERT_EQ(Run(SendPath(c.firstPart)), CNV_OK) << c.length << c.options;
        EXPECT_EQ(ReadFile("t.bin"), original) << c.length << c.options;
        EXPECT_EQ(StampOf("t.bin"), kStamp);
        // The metafile is only the working copy of a decoding; after a success nothing of it may
        // stay, or the next run on this name would be refused.
        EXPECT_FALSE(test::Exists("t.7mf"));
        EXPECT_EQ(host.LastAction(),
                  Format("Decoding successful! 't.bin', %ld bytes.", static_cast<long>(c.length)));
    }
}

TEST_F(Decoder, LargestSetOf255PartsOf512Lines) {
    // This is 8094720 bytes, the largest length the format holds; LengthsNoSetCanHaveAreCorrupt
    // shows that one byte more is refused. Part numbers in file names are hexadecimal, so part 255
    // ends in PFF.
    const std::string original = RandomBytes(255 * 512 * 62, 3);
    Send("max.bin", original, " -S");
    EXPECT_TRUE(test::Exists(SendPath("MAX.PFF")));
    ASSERT_EQ(Run(SendPath("max.p01")), CNV_OK);
    EXPECT_EQ(ReadFile("max.bin"), original);
}

TEST_F(Decoder, CompleteSetFromAnotherFolder) {
    // 20000 bytes are 323 lines, which makes three parts of 138, 138 and 47 lines.
    Send("test.txt", RandomBytes(20000));
    ASSERT_EQ(Run(SendPath("test.p01")), CNV_OK);
    EXPECT_EQ(host.LastAction(), "Decoding successful! 'test.txt', 20000 bytes.");
    EXPECT_EQ(host.status.front(), "DECODE");
    EXPECT_EQ(StampOf("test.txt"), kStamp);
    EXPECT_TRUE(host.SawAction(
        Format("%-12s %3d %3d %6ld  %6ld   %-30s", "test.p03", 3, 3, 0L, 0L, "done...")));
    // The parts stay unless -K is given; with it they go.
    EXPECT_TRUE(test::Exists(SendPath("TEST.P01")));
    // The first result goes away so that the second run has no file to ask about; no answer is
    // prepared for it here.
    fs::remove(platform::MapPath("test.txt"));
    ASSERT_EQ(Run(SendPath("test.p01") + " -K"), CNV_OK);
    EXPECT_FALSE(test::Exists(SendPath("TEST.P01")));
    EXPECT_FALSE(test::Exists(SendPath("TEST.P03")));
}

TEST_F(Decoder, AnOriginalNamedLikeItsFirstPartReplacesIt) {
    // y.p01 cut into y.p01 and y.p02 (the command line would decode it, so the encoder is
    // called itself); decoded here, the output is the first part.
    const std::string original = RandomBytes(10000);
    WriteFile("y.p01", original);
    fs::current_path(root_ / "send");
    // The file lies in the root folder and the parts are written to the current one, so "send"
    // gets Y.P01 and Y.P02 and the original is not touched. 10000 bytes are 162 lines, hence two
    // parts.
    ASSERT_EQ(Engine().Encode("../y.p01", kDefaultBlock, std::nullopt, 0, std::nullopt), CNV_OK);
    fs::current_path(root_ / "recv");
    for (const char* part : {"Y.P01", "Y.P02"}) fs::copy(SendPath(part), part);
    // Kept before decoding, because the run that is allowed replaces this very file; the declined
    // run below is compared with it.
    const std::string firstPart = ReadFile("y.p01");
    host.answers = {true};
    ASSERT_EQ(Run("y.p01"), CNV_OK);
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(ReadFile("y.p01"), original);
    EXPECT_FALSE(test::Exists("y.7mf"));

    // Declined, the part stays as it came.
    fs::copy(SendPath("Y.P01"), "Y.P01", fs::copy_options::overwrite_existing);
    host.answers = {false};
    Run("y.p01");
    EXPECT_EQ(ReadFile("y.p01"), firstPart);
}

TEST_F(Decoder, NameWithoutDotDecodesWhenNoSuchFileExists) {
    // The original stays in "send" and only the part is copied, so in recv "abc" names no file and
    // is taken as the base name of ABC.7PL. The output name comes from the header.
    Send("abc.zip", RandomBytes(500));
    fs::copy(SendPath("ABC.7PL"), "ABC.7PL");
    ASSERT_EQ(Run("abc"), CNV_OK);
    EXPECT_EQ(ReadFile("abc.zip").size(), 500u);
}

TEST_F(Decoder, MissingLinesLeaveAMetafileWithItsIndex) {
    const std::string original = RandomBytes(20000);
    Send("test.txt", original);
    // The second part loses its lines 10, 11 and 12 (the header comes first, so data
    // line n is line n + 1 of the file).
    EditPart("test.p02", [](std::vector<std::string>& lines) {
        lines.erase(lines.begin() + 11, lines.begin() + 14);
    });
    ASSERT_EQ(Run(SendPath("test.p01")), CNV_INCOMPLETE);
    EXPECT_TRUE(host.SawAction("Decoding of 'test.txt' not successful."));
    // Three lines are far below 20000 / 620 = 32, the count above which the notice appears.
    EXPECT_FALSE(host.SawAction(texts::kMoreThanTenPercent));

    const std::string meta = ReadFile("test.7mf");
    ASSERT_GT(meta.size(), 20000u);
    std::string expectedData = original;
    expectedData.replace((138 + 10) * 62, 3 * 62, std::string(3 * 62, '\0'));
    EXPECT_EQ(meta.substr(0, 20000), expectedData);
    // The index stores its numbers with the low byte first; building them by shifts keeps the
    // expectation independent of the host's byte order.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    // The index follows the data directly: marker, two names, stamp, lines per part as two bytes
    // (0x8A is 138) and the count of missing lines. The gap 148 to 150 is written as 148 and 151,
    // the first line present again; 0xFFFFFFFF and the file length follow. The two-byte literal
    // needs its explicit length, since its second byte is zero.
    const std::string index = std::string("7PLUS-index\n") + "test.txt\n" + "test.txt\n" +
                              le32(kStamp) + std::string("\x8A\x00", 2) + le32(3) + le32(148) +
                              le32(151) + le32(0xFFFFFFFF) + le32(20000);
    EXPECT_EQ(meta.substr(20000), index);
    EXPECT_TRUE(test::Exists("test.err"));

    // A metafile left by an incomplete run blocks a new decoding, and the bytes must be the same
    // afterwards, because it may be the only place where received lines are kept.
    ASSERT_EQ(Run(SendPath("test.p01")), CNV_METAFILE_EXISTS);
    EXPECT_EQ(host.LastAction(), "Metafile 'test.7mf' already exists.");
    EXPECT_EQ(ReadFile("test.7mf"), meta);
}

// The metafile takes its name from the part files, here "other", while the report and the names
// inside the index follow the header, here "test.txt".
TEST_F(Decoder, RenamedPartsKeepTheirIndexInTheMetafileWritten) {
    Send("test.txt", RandomBytes(20000));
    EditPart("test.p02", [](std::vector<std::string>& lines) { lines.erase(lines.begin() + 11); });
    for (int part = 1; part <= 3; ++part)
        fs::copy_file(SendPath(Format("TEST.P%02X", part)), Format("OTHER.P%02X", part));
    ASSERT_EQ(Run("other.p01"), CNV_INCOMPLETE);
    EXPECT_FALSE(test::Exists("test.7mf"));
    EXPECT_TRUE(test::Exists("test.err"));  // named after the original
    METAINDEX index;
    TConverterWindow& e = Engine();
    ConvStream meta;
    ASSERT_TRUE(meta.Open("other.7mf", ConvStream::Mode::Read, false));
    ASSERT_EQ(e.ReadIndex(meta, index), 0);
    EXPECT_EQ(index.Name, "test.txt");
    EXPECT_EQ(index.MissingCount, 1u);
    EXPECT_TRUE(index.IsMissing(138 + 10));
}

TEST_F(Decoder, MostLinesMissingAndACutOffPart) {
    Send("cut.bin", RandomBytes(138 * 62 * 2));
    // The first part is cut off after its line 100: no footer, lines 101 to 137 are missing.
    EditPart("cut.p01", [](std::vector<std::string>& lines) { lines.resize(1 + 101); });
    ASSERT_EQ(Run(SendPath("cut.p01")), CNV_INCOMPLETE);
    METAINDEX index;
    TConverterWindow& e = Engine();
    ConvStream meta;
    ASSERT_TRUE(meta.Open("cut.7mf", ConvStream::Mode::Read, false));
    ASSERT_EQ(e.ReadIndex(meta, index), 0);
    EXPECT_EQ(index.MissingCount, 37u);
    EXPECT_TRUE(index.IsMissing(101));
    EXPECT_TRUE(index.IsMissing(137));
    EXPECT_FALSE(index.IsMissing(100));
    EXPECT_FALSE(index.IsMissing(138));
    EXPECT_TRUE(host.SawAction(texts::kMoreThanTenPercent));  // 37 > 17112 / 620
}

TEST_F(Decoder, RepeatedAndLateLinesArePlacedOnce) {
    const std::string original = RandomBytes(30 * 62);
    Send("dup.bin", original);
    EditPart("dup.7pl", [](std::vector<std::string>& lines) {
        lines.insert(lines.begin() + 5, lines[4]);   // line 2 twice
        lines.insert(lines.begin() + 12, lines[3]);  // line 1 again, after line 8
    });
    ASSERT_EQ(Run(SendPath("dup.7pl")), CNV_OK);
    EXPECT_EQ(ReadFile("dup.bin"), original);
}

TEST_F(Decoder, DamagedLinesAreRebuilt) {
    const std::string original = RandomBytes(5000);
    Send("fix.bin", original);
    EditPart("fix.7pl", [](std::vector<std::string>& lines) {
        // The choice between two letters makes sure the character really changes, whatever the
        // random data put there.
        lines[10][20] = lines[10][20] == 'A' ? 'B' : 'A';  // one changed character
        lines[20].erase(33, 1);                            // one lost
        lines[30].insert(7, "x");                          // one gained
        lines[0][18] = '#';                                // the header's blank
    });
    // Three data lines are damaged, and the last number of the status line below counts those
    // three as rebuilt; the damaged header is not part of that count.
    ASSERT_EQ(Run(SendPath("fix.7pl")), CNV_OK);
    EXPECT_EQ(ReadFile("fix.bin"), original);
    EXPECT_TRUE(host.SawAction(
        Format("%-12s %3d %3d %6ld  %6ld   %-30s", "fix.7pl", 1, 1, 0L, 3L, "done...")));
}

TEST_F(Decoder, MailThatAteTheCarriageReturns) {
    const std::string original = RandomBytes(3000);
    Send("lf.bin", original);
    std::string text = ReadFile(SendPath("lf.7pl"));
    std::string lf;
    for (char c : text)
        if (c != '\r') lf += c;
    // Mail text before the header and after the footer must be skipped as well, with line ends
    // that are a bare LF.
    WriteFile("lf.7pl", "From: somebody\nSubject: a file\n\n" + lf + "\n-- \nregards\n");
    ASSERT_EQ(Run("lf.7pl"), CNV_OK);
    EXPECT_EQ(ReadFile("lf.bin"), original);
}

TEST_F(Decoder, BrokenSetsEndWithoutAMetafile) {
    Send("set.bin", RandomBytes(20000));
    fs::copy(SendPath("SET.P01"), "SET.P01");
    fs::copy(SendPath("SET.P03"), "SET.P02");  // holds part 3
    // Each failing run here has to remove the metafile it began. One left over would turn the next
    // result into CNV_METAFILE_EXISTS and hide the error under test.
    EXPECT_EQ(Run("set.p01"), CNV_WRONG_PART);
    EXPECT_EQ(host.LastAction(), "'set.p02': File does not contain part 002. Break.");
    EXPECT_FALSE(test::Exists("set.7mf"));

    fs::remove("SET.P02");
    EXPECT_EQ(Run("set.p01"), CNV_NOT_FOUND);
    EXPECT_EQ(host.LastAction(), "You must have all parts to be able to decode!");
    EXPECT_FALSE(test::Exists("set.7mf"));

    WriteFile("SET.P02", "just some text\r\nand more\r\n");
    EXPECT_EQ(Run("set.p01"), CNV_NO_START_LINE);
    EXPECT_EQ(host.LastAction(), "'set.p02': 7PLUS-startline ");
    EXPECT_FALSE(test::Exists("set.7mf"));

    std::string stripped = ReadFile(SendPath("set.p02"));
    // Clears the top bit of each byte, as a seven-bit mail path does. The text stays readable, but
    // characters such as 0xB0 in the header mark turn into 0x30, by which the loss is recognised.
    for (char& c : stripped) c = static_cast<char>(c & 0x7F);
    WriteFile("SET.P02", stripped);
    EXPECT_EQ(Run("set.p01"), CNV_BIT8_STRIPPED);
    EXPECT_EQ(host.LastAction(), "'set.p02':\nBit 8 has been stripped! Can't decode.");

    EXPECT_EQ(Run("nothing.p01"), CNV_NOT_FOUND);
    EXPECT_EQ(host.console, "\a\n'nothing.7pl/p01': Can't open. Break.\n");
}

// A part written by hand: header fields as given, then data lines.
std::string CraftedPart(TConverterWindow& e, const std::string& fields, int lines,
                        unsigned firstNumber = 0) {
    std::string header = " go_7+. " + fields + " (7PLUS v2.0) \xB0\xB1\xB2\xDB";
    e.HeaderCheckChar(header, 1);
    // With the name padded to 12 characters the text is 66 long before the check character, so 67
    // marks a header of the usual layout. Longer names or lengths take the other branch and get
    // two filler characters.
    if (header.size() == 67) {
        e.AddLineCrc(header);
    } else {
        header += "!!";  // a longer header than ours: its LineCrc stands elsewhere
    }
    std::string text = header + "\r\n";
    const std::string bytes = RandomBytes(62 * static_cast<std::size_t>(lines));
    for (int n = 0; n < lines; ++n) {
        // Exactly 69 characters with no room for a closing zero, which is why the string below is
        // built with an explicit length.
        char line[69];
        e.EncodeDataLine(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 62 * n,
                         firstNumber + static_cast<unsigned>(n), line);
        text += std::string(line, 69) + "\r\n";
    }
    // The footer names X.7PL and carries stamp 0 whatever the header says; a test that needs
    // another footer replaces it.
    return text + e.MakeFooterLine("X.7PL", 1, 0) + "\r\n";
}

TEST_F(Decoder, CraftedHeadersNeverEscapeTheFolder) {
    const auto crafter = Crafter();
    TConverterWindow& e = *crafter;
    // The last field is the number of lines per part in hexadecimal: 200 is the limit of 512, so
    // 201 and FFF are refused like 000. Of a name with a path only the last component counts, in
    // lower case and cut to 12 characters; a name with nothing behind its last separator is
    // corrupt.
    const struct {
        std::string fields;
        int result;
        std::string output;
    } cases[] = {
        {"001 of 001 X.BIN        0000124 0080 000", CNV_HEADER_CORRUPT, ""},
        {"001 of 001 X.BIN        0000124 0080 FFF", CNV_HEADER_CORRUPT, ""},
        {"001 of 001 X.BIN        0000124 0080 201", CNV_HEADER_CORRUPT, ""},
        {"001 of 999 X.BIN        0000124 0080 002", CNV_TOO_MANY_PARTS, ""},
        {"001 of 000 X.BIN        0000124 0080 002", CNV_HEADER_CORRUPT, ""},
        {"001 of 001 X.BIN        0000000 0080 002", CNV_HEADER_CORRUPT, ""},
        {"001 of 001 ..           0000124 0080 002", CNV_HEADER_CORRUPT, ""},
        {"001 of 001 dir/         0000124 0080 002", CNV_HEADER_CORRUPT, ""},
        {"001 of 001 ../evil      0000124 0080 002", CNV_OK, "evil"},
        {"001 of 001 ..\\..\\EVIL2  0000124 0080 002", CNV_OK, "evil2"},
        // Too long for the 80 characters a line may have: the mark lands in the next piece.
        {"001 of 001 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN 0000124 0080 002", CNV_BIT8_STRIPPED,
         ""},
        {"001 of 001 ABCDEFGHIJKLMNOPQRST 0000124 0080 002", CNV_OK, "abcdefghijkl"},
        {"001 of 001 X.BIN", CNV_HEADER_CORRUPT, ""},
    };
    int number = 0;
    for (const auto& c : cases) {
        // A folder of its own for each case makes its listing show exactly what that run left
        // behind.
        const fs::path folder = root_ / "recv" / std::to_string(++number);
        fs::create_directory(folder);
        fs::current_path(folder);
        WriteFile("x.7pl", CraftedPart(e, c.fields, 2));
        EXPECT_EQ(Run("x.7pl"), c.result) << c.fields;
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(folder))
            written.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no fixed order. The expected list needs no
        // sorting, since the output names used here come before "x.7pl".
        std::sort(written.begin(), written.end());
        std::vector<std::string> expected{"x.7pl"};
        if (!c.output.empty()) expected.insert(expected.begin(), c.output);
        EXPECT_EQ(written, expected) << c.fields;
        if (!c.output.empty()) {
            EXPECT_EQ(ReadFile(c.output).size(), 124u) << c.fields;
        }
    }
    // Nothing beside the folders the runs had.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
    // Seen from a case folder, "../evil" would land in recv and raise this count, and a name two
    // levels up would have shown in the count of root_ above.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "recv"), fs::directory_iterator()),
              number);
}

TEST_F(Decoder, LengthsNoSetCanHaveAreCorrupt) {
    const auto crafter = Crafter();
    // The part count must be the line count divided by the lines per part, rounded up: 187 bytes
    // are 4 lines, so with 2 lines a part only "of 002" would fit. The lengths with more than
    // seven digits check that large numbers are refused and not wrapped into a small valid one.
    const struct {
        std::string fields;
        int result;
    } cases[] = {
        {"001 of 001 X.BIN        0000000 0080 002", CNV_HEADER_CORRUPT},
        {"001 of 255 X.BIN        8094721 0080 200", CNV_HEADER_CORRUPT},  // 255 x 512 x 62 + 1
        {"001 of 001 X.BIN        12345678901234567890 0080 002", CNV_HEADER_CORRUPT},
        {"001 of 001 X.BIN        2147483647 0080 200", CNV_HEADER_CORRUPT},
        {"001 of 002 X.BIN        0000124 0080 002", CNV_HEADER_CORRUPT},  // 2 lines: one part
        {"001 of 001 X.BIN        0000187 0080 002", CNV_HEADER_CORRUPT},  // 4 lines: two parts
        {"001 of 003 X.BIN        0000248 0080 002", CNV_HEADER_CORRUPT},  // last part empty
        {"001 of 256 X.BIN        0000124 0080 002", CNV_TOO_MANY_PARTS},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        const fs::path folder = root_ / "recv" / std::to_string(++number);
        fs::create_directory(folder);
        fs::current_path(folder);
        WriteFile("x.7pl", CraftedPart(*crafter, c.fields, 2));
        EXPECT_EQ(Run("x.7pl"), c.result);
        EXPECT_EQ(host.LastAction(), c.result == CNV_TOO_MANY_PARTS
                                         ? "More than 255 parts not allowed. Break."
                                         : "'x.7pl': Header is corrupted. Can't continue.");
        // Nothing written: no metafile, no output, no report.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }

    // A later part whose length disagrees with the first: the metafile begun goes again.
    fs::current_path(root_);
    Send("two.bin", RandomBytes(9000));
    EditPart("TWO.P02", [&](std::vector<std::string>& lines) {
        // The header is made by the engine for part 2 of 2 with the usual 138 lines (0x08A), so it
        // is the length that disagrees with the 9000 bytes announced by part 1.
        lines[0] = crafter->MakeHeaderLine(2, 2, "TWO.BIN", 2147483647, 0x0B40, 0x08A);
    });
    EXPECT_EQ(Run(SendPath("two.p01")), CNV_HEADER_CORRUPT);
    EXPECT_EQ(host.LastAction(), "'two.p02': Header is corrupted. Can't continue.");
    EXPECT_FALSE(test::Exists("two.7mf"));
}

TEST_F(Decoder, LinesNumberedPastThePartAreDropped) {
    const auto crafter = Crafter();
    TConverterWindow& e = *crafter;
    // Two good lines, then lines that claim the numbers 2 and 500 in a part of 2 lines.
    std::string part = CraftedPart(e, "001 of 001 Y.BIN        0000124 0080 002", 2);
    // Starting at 499, the two additional lines carry the numbers 499 and 500, while a part of two
    // lines has only 0 and 1.
    const std::string extra = CraftedPart(e, "001 of 001 Y.BIN        0000124 0080 002", 2, 499);
    const std::vector<std::string> more = Lines(extra);
    // They go in before the footer, so they are read as data lines of the part and not as text
    // behind its end.
    part.insert(part.rfind(" stop_7+."), more[1] + "\r\n" + more[2] + "\r\n");
    WriteFile("y.7pl", part);
    EXPECT_EQ(Run("y.7pl"), CNV_OK);
    EXPECT_EQ(ReadFile("y.bin").size(), 124u);
}

TEST_F(Decoder, InvalidFooterStampIsNotApplied) {
    const auto crafter = Crafter();
    TConverterWindow& e = *crafter;
    std::string part = CraftedPart(e, "001 of 001 Z.BIN        0000124 0080 002", 2);
    const std::size_t footer = part.rfind(" stop_7+.");
    // In the DOS date layout the month sits in bits 21 to 24, and this stamp has 13 there. The
    // decoding still counts as successful; only the time is left alone and the user is told.
    part.replace(footer, std::string::npos, e.MakeFooterLine("Z.7PL", 1, 0x21A46000) + "\r\n");
    WriteFile("z.7pl", part);
    ASSERT_EQ(Run("z.7pl"), CNV_OK);
    EXPECT_EQ(host.console, "\a\nCan't set file's timestamp!");
    EXPECT_NE(StampOf("z.bin"), 0x21A46000u);
}

TEST_F(Decoder, ExistingOutputIsOnlyReplacedWhenAllowed) {
    const std::string original = RandomBytes(700);
    Send("keep.bin", original);
    WriteFile("KEEP.BIN", "mine");
    host.answers = {false};
    // The result is not looked at, because a declined question ends the run at once and shows in
    // the exit code asked for.
    Run(SendPath("keep.7pl"));
    EXPECT_TRUE(engine->EndedAtOnce());
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
    EXPECT_EQ(ReadFile("keep.bin"), "mine");
    // No metafile left to refuse the next go.
    EXPECT_FALSE(test::Exists("keep.7mf"));
    ASSERT_EQ(Run(SendPath("keep.7pl") + " -Y"), CNV_OK);
    EXPECT_EQ(ReadFile("keep.bin"), original);
}

TEST_F(Decoder, UnderMinusYTheStationsOwnFilesAreReplacedOnlyWhenAsked) {
    const std::string settings = "[SCRIPT]\r\nSCRIPTCONNECT=hello.scr\r\n";
    const struct {
        std::string name;
        bool asked;
    } cases[] = {
        {"qimbbs.ini", true},   // the settings themselves
        {"station.ini", true},  // any settings file
        {"beacon.txt", true},   // the beacon text by its default name
        {"hello.scr", true},    // a script the settings name
        {"other.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string received = RandomBytes(700);
        Send(c.name, received);
        // Written anew for each case, since the first one replaces and then removes this file, and
        // "hello.scr" is protected only through the script entry in it.
        WriteFile("QIMBBS.INI", settings);
        // In the first case the settings file is itself the one to be replaced; writing "mine"
        // there would wipe the settings just stored.
        if (c.name != "qimbbs.ini") WriteFile(UpperCopy(c.name), "mine");
        const std::string before = ReadFile(c.name);
        const std::string part = SendPath(StripExtension(c.name) + ".7pl");

        host.answers = {false};
        Run(part + " -Y");
        // -Y answers for ordinary files, so "other.txt" is replaced without a question, while the
        // station's own files still bring up exactly one.
        EXPECT_EQ(host.questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(ReadFile(c.name), c.asked ? before : received);
        if (!c.asked) continue;
        EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
        // Makes sure no metafile can refuse the second run; removing a file that is not there is
        // no error for fs::remove.
        fs::remove(platform::MapPath(StripExtension(c.name) + ".7mf"));
        host.answers = {true};
        ASSERT_EQ(Run(part + " -Y"), CNV_OK);
        EXPECT_EQ(ReadFile(c.name), received);
        fs::remove(platform::MapPath(c.name));
    }
}

TEST_F(Decoder, FailedMetafileWriteIsNoSuccess) {
    Send("full.bin", RandomBytes(40000));
    ConvStream::FailWritesForTesting("full.7mf");
    const int result = Run(SendPath("full.p01"));
    // The failure setting is static and outlives the run, so it is cleared before the checks; the
    // result is kept in a variable for that reason.
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(result, CNV_ERROR);
    EXPECT_TRUE(host.SawStatus(texts::kWriteErrorCantContinue));
    EXPECT_EQ(host.LastAction(), texts::kWrongLength);
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_WRITE_ERROR);
    EXPECT_FALSE(test::Exists("full.bin"));
}

}  // namespace
}  // namespace qim
