/*
 * Drives the converter by its command line and checks which operation it picks, which files it
 * writes and what it reports. Most tests run the engine inside the test program against a host
 * that records what it is shown and hands out prepared answers. Where QIM7PLUS_EXE is defined,
 * further tests run the built program and check its exit status and output streams. Many steps use
 * files left by an earlier run, so their order matters: parts must be encoded before they can be
 * decoded, and a repeated run meets existing output. Injected write failures outlast a run and
 * must be switched off after it.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "sevenplus/converter_run.h"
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

class CommandLine : public ConverterTest {
  protected:
    enum class Op { None, Encode, Decode, Correct, Extract, Join, Recreate };
    // Which operation the run chose, told by the first thing it showed.
    Op Chosen() const {
        // Order matters here. An encoding is known by its main file and a correction by the
        // console text; the others are told by the first status line, so an empty status list has
        // to be dealt with before front() is called.
        if (!host.mainFile.empty()) return Op::Encode;
        if (host.console.find("Correcting...") != std::string::npos) return Op::Correct;
        if (host.status.empty())
            return host.console.find("Can't open") != std::string::npos ? Op::Join : Op::None;
        const std::string& first = host.status.front();
        if (first == "DECODE") return Op::Decode;
        if (first == "File Extractor") return Op::Extract;
        if (first == "Recreating error report") return Op::Recreate;
        if (first == texts::kCantCalculateCrc || first == texts::kCorruptedFile) return Op::Join;
        return Op::None;
    }
};

TEST_F(CommandLine, TheFirstNamesExtensionChoosesTheOperation) {
    fs::create_directory("bbs");
    WriteFile("bbs/123.msg", "a received message\r\n");
    WriteFile("file.p02", "x");
    WriteFile("doc.v1.txt", "x");
    WriteFile("x.cfg", "x");
    // Without an extension the choice hangs on the file being there: `present` is encoded, while
    // `absent`, which is not made, is decoded.
    WriteFile("present", "x");
    // The last extension counts, so doc.v1.txt is not judged by its .v1. A .p01 is decoded even
    // with no such file, but .p02 is encoded like plain data. Case makes no difference, and -X
    // works before or after the name. -C turns file.p01 into a correction but leaves a name
    // without extension to be decoded.
    const struct {
        std::string line;
        Op op;
    } cases[] = {
        {"bbs\\123.msg", Op::Encode},
        {"file.p02", Op::Encode},
        {"file.P01", Op::Decode},
        {"file.7PLUS", Op::Decode},
        {"archive.cab", Op::Correct},
        {"x.c1f", Op::Correct},
        {"x.cor", Op::Correct},
        {"x.COR", Op::Correct},
        {"x.cfg", Op::Encode},
        {"doc.v1.txt", Op::Encode},
        {"absent", Op::Decode},
        {"present", Op::Encode},
        {"absent -C", Op::Decode},
        {"file.p01 -C", Op::Correct},
        {"-x mail.txt zip", Op::Extract},
        {"mail.txt -X zip", Op::Extract},
        {"-j a.err b.err", Op::Join},
        {"x.7mf", Op::Recreate},
        {"x.7MF", Op::Recreate},
        {"", Op::None},
        {"  ", Op::None},
        {"-K -Y", Op::None},
    };
    for (const auto& c : cases) {
        Run(c.line);
        EXPECT_EQ(Chosen(), c.op) << "'" << c.line << "'";
    }
    EXPECT_TRUE(test::Exists("123.7pl"));  // into the current folder
    EXPECT_EQ(Run(""), CNV_OK);
}

TEST_F(CommandLine, EachWordOfAnArgumentVectorIsOneToken) {
    const std::string spaced = RandomBytes(3000, 1);
    // Both files exist with different contents, so a name wrongly split at its blank would still
    // encode something, but the wrong bytes, and the checks below would show it.
    WriteFile("my file.txt", spaced);
    WriteFile("my", RandomBytes(3000, 2));
    const auto args = [this](std::vector<std::string> words) {
        // Each call starts from a cleared host and a new engine, so reports and options of one run
        // cannot pass for those of the next. The words go in through Args, in place of the joined
        // text that Run takes.
        host.Clear();
        engine = std::make_unique<TConverterWindow>(host);
        engine->Args = std::move(words);
        engine->ProcessCommandLine();
        return engine->Status;
    };
    // The parts are made from "my file.txt", not from "my"; the blank and the dot go from
    // the names, as the cleaning always did.
    ASSERT_EQ(args({"my file.txt", "-T", "end of part", ""}), CNV_OK);
    EXPECT_EQ(host.mainFile, (std::vector<std::string>{"my file.txt"}));
    EXPECT_EQ(engine->EndLine, std::string("end of part"));
    const std::vector<std::string> part = Lines(ReadFile("myfile.7pl"));
    EXPECT_NE(part.front().find(" MYFILE.TXT "), std::string::npos) << part.front();
    EXPECT_EQ(part.back(), "end of part");
    fs::remove("my file.txt");
    ASSERT_EQ(args({"myfile.7pl"}), CNV_OK);
    EXPECT_EQ(ReadFile("myfile.txt"), spaced);

    // A joined command text still splits at its blanks.
    EXPECT_EQ(Run("my file.txt"), CNV_OK);
    EXPECT_EQ(host.mainFile, (std::vector<std::string>{"my"}));
}

// The names in a folder as they stand on the disk.
std::set<std::string> Names(const fs::path& folder = ".") {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(CommandLine, FilesAreCreatedInTheirOwnCaseAndFoundInAny) {
    using Set = std::set<std::string>;
    const std::string original = RandomBytes(20000);
    fs::create_directory("send");
    fs::create_directory("recv");
    fs::current_path("send");
    WriteFile("Photo.ZIP", original);
    WriteFile("PHOTO.P02", "an old part");  // rewritten under its own name
    // The 20000 bytes make three parts. The new ones get lower-case names, but the second is
    // written into the PHOTO.P02 that was there, and -Y lets it be overwritten without a question.
    ASSERT_EQ(Run("Photo.ZIP -# -Y"), CNV_OK);
    EXPECT_EQ(Names(), (Set{"Photo.ZIP", "7plus.fls", "photo.p01", "PHOTO.P02", "photo.p03"}));
    EXPECT_EQ(ReadFile("7plus.fls"), "3 PHOTO\r\n");

    // Received with a line lost: the metafile and the error report.
    for (const char* part : {"photo.p01", "PHOTO.P02", "photo.p03"}) {
        std::vector<std::string> lines = Lines(ReadFile(part));
        // Losing its sixth line damages the second part past its header, which is the first line,
        // so the decoder finds the part but cannot complete the file.
        if (std::string_view(part).ends_with('2')) lines.erase(lines.begin() + 5);
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        WriteFile("../recv/" + UpperCopy(part), text);
    }
    fs::current_path("../recv");
    // photo.p01 is on disk as PHOTO.P01 here, so this run depends on finding names in any case.
    // Being incomplete, it leaves the metafile and the error report in place of photo.zip.
    ASSERT_EQ(Run("photo.p01"), CNV_INCOMPLETE);
    EXPECT_EQ(Names(), (Set{"PHOTO.P01", "PHOTO.P02", "PHOTO.P03", "photo.7mf", "photo.err"}));

    // The sender's correction file, then the correction into the decoded file.
    fs::copy_file("photo.err", "../send/photo.err");
    fs::current_path("../send");
    ASSERT_EQ(Run("photo.err"), CNV_OK);
    EXPECT_TRUE(Names().contains("photo.cor"));
    fs::copy_file("photo.cor", "../recv/PHOTO.COR");
    fs::current_path("../recv");
    ASSERT_EQ(Run("photo.cor"), CNV_OK);
    EXPECT_EQ(Names(),
              (Set{"PHOTO.P01", "PHOTO.P02", "PHOTO.P03", "PHOTO.COR", "photo.err", "photo.zip"}));
    EXPECT_EQ(ReadFile("photo.zip"), original);
}

TEST_F(CommandLine, OptionsAndBlockValues) {
    WriteFile("data.bin", RandomBytes(100000));
    const struct {
        std::string options;
        // The three hexadecimal digits at column 45 of the part's first line. `-s 20` asks for 20
        // lines and gives 014, as 0x14 is 20; without -S it is 08A, or 138; -S with no usable
        // number gives 200, or 512.
        std::string linesPerPart;
        int kill, yes, force, list;
        std::string eol;
        std::optional<std::string> endLine;
    } cases[] = {
        {"", "08A", 0, 0, 0, 0, "\n", std::nullopt},
        {" -S", "200", 0, 0, 0, 0, "\n", std::nullopt},
        {" -s 20", "014", 0, 0, 0, 0, "\n", std::nullopt},
        {" -SB 5000", "044", 0, 0, 0, 0, "\n", std::nullopt},
        {" -sp 5", "143", 0, 0, 0, 0, "\n", std::nullopt},
        {" -SP", "200", 0, 0, 0, 0, "\n", std::nullopt},
        {" -SB", "08A", 0, 0, 0, 0, "\n", std::nullopt},
        {" -S -K", "200", 1, 0, 0, 0, "\n", std::nullopt},  // -K is -S's value and an option
        {" -S abc", "200", 0, 0, 0, 0, "\n", std::nullopt},
        {" -k -y -f -# -p", "08A", 1, 1, 1, 1, "\r", std::nullopt},
        {" -T //EX", "08A", 0, 0, 0, 0, "\n", std::string("//EX")},
        {" -T", "08A", 0, 0, 0, 0, "\n", std::nullopt},
        {" -Z -Q", "08A", 0, 0, 0, 0, "\n", std::nullopt},  // unknown options are ignored
    };
    for (const auto& c : cases) {
        // Cases make different numbers of parts, so old ones are removed first; otherwise parts of
        // an earlier case could lie among the new ones.
        for (const auto& file : platform::FindFiles("data.p??")) fs::remove(file);
        ASSERT_EQ(Run("-Y data.bin" + c.options), CNV_OK) << c.options;
        EXPECT_EQ(Lines(ReadFile("data.p01"))[0].substr(45, 3), c.linesPerPart) << c.options;
        EXPECT_EQ(engine->KillObsolete, c.kill) << c.options;
        EXPECT_EQ(engine->Force, c.force) << c.options;
        EXPECT_EQ(engine->WriteFileList, c.list) << c.options;
        EXPECT_EQ(engine->Eol, c.eol) << c.options;
        EXPECT_EQ(engine->EndLine, c.endLine) << c.options;
    }
    // A version request ends the parsing: the -K behind it is not taken, and the version comes
    // back as the run's status. Asked before the file name, it leaves no main file shown either.
    EXPECT_EQ(Run("data.bin -VMAJOR -K"), CNV_VERSION_MAJOR);
    EXPECT_EQ(engine->KillObsolete, 0);
    EXPECT_EQ(Run("-VMINOR data.bin"), CNV_VERSION_MINOR);
    EXPECT_TRUE(host.mainFile.empty());
}

class CountingNotice : public CompletionNotice {
  public:
    void PostDone() override { ++posts; }
    int posts = 0;
};

TEST_F(CommandLine, CompletionIsPostedAfterEveryRunThatEnds) {
    CountingNotice notice;
    WriteFile("f.bin", RandomBytes(100));
    EXPECT_EQ(RunConverter("f.bin", host, notice), 0);
    EXPECT_EQ(notice.posts, 1);
    EXPECT_EQ(RunConverter("", host, notice), 0);
    EXPECT_EQ(notice.posts, 2);
    // f.bin was encoded by the first run, so its output exists and this run asks before
    // overwriting; the prepared answer is No.
    host.answers = {false};
    EXPECT_EQ(RunConverter("f.bin", host, notice), CNV_EXIT_DECLINED);
    // The program ends at once, but a lister keeping a header for the parts must still
    // learn that the run is over.
    EXPECT_EQ(notice.posts, 3);
    // A failed write asks for 1, and the end of the run does not turn it into 0.
    WriteFile("e.bin", RandomBytes(100000));
    EXPECT_EQ(RunConverter("e.bin", host, notice), 0);
    // With e.bin gone, the decoder has no existing output to ask about and goes on to its
    // metafile, whose writes are made to fail.
    fs::remove(platform::MapPath("e.bin"));
    ConvStream::FailWritesForTesting("e.7mf");
    EXPECT_EQ(RunConverter("e.p01", host, notice), CNV_EXIT_WRITE_ERROR);
    ConvStream::FailWritesForTesting("");
    EXPECT_EQ(notice.posts, 5);
}

TEST_F(CommandLine, AFailedRunSaysSoInItsExitCodeAndItsLastReport) {
    WriteFile("small.bin", RandomBytes(3000));
    WriteFile("big.bin", RandomBytes(20000));
    WriteFile("have.7mf", "left from before");
    const struct {
        std::vector<std::string> args;
        // Answers to the run's questions, in turn. The last case needs the first to have run:
        // small.bin then has output already, so there is a question to say No to.
        std::vector<bool> answers;
        // Name of the file whose writes are to fail. With big.p02 the first part is written
        // normally and the error comes in the middle of the run.
        const char* failWrites;
        int exit;
        std::string failure;
    } cases[] = {
        {{"small.bin"}, {}, "", 0, ""},
        {{"small.bin", "-VMAJOR"}, {}, "", 0, ""},
        {{}, {}, "", 0, ""},
        {{"gone.bin"}, {}, "", CNV_NOT_FOUND, "'gone.bin' not found. Break."},
        {{"big.bin", "-S", "1"}, {}, "", CNV_TOO_MANY_PARTS, "Not more than 255 parts allowed."},
        // The console report counts: the decoder tells a missing set only there.
        {{"none.p01"}, {}, "", CNV_NOT_FOUND, "'none.7pl/p01': Can't open. Break."},
        {{"have.p01"}, {}, "", CNV_METAFILE_EXISTS, "Metafile 'have.7mf' already exists."},
        // A failed write asks for 1; what the run said last is the box's text.
        {{"big.bin", "-Y"}, {}, "big.p02", CNV_EXIT_WRITE_ERROR, "Write error. Break."},
        // The user's own No needs no box.
        {{"small.bin"}, {false}, "", CNV_EXIT_DECLINED, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
        host.Clear();
        host.answers.assign(c.answers.begin(), c.answers.end());
        ConvStream::FailWritesForTesting(c.failWrites);
        const RunOutcome outcome = RunEngine(c.args, host);
        ConvStream::FailWritesForTesting("");
        EXPECT_EQ(outcome.exitCode, c.exit);
        EXPECT_EQ(outcome.failure, c.failure);
    }
}

// A bus that records instead of sending. With `reachable` off, registering gives 0, the number
// that stands for no message, and a notice must then post nothing.
class FakeBus : public platform::MessageBus {
  public:
    unsigned RegisterMessage(std::string_view name) override {
        registered.emplace_back(name);
        return reachable ? 0xC123 : 0;
    }
    bool Post(unsigned message, std::uint32_t wParam, std::int32_t lParam) override {
        posts.push_back({message, wParam, lParam});
        return true;
    }
    void SetHandler(Handler) override {}
    struct Posted {
        unsigned message;
        std::uint32_t wParam;
        std::int32_t lParam;
    };
    bool reachable = true;
    std::vector<std::string> registered;
    std::vector<Posted> posts;
};

TEST_F(CommandLine, SeptaWinGoesOnTheMessageBus) {
    FakeBus bus;
    SeptaWinNotice notice(&bus);
    // The name is already registered here, before any run, so the notice does it in its
    // constructor. That is why `reachable` is turned off below before the next notice is built.
    EXPECT_EQ(bus.registered, (std::vector<std::string>{"SEPTAWIN"}));
    EXPECT_EQ(RunConverter("-VMAJOR", host, notice), 0);
    ASSERT_EQ(bus.posts.size(), 1u);
    EXPECT_EQ(bus.posts[0].message, 0xC123u);
    EXPECT_EQ(bus.posts[0].wParam, 0u);
    EXPECT_EQ(bus.posts[0].lParam, 0);

    FakeBus gone;
    gone.reachable = false;
    SeptaWinNotice unreachable(&gone);
    unreachable.PostDone();
    EXPECT_TRUE(gone.posts.empty());
    SeptaWinNotice none(nullptr);
    none.PostDone();  // no bus at all: nothing to do
}

#ifdef QIM7PLUS_EXE
struct Outcome {
    // Stays -1 when the program could not be started, which is none of the exit codes a program
    // can end with.
    int exit = -1;
    std::string out, err;
};

Outcome RunProgramWith(const std::vector<std::string>& args, const std::string& input = "") {
    // The three files lie in the current folder, so they show up in a listing of it. Input comes
    // from a file, so a question with no prepared answer meets the end of input and does not wait
    // for a keyboard.
    WriteFile("stdin.txt", input);
    std::vector<std::string> argv = {QIM7PLUS_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    Outcome outcome;
    outcome.exit = platform::RunProgram(argv, "stdin.txt", "stdout.txt", "stderr.txt").value_or(-1);
    outcome.out = ReadFile("stdout.txt");
    outcome.err = ReadFile("stderr.txt");
    return outcome;
}

// The words of `args` as the program's arguments.
Outcome RunProgram(const std::string& args, const std::string& input = "") {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string word; in >> word;) words.push_back(word);
    return RunProgramWith(words, input);
}

TEST(Program, RunsHeadlessWithItsExitCodes) {
    test::TempDir dir;
    WriteFile("test.txt", RandomBytes(20000));
    Outcome run = RunProgram("test.txt -#");
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(run.err.find("'test.p03': Writing part 003 of 003.\n"), std::string::npos);
    EXPECT_NE(run.err.find("Encoding successful!\n"), std::string::npos);
    EXPECT_EQ(ReadFile("7plus.fls"), "3 TEST\r\n");

    fs::create_directory("recv");
    fs::current_path("recv");
    run = RunProgram("../test.p01");
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(run.err.find("Decoding successful! 'test.txt', 20000 bytes.\n"), std::string::npos);
    EXPECT_EQ(ReadFile("test.txt"), ReadFile("../test.txt"));

    // The question comes from the terminal: No ends with 10, Yes overwrites.
    WriteFile(platform::MapPath("TEST.TXT"), "mine");
    run = RunProgram("../test.p01", "n\n");
    EXPECT_EQ(run.exit, CNV_EXIT_DECLINED);
    EXPECT_NE(run.err.find("SeptaWin: OutputFile Exists?\n Overwrite?"), std::string::npos);
    EXPECT_EQ(ReadFile("test.txt"), "mine");
    // A metafile left by the declined run would make the next one stop before its question, as the
    // decoder refuses to start over an existing one.
    fs::remove(platform::MapPath("test.7mf"));
    run = RunProgram("../test.p01", "y\n");
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(ReadFile("test.txt"), ReadFile("../test.txt"));
    WriteFile(platform::MapPath("TEST.TXT"), "mine");
    run = RunProgram("../test.p01 -Y", "");  // no question, no terminal needed
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err.find("Overwrite?"), std::string::npos);

    // The console report is standard output.
    run = RunProgram("missing.txt -X");
    EXPECT_EQ(run.out, "\a\n'missing.txt': Can't open. Break.\n");
    EXPECT_EQ(run.exit, CNV_NOT_FOUND);
    EXPECT_EQ(RunProgram("x -VMAJOR").exit, 0);
    // Without arguments there are no dialogs to ask with.
    run = RunProgram("");
    EXPECT_EQ(run.exit, CNV_NOT_FOUND);
    EXPECT_EQ(run.err, texts::kUsage);
}

TEST(Program, ANameWithBlanksIsOneArgument) {
    test::TempDir dir;
    const std::string spaced = RandomBytes(3000, 1);
    WriteFile("my file.txt", spaced);
    WriteFile("my", RandomBytes(3000, 2));
    const Outcome run = RunProgramWith({"my file.txt", "-#"});
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(run.err.find("Encoding successful!\n"), std::string::npos);
    EXPECT_EQ(ReadFile("7plus.fls"), "1 MYFILE\r\n");
    fs::remove("my file.txt");
    ASSERT_EQ(RunProgramWith({"myfile.7pl"}).exit, 0);
    EXPECT_EQ(ReadFile("myfile.txt"), spaced);
}

TEST(Program, AFolderAsTheInputEndsAtOnceAndWritesNothing) {
    test::TempDir dir;
    for (const char* folder : {"some.dir", "box.7pl", "box.err"}) fs::create_directory(folder);
    // RunProgram creates these three itself. Made beforehand, they are in both listings, and any
    // other new name means the program wrote something.
    for (const char* file : {"stdin.txt", "stdout.txt", "stderr.txt"}) WriteFile(file, "");
    const auto listing = [] {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator("."))
            names.insert(entry.path().string());
        return names;
    };
    const auto before = listing();
    const struct {
        const char* args;
        const char* text;
    } cases[] = {
        {"some.dir", "'some.dir' is a folder or device, not a file. Break."},
        {".", "'.' is a folder or device, not a file. Break."},
        {"box.7pl", "'box.7pl/p01': Can't open. Break."},   // decoding
        {"box.err", "'box.err': Can't open. Break."},       // a correction file
        {"some.dir -X", "'some.dir': Can't open. Break."},  // extracting
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome run = RunProgram(c.args);
        EXPECT_EQ(run.exit, CNV_NOT_FOUND);
        EXPECT_NE((run.out + run.err).find(c.text), std::string::npos) << run.out << run.err;
        EXPECT_EQ(run.err.find("successful"), std::string::npos);
        EXPECT_EQ(listing(), before);
    }
}

// The program run as on a nearly full disk: no file it writes grows past `limit` bytes.
Outcome RunProgramWithFileLimit(const std::string& args, rlim_t limit) {
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Just the soft limit is lowered: an unprivileged process may raise it again up to the hard
    // limit, but could not restore a lowered hard limit.
    small.rlim_cur = limit;
    // The limit and an ignored signal both pass to the child through fork and exec. With the
    // signal at its default action, the oversized write would kill the program before it could
    // report the error.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a failed write instead
    ::setrlimit(RLIMIT_FSIZE, &small);
    const Outcome outcome = RunProgram(args);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return outcome;
}

TEST(Program, ExtractorThatCannotWriteEndsWithOne) {
    test::TempDir dir;
    // 5000 bytes make a single part, a.7pl, which is longer than the 2048 bytes allowed later. It
    // is removed once it is in mail.txt, so that the extractor has to write it anew and meets the
    // limit.
    WriteFile("a.bin", RandomBytes(5000));
    ASSERT_EQ(RunProgram("a.bin").exit, 0);
    WriteFile("mail.txt", "prose\r\n" + ReadFile("a.7pl"));
    fs::remove(platform::MapPath("a.7pl"));
    const Outcome run = RunProgramWithFileLimit("mail.txt -X -Y", 2048);
    EXPECT_EQ(run.exit, CNV_EXIT_WRITE_ERROR);
    EXPECT_NE(run.err.find("Write Error Break.\n"), std::string::npos);
}
#endif

}  // namespace
}  // namespace qim
