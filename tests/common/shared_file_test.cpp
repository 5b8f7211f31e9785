/*
 * Exercises replacing a whole shared file. An existing name is matched without regard to case, the
 * new content takes the place of the old, and a missing folder makes the call fail without
 * creating anything.
 */
#include "common/shared_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const std::uint8_t> Span(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SharedFile, ReplaceWritesTheWholeFileUnderItsOldSpelling) {
    qim::test::TempDir dir;
    fs::create_directory("send");
    // Longer than its replacement, so writing over the old bytes without truncation would leave a
    // tail.
    std::ofstream("send/7.msg") << "old text that is longer";
    ASSERT_TRUE(qim::ReplaceSharedFile("SEND\\7.MSG", Span("new\r\n")));
    EXPECT_EQ(Contents("send/7.msg"), "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("send"), fs::directory_iterator()), 1);

    // The mask is process-wide, so it is restored before an assertion can leave the test. With
    // 022, the usual 0666 becomes 0644; a file left at a private 0600 would fail.
    const mode_t oldMask = ::umask(022);
    const bool created = qim::ReplaceSharedFile("SEND\\8.MSG", Span(""));
    ::umask(oldMask);
    ASSERT_TRUE(created);
    struct stat st {};
    ASSERT_EQ(::stat("send/8.MSG", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // A folder that does not exist: nothing written, nothing left.
    EXPECT_FALSE(qim::ReplaceSharedFile("NOWHERE\\1.MSG", Span("x")));
    EXPECT_FALSE(fs::exists("NOWHERE"));
}

}  // namespace
