/*
 * Tests the converter's low-level helpers: streams and line reading, number and name parsing, path
 * mapping, deleting and replacing files, the overwrite question and DOS time stamps. Tests that
 * need an engine get one from Engine(), which builds the tables but runs no command line; the
 * others call free functions or a ConvStream directly. They work on real files named relative to
 * the current folder, so they depend on the fixture's fresh folder. What the engine reports is
 * read back from the shared recording host, and a second call of Engine() destroys the engine of
 * the first.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_file.h"
#include "sevenplus/converter_texts.h"
#include "tests/sevenplus/converter_fixture.h"

namespace qim {
namespace {

using test::ConverterTest;
using test::ReadFile;
using test::WriteFile;

class Helpers : public ConverterTest {};

// Collects texts until ReadLine returns false. An empty text can still come with a true result, so
// it is kept in the list and is not taken as the end.
std::vector<std::string> ReadAllLines(TConverterWindow& e, const std::string& path, bool text,
                                      std::size_t max = 80) {
    ConvStream in;
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(in.Open(path, ConvStream::Mode::Read, text));
    std::vector<std::string> lines;
    std::string line;
    while (e.ReadLine(line, max, in)) lines.push_back(line);
    return lines;
}

TEST_F(Helpers, ReadLineTakesEveryLineEnd) {
    TConverterWindow& e = Engine();
    using Lines = std::vector<std::string>;
    // CR LF, CR and LF are each handed over as a single "\n". In "a\r\rb" the first CR ends "a",
    // the second makes an empty line, and "b" comes without "\n" because the file ends there.
    const struct {
        const char* bytes;
        Lines lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a\n", "b\n", ""}},  // after a final line end: one empty text
        {"a\rb\r", {"a\n", "b\n"}},          // a CR as the last byte becomes LF
        {"a\nb\n", {"a\n", "b\n", ""}},
        {"a\r\rb", {"a\n", "\n", "b"}},  // a last line without line end
        {"", {""}},
    };
    for (const auto& c : cases) {
        WriteFile("in.txt", c.bytes);
        EXPECT_EQ(ReadAllLines(e, "in.txt", false), c.lines) << c.bytes;
    }
    WriteFile("in.txt", "abcdefgh\n");
    // A line longer than the limit comes in pieces, and only the piece that reaches the real line
    // end carries "\n". With a limit of 3, "abcdefgh\n" gives "abc", "def" and "gh\n".
    EXPECT_EQ(ReadAllLines(e, "in.txt", false, 3), (Lines{"abc", "def", "gh\n", ""}));
}

TEST_F(Helpers, TextStreamsWriteCrLfAndKeepALoneCr) {
    {
        ConvStream out;
        ASSERT_TRUE(out.Open("t.txt", ConvStream::Mode::Write, true));
        // Text mode widens LF to CR LF but leaves the CR between "two" and "three" alone, and
        // reading reverses exactly that. Turning a lone CR into a line end is the work of
        // ReadLine, not of the stream.
        out.Write("one\ntwo\rthree\n");
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadFile("t.txt"), "one\r\ntwo\rthree\r\n");
    ConvStream in;
    ASSERT_TRUE(in.Open("t.txt", ConvStream::Mode::Read, true));
    std::string back;
    for (int c = in.Get(); c >= 0; c = in.Get()) back += static_cast<char>(c);
    EXPECT_EQ(back, "one\ntwo\rthree\n");
}

TEST_F(Helpers, StreamsSeekReadAndWriteInPlace) {
    WriteFile("u.bin", "0123456789");
    ConvStream f;
    // Reads and writes share one position and may follow each other without a seek. After '0' and
    // '1', "ab" lands at offset 2, and the next read gives '4' from offset 4. "XYZ" at 8 makes the
    // file 11 bytes long. Reading '5' at offset 5 leaves the position at 6, where Truncate cuts,
    // so "01ab45" remains.
    ASSERT_TRUE(f.Open("u.bin", ConvStream::Mode::Update, false, 4));
    EXPECT_EQ(f.Get(), '0');
    EXPECT_EQ(f.Get(), '1');
    f.Write("ab");
    EXPECT_EQ(f.Get(), '4');
    ASSERT_TRUE(f.Seek(8));
    f.Write("XYZ");
    ASSERT_TRUE(f.Seek(5));
    EXPECT_EQ(f.Get(), '5');
    EXPECT_TRUE(f.Truncate());
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadFile("u.bin"), "01ab45");
}

TEST_F(Helpers, FailedWriteIsReportedOnceAndAsksForExitOne) {
    TConverterWindow& e = Engine();
    ConvStream::FailWritesForTesting("full.bin");
    ConvStream out;
    ASSERT_TRUE(out.Open("full.bin", ConvStream::Mode::Write, false, 16));
    int failures = 0;
    // Each negative result adds one. The test asks just for more than zero, since it does not fix
    // which byte is the first to fail.
    for (int i = 0; i < 100; ++i) failures += e.PutByte('x', out) < 0;
    // The fault is set through a static function and not on this stream, so it is changed back
    // before the checks and does not reach later tests.
    ConvStream::FailWritesForTesting("");
    EXPECT_GT(failures, 0);
    // The list must hold exactly one text, however many of the 100 calls failed.
    EXPECT_EQ(host.status, (std::vector<std::string>{texts::kWriteErrorCantContinue}));
    EXPECT_EQ(e.RequestedExit(), CNV_EXIT_WRITE_ERROR);
    EXPECT_FALSE(out.Close());
}

TEST_F(Helpers, LittleEndianNumbers) {
    TConverterWindow& e = Engine();
    {
        // There is no Close here: the bytes must reach the file when the stream goes out of scope,
        // before it is read back below.
        ConvStream out;
        ASSERT_TRUE(out.Open("n.bin", ConvStream::Mode::Write, false));
        e.WriteLong(out, 0x12345678);
        e.WriteWord(out, 0xABCD);
    }
    EXPECT_EQ(ReadFile("n.bin"), "\x78\x56\x34\x12\xCD\xAB");
    ConvStream in;
    ASSERT_TRUE(in.Open("n.bin", ConvStream::Mode::Read, false));
    EXPECT_EQ(e.ReadLong(in), 0x12345678u);
    EXPECT_EQ(e.ReadWord(in), 0xABCD);
}

TEST_F(Helpers, CleanFileNameAndParseHex) {
    // Letters become lower case, and blanks and punctuation are dropped. Bytes above 0x7F lose
    // their top bit: 0xC1 becomes 0x41, an 'A' that stays upper case, and 0xC0 becomes 0x40, an
    // '@' that is dropped like the one in the last row.
    const struct {
        std::string in, out;
    } names[] = {
        {"my file.tx~", "myfiletx"},
        {".TXT", "txt"},
        {"\xC0\x42", "b"},
        {"\xC1", "A"},
        {"a<b>c=d,e;f:g*h?i&j[k]l(m)n/o.p\\q\"r~s+t@u", "abcdefghijklmnopqrstu"},
    };
    for (const auto& n : names) {
        std::string name = n.in;
        CleanFileName(name);
        EXPECT_EQ(name, n.out) << n.in;
    }
    // Parsing stops at the first character that is no digit and never fails: "08a:" gives 0x8A,
    // and a text that starts with '[' gives 0.
    EXPECT_EQ(ParseHex("0012"), 18);
    EXPECT_EQ(ParseHex(""), 0);
    EXPECT_EQ(ParseHex("00"), 0);
    EXPECT_EQ(ParseHex("FFF"), 4095);
    EXPECT_EQ(ParseHex("08a:"), 0x8A);
    EXPECT_EQ(ParseHex("[21A46000]"), 0);
    EXPECT_EQ(ParseHex("123456"), 0x3456);  // 16 bits kept
    EXPECT_EQ(ParseDecimal("  -12x"), -12);
    EXPECT_EQ(ParseDecimal("abc"), 0);
}

TEST_F(Helpers, PlainFileNameKeepsOnlyTheName) {
    EXPECT_EQ(PlainFileName("..\\..\\autoexec.bat"), "autoexec.bat");
    EXPECT_EQ(PlainFileName("/etc/passwd"), "passwd");
    EXPECT_EQ(PlainFileName("c:name.txt"), "name.txt");
    EXPECT_EQ(PlainFileName("test.txt"), "test.txt");
    // Names that leave nothing usable after the last separator or drive colon, or just "." or
    // "..", give no result instead of an empty string.
    for (const char* bad : {"", ".", "..", "dir/", "a/..", "c:"})
        EXPECT_FALSE(PlainFileName(bad)) << bad;
}

TEST_F(Helpers, ANewFileKeepsTheConvertersSpellingInTheMappedFolder) {
    // The mixed-case names matter: they show when the spelling on disk wins over the one asked
    // for.
    std::filesystem::create_directory("Sub");
    WriteFile("Old.Bin", "-");
    WriteFile("Sub/Old.Err", "-");
    const std::string here = std::filesystem::current_path().string();
    const struct {
        std::string dosPath;
        std::string created;
    } cases[] = {
        {"photo.p01", "photo.p01"},
        {"OLD.BIN", "Old.Bin"},  // an existing file in any case is that file
        {"old.bin", "Old.Bin"},
        {"sub\\photo.zip", "Sub/photo.zip"},
        {"SUB/old.err", "Sub/Old.Err"},
        {"C:\\Sub\\x.err", "Sub/x.err"},
        {"\\photo.7mf", "photo.7mf"},
        {"c:photo.cor", "photo.cor"},
        {"missing\\photo.zip", "MISSING/photo.zip"},  // the folder as the mapper gives it
        {here + "/Sub/new.txt", here + "/Sub/new.txt"},
    };
    // Parts that exist take their spelling from the disk, while a new file name stays as given. A
    // drive or a leading backslash leads to the current folder, and an absolute path of the host
    // system passes unchanged.
    for (const auto& c : cases) EXPECT_EQ(CreationPath(c.dosPath), c.created) << c.dosPath;

    ConvStream out;
    ASSERT_TRUE(out.Open("sub\\photo.p01", ConvStream::Mode::Write, true));
    ASSERT_TRUE(out.Close());
    EXPECT_TRUE(std::filesystem::exists("Sub/photo.p01"));
    // The source is found in spite of its upper case, and the target has no folder, so the file
    // moves from Sub to the current folder.
    EXPECT_TRUE(RenameOnto("SUB\\PHOTO.P01", "photo.p02"));
    EXPECT_TRUE(std::filesystem::exists("photo.p02"));
}

TEST_F(Helpers, KillFilesStopsASeriesAtItsFirstGap) {
    TConverterWindow& e = Engine();
    for (const char* n : {"x.p01", "x.p02", "x.p03", "x.p05", "x.cor", "x.c01"}) WriteFile(n, "-");
    // "p" and "c" are numbered series, "cor" is a single file. The series p removes 01 to 03,
    // finds no 04 and stops, so x.p05 survives. "err" has no file at all, yet the families after
    // it are still handled.
    e.KillFiles("x", "", {"p", "err", "cor", "c"});
    EXPECT_TRUE(test::Exists("x.p05"));
    EXPECT_FALSE(test::Exists("x.p01"));
    EXPECT_FALSE(test::Exists("x.p03"));
    // A family without files does not end the list.
    EXPECT_FALSE(test::Exists("x.cor"));
    EXPECT_FALSE(test::Exists("x.c01"));
    EXPECT_TRUE(host.SawAction("Deleting: x.p01\r"));

    for (int n = 1; n <= 10; ++n) WriteFile(Format("y.p%02x", n), "-");
    e.KillFiles("y", "", {"p"});
    EXPECT_FALSE(test::Exists("y.p0a"));  // lower-case hexadecimal numbers
}

TEST_F(Helpers, ConfirmOverwriteAsksOnceAndNoEndsTheProgram) {
    TConverterWindow& e = Engine();
    EXPECT_EQ(e.ConfirmOverwrite("absent.txt"), 0);
    EXPECT_TRUE(host.questions.empty());
    WriteFile("here.txt", "x");
    // Only one answer is queued. The host would answer a second question with no, so the 0 below
    // shows that none was asked.
    host.answers = {true};
    EXPECT_EQ(e.ConfirmOverwrite("here.txt"), 1);
    EXPECT_EQ(e.ConfirmOverwrite("here.txt"), 0);  // asked once per run
    EXPECT_EQ(host.questions,
              (std::vector<std::string>{"SeptaWin|OutputFile Exists?\n Overwrite?"}));

    // The memory of having asked belongs to the engine, so a new one asks again. The reference e
    // is no longer valid from here on.
    TConverterWindow& fresh = Engine();
    host.answers = {false};
    EXPECT_EQ(fresh.ConfirmOverwrite("HERE.TXT"), kOverwriteDeclined);
    EXPECT_TRUE(fresh.EndedAtOnce());
    EXPECT_EQ(fresh.RequestedExit(), CNV_EXIT_DECLINED);
}

TEST(DosStamp, PacksAndChecksDatesAndTimes) {
    std::tm t{};
    t.tm_year = 96;
    t.tm_mon = 4;
    t.tm_mday = 4;
    t.tm_hour = 12;
    t.tm_min = 0;
    t.tm_sec = 0;
    const std::uint32_t stamp = platform::PackDosStamp(t);
    // The year counts from 1980 and the month from 1: 16 << 25, 5 << 21, 4 << 16 and 12 << 11 add
    // up to 0x20A46000. In std::tm the year counts from 1900 and May is 4.
    EXPECT_EQ(stamp, 0x20A46000u);
    std::tm back{};
    ASSERT_TRUE(platform::UnpackDosStamp(stamp, back));
    EXPECT_EQ(back.tm_year, 96);
    EXPECT_EQ(back.tm_mon, 4);
    EXPECT_EQ(back.tm_hour, 12);
    // Month 13 (the stamp of the worked footer example), day 0, February 30, hour 24.
    for (std::uint32_t bad : {0x21A46000u, 0x20A06000u, 0x205E6000u, 0x20A4C000u, 0u})
        EXPECT_FALSE(platform::UnpackDosStamp(bad, back)) << std::hex << bad;
}

TEST_F(Helpers, StampsSurviveCopyAndReplace) {
    TConverterWindow& e = Engine();
    const std::uint32_t stamp = 0x2E8B5C2Eu;  // 2003-04-11 11:33:28
    WriteFile("src.bin", "payload");
    ASSERT_TRUE(e.CopyWithStamp("copy.bin", "src.bin", stamp));
    ConvStream copy;
    ASSERT_TRUE(copy.Open("copy.bin", ConvStream::Mode::Read, false));
    EXPECT_EQ(e.GetFileStamp(copy), stamp);
    // The stream is closed before ReplaceFile moves the file away under it.
    copy.Close();

    WriteFile("dest.bin", "old");
    // Adding 2 to the stamp means four seconds, as DOS seconds count in steps of two. The
    // differing value proves that the stamp passed in is applied and not the one copy.bin already
    // had.
    ASSERT_TRUE(e.ReplaceFile("dest.bin", "copy.bin", stamp + 2));
    EXPECT_FALSE(test::Exists("copy.bin"));
    EXPECT_EQ(ReadFile("dest.bin"), "payload");
    ConvStream dest;
    ASSERT_TRUE(dest.Open("dest.bin", ConvStream::Mode::Read, false));
    EXPECT_EQ(e.GetFileStamp(dest), stamp + 2);

    // A replace that cannot be done says so and leaves both in place.
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    WriteFile("folder/inside", "x");
    WriteFile("new.bin", "new");
    EXPECT_FALSE(e.ReplaceFile("folder", "new.bin", 0));
    EXPECT_EQ(ReadFile("new.bin"), "new");
    EXPECT_EQ(ReadFile("folder/inside"), "x");
    EXPECT_FALSE(test::Exists("folder.$$$"));
    // A missing source must not cost the destination its content.
    EXPECT_FALSE(e.ReplaceFile("dest.bin", "absent.bin", 0));
    EXPECT_EQ(ReadFile("dest.bin"), "payload");

    // An invalid stamp is not applied, and the console says so.
    ConvStream update;
    ASSERT_TRUE(update.Open("dest.bin", ConvStream::Mode::Update, false));
    e.SetFileStamp(update, 0x21A46000u);
    // The whole console text is compared, so the successful stamps above must have printed
    // nothing.
    EXPECT_EQ(host.console, texts::kCantSetTimestamp);
    EXPECT_EQ(e.GetFileStamp(update), stamp + 2);
}

TEST_F(Helpers, ProbeFileWantsAFile) {
    WriteFile("f", "");
    // 0 means found, the reverse of a bool, and an empty file counts as found. A folder gives 1,
    // just like a missing name.
    EXPECT_EQ(ProbeFile("f"), 0);
    EXPECT_EQ(ProbeFile("missing"), 1);
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    EXPECT_EQ(ProbeFile("folder"), 1);
}

}  // namespace
}  // namespace qim
