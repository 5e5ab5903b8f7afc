/*
 * Tests the table that gives characters missing from Shift-JIS a two-byte code, starting at F040,
 * and keeps them in a text file with one "code, tab, U+hex" line each. Load comes first, because
 * it also sets the file that Register and Merge write to. A file with a bad line still serves
 * lookups but blocks both of those, so the damaged file is never overwritten. Tests often load a
 * second table from the same path to see what really reached the disk.
 */
#include <gtest/gtest.h>

#include "CMyGaiji.h"
#include "FileSystem.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// One character lies beyond U+FFFF and takes four bytes in UTF-8, the other below it and takes
// three, so both lengths are covered.
const char32_t kYoshi = 0x20BB7;  // 𠮷
const char32_t kOu = 0x9DD7;      // 鷗

// path_ is built from dir_, so dir_ has to be declared first.
class GaijiTest : public ::testing::Test {
  protected:
    TempDir dir_;
    std::string path_ = dir_.File("gaiji.tbl");
};

}  // namespace

TEST_F(GaijiTest, CodesAreHandedOutInOrderAndSurviveAReload) {
    CMyGaiji table;
    ASSERT_TRUE(table.Load(path_));  // missing: empty
    EXPECT_EQ(table.Register(kYoshi), 0xF040u);
    EXPECT_EQ(table.Register(kOu), 0xF041u);
    EXPECT_EQ(table.Register(kYoshi), 0xF040u) << "a known character keeps its code";
    std::string message;
    // 0 means that no code was given; the reason goes into the optional message.
    EXPECT_EQ(table.Register(U'山', &message), 0u) << "Shift-JIS holds it already";
    EXPECT_FALSE(message.empty());

    // This table knows only what the file says, so the lookups prove that Register saved its
    // entries.
    CMyGaiji again;
    ASSERT_TRUE(again.Load(path_));
    EXPECT_EQ(again.CharOf(0xF040), kYoshi);
    EXPECT_EQ(again.CodeOf(kOu), 0xF041u);
    EXPECT_EQ(again.Register(0x525D), 0xF042u);  // 剝
}

// A book from another installation holds F040 and F042 without entries here: a new character
// must not take either, or those contacts would show it as their own.
TEST_F(GaijiTest, CodesABookHoldsAreNotHandedOut) {
    CMyGaiji table;
    ASSERT_TRUE(table.Load(path_));
    // With no entries, the search starts at F040, which is in use, and takes F041. The next one
    // skips F042 and takes F043.
    table.SetCodesInUse([] { return std::set<unsigned>{0xF040, 0xF042}; });
    EXPECT_EQ(table.Propose(kYoshi), 0xF041u) << "the question shows the code it will take";
    EXPECT_EQ(table.Register(kYoshi), 0xF041u);
    EXPECT_EQ(table.Register(kOu), 0xF043u);
    // A code in use is only kept from being handed out; it gets no entry of its own.
    EXPECT_EQ(table.CharOf(0xF040), 0u);
    table.SetCodesInUse(nullptr);
    // The search goes on from the highest entry, F043, and doesn't fall back to F042 although
    // nothing reserves it any more.
    EXPECT_EQ(table.Register(0x525D), 0xF044u) << "still after the highest";
}

TEST_F(GaijiTest, CodesSkipTheTrailBytesShiftJisLeavesOut) {
    // Trail bytes run from 40 to 7E and from 80 to FC. The highest entry, F0FC, uses up its lead
    // byte, so the next code is F140, and F07F is no code at all.
    ASSERT_TRUE(WriteFileAtomic(path_, "F07E\tU+20BB7\nF0FC\tU+9DD7\n"));
    CMyGaiji table;
    ASSERT_TRUE(table.Load(path_));
    EXPECT_EQ(table.Register(0x525D), 0xF140u) << "after F0FC comes the next lead byte";
    EXPECT_FALSE(CMyGaiji::IsUserCode(0xF07F));
    EXPECT_FALSE(CMyGaiji::IsUserCode(0xFA40));
}

