/*
 * Checks that the in-memory file system behaves like the disk. The first test puts it behind Fs(),
 * so that the ordinary save and read functions run on it; the others call an instance of their
 * own. That instance shows what open handles, renames and exchanges must do.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MemoryFileSystem.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// Reads from the current position until Read returns 0 or less. An error therefore ends the loop
// like the end of the file and leaves a short result.
std::string ReadAll(IFile& f) {
    std::string out;
    char buf[3];  // small, so reads cross the buffer
    for (int64_t n; (n = f.Read(buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
}

}  // namespace

// The savers' path through the file layer (AtomicFile, whole-file reads, folders) works on the
// memory file system as on the disk, and nothing reaches the disk.
TEST(MemoryFileSystem, SavesAndReadsLikeTheDisk) {
    ScopedMemoryFileSystem mem;
    const std::string folder = "/data/" + Sjis(u8"メインユーザー");
    EXPECT_FALSE(WriteFileAtomic(folder + "/kiv.ndb", "x")) << "its folder does not exist yet";
    ASSERT_TRUE(MakeDirectories(folder));
    ASSERT_TRUE(WriteFileAtomic(folder + "/kiv.ndb", "old"));
    ASSERT_TRUE(WriteFileAtomic(folder + "/kiv.ndb", "new bytes"));
    std::string got;
    // A doubled slash counts as one.
    ASSERT_TRUE(ReadWholeFile(folder + "//kiv.ndb", got));
    EXPECT_EQ(got, "new bytes");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(Fs().ListDirectory(folder, entries));
    ASSERT_EQ(entries.size(), 1u) << "no temporary file is left behind";
    EXPECT_EQ(entries[0].name, "kiv.ndb");
    ASSERT_TRUE(Fs().ListDirectory("/data/", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_FALSE(RealFileSystem().Exists("/data/" + Sjis(u8"メインユーザー")));

    EXPECT_FALSE(Fs().RemoveDirectory(folder)) << "not empty";
    EXPECT_TRUE(Fs().Remove(folder + "/kiv.ndb"));
    EXPECT_TRUE(Fs().RemoveDirectory(folder));
    EXPECT_FALSE(Fs().Exists(folder));
}

TEST(MemoryFileSystem, HandlesFollowPosixRules) {
    MemoryFileSystem fs;
    // SetFile also makes the folders on the way, unlike Create, which fails below when the folder
    // is missing.
    fs.SetFile("/a/f", "0123456789");
    auto reader = fs.OpenRead("/a/f");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Size(), 10);
    ASSERT_TRUE(reader->Seek(7));
    EXPECT_EQ(ReadAll(*reader), "789");
    EXPECT_EQ(reader->Write("x", 1), false) << "opened for reading";

    // Replaced by a rename: the open handle keeps the file it opened.
    fs.SetFile("/a/g", "other");
    ASSERT_TRUE(fs.Rename("/a/g", "/a/f"));
    // The handle belongs to the file's contents, not to its name, so the old ten bytes can still
    // be read after the rename.
    ASSERT_TRUE(reader->Seek(0));
    EXPECT_EQ(ReadAll(*reader), "0123456789");
    EXPECT_FALSE(fs.Exists("/a/g"));

    auto append = fs.OpenAppend("/a/f");
    ASSERT_TRUE(append);
    ASSERT_TRUE(append->Seek(0));
    ASSERT_TRUE(append->Write("++", 2));
    auto writer = fs.Create("/a/new");
    ASSERT_TRUE(writer);
    // Seeking past the end of the empty file and writing leaves a gap of zeros: three of them,
    // then "z". The expected string needs its length of 4, as it would otherwise end at the first
    // zero.
    ASSERT_TRUE(writer->Seek(3));
    ASSERT_TRUE(writer->Write("z", 1));
    EXPECT_EQ(writer->Read(nullptr, 0), -1) << "opened for writing";
    auto check = fs.OpenRead("/a/f");
    EXPECT_EQ(ReadAll(*check), "other++") << "append writes at the end wherever it sought";
    check = fs.OpenRead("/a/new");
    EXPECT_EQ(ReadAll(*check), std::string("\0\0\0z", 4));

    int64_t before = 0, after = 0;
    ASSERT_TRUE(fs.ModifiedTime("/a/new", before));
    ASSERT_TRUE(writer->Write("y", 1));
    ASSERT_TRUE(fs.ModifiedTime("/a/new", after));
    // Two writes in quick succession must still get different times, so that a change can be
    // noticed by its time alone.
    EXPECT_GT(after, before);

    EXPECT_FALSE(fs.Create("/missing/f")) << "folder must exist";
    EXPECT_FALSE(fs.Create("/a")) << "a folder is not a file";
    EXPECT_FALSE(fs.OpenRead("/a")) << "a folder does not open for reading";
    EXPECT_FALSE(fs.MakeDirectory("/a/f")) << "a file is there";
    EXPECT_FALSE(fs.Rename("/a/none", "/a/x"));
    fs.Clear();
    EXPECT_FALSE(fs.Exists("/a/f"));
    // The root survives Clear, so new folders can be made afterwards.
    EXPECT_TRUE(fs.IsDirectory("/"));
}

TEST(MemoryFileSystem, FoldersMoveWholeAndFilesSwap) {
    MemoryFileSystem fs;
    fs.SetFile("/d/set/a", "A");
    fs.SetFile("/d/set/sub/b", "B");
    ASSERT_TRUE(fs.MakeDirectory("/d/empty"));
    EXPECT_FALSE(fs.Rename("/d/set", "/d/set/sub/x")) << "never into itself";
    // The moved folder takes the place of the empty one, with its subfolders and files under the
    // new path.
    ASSERT_TRUE(fs.Rename("/d/set", "/d/empty")) << "over an empty folder";
    EXPECT_FALSE(fs.Exists("/d/set"));
    auto b = fs.OpenRead("/d/empty/sub/b");
    ASSERT_TRUE(b);
    EXPECT_EQ(ReadAll(*b), "B");
    fs.SetFile("/d/other/c", "C");
    // The target now holds "a" and "sub", and a rename must not discard them.
    EXPECT_FALSE(fs.Rename("/d/other", "/d/empty")) << "not over a folder that holds files";

    ASSERT_TRUE(fs.Exchange("/d/empty/a", "/d/other/c"));
    EXPECT_EQ(ReadAll(*fs.OpenRead("/d/empty/a")), "C");
    EXPECT_EQ(ReadAll(*fs.OpenRead("/d/other/c")), "A");
    EXPECT_FALSE(fs.Exchange("/d/empty", "/d/other")) << "folders are left to two renames";
    // An exchange needs both files to exist.
    EXPECT_FALSE(fs.Exchange("/d/empty/a", "/d/none"));
}
