// The fuzz sandbox itself: the current directory is the starting one between inputs, so a
// relative corpus path keeps its meaning, and a write outside the sandbox stops the run.
#include "tests/fuzz/fuzz_sandbox.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qim::fuzz::Sandbox;

void Enter(Sandbox& sandbox, const std::string& input) {
    sandbox.Enter(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

void WriteDos(const std::string& dosPath) {
    std::ofstream(platform::MapPath(dosPath)) << "x";
}

TEST(FuzzSandbox, InputsRunInsideAndTheStartingFolderComesBack) {
    qim::test::TempDir start;
    const fs::path home = fs::current_path();
    Sandbox sandbox;
    for (int input = 0; input < 2; ++input) {
        Enter(sandbox, "BBS\\1.MSG \\ROOT.TXT C:\\QIM\\X.TXT");
        EXPECT_EQ(fs::current_path(), sandbox.work());
        ASSERT_TRUE(platform::MakeDirectory("BBS"));
        WriteDos("BBS\\1.MSG");
        WriteDos("\\ROOT.TXT");  // the station folder's root is the sandbox
        WriteDos("C:\\QIM\\X.TXT");
        sandbox.Reset();
        EXPECT_EQ(fs::current_path(), home);
        EXPECT_TRUE(fs::is_empty(sandbox.work()));
    }
}

TEST(FuzzSandbox, WritesOutsideStopTheRun) {
    GTEST_FLAG_SET(death_test_style, "fast");
    qim::test::TempDir start;
    const std::string outside = start.path() + "/outside.txt";
    struct Case {
        std::string input;
        std::string written;  // DOS path
    };
    const Case cases[] = {
        {"..\\up.txt", "..\\up.txt"},
        {"../../../top.txt", "../../../top.txt"},
        {"name " + outside + " named", outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Sandbox sandbox;
        EXPECT_DEATH(
            {
                Enter(sandbox, c.input);
                WriteDos(c.written);
                sandbox.Reset();
            },
            "written outside the sandbox");
        fs::remove(outside);
    }
}

}  // namespace
