#include "CMyAddressText.h"

#include <cstring>

#include "Sjis.h"

namespace {

// compare finds no match when i equals text.size() but throws beyond it. The lookups at i + 2 in
// NumberPartOf stay in range because a two-byte character has just been measured at i.
bool IsChar(const std::string& text, size_t i, const char8_t* utf8) {
    static thread_local std::string probe;
    probe = Sjis(utf8);
    return text.compare(i, probe.size(), probe) == 0;
}

bool IsFullDigit(const std::string& text, size_t i) {
    // ０ to ９ are 0x824F to 0x8258.
    return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0x82 &&
           static_cast<unsigned char>(text[i + 1]) >= 0x4F &&
           static_cast<unsigned char>(text[i + 1]) <= 0x58;
}

bool IsKanjiNumeral(const std::string& text, size_t i) {
    static const char8_t* const numerals[] = {u8"〇", u8"一", u8"二", u8"三", u8"四",
                                              u8"五", u8"六", u8"七", u8"八", u8"九"};
    for (const char8_t* n : numerals) {
        if (IsChar(text, i, n)) return true;
    }
    return false;
}

// ヶ reads as ケ and ッ as ツ; other characters as they are (lead byte << 8 | trail byte).
unsigned Folded(unsigned c) {
    if (c == 0x8396) return 0x8350;  // ヶ → ケ
    if (c == 0x8362) return 0x8363;  // ッ → ツ
    return c;
}

}  // namespace

// Scans the leading double-byte characters and keeps three candidate positions. runStart and
// firstKanji are dropped when an ordinary character follows, since the numeral then belonged to a
// name; firstDigit is kept as a last resort. In 三田１－２ the 三 at byte 0 is forgotten at 田, １ at byte
// 4 starts a run and － ends the scan, giving １－２.
std::string CMyAddressText::NumberPartOf(const std::string& address) {
    const size_t none = std::string::npos;
    size_t runStart = none, firstKanji = none, firstDigit = none;
    size_t i = 0;
    while (i < address.size() && CharLength(address.data() + i, address.size() - i) == 2) {
        if (IsFullDigit(address, i)) {
            if (runStart == none) runStart = i;
            if (firstDigit == none) firstDigit = i;
        } else if (IsKanjiNumeral(address, i)) {
            if (firstKanji == none) firstKanji = i;
        } else if ((IsChar(address, i, u8"丁") && IsChar(address, i + 2, u8"目")) ||
                   (IsChar(address, i, u8"番") && IsChar(address, i + 2, u8"地")) ||
                   IsChar(address, i, u8"号") || IsChar(address, i, u8"階") ||
                   IsChar(address, i, u8"の")) {
            // These characters end the scan only after a numeral; the の of 井の頭 is simply passed
            // over.
            if (runStart != none || firstKanji != none) break;
        } else if (IsChar(address, i, u8"丁") || IsChar(address, i, u8"番")) {
            // a 丁 or 番 that opens no number ending leaves the positions alone
        } else if (IsChar(address, i, u8"－") || IsChar(address, i, u8"ー") ||
                   IsChar(address, i, u8"　")) {
            if (runStart != none || firstKanji != none || firstDigit != none) break;
        } else {
            runStart = none;
            firstKanji = none;
        }
        i += 2;
    }
    // With no candidate, i is the first single-byte character or the end of the address, where
    // substr gives an empty text.
    size_t from = i;
    if (runStart != none) {
        from = runStart;
    } else if (firstKanji != none) {
        from = firstKanji;
    } else if (firstDigit != none) {
        from = firstDigit;
    }
    return address.substr(from);
}

int CMyAddressText::SameAddress(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const size_t na = CharLength(a.data() + i, a.size() - i);
        const size_t nb = CharLength(b.data() + j, b.size() - j);
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (na == 2 && nb == 2) {
            const unsigned wa = Folded(ca << 8 | static_cast<unsigned char>(a[i + 1]));
            const unsigned wb = Folded(cb << 8 | static_cast<unsigned char>(b[j + 1]));
            if (wa != wb) return wa < wb ? -1 : 1;
        } else if (ca != cb) {
            return ca < cb ? -1 : 1;
        } else if (na != nb) {
            // same first byte, one of them a lone lead byte at the end
            return na < nb ? -1 : 1;
        }
        i += na;
        j += nb;
    }
    // One text ran out while all before was equal, so the shorter sorts first: 千代 against 千代田
    // gives -1.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

CMyAddressText::LookupPlan CMyAddressText::PlanLookup(const std::string& addressText,
                                                      const std::string& line1,
                                                      const std::string& line2) {
    LookupPlan plan;
    std::string town = addressText;
    const size_t space = addressText.find(' ');
    // In "東京都 千代田区" the space is at byte 6, so the prefecture is 東京都 and the town 千代田区. A space at
    // byte 14 or later splits nothing and the whole text counts as the town.
    if (space != std::string::npos && space < 14) {
        plan.prefecture = addressText.substr(0, space);
        town = addressText.substr(space + 1);
    }

    std::string cutTown = town;
    std::string bracketPart;  // put back after the comparison
    if (!line1.empty()) {
        static const std::string open = Sjis(u8"（");
        // Stepping by whole characters keeps the bracket from matching across the trail byte of
        // one character and the lead byte of the next.
        for (size_t i = 0; i < town.size(); i += CharLength(town.data() + i, town.size() - i)) {
            if (town.compare(i, open.size(), open) != 0) continue;
            cutTown = town.substr(0, i);
            const size_t after = i + open.size();
            if (!IsFullDigit(town, after)) bracketPart = town.substr(i);
            break;
        }
    }

    const std::string joined = (line1 + line2).substr(0, cutTown.size());
    if (SameAddress(joined, cutTown) == 0) return plan;  // already begins with the town

    if (line1.empty()) {
        plan.action = LookupPlan::SetLine1;
        plan.line1 = town;
    } else {
        plan.action = LookupPlan::AskLine1;
        plan.line1 = cutTown + bracketPart + NumberPartOf(line1);
    }
    return plan;
}
