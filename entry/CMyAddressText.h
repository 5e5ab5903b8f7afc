// CMyAddressText: the address rules of the entry form's postal lookup ("検索"): where the house
// number of an address begins, whether an address already begins with a town, and what the
// lookup does with the address lines once a postal code has been found.
//
// What a caller may rely on: Shift-JIS texts in and out, double-byte characters stepped over
// whole; nothing here shows a message or touches a window.
#pragma once

#include <string>

class CMyAddressText {
  public:
    // The house-number part of an address: from the run of full-width digits, the first
    // kanji numeral or the first full-width digit (in that preference) where the number
    // begins, or from the first single-byte character; empty when none of them occurs.
    // 千代田１－２ → １－２, 霞が関三丁目２ → 三丁目２, 本町2-5 → 2-5.
    static std::string NumberPartOf(const std::string& address);
    // 0 when a and b are the same text, reading ヶ as ケ and ッ as ツ; otherwise the sign of
    // the first differing byte. A single-byte character never equals a double-byte one.
    static int SameAddress(const std::string& a, const std::string& b);

    // What "検索" does with a found code's address text ("prefecture town").
    struct LookupPlan {
        enum Action { OpenBrowser, SetLine1, AskLine1 };
        Action action = OpenBrowser;
        // The prefecture of the text when it has one within its first 14 bytes, else empty.
        std::string prefecture;
        // SetLine1 / AskLine1: the new address line 1.
        std::string line1;
    };
    static LookupPlan PlanLookup(const std::string& addressText, const std::string& line1,
                                 const std::string& line2);
};
