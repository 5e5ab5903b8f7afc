/*
 * Exercises a list of byte strings through its two file forms, text lines ending in CR LF and a
 * binary list marked "LI", and through its in-memory edits. The file tests write bytes into a
 * temporary directory, read them back and compare both the return code and the stored entries,
 * since the two can differ. The last test makes writes fail and then looks at what is left on
 * disk.
 */
#include <gtest/gtest.h>

#include "CMyLine.h"
#include "FileSystem.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

// Takes each length from Length(), so entries holding NUL bytes compare in full; an entry whose
// Get() is null becomes an empty string.
std::vector<std::string> Lines(const CMyLine& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i) out.emplace_back(l.Get(i) ? l.Get(i) : "", l.Length(i));
    return out;
}

}  // namespace

TEST(CMyLine, ReadLinesFollowsTheByteRules) {
    const std::string k1024(1024, 'x');
    const std::string k1023(1023, 'y');
    struct Case {
        const char* what;
        std::string bytes;
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", 0, {}},
        {"CR LF lines", "ab\r\ncd\r\n", 2, {"ab", "cd"}},
        {"last line without CR is kept, not counted", "ab\r\ncd", 1, {"ab", "cd"}},
        {"LF only: one line", "ab\ncd\n", 0, {"abcd"}},
        {"CR eats the byte after it", "ab\rXcd\r\n", 2, {"ab", "cd"}},
        {"empty lines", "\r\n\r\nz\r\n", 3, {"", "", "z"}},
        {"1024-byte line then CR LF gives an empty line", k1024 + "\r\n", 2, {k1024, ""}},
        {"longer lines split every 1024 bytes", k1024 + "ab\r\n", 2, {k1024, "ab"}},
        // The CR is byte 1024, the last of the first chunk: the next chunk's first byte (X)
        // is looked at normally.
        {"CR at the end of a chunk", k1023 + "\rXb\r\n", 2, {k1023, "Xb"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteFileBytes(dir.File("f.txt"), c.bytes);
        // A new list for each case, so no entry of the previous case can show up in the
        // comparison.
        CMyLine l;
        EXPECT_EQ(l.ReadLines(dir.File("f.txt")), c.count) << c.what;
        EXPECT_EQ(Lines(l), c.lines) << c.what;
    }
    CMyLine l;
    // -1 sets a file that can't be opened apart from an empty one, which gives 0.
    EXPECT_EQ(l.ReadLines(dir.File("missing")), -1);
}

TEST(CMyLine, BothFileFormsRoundTripEmptyLinesIncluded) {
    TempDir dir;
    CMyLine l;
    const std::vector<std::string> want = {SJ(u8"大分類"), "", "a\tb", std::string(1024, 'q'), ""};
    for (const auto& s : want) l.Add(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(l.WriteLines(dir.File("a.txt")), 5);
    // Six bytes of text, its CR LF, then the bare CR LF of the empty second entry: ten bytes.
    EXPECT_EQ(ReadFileBytes(dir.File("a.txt")).substr(0, 10), SJ(u8"大分類") + "\r\n\r\n");
    CMyLine back;
    // Five entries were written; the 1024-byte one fills a chunk, so its CR LF reads as a further
    // empty line, giving 6.
    EXPECT_EQ(back.ReadLines(dir.File("a.txt")), 6) << "the 1024-byte line adds a split";
    EXPECT_EQ(Lines(back)[0], want[0]);

    // LI list: binary-safe, entries with NUL bytes and longer than 1024 bytes included.
    l.Add(std::string("x\0y", 3).data(), 3);
    const std::string big(5000, 'B');
    l.Add(big.data(), static_cast<int>(big.size()));
    // The five entries from before plus the two binary ones.
    EXPECT_EQ(l.WriteList(dir.File("a.lst")), 7);
    const std::string bytes = ReadFileBytes(dir.File("a.lst"));
    EXPECT_EQ(bytes.substr(0, 6), std::string("LI\x01\x00\x00\x00", 6));
    // Four FF bytes stand where the next entry's length would be and end the list.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\xFF\xFF\xFF\xFF", 4));
    CMyLine list;
    EXPECT_EQ(list.ReadList(dir.File("a.lst")), 0);
    EXPECT_EQ(Lines(list), Lines(l));
}

TEST(CMyLine, ReadListRefusesOtherFilesAndStopsAtDamage) {
    TempDir dir;
    CMyLine l;
    l.Add("keep", 4);
    WriteFileBytes(dir.File("t.txt"), "hello\r\n");
    EXPECT_EQ(l.ReadList(dir.File("t.txt")), -3);
    // The refused file has still emptied the list: "keep" is gone.
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.ReadList(dir.File("none")), -1);
    // Two entries, then one that claims more bytes than the file holds: the partial entry is
    // not stored; a huge length is not allocated.
    std::string f("LI\x01\0\0\0", 6);
    // Each entry is a four-byte length, low byte first, then its data: 2 with "ab", 0 with
    // nothing, then 0x7FFFFFFF with only the four bytes "tail" behind it.
    f += std::string("\x02\0\0\0ab", 6) + std::string("\0\0\0\0", 4) +
         std::string("\xFF\xFF\xFF\x7F", 4) + "tail";
    WriteFileBytes(dir.File("d.lst"), f);
    EXPECT_EQ(l.ReadList(dir.File("d.lst")), 0);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"ab", ""}));
    // "li" in lower case is not the mark.
    WriteFileBytes(dir.File("lower.lst"), std::string("li\x01\0\0\0\xFF\xFF\xFF\xFF", 10));
    EXPECT_EQ(l.ReadList(dir.File("lower.lst")), -3);
}

