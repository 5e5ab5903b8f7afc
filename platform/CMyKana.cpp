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

// First bytes of the half-width kana that open each kana row, and the first byte past it.
constexpr unsigned char kRowStart[] = {0xB1, 0xB6, 0xBB, 0xC0, 0xC5, 0xCA, 0xCF, 0xD4, 0xD7, 0xDC};
constexpr unsigned char kRowEnd[] = {0xB6, 0xBB, 0xC0, 0xC5, 0xCA, 0xCF, 0xD4, 0xD7, 0xDC, 0xDD};

}  // namespace

std::string CMyKana::ToHalfWidth(const std::string& text) {
    std::string out;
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
    if (maxBytes <= 0) return target + add;
    if (target.size() >= static_cast<size_t>(maxBytes)) return target;
    const std::string joined = target + add;
    return joined.substr(0, FitLength(joined, static_cast<size_t>(maxBytes)));
}

std::string CMyKana::ToFullWidth(std::string_view line, size_t limit) {
    // ｦ ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ ｱ … ﾝ ﾞ ﾟ (0xA6-0xDF), as Shift-JIS of the full-width forms.
    static const unsigned short kWide[] = {
        0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,
        0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350,
        0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365,
        0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377,
        0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
        0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
    static_assert(sizeof kWide / sizeof kWide[0] == 0xDF - 0xA6 + 1);
    // The voiced (ﾞ) and semi-voiced (ﾟ) forms Shift-JIS holds: ｶ-ｺ, ｻ-ｿ, ﾀ-ﾄ and ﾊ-ﾎ take ﾞ
    // as the next code, ﾊ-ﾎ take ﾟ as the one after, ｳﾞ is ヴ.
    auto voiced = [](unsigned char c, unsigned char mark) -> unsigned short {
        const unsigned short w = kWide[c - 0xA6];
        if (mark == 0xDE) {
            if (c == 0xB3) return 0x8394;
            if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE)) return w + 1;
        } else if (c >= 0xCA && c <= 0xCE) {
            return w + 2;
        }
        return 0;
    };
    std::string out;
    for (size_t i = 0; i < line.size() && out.size() < limit;) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsLeadByte(c) && i + 1 < line.size()) {
            out.append(line.substr(i, 2));
            i += 2;
        } else if (c >= 0xA6 && c <= 0xDF) {
            unsigned short w = kWide[c - 0xA6];
            const unsigned char next =
                i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
            if ((next == 0xDE || next == 0xDF) && c < 0xDE) {
                if (const unsigned short v = voiced(c, next); v != 0) {
                    w = v;
                    ++i;  // the mark is part of this kana; a mark it cannot take stays a mark
                }
            }
            out += static_cast<char>(w >> 8);
            out += static_cast<char>(w & 0xFF);
            ++i;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

bool CMyKana::InKanaRow(int kanaRow, const char* reading) {
    if (kanaRow <= 0) return true;
    if (kanaRow > 10) return false;
    const auto b = static_cast<unsigned char>(reading[0]);
    return b >= kRowStart[kanaRow - 1] && b < kRowEnd[kanaRow - 1];
}
