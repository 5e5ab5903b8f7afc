// The IBM extension rows of code page 932 (FA 40 - FC 4B), which mail programs reading
// ISO-2022-JP do not know, and their equivalents that they do: JIS X 0208, the NEC row 13
// (87 xx) and the NEC-selected IBM rows (ED 40 - EE FC, rows 89-92 in JIS). Windows' own
// encoder (and ICU's windows-31j) writes the IBM rows, so 髙 arrives as FB FC and 﨑 as FA B1.
#pragma once

#include <cstdint>

// The equivalent of an IBM extension code (lead FA-FC), or 0 for any other code.
uint16_t NecEquivalent(uint16_t sjis);
// The user-defined area F0 40 - F9 FC: characters of one machine only, with no place in any
// mail character set.
inline bool IsUserDefinedLead(unsigned char lead) {
    return lead >= 0xF0 && lead <= 0xF9;
}
