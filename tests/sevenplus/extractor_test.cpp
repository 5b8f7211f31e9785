/*
 * Builds mails out of encoder parts, error reports and hand-written blocks, runs the extractor
 * over them and compares the resulting files byte for byte. The last tests join error reports and
 * check the merged lists and the refusals. PartsOf works in a subfolder so that its parts do not
 * already lie where the extractor will write. Extracted parts are written under a temporary name
 * first, which is why write faults are armed on that name.
 */
#include <gtest/gtest.h>

#include <filesystem>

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

class Extractor : public ConverterTest {
  protected:
    // Parts of `name` made in a folder of their own, as mail texts.
    std::vector<std::string> PartsOf(const std::string& name, std::size_t length,
                                     const std::string& options = "") {
        const fs::path here = fs::current_path();
        // The folder outlives the call, so a second call in the same test would return the first
        // call's parts too.
        fs::create_directories("made");
        fs::current_path("made");
        WriteFile(name, RandomBytes(length));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that has to return one. After a failed run the folder is still changed
        // back below.
        EXPECT_EQ(Run(name + options), CNV_OK);
        std::vector<std::string> texts;
        // A single part is named .7pl, several are .p01 and up, so one of the two searches finds
        // nothing. Callers index the result by part number and thus rely on FindFiles giving the
        // names in order.
        for (const auto& file : platform::FindFiles("*.7PL")) texts.push_back(ReadFile(file));
        for (const auto& file : platform::FindFiles("*.P??")) texts.push_back(ReadFile(file));
        fs::current_path(here);
        return texts;
    }
    // Name, length and block are fixed, so two such reports differ in their lines and stamp alone
    // and can be joined. 20000 bytes are 323 lines, in parts 1 to 3.
    METAINDEX Index(std::initializer_list<std::uint32_t> missing, std::uint32_t stamp = 0) {
        METAINDEX index;
        index.Name = "test.txt";
        index.LongName = "test.txt";
        index.Length = 20000;
        index.LinesPerPart = 138;
        index.FileTime = stamp;
        for (std::uint32_t g : missing) index.SetMissing(g);
        return index;
    }
    // An error report as the decoder writes it, under `file`.
    void Report(const std::string& file, METAINDEX index) {
        // The engine names the report after index.Name, not after the wanted file. Renaming it at
        // once lets a test hold several reports on the same original.
        const auto crafter = Crafter();
        crafter->WriteErrorReport(index, 1);
        fs::rename(platform::MapPath(StripExtension(index.Name) + ".err"), file);
    }
};

TEST_F(Extractor, PartsReportsAndCorrectionsOutOfAMail) {
    const std::vector<std::string> parts = PartsOf("name.zip", 20000);
    ASSERT_EQ(parts.size(), 3u);
    Report("r1.err", Index({3}));
    Report("r2.err", Index({4}));
    const std::string cor =
        " go_text. NAME.COR\r\n7PLUS correction: NAME.ZIP 20000 08A\r\n P00:\r\nCRC 0000\r\n"
        " stop_text.\r\n";
    // Prose separates the first two parts, while the third follows the second directly, so a start
    // line right behind a stop line is covered too.
    std::string mail = "From: QQ1ZZZ\r\nSubject: name.zip\r\n\r\nHere it comes.\r\n" + parts[0] +
                       "73 de somebody\r\n\r\n" + parts[1] + parts[2] + "\r\nand the report:\r\n" +
                       ReadFile("r1.err") + cor + "one more report\r\n" + ReadFile("r2.err");
    WriteFile("mail.txt", mail);
    ASSERT_EQ(Run("mail.txt -X"), CNV_OK);
    EXPECT_EQ(host.status.front(), "File Extractor");
    EXPECT_EQ(host.action.front(), "Scanning 'mail.txt' for 7PLUS-files.");
    EXPECT_EQ(host.LastAction(), "All Done!");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadFile(Format("name.p%02x", i + 1)), parts[static_cast<std::size_t>(i)]);
    EXPECT_EQ(ReadFile("test.err"), ReadFile("r1.err"));
    EXPECT_EQ(ReadFile("test.e01"), ReadFile("r2.err"));  // a second report: numbered
    EXPECT_EQ(ReadFile("name.cor"), cor);
    // Counts: bytes on disk and lines of each text.
    EXPECT_NE(host.console.find(Format("%6lu %5d\n", static_cast<unsigned long>(parts[0].size()),
                                       static_cast<int>(Lines(parts[0]).size()))),
              std::string::npos);
    // What the mail holds is ready for the decoder.
    fs::remove_all("made");
    ASSERT_EQ(Run("name.p01"), CNV_OK);
    EXPECT_EQ(ReadFile("name.zip").size(), 20000u);
}