TEST_F(GaijiTest, ADamagedTableIsReportedKeptAndNotHandedOutAgain) {
    const char* lines[] = {
        "F041 garbage\n",          // unreadable
        "FA40\tU+9DD7\n",          // outside the user-defined area
        "F041\tU+5C71\n",          // 山: Shift-JIS holds it
        "F040\tU+9DD7\n",          // a code twice
        "F041\tU+20BB7\n",         // a character twice
        "F041\tU+100000009DD7\n",  // past U+10FFFF, though its low bits are 鷗
    };
    for (const char* bad : lines) {
        const std::string text = std::string("F040\tU+20BB7\n") + bad;
        ASSERT_TRUE(WriteFileAtomic(path_, text));
        CMyGaiji table;
        EXPECT_FALSE(table.Load(path_)) << bad;
        EXPECT_NE(table.Error().find(Sjis(u8"2行目")), std::string::npos) << bad;
        EXPECT_EQ(table.CharOf(0xF040), kYoshi) << "readable lines still show";
        std::string message;
        // Saving would rewrite the file without the line that couldn't be read, so a damaged table
        // refuses new entries and repeats its load error.
        EXPECT_EQ(table.Register(0x525D, &message), 0u) << bad;
        EXPECT_EQ(message, table.Error());
        std::string after;
        ASSERT_TRUE(ReadWholeFile(path_, after));
        EXPECT_EQ(after, text) << "never written over";
    }
}

TEST_F(GaijiTest, ConversionsMapRegisteredCodesAndShowOthersAsGeta) {
    CMyGaiji table;
    ASSERT_TRUE(table.Load(path_));
    ASSERT_EQ(table.Register(kYoshi), 0xF040u);
    // F040 is registered and F041 is not, so the latter comes out as 〓.
    const std::string book = "\xF0\x40" + Sjis(u8"田") + "\xF0\x41";
    EXPECT_EQ(table.ToUtf8(book), Utf8(u8"𠮷田〓"));
    EXPECT_EQ(table.ToUtf8(Sjis(u8"山田")), Utf8(u8"山田"));

    std::string out;
    ASSERT_TRUE(table.FromUtf8(Utf8(u8"𠮷田 一郎"), out));
    EXPECT_EQ(out, "\xF0\x40" + Sjis(u8"田 一郎"));
    std::string bad;
    // 𠮷 is registered and 鷗 is not. The failure names the character that has no code and empties
    // the output, so no half-converted text can be used.
    EXPECT_FALSE(table.FromUtf8(Utf8(u8"𠮷鷗"), out, &bad));
    EXPECT_EQ(bad, Utf8(u8"鷗"));
    EXPECT_TRUE(out.empty());
}

TEST_F(GaijiTest, AFailedWriteRegistersNothing) {
    CMyGaiji table;
    ASSERT_TRUE(table.Load(path_));
    {
        ScopedFaultyFileSystem faulty;
        faulty.fs.failRename = true;
        std::string message;
        EXPECT_EQ(table.Register(kYoshi, &message), 0u);
        EXPECT_FALSE(message.empty());
    }
    // The entry must not stay in memory when the file couldn't be written; the retry then gets the
    // same F040.
    EXPECT_EQ(table.CodeOf(kYoshi), 0u);
    EXPECT_EQ(table.Register(kYoshi), 0xF040u) << "the code was not used up";
}

