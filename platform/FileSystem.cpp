/*
 * Carries out the program's file work through a replaceable IFileSystem, with POSIX calls
 * underneath. Paths are held in Shift-JIS and turned into UTF-8 where a system call needs them.
 * Whole-file reading, copying and replacing go through Fs(), which gives the installed file system
 * or else the real one. A replacement runs Open, Write, Commit on an AtomicFile: the bytes go to a
 * temporary file beside the target, which a rename then puts in its place. FaultyFileSystem and
 * BudgetFile wrap another file system and make chosen steps fail.
 */
#include "FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "SideBySide.h"
#include "Sjis.h"

namespace {

// Enough waiters to fill a journal commit; more only add threads.
constexpr size_t kWaiters = 16;

// Owns one descriptor. After Close fd_ is -1: reads, writes, syncs, seeks and size queries then
// fail, while a second Close succeeds.
class PosixFile : public IFile {
  public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { Close(); }

    // Keeps reading until size bytes are in or the file ends, so 100 bytes asked for 64 at a time
    // come as 64, 36, 0. An error after some bytes returns those bytes; -1 means that none were
    // read.
    int64_t Read(void* buffer, size_t size) override {
        if (fd_ < 0) return -1;
        size_t done = 0;
        auto* p = static_cast<char*>(buffer);
        while (done < size) {
            const ssize_t n = ::read(fd_, p + done, size - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return done > 0 ? static_cast<int64_t>(done) : -1;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<int64_t>(done);
    }

    // The kernel may take only part of a buffer: if it takes 4096 of 10000 bytes, the loop goes on
    // with the remaining 5904. When this returns false, a first part of the data may already be in
    // the file.
    bool Write(const void* data, size_t size) override {
        if (fd_ < 0) return false;
        const auto* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd_, p, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            p += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    bool Sync() override { return fd_ >= 0 && ::fsync(fd_) == 0; }
    void StartSync() override {
        // A length of 0 means up to the end of the file. This only starts the writeback of dirty
        // pages and neither waits nor covers metadata, so Sync is still needed before the data
        // counts as durable.
        if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    }

    bool Close() override {
        if (fd_ < 0) return true;
        const int rc = ::close(fd_);
        // Cleared even when close fails: Linux has released the descriptor by then, and a second
        // close could hit the same number reused by another thread.
        fd_ = -1;
        return rc == 0;
    }

    bool Seek(int64_t offset) override {
        return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == offset;
    }

    int64_t Size() override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
        return static_cast<int64_t>(st.st_size);
    }

  private:
    int fd_ = -1;
};

std::unique_ptr<IFile> OpenFd(const std::string& path, int flags) {
    const std::string native = ToUtf8(path);
    // O_RDONLY is 0 on Linux and cannot be tested as a bit, hence the comparison under the
    // O_ACCMODE mask.
    const bool reading = (flags & O_ACCMODE) == O_RDONLY;
    // Every file the program reads is a regular file. A FIFO named as a picture would block
    // the open (and then every read) for ever, a device would feed endless bytes, a folder
    // opens on Linux: each is refused before it is opened, and the open itself does not wait
    // (something may swap the name in between), with the type checked again on what opened.
    if (reading) {
        struct stat st {};
        if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
        flags |= O_NONBLOCK;
    }
    int fd = -1;
    do {
        // O_CLOEXEC keeps the descriptor out of programs started later. The mode 0600 matters only
        // when the call creates the file.
        fd = ::open(native.c_str(), flags | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    if (reading) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        const int status = ::fcntl(fd, F_GETFL);
        // O_NONBLOCK was wanted for the open alone; the reads that follow use an ordinary blocking
        // descriptor.
        if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return std::make_unique<PosixFile>(fd);
}

class PosixFileSystem : public IFileSystem {
  public:
    std::unique_ptr<IFile> OpenRead(const std::string& path) override {
        return OpenFd(path, O_RDONLY);
    }
    std::unique_ptr<IFile> Create(const std::string& path) override {
        return OpenFd(path, O_WRONLY | O_CREAT | O_TRUNC);
    }
    std::unique_ptr<IFile> OpenAppend(const std::string& path) override {
        // With O_APPEND the kernel moves to the end before each write, so a Seek does not change
        // where data lands.
        return OpenFd(path, O_WRONLY | O_CREAT | O_APPEND);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return ::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
    }
    bool Exchange(const std::string& a, const std::string& b) override {
        // Swaps the two names in one atomic step, so neither is ever absent. Both must exist, and
        // the file system must support the flag.
        return ::renameat2(AT_FDCWD, ToUtf8(a).c_str(), AT_FDCWD, ToUtf8(b).c_str(),
                           RENAME_EXCHANGE) == 0;
    }
    bool Remove(const std::string& path) override { return ::unlink(ToUtf8(path).c_str()) == 0; }
    // Creates all files first, in order, then makes and writes their contents side by side, and
    // syncs only once all writes have succeeded. make can be running for several indexes at once,
    // so calls for different i must not disturb each other. An empty name leaves a null slot,
    // which keeps i equal to the position in names.
    bool WriteFileSet(const std::string& folder, const std::vector<std::string>& names,
                      const std::function<void(size_t, std::string&)>& make) override {
        std::vector<std::unique_ptr<IFile>> files(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty()) continue;
            files[i] = Create(folder + "/" + names[i]);
            if (!files[i]) return false;
        }
        std::atomic<bool> ok{true};
        // hardware_concurrency may return 0 when the count is unknown; max keeps at least one
        // worker.
        SideBySide(files.size(), std::max(1u, std::thread::hardware_concurrency()), [&](size_t i) {
            if (!files[i] || !ok) return;
            std::string bytes;
            make(i, bytes);
            if (!files[i]->Write(bytes.data(), bytes.size())) ok = false;
            files[i]->StartSync();
        });
        if (ok) {
            SideBySide(files.size(), kWaiters, [&](size_t i) {
                if (files[i] && !files[i]->Sync()) ok = false;
            });
        }
        // Each file is closed even after a failure, and a close error counts too, since some file
        // systems report a failed write only then.
        for (auto& file : files)
            if (file && !file->Close()) ok = false;
        return ok;
    }
    // A failure does not stop the rest. A path that is already gone counts as a failure, because
    // unlink reports it as an error.
    bool RemoveFiles(const std::vector<std::string>& paths) override {
        std::atomic<bool> ok{true};
        SideBySide(paths.size(), kWaiters, [&](size_t i) {
            if (!Remove(paths[i])) ok = false;
        });
        return ok;
    }
    bool Exists(const std::string& path) override {
        struct stat st {};
        return ::stat(ToUtf8(path).c_str(), &st) == 0;
    }
    bool IsDirectory(const std::string& path) override {
        struct stat st {};
        return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    bool MakeDirectory(const std::string& path) override {
        if (::mkdir(ToUtf8(path).c_str(), 0700) == 0) return true;
        // The name may already exist, perhaps made by another process a moment ago; that is
        // success only if it is a folder.
        return errno == EEXIST && IsDirectory(path);
    }
    bool RemoveDirectory(const std::string& path) override {
        return ::rmdir(ToUtf8(path).c_str()) == 0;
    }
    bool ModifiedTime(const std::string& path, int64_t& seconds) override {
        struct stat st {};
        if (::stat(ToUtf8(path).c_str(), &st) != 0) return false;
        seconds = static_cast<int64_t>(st.st_mtime);
        return true;
    }
    // Follows the links in the last component and returns the first path that is not a link. A
    // name that does not exist is returned as it stands, so a new file can be created there. Empty
    // means an unreadable link, a target Shift-JIS cannot carry, or too many hops, as in a loop.
    std::string ResolveLinks(const std::string& path) override {
        std::string at = path;
        // The kernel's own limit on links in one lookup.
        for (int hops = 0; hops < 40; ++hops) {
            const std::string native = ToUtf8(at);
            struct stat st {};
            if (::lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
            // Some file systems report a link's size as 0, hence the 255. The extra byte reveals
            // truncation: a 10-byte target gets an 11-byte buffer, and a result of 11 means the
            // link has grown since lstat and may be cut off.
            std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
            const ssize_t n = ::readlink(native.c_str(), link.data(), link.size());
            if (n <= 0 || static_cast<size_t>(n) >= link.size()) return {};
            link.resize(static_cast<size_t>(n));
            std::string target;
            if (!FromUtf8(link, target)) return {};
            // A relative target counts from the link's own folder: /data/book pointing to
            // real/book2 becomes /data/real/book2.
            if (target[0] != '/') {
                const size_t slash = at.rfind('/');
                target =
                    (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + target;
            }
            at = target;
        }
        return {};
    }
    FileKind Kind(const std::string& path) override {
        struct stat st {};
        if (::stat(ToUtf8(path).c_str(), &st) != 0) return FileKind::kMissing;
        if (S_ISREG(st.st_mode)) return FileKind::kRegular;
        return S_ISDIR(st.st_mode) ? FileKind::kDirectory : FileKind::kOther;
    }
    bool CopyAttributes(const std::string& from, const std::string& to) override {
        struct stat st {};
        const std::string native = ToUtf8(to);
        if (::stat(ToUtf8(from).c_str(), &st) != 0) return false;
        // Only root may give a file away; a user may still keep its group. Either failing
        // leaves the new file the writer's own, as any new file is.
        if (::chown(native.c_str(), st.st_uid, st.st_gid) != 0) {
            [[maybe_unused]] const int rc =
                ::chown(native.c_str(), static_cast<uid_t>(-1), st.st_gid);
        }
        // Done after chown, which can clear the set-user-ID and set-group-ID bits. The mask drops
        // the file type and keeps the permission bits.
        return ::chmod(native.c_str(), st.st_mode & 07777) == 0;
    }
    // Makes the names in a folder durable: syncing a file does not secure the directory entry that
    // a create or rename changed.
    bool SyncDirectory(const std::string& path) override {
        const int fd = ::open(ToUtf8(path.empty() ? std::string(".") : path).c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        int rc = 0;
        do {
            rc = ::fsync(fd);
        } while (rc != 0 && errno == EINTR);
        // Some file systems cannot sync a folder and say so; that counts as success. errno is read
        // before close, which may overwrite it.
        const bool unsupported = rc != 0 && (errno == EINVAL || errno == ENOTSUP);
        ::close(fd);
        return rc == 0 || unsupported;
    }
    bool ListDirectory(const std::string& path, std::vector<DirEntry>& entries) override {
        entries.clear();
        DIR* dir = ::opendir(ToUtf8(path).c_str());
        if (!dir) return false;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string sjis;
            // A name that Shift-JIS cannot carry is not one of the program's files.
            if (!FromUtf8(name, sjis)) continue;
            DirEntry entry;
            entry.name = sjis;
            // IsDirectory follows links, so a link to a folder is listed as a folder.
            entry.isDirectory = IsDirectory(path + "/" + sjis);
            entries.push_back(std::move(entry));
        }
        ::closedir(dir);
        return true;
    }
};

// Null stands for the real file system. The pointer is neither owned nor synchronised: the
// installed object must outlive its use, and it should be swapped only while no other thread calls
// Fs().
IFileSystem* g_fs = nullptr;

// Passes calls to a real file but lets the owner's switches make them fail. It holds a reference,
// so the FaultyFileSystem must outlive its files.
class BudgetFile : public IFile {
  public:
    BudgetFile(std::unique_ptr<IFile> base, FaultyFileSystem& owner)
        : base_(std::move(base)), owner_(owner) {}
    int64_t Read(void* buffer, size_t size) override { return base_->Read(buffer, size); }
    bool Write(const void* data, size_t size) override {
        if (!owner_.Step()) return false;
        // A negative budget means no limit. Otherwise it is shared by all files of the owner and
        // shrinks with each write.
        if (owner_.writeBudget < 0) return base_->Write(data, size);
        const auto allowed = static_cast<size_t>(owner_.writeBudget);
        if (size <= allowed) {
            owner_.writeBudget -= static_cast<int64_t>(size);
            return base_->Write(data, size);
        }
        // Acts like a disk filling up: with 10 bytes left, a write of 16 stores 10, sets the
        // budget to 0 and fails.
        base_->Write(data, allowed);
        owner_.writeBudget = 0;
        return false;
    }
    bool Sync() override {
        ++owner_.fileSyncs;
        return !owner_.failSync && !owner_.Stopped() && base_->Sync();
    }
    void StartSync() override { base_->StartSync(); }
    bool Close() override {
        // The base file is closed first, so its descriptor is released even when the failure is
        // only pretended.
        const bool ok = base_->Close();
        return ok && !owner_.failClose;
    }
    bool Seek(int64_t offset) override { return base_->Seek(offset); }
    int64_t Size() override { return base_->Size(); }

  private:
    std::unique_ptr<IFile> base_;
    FaultyFileSystem& owner_;
};

}  // namespace

IFileSystem& RealFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

IFileSystem& Fs() {
    return g_fs ? *g_fs : RealFileSystem();
}

// Returns the previous pointer so that a caller can put it back; null restores the real file
// system.
IFileSystem* SetFileSystem(IFileSystem* fs) {
    IFileSystem* previous = g_fs;
    g_fs = fs;
    return previous;
}

// The plain form, one file after another. Files stay open until all are written, so their started
// writebacks can overlap before the first Sync waits.
bool IFileSystem::WriteFileSet(const std::string& folder, const std::vector<std::string>& names,
                               const std::function<void(size_t, std::string&)>& make) {
    std::vector<std::unique_ptr<IFile>> files;
    bool ok = true;
    for (size_t i = 0; ok && i < names.size(); ++i) {
        if (names[i].empty()) continue;
        auto file = Create(folder + "/" + names[i]);
        if (!file) return false;
        std::string bytes;
        make(i, bytes);
        ok = file->Write(bytes.data(), bytes.size());
        file->StartSync();
        files.push_back(std::move(file));
    }
    for (auto& file : files) ok = ok && file->Sync();
    // Close stands before ok so that it runs for each file even after a failure; the sync loop
    // above stops at the first one instead.
    for (auto& file : files) ok = file->Close() && ok;
    return ok;
}

// An empty file gives true with empty contents. On a read error contents may hold the part read so
// far.
bool ReadWholeFile(const std::string& path, std::string& contents) {
    contents.clear();
    auto f = Fs().OpenRead(path);
    if (!f) return false;
    char buf[65536];
    for (;;) {
        const int64_t n = f->Read(buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        contents.append(buf, static_cast<size_t>(n));
    }
    return true;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
    auto in = Fs().OpenRead(from);
    return in && CopyFileReplacing(*in, to);
}

// Copies from in's current position. stop is asked before each step and once more before the
// commit; any early return destroys out, which removes the temporary file and leaves the target as
// it was.
bool CopyFileReplacing(IFile& in, const std::string& to, const std::function<bool()>& stop) {
    const auto stopped = [&stop] { return stop && stop(); };
    if (stopped()) return false;
    AtomicFile out(to);
    if (!out.Open()) return false;
    // Large steps: a book of a million contacts is a quarter of a gigabyte.
    constexpr size_t kStep = size_t{1} << 20;
    // new char[] leaves the buffer uninitialised, where make_unique would first clear the whole
    // mebibyte.
    const std::unique_ptr<char[]> buf(new char[kStep]);
    for (;;) {
        if (stopped()) return false;
        const int64_t n = in.Read(buf.get(), kStep);
        if (n < 0) return false;
        if (n == 0) break;
        if (!out.Write(buf.get(), static_cast<size_t>(n))) return false;
    }
    return !stopped() && out.Commit();
}

// For /a/b/c the loop makes /a and /a/b, and the last call makes the full path. Starting at 1
// skips the leading slash, which would give an empty prefix.
bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (Fs().IsDirectory(path)) return true;
    // Walk by characters: a trail byte of a double-byte character may equal '/' only in
    // other encodings, but stepping whole characters keeps the rule of the program.
    for (size_t i = 1; i < path.size(); i += CharLength(path.data() + i, path.size() - i)) {
        if (path[i] == '/') {
            const std::string prefix = path.substr(0, i);
            if (!Fs().IsDirectory(prefix) && !Fs().MakeDirectory(prefix)) return false;
        }
    }
    return Fs().MakeDirectory(path);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(ToUtf8(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

AtomicFile::AtomicFile(std::string path, Lasting lasting)
    : path_(std::move(path)), lasting_(lasting) {}

AtomicFile::~AtomicFile() {
    if (!committed_) Abort();
}

// The process id separates running processes and the counter separates calls within one: a.dat in
// process 1234 gives a.dat.tmp1234_0, then a.dat.tmp1234_1.
std::string TemporaryPathFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

bool AtomicFile::Open() {
    ok_ = false;
    // The temporary file lies beside the file that is finally replaced, so the rename stays in
    // one folder (and one file system) even when path_ is a link into another.
    target_ = Fs().ResolveLinks(path_);
    if (target_.empty()) return false;
    const FileKind kind = Fs().Kind(target_);
    // A folder, device or FIFO is refused, since only a regular file or a free name may be
    // replaced.
    if (kind != FileKind::kMissing && kind != FileKind::kRegular) return false;
    tempPath_ = TemporaryPathFor(target_);
    file_ = Fs().Create(tempPath_);
    ok_ = file_ != nullptr;
    if (!ok_) tempPath_.clear();
    return ok_;
}

// A failure sticks: ok_ stays false, later writes are refused and Commit aborts.
bool AtomicFile::Write(const void* data, size_t size) {
    if (!ok_ || !file_) return false;
    if (size == 0) return true;
    if (!file_->Write(data, size)) ok_ = false;
    return ok_;
}

// The data is synced before the rename, so after a crash the name cannot lead to a new file whose
// bytes never reached the disk.
bool AtomicFile::Commit() {
    if (!ok_ || !file_) {
        Abort();
        return false;
    }
    // Looked at again now: what the target is may have changed while the file was written.
    const FileKind kind = Fs().Kind(target_);
    // With kOldOrNew and no regular file at the target there are no old contents to protect, so
    // the sync is skipped.
    const bool synced =
        (lasting_ == Lasting::kOldOrNew && kind != FileKind::kRegular) || file_->Sync();
    const bool closed = file_->Close();
    file_.reset();
    const bool replaceable = kind == FileKind::kMissing || kind == FileKind::kRegular;
    // Owner and mode are copied while the file still has its temporary name, so it appears at the
    // target with them already set.
    const bool attributes = kind != FileKind::kRegular || Fs().CopyAttributes(target_, tempPath_);
    if (!synced || !closed || !replaceable || !attributes || !Fs().Rename(tempPath_, target_)) {
        ok_ = false;
        Abort();
        return false;
    }
    // Set before the folder is synced: the new file is in place from here on, and the destructor
    // has nothing to undo.
    committed_ = true;
    tempPath_.clear();
    if (lasting_ == Lasting::kOldOrNew) return true;
    const size_t slash = target_.rfind('/');
    // book.dat gives ".", /book.dat gives "/", and /data/book.dat gives /data.
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target_.substr(0, slash);
    // False here means the new contents are in place but may not survive a crash.
    if (!Fs().SyncDirectory(folder)) {
        ok_ = false;
        return false;
    }
    return true;
}

// Can be called repeatedly: the handle and the path are cleared once dealt with, so a second call
// removes nothing.
void AtomicFile::Abort() {
    if (file_) {
        file_->Close();
        file_.reset();
    }
    if (!tempPath_.empty()) {
        Fs().Remove(tempPath_);
        tempPath_.clear();
    }
    ok_ = false;
}

bool WriteFileAtomic(const std::string& path, std::string_view contents,
                     AtomicFile::Lasting lasting) {
    AtomicFile f(path, lasting);
    return f.Open() && f.Write(contents) && f.Commit();
}

std::unique_ptr<IFile> FaultyFileSystem::OpenRead(const std::string& path) {
    if (failOpenRead) return nullptr;
    return base_.OpenRead(path);
}

std::unique_ptr<IFile> FaultyFileSystem::Create(const std::string& path) {
    // failCreate is tested first, so a creation refused by it does not reach Step().
    if (failCreate || !Step()) return nullptr;
    auto f = base_.Create(path);
    if (!f) return nullptr;
    return std::make_unique<BudgetFile>(std::move(f), *this);
}

std::unique_ptr<IFile> FaultyFileSystem::OpenAppend(const std::string& path) {
    if (failCreate || !Step()) return nullptr;
    auto f = base_.OpenAppend(path);
    if (!f) return nullptr;
    return std::make_unique<BudgetFile>(std::move(f), *this);
}

bool FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    if (!Step()) return false;
    // Counts attempts, including those failRename refuses, but not those Step() stops.
    ++renames;
    if (failRename) return false;
    return base_.Rename(from, to);
}

bool FaultyFileSystem::Exchange(const std::string& a, const std::string& b) {
    // failExchange refuses the swap before it is counted, while failRename below refuses it after;
    // a swap counts as one rename.
    if (failExchange || !Step()) return false;
    ++renames;
    if (failRename) return false;
    return base_.Exchange(a, b);
}