TEST_F(Extractor, StartLinesThatLostTheirBlankAndPartsWithoutEnd) {
    const std::vector<std::string> one = PartsOf("single.bin", 500);
    ASSERT_EQ(one.size(), 1u);
    std::string part = one[0].substr(1);  // "go_7+. 001 of 001 ..."
    const std::string withoutEnd = part.substr(0, part.find(" stop_7+."));
    WriteFile("mail.txt", "text\r\n" + withoutEnd + "more prose\r\n");
    ASSERT_EQ(Run("mail.txt -X"), CNV_OK);
    const std::string extracted = ReadFile("single.7pl");
    EXPECT_EQ(extracted.substr(0, 4), " go_");
    EXPECT_EQ(extracted, " " + withoutEnd + "more prose\r\n");  // runs to the end of the input
}

TEST_F(Extractor, InfoTextsFiltersAndNothingFound) {
    // The go_info and stop_info lines are left out of the file, unlike the start and stop lines of
    // parts and go_text blocks, which are kept.
    WriteFile("mail.txt",
              "prose\r\n go_info. readme.txt\r\nline one\r\nline two\r\n stop_info.\r\nafter\r\n");
    ASSERT_EQ(Run("mail.txt -X"), CNV_OK);
    EXPECT_EQ(ReadFile("readme.txt"), "line one\r\nline two\r\n");

    // A filter that matches nothing is no failure: the code is still CNV_OK, and the name passed
    // over is listed, padded to 12.
    EXPECT_EQ(Run("-x mail.txt zip"), CNV_OK);
    EXPECT_EQ(host.LastAction(), "No matching files found");
    EXPECT_TRUE(host.SawAction(Format("%-12s", "readme.txt")));
    WriteFile("plain.txt", "nothing here\r\n");
    EXPECT_EQ(Run("plain.txt -X"), CNV_OK);
    EXPECT_EQ(host.LastAction(), "No files found");
    EXPECT_EQ(Run("none.txt -X"), CNV_NOT_FOUND);
    EXPECT_EQ(host.console, "\a\n'none.txt': Can't open. Break.\n");
}

TEST_F(Extractor, NamesFromTheMailStayInThisFolder) {
    fs::create_directory("inner");
    fs::current_path("inner");
    WriteFile("qimbbs.ini", "[BBS]\r\n");
    // Folders are stripped at both kinds of slash, which leaves o.txt and evil.err. A leading dot,
    // a control character and a blank name yield no file. The hex escape ends before the n of
    // "name", which is no hex digit, so it is the single byte 1.
    WriteFile("mail.txt",
              " go_info. ../../o.txt\r\nx\r\n stop_info.\r\n"
              " go_info. .profile\r\nx\r\n stop_info.\r\n"
              " go_info. bad\x01name\r\nx\r\n stop_info.\r\n"
              " go_info. qimbbs.ini\r\nx\r\n stop_info.\r\n"
              " go_info. \r\nx\r\n stop_info.\r\n"
              " go_text. ..\\EVIL.ERR\r\nx\r\n stop_text.\r\n");
    ASSERT_EQ(Run("mail.txt -X -Y"), CNV_OK);
    EXPECT_EQ(ReadFile("o.txt"), "x\r\n");
    EXPECT_EQ(ReadFile("evil.err"), " go_text. ..\\EVIL.ERR\r\nx\r\n stop_text.\r\n");
    EXPECT_FALSE(test::Exists("../../O.TXT"));
    EXPECT_FALSE(test::Exists("../O.TXT"));
    EXPECT_FALSE(test::Exists(".profile"));
    EXPECT_EQ(ReadFile("qimbbs.ini"), "[BBS]\r\n");  // -Y stands for 7PLUS files only
    EXPECT_NE(host.console.find("'qimbbs.ini' exists and is no 7PLUS file. Skipped."),
              std::string::npos);
    // Counting the files also catches one written under an unforeseen name, say from the control
    // character or the blank name.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(".")) files += entry.is_regular_file();
    EXPECT_EQ(files, 4u);  // mail.txt, qimbbs.ini, o.txt, evil.err

    // Without -Y the user is asked, and a No ends the program.
    host.answers = {false};
    // o.txt exists from the first run, so the first block already raises the question. A single
    // question shows that the No stopped the run before the later blocks.
    Run("mail.txt -X");
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
}

