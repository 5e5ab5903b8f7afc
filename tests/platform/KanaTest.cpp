// The kana conversions of the reading field, the mail and the address browser.
#include <gtest/gtest.h>

#include <string>

#include "CMyKana.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// The Shift-JIS form of one code point, or "" when code page 932 has none.
std::string SjisOf(char32_t c) {
    std::string utf8;
    if (c < 0x800) {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
    } else {
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    std::string out;
    return FromUtf8(utf8, out) ? out : std::string();
}

TEST(KanaToHalfWidth, NarrowsHiraganaAndKatakana) {
    const struct {
        const char8_t* in;
        const char8_t* out;
    } cases[] = {
        {u8"やまだ", u8"ﾔﾏﾀﾞ"},
        {u8"ヤマダ", u8"ﾔﾏﾀﾞ"},
        {u8"ぱぴぷぺぽ", u8"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
        {u8"ヴァイオリン", u8"ｳﾞｧｲｵﾘﾝ"},
        {u8"コーヒー・ショップ", u8"ｺｰﾋｰ･ｼｮｯﾌﾟ"},
        {u8"ヵヶヮヰヱ", u8"ｶｹﾜｲｴ"},
        {u8"ゎゐゑを", u8"ﾜｲｴｦ"},
        {u8"やまだ　たろう", u8"ﾔﾏﾀﾞ ﾀﾛｳ"},
        {u8"ﾔﾏﾀﾞ", u8"ﾔﾏﾀﾞ"},
        {u8"山田abc", u8"山田abc"},  // no kana: left as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U8(CMyKana::ToHalfWidth(SJ(c.in))), Utf8(c.out)) << Utf8(c.in);
    }
}

TEST(KanaAppendWithinLimit, NeverSplitsACharacter) {
    EXPECT_EQ(CMyKana::AppendWithinLimit("ab", "cd", 0), "abcd");
    EXPECT_EQ(CMyKana::AppendWithinLimit(std::string(28, 'x'), SJ(u8"ﾔﾏﾀﾞ"), 30),
              std::string(28, 'x') + SJ(u8"ﾔﾏ"));
    EXPECT_EQ(CMyKana::AppendWithinLimit(std::string(30, 'x'), "y", 30), std::string(30, 'x'));
    // 29 bytes and a double-byte character: it is left out whole
    EXPECT_EQ(CMyKana::AppendWithinLimit(std::string(29, 'x'), SJ(u8"山"), 30),
              std::string(29, 'x'));
}

TEST(KanaToFullWidth, WidensEveryHalfWidthKana) {
    std::string half;
    for (int c = 0xA6; c <= 0xDF; ++c) half += static_cast<char>(c);
    // ﾝ before ﾞ takes no voiced form, so the mark stays a mark.
    const std::string wide =
        SJ(u8"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテト"
           u8"ナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
    EXPECT_EQ(U8(CMyKana::ToFullWidth(half, 1000)), U8(wide));
    EXPECT_EQ(CMyKana::ToFullWidth("\xa1\xa2\xa3\xa4\xa5" + SJ(u8"漢a"), 1000),
              "\xa1\xa2\xa3\xa4\xa5" + SJ(u8"漢a"))
        << "half-width punctuation and double-byte characters are copied";
}

TEST(KanaToFullWidth, JoinsVoicedMarksAsAJapaneseReaderExpects) {
    const struct {
        const char8_t* half;
        const char8_t* wide;
    } cases[] = {
        {u8"ﾔﾏﾀﾞ", u8"ヤマダ"},
        {u8"ｶﾞｰﾃﾞﾝ", u8"ガーデン"},
        {u8"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾊﾞﾎﾞ", u8"パピプペポバボ"},
        {u8"ｳﾞｧｲｵﾘﾝ", u8"ヴァイオリン"},
        {u8"ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞ", u8"ガギグゲゴザジズゼゾダヂヅデド"},
        {u8"ﾏﾞﾅﾟｶﾟ", u8"マ゛ナ゜カ゜"},  // no such kana: the mark follows
        {u8"ﾞﾟｱ", u8"゛゜ア"},           // lone marks
        {u8"漢ﾞ", u8"漢゛"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(CMyKana::ToFullWidth(SJ(c.half), 1000)), U8(SJ(c.wide))) << U8(SJ(c.half));
}

TEST(KanaToFullWidth, StopsOnceTheLimitIsReached) {
    EXPECT_EQ(CMyKana::ToFullWidth(std::string(20, '\xb1'), 5).size(), 6u);
    EXPECT_EQ(CMyKana::ToFullWidth(std::string(20, 'a'), 5), "aaaaa");
}

TEST(KanaRow, FollowsTheFirstByteOfTheReading) {
    const struct {
        int row;
        const char8_t* reading;
        bool passes;
    } cases[] = {
        {1, u8"ｱ", true},   {1, u8"ｵ", true},   {1, u8"ｶ", false}, {2, u8"ｶ", true},
        {8, u8"ﾖ", true},   {9, u8"ﾗ", true},   {9, u8"ﾛ", true},  {10, u8"ﾜ", true},
        {10, u8"ｦ", false}, {10, u8"ﾝ", false}, {0, u8"ﾝ", true},  {1, u8"ア", false},
        {0, u8"", true},    {1, u8"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMyKana::InKanaRow(c.row, SJ(c.reading).c_str()), c.passes)
            << c.row << " " << U8(SJ(c.reading));
}

// Every kana of code page 932 goes to the reading field's half-width form and comes back
// through the mail's widening as the katakana it was (hiragana as their katakana), so no
// voiced or semi-voiced mark is lost on either way. Kana without a half-width form come back as
// the nearest one.
TEST(KanaTable, EveryFullWidthKanaNarrowsAndWidensBack) {
    const auto nearest = [](char32_t katakana) -> char32_t {
        switch (katakana) {
            case U'ヮ':
                return U'ワ';
            case U'ヰ':
                return U'イ';
            case U'ヱ':
                return U'エ';
            case U'ヵ':
                return U'カ';
            case U'ヶ':
                return U'ケ';
            default:
                return katakana;
        }
    };
    int checked = 0;
    for (char32_t c = U'ァ'; c <= U'ヶ'; ++c) {
        const std::string kana = SjisOf(c);
        ASSERT_EQ(kana.size(), 2u) << std::hex << static_cast<int>(c);
        const std::string half = CMyKana::ToHalfWidth(kana);
        EXPECT_EQ(U8(CMyKana::ToFullWidth(half, 100)), U8(SjisOf(nearest(c))))
            << U8(kana) << " via " << U8(half);
        ++checked;
    }
    for (char32_t c = U'ぁ'; c <= U'ゔ'; ++c) {
        const std::string kana = SjisOf(c);
        if (kana.empty()) continue;  // ゔ is not in code page 932
        const std::string half = CMyKana::ToHalfWidth(kana);
        EXPECT_EQ(U8(CMyKana::ToFullWidth(half, 100)), U8(SjisOf(nearest(c + 0x60))))
            << U8(kana) << " via " << U8(half);
        ++checked;
    }
    EXPECT_EQ(checked, 86 + 83);
    for (const char8_t* sign : {u8"ー", u8"゛", u8"゜"})
        EXPECT_EQ(U8(CMyKana::ToFullWidth(CMyKana::ToHalfWidth(SJ(sign)), 100)), Utf8(sign));
}

// The other way: every half-width kana, alone and with each mark, widens and narrows back
// byte for byte.
TEST(KanaTable, EveryHalfWidthKanaWidensAndNarrowsBack) {
    for (int c = 0xA6; c <= 0xDF; ++c) {
        for (const char* mark : {"", "\xDE", "\xDF"}) {
            const std::string half = std::string(1, static_cast<char>(c)) + mark;
            const std::string wide = CMyKana::ToFullWidth(half, 100);
            EXPECT_EQ(CMyKana::ToHalfWidth(wide), half) << U8(half) << " via " << U8(wide);
        }
    }
}

TEST(KanaRomaji, BecomesTheHiraganaOfTheConversion) {
    const struct {
        const char* romaji;
        const char8_t* kana;  // nullptr: no kana yet
    } cases[] = {
        {"n", u8"ん"},         {"nn", u8"ん"},    {"N", u8"ん"},
        {"kenn", u8"けん"},    {"ken", u8"けん"}, {"kanji", u8"かんじ"},
        {"n'a", u8"んあ"},     {"nya", u8"にゃ"}, {"shinbun", u8"しんぶん"},
        {"kitte", u8"きって"}, {"tsu", u8"つ"},   {"chotto", u8"ちょっと"},
        {"fa", u8"ふぁ"},      {"vu", u8"ヴ"},    {"xtu", u8"っ"},
        {"wo", u8"を"},        {"k", nullptr},    {"ky", nullptr},
        {"tt", nullptr},       {"q", nullptr},    {"a1", nullptr},
    };
    for (const auto& c : cases) {
        std::string out;
        const bool made = CMyKana::RomajiToHiragana(c.romaji, out);
        EXPECT_EQ(made, c.kana != nullptr) << c.romaji;
        if (made && c.kana) {
            EXPECT_EQ(U8(out), Utf8(c.kana)) << c.romaji;
        }
    }
}

}  // namespace
