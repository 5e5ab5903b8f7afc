/*
 * Rewrites the kana of Shift-JIS text in half-width form and joins two texts under a byte limit.
 * ToHalfWidth walks the text character by character, decodes each two-byte one and asks
 * HalfWidthOf, which moves hiragana onto the katakana range and looks the result up in
 * KatakanaTable. Characters with no half-width form pass through unchanged. AppendWithinLimit
 * works alone and uses no table.
 */
#include "CMyKana.h"

#include <array>

#include "Collation.h"
#include "Sjis.h"

namespace {

// Half-width forms of ァ (U+30A1) to ヶ (U+30F6), in code order.
constexpr std::array<const char8_t*, 86> kKatakana = {
    u8"ｧ",  u8"ｱ",  u8"ｨ",  u8"ｲ",  u8"ｩ",  u8"ｳ",  u8"ｪ",  u8"ｴ",  u8"ｫ",  u8"ｵ",  u8"ｶ",
    u8"ｶﾞ", u8"ｷ",  u8"ｷﾞ", u8"ｸ",  u8"ｸﾞ", u8"ｹ",  u8"ｹﾞ", u8"ｺ",  u8"ｺﾞ", u8"ｻ",  u8"ｻﾞ",
    u8"ｼ",  u8"ｼﾞ", u8"ｽ",  u8"ｽﾞ", u8"ｾ",  u8"ｾﾞ", u8"ｿ",  u8"ｿﾞ", u8"ﾀ",  u8"ﾀﾞ", u8"ﾁ",
    u8"ﾁﾞ", u8"ｯ",  u8"ﾂ",  u8"ﾂﾞ", u8"ﾃ",  u8"ﾃﾞ", u8"ﾄ",  u8"ﾄﾞ", u8"ﾅ",  u8"ﾆ",  u8"ﾇ",
    u8"ﾈ",  u8"ﾉ",  u8"ﾊ",  u8"ﾊﾞ", u8"ﾊﾟ", u8"ﾋ",  u8"ﾋﾞ", u8"ﾋﾟ", u8"ﾌ",  u8"ﾌﾞ", u8"ﾌﾟ",
    u8"ﾍ",  u8"ﾍﾞ", u8"ﾍﾟ", u8"ﾎ",  u8"ﾎﾞ", u8"ﾎﾟ", u8"ﾏ",  u8"ﾐ",  u8"ﾑ",  u8"ﾒ",  u8"ﾓ",
    u8"ｬ",  u8"ﾔ",  u8"ｭ",  u8"ﾕ",  u8"ｮ",  u8"ﾖ",  u8"ﾗ",  u8"ﾘ",  u8"ﾙ",  u8"ﾚ",  u8"ﾛ",
    u8"ﾜ",  u8"ﾜ",  u8"ｲ",  u8"ｴ",  u8"ｦ",  u8"ﾝ",  u8"ｳﾞ", u8"ｶ",  u8"ｹ",
};

// Converted to Shift-JIS once, on the first call, and kept for the whole run, so HalfWidthOf can
// hand out pointers into it.
const std::array<std::string, 86>& KatakanaTable() {
    static const std::array<std::string, 86> table = [] {
        std::array<std::string, 86> t;
        for (size_t i = 0; i < t.size(); ++i) t[i] = Sjis(kKatakana[i]);
        return t;
    }();
    return table;
}

// The half-width form of one character, or null when it has none.
const std::string* HalfWidthOf(char16_t c) {
    static const std::string longVowel = Sjis(u8"ｰ"), middleDot = Sjis(u8"･"), voiced = Sjis(u8"ﾞ"),
                             semiVoiced = Sjis(u8"ﾟ"), space = " ";
    // Hiragana lies 0x60 below katakana: か (U+304B) becomes カ (U+30AB), index 10 in the table. The
    // line must run before the katakana test below.
    if (c >= 0x3041 && c <= 0x3094) c = static_cast<char16_t>(c + 0x60);  // hiragana
    if (c >= 0x30A1 && c <= 0x30F6) return &KatakanaTable()[c - 0x30A1];
    switch (c) {
        case 0x30FC:
            return &longVowel;
        case 0x30FB:
            return &middleDot;
        case 0x309B:
            return &voiced;
        case 0x309C:
            return &semiVoiced;
        case 0x3000:
            return &space;
        default:
            return nullptr;
    }
}

}  // namespace

std::string CMyKana::ToHalfWidth(const std::string& text) {
    std::string out;
    // Enough for the whole result: a two-byte character becomes at most two bytes, a kana and its
    // voicing mark.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        if (n == 2) {
            const std::string* half = HalfWidthOf(DecodeSjisChar(
                static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1])));
            if (half) {
                out += *half;
            } else {
                out.append(text, i, 2);
            }
        } else {
            out += text[i];
        }
        i += n;
    }
    return out;
}

std::string CMyKana::AppendWithinLimit(const std::string& target, const std::string& add,
                                       int maxBytes) {
    // A limit of zero or less means no limit.
    if (maxBytes <= 0) return target + add;
    // A target already at or over the limit comes back whole; it is not cut down.
    if (target.size() >= static_cast<size_t>(maxBytes)) return target;
    const std::string joined = target + add;
    return joined.substr(0, FitLength(joined, static_cast<size_t>(maxBytes)));
}
