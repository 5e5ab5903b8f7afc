/*
 * Rewrites Shift-JIS address text in place, stepping by CharLength so that a two-byte character is
 * tested as a whole. One method swaps the dash code 0x817C for another; the other gathers runs of
 * digits and writes them as kanji numerals. Order matters when both are used: ConvertDigits finds
 * a room number by the dashes IsDash knows, so a different code put in by ReplaceHyphens
 * beforehand would hide it.
 */
#include "CMyAddressText.h"

#include <vector>

#include "Sjis.h"

void CMyAddressText::ReplaceHyphens(std::string& text, uint16_t hyphen) {
    if (hyphen == 0) return;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data() + i, text.size() - i);
        if (n == 2 && static_cast<unsigned char>(text[i]) == 0x81 &&
            static_cast<unsigned char>(text[i + 1]) == 0x7C) {
            // Two bytes replace two bytes, high byte first, so the length n stays right for the
            // step below.
            text[i] = static_cast<char>(hyphen >> 8);
            text[i + 1] = static_cast<char>(hyphen & 0xFF);
        }
        i += n;
    }
}

namespace {

// The digit of a character (half-width or full-width), or -1.
int DigitAt(const std::string& text, size_t i, size_t n) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (n == 1 && b0 >= '0' && b0 <= '9') return b0 - '0';
    if (n == 2 && b0 == 0x82) {
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        // The full-width digits run from 0x824F to 0x8258, so 0x8252 gives 3.
        if (b1 >= 0x4F && b1 <= 0x58) return b1 - 0x4F;
    }
    return -1;
}

// A dash that joins the parts of a house number, in any of the forms an address holds.
bool IsDash(const std::string& text, size_t i, size_t n) {
    if (n == 1) return text[i] == '-';
    if (n != 2 || static_cast<unsigned char>(text[i]) != 0x81) return false;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    return b1 == 0x7C || b1 == 0x5B || b1 == 0x5C || b1 == 0x5D;
}

bool IsSpace(const std::string& text, size_t i, size_t n) {
    return (n == 1 && text[i] == ' ') || (n == 2 && static_cast<unsigned char>(text[i]) == 0x81 &&
                                          static_cast<unsigned char>(text[i + 1]) == 0x40);
}

}  // namespace

void CMyAddressText::ConvertDigits(std::string& text, int mode) {
    if (mode == 0) return;
    static const char8_t* const kKanji[10] = {u8"〇", u8"一", u8"二", u8"三", u8"四",
                                              u8"五", u8"六", u8"七", u8"八", u8"九"};
    auto kanji = [](int d) { return Sjis(kKanji[d]); };
    std::string out;
    out.reserve(text.size());
    // True only when the character directly before the run is a dash; a space between them clears
    // it.
    bool afterDash = false;
    for (size_t i = 0; i < text.size();) {
        size_t n = CharLength(text.data() + i, text.size() - i);
        if (DigitAt(text, i, n) < 0) {
            afterDash = IsDash(text, i, n);
            out.append(text, i, n);
            i += n;
            continue;
        }
        std::vector<int> digits;
        size_t j = i;
        for (; j < text.size(); j += n) {
            n = CharLength(text.data() + j, text.size() - j);
            const int d = DigitAt(text, j, n);
            if (d < 0) break;
            digits.push_back(d);
        }
        // A room number: after a dash, with nothing but spaces to the end.
        size_t k = j;
        while (k < text.size()) {
            const size_t m = CharLength(text.data() + k, text.size() - k);
            if (!IsSpace(text, k, m)) break;
            k += m;
        }
        // In "1-12" the 12 is a room and becomes 一二, but in "12-3" the 12 becomes 十二.
        const bool room = afterDash && k >= text.size();
        // The limit of three digits also keeps place within kPlaces below.
        const bool counting =
            mode == 2 && digits.size() < 4 && !room && (digits.size() == 1 || digits[0] != 0);
        if (!counting) {
            for (const int d : digits) out += kanji(d);
        } else {
            const size_t places = digits.size();
            static const char8_t* const kPlaces[3] = {u8"", u8"十", u8"百"};
            // For 105, the 1 at place 2 writes only 百, the 0 writes nothing and the 5 writes 五.
            // For 20 the last 0 is dropped, while a lone 0 gives 〇.
            for (size_t p = 0; p < places; ++p) {
                const int d = digits[p];
                const size_t place = places - 1 - p;
                if (place == 0) {
                    if (d != 0 || places == 1) out += kanji(d);
                } else if (d != 0) {
                    if (d != 1) out += kanji(d);
                    out += Sjis(kPlaces[place]);
                }
            }
        }
        afterDash = false;
        i = j;
    }
    text = out;
}
