#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSystem.h"
#include "Sjis.h"
#include "TestEnv.h"

TEST(FileSystem, JapaneseNamesAreStoredAsUtf8OnDisk) {
    TempDir dir;
    const std::string path = dir.path() + "/" + Sjis(u8"住所録.txt");
    ASSERT_TRUE(WriteFileAtomic(path, "abc"));
    EXPECT_EQ(ReadFileBytes(dir.path() + "/" + Utf8(u8"住所録.txt")), "abc");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(Fs().ListDirectory(dir.path(), entries));
    ASSERT_EQ(entries.size(), 1u) << "no temporary file is left behind";
    EXPECT_EQ(entries[0].name, Sjis(u8"住所録.txt"));
}

TEST(FileSystem, FailedAtomicWritesLeaveTheOldFileWhole) {
    struct Case {
        const char* what;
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
        WriteFileBytes(path, "old contents");
        {
            ScopedFaultyFileSystem faulty;
            faulty.fs.writeBudget = c.budget;
            faulty.fs.failRename = c.failRename;
            faulty.fs.failCreate = c.failCreate;
            faulty.fs.failSync = c.failSync;
            EXPECT_FALSE(WriteFileAtomic(path, "new contents, longer")) << c.what;
        }
        EXPECT_EQ(ReadFileBytes(path), "old contents") << c.what;
        std::vector<DirEntry> entries;
        Fs().ListDirectory(dir.path(), entries);
        EXPECT_EQ(entries.size(), 1u) << c.what << ": temporary file removed";
    }
}

TEST(FileSystem, CopyAndMakeDirectories) {
    TempDir dir;
    const std::string nested = dir.path() + "/" + Sjis(u8"ユーザー/表/深い");
    ASSERT_TRUE(MakeDirectories(nested));
    EXPECT_TRUE(Fs().IsDirectory(nested));
    WriteFileBytes(dir.File("a"), "payload");
    ASSERT_TRUE(CopyFileReplacing(dir.File("a"), nested + "/b"));
    std::string got;
    ASSERT_TRUE(ReadWholeFile(nested + "/b", got));
    EXPECT_EQ(got, "payload");
    EXPECT_FALSE(CopyFileReplacing(dir.File("missing"), nested + "/c"));
    EXPECT_FALSE(Fs().Exists(nested + "/c"));
    EXPECT_EQ(Fs().OpenRead(dir.path()), nullptr) << "a folder is not a file";
}

// A FIFO named as a background picture hung the reader for ever; a device feeds endless bytes.
TEST(FileSystem, ReadersOpenOnlyRegularFiles) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    WriteFileBytes(dir.File("plain"), "bytes");
    ASSERT_EQ(::symlink(dir.File("plain").c_str(), dir.File("link").c_str()), 0);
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
    EXPECT_EQ(file->Read(buf, sizeof buf), 5) << "the open file reads as a normal one";
}