TEST_F(Extractor, WriteFailureEndsTheProgram) {
    const std::vector<std::string> parts = PartsOf("w.bin", 30000);
    WriteFile("mail.txt", parts[0] + parts[1]);
    // The fault has to sit on the temporary name, since that is the file being written; w.p01
    // itself comes into being when the text is complete.
    ConvStream::FailWritesForTesting(TemporaryName("w.p01"));
    Run("mail.txt -X");
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(host.LastAction(), "Write Error Break.");
    EXPECT_TRUE(engine->EndedAtOnce());
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_WRITE_ERROR);
    EXPECT_FALSE(test::Exists("w.p02"));
    EXPECT_FALSE(test::Exists("w.p01"));
    EXPECT_FALSE(test::Exists(TemporaryName("w.p01")));
}

TEST_F(Extractor, AnInputOfTheOutputsNameIsReadWholeAndReplacedByAWholeFile) {
    // One part of 512 lines, in a mail saved under the very name it extracts to.
    const std::vector<std::string> parts = PartsOf("big", 512 * 62, " -S 512");
    ASSERT_EQ(parts.size(), 1u);
    // 512 data lines plus the start and stop line.
    ASSERT_EQ(Lines(parts[0]).size(), 514u);
    const std::string mail = "prose\r\n" + parts[0] + "more prose\r\n";
    WriteFile("big.7pl", mail);
    ASSERT_EQ(Run("big.7pl -X -Y"), CNV_OK);
    EXPECT_EQ(host.LastAction(), texts::kAllDone);
    EXPECT_EQ(ReadFile("big.7pl"), parts[0]);
    EXPECT_FALSE(test::Exists(TemporaryName("big.7pl")));
    ASSERT_EQ(Run("big.7pl"), CNV_OK);
    EXPECT_EQ(ReadFile("big"), ReadFile("made/big"));

    // A part that is written only halfway leaves the input as it was.
    WriteFile("big.7pl", mail);
    // The fault hits the temporary file, so the replacement is not reached and big.7pl still holds
    // the mail with its prose.
    ConvStream::FailWritesForTesting(TemporaryName("big.7pl"));
    Run("big.7pl -X -Y");
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(host.LastAction(), texts::kExtractWriteError);
    EXPECT_EQ(ReadFile("big.7pl"), mail);
}

TEST_F(Extractor, JoinOfTwoReceiversReports) {
    Report("a.err", Index({3, 5}, 0x1234));
    Report("b.err", Index({5, 7, 138 + 2}));
    ASSERT_EQ(Run("-j a.err b.err"), CNV_OK);
    EXPECT_EQ(host.LastAction(), "'b.err' has been joined to 'a.err'.\n");
    const std::vector<std::string> lines = Lines(ReadFile("a.err"));
    const std::vector<std::string> expected = {" go_text. TEST.ERR",
                                               "7PLUS error report: TEST.TXT 08A 20000",
                                               "01",
                                               "003 005 007 FFF",
                                               "02",
                                               "002 FFF",
                                               "[1234]",
                                               "00"};
    // Two lines follow the expected eight: the CRC, tested through CrcReportFile below, and
    // stop_text at index 9.
    ASSERT_EQ(lines.size(), expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected);
    EXPECT_EQ(lines[9], " stop_text.");
    EXPECT_EQ(Engine().CrcReportFile("a.err", "7PLUS error", "00\n", 1), 0);
    EXPECT_FALSE(test::Exists("7plus.tmp"));

    // The joined report is one the sender can answer.
    WriteFile("test.txt", RandomBytes(20000));
    EXPECT_EQ(Run("a.err"), CNV_OK);
    EXPECT_TRUE(test::Exists("test.cor"));
}

