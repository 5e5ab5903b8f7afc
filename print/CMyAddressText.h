// CMyAddressText: how the lines of an address are written on a card, whatever draws them: the
// layout's own dash for "－" (vertical items), and house numbers in kanji numerals. Texts are
// Shift-JIS; a trail byte is never taken for a character of its own.
#pragma once

#include <cstdint>
#include <string>

class CMyAddressText {
  public:
    // Every "－" becomes hyphen (a Shift-JIS code); 0 leaves the text alone.
    static void ReplaceHyphens(std::string& text, uint16_t hyphen);
    // Digits, full-width or half-width, become kanji numerals. mode 0 leaves text alone; 2
    // writes numbers in the counting form (10 → 十, 12 → 十二, 105 → 百五, 0 → 〇), except
    // numbers of four digits or more, numbers with a leading zero and a room number after a
    // dash at the end, which stay digit by digit as every other mode writes them (10 → 一〇).
    static void ConvertDigits(std::string& text, int mode);
};
