/*
 * Checks an ini-style settings store through text parsed in memory and, in the last test, through
 * files in a temporary folder. A test parses a text, reads or sets values by section and key, then
 * compares the answers or the text held for saving. Together they fix the reading rules, the
 * number formats, the place of new lines and the survival of the old file after a failed save. The
 * tests build their own profiles, so their order does not matter.
 */
#include "CMyProfile.h"

#include <gtest/gtest.h>

#include "FileSystem.h"
#include "TestEnv.h"

namespace {

CMyProfile Parsed(const std::string& text) {
    CMyProfile p;
    p.Parse(text);
    return p;
}

TEST(CMyProfile, ReadsWithWindowsProfileRules) {
    const CMyProfile p = Parsed(
        "top=outside\r\n"
        "[Opt]\r\n"
        "; RITU=1\r\n"
        "  Ritu =  120  \r\n"
        "quoted=\"  a b  \"\r\n"
        "single='x'\r\n"
        "half=\"open\r\n"
        "ritu=999\r\n"
        "noequals\r\n"
        "[ opt ]\n"
        "RITU=555\n"
        "other=1\n"
        "[MAIL]\r\n"
        "HOST=a=b\r\n");
    // Names match without regard to case and blanks around the value are dropped, so "  Ritu =
    // 120  " reads as "120".
    EXPECT_EQ(p.GetString("OPT", "RITU"), "120");  // first key of the first section wins
    EXPECT_EQ(p.GetString("opt", "QUOTED"), "  a b  ");
    EXPECT_EQ(p.GetString("opt", "single"), "x");
    // Quotes come off only as a pair; a lone opening quote stays part of the value.
    EXPECT_EQ(p.GetString("opt", "half"), "\"open");
    EXPECT_EQ(p.GetString("opt", "other", "none"), "none");  // only in the second [opt]
    EXPECT_EQ(p.GetString("mail", "host"), "a=b");
    EXPECT_EQ(p.GetString("", "top", "none"), "none");
    EXPECT_FALSE(p.HasKey("opt", "noequals"));
    EXPECT_FALSE(p.HasKey("opt", "; RITU"));
    EXPECT_EQ(p.GetString("none", "x", "fallback"), "fallback");
}

TEST(CMyProfile, DoubleByteNamesAreComparedWhole) {
    // ア is 83 41: its second byte is 'A', which must not match 'a' (83 61 is another letter).
    const CMyProfile p = Parsed("[\x83\x41]\r\nk\x83\x41=1\r\n");
    EXPECT_TRUE(p.HasKey("\x83\x41", "K\x83\x41"));
    EXPECT_FALSE(p.HasKey("\x83\x61", "k\x83\x41"));
    EXPECT_FALSE(p.HasKey("\x83\x41", "k\x83\x61"));
    // A ']' (5D) as a second byte does not close the section name.
    const CMyProfile q = Parsed("[\x83\x5D]\r\nk=2\r\n");
    EXPECT_EQ(q.GetString("\x83\x5D", "k"), "2");
}

TEST(CMyProfile, LongValueIsReadAs2047BytesOnACharacterBoundary) {
    // The two-byte character would fill bytes 2047 and 2048, so a cut at 2047 would split it. The
    // value must end before it, at 2046 bytes.
    const std::string big = std::string(2046, 'a') + "\x88\x9F" + "tail";
    const CMyProfile p = Parsed("[S]\r\nK=" + big + "\r\n");
    EXPECT_EQ(p.GetString("S", "K"), std::string(2046, 'a'));
    const CMyProfile q = Parsed("[S]\r\nK=" + std::string(3000, 'b') + "\r\n");
    EXPECT_EQ(q.GetString("S", "K").size(), 2047u);
}

TEST(CMyProfile, ParsesIntegers) {
    // A sign comes before the hex prefix. Hex may fill 32 bits, so $FFFFFFFF reads as -1, while
    // decimal 2147483648 is refused.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"120", true, 120},
        {"+7", true, 7},
        {"-190", true, -190},
        {"$1F", true, 31},
        {"0x24B", true, 587},
        {"0X10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"0x", false, 0},
        {"$", false, 0},
        {"1 2", false, 0},
        {"$100000000", false, 0},
        {"--1", false, 0},
    };
    for (const auto& c : cases) {
        int v = 12345;
        EXPECT_EQ(CMyProfile::ParseInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    const CMyProfile p = Parsed("[S]\r\nA=$10\r\nB=x\r\nC=\r\n");
    EXPECT_EQ(p.GetInt("S", "A", 5), 16);
    // B is no number, C is empty and D is absent: all three give the default.
    EXPECT_EQ(p.GetInt("S", "B", 5), 5);
    EXPECT_EQ(p.GetInt("S", "C", 5), 5);
    EXPECT_EQ(p.GetInt("S", "D", 5), 5);
    EXPECT_TRUE(p.GetBool("S", "A", false));
    EXPECT_TRUE(p.GetBool("S", "B", true));
}

TEST(CMyProfile, WritesKeysInPlaceAtSectionEndAndNewSectionsAtFileEnd) {
    CMyProfile p = Parsed(
        "; comment\r\n"
        "[opt]\r\n"
        "Ritu = 100\r\n"
        "foreign=keep me\r\n"
        "\r\n"
        "[other]\r\n"
        "x=1");
    // An existing line keeps its spelling "Ritu" but loses the blanks around "=".
    p.SetInt("OPT", "RITU", 120);
    // The new key goes above the blank line that ends the section.
    p.SetBool("Opt", "FULL", true);
    p.SetString("MAIL", "HOST", "smtp");
    // The value is cut at its first line break, so the [OPT] text cannot override the real
    // section.
    p.SetString("MAIL", "USER", "a\r\n[OPT]\r\nRITU=1");  // no value adds a line
    EXPECT_EQ(p.Text(),
              "; comment\r\n"
              "[opt]\r\n"
              "Ritu=120\r\n"
              "foreign=keep me\r\n"
              "FULL=1\r\n"
              "\r\n"
              "[other]\r\n"
              "x=1\r\n"
              "[MAIL]\r\n"
              "HOST=smtp\r\n"
              "USER=a\r\n");
    EXPECT_EQ(Parsed(p.Text()).GetInt("opt", "ritu", 0), 120);
}

TEST(CMyProfile, SaveIsAtomicAndAFailedSaveKeepsTheFile) {
    TempDir dir;
    const std::string path = dir.File("kiv.ini");
    WriteFileBytes(path, "[USER]\r\nNAME=old\r\n");
    CMyProfile p;
    ASSERT_TRUE(p.Load(path));
    p.SetString("USER", "NAME", "new");
    {
        // The block ends the fault, so the second Save can succeed.
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = 5;
        EXPECT_FALSE(p.Save(path));
    }
    EXPECT_EQ(ReadFileBytes(path), "[USER]\r\nNAME=old\r\n");
    // The failed Save kept the change in memory; nothing is set again.
    EXPECT_TRUE(p.Save(path));
    EXPECT_EQ(ReadFileBytes(path), "[USER]\r\nNAME=new\r\n");
    CMyProfile missing;
    EXPECT_FALSE(missing.Load(dir.File("none.ini")));
    EXPECT_EQ(missing.Text(), "");
}

}  // namespace