// A field holding codes the table lacks comes back from its control with 〓 in their place.
TEST_F(GaijiTest, AnEditKeepsTheUnregisteredCodesTheUserLeft) {
    CMyGaiji table;
    ASSERT_TRUE(table.Load(path_));
    ASSERT_EQ(table.Register(kYoshi), 0xF040u);
    const std::string a = "\xF0\x41", b = "\xF0\x42", yoshi = "\xF0\x40";
    const std::string geta = Sjis(u8"〓");
    const std::string original = a + Sjis(u8"田 ") + b + Sjis(u8"郎");  // 〓田 〓郎
    struct Case {
        // "edited" is the text as it comes back from the control, "kept" the text that should be
        // stored.
        const char* what;
        std::string edited, kept;
    } cases[] = {
        {"untouched", geta + Sjis(u8"田 ") + geta + Sjis(u8"郎"), original},
        {"appended", geta + Sjis(u8"田 ") + geta + Sjis(u8"郎様"), original + Sjis(u8"様")},
        {"changed in the middle", geta + Sjis(u8"川 ") + geta + Sjis(u8"郎"),
         a + Sjis(u8"川 ") + b + Sjis(u8"郎")},
        {"changed at both ends", Sjis(u8"山") + geta + Sjis(u8"田 ") + geta + Sjis(u8"男"),
         Sjis(u8"山") + a + Sjis(u8"田 ") + b + Sjis(u8"男")},
        {"one deleted", geta + Sjis(u8"田 郎"), a + Sjis(u8"田 郎")},
        {"the rest replaced", geta + Sjis(u8"野"), a + Sjis(u8"野")},
        {"emptied", "", ""},
        {"registered code beside", yoshi + geta + Sjis(u8"田 ") + geta + Sjis(u8"郎"),
         yoshi + original},
    };
    // A 〓 gets its old code back when it can be matched to its place in the original. With "one
    // deleted", the field showed 〓田 〓郎 and returns 〓田 郎: the first 〓 becomes F041 again, and F042
    // goes with the 〓 the user removed.
    for (const Case& c : cases) {
        EXPECT_EQ(table.KeepUnregistered(original, c.edited), c.kept) << c.what;
    }
    EXPECT_EQ(table.KeepUnregistered(Sjis(u8"山田"), geta), geta) << "no code to keep";
    // Text put in front doesn't break the match: the 〓 is still the end of the field.
    EXPECT_EQ(table.KeepUnregistered(a, Sjis(u8"山") + geta), Sjis(u8"山") + a);
    // Here the 〓 stood before 田 and now stands after it, so it counts as typed and stays a real 〓.
    EXPECT_EQ(table.KeepUnregistered(a + Sjis(u8"田"), Sjis(u8"田") + geta), Sjis(u8"田") + geta)
        << "a 〓 typed anew";
}

TEST_F(GaijiTest, MergingTakesTheFreeEntriesAndNamesTheClashes) {
    ASSERT_TRUE(WriteFileAtomic(path_, "F040\tU+20BB7\nF041\tU+525D\n"));  // 𠮷 剝
    const std::string otherPath = dir_.File("other.tbl");
    // The same 𠮷, 鷗 under a code given here, 𡈽 free, 剝 under another code.
    ASSERT_TRUE(
        WriteFileAtomic(otherPath, "F040\tU+20BB7\nF041\tU+9DD7\nF050\tU+2123D\nF051\tU+525D\n"));
    CMyGaiji table, other;
    ASSERT_TRUE(table.Load(path_));
    ASSERT_TRUE(other.Load(otherPath));
    CMyGaiji::MergeResult merged;
    ASSERT_TRUE(table.Merge(other, merged));
    // Only F050 is added. F040 agrees in both tables, so it is neither added nor a clash; F041 and
    // F051 clash, one over the code and the other over the character.
    EXPECT_EQ(merged.added, 1);
    EXPECT_EQ(CMyGaiji::ClashLines(merged), "F041 U+9DD7\nF051 U+525D");
    CMyGaiji again;
    ASSERT_TRUE(again.Load(path_));
    EXPECT_EQ(again.CharOf(0xF050), char32_t{0x2123D});
    // F051 was refused in the merge, so it is still free and follows the highest entry, F050.
    EXPECT_EQ(again.Register(kOu), 0xF051u) << "the next code follows the highest";

    ASSERT_TRUE(WriteFileAtomic(path_, "F040\tU+20BB7\nbroken\n"));
    CMyGaiji damaged;
    EXPECT_FALSE(damaged.Load(path_));
    std::string message;
    // Merging into a damaged table is refused for the same reason as registering, and the file
    // keeps its bytes.
    EXPECT_FALSE(damaged.Merge(other, merged, &message));
    EXPECT_EQ(message, damaged.Error());
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path_, after));
    EXPECT_EQ(after, "F040\tU+20BB7\nbroken\n");
}
