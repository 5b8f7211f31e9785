/*
 * Checks the report text that WriteErrorReport makes from a METAINDEX and the index stored in a
 * metafile. Missing lines are numbered from 0 through the whole file; the report turns number g
 * into part g / LinesPerPart + 1 and line g % LinesPerPart, both in hex. Tests craft an index,
 * have the engine write it, then compare the text, check the CRC or read the metafile back.
 */
#include <gtest/gtest.h>

#include "sevenplus/converter_texts.h"
#include "tests/sevenplus/converter_fixture.h"

namespace qim {
namespace {

using test::ConverterTest;
using test::Lines;
using test::ReadFile;

class ErrorReport : public ConverterTest {
  protected:
    // Both names start out equal, so the report shows just one. MissingCount is the length of the
    // list: a number given twice would count twice, and bits a test sets later are not counted.
    METAINDEX Index(const std::string& name, std::uint32_t length, std::uint16_t lpp,
                    std::uint32_t stamp, std::initializer_list<std::uint32_t> missing) {
        METAINDEX index;
        index.Name = name;
        index.LongName = name;
        index.Length = length;
        index.LinesPerPart = lpp;
        index.FileTime = stamp;
        for (std::uint32_t g : missing) index.SetMissing(g);
        index.MissingCount = static_cast<std::uint32_t>(missing.size());
        return index;
    }
};

TEST_F(ErrorReport, TheWorkedExampleByteForByte) {
    TConverterWindow& e = Engine();
    METAINDEX index = Index("test.txt", 20000, 138, 0x2E8B5C2E, {16, 17, 138});
    EXPECT_EQ(e.WriteErrorReport(index, 1), 0);
    // The CRC runs from the title line through 00 and takes line ends as bare line feeds, although
    // the file has CR LF. The go_text line stays outside it.
    const std::string protectedText =
        "7PLUS error report: TEST.TXT 08A 20000\n01\n010 011 FFF\n02\n000 FFF\n[2E8B5C2E]\n00\n";
    const std::string expected =
        " go_text. TEST.ERR\r\n"
        "7PLUS error report: TEST.TXT 08A 20000\r\n"
        "01\r\n"
        "010 011 FFF\r\n"
        "02\r\n"
        "000 FFF\r\n"
        "[2E8B5C2E]\r\n"
        "00\r\n" +
        Format("CRC %04X", e.Crc(protectedText)) +
        "\r\n"
        " stop_text.\r\n";
    EXPECT_EQ(ReadFile("test.err"), expected);
    EXPECT_EQ(e.CrcReportFile("test.err", "7PLUS error", "00\n", 1), 0);
}

// FFF closes a list and is not one of the eighteen: 18 numbers fill their line and push FFF to the
// next, 19 give "012 FFF" there. With nothing missing, FFF stands without a part number.
TEST_F(ErrorReport, ListsBreakAfterEighteenNumbers) {
    const struct {
        std::vector<std::uint32_t> missing;
        std::vector<std::string> lists;
    } cases[] = {
        {{}, {"FFF"}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {"01", "000 001 002 003 004 005 006 007 008 009 00A 00B 00C 00D 00E 00F 010 011", "FFF"}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         {"01", "000 001 002 003 004 005 006 007 008 009 00A 00B 00C 00D 00E 00F 010 011",
          "012 FFF"}},
        {{5, 2 * 100 + 7}, {"01", "005 FFF", "03", "007 FFF"}},  // part 2 does not appear
    };
    for (const auto& c : cases) {
        TConverterWindow& e = Engine();
        METAINDEX index = Index("a.bin", 30000, 100, 0, {});
        // MissingCount is still 0 from Index, yet the lists come out: the report goes by the bits,
        // not by the count.
        for (std::uint32_t g : c.missing) index.SetMissing(g);
        e.WriteErrorReport(index, 1);
        const std::vector<std::string> lines = Lines(ReadFile("a.err"));
        // Six lines surround the lists, two before and four after. Asserted, since the iterators
        // below would leave the vector if there were fewer.
        ASSERT_EQ(lines.size(), 6 + c.lists.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end() - 4), c.lists);
        EXPECT_EQ(lines[lines.size() - 4], "[0]");
    }
}

TEST_F(ErrorReport, PartNumbersFromTheFullLineNumber) {
    TConverterWindow& e = Engine();
    // 70000 = 136 * 512 + 368, so part 137 (hex 89) and line hex 170. Cut to 16 bits it would be
    // 4464 and land in part 9.
    METAINDEX index = Index("big.dat", 8000000, 512, 0, {70000});
    e.WriteErrorReport(index, 1);
    const std::vector<std::string> lines = Lines(ReadFile("big.err"));
    EXPECT_EQ(lines[2], "89");
    EXPECT_EQ(lines[3], "170 FFF");
}

TEST_F(ErrorReport, LoneCarriageReturnsAndTheEndLine) {
    ASSERT_EQ(Run("-P -T //EX -VMINOR"), CNV_VERSION_MINOR);  // options of a run
    TConverterWindow& e = *engine;
    e.BuildCrcTable();
    e.BuildDecodeTable();
    e.BuildCodeTable();
    METAINDEX index = Index("p.bin", 1000, 17, 0x1234, {3});
    // A long name that differs from the short one is shown between slashes.
    index.LongName = "A Long Name.bin";
    e.WriteErrorReport(index, 1);
    const std::string text = ReadFile("p.err");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(Lines(text)[1], "7PLUS error report: P.BIN 011 /A Long Name.bin/ 1000");
    EXPECT_EQ(text.substr(text.size() - 5), "//EX\r");
    EXPECT_EQ(e.CrcReportFile("p.err", "7PLUS error", "00\n", 1), 0);
}

TEST_F(ErrorReport, RecreatedFromTheMetafileUnderTheIndexName) {
    TConverterWindow& e = Engine();
    METAINDEX index = Index("other.bin", 200, 2, 0, {1});
    {
        ConvStream meta;
        ASSERT_TRUE(meta.Open("renamed.7mf", ConvStream::Mode::Write, false));
        meta.Write(std::string(200, 'x'));
    }
    // Leaves the index in the metafile for Run to read. The report written along with it is
    // removed next, so the one found later must come from that run.
    e.WriteErrorReport(index, 0, "renamed.7mf");
    ASSERT_TRUE(platform::RemoveFile("other.err"));
    EXPECT_EQ(Run("renamed.7mf"), CNV_OK);
    EXPECT_EQ(host.status.front(), "Recreating error report");
    EXPECT_EQ(host.LastAction(), "Error report has been recreated from 'renamed.7mf'.");
    EXPECT_EQ(Lines(ReadFile("other.err"))[2], "01");

    test::WriteFile("plain.7mf", std::string(300, 'y'));
    EXPECT_EQ(Run("plain.7mf"), CNV_INVALID);
    EXPECT_EQ(host.status.back(), texts::kNoIndexInfo);
    EXPECT_EQ(host.LastAction(), "Invalid Index Info");
    EXPECT_EQ(Run("absent.7mf"), CNV_NOT_FOUND);
    EXPECT_EQ(host.console, "\a\n'absent.7mf': Can't open. Break.\n");
}

TEST_F(ErrorReport, IndexNamesThatAreNoPlainNameAreInvalid) {
    // Crafted metafiles: a name with a folder, lines-per-part 0 and 513.
    const struct {
        std::string name;
        std::uint16_t lpp;
    } cases[] = {{"../x.bin", 2}, {"x.bin", 0}, {"x.bin", 513}, {"..", 2}};
    for (const auto& c : cases) {
        TConverterWindow& e = Engine();
        METAINDEX index = Index(c.name, 100, c.lpp, 0, {0});
        test::WriteFile("c.7mf", std::string(100, 'z'));
        ConvStream meta;
        ASSERT_TRUE(meta.Open("c.7mf", ConvStream::Mode::Update, false));
        // WriteIndex stores these values as given; the refusal comes when Run reads them. 513 is
        // one above the largest block.
        e.WriteIndex(meta, index, 0);
        meta.Close();
        EXPECT_EQ(Run("c.7mf"), CNV_INVALID) << c.name << " " << c.lpp;
        EXPECT_EQ(host.LastAction(), "Invalid Index Info");
    }
}

TEST_F(ErrorReport, IndexRoundTripsAndReplacesALongerOne) {
    TConverterWindow& e = Engine();
    // 130560 is 255 parts of 512 lines, so 130559 is the last line number of the largest file.
    METAINDEX index = Index("r.bin", 130560u * 62u, 512, 7, {0, 1, 2, 100, 130559});
    for (std::uint32_t g = 1000; g < 3000; ++g) index.SetMissing(g);
    index.MissingCount = index.CountMissing();
    test::WriteFile("r.7mf", "");
    {
        ConvStream meta;
        ASSERT_TRUE(meta.Open("r.7mf", ConvStream::Mode::Update, false));
        e.WriteIndex(meta, index, 0);
    }
    METAINDEX back;
    ConvStream meta;
    ASSERT_TRUE(meta.Open("r.7mf", ConvStream::Mode::Update, false));
    ASSERT_EQ(e.ReadIndex(meta, back), 0);
    EXPECT_EQ(back.Missing, index.Missing);
    EXPECT_EQ(back.MissingCount, index.MissingCount);
    EXPECT_EQ(back.FileTime, 7u);
    EXPECT_EQ(back.Length, index.Length);
    const std::int64_t longSize = meta.Size();
    METAINDEX smaller = index;
    smaller.Missing.fill(0);
    smaller.SetMissing(5);
    e.WriteIndex(meta, smaller, 0);
    meta.Close();
    EXPECT_EQ(static_cast<std::int64_t>(ReadFile("r.7mf").size()),
              longSize - 3 * 8);  // three runs fewer, nothing of the old index left
}

}  // namespace
}  // namespace qim
