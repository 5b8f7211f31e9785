/*
 * Tests the converter's front end without real windows: which action a file suggests, which
 * command line the dialogs' choices give, when windows can be shown, and how a run starts and
 * ends. The first three are plain functions, checked mostly against tables. The last goes through
 * a ConverterFront whose host is FakeWindows, which records each call as a text, so a test can
 * compare the whole order of events with the expected one. FakeWindows and the front end share one
 * CountingNotice, and its post count goes into the warning and end texts to show whether the
 * broadcast came before them.
 */
#include "sevenplus/converter_front.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sevenplus/result_codes.h"
#include "tests/sevenplus/front_fakes.h"

namespace qim {
namespace {

using test::CountingNotice;
using test::FakeClock;

TEST(ConverterFront, TheFileDialogChecksAnActionByTheFilesExtension) {
    for (const auto& c : test::kFileActions) EXPECT_EQ(ActionForFile(c.path), c.action) << c.path;
    // An empty path is valid input and gives encoding.
    EXPECT_EQ(ActionForFile(""), IDC_SELECT_ENCODE);
}

TEST(ConverterFront, BuildsTheCommandLineFromTheDialogsChoices) {
    // Starts from default options for x.zip and lets the row change what it needs; a row about
    // another file overwrites FileName.
    auto options = [](auto set) {
        CONVOPTIONS o;
        o.FileName = "x.zip";
        set(o);
        return o;
    };
    using Line = std::vector<std::string>;
    // The result decides how much of the options counts. IDOK turns them into switches,
    // IDC_OPT_DEFAULTS keeps the file name and drops the switches, and IDCANCEL or 0 gives no
    // command line at all, which is nullopt and not an empty list. SplitCount is used only beside
    // a split flag: Kill with a count of 7 gives just -K.
    const struct {
        CONVOPTIONS options;
        int result;
        std::optional<Line> line;
    } cases[] = {
        {options([](CONVOPTIONS& o) { o.SplitParts = 1, o.SplitCount = 10; }), IDOK,
         Line{"x.zip", "-SP", "10"}},
        {options([](CONVOPTIONS& o) { o.SplitLines = 1, o.SplitCount = 30; }), IDOK,
         Line{"x.zip", "-S", "30"}},
        {options([](CONVOPTIONS& o) { o.SplitBytes = 1, o.SplitCount = 5000; }), IDOK,
         Line{"x.zip", "-SB", "5000"}},
        {options([](CONVOPTIONS& o) { o.Kill = 1, o.SplitCount = 7; }), IDOK, Line{"x.zip", "-K"}},
        {options([](CONVOPTIONS& o) {
             // Setting six flags together fixes the order of the words. They give seven words,
             // because -T is followed by its own argument //EX.
             o.Kill = o.UseCR = o.EndWithEx = o.AssumeYes = o.FileList = o.Extract = 1;
         }),
         IDOK, Line{"x.zip", "-K", "-P", "-T", "//EX", "-Y", "-#", "-x"}},
        {options([](CONVOPTIONS& o) { o.FileName = "mail.txt", o.Extract = 1, o.Filter = "zip"; }),
         IDOK, Line{"mail.txt", "-x", "zip"}},
        // The file name is one word, whatever it holds.
        {options([](CONVOPTIONS& o) { o.FileName = "my photos/a b.zip", o.Kill = 1; }), IDOK,
         Line{"my photos/a b.zip", "-K"}},
        {options([](CONVOPTIONS& o) { o.FileName = "a b.zip", o.Kill = 1; }), IDC_OPT_DEFAULTS,
         Line{"a b.zip"}},
        {options([](CONVOPTIONS& o) { o.Kill = 1, o.SplitParts = 1; }), IDC_OPT_DEFAULTS,
         Line{"x.zip"}},
        {options([](CONVOPTIONS& o) { o.Kill = 1; }), IDCANCEL, std::nullopt},
        {options([](CONVOPTIONS&) {}), 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildCommandLine(c.options, c.result), c.line) << c.options.FileName;
    }
}

TEST(ConverterFront, DecodeFilterAndFirstPart) {
    EXPECT_EQ(DecodeFilter("zip"), "zip");
    EXPECT_EQ(DecodeFilter(""), "");
    EXPECT_EQ(DecodeFilter(" zip"), "");
    // A longer filter is cut to 48 characters, not refused, while a leading blank in the row above
    // empties it.
    EXPECT_EQ(DecodeFilter(std::string(60, 'a')), std::string(48, 'a'));
    EXPECT_EQ(FirstPartOf("x.p02"), "x.p01");
    EXPECT_EQ(FirstPartOf("dir/X.P0A"), "dir/X.p01");
    // The dot belongs to the folder, so .p01 is added to the name; cutting at the last dot of the
    // whole path would give in.p01.
    EXPECT_EQ(FirstPartOf("in.box/x"), "in.box/x.p01");
}

TEST(ConverterFront, WindowsNeedADisplayAndAnOnScreenPlatform) {
    // A null pointer stands for a value that is not set, and an empty string must count the same.
    // Either display is enough, but the offscreen platform overrules both.
    const struct {
        const char* display;
        const char* wayland;
        const char* platform;
        bool windows;
    } cases[] = {
        {":0", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},
        {":0", nullptr, "xcb", true},
        {nullptr, nullptr, nullptr, false},
        {"", "", nullptr, false},
        {":0", nullptr, "offscreen", false},
        {nullptr, "wayland-0", "offscreen", false},
    };
    for (const auto& c : cases) {
        // A null prints as "-" so that a failure in the row without values can be told from one in
        // the row with empty strings.
        EXPECT_EQ(ShowsWindows(c.display, c.wayland, c.platform), c.windows)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    }
}

// The windows as the front end sees them: what it opened, ran and ended, in order.
class FakeWindows : public ConverterFrontHost {
  public:
    void ShowAboutBox() override { events.push_back("about"); }
    void CloseAboutBox() override { events.push_back("about closed"); }
    void OpenSelectFile(CONVOPTIONS&) override { events.push_back("select"); }
    void OpenEncode(CONVOPTIONS&) override { events.push_back("encode"); }
    void OpenDecode(CONVOPTIONS&) override { events.push_back("decode"); }
    // The brackets keep word borders visible: [a b.zip] is one word, [a] [b.zip] would be two.
    void StartRun(const std::vector<std::string>& commandLine) override {
        std::string line = "run";
        for (const std::string& word : commandLine) line += " [" + word + "]";
        events.push_back(line);
    }
    // The post count is read at the moment of the call, so the text also proves the order: "after
    // 1 posts" means the broadcast had gone out before the warning appeared.
    void ShowWarning(const std::string& text) override {
        events.push_back("warning " + text + " after " + std::to_string(notice->posts) + " posts");
    }
    void EndProgram(int exitCode) override {
        events.push_back("end " + std::to_string(exitCode) + " after " +
                         std::to_string(notice->posts) + " posts");
    }
    // Not owned. It must be set before ShowWarning or EndProgram is called, since both read
    // through it; the Front fixture does so in its constructor.
    CountingNotice* notice = nullptr;
    std::vector<std::string> events;
};

class Front : public ::testing::Test {
  protected:
    Front() { windows.notice = &notice; }
    // Replaces the previous front end with a new one and sets it up, which already records "about"
    // and then "run ..." or "select". Events and posts are not reset here, so a test that calls
    // this repeatedly clears what it compares first.
    ConverterFront& Start(const std::vector<std::string>& commandLine) {
        front = std::make_unique<ConverterFront>(windows, notice, clock, commandLine);
        front->SetupWindow();
        return *front;
    }
    using Events = std::vector<std::string>;

