/*
 * Walks a folder tree to a limited depth and deletes files whose names carry the PID of a process
 * that can no longer be writing them. IsAtomicTemporaryName reads the PID out of the name,
 * MayStillBeWriting asks the system about it, and Sweep removes the file only when both agree.
 */
#include "StaleTemporaryFiles.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FileSystem.h"

namespace {

bool AllDigits(const std::string& s, size_t from, size_t to) {
    // An empty range is no number, so "a.tmp_5" is refused.
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A running process that may still own its temporary file: this one, or another Norvela.
bool MayStillBeWriting(long pid) {
    if (pid == static_cast<long>(::getpid())) return true;
    if (pid <= 0 || pid > 0x3FFFFFFF) return false;
    // Signal 0 delivers nothing and only tests for the process. Any error but ESRCH, such as EPERM
    // for another user's process, leaves the decision to the name below.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/comm", pid);
    FILE* f = std::fopen(path, "re");
    if (!f) return false;  // gone since, or hidden: not a process of this user's program
    char comm[32] = {};
    const bool named = std::fgets(comm, sizeof comm, f) != nullptr;
    std::fclose(f);
    return named && std::strncmp(comm, "norvela", 7) == 0;
}

int Sweep(const std::string& folder, int depth) {
    std::vector<DirEntry> entries;
    // A folder that cannot be listed counts as holding nothing to remove.
    if (!Fs().ListDirectory(folder, entries)) return 0;
    int removed = 0;
    for (const DirEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        long pid = 0;
        if (e.isDirectory) {
            if (depth > 0) removed += Sweep(path, depth - 1);
        } else if (IsAtomicTemporaryName(e.name, pid) && !MayStillBeWriting(pid) &&
                   Fs().Remove(path)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace

bool IsAtomicTemporaryName(const std::string& name, long& pid) {
    const size_t tmp = name.rfind(".tmp");
    if (tmp == std::string::npos || tmp == 0) return false;
    const size_t underscore = name.find('_', tmp + 4);
    if (underscore == std::string::npos || !AllDigits(name, tmp + 4, underscore) ||
        !AllDigits(name, underscore + 1, name.size()) || underscore - (tmp + 4) > 9) {
        return false;
    }
    // At most nine digits get here, so stol cannot overflow: "a.tmp123_4" gives 123.
    pid = std::stol(name.substr(tmp + 4, underscore - (tmp + 4)));
    return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder, int depth) {
    // Trailing slashes go, but "/" alone stays.
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty()) return 0;
    return Sweep(root, depth);
}
