// CMyKana: the program's kana conversions, in one place. The address book keeps readings in
// half-width katakana, which is what the kana index and the sort compare; a Linux input method
// cannot be put into a half-width katakana mode, so what the user types there (hiragana,
// full-width katakana) is turned into that form. A mail carries no half-width kana, so the
// mail widens them again; the address browser narrows its lists by the kana row of a reading.
//
// What a caller may rely on: every function takes and returns Shift-JIS texts, steps over
// double-byte characters whole and never splits one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CMyKana {
  public:
    // Hiragana and full-width katakana become half-width katakana (voiced sounds with ﾞ or ﾟ);
    // ー ・ ゛ ゜ and the full-width space become ｰ ･ ﾞ ﾟ and a space. Kana without a half-width
    // form take the nearest one: ヵ ヶ ヮ ヰ ヱ (and ゎ ゐ ゑ) become ｶ ｹ ﾜ ｲ ｴ. Every other
    // character stays as it is.
    static std::string ToHalfWidth(const std::string& text);
    // Half-width katakana 0xA6-0xDF widened to full-width as a reader expects: a kana and its
    // ﾞ or ﾟ become the voiced or semi-voiced kana where Shift-JIS has one (ﾀﾞ ダ, ﾊﾟ パ,
    // ｳﾞ ヴ), otherwise the kana and ゛ or ゜; ｰ becomes ー. The walk stops once limit or more
    // bytes have been written.
    static std::string ToFullWidth(std::string_view text, size_t limit);
    // Whether a reading's first byte belongs to a kana row: row 0 passes always; rows 1-10
    // are ア カ サ タ ナ ハ マ ヤ ラ ワ over the half-width katakana (ワ takes ﾜ alone, so ｦ
    // and ﾝ pass row 0 only); other rows pass nothing.
    static bool InKanaRow(int kanaRow, const char* reading);
    // Romaji (ASCII letters, either case) as the input method turns it into hiragana when it
    // converts: the syllables of the usual tables, a doubled consonant as っ, "nn", "n'", an n
    // before a consonant and a final n as ん (the v row as ヴ). False, with out unspecified, when a
    // letter is left that makes no syllable (a consonant still waiting for its vowel).
    static bool RomajiToHiragana(const std::string& romaji, std::string& out);
    // target followed by add, cut to maxBytes without splitting a double-byte character; target
    // unchanged when it already holds maxBytes or more. maxBytes 0 or less: no limit.
    static std::string AppendWithinLimit(const std::string& target, const std::string& add,
                                         int maxBytes);
};
