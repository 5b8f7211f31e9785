/*
 * Checks how a stored program name or command line turns into a program and an argument vector,
 * and what starting, running or reading from such a program reports. The resolving tests work on
 * throwaway executables in a temporary folder. The tests of exact arguments install a spawner that
 * records each start and answers true, so those programs need not exist. The spawner stays in
 * place until it is cleared, so a test that sets one must clear it, or the later real starts would
 * go into its recorder.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::ResolveProgram;
using platform::Spawn;

// PATH set to one folder for the test's life.
class ScopedPath {
  public:
    explicit ScopedPath(const std::string& path) {
        // The value is copied before setenv runs, because setenv may make the pointer from getenv
        // invalid.
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

void MakeProgram(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    // The unnamed stream closes at the end of this statement, so the script is written out before
    // its mode changes. The parent folder has to exist by then, as a stream creates no folders.
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), 0755);
}

TEST(Process, StoredNamesResolveToStationProgramsOrAsGiven) {
    qim::test::TempDir dir;
    const std::string bin = dir.path() + "/bin";
    MakeProgram(bin + "/QIM7PLUS");
    MakeProgram(bin + "/QIMFWD");
    // This gedit is on the PATH too, yet its case expects the bare name back: the lookup that
    // gives a full path is for the station's own programs.
    MakeProgram(bin + "/gedit");
    const ScopedPath path(bin);
    const std::vector<std::string> args{"bbs/123.msg", "-X"};
    struct Case {
        std::string stored;
        Spawn expected;
    };
    const std::vector<Case> cases = {
        {"QIM7PLUS.EXE", {bin + "/QIM7PLUS", {"QIM7PLUS", "bbs/123.msg", "-X"}}},
        {"qim7plus.exe", {bin + "/QIM7PLUS", {"QIM7PLUS", "bbs/123.msg", "-X"}}},
        {"C:\\QIM\\QimFwd.Exe", {bin + "/QIMFWD", {"QIMFWD", "bbs/123.msg", "-X"}}},
        // Not installed: looked up by name when started, which then fails.
        {"QIMBBS.EXE", {"QIMBBS", {"QIMBBS", "bbs/123.msg", "-X"}}},
        // No editor of the station's own yet: the desktop's opener.
        {"NOTEPAD.EXE", {"xdg-open", {"xdg-open", "bbs/123.msg", "-X"}}},
        {"c:\\windows\\notepad.exe", {"xdg-open", {"xdg-open", "bbs/123.msg", "-X"}}},
        {"gedit", {"gedit", {"gedit", "bbs/123.msg", "-X"}}},
        {"/usr/bin/mousepad", {"/usr/bin/mousepad", {"/usr/bin/mousepad", "bbs/123.msg", "-X"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const auto spawn = ResolveProgram(c.stored, args);
        ASSERT_TRUE(spawn.has_value());
        EXPECT_EQ(*spawn, c.expected);
    }
    EXPECT_FALSE(ResolveProgram("", args).has_value());

    // The same stored name now gives another program, so the folder must be searched again at each
    // call and not remembered from the cases above.
    MakeProgram(bin + "/QIMEDIT");
    EXPECT_EQ(ResolveProgram("NOTEPAD.EXE", {"a.txt"}),
              (Spawn{bin + "/QIMEDIT", {"QIMEDIT", "a.txt"}}));
}

TEST(Process, SpawnerHookSeesTheArgumentVectorUnchanged) {
    std::vector<Spawn> spawned;
    platform::SetSpawner([&](const Spawn& spawn) {
        spawned.push_back(spawn);
        return true;
    });
    // Characters a shell would act on reach the program as they are.
    EXPECT_TRUE(platform::StartProgram("viewer", {"a b; rm -rf x", "$(id)"}));
    // The recorder refers to a local vector, so it is removed before the assert below, which could
    // leave the test early.
    platform::SetSpawner({});
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].argv, (std::vector<std::string>{"viewer", "a b; rm -rf x", "$(id)"}));
}

TEST(Process, StoredCommandLinesSplitIntoWordsWithTheFileLast) {
    // Quotes hold blanks together and are dropped, also in the middle of a word: --title="a b" is
    // the one word --title=a b, and a bare pair of quotes is an empty word. A line of blanks alone
    // has no words.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"NOTEPAD.EXE", {"NOTEPAD.EXE"}},
        {"medit -r --font=Terminal", {"medit", "-r", "--font=Terminal"}},
        {"  medit\t -r  ", {"medit", "-r"}},
        {"\"/opt/My Editor/medit\" -r", {"/opt/My Editor/medit", "-r"}},
        {"medit --title=\"a b\" \"\"", {"medit", "--title=a b", ""}},
        {"medit ;rm $(id) >x", {"medit", ";rm", "$(id)", ">x"}},  // no shell reads them
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(platform::CommandLineWords(line), words) << line;

    std::vector<Spawn> spawned;
    platform::SetSpawner([&](const Spawn& spawn) {
        spawned.push_back(spawn);
        return true;
    });
    EXPECT_TRUE(platform::StartCommandLine("medit -r", {"/station/bbs/5.msg"}));
    EXPECT_TRUE(platform::StartCommandLine("QIM7PLUS.EXE -Y", {"a b.txt"}));
    // No first word, or an empty one, names no program, so these two calls are refused before the
    // spawner is reached. That is why six calls leave four records below.
    EXPECT_FALSE(platform::StartCommandLine(" ", {"/station/bbs/5.msg"}));
    EXPECT_FALSE(platform::StartCommandLine("\"\" -r", {"/station/bbs/5.msg"}));
    // A program's path with blanks, as Browse stores it, is the program; a path that is no
    // program file is words.
    qim::test::TempDir dir;
    const std::string program = dir.path() + "/My Editor/medit";
    MakeProgram(program);
    EXPECT_TRUE(platform::StartCommandLine(" " + program + " ", {"5.msg"}));
    EXPECT_TRUE(platform::StartCommandLine(dir.path() + "/My Editor/none -r", {"5.msg"}));
    platform::SetSpawner({});
    ASSERT_EQ(spawned.size(), 4u);
    EXPECT_EQ(spawned[0].argv, (std::vector<std::string>{"medit", "-r", "/station/bbs/5.msg"}));
    // The first word is resolved as a stored program name.
    EXPECT_EQ(spawned[1].argv.front(), "QIM7PLUS");
    EXPECT_EQ(spawned[1].argv, (std::vector<std::string>{"QIM7PLUS", "-Y", "a b.txt"}));
    EXPECT_EQ(spawned[2].argv, (std::vector<std::string>{program, "5.msg"}));
    EXPECT_EQ(spawned[3].argv,
              (std::vector<std::string>{dir.path() + "/My", "Editor/none", "-r", "5.msg"}));
}

TEST(Process, RealStartReportsWhetherTheProgramStarted) {
    EXPECT_TRUE(platform::StartProgram("/bin/true", {"ignored"}));
    EXPECT_TRUE(platform::StartProgram("true", {}));
    EXPECT_FALSE(platform::StartProgram("no-such-program-qim", {}));
    EXPECT_FALSE(platform::StartProgram("/nowhere/at/all", {}));
    EXPECT_FALSE(platform::StartProgram("", {}));
}

TEST(Process, RunAndOutputWaitWithoutAShell) {
    qim::test::TempDir dir;
    std::ofstream("in.txt") << "a b; $(x) 'c'\n";
    // Redirections and quotes in arguments are plain bytes: no shell reads them.
    EXPECT_EQ(platform::RunProgram({"cat"}, "in.txt", "out.txt"), 0);
    std::ifstream copied("out.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "a b; $(x) 'c'\n");
    EXPECT_EQ(platform::ProgramOutput({"echo", "> x", "$HOME"}), "> x $HOME\n");
    EXPECT_FALSE(fs::exists("x"));
    EXPECT_EQ(platform::RunProgram({"false"}), 1);
    // A failed program has a status for RunProgram but no output for ProgramOutput: status 1
    // there, nullopt here. RunProgram gives nullopt when the program could not start.
    EXPECT_EQ(platform::ProgramOutput({"false"}), std::nullopt);
    EXPECT_EQ(platform::RunProgram({"no-such-program-qim"}), std::nullopt);
    EXPECT_EQ(platform::ProgramOutput({}), std::nullopt);
}

TEST(Process, ProgramFolderIsTheTestsOwn) {
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::canonical(folder), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
