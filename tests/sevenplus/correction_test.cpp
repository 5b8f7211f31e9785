#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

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

// The packed form of 2003-04-11 11:33:28, which appears as [2E8B5C2E] in the correction's head.
constexpr std::uint32_t kStamp = 0x2E8B5C2Eu;

std::uint32_t StampOf(const std::string& dosPath) {
    const int fd = ::open(platform::MapPath(dosPath).c_str(), O_RDONLY);
    std::uint32_t stamp = 0;
    EXPECT_TRUE(platform::GetDosFileStamp(fd, stamp)) << dosPath;
    ::close(fd);
    return stamp;
}

// A sender and a receiver, each with a folder of its own; files travel between them by
// copy, as mail would carry them.
class Correction : public ConverterTest {
  protected:
    void SetUp() override {
        root_ = fs::current_path();
        fs::create_directory("send");
        fs::create_directory("recv");
    }
    void TearDown() override { fs::current_path(root_); }
    void At(const char* side) { fs::current_path(root_ / side); }
    void Carry(const std::string& file, const char* from, const char* to) {
        fs::copy_file(platform::MapPath((root_ / from / file).string()),
                      root_ / to / UpperCopy(file), fs::copy_options::overwrite_existing);
    }
    // The sender encodes `length` bytes as test.txt; the receiver gets the parts with the
    // global lines `lost` taken out (and decodes them when `decode` is set).
    void Transfer(std::size_t length, std::vector<int> lost, const std::string& options = "") {
        At("send");
        original_ = RandomBytes(length);
        WriteFile("test.txt", original_);
        const int fd = ::open("test.txt", O_RDWR);
        EXPECT_TRUE(platform::SetDosFileStamp(fd, kStamp));
        ::close(fd);
        ASSERT_EQ(Run("test.txt" + options), CNV_OK);
        At("recv");
        const int lpp =
            std::stoi(Lines(ReadFile(root_ / "send" / "TEST.P01"))[0].substr(45, 3), nullptr, 16);
        for (int part = 1;; ++part) {
            const fs::path from = root_ / "send" / Format("TEST.P%02X", part);
            if (!test::Exists(from.string())) break;
            std::vector<std::string> lines = Lines(ReadFile(from.string()));
            std::string text;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const int global = (part - 1) * lpp + static_cast<int>(i) - 1;
                bool drop = false;
                for (int g : lost) drop |= i >= 1 && i + 1 < lines.size() && g == global;
                if (!drop) text += lines[i] + "\r\n";
            }
            WriteFile(Format("TEST.P%02X", part), text);
        }
        ASSERT_EQ(Run("test.p01"), CNV_INCOMPLETE);
    }
    // The receiver's report goes to the sender, who compiles the correction files.
    int Answer(const std::string& options = "") {
        Carry("test.err", "recv", "send");
        At("send");
        const int result = Run("test.err" + options);
        At("recv");
        return result;
    }
    fs::path root_;
    std::string original_;
};

TEST_F(Correction, EndToEnd) {
    Transfer(20000, {16, 17, 138});
    EXPECT_EQ(Lines(ReadFile("test.err"))[2], "01");
    // The line numbers are hexadecimal and relative to the part, and FFF closes the part's list.
    EXPECT_EQ(Lines(ReadFile("test.err"))[3], "010 011 FFF");
    ASSERT_EQ(Answer(), CNV_OK);
    EXPECT_EQ(host.status.back(), "Create Correction File");
    EXPECT_TRUE(host.SawAction("Compiling: 'test.cor'\r"));

    const std::vector<std::string> cor = Lines(ReadFile((root_ / "send" / "TEST.COR").string()));
    // Two head lines, two part lines, three pairs of line number and data, then P00, the CRC and
    // the stop line: 2 + 2 + 6 + 3 = 13.
    ASSERT_EQ(cor.size(), 13u);
    EXPECT_EQ(cor[0], " go_text. TEST.COR");
    EXPECT_EQ(cor[1], "7PLUS correction: TEST.TXT 20000 08A [2E8B5C2E]");
    EXPECT_EQ(cor[2], " P01:");
    EXPECT_EQ(cor[3], " L010:");
    EXPECT_EQ(cor[5], " L011:");
    EXPECT_EQ(cor[7], " P02:");
    EXPECT_EQ(cor[8], " L000:");
    EXPECT_EQ(cor[10], " P00:");
    EXPECT_EQ(cor[11].substr(0, 4), "CRC ");
    EXPECT_EQ(cor[12], " stop_text.");
    const std::string corText = ReadFile((root_ / "send" / "TEST.COR").string());
    // Lines() drops the line ends, so the final CR LF has to be checked on the raw text: 11
    // characters and 2 for the line end.
    EXPECT_EQ(corText.substr(corText.size() - 13), " stop_text.\r\n");
    // The lines are those of the parts.
    EXPECT_EQ(cor[4], Lines(ReadFile((root_ / "send" / "TEST.P01").string()))[17]);
    EXPECT_EQ(cor[6], Lines(ReadFile((root_ / "send" / "TEST.P01").string()))[18]);
    EXPECT_EQ(cor[9], Lines(ReadFile((root_ / "send" / "TEST.P02").string()))[1]);

    Carry("test.cor", "send", "recv");
    ASSERT_EQ(Run("test.cor"), CNV_OK);
    EXPECT_NE(host.console.find("Correction successful! 'test.txt', 20000 unsigned chars."),
              std::string::npos);
    EXPECT_EQ(ReadFile("test.txt"), original_);
    EXPECT_EQ(StampOf("test.txt"), kStamp);
    EXPECT_FALSE(test::Exists("test.7mf"));
}

