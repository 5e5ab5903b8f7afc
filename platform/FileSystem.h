// The file layer: every file the program opens goes through IFileSystem.
//
// Paths are Shift-JIS texts with '/' as separator; the real implementation converts them to
// UTF-8 at each system call, so files and folders keep their Japanese names readably on disk.
// Tests install a FaultyFileSystem (a write that fails after N bytes, a rename or create that
// fails) to prove that every save leaves the earlier file readable. The file system in force
// is process-wide; install a different one only while no other thread uses files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IFile {
  public:
    virtual ~IFile() = default;
    // Bytes read (0 at the end), or -1 on an error.
    virtual int64_t Read(void* buffer, size_t size) = 0;
    // Writes all bytes; false when not all of them could be written (disk full, I/O error).
    virtual bool Write(const void* data, size_t size) = 0;
    // Flushes to the disk.
    virtual bool Sync() = 0;
    // Starts writing the file's data to the disk without waiting, so that the Sync of many
    // files written together waits for them once rather than for each in turn. A hint only.
    virtual void StartSync() {}
    // Closes; false when the close reported a failure. Further calls do nothing.
    virtual bool Close() = 0;
    // Absolute position from the start; false on failure.
    virtual bool Seek(int64_t offset) = 0;
    // Size of the file in bytes, or -1.
    virtual int64_t Size() = 0;
};

// What a path names, symbolic links followed.
enum class FileKind { kMissing, kRegular, kDirectory, kOther };

struct DirEntry {
    std::string name;  // Shift-JIS, without the folder
    bool isDirectory = false;
};

class IFileSystem {
  public:
    virtual ~IFileSystem() = default;
    virtual std::unique_ptr<IFile> OpenRead(const std::string& path) = 0;
    // Creates or truncates for writing.
    virtual std::unique_ptr<IFile> Create(const std::string& path) = 0;
    // Opens for writing at the end, creating the file when missing.
    virtual std::unique_ptr<IFile> OpenAppend(const std::string& path) = 0;
    // Replaces to when it exists (rename(2) semantics).
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // Swaps two existing entries (files or folders) in one step, so no moment exists in which
    // either name is missing. False, with nothing changed, when either is missing or the file
    // system cannot swap (the caller then falls back to two renames).
    virtual bool Exchange(const std::string& a, const std::string& b) = 0;
    virtual bool Remove(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual bool IsDirectory(const std::string& path) = 0;
    // Creates one folder (its parent must exist); true when it exists afterwards.
    virtual bool MakeDirectory(const std::string& path) = 0;
    virtual bool RemoveDirectory(const std::string& path) = 0;
    // Last modification time in seconds since the epoch; false when the file is missing.
    virtual bool ModifiedTime(const std::string& path, int64_t& seconds) = 0;
    // Entries of a folder except "." and ".."; false when it cannot be read.
    virtual bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) = 0;

    // The file a path ends up at once its symbolic links are followed (the last one may name
    // a file that does not exist yet); empty when the links loop or cannot be read.
    virtual std::string ResolveLinks(const std::string& path) { return path; }
    virtual FileKind Kind(const std::string& path) {
        if (IsDirectory(path)) return FileKind::kDirectory;
        return Exists(path) ? FileKind::kRegular : FileKind::kMissing;
    }
    // Gives the file to the permission bits (and, where allowed, the owner) of from.
    virtual bool CopyAttributes(const std::string& from, const std::string& to) {
        (void)from;
        (void)to;
        return true;
    }
    // Flushes a folder's entries to the disk, so a rename in it survives a crash. A file system
    // that cannot sync folders counts as synced.
    virtual bool SyncDirectory(const std::string& path) {
        (void)path;
        return true;
    }
    // Makes a set of files in folder that becomes lasting together: file i is named names[i]
    // (none when empty) and holds the bytes make(i, bytes) puts in bytes (which comes empty).
    // Each is written and its writing to the disk started as soon as it is made; once all
    // are written, all are synced. False when a create, write or sync failed; what was made
    // stays for the caller to remove. An exception of make is passed on.
    // The real file system creates the files first, one after another (creating them side by
    // side only makes them wait for the folder), then makes and writes them side by side, and
    // their syncs wait for the disk together: the whole set goes to the journal in one
    // commit, where a sync after each file would wait for a commit each.
    virtual bool WriteFileSet(const std::string& folder, const std::vector<std::string>& names,
                              const std::function<void(size_t i, std::string& bytes)>& make);
    // Removes every file of a set (side by side on the real file system, for the same
    // reason); false when any stays.
    virtual bool RemoveFiles(const std::vector<std::string>& paths) {
        bool ok = true;
        for (const std::string& path : paths) ok = Remove(path) && ok;
        return ok;
    }
};

