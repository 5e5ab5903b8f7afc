/*
 * Finds JIS X 0208 codes through a table that is filled at the first question by converting every
 * double-byte code to UTF-8 and back. The text check and the rewriting both step through a string
 * by whole characters and look each pair up there.
 */
#include "JisX0208.h"

#include <vector>

#include "Sjis.h"

namespace {

bool IsJisLead(unsigned lead) {
    return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x88 && lead <= 0x9F) ||
           (lead >= 0xE0 && lead <= 0xEA);
}

// Asked of code page 932 itself once: a character's way to Unicode and back names the code
// the table prefers for it, which is the JIS X 0208 one wherever the character has one.
const std::vector<uint16_t>& Codes() {
    static const std::vector<uint16_t> table = [] {
        // One entry for each 16-bit value, so a lookup needs no range check; 0 stands for no
        // equivalent.
        std::vector<uint16_t> codes(65536, 0);
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                if (FindNonSjis(pair) != std::string::npos) continue;
                std::string back;
                if (!FromUtf8(ToUtf8(pair), back) || back.size() != 2) continue;
                const unsigned b0 = static_cast<unsigned char>(back[0]);
                const unsigned b1 = static_cast<unsigned char>(back[1]);
                // For 87 90 the way back gives 81 E0, whose lead is in range, so entry 0x8790
                // holds 0x81E0. A character that comes back with a lead such as 87 keeps 0.
                if (IsJisLead(b0)) codes[lead << 8 | trail] = static_cast<uint16_t>(b0 << 8 | b1);
            }
        }
        return codes;
    }();
    return table;
}

}  // namespace

uint16_t JisX0208Code(uint16_t sjis) {
    return Codes()[sjis];
}

bool IsJisX0208Text(std::string_view sjis) {
    for (size_t i = 0; i < sjis.size();) {
        const unsigned char c = static_cast<unsigned char>(sjis[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Half-width katakana are single bytes from 0x80 up and fail here, as does a lead byte cut
        // off from its trail.
        if (!IsLeadByte(c) || i + 1 >= sjis.size()) return false;
        if (JisX0208Code(static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(sjis[i + 1]))) ==
            0)
            return false;
        i += 2;
    }
    return true;
}

std::string WithJisX0208Codes(std::string_view sjis) {
    std::string out(sjis);
    for (size_t i = 0; i < out.size();) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (!IsLeadByte(c) || i + 1 >= out.size()) {
            ++i;
            continue;
        }
        const uint16_t code =
            JisX0208Code(static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(out[i + 1])));
        if (code != 0) {
            // Two bytes replace two, so the length and all positions in the text stay the same.
            out[i] = static_cast<char>(code >> 8);
            out[i + 1] = static_cast<char>(code & 0xFF);
        }
        i += 2;
    }
    return out;
}
