// SingleInstanceLock: the guard that lets one copy of Norvela run per user. It is an exclusive
// flock on a file named "KivTomo" in the runtime folder ($XDG_RUNTIME_DIR), or in the data
// folder when the session has no runtime folder. The kernel drops the lock when the process
// ends, however it ends, so a crash never leaves a stale lock behind.
//
// The descriptor is close-on-exec: a viewer the program starts (help, a folder) must not keep
// the lock alive after Norvela itself has ended.
#pragma once

#include <string>

class SingleInstanceLock {
  public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock on the file at path (UTF-8), creating the file when missing. false when
    // another holder has it (another process, or another lock object of this one); a file
    // that cannot be created at all lets the program run unguarded (true).
    bool Acquire(const std::string& path);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The lock file's path in UTF-8: $XDG_RUNTIME_DIR/KivTomo, else KivTomo in the data folder.
    static std::string DefaultPath();

  private:
    int fd_ = -1;
};