    // The front end is declared last so that it is destroyed first, while the clock, notice and
    // windows it was given still exist.
    FakeClock clock;
    CountingNotice notice;
    FakeWindows windows;
    std::unique_ptr<ConverterFront> front;
};

TEST_F(Front, ACommandLineRunsAtOnceAndEveryRunEndsWithOneBroadcast) {
    const struct {
        RunOutcome outcome;
        Events events;
    } cases[] = {
        {{0, ""}, {"end 0 after 1 posts"}},
        {{CNV_EXIT_DECLINED, ""}, {"end 10 after 1 posts"}},
        {{CNV_EXIT_NO_MEMORY, ""}, {"end 12 after 1 posts"}},
        // A failure's report is read before the program ends; the lister hears of the
        // run's end at once.
        {{CNV_EXIT_WRITE_ERROR, "Write error. Break."},
         {"warning Write error. Break. after 1 posts", "end 1 after 1 posts"}},
        {{CNV_TOO_MANY_PARTS, "Not more than 255 parts allowed."},
         {"warning Not more than 255 parts allowed. after 1 posts", "end 8 after 1 posts"}},
    };
    // An outcome with an empty text ends the program without a warning, whatever its exit code;
    // codes 10 and 12 show this. With a text, the warning comes first and the end follows, both
    // after the single post.
    for (const auto& c : cases) {
        windows.events.clear();
        notice.posts = 0;
        ConverterFront& f = Start({"bbs/123.msg", "-X"});
        f.RunDone(c.outcome);
        f.RunDone(c.outcome);  // a second report of the same run changes nothing
        Events expected{"about", "run [bbs/123.msg] [-X]"};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(windows.events, expected) << c.outcome.exitCode;
    }
}

TEST_F(Front, TheDialogsChooseWhatRuns) {
    // The result column matters only where the selection opens a second dialog; the other rows
    // leave it 0. IDOK from the file dialog names no action, so it ends the program just as Cancel
    // does. With Extract set, mail.txt keeps its name, whereas a plain decode of x.7pl is turned
    // into x.p01.
    const struct {
        const char* file;
        int select;
        std::function<void(CONVOPTIONS&)> choose;
        int result;
        Events events;
    } cases[] = {
        // Cancel anywhere ends the program without a run and without the broadcast.
        {"x.zip", IDCANCEL, nullptr, 0, {"about", "select", "end 0 after 0 posts"}},
        {"x.zip", IDOK, nullptr, 0, {"about", "select", "end 0 after 0 posts"}},
        {"x.zip",
         IDC_SELECT_ENCODE,
         nullptr,
         IDCANCEL,
         {"about", "select", "encode", "end 0 after 0 posts"}},
        {"x.p01",
         IDC_SELECT_DECODE,
         nullptr,
         IDCANCEL,
         {"about", "select", "decode", "end 0 after 0 posts"}},
        // Correct runs the file alone: the dispatch tells a correction from a report.
        {"x.cor", IDC_SELECT_CORRECT, nullptr, 0, {"about", "select", "run [x.cor]"}},
        {"x.err", IDC_SELECT_CORRECT, nullptr, 0, {"about", "select", "run [x.err]"}},
        {"x.zip",
         IDC_SELECT_ENCODE,
         [](CONVOPTIONS& o) { o.SplitParts = 1, o.SplitCount = 3, o.Kill = 1; },
         IDOK,
         {"about", "select", "encode", "run [x.zip] [-SP] [3] [-K]"}},
        // Decoding starts at the set's first part, whichever part was chosen.
        {"in.box/x.p02",
         IDC_SELECT_DECODE,
         [](CONVOPTIONS& o) { o.Kill = 1; },
         IDOK,
         {"about", "select", "decode", "run [in.box/x.p01] [-K]"}},
        {"x.7pl",
         IDC_SELECT_DECODE,
         nullptr,
         IDC_OPT_DEFAULTS,
         {"about", "select", "decode", "run [x.p01]"}},
        {"mail.txt",
         IDC_SELECT_DECODE,
         [](CONVOPTIONS& o) { o.Extract = 1, o.Filter = "zip"; },
         IDOK,
         {"about", "select", "decode", "run [mail.txt] [-x] [zip]"}},
    };
    for (const auto& c : cases) {
        windows.events.clear();
        ConverterFront& f = Start({});
        // The name is set after Start, because Start builds a new front end with its own Options.
        f.Options.FileName = c.file;
        f.SelectFileDone(c.select);
        // The choices must be in place before EncodeDone or DecodeDone, which turns them into the
        // command line.
        if (c.choose) c.choose(f.Options);
        if (c.select == IDC_SELECT_ENCODE) f.EncodeDone(c.result);
        if (c.select == IDC_SELECT_DECODE) f.DecodeDone(c.result);
        EXPECT_EQ(windows.events, c.events) << c.file << " " << c.select;
    }
}

TEST_F(Front, TheAboutBoxClosesItselfFifteenSecondsAfterItShowed) {
    ConverterFront& f = Start({"x.zip"});
    // Exactly 15 seconds is not yet too long: the last event is still the run. One second more
    // closes the box, and the second check after that must not close it again.
    clock.now += 15;
    f.CheckAboutTimeout();
    EXPECT_EQ(windows.events.back(), "run [x.zip]");
    clock.now += 1;
    f.CheckAboutTimeout();
    f.CheckAboutTimeout();
    EXPECT_EQ(windows.events, (Events{"about", "run [x.zip]", "about closed"}));

    // Closed with OK before: the time-out has nothing left to close.
    windows.events.clear();
    // Closing by the user goes through AboutClosed, which records no "about closed" event, so even
    // 100 seconds later the list holds just the first two.
    ConverterFront& g = Start({"x.zip"});
    g.AboutClosed();
    clock.now += 100;
    g.CheckAboutTimeout();
    EXPECT_EQ(windows.events, (Events{"about", "run [x.zip]"}));
}

}  // namespace
}  // namespace qim