// The file system in force (the real one unless a test installed another).
IFileSystem& Fs();
// Installs fs (not owned) and returns the previous one; nullptr restores the real one.
IFileSystem* SetFileSystem(IFileSystem* fs);
// The real file system, for wrappers.
IFileSystem& RealFileSystem();

// Whole-file helpers on Fs().
bool ReadWholeFile(const std::string& path, std::string& contents);
// Copies with overwrite, through a temporary file so the target is never half-written.
bool CopyFileReplacing(const std::string& from, const std::string& to);
// The same from a file already open for reading, from its present position: the copy holds
// the bytes the file had when it was opened, whatever replaces its name meanwhile.
// stop, when given, is asked before each step: once it answers true the copy is given up,
// its temporary file removed and to left as it was (false is returned).
bool CopyFileReplacing(IFile& from, const std::string& to,
                       const std::function<bool()>& stop = nullptr);
// Creates the folder and any missing parents (0700, as every folder the program makes).
bool MakeDirectories(const std::string& path);
// True when path names a regular file, following a symbolic link (the real file system: a
// FIFO or a device is what an output must never replace).
bool IsRegularFile(const std::string& path);

// A file written beside its target and renamed over it on Commit, so a crash, a full disk or
// a failed write never leaves a half-written file: until Commit succeeds the old file stays.
// Destroying an uncommitted AtomicFile removes the temporary file.
//
// A save keeps what the user set: a symbolic link is followed and its target replaced (the
// link stays); a replaced file keeps its permission bits (and owner where allowed); a new file
// is created 0600, as every file of the program, since they hold people's addresses. Nothing is
// written over what is not a regular file (a folder, a device, a FIFO): Open refuses. After the
// rename the folder is synced, so the new name survives a power cut.
class AtomicFile {
  public:
    // How lasting Commit makes the new contents.
    enum class Lasting {
        // The file is synced, renamed and its folder synced: once Commit returns, the new
        // contents survive a power cut. For the files that hold the user's data.
        kSynced,
        // For a file made again at will (a print-out): the file is synced only when it
        // replaces one, so that a power cut leaves the old contents or the new ones whole; a new
        // file is left to the system's own writing, and the folder is not synced (a rename a
        // power cut undoes leaves the old file).
        kOldOrNew,
    };
    explicit AtomicFile(std::string path, Lasting lasting = Lasting::kSynced);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false when it cannot be created, when the target is not a
    // regular file, or when its links loop.
    bool Open();
    // Writes; after a failed write every later call fails too and Commit refuses.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    // Flushes, closes and renames over the target; false on any failure. A failure before the
    // rename leaves the target untouched; when only the folder's sync failed, the new contents
    // are in place but may not survive a crash, and the caller reports it all the same.
    bool Commit();
    // Drops the temporary file; the target is untouched.
    void Abort();
    bool ok() const { return ok_; }

  private:
    std::string path_;
    std::string target_;  // path_ with its links followed
    std::string tempPath_;
    std::unique_ptr<IFile> file_;
    Lasting lasting_;
    bool ok_ = false;
    bool committed_ = false;
};

