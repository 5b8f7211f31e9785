/*
 * Checks reading and writing of INI files with the rules of the Windows profile calls. Reads fall
 * back to a default, writes change one key and leave the other lines alone. The later tests look
 * at what a write does on disk: the rights of a new file, the temporary files it clears away, and
 * two processes writing to the same file at once.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace {

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

// Returns the raw bytes, so that the comparisons see the line ends as well.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Profile, ReadsWithWindowsSemantics) {
    qim::test::TempDir dir;
    WriteFile("QIMBBS.INI",
              "[Packet]\r\nmycall=QQ9ZZZ-3\r\nBTEXTFILE= beacon.txt \r\nEMPTY=\r\n"
              "[BBS]\r\nACTIVE=-5\r\nPACLEN=230xyz\r\nJUNK=abc\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"PACKET", "MYCALL", "QQ9ZZZ-3"},         // section and key in any case
        {"packet", "BTEXTFILE", " beacon.txt "},  // value verbatim
        {"PACKET", "EMPTY", ""},
        {"PACKET", "MISSING", "dflt"},
        {"NOSECTION", "MYCALL", "dflt"},
        {"BBS", "MYCALL", "dflt"},  // a key of another section is not found
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", 80, "QIMBBS.INI"), c.expected)
            << c.section << "/" << c.key;
    // The size counts the terminating NUL as in the Windows call, so 4 leaves room for three
    // characters of QQ9ZZZ-3.
    EXPECT_EQ(GetPrivateProfileString("PACKET", "MYCALL", "", 4, "QIMBBS.INI"), "QQ9");
    EXPECT_EQ(GetPrivateProfileInt("BBS", "ACTIVE", 800, "QIMBBS.INI"), -5);
    // Digits are read up to the first other character, giving 230 for 230xyz. A value with no
    // digits gives 0; the default is returned only when the key is missing, as the two lines below
    // show.
    EXPECT_EQ(GetPrivateProfileInt("BBS", "PACLEN", 0, "QIMBBS.INI"), 230);
    EXPECT_EQ(GetPrivateProfileInt("BBS", "JUNK", 7, "QIMBBS.INI"), 0);
    EXPECT_EQ(GetPrivateProfileInt("BBS", "NONE", 7, "QIMBBS.INI"), 7);
    EXPECT_EQ(GetPrivateProfileString("A", "B", "none", 80, "MISSING.INI"), "none");
}

TEST(Profile, WriteReplacesCreatesAndKeepsTheRest) {
    qim::test::TempDir dir;
    WriteFile("QIMBBS.INI", "; comment\n[PACKET]\nMYCALL=OLD\nPORT=1\n\n[BBS]\nSYSOP=0\n");
    ASSERT_TRUE(WritePrivateProfileString("packet", "mycall", "NEW", "QIMBBS.INI"));
    // A new key goes after the last key of its section, before the blank line that separates it
    // from [BBS].
    ASSERT_TRUE(WritePrivateProfileString("PACKET", "PACLEN", "230", "QIMBBS.INI"));
    // The lower-case name must reach the existing QIMBBS.INI and not create a second file; the
    // missing section is appended at the end.
    ASSERT_TRUE(WritePrivateProfileString("WINDOW", "PLACE", "0", "qimbbs.ini"));
    EXPECT_EQ(Slurp("QIMBBS.INI"),
              "; comment\n[PACKET]\nMYCALL=NEW\nPORT=1\nPACLEN=230\n\n[BBS]\nSYSOP=0\n\n"
              "[WINDOW]\nPLACE=0\n");
}

TEST(Profile, NewFileIsPrivateToItsOwner) {
    qim::test::TempDir dir;
    ASSERT_TRUE(WritePrivateProfileString("BBS", "SYSOP", "secret", "QIMBBS.INI"));
    struct stat st {};
    ASSERT_EQ(::stat("QIMBBS.INI", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A new file gets CR LF line ends, while the file in the test before kept its bare LF.
    EXPECT_EQ(Slurp("QIMBBS.INI"), "[BBS]\r\nSYSOP=secret\r\n");
}

TEST(Profile, WriterRemovesOnlyItsOwnOldTemporaries) {
    qim::test::TempDir dir;
    WriteFile("QIMBBS.INI", "[BBS]\nSYSOP=0\n");
    struct Left {
        const char* name;
        bool old;
        bool removed;
    };
    // The pattern is the settings file's name, a dot and six letters or digits. a1B2c3d has seven
    // and a1-2c3 contains a hyphen, so both stay although they are old.
    const Left files[] = {
        {"QIMBBS.INI.a1B2c3", true, true},    // a killed writer's
        {"QIMBBS.INI.Zz9yY0", false, false},  // may be a live writer's
        {"QIMBBS.INI.bak", true, false},      // not of the pattern
        {"QIMBBS.INI.a1B2c3d", true, false}, {"QIMBBS.INI.a1-2c3", true, false},
        {"OTHER.INI.a1B2c3", true, false},  // another settings file's
    };
    // Two minutes back is old enough to be cleared, while a file written just now is not.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const Left& file : files) {
        WriteFile(file.name, "x");
        if (file.old) std::filesystem::last_write_time(file.name, past);
    }
    ASSERT_TRUE(WritePrivateProfileString("BBS", "SYSOP", "1", "QIMBBS.INI"));
    for (const Left& file : files)
        EXPECT_EQ(std::filesystem::exists(file.name), !file.removed) << file.name;
    EXPECT_EQ(GetPrivateProfileInt("BBS", "SYSOP", 0, "QIMBBS.INI"), 1);
}

TEST(Profile, TwoProcessesWritingAtOnceLoseNothing) {
    qim::test::TempDir dir;
    // Returns 1 at the first failed write; in the child this becomes the exit status that the
    // parent checks.
    auto writer = [](const char* prefix) {
        for (int i = 0; i < 500; ++i) {
            const std::string key = std::string(prefix) + std::to_string(i);
            if (!WritePrivateProfileString("KEYS", key, std::to_string(i), "QIMBBS.INI")) return 1;
        }
        return 0;
    };
    // Forked after the folder is set up, so both processes write to the same file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaving through _exit keeps the child out of the rest of the test and out of the TempDir's
    // destructor, which belongs to the parent.
    if (child == 0) ::_exit(writer("CHILD"));
    const int mine = writer("PARENT");
    int status = 0;
    // The child must have ended before the keys are counted, or its last writes could be missed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(mine, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Each key that reads back as its own number adds one: 2 prefixes times 500 keys. The default
    // of -1 equals no index, so a lost key is not counted.
    int found = 0;
    for (const char* prefix : {"CHILD", "PARENT"})
        for (int i = 0; i < 500; ++i)
            found += GetPrivateProfileInt("KEYS", std::string(prefix) + std::to_string(i), -1,
                                          "QIMBBS.INI") == i;
    EXPECT_EQ(found, 1000);
}

}  // namespace
