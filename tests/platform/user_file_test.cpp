// Files the user named: read only when they are regular files, saved to the file a path
// resolves to, in place where no file can be made beside it, with rights and owner kept,
// and refused where the user may not write.
#include "platform/user_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::ReadUserFile;
using platform::SaveUserFile;
using platform::StampOf;

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<platform::FileStamp> Save(const std::string& path, const std::string& bytes) {
    return SaveUserFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// What a folder holds, by name.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class UserFileTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Rights taken away by a test, so that the folder can go.
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path(), ignored)) {
            if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0755);
        }
    }
    std::string Path(const std::string& name) const { return dir.path() + "/" + name; }
    qim::test::TempDir dir;
};

TEST_F(UserFileTest, OnlyRegularFilesAreReadAndNothingWaitsOnAFifo) {
    Put(Path("msg.txt"), std::string("a\0b\r\n\xFF", 6));
    const auto read = ReadUserFile(Path("msg.txt"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, std::string("a\0b\r\n\xFF", 6));
    EXPECT_EQ(read->stamp, StampOf(Path("msg.txt")));

    // The path as spelt: another case of the name is another file.
    EXPECT_FALSE(ReadUserFile(Path("MSG.TXT")));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    fs::create_directory(Path("folder"));
    for (const std::string& name :
         {Path("fifo"), Path("folder"), Path("missing"), std::string("/dev/zero"), std::string()}) {
        EXPECT_FALSE(ReadUserFile(name)) << name;
    }
    // Writing waits on no FIFO either.
    EXPECT_FALSE(Save(Path("fifo"), "x"));
}

TEST_F(UserFileTest, ANewFileGetsTheNameAsSpeltBesideAnotherCaseOfIt) {
    Put(Path("REPORT.TXT"), "old");
    const auto stamp = Save(Path("Report.txt"), "new");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp, StampOf(Path("Report.txt")));
    EXPECT_EQ(Bytes(Path("REPORT.TXT")), "old");
    EXPECT_EQ(Bytes(Path("Report.txt")), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"REPORT.TXT", "Report.txt"}));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(StatOf(Path("Report.txt")).st_mode & 07777, 0666 & ~mask);
}

TEST_F(UserFileTest, ALinkStaysALinkAndItsTargetGetsTheBytes) {
    fs::create_directory(Path("real"));
    Put(Path("real/msg.txt"), "old text");
    fs::create_symlink("real/msg.txt", Path("link.txt"));
    ASSERT_TRUE(Save(Path("link.txt"), "new"));
    EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
    EXPECT_EQ(Bytes(Path("real/msg.txt")), "new");
    // Every name of a file with more than one sees the new bytes.
    fs::create_hard_link(Path("real/msg.txt"), Path("second.txt"));
    ASSERT_TRUE(Save(Path("second.txt"), "third"));
    EXPECT_EQ(Bytes(Path("real/msg.txt")), "third");
    EXPECT_EQ(Names(Path("real")), (std::vector<std::string>{"msg.txt"}));  // no temporary left
}

TEST_F(UserFileTest, RightsAndOwnerStayWhetherReplacedOrRewrittenInPlace) {
    Put(Path("msg.txt"), "old text, longer than the new");
    ::chmod(Path("msg.txt").c_str(), 0640);
    const bool superuser = ::geteuid() == 0;
    // Another owner than the saver's (only the superuser can make such a file).
    if (superuser) {
        ASSERT_EQ(::chown(Path("msg.txt").c_str(), 4321, 4321), 0);
    }
    const struct stat before = StatOf(Path("msg.txt"));
    ASSERT_TRUE(Save(Path("msg.txt"), "new"));
    struct stat after = StatOf(Path("msg.txt"));
    EXPECT_EQ(Bytes(Path("msg.txt")), "new");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"msg.txt"}));

    // A writable file in a folder the user cannot write: rewritten in place, with no tail
    // of the longer old text.
    fs::create_directory(Path("closed"));
    Put(Path("closed/msg.txt"), "old text, longer than the new");
    ::chmod(Path("closed/msg.txt").c_str(), 0666);
    ::chmod(Path("closed").c_str(), 0555);
    const ino_t inode = StatOf(Path("closed/msg.txt")).st_ino;
    const auto stamp = Save(Path("closed/msg.txt"), "new");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp, StampOf(Path("closed/msg.txt")));
    EXPECT_EQ(Bytes(Path("closed/msg.txt")), "new");
    after = StatOf(Path("closed/msg.txt"));
    EXPECT_EQ(after.st_ino, inode);
    EXPECT_EQ(after.st_mode & 07777, 0666u);
    // No new file where the folder allows none.
    EXPECT_FALSE(Save(Path("closed/new.txt"), "x"));
    EXPECT_EQ(Names(Path("closed")), (std::vector<std::string>{"msg.txt"}));
}

TEST_F(UserFileTest, AFileWithoutWriteRightsIsRefusedAlsoForTheSuperuser) {
    Put(Path("locked.txt"), "keep");
    ::chmod(Path("locked.txt").c_str(), 0444);
    const auto stamp = StampOf(Path("locked.txt"));
    EXPECT_FALSE(platform::MayWrite(Path("locked.txt")));
    EXPECT_FALSE(Save(Path("locked.txt"), "lost"));
    EXPECT_EQ(Bytes(Path("locked.txt")), "keep");
    EXPECT_EQ(StampOf(Path("locked.txt")), stamp);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"locked.txt"}));
    // A folder in the file's place, or a missing folder, is no file to write.
    fs::create_directory(Path("folder"));
    EXPECT_FALSE(Save(Path("folder"), "x"));
    EXPECT_FALSE(Save(Path("missing/x.txt"), "x"));
}

}  // namespace