// A name beside target of the form AtomicFile gives its temporary files, for a caller that
// writes several files first and renames them into place itself: what a kill leaves of them
// is removed at the next start (platform/StaleTemporaryFiles.h).
std::string TemporaryPathFor(const std::string& target);

// Writes a whole file atomically (AtomicFile in one call).
bool WriteFileAtomic(const std::string& path, std::string_view contents,
                     AtomicFile::Lasting lasting = AtomicFile::Lasting::kSynced);

// For tests: passes everything to a base file system, failing on command.
class FaultyFileSystem : public IFileSystem {
  public:
    explicit FaultyFileSystem(IFileSystem& base = RealFileSystem()) : base_(base) {}

    // Total bytes that writes may still store across all files; -1 unlimited. A write that
    // would pass the budget stores what fits and fails, as a full disk does.
    int64_t writeBudget = -1;
    bool failRename = false;
    bool failCreate = false;
    bool failOpenRead = false;
    bool failSync = false;
    bool failClose = false;
    bool failSyncDirectory = false;
    // Exchange refuses, as on a file system without an atomic swap (failRename fails both).
    bool failExchange = false;
    // After this many renames and exchanges, every later change fails, as though the process
    // had been killed right there; -1 never. Lets a test stop an operation between two steps.
    int stopAfterRenames = -1;
    int renames = 0;
    // The same for every change (create, write, rename, remove, folder made or removed): after
    // this many, every later change fails; -1 never. A test walks k over every step of an
    // operation to find the points where a kill would leave something half-made.
    int stopAfterSteps = -1;
    int steps = 0;
    int directorySyncs = 0;
    int fileSyncs = 0;

    std::unique_ptr<IFile> OpenRead(const std::string& path) override;
    std::unique_ptr<IFile> Create(const std::string& path) override;
    std::unique_ptr<IFile> OpenAppend(const std::string& path) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool Exchange(const std::string& a, const std::string& b) override;
    bool Remove(const std::string& path) override { return Step() && base_.Remove(path); }
    bool Exists(const std::string& path) override { return base_.Exists(path); }
    bool IsDirectory(const std::string& path) override { return base_.IsDirectory(path); }
    bool MakeDirectory(const std::string& path) override {
        return Step() && base_.MakeDirectory(path);
    }
    bool RemoveDirectory(const std::string& path) override {
        return Step() && base_.RemoveDirectory(path);
    }
    bool ModifiedTime(const std::string& path, int64_t& s) override {
        return base_.ModifiedTime(path, s);
    }
    bool ListDirectory(const std::string& path, std::vector<DirEntry>& e) override {
        return base_.ListDirectory(path, e);
    }
    std::string ResolveLinks(const std::string& path) override { return base_.ResolveLinks(path); }
    FileKind Kind(const std::string& path) override { return base_.Kind(path); }
    bool CopyAttributes(const std::string& from, const std::string& to) override {
        return base_.CopyAttributes(from, to);
    }
    bool SyncDirectory(const std::string& path) override {
        ++directorySyncs;
        return !failSyncDirectory && base_.SyncDirectory(path);
    }

    bool Stopped() const {
        return (stopAfterRenames >= 0 && renames >= stopAfterRenames) ||
               (stopAfterSteps >= 0 && steps >= stopAfterSteps);
    }
    // Counts one change; false when the process counts as killed before it.
    bool Step() {
        if (Stopped()) return false;
        ++steps;
        return true;
    }

  private:
    IFileSystem& base_;
};

// Installs a FaultyFileSystem for the life of a scope (tests).
class ScopedFaultyFileSystem {
  public:
    ScopedFaultyFileSystem() : previous_(SetFileSystem(&fs)) {}
    ~ScopedFaultyFileSystem() { SetFileSystem(previous_); }
    ScopedFaultyFileSystem(const ScopedFaultyFileSystem&) = delete;
    ScopedFaultyFileSystem& operator=(const ScopedFaultyFileSystem&) = delete;
    FaultyFileSystem fs;

  private:
    IFileSystem* previous_ = nullptr;
};
