#include "platform/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"

namespace {

using platform::InstanceLock;
using platform::LockResult;

constexpr const char* kLockFile = ".station.lock";

// Another process that takes the lock and keeps it until it is killed.
class OtherHolder {
  public:
    OtherHolder() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            InstanceLock lock;
            const char result = static_cast<char>(lock.TryLock(kLockFile));
            (void)!::write(fds[1], &result, 1);
            for (;;) ::pause();
        }
        ::close(fds[1]);
        char result = -1;
        if (::read(fds[0], &result, 1) == 1) result_ = static_cast<LockResult>(result);
        ::close(fds[0]);
    }
    ~OtherHolder() { Kill(); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    LockResult result() const { return result_; }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    LockResult result_ = LockResult::Failed;
};

TEST(InstanceLock, OneHolderAtATimeAndKillNineFreesIt) {
    qim::test::TempDir dir;
    OtherHolder first;
    ASSERT_EQ(first.result(), LockResult::Held);

    InstanceLock second;
    EXPECT_EQ(second.TryLock(kLockFile), LockResult::HeldByOther);
    EXPECT_FALSE(second.Held());

    first.Kill();  // no chance to clean up
    EXPECT_EQ(second.TryLock(kLockFile), LockResult::Held);
    EXPECT_TRUE(second.Held());

    // Within one process a second lock object is refused too, and a release frees it.
    InstanceLock third;
    EXPECT_EQ(third.TryLock(kLockFile), LockResult::HeldByOther);
    second.Release();
    EXPECT_EQ(third.TryLock(kLockFile), LockResult::Held);
}

TEST(InstanceLock, AProgramStartedByTheHolderDoesNotKeepTheLock) {
    qim::test::TempDir dir;
    auto holder = std::make_unique<InstanceLock>();
    ASSERT_EQ(holder->TryLock(kLockFile), LockResult::Held);
    // The pipe's end closes in the child with the exec, so the read below returns once
    // the child runs `sleep`, and no copy of the lock from before the exec is left.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ::close(fds[1]);
    char ignored;
    EXPECT_EQ(::read(fds[0], &ignored, 1), 0);
    ::close(fds[0]);
    holder.reset();
    InstanceLock next;
    EXPECT_EQ(next.TryLock(kLockFile), LockResult::Held);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(InstanceLock, AFileThatCannotBeMadeFails) {
    qim::test::TempDir dir;
    InstanceLock lock;
    EXPECT_EQ(lock.TryLock("missing/folder/.lock"), LockResult::Failed);
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

}  // namespace
