// The orders written down in docs/collation.md; each chain here is one of its examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Collation.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

struct Pair {
    const char8_t* a;
    const char8_t* b;
    int ignoreCase;  // sign of CompareTextIgnoreCase(a, b)
    int exact;       // sign of CompareText(a, b)
};

}  // namespace

TEST(Collation, JapaneseOrderAsDocumented) {
    const Pair pairs[] = {
        // Gojuon order; kana type and width are equal.
        {u8"ｱ", u8"ｲ", -1, -1},
        {u8"ｵ", u8"ｶ", -1, -1},
        {u8"ﾜ", u8"ｦ", -1, -1},
        {u8"ｦ", u8"ﾝ", -1, -1},
        {u8"あ", u8"ア", 0, 0},
        {u8"ア", u8"ｱ", 0, 0},
        {u8"ｶﾄｳ", u8"かとう", 0, 0},
        // Voiced and semi-voiced marks (also the separate half-width marks) sort right after
        // the plain kana, before the next one.
        {u8"ｶ", u8"ｶﾞ", -1, -1},
        {u8"ｶﾞ", u8"ガ", 0, 0},
        {u8"ｶﾞ", u8"ｷ", -1, -1},
        {u8"ﾊ", u8"ﾊﾞ", -1, -1},
        {u8"ﾊﾞ", u8"ﾊﾟ", -1, -1},
        {u8"ﾊﾟ", u8"ﾋ", -1, -1},
        {u8"ｶﾞﾄｳ", u8"ｶﾄｳ", 1, 1},
        {u8"ｶﾞﾄｳ", u8"ｷﾑﾗ", -1, -1},
        // Small kana equal their plain form at the first levels, then come first.
        {u8"ｧ", u8"ｱ", -1, -1},
        {u8"ｧｲ", u8"ｱｲ", -1, -1},
        {u8"ｧｲ", u8"ｱｳ", -1, -1},
        {u8"ｯ", u8"ﾂ", -1, -1},
        // The long-vowel mark counts as the vowel of the kana before it.
        {u8"ｶｰ", u8"ｶｱ", -1, -1},
        {u8"ｶｰﾄ", u8"ｶｱﾄ", -1, -1},
        {u8"ｶｱ", u8"ｶｰﾄ", -1, -1},
        {u8"ｶｰ", u8"ｶｲ", -1, -1},
        // Latin: case ignored by one, lower before upper in the other; width equal.
        {u8"a", u8"A", 0, -1},
        {u8"a", u8"ａ", 0, 0},
        {u8"Ａ", u8"b", -1, -1},
        {u8"yamada", u8"YAMADA", 0, -1},
        // Digits by character, not by number; full width equal.
        {u8"1", u8"１", 0, 0},
        {u8"10", u8"9", -1, -1},
        {u8"9", u8"a", -1, -1},
        // Symbols before digits, digits before Latin, Latin before kana, kana before kanji.
        {u8"!", u8"#", -1, -1},
        {u8"＠", u8"0", -1, -1},
        {u8"z", u8"ｱ", -1, -1},
        {u8"ﾝ", u8"亜", -1, -1},
        // Kanji in JIS X 0208 order (level 1 by reading, then level 2).
        {u8"亜", u8"阿", -1, -1},
        {u8"山", u8"川", -1, -1},
        {u8"一", u8"弌", -1, -1},
        // A prefix sorts before what continues it.
        {u8"ﾔﾏ", u8"ﾔﾏﾀﾞ", -1, -1},
        {u8"", u8"ｱ", -1, -1},
    };
    for (const auto& p : pairs) {
        const std::string a = SJ(p.a);
        const std::string b = SJ(p.b);
        EXPECT_EQ(Sign(CompareTextIgnoreCase(a.c_str(), b.c_str())), p.ignoreCase)
            << U8(a) << " vs " << U8(b);
        EXPECT_EQ(Sign(CompareText(a.c_str(), b.c_str())), p.exact) << U8(a) << " vs " << U8(b);
        // Sort keys give the same order.
        std::string ka;
        std::string kb;
        AppendSortKey(ka, a.data(), a.size(), true);
        AppendSortKey(kb, b.data(), b.size(), true);
        EXPECT_EQ(Sign(ka.compare(kb)), p.ignoreCase) << "keys " << U8(a) << " vs " << U8(b);
    }
}

TEST(Collation, LengthBoundsAndBadBytes) {
    const std::string s = SJ(u8"ﾔﾏﾀﾞ");
    EXPECT_EQ(CompareTextIgnoreCase(s.data(), 2, "\xD4\xCF", 2), 0) << "only len bytes count";
    // A lead byte cut off at the bound and bytes CP932 does not map still compare.
    EXPECT_NE(CompareText("\x82", 1, "a", 1), 0);
    EXPECT_EQ(CompareText("\xFD\xFE", "\xFD\xFE"), 0);
}

// Keys made from the table order readings exactly as the collator's keys do: every text of one
// or two single-byte characters, and many longer ones of kana, voiced and small kana, digits
// and punctuation.
TEST(Collation, ReadingKeysOrderAsTheCollatorsKeys) {
    std::vector<std::string> texts;
    std::vector<unsigned char> bytes;
    for (unsigned c = 0x20; c < 0x7F; ++c) bytes.push_back(static_cast<unsigned char>(c));
    for (unsigned c = 0xA1; c <= 0xDF; ++c) bytes.push_back(static_cast<unsigned char>(c));
    for (unsigned char a : bytes) {
        texts.emplace_back(1, static_cast<char>(a));
        for (unsigned char b : bytes) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    // Kana with their marks and small forms, most of all, in texts that share beginnings.
    const std::string kana = SJ(u8"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎﾏﾔﾕﾖﾗﾜｦﾝｧｨｩｪｫｬｭｮｯﾞﾞﾞﾟﾟ(-)1");
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int i = 0; i < 30000; ++i) {
        std::string t = i > 0 && next() % 2 ? texts.back().substr(0, next() % 4) : std::string();
        for (int n = 1 + static_cast<int>(next() % 9); n > 0; --n) t += kana[next() % kana.size()];
        texts.push_back(t);
    }
    struct Keys {
        std::string collator;
        std::string table;
    };
    std::vector<Keys> keys;
    for (const std::string& t : texts) {
        Keys k;
        if (!AppendReadingSortKey(k.table, t.data(), t.size(), true)) {
            EXPECT_TRUE(k.table.empty());
            // Only a long-vowel mark, or a voiced mark no kana before it takes, is left to the
            // collator.
            EXPECT_NE(t.find_first_of("\xB0\xDE\xDF"), std::string::npos) << U8(t);
            continue;
        }
        AppendSortKey(k.collator, t.data(), t.size(), true);
        keys.push_back(std::move(k));
    }
    std::sort(keys.begin(), keys.end(),
              [](const Keys& a, const Keys& b) { return a.collator < b.collator; });
    for (size_t i = 1; i < keys.size(); ++i) {
        const int want = Sign(keys[i - 1].collator.compare(keys[i].collator));
        ASSERT_EQ(Sign(keys[i - 1].table.compare(keys[i].table)), want) << i;
    }
    EXPECT_GT(keys.size(), texts.size() / 2);
    std::string key;
    EXPECT_FALSE(AppendReadingSortKey(key, "\xB6\xB0", 2, true));  // ｶｰ
    EXPECT_FALSE(AppendReadingSortKey(key, "\x8A\xBF", 2, true));  // a kanji
    EXPECT_TRUE(key.empty());
}
