// ProgramLock: the locks that keep two processes from working on one data folder at once.
//
// The program and every command that writes take two "KivTomo" locks: the single-instance lock
// of the session (SingleInstanceLock::DefaultPath, in $XDG_RUNTIME_DIR) and a second one inside
// the data folder. The first is what the user knows ("「Norvela」は既に起動されています"); the
// second holds whatever the environment: a cron job without XDG_RUNTIME_DIR, or another session
// of the same user, meets the same file as long as it works on the same data folder. Commands
// that work only on the data folder's shared files (the postal import) take the second alone.
//
// The locks are the process's: they are held until Release or the end of the process (the
// kernel drops them however it ends). Taking a lock this process already holds succeeds, so a
// window and a logic class may both ask. Use from one thread (the main thread).
#pragma once

#include <string>

class ProgramLock {
  public:
    enum Result {
        kTaken = 0,
        kProgramRuns = 1,     // the session's lock is held: Norvela (or a command) runs
        kDataFolderBusy = 2,  // another process works on the data folder
    };

    // Takes the session's lock and the lock inside dataFolder (Shift-JIS, created when
    // missing). On refusal nothing new is held.
    static Result Take(const std::string& dataFolder);
    // Takes only the lock inside dataFolder; false when another process holds it.
    static bool TakeDataFolder(const std::string& dataFolder);
    // Releases every lock this process took.
    static void Release();

    // The UTF-8 path of the lock file inside dataFolder (Shift-JIS).
    static std::string DataFolderLockPath(const std::string& dataFolder);
};
