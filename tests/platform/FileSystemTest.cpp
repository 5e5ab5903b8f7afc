/*
 * Exercises the file layer on a real temporary folder, mainly the atomic write that the savers
 * share. A typical test writes through WriteFileAtomic, then checks the bytes, the mode and the
 * number of folder entries, since a temporary file left behind would raise that number. Failures
 * come from ScopedFaultyFileSystem, which stands in for the ordinary file system while it is in
 * scope and also counts syncs. Raw POSIX calls set up links, FIFOs and modes and look at the
 * results, so those checks don't rely on the layer under test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSystem.h"
#include "Sjis.h"
#include "TestEnv.h"

TEST(FileSystem, JapaneseNamesAreStoredAsUtf8OnDisk) {
    TempDir dir;
    // The program's side of a path is Shift-JIS. The next read names the same file by its UTF-8
    // bytes and finds it only if the write converted the name.
    const std::string path = dir.path() + "/" + Sjis(u8"住所録.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "abc"));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/" + Utf8(u8"住所録.txt")), "abc");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(Fs().ListDirectory(dir.path(), entries));
    ASSERT_EQ(entries.size(), 1u) << "no temporary file is left behind";
    // Listing converts the other way, so callers get back the Shift-JIS name they saved under.
    EXPECT_EQ(entries[0].name, Sjis(u8"住所録.txt"));
}

TEST(FileSystem, FailedAtomicWritesLeaveTheOldFileWhole) {
    struct Case {
        const char* what;
        // A budget of 3 runs out before the 20 bytes of the new contents are written. The rows
        // whose failure lies elsewhere use -1.
        int64_t budget;
        bool failRename;
        bool failCreate;
        bool failSync;
    } cases[] = {
        {"disk full part-way", 3, false, false, false},
        {"rename refused", -1, true, false, false},
        {"cannot create", -1, false, true, false},
        {"flush fails", -1, false, false, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("data.bin");
        // The old file is written before the faults are switched on, so they can only hit the save
        // being tested.
        WriteFileBytes(path, "old contents");
        {
            ScopedFaultyFileSystem faulty;
            faulty.fs.writeBudget = c.budget;
            faulty.fs.failRename = c.failRename;
            faulty.fs.failCreate = c.failCreate;
            faulty.fs.failSync = c.failSync;
            EXPECT_FALSE(WriteFileAtomic(path, "new contents, longer")) << c.what;
        }
        // The faulty file system has gone out of scope here, so the checks run on the ordinary
        // one.
        EXPECT_EQ(ReadFileBytes(path), "old contents") << c.what;
        std::vector<DirEntry> entries;
        Fs().ListDirectory(dir.path(), entries);
        EXPECT_EQ(entries.size(), 1u) << c.what << ": temporary file removed";
    }
}

TEST(FileSystem, CopyAndMakeDirectories) {
    TempDir dir;
    // None of the three levels exists yet, so MakeDirectories has to create the parents as well as
    // the last folder.
    const std::string nested = dir.path() + "/" + Sjis(u8"ユーザー/表/深い");
    ASSERT_TRUE(MakeDirectories(nested));
    EXPECT_TRUE(Fs().IsDirectory(nested));
    WriteFileBytes(dir.File("a"), "payload");
    ASSERT_TRUE(CopyFileReplacing(dir.File("a"), nested + "/b"));
    std::string got;
    ASSERT_TRUE(ReadWholeFile(nested + "/b", got));
    EXPECT_EQ(got, "payload");
    // A missing source has to fail before the target comes into being; an empty "c" would look
    // like a finished copy.
    EXPECT_FALSE(CopyFileReplacing(dir.File("missing"), nested + "/c"));
    EXPECT_FALSE(Fs().Exists(nested + "/c"));
    // POSIX lets a folder be opened for reading, so OpenRead has to check the kind itself.
    EXPECT_EQ(Fs().OpenRead(dir.path()), nullptr) << "a folder is not a file";
}

namespace {

// Returns only the permission bits: 0100640 & 07777 gives 0640. stat follows links, so a link
// yields its target's mode. If stat fails, the test is marked failed and the zeroed struct yields
// 0.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

// Replacing a book kept at 0600 made it 0644 again, readable by every user of the machine;
// new files and folders took the defaults as well.
TEST(FileSystem, SavesKeepTheModeAndCreateNewFilesPrivate) {
    TempDir dir;
    // The owner may not write to a 0444 file, yet the save must succeed: replacing by rename needs
    // write permission on the folder, not on the file. The names carry the mode in decimal, so
    // 0600 becomes "kept384".
    for (const unsigned mode : {0600u, 0640u, 0444u}) {
        const std::string path = dir.File("kept" + std::to_string(mode));
        WriteFileBytes(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomic(path, "new")) << std::oct << mode;
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    }
    // With this mask, the usual creation modes 0666 and 0777 would come out as 0644 and 0755. The
    // 0600 and 0700 expected below therefore show that the code asks for private modes itself. The
    // mask belongs to the whole process, so the previous one is put back after the two calls.
    const mode_t umask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomic(dir.File("fresh"), "x"));
    ASSERT_TRUE(MakeDirectories(dir.File("user/folder")));
    ::umask(umask);
    EXPECT_EQ(ModeOf(dir.File("fresh")), 0600u);
    // The parent made on the way must be as private as the folder that was asked for.
    EXPECT_EQ(ModeOf(dir.File("user")), 0700u);
    EXPECT_EQ(ModeOf(dir.File("user/folder")), 0700u);
}

// A symlinked kiv.ndb was replaced by a plain file, leaving the link's target stale.
TEST(FileSystem, ASaveThroughASymlinkReplacesItsTarget) {
    TempDir dir;
    ASSERT_TRUE(MakeDirectories(dir.File("elsewhere")));
    WriteFileBytes(dir.File("elsewhere/book"), "old");
    // 0640 differs from the 0600 a new file gets, so the mode check below can tell a kept mode
    // from a default one.
    ASSERT_EQ(::chmod(dir.File("elsewhere/book").c_str(), 0640), 0);
    // A relative link is resolved from the folder that holds it, not from the working directory.
    // "chain" then adds a second hop, through an absolute path.
    ASSERT_EQ(::symlink("elsewhere/book", dir.File("relative").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("relative").c_str(), dir.File("chain").c_str()), 0);
    for (const char* link : {"relative", "chain"}) {
        const std::string contents = std::string("through ") + link;
        ASSERT_TRUE(WriteFileAtomic(dir.File(link), contents)) << link;
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report a regular file either
        // way.
        ASSERT_EQ(::lstat(dir.File(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " is still a link";
        EXPECT_EQ(ReadFileBytes(dir.File("elsewhere/book")), contents);
        EXPECT_EQ(ModeOf(dir.File("elsewhere/book")), 0640u);
    }
    // A dangling link gets its target made; a loop is refused.
    ASSERT_EQ(::symlink("elsewhere/new", dir.File("dangling").c_str()), 0);
    EXPECT_TRUE(WriteFileAtomic(dir.File("dangling"), "made"));
    EXPECT_EQ(ReadFileBytes(dir.File("elsewhere/new")), "made");
    ASSERT_EQ(::symlink("loop", dir.File("loop").c_str()), 0);
    EXPECT_FALSE(WriteFileAtomic(dir.File("loop"), "x"));
    std::vector<DirEntry> entries;
    ASSERT_TRUE(Fs().ListDirectory(dir.File("elsewhere"), entries));
    // The two entries are "book" and "new". The target's folder is the one to inspect, because the
    // saves went through links into it.
    EXPECT_EQ(entries.size(), 2u) << "no temporary file is left behind";
}

// A PDF run as root replaced a device node; nothing but a regular file is written over.
TEST(FileSystem, NothingButARegularFileIsWrittenOver) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    // The link makes sure that the kind is checked on what the path leads to, not on the link.
    ASSERT_EQ(::symlink("fifo", dir.File("to-fifo").c_str()), 0);
    ASSERT_TRUE(MakeDirectories(dir.File("folder")));
    WriteFileBytes(dir.File("folder/source"), "copied");
    // A plain rename onto a FIFO would succeed and replace it, so the target's kind has to be
    // checked beforehand, for writes and copies alike.
    for (const char* name : {"fifo", "to-fifo", "folder"}) {
        EXPECT_FALSE(WriteFileAtomic(dir.File(name), "x")) << name;
        EXPECT_FALSE(CopyFileReplacing(dir.File("folder/source"), dir.File(name))) << name;
    }
    struct stat st {};
    // stat doesn't open the FIFO; opening it for reading would wait for a writer.
    ASSERT_EQ(::stat(dir.File("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Fs().Kind(dir.File("folder")), FileKind::kDirectory);
    std::vector<DirEntry> entries;
    ASSERT_TRUE(Fs().ListDirectory(dir.path(), entries));
    // The three entries are "fifo", "to-fifo" and "folder".
    EXPECT_EQ(entries.size(), 3u) << "no temporary file is left behind";
}

// The rename of a save is made durable by syncing its folder; a folder that cannot be synced
// is a failed save the caller reports.
TEST(FileSystem, TheFolderIsSyncedAfterTheRename) {
    TempDir dir;
    const std::string path = dir.File("data.bin");
    {
        ScopedFaultyFileSystem faulty;
        ASSERT_TRUE(WriteFileAtomic(path, "one"));
        EXPECT_EQ(faulty.fs.directorySyncs, 1);
        faulty.fs.failSyncDirectory = true;
        EXPECT_FALSE(WriteFileAtomic(path, "two"));
    }
    // A false result therefore doesn't promise the old contents: when only the folder sync fails,
    // the new ones are already in place.
    EXPECT_EQ(ReadFileBytes(path), "two") << "the rename itself had happened";
}

// A print-out is made again at will: it waits for the disk only where it replaces a file, so a
// power cut leaves the old contents or the new ones, and its folder is never synced.
TEST(FileSystem, AFileMadeAgainAtWillWaitsForTheDiskOnlyToReplaceAnother) {
    struct Case {
        const char* what;
        bool existing;
        bool failSync;
        bool written;
        int fileSyncs;
    } cases[] = {
        {"new file", false, false, true, 0},
        {"new file, sync would fail", false, true, true, 0},
        {"replacing", true, false, true, 1},
        {"replacing, sync fails", true, true, false, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.File("out.pdf");
        if (c.existing) WriteFileBytes(path, "old");
        // Stays in scope to the end of the round, because the sync counters are read after the
        // write.
        ScopedFaultyFileSystem faulty;
        faulty.fs.failSync = c.failSync;
        EXPECT_EQ(WriteFileAtomic(path, "new", AtomicFile::Lasting::kOldOrNew), c.written)
            << c.what;
        // The second row succeeds although syncing would fail, because for a new file no sync is
        // tried at all.
        EXPECT_EQ(faulty.fs.fileSyncs, c.fileSyncs) << c.what;
        EXPECT_EQ(faulty.fs.directorySyncs, 0) << c.what;
        // In the last row the sync fails before the rename, so the old file is still there and the
        // write reports failure.
        EXPECT_EQ(ReadFileBytes(path), c.written ? "new" : "old") << c.what;
        std::vector<DirEntry> entries;
        Fs().ListDirectory(dir.path(), entries);
        EXPECT_EQ(entries.size(), 1u) << c.what << ": no temporary file left";
    }
}

// A FIFO named as a background picture hung the reader for ever; a device feeds endless bytes.
TEST(FileSystem, ReadersOpenOnlyRegularFiles) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    WriteFileBytes(dir.File("plain"), "bytes");
    ASSERT_EQ(::symlink(dir.File("plain").c_str(), dir.File("link").c_str()), 0);
    // Each of these opens without an error under a plain open: the FIFO once a writer turns up,
    // the device and the folder at once. The refusal has to come from the kind of the file.
    for (const std::string& path : {dir.File("fifo"), std::string("/dev/zero"), dir.path()}) {
        EXPECT_EQ(Fs().OpenRead(path), nullptr) << path;
        std::string got;
        EXPECT_FALSE(ReadWholeFile(path, got)) << path;
    }
    std::string got;
    EXPECT_TRUE(ReadWholeFile(dir.File("link"), got)) << "a link to a file is that file";
    EXPECT_EQ(got, "bytes");
    auto file = Fs().OpenRead(dir.File("plain"));
    ASSERT_NE(file, nullptr);
    char buf[8];
    // Eight bytes are asked for and five are there, so Read returns the short count.
    EXPECT_EQ(file->Read(buf, sizeof buf), 5) << "the open file reads as a normal one";
}
