/*
 * Feeds the encoder inputs of chosen lengths and compares the part files, messages and return
 * codes with fixed expectations. Tests go through Run with a command line, apart from two that
 * call the engine directly, and read the parts back through ReadPart or as raw text. Lengths are
 * picked around 62 bytes to a data line and 138 lines to a default part: 8556 bytes fill one part,
 * 8557 need two. File names are relative to the current folder, so leftovers of one run can affect
 * the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <set>

#include "sevenplus/converter_texts.h"
#include "tests/sevenplus/converter_fixture.h"

namespace qim {
namespace {

using test::ConverterTest;
using test::Lines;
using test::RandomBytes;
using test::ReadFile;
using test::WriteFile;

class Encoder : public ConverterTest {
  protected:
    static std::set<std::string> FolderListing() {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            names.insert(entry.path().filename().string());
        return names;
    }
    struct Part {
        std::string header;
        int dataLines = 0;
        std::string footer;
    };
    // Counts what stands between the start and stop line, so top texts and an end line stay out.
    // Without a stop line, footer stays empty and the count runs to the end of the file. Two parts
    // in one file would add up their counts but keep the last header.
    static Part ReadPart(const std::string& path) {
        Part part;
        bool inside = false;
        for (const std::string& line : Lines(ReadFile(path))) {
            if (line.rfind(" go_7+.", 0) == 0) {
                part.header = line;
                inside = true;
            } else if (line.rfind(" stop_7+.", 0) == 0) {
                part.footer = line;
                inside = false;
            } else if (inside) {
                ++part.dataLines;
            }
        }
        return part;
    }
};

// Lines are the length divided by 62, rounded up. With -SP 3, 1000 bytes give 17 lines and 17 / 3
// rounds up to 6 a part: 6, 6, 5. With -SB 5000, 5000 / 71 = 70 lines fit, less 2 for header and
// footer, so 68 (hex 044) and 146 = 68 + 68 + 10.
TEST_F(Encoder, PartSizesFollowTheBlockValue) {
    const struct {
        std::size_t length;
        std::string options;
        std::vector<int> linesPerFile;
        std::string linesPerPart;
    } cases[] = {
        {8556, "", {138}, "08A"},
        {8557, "", {138, 1}, "08A"},
        {1000, " -SP 3", {6, 6, 5}, "006"},
        {100000, " -S", {512, 512, 512, 77}, "200"},
        {100000, " -SP", {512, 512, 512, 77}, "200"},
        {1000, " -S 20", {17}, "011"},  // a block beyond the file: one part
        {5000, " -S 20", {20, 20, 20, 20, 1}, "014"},
        {9000, " -SB 5000", {68, 68, 10}, "044"},
        {62, "", {1}, "001"},
        {1, "", {1}, "001"},
    };
    for (const auto& c : cases) {
        // A folder for each case: data.p02 left by the 8557 case would trip the check for a
        // surplus part in the one-part cases after it.
        test::TempDir folder;
        WriteFile("data.bin", RandomBytes(c.length));
        ASSERT_EQ(Run("data.bin" + c.options), CNV_OK) << c.length << c.options;
        const std::size_t parts = c.linesPerFile.size();
        for (std::size_t i = 0; i < parts; ++i) {
            const std::string name =
                parts == 1 ? "data.7pl" : Format("data.p%02x", static_cast<int>(i + 1));
            const Part part = ReadPart(name);
            EXPECT_EQ(part.dataLines, c.linesPerFile[i]) << c.length << c.options << " " << name;
            EXPECT_EQ(part.header.substr(45, 3), c.linesPerPart) << c.length << c.options;
            // This field counts 64 for a data line, not the 62 input bytes it carries: 138 * 64 =
            // hex 2280. It shrinks with a short last part, while the lines-per-part field stays
            // the same in all parts.
            EXPECT_EQ(part.header.substr(40, 4), Format("%04X", c.linesPerFile[i] * 64));
            EXPECT_EQ(part.header.substr(8, 10),
                      Format("%03d of %03d", static_cast<int>(i + 1), static_cast<int>(parts)));
        }
        EXPECT_FALSE(test::Exists(Format("data.p%02x", static_cast<int>(parts + 1))));
        // Bare -S also ends up at 512 lines but without this status, so the message belongs to -SP
        // without a number.
        EXPECT_EQ(host.SawStatus(texts::kBlocksizeLimited), c.options == " -SP");
    }
}

TEST_F(Encoder, TheDefaultBlockOfExactly138Lines) {
    WriteFile("test.txt", RandomBytes(8556));
    ASSERT_EQ(Run("test.txt"), CNV_OK);
    EXPECT_EQ(ReadPart("test.7pl").header.substr(19, 29), "TEST.TXT     0008556 2280 08A");
    EXPECT_EQ(host.action,
              (std::vector<std::string>{"'test.7pl': Writing.\r", texts::kEncodingSuccessful}));
    EXPECT_EQ(host.mainFile, (std::vector<std::string>{"test.txt"}));

    WriteFile("test.txt", RandomBytes(8557));
    ASSERT_EQ(Run("test.txt -Y"), CNV_OK);
    EXPECT_EQ(ReadPart("test.p02").header.substr(40, 4), "0040");
    EXPECT_EQ(ReadPart("test.p02").footer.substr(0, 25), " stop_7+. (TEST.P02/02) [");
    EXPECT_TRUE(host.SawAction("'test.p02': Writing part 002 of 002."));
}

TEST_F(Encoder, TooManyPartsWritesNothing) {
    // 256 lines at one line a part need 256 parts, one over the limit. 15810 = 255 * 62 below is
    // the largest input that fits, and its last part ends in pff because the suffix is hex.
    WriteFile("big.bin", RandomBytes(15872));
    WriteFile("7plus.fls", "old");
    EXPECT_EQ(Run("big.bin -S 1 -#"), CNV_TOO_MANY_PARTS);
    EXPECT_TRUE(host.SawStatus("Not more than 255 parts allowed."));
    EXPECT_FALSE(test::Exists("big.p01"));
    EXPECT_FALSE(test::Exists("7plus.fls"));  // gone even though the run failed
    // One line less fits exactly 255 parts.
    WriteFile("big.bin", RandomBytes(15810));
    EXPECT_EQ(Run("big.bin -S 1"), CNV_OK);
    EXPECT_TRUE(test::Exists("big.pff"));
}

TEST_F(Encoder, OnePartAgainWithMinusR) {
    WriteFile("three.bin", RandomBytes(3 * 8556 - 100));
    ASSERT_EQ(Run("three.bin"), CNV_OK);
    const std::string full = ReadFile("three.p03");
    ASSERT_TRUE(test::Exists("three.p03"));
    // Asserted, because a part left over from the full run would let the comparison below pass
    // without -R having written anything.
    ASSERT_EQ(::unlink(platform::MapPath("three.p03").c_str()), 0);
    ::unlink(platform::MapPath("three.p01").c_str());
    ASSERT_EQ(Run("three.bin -R 3"), CNV_OK);
    EXPECT_EQ(ReadFile("three.p03"), full);
    EXPECT_FALSE(test::Exists("three.p01"));

    EXPECT_EQ(Run("three.bin -R 4"), CNV_ERROR);
    EXPECT_EQ(host.LastStatus(), "7Can't encode part 4 of 3... You're pulling my leg!");
    EXPECT_EQ(Run("three.bin -R -1"), CNV_ERROR);
}

TEST_F(Encoder, FileListForTheLister) {
    WriteFile("myfile.zip", RandomBytes(20000));
    ASSERT_EQ(Run("myfile.zip -#"), CNV_OK);
    EXPECT_EQ(ReadFile("7plus.fls"), "3 MYFILE\r\n");
    ASSERT_EQ(Run("myfile.zip -# -R 2 -Y"), CNV_OK);
    EXPECT_EQ(ReadFile("7plus.fls"), "3 MYFILE\r\n");  // still all parts
}

TEST_F(Encoder, NamesAreCutAndCleaned) {
    const struct {
        std::string file, base, header;
    } cases[] = {
        {"my file.tar.gz", "myfile", "MYFILE.GZ"},
        {"README", "readme", "README"},
        {"averylongname.text", "averylon", "AVERYLON.TEX"},
        {"Big+Name.~T~", "bigname", "BIGNAME.T"},
    };
    for (const auto& c : cases) {
        test::TempDir folder;
        WriteFile(c.file, "content");
        // A name with a blank cannot stand on the command line: call the encoder itself.
        TConverterWindow& e = Engine();
        ASSERT_EQ(e.Encode(c.file, kDefaultBlock, std::nullopt, 0, std::nullopt), CNV_OK) << c.file;
        EXPECT_EQ(ReadPart(c.base + ".7pl").header.substr(19, 12),
                  Format("%-12s", c.header.c_str()));
        EXPECT_EQ(e.Name, c.base);
    }
}

TEST_F(Encoder, TopAndBottomTextsAndTheEndLine) {
    // %p and %q give plain decimals, %P two digits. The unknown code %x and the percent sign at
    // the end of the line come through as they are.
    WriteFile("tb.txt",
              "@@TOP\r\nPart %p of %q: %n\r\n%O %o %N %P%Q %% %x 100%\r\n@@BOTTOM\r\nbye %n%n\r\n");
    WriteFile("myfile", RandomBytes(20000));
    ASSERT_EQ(Run("myfile -TB tb.txt -T //EX"), CNV_OK);
    const std::vector<std::string> lines = Lines(ReadFile("myfile.p02"));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Part 2 of 3: myfile.p02");
    // The character right behind a code is plain, so %P%Q leaves the second code.
    EXPECT_EQ(lines[1], "MYFILE myfile MYFILE.P02 02%Q % %x 100%");
    EXPECT_EQ(lines[2].substr(0, 7), " go_7+.");
    EXPECT_EQ(lines[lines.size() - 2], "bye myfile.p02%n");  // a code right behind a code stays
    EXPECT_EQ(lines.back(), "//EX");
    EXPECT_EQ(ReadFile("myfile.p02").substr(0, 25), "Part 2 of 3: myfile.p02\r\n");

    // No file: the console says so and the parts come without texts.
    ASSERT_EQ(Run("myfile -TB none.txt -Y"), CNV_OK);
    EXPECT_EQ(host.console, "\a\n'none.txt': Can't open. Break.\n");
    EXPECT_EQ(Lines(ReadFile("myfile.p01"))[0].substr(0, 7), " go_7+.");
}

TEST_F(Encoder, TopBottomFileSections) {
    TConverterWindow& e = Engine();
    std::string top, bottom;
    WriteFile("long.txt", "@@top\r\n" + std::string(300, 'a') + "\r\n@@BOTTOM\r\nb\r\n");
    ASSERT_EQ(e.ReadTopBottom("long.txt", top, bottom), 0);
    EXPECT_EQ(top, std::string(254, 'a') + "\n");  // 255 kept, the last one a line end
    EXPECT_EQ(bottom, "b\n");
    // top and bottom still hold the texts of the previous call, so this also shows that a section
    // the file lacks is cleared, not left as it was.
    WriteFile("cut.txt", "@@TOP\nonly the top\n");
    ASSERT_EQ(e.ReadTopBottom("cut.txt", top, bottom), 0);
    EXPECT_EQ(top, "only the top\n");
    EXPECT_EQ(bottom, "");
    WriteFile("none.txt", "no marker\n@@BOTTOM\nb\n");
    ASSERT_EQ(e.ReadTopBottom("none.txt", top, bottom), 0);
    EXPECT_EQ(top, "");
    EXPECT_EQ(bottom, "b\n");
    EXPECT_EQ(e.ReadTopBottom("absent.txt", top, bottom), CNV_NOT_FOUND);
}

TEST_F(Encoder, CrLineEndsWithMinusP) {
    // 200 / 62 rounds up to 4 data lines. A part line has 69 characters before its line end: 70
    // with a lone CR, and with CR LF the 71 that -SB divides by.
    WriteFile("cr.bin", RandomBytes(200));
    ASSERT_EQ(Run("cr.bin -P -T END"), CNV_OK);
    const std::string text = ReadFile("cr.7pl");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.size(), 6u * 70 + 4);  // header, 4 lines, footer, "END", each with CR
    EXPECT_EQ(text.substr(text.size() - 4), "END\r");
}

TEST_F(Encoder, EmptyAndMissingInputs) {
    WriteFile("empty.bin", "");
    EXPECT_EQ(Run("empty.bin"), CNV_ERROR);
    EXPECT_EQ(host.LastStatus(), "'empty.bin' is empty. Break.");
    EXPECT_FALSE(test::Exists("empty.7pl"));
    EXPECT_EQ(Run("nothing.bin"), CNV_NOT_FOUND);
    EXPECT_EQ(host.LastStatus(), "'nothing.bin' not found. Break.");
}

TEST_F(Encoder, OnlyAPlainFileIsAnInput) {
    std::filesystem::create_directory("some.dir");
    // Opening a pipe for reading normally waits for a writer, so the input's kind has to be known
    // before it is opened, or the run would hang here.
    ASSERT_EQ(::mkfifo("pipe.bin", 0600), 0);
    const auto before = FolderListing();
    for (const std::string name : {"some.dir", ".", "pipe.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Run(name), CNV_NOT_FOUND);
        EXPECT_EQ(host.LastStatus(), "'" + name + "' is a folder or device, not a file. Break.");
        EXPECT_FALSE(host.SawAction(texts::kEncodingSuccessful));
        EXPECT_EQ(FolderListing(), before);
    }
}

TEST_F(Encoder, ThePartItIsReadingIsNeverWritten) {
    // file.p02 is cut into file.p01 and file.p02: the second part is the input itself.
    struct Case {
        const char* options;
        std::deque<bool> answers;
    };
    for (const Case& c : {Case{" -Y", {}}, Case{"", {true, true}}}) {
        SCOPED_TRACE(c.options);
        const std::string original = RandomBytes(30000);
        WriteFile("file.p02", original);
        // The first round leaves its part one behind; in the second round, without -Y, that file
        // would raise an overwrite question of its own.
        std::filesystem::remove(platform::MapPath("FILE.P01"));
        host.answers = c.answers;
        EXPECT_EQ(Run(std::string("file.p02") + c.options), CNV_ERROR);
        EXPECT_EQ(host.LastAction(), texts::kWriteErrorBreak);
        // The refusal comes before the overwrite question, so the two Yes answers are not drawn
        // on.
        EXPECT_TRUE(host.questions.empty());
        EXPECT_FALSE(host.SawAction(texts::kEncodingSuccessful));
        EXPECT_EQ(ReadFile("file.p02"), original);
    }
}

TEST_F(Encoder, TinyBlocksTakeOneLineAPart) {
    WriteFile("t.bin", RandomBytes(300));
    ASSERT_EQ(Run("t.bin -SB 100"), CNV_OK);  // (100 / 71 - 2) * 62 is below one line
    EXPECT_EQ(ReadPart("t.p05").dataLines, 1);
    EXPECT_FALSE(test::Exists("t.p06"));
}

TEST_F(Encoder, OverwriteQuestionForExistingParts) {
    WriteFile("q.bin", RandomBytes(100));
    ASSERT_EQ(Run("q.bin"), CNV_OK);
    host.answers = {false};
    // A declined overwrite shows in EndedAtOnce and the requested exit code, so these are checked
    // and not what Run returns.
    Run("q.bin");
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(engine->EndedAtOnce());
    EXPECT_EQ(engine->RequestedExit(), CNV_EXIT_DECLINED);
    EXPECT_FALSE(host.SawAction(texts::kEncodingSuccessful));
}

TEST_F(Encoder, WriteFailureBreaks) {
    WriteFile("w.bin", RandomBytes(20000));
    // 20000 bytes make three parts and the fault hits the second by name. Part one is complete by
    // then, and the failed run does not take it back.
    ConvStream::FailWritesForTesting("w.p02");
    EXPECT_EQ(Run("w.bin"), CNV_ERROR);
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(host.LastAction(), texts::kWriteErrorBreak);
    EXPECT_TRUE(test::Exists("w.p01"));
}

}  // namespace
}  // namespace qim