TEST_F(Correction, DecodingAgainAppliesAWaitingCorrection) {
    Transfer(20000, {5});
    ASSERT_EQ(Answer(), CNV_OK);
    Carry("test.cor", "send", "recv");
    // No part has changed since the first decode; what completes the file is the test.cor now
    // lying beside it.
    ASSERT_EQ(Run("test.p01 -K"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);
    EXPECT_FALSE(test::Exists("test.cor"));  // -K: the report and the correction go
    EXPECT_FALSE(test::Exists("test.err"));
}

TEST_F(Correction, ContinuationFilesInSmallPieces) {
    Transfer(20000, {1, 2, 3, 150, 160, 300, 301, 302});
    ASSERT_EQ(Answer(" -S 1"), CNV_OK);  // one line pair a file
    for (const char* f : {"TEST.COR", "TEST.C01", "TEST.C07"})
        EXPECT_TRUE(test::Exists((root_ / "send" / f).string())) << f;
    EXPECT_FALSE(test::Exists((root_ / "send" / "TEST.C08").string()));
    // Every file repeats the head and names the first.
    const std::vector<std::string> c07 = Lines(ReadFile((root_ / "send" / "TEST.C07").string()));
    EXPECT_EQ(c07[0], " go_text. TEST.COR");
    EXPECT_EQ(c07[2], " P03:");
    for (const char* f : {"test.cor", "test.c01", "test.c03", "test.c07"}) Carry(f, "send", "recv");

    // c02 is missing: c03 still counts; c04 to c06 missing too, but c07 is near enough.
    EXPECT_EQ(Run("test.cor"), CNV_CORRECTION_INCOMPLETE);
    EXPECT_NE(host.console.find("Correction of test.txt not successful."), std::string::npos);
    METAINDEX index;
    {
        ConvStream meta;
        ASSERT_TRUE(meta.Open("test.7mf", ConvStream::Mode::Read, false));
        ASSERT_EQ(Engine().ReadIndex(meta, index), 0);
    }
    EXPECT_EQ(index.MissingCount, 4u);
    EXPECT_TRUE(index.IsMissing(3));                       // in c02
    EXPECT_FALSE(index.IsMissing(150));                    // in c03
    EXPECT_FALSE(index.IsMissing(302));                    // in c07
    EXPECT_EQ(Lines(ReadFile("test.err"))[3], "003 FFF");  // the report is new

    // Given by name, one continuation file is applied alone.
    for (const char* f : {"test.c02", "test.c04", "test.c05", "test.c06"}) Carry(f, "send", "recv");
    EXPECT_EQ(Run("test.c02"), CNV_CORRECTION_INCOMPLETE);
    EXPECT_EQ(Run("test.cor -Y"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);
}

TEST_F(Correction, FiveMissingContinuationsEndTheSeries) {
    Transfer(20000, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_EQ(Answer(" -S 1"), CNV_OK);
    Carry("test.cor", "send", "recv");
    Carry("test.c01", "send", "recv");
    Carry("test.c07", "send", "recv");  // c02 to c06 missing
    EXPECT_EQ(Run("test.cor"), CNV_CORRECTION_INCOMPLETE);
    METAINDEX index;
    ConvStream meta;
    ASSERT_TRUE(meta.Open("test.7mf", ConvStream::Mode::Read, false));
    ASSERT_EQ(Engine().ReadIndex(meta, index), 0);
    EXPECT_EQ(index.MissingCount, 6u);
    EXPECT_TRUE(index.IsMissing(8));  // c07 was not looked at
}

TEST_F(Correction, GuardsOfTheCorrectionFile) {
    Transfer(20000, {40});
    ASSERT_EQ(Answer(), CNV_OK);
    const std::string cor = ReadFile((root_ / "send" / "TEST.COR").string());

    // Without its CRC line the file is refused unless -F is given.
    std::string noCrc = cor;
    noCrc.erase(noCrc.find("CRC "), 10);
    WriteFile("TEST.COR", noCrc);
    EXPECT_EQ(Run("test.cor"), CNV_INVALID);
    EXPECT_EQ(host.LastStatus(), "Corrupted File");
    EXPECT_NE(host.console.find("with the '-F' option (force usage)."), std::string::npos);

    // A changed CRC.
    std::string badCrc = cor;
    // Swaps the first character after "CRC " for a different digit, so the value changes whatever
    // it was.
    badCrc[badCrc.find("CRC ") + 4] = badCrc[badCrc.find("CRC ") + 4] == '0' ? '1' : '0';
    WriteFile("TEST.COR", badCrc);
    EXPECT_EQ(Run("test.cor"), CNV_INVALID);
    EXPECT_EQ(host.LastStatus(), "'test.cor' is corrupted. Break.");

    // Another time stamp: refused unless -F.
    std::string stamp = cor;
    stamp.replace(stamp.find("[2E8B5C2E]"), 10, "[2E8B5C30]");
    WriteFile("TEST.COR", stamp);
    TConverterWindow& e = Engine();
    // The edited stamp makes the old CRC wrong. With 0 as its last argument the call writes a
    // fitting one, so the run gets as far as comparing stamps.
    e.CrcReportFile("test.cor", "7P", " P00:\n", 0);
    EXPECT_EQ(Run("test.cor"), CNV_TIMESTAMP_DIFFERS);
    EXPECT_NE(
        host.console.find("\aWARNING! The timestamps in the metafile and the correction file\n"
                          "'test.cor' differ!\n"),
        std::string::npos);
    EXPECT_EQ(Run("test.cor -F"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);
}

TEST_F(Correction, CorrectionOfAnotherFileChangesNothing) {
    Transfer(20000, {40});
    ASSERT_EQ(Answer(), CNV_OK);
    const auto crafter = Crafter();
    const std::string cor = ReadFile((root_ / "send" / "TEST.COR").string());

    // The same name with another length: nothing is written, the report is made again.
    std::string longer = cor;
    longer.replace(longer.find(" 20000 "), 7, " 20001 ");
    WriteFile("TEST.COR", longer);
    crafter->CrcReportFile("test.cor", "7P", " P00:\n", 0);
    const std::string before = ReadFile("test.7mf");
    ASSERT_TRUE(platform::RemoveFile("test.err"));
    EXPECT_EQ(Run("test.cor"), CNV_CORRECTION_INCOMPLETE);
    EXPECT_NE(host.console.find("\a\nCorrection file 'test.cor' and metafile 'test.7mf' do not "
                                "relate\n to the same original file!\n"),
              std::string::npos);
    EXPECT_EQ(ReadFile("test.7mf"), before);
    EXPECT_TRUE(test::Exists("test.err"));

    // Another name: its metafile is not here.
    std::string other = cor;
    other.replace(other.find("TEST.TXT"), 8, "OTHER.TX");
    WriteFile("TEST.COR", other);
    crafter->CrcReportFile("test.cor", "7P", " P00:\n", 0);
    EXPECT_EQ(Run("test.cor"), CNV_NOT_FOUND);
    EXPECT_NE(host.console.find("'other.7mf': Can't open. Break."), std::string::npos);
    EXPECT_EQ(ReadFile("test.7mf"), before);
}

TEST_F(Correction, ANameWithAPathCorrectsOnlyTheMetafileHere) {
    Transfer(20000, {40});
    ASSERT_EQ(Answer(), CNV_OK);
    std::string cor = ReadFile((root_ / "send" / "TEST.COR").string());
    cor.replace(cor.find("TEST.TXT"), 8, "../TEST.TXT");
    WriteFile("TEST.COR", cor);
    Crafter()->CrcReportFile("test.cor", "7P", " P00:\n", 0);
    // A metafile one folder up that the name points at.
    fs::copy_file(platform::MapPath("TEST.7MF"), root_ / "TEST.7MF");
    const std::string decoy = ReadFile((root_ / "TEST.7MF").string());
    ASSERT_EQ(Run("test.cor"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);
    EXPECT_EQ(ReadFile((root_ / "TEST.7MF").string()), decoy);
    EXPECT_FALSE(fs::exists(root_ / "TEST.TXT"));
    EXPECT_FALSE(fs::exists(root_ / "test.txt"));
}

TEST_F(Correction, FromAPartFileThatCameAgain) {
    Transfer(20000, {150, 151});
    fs::copy_file(platform::MapPath((root_ / "send" / "TEST.P02").string()),
                  root_ / "recv" / "AGAIN.P05");
    ASSERT_EQ(Run("again.p05 -C"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);
    EXPECT_EQ(StampOf("test.txt"), kStamp);
}

TEST_F(Correction, FailedWriteLeavesTheMetafileAsItWas) {
    Transfer(20000, {40, 41});
    ASSERT_EQ(Answer(), CNV_OK);
    Carry("test.cor", "send", "recv");
    const std::string before = ReadFile("test.7mf");
    ConvStream::FailWritesForTesting("test.7mf");
    const int result = Run("test.cor");
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(result, CNV_ERROR);
    EXPECT_EQ(host.console.find("Correction successful!"), std::string::npos);
    EXPECT_EQ(ReadFile("test.7mf"), before);  // not cut, still indexed
    EXPECT_FALSE(test::Exists("test.txt"));
    EXPECT_EQ(Run("test.cor"), CNV_OK);  // and usable again
    EXPECT_EQ(ReadFile("test.txt"), original_);
}

TEST_F(Correction, RefusedOverwriteKeepsTheIndex) {
    Transfer(20000, {40});
    ASSERT_EQ(Answer(), CNV_OK);
    Carry("test.cor", "send", "recv");
    // A file of the receiver's own under the name the corrected file would get, which brings up
    // the overwrite question.
    WriteFile("TEST.TXT", "mine");
    const std::string before = ReadFile("test.7mf");
    host.answers = {false};
    Run("test.cor");
    EXPECT_TRUE(engine->EndedAtOnce());
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
    EXPECT_EQ(ReadFile("test.txt"), "mine");
    // Compares the size only: this notices a metafile that was cut, not one whose bytes changed.
    EXPECT_EQ(ReadFile("test.7mf").size(), before.size());
}

TEST_F(Correction, ADeclinedRunLeavesNoMetafileItMade) {
    Transfer(20000, {40});
    ASSERT_EQ(Answer(), CNV_OK);
    Carry("test.cor", "send", "recv");
    WriteFile("TEST.TXT", "mine");
    // Decoded and corrected in one run: the metafile is this run's, and the parts it came
    // from are still there for another go.
    fs::remove(platform::MapPath("test.7mf"));
    host.answers = {false};
    Run("test.p01");
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
    EXPECT_FALSE(test::Exists("test.7mf"));
    host.answers = {true};
    ASSERT_EQ(Run("test.p01"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);

    // With -K the parts went once the decoding was incomplete: the metafile holds the
    // only copy of what came, and it stays.
    WriteFile("TEST.TXT", "mine");
    host.answers = {false};
    Run("test.p01 -K");
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
    EXPECT_FALSE(test::Exists("test.p01"));
    EXPECT_TRUE(test::Exists("test.7mf"));
    host.answers = {true};
    ASSERT_EQ(Run("test.cor"), CNV_OK);
    EXPECT_EQ(ReadFile("test.txt"), original_);
}

TEST_F(Correction, ReportsTheSenderRefuses) {
    At("send");
    WriteFile("orig.bin", RandomBytes(1000));
    METAINDEX index;
    index.Name = "orig.bin";
    index.LongName = "orig.bin";
    index.Length = 1000;
    index.LinesPerPart = 17;
    index.SetMissing(3);
    const auto crafter = Crafter();
    TConverterWindow& e = *crafter;
    e.WriteErrorReport(index, 1);

    const std::string report = ReadFile("orig.err");
    EXPECT_EQ(Run("orig.err"), CNV_OK);

    std::string sizes = report;
    sizes.replace(sizes.find(" 1000"), 5, " 1001");
    WriteFile(platform::MapPath("ORIG.ERR"), sizes);
    e.CrcReportFile("orig.err", "7P", "00\n", 0);
    EXPECT_EQ(Run("orig.err"), CNV_SIZE_DIFFERS);
    EXPECT_EQ(host.LastStatus(),
              "\aFilesize in error report differs from the original file!\nBreak.\n");

    // A report naming a path: only the plain name in this folder is read.
    std::string path = report;
    path.replace(path.find("ORIG.BIN"), 8, "/etc/passwd");
    WriteFile(platform::MapPath("ORIG.ERR"), path);
    e.CrcReportFile("orig.err", "7P", "00\n", 0);
    EXPECT_EQ(Run("orig.err"), CNV_NOT_FOUND);
    EXPECT_EQ(host.LastStatus(), "'passwd' not found. Break.");

    // A short "7PLUS " line before the report's own is read with bounds.
    WriteFile(platform::MapPath("ORIG.ERR"), "7PLUS x\r\n" + report);
    EXPECT_EQ(Run("orig.err"), CNV_INVALID);
    EXPECT_EQ(host.LastStatus(), "'orig.err': invalid error report. Break.");

    WriteFile(platform::MapPath("ORIG.ERR"), " go_text. ORIG.ERR\r\nno report here\r\n");
    EXPECT_EQ(Run("orig.err"), CNV_INVALID);
    EXPECT_EQ(host.LastStatus(), "Can't calculate CRC!!");

    // Damaged in the mail (its last FFF, time stamp and CRC line lost): the list ends
    // with the data, a line past the end of the original is skipped, and the file is
    // complete.
    WriteFile(platform::MapPath("ORIG.ERR"),
              "7PLUS error report: ORIG.BIN 011 1000\r\n01\r\n003 004 FFF\r\n09\r\n"
              "000 FFF\r\n01\r\n005\r\n00\r\n");
    EXPECT_EQ(Run("orig.err"), CNV_OK);
    const std::vector<std::string> cor = Lines(ReadFile("orig.cor"));
    ASSERT_EQ(cor.size(), 15u);
    EXPECT_EQ(cor[2], " P01:");
    EXPECT_EQ(cor[5], " L004:");
    EXPECT_EQ(cor[7], " P01:");
    EXPECT_EQ(cor[8], " L005:");
    EXPECT_EQ(cor[10], " L000:");
    EXPECT_EQ(cor[12], " P00:");
    EXPECT_EQ(Engine().CrcReportFile("orig.cor", "7PLUS corr", " P00:\n", 1), 0);
}

TEST_F(Correction, AnOriginalNamedLikeTheCorrectionFileIsNeverWritten) {
    Transfer(20000, {16});
    // The report is carried by hand and not through Answer, because test.cor has to exist before
    // the run.
    Carry("test.err", "recv", "send");
    At("send");
    fs::copy_file("test.txt", "test.cor");
    // The second name makes test.cor the original to read, while the correction to be written
    // would have the same name.
    EXPECT_EQ(Run("test.err test.cor"), CNV_ERROR);
    EXPECT_EQ(host.LastAction(), texts::kWriteErrorBreak);
    EXPECT_EQ(ReadFile("test.cor"), original_);
}

TEST_F(Correction, TooManyCorrectionFilesEndTheRun) {
    At("send");
    WriteFile("many.bin", RandomBytes(300 * 62));
    METAINDEX index;
    index.Name = "many.bin";
    index.LongName = "many.bin";
    index.Length = 300 * 62;
    index.LinesPerPart = 300;
    for (std::uint32_t g = 0; g < 300; ++g) index.SetMissing(g);
    Engine().WriteErrorReport(index, 1);
    EXPECT_EQ(Run("many.err -S 1"), CNV_TOO_MANY_PARTS);
    EXPECT_TRUE(test::Exists("many.cff"));
    EXPECT_EQ(Engine().CrcReportFile("many.cff", "7PLUS corr", " P00:\n", 1), 0);
    // A limit no line pair fits still puts one pair in every file.
    EXPECT_EQ(Lines(ReadFile("many.c10")).size(), 8u);

    // A computed limit of 0 or less is the default 9940: 300 pairs take three files.
    for (const char* options : {"", " -S 0", " -S -3", " -SB 100"}) {
        for (const auto& file : platform::FindFiles("many.c??"))
            ASSERT_TRUE(platform::RemoveFile(file));
        ASSERT_TRUE(platform::RemoveFile("many.cor"));
        EXPECT_EQ(Run(std::string("many.err") + options), CNV_OK) << options;
        EXPECT_TRUE(test::Exists("many.c02")) << options;
        EXPECT_FALSE(test::Exists("many.c03")) << options;
    }
}

}  // namespace
}  // namespace qim