TEST(CMyLine, SetGrowsGetTextNeverFailsAndPointersStay) {
    CMyLine l(64);
    // Setting index 3 of an empty list creates fillers 0 to 2, hence a count of 4.
    EXPECT_EQ(l.Set(3, "d", 1), 1);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Get(0), nullptr) << "a filler never received data";
    EXPECT_STREQ(l.GetText(0), "");
    EXPECT_STREQ(l.GetText(99), "");
    EXPECT_STREQ(l.GetText(-1), "");
    EXPECT_EQ(l.GetEntry(4), nullptr);
    EXPECT_STREQ(l.Get(3), "d");

    // Replacing a line never moves another one, and a slightly longer value stays in place.
    l.Set(0, "first", 5);
    const char* first = l.Get(0);
    for (int i = 0; i < 200; ++i) l.Add("some filler text", 16);
    EXPECT_EQ(l.Get(0), first);
    l.Set(0, "first+", 6);
    EXPECT_EQ(l.Get(0), first) << "fits in its 10 spare bytes";
    const std::string longer(40, 'L');
    // 40 bytes exceed the room of the old value, so only the content is checked; the pointer in
    // first must not be used from here on.
    l.Set(0, longer.data(), 40);
    EXPECT_EQ(std::string(l.Get(0)), longer);
    EXPECT_EQ(l.Get(0)[40], '\0');

    l.SetText(1, "ab\tc\r\nrest");
    EXPECT_STREQ(l.Get(1), "ab\tc");
    l.Delete(0);
    EXPECT_STREQ(l.Get(0), "ab\tc");
    // An index past the end must be harmless.
    l.Delete(1000);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
}

TEST(CMyLine, FailedWriteKeepsTheEarlierFile) {
    TempDir dir;
    CMyLine l;
    l.Add("old", 3);
    ASSERT_EQ(l.WriteLines(dir.File("k.txt")), 1);
    l.Add("new", 3);
    {
        // The fault lasts only to the closing brace, so the checks after it use the normal file
        // system.
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = 2;
        EXPECT_EQ(l.WriteLines(dir.File("k.txt")), -1);
        EXPECT_EQ(l.WriteList(dir.File("k.lst")), -1);
    }
    // The list held "old" and "new" at the failed write, so a partial overwrite would show here.
    EXPECT_EQ(ReadFileBytes(dir.File("k.txt")), "old\r\n");
    EXPECT_FALSE(Fs().Exists(dir.File("k.lst")));
}
