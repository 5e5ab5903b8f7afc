#include "ProgramLock.h"

#include <memory>
#include <vector>

#include "FileSystem.h"
#include "SingleInstanceLock.h"
#include "Sjis.h"

namespace {

struct HeldLock {
    std::string path;
    std::unique_ptr<SingleInstanceLock> lock;
};

std::vector<HeldLock>& Held() {
    static std::vector<HeldLock> held;
    return held;
}

// Without a runtime folder the session's lock falls back to the data folder, so both names can
// be one file: a second flock of this process on it would refuse this process itself.
bool TakePath(const std::string& path, bool& taken) {
    taken = false;
    if (path.empty()) return true;
    for (const HeldLock& h : Held())
        if (h.path == path) return true;
    auto lock = std::make_unique<SingleInstanceLock>();
    if (!lock->Acquire(path)) return false;
    Held().push_back({path, std::move(lock)});
    taken = true;
    return true;
}

}  // namespace

std::string ProgramLock::DataFolderLockPath(const std::string& dataFolder) {
    std::string folder = dataFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return {};
    return ToUtf8(folder) + "/KivTomo";
}

ProgramLock::Result ProgramLock::Take(const std::string& dataFolder) {
    bool sessionTaken = false;
    if (!TakePath(SingleInstanceLock::DefaultPath(), sessionTaken)) return kProgramRuns;
    if (!TakeDataFolder(dataFolder)) {
        if (sessionTaken) Held().pop_back();
        return kDataFolderBusy;
    }
    return kTaken;
}

bool ProgramLock::TakeDataFolder(const std::string& dataFolder) {
    // The folder is made here (0700, as every folder of the user's data) so that even the
    // first run of a new installation has a lock to meet.
    if (!dataFolder.empty()) MakeDirectories(dataFolder);
    bool taken = false;
    return TakePath(DataFolderLockPath(dataFolder), taken);
}

void ProgramLock::Release() {
    Held().clear();
}
