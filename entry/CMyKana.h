// CMyKana: the kana rules of the reading field. The address book keeps readings in half-width
// katakana, which is what the kana index and the sort compare; a Linux input method cannot be
// put into a half-width katakana mode, so what the user types there (hiragana, full-width
// katakana) is turned into that form.
//
// What a caller may rely on: every function takes and returns Shift-JIS texts, steps over
// double-byte characters whole and never splits one.
#pragma once

#include <string>

class CMyKana {
  public:
    // Hiragana and full-width katakana become half-width katakana (voiced sounds with ﾞ or ﾟ);
    // ー ・ ゛ ゜ and the full-width space become ｰ ･ ﾞ ﾟ and a space. Kana without a half-width
    // form take the nearest one: ヵ ヶ ヮ ヰ ヱ (and ゎ ゐ ゑ) become ｶ ｹ ﾜ ｲ ｴ. Every other
    // character stays as it is.
    static std::string ToHalfWidth(const std::string& text);
    // target followed by add, cut to maxBytes without splitting a double-byte character; target
    // unchanged when it already holds maxBytes or more. maxBytes 0 or less: no limit.
    static std::string AppendWithinLimit(const std::string& target, const std::string& add,
                                         int maxBytes);
    // Romaji (ASCII letters, either case) as the input method turns it into hiragana when it
    // converts: the syllables of the usual tables, a doubled consonant as っ, "nn", "n'", an n
    // before a consonant and a final n as ん. False, with out unspecified, when a letter is
    // left that makes no syllable (a consonant still waiting for its vowel).
    static bool RomajiToHiragana(const std::string& romaji, std::string& out);
};
