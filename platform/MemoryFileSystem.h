// MemoryFileSystem: a whole file system held in memory, behind the same IFileSystem as the
// real one, so that readers and savers run unchanged without touching the disk. The fuzz
// harnesses install it to feed each input to a reader as a file at memory speed; tests may
// install it where a real folder adds nothing.
//
// What a caller may rely on: the root "/" exists; a folder must exist before a file or folder
// is made in it (as mkdir(2) and open(2) require); Rename replaces its target (a folder moves
// with its contents, over nothing or an empty folder); a file stays readable through handles
// opened before it was removed or replaced (a handle sees the file it opened, as on POSIX).
// Paths are compared as bytes after repeated and trailing '/' are dropped; "." and ".." are
// not resolved. It is not thread-safe: one thread uses it at a time, as the fuzz harnesses do.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "FileSystem.h"

class MemoryFileSystem : public IFileSystem {
  public:
    MemoryFileSystem();

    // Puts a file of these bytes at path (its folder need not exist); for fixtures.
    void SetFile(const std::string& path, std::string_view bytes);
    // Drops every file and folder except the root.
    void Clear();

    std::unique_ptr<IFile> OpenRead(const std::string& path) override;
    std::unique_ptr<IFile> Create(const std::string& path) override;
    std::unique_ptr<IFile> OpenAppend(const std::string& path) override;
    bool Rename(const std::string& from, const std::string& to) override;
    // Swaps two files; false for folders (callers fall back to renames).
    bool Exchange(const std::string& a, const std::string& b) override;
    bool Remove(const std::string& path) override;
    bool Exists(const std::string& path) override;
    bool IsDirectory(const std::string& path) override;
    bool MakeDirectory(const std::string& path) override;
    bool RemoveDirectory(const std::string& path) override;
    bool ModifiedTime(const std::string& path, int64_t& seconds) override;
    bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override;

    struct Node {
        std::string bytes;
        int64_t modified = 0;
    };

  private:
    static std::string Normal(const std::string& path);
    bool ParentIsDirectory(const std::string& normal) const;
    std::unique_ptr<IFile> OpenWrite(const std::string& path, bool append);

    std::map<std::string, std::shared_ptr<Node>> files_;
    std::set<std::string> folders_;
    int64_t clock_ = 0;  // a modification time that only grows, so every write is newer
};

// Installs a MemoryFileSystem for the life of a scope.
class ScopedMemoryFileSystem {
  public:
    ScopedMemoryFileSystem() : previous_(SetFileSystem(&fs)) {}
    ~ScopedMemoryFileSystem() { SetFileSystem(previous_); }
    ScopedMemoryFileSystem(const ScopedMemoryFileSystem&) = delete;
    ScopedMemoryFileSystem& operator=(const ScopedMemoryFileSystem&) = delete;
    MemoryFileSystem fs;

  private:
    IFileSystem* previous_ = nullptr;
};
