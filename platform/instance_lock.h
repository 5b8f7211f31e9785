// One process at a time per lock file: an exclusive lock on a file that the system drops
// when the holding process ends, however it ends (kill -9 too), so no stale lock is ever
// left to clear by hand. The lock is not handed down to programs the holder starts.
#pragma once

#include <string>

namespace platform {

enum class LockResult {
    Held,         // this object holds the lock now
    HeldByOther,  // another process (or another lock object) holds it
    Failed,       // the file could not be opened or created
};

class InstanceLock {
  public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of the file at `path` (used as spelled; created when missing, never
    // written) without waiting.
    LockResult TryLock(const std::string& path);
    bool Held() const { return fd_ >= 0; }
    void Release();

  private:
    int fd_ = -1;
};

}  // namespace platform
