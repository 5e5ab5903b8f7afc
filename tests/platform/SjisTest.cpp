#include <gtest/gtest.h>

#include "Sjis.h"
#include "TestEnv.h"

TEST(Sjis, LiteralsBecomeCodePage932Bytes) {
    EXPECT_EQ(Sjis(u8"名前"), std::string("\x96\xBC\x91\x4F"));
    EXPECT_EQ(Sjis(u8"ｱ"), std::string("\xB1"));
    // CP932's own mappings, not plain Shift_JIS: the wave dash is U+FF5E, the minus U+FF0D.
    EXPECT_EQ(Sjis(u8"～"), std::string("\x81\x60"));
    EXPECT_EQ(Sjis(u8"－"), std::string("\x81\x7C"));
    EXPECT_EQ(Sjis(u8"①"), std::string("\x87\x40"));
    EXPECT_EQ(Sjis(u8"髙"), std::string("\xFB\xFC"));
    EXPECT_EQ(ToUtf8(Sjis(u8"髙橋 ﾀｶﾊｼ")), Utf8(u8"髙橋 ﾀｶﾊｼ"));
}

// Plain ASCII texts skip the converter; each byte must convert as the converter converts it
// beside a double-byte character (backslash and tilde included, which some Shift-JIS tables
// turn into yen and overline, and the controls ICU's table swaps).
TEST(Sjis, AsciiConvertsAsTheConverterConvertsIt) {
    const std::string kanji = Sjis(u8"亜");
    for (int b = 1; b < 0x80; ++b) {
        const std::string ascii(1, static_cast<char>(b));
        EXPECT_EQ(ToUtf8(ascii + kanji), ToUtf8(ascii) + Utf8(u8"亜")) << b;
        std::string back;
        ASSERT_TRUE(FromUtf8(ascii + Utf8(u8"亜"), back)) << b;
        std::string alone;
        ASSERT_TRUE(FromUtf8(ascii, alone)) << b;
        EXPECT_EQ(back, alone + kanji) << b;
    }
}

TEST(Sjis, CharactersOutsideCodePage932AreRefusedAndNamed) {
    struct Case {
        const char8_t* text;
        const char8_t* bad;
    } cases[] = {
        {u8"山田😀太郎", u8"😀"},
        {u8"𠮷野家", u8"𠮷"},
        {u8"Ｍüller", u8"ü"},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        std::string bad;
        EXPECT_FALSE(FromUtf8(Utf8(c.text), out, &bad)) << Utf8(c.text);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(bad, Utf8(c.bad));
    }
    std::string out;
    std::string bad;
    EXPECT_FALSE(FromUtf8(std::string("ab\xFF"), out, &bad)) << "invalid UTF-8 is refused";
}

TEST(Sjis, CharacterWalkingTakesDoubleByteCharactersWhole) {
    const std::string s = Sjis(u8"aあｱ");  // 1 + 2 + 1 bytes
    EXPECT_EQ(CharLength(s.c_str()), 1u);
    EXPECT_EQ(CharLength(s.c_str() + 1), 2u);
    EXPECT_EQ(CharLength(s.c_str() + 3), 1u);
    EXPECT_EQ(CharLength("\x82"), 1u) << "a lead byte at the end is one byte";
    EXPECT_EQ(FitLength(s, 2), 1u) << "never half of あ";
    EXPECT_EQ(FitLength(s, 3), 3u);
    EXPECT_EQ(FitLength(s, 100), 4u);
    // A trail byte may look like '\\' (0x5C) or 'a'; it still belongs to its lead byte.
    const std::string so = Sjis(u8"ソ");
    EXPECT_EQ(so, std::string("\x83\x5C"));
    EXPECT_EQ(CharLength(so.c_str()), 2u);
}

// Postal and CSV files are refused where their bytes are not Shift-JIS; this finds the spot.
TEST(Sjis, FindNonSjisNamesTheFirstByteThatIsNoCharacter) {
    const size_t none = std::string_view::npos;
    struct Case {
        std::string bytes;
        size_t at;
    } cases[] = {
        {Sjis(u8"髙橋 ﾀｶﾊｼ ①～"), none},
        {std::string("a\0b", 3), none},  // NUL is the callers' business
        {"ab\x80", 2},                   // a byte no character starts with
        {"\xA0", 0},
        {std::string("\x82\xA0\xFD", 3), 2},
        {"x\x82", 1},                // lead byte without its trail
        {"\x82\x20", 0},             // trail byte out of range
        {"\x85\x40", 0},             // a pair code page 932 leaves unassigned
        {Utf8(u8"東京都ﾄｳｷｮｳ"), 9},  // UTF-8: the half-width kana give it away
    };
    for (const auto& c : cases) EXPECT_EQ(FindNonSjis(c.bytes), c.at) << U8(c.bytes);
}
