// CMyViewCondition: the condition of the main window's view of the book, without the window.
// Three things narrow the view and combine into one condition of the record-set language: the
// index tab (all recipients, a major category, or the senders), the kana index and the detail
// extraction. This object holds the tab captions, the selected tab and the extraction text
// with its count, and builds the view condition and the print condition from them; the main
// window owns one and feeds it from its controls.
//
// What a caller may rely on:
// - Tabs are numbered as the window shows them: 0 "[宛先（全て）]", 1 .. n the categories of
//   SetTabs in order, n + 1 "[差出人]" (the senders).
// - Every value placed inside quotes (a tab's caption, an extracted value) is quoted by
//   CMyCondition (its single quotes doubled), so it stands for itself.
// - The kana rows compare readings through the record set's ordering comparison
//   (CompareTextIgnoreCase), so KanaRowOf puts a reading in exactly the row whose kana
//   condition selects it, whether it is written in half-width katakana, full-width katakana
//   or hiragana.
// - Texts are Shift-JIS; nothing here shows a message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "AddressBookFields.h"

class CMyViewCondition {
  public:
    // The kinds of the detail extraction, in the order of cbo_SelKind (the matches of
    // CMyCondition::Clause, by the same numbers).
    enum MatchKind { kExact = 0, kStartsWith = 1, kEndsWith = 2, kContains = 3 };

    // Results of Extract.
    static constexpr int kExtracted = 0;
    static constexpr int kTooManyAdds = 1;       // "追加抽出は３回までです。…"
    static constexpr int kAddOverAllFields = 2;  // "全項目での追加抽出は出来ません。"
    static constexpr int kMaxExtractions = 3;
    // Bytes of a value typed for the detail extraction (txt_SelText): with its two "*" it
    // stays within the 52 bytes of a condition's text.
    static constexpr int kMaxValueBytes = 30;

    static constexpr int kKanaRows = 10;

    // The major categories as tabs 1 .. n; selects tab 0. The extraction stays.
    void SetTabs(std::vector<std::string> captions);
    const std::vector<std::string>& TabCaptions() const { return captions_; }
    int TabCount() const { return static_cast<int>(captions_.size()) + 2; }
    // Selects a tab (numbers outside 0 .. TabCount() - 1 select tab 0) and empties the
    // extraction, as choosing a tab does.
    void SelectTab(int index);
    int Tab() const { return tab_; }
    bool SenderTab() const { return tab_ == TabCount() - 1; }

    // "宛名区分='0' " (+ "and 大分類='caption' " on a category tab) or "宛名区分='1' " on the
    // senders tab, followed by the extraction text.
    std::string Condition() const;
    // The marked records of exactly the records the view shows: "印字区分='1' " followed by
    // "and 宛名区分=…" as in Condition, then the extraction text.
    std::string PrintCondition() const;

    // The extraction text (empty when nothing is extracted) and how many detail extractions
    // it holds (0 to 3).
    const std::string& Extraction() const { return extraction_; }
    int ExtractionCount() const { return extractionCount_; }
    // Empties the extraction text and the count.
    void ClearExtraction();

    // Kana index button tag 1 .. 10 replaces the extraction text with the row's range; any
    // other tag ("全て") empties it. The count stays.
    void SelectKanaRow(int tag);
    // The range of row tag 1 .. 10: " and カナ>='ｱ' and カナ<'ｶ'" … " and カナ>='ﾜ' and
    // カナ<='ﾝ'"; empty for other tags.
    static std::string KanaRange(int tag);
    // The row 1 .. 10 whose range holds reading, or 0 when none does.
    static int KanaRowOf(const std::string& reading);
    // The same for the collation key of a reading (AppendSortKey, case ignored; CMyDB's
    // SortKey of a stored value), without collating again.
    static int KanaRowOfKey(const char* sortKey);

    // One detail extraction of value in field (empty field: every field of allFields, joined
    // by " or "; a book that holds 連名 passes BookSearchFields). The pattern is value with "*"
    // before it for kEndsWith and kContains and after it for kStartsWith and kContains; matchCase
    // compares with "==" (respecting case) in place of "=". With add, the clause is appended and
    // the count goes up; without, it replaces the extraction (count 1; the every-field form leaves
    // the count as it is). kTooManyAdds or kAddOverAllFields change nothing.
    int Extract(const std::string& field, const std::string& value, MatchKind kind, bool matchCase,
                bool add, const std::vector<std::string>& allFields = AddressBookSearchFields());

    // Replaces the extraction with one whole condition (a ready view); count 1.
    void ExtractCondition(const std::string& condition);

  private:
    std::string TabPart() const;

    std::vector<std::string> captions_;
    int tab_ = 0;
    std::string extraction_;
    int extractionCount_ = 0;
};
