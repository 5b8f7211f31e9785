/*
 * Checks reading and writing a file as a whole. A read returns every byte or no value. A write
 * either replaces the content, keeping mode and symbolic link, or fails without leaving a trace in
 * the folder.
 */
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WholeFileTest, ReadsEveryByteAndRefusesFoldersAndMissingFiles) {
    qim::test::TempDir dir;
    std::string bytes(70000, 'x');
    // A reader working with C strings would stop at this NUL.
    bytes[10] = '\0';
    bytes[20] = '\x1A';  // the DOS end-of-file mark ends nothing
    Put("a.txt", bytes);
    fs::create_directory("SEND");
    EXPECT_EQ(platform::ReadWholeFile("A.TXT"), bytes);
    EXPECT_EQ(platform::ReadWholeFile("SEND"), std::nullopt);
    EXPECT_EQ(platform::ReadWholeFile("none.txt"), std::nullopt);
}

TEST(WholeFileTest, ReplacesTheFileKeepingItsModeAndLinks) {
    qim::test::TempDir dir;
    // The old text is longer than the new, so writing over it without shortening the file would
    // leave a visible tail.
    Put("msg.txt", "old text that is longer");
    ::chmod("msg.txt", 0640);
    // The write goes through this link and must change msg.txt, not put a plain file in the link's
    // place.
    fs::create_symlink("msg.txt", "link.txt");
    ASSERT_TRUE(platform::WriteWholeFile("link.txt", std::string("new\0", 4)));
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(Get("msg.txt"), std::string("new\0", 4));
    EXPECT_EQ(fs::status("msg.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);

    // A new file takes the path mapper's spelling.
    ASSERT_TRUE(platform::WriteWholeFile("new.txt", ""));
    EXPECT_TRUE(fs::exists("NEW.TXT"));
}

TEST(WholeFileTest, AFailedWriteSaysSoAndLeavesNothing) {
    qim::test::TempDir dir;
    fs::create_directory("folder");
    EXPECT_FALSE(platform::WriteWholeFile("missing/msg.txt", "x"));
    EXPECT_FALSE(platform::WriteWholeFile("folder", "x"));
    EXPECT_TRUE(fs::is_directory("folder"));
    // Only the folder made above is left, so neither failed write dropped a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

}  // namespace