TEST_F(Extractor, JoinedListsBreakAfterEighteen) {
    std::vector<std::uint32_t> forty, thirtySix;
    METAINDEX a = Index({}), b = Index({}), c = Index({}), d = Index({});
    // Odd numbers go to one report and even ones to the other, so the join has to interleave them.
    // 40 numbers fill two lines of 18 and leave 024 to 027 for index 5; 36 fill both lines
    // exactly, and FFF stands there alone.
    for (std::uint32_t g = 0; g < 40; ++g) (g % 2 ? a : b).SetMissing(g);
    for (std::uint32_t g = 0; g < 36; ++g) (g % 2 ? c : d).SetMissing(g);
    Report("a.err", a);
    Report("b.err", b);
    Report("c.err", c);
    Report("d.err", d);
    ASSERT_EQ(Run("a.err -J b.err"), CNV_OK);
    ASSERT_EQ(Run("c.err -J d.err"), CNV_OK);
    const std::vector<std::string> fortyLines = Lines(ReadFile("a.err"));
    EXPECT_EQ(fortyLines[5], "024 025 026 027 FFF");
    const std::vector<std::string> thirtySixLines = Lines(ReadFile("c.err"));
    EXPECT_EQ(thirtySixLines[5], "FFF");
}

TEST_F(Extractor, JoinOfNumberedReportsAndWhatIsNotJoined) {
    Report("x.err", Index({1}));
    Report("x.e01", Index({2}));
    // x.e02 is left out, so the search for numbered reports has to get past a gap of one. Five
    // missing numbers, as before y.e06 below, end it.
    Report("x.e03", Index({3}));
    ASSERT_EQ(Run("x.err -J"), CNV_OK);
    EXPECT_EQ(Lines(ReadFile("x.err"))[3], "001 002 003 FFF");

    Report("y.err", Index({1}));
    Report("y.e06", Index({2}));  // y.e01 to y.e05 missing
    ASSERT_EQ(Run("y.err -J"), CNV_OK);
    EXPECT_EQ(Lines(ReadFile("y.err"))[3], "001 FFF");

    // Both stamps are set and differ, so the join is refused and both files keep their text; a
    // stamp of 0 on one side would pass.
    Report("s1.err", Index({1}, 0x1111));
    Report("s2.err", Index({2}, 0x2222));
    const std::string s1 = ReadFile("s1.err"), s2 = ReadFile("s2.err");
    EXPECT_EQ(Run("s1.err -J s2.err"), CNV_REPORTS_DIFFER);
    EXPECT_EQ(host.LastAction(), "The timestamps contained are different!");
    EXPECT_EQ(ReadFile("s1.err"), s1);
    EXPECT_EQ(ReadFile("s2.err"), s2);
    EXPECT_FALSE(test::Exists("7plus.tmp"));

    METAINDEX other = Index({1});
    other.Name = "other.txt";
    Report("o.err", other);
    EXPECT_EQ(Run("s1.err -J o.err"), CNV_REPORTS_DIFFER);
    EXPECT_EQ(host.LastAction(), "The two error reports do not relate to the same original file!");

    // Without a report to compare, the result is CNV_INVALID and not CNV_REPORTS_DIFFER, and
    // s1.err again stays as it was.
    WriteFile("bad.err", "no report\r\n");
    EXPECT_EQ(Run("s1.err -J bad.err"), CNV_INVALID);
    EXPECT_EQ(ReadFile("s1.err"), s1);
}

}  // namespace
}  // namespace qim
