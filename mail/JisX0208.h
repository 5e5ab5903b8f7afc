// Which characters of code page 932 a mail in ISO-2022-JP (RFC 1468) can carry: JIS X 0208
// alone. Code page 932 adds the NEC row 13 (87 xx), the NEC-selected IBM rows (ED-EE) and the
// IBM rows (FA-FC), which no standard decoder reads in ISO-2022-JP, and holds some JIS X 0208
// characters a second time there (≒ at 87 90 and 81 E0, ￢ at FA 54 and 81 CA).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Shift-JIS code of the same character in JIS X 0208 (rows 81-84, 88-9F, E0-EA), or 0
// when JIS X 0208 has no such character (or the code is not a character of code page 932).
uint16_t JisX0208Code(uint16_t sjis);

// The user-defined area F0 40 - F9 FC: characters of one machine only, with no place in any
// mail character set.
inline bool IsUserDefinedLead(unsigned char lead) {
    return lead >= 0xF0 && lead <= 0xF9;
}

// True when every character of the Shift-JIS text is ASCII or in JIS X 0208 (half-width
// katakana are not: a mail widens them first).
bool IsJisX0208Text(std::string_view sjis);

// The text with every double-byte character that JIS X 0208 holds written with its JIS X
// 0208 code; other characters stay as they are.
std::string WithJisX0208Codes(std::string_view sjis);
