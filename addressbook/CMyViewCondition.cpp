/*
 * Builds the record-set condition of the view from two pieces of state, the selected tab and the
 * extraction text. TabPart turns the tab into its clause, and Condition and PrintCondition both
 * append the same extraction_ to it, so they differ only in the print mark. A non-empty
 * extraction_ starts with " and ", which lets it be joined on without further checks. The kana
 * functions work from one table of bounds, both for writing a range and for finding the row of a
 * reading.
 */
#include "CMyViewCondition.h"

#include <cstring>
#include <utility>

#include "AddressBookFields.h"
#include "CMyCondition.h"
#include "Collation.h"
#include "Sjis.h"

namespace {

// Lower bounds of the kana rows (half-width katakana); the last row includes ﾝ itself.
const char8_t* const kKanaBounds[CMyViewCondition::kKanaRows + 1] = {
    u8"ｱ", u8"ｶ", u8"ｻ", u8"ﾀ", u8"ﾅ", u8"ﾊ", u8"ﾏ", u8"ﾔ", u8"ﾗ", u8"ﾜ", u8"ﾝ"};

// The collation keys of the bounds, in order.
const std::vector<std::string>& BoundKeys() {
    // Built on first use and kept, so sorting a reading into its row collates only the reading.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> v;
        for (const char8_t* b : kKanaBounds) {
            const std::string text = Sjis(b);
            std::string key;
            AppendSortKey(key, text.data(), text.size(), true);
            v.push_back(key);
        }
        return v;
    }();
    return keys;
}

}  // namespace

void CMyViewCondition::SetTabs(std::vector<std::string> captions) {
    captions_ = std::move(captions);
    tab_ = 0;
}

void CMyViewCondition::SelectTab(int index) {
    tab_ = index >= 0 && index < TabCount() ? index : 0;
    ClearExtraction();
}

std::string CMyViewCondition::TabPart() const {
    if (SenderTab()) return "and " + FieldIs(BookField::kSender, "1") + " ";
    std::string text = "and " + FieldIs(BookField::kSender, "0") + " ";
    // Tab 0 adds no category. With two captions TabCount is 4: tabs 1 and 2 read captions_[0] and
    // captions_[1], and tab 3 has already returned as the sender tab.
    if (tab_ > 0)
        text += "and " + FieldIs(BookField::kMajor, captions_[static_cast<size_t>(tab_ - 1)]) + " ";
    return text;
}

std::string CMyViewCondition::Condition() const {
    // The tab part begins with "and " for the print condition; the view starts with its field.
    return TabPart().substr(4) + extraction_;
}

std::string CMyViewCondition::PrintCondition() const {
    return FieldIs(BookField::kPrint, "1") + " " + TabPart() + extraction_;
}

void CMyViewCondition::ClearExtraction() {
    extraction_.clear();
    extractionCount_ = 0;
}

void CMyViewCondition::SelectKanaRow(int tag) {
    extraction_ = KanaRange(tag);
}

std::string CMyViewCondition::KanaRange(int tag) {
    if (tag < 1 || tag > kKanaRows) return {};
    const std::string& kana = FieldName(BookField::kKana);
    // Each row ends just before the next row's first kana, so neighbouring ranges share no
    // reading; only the last row includes its upper bound.
    return " and " + kana + ">='" + Sjis(kKanaBounds[tag - 1]) + "' and " + kana +
           (tag == kKanaRows ? "<='" : "<'") + Sjis(kKanaBounds[tag]) + "'";
}

int CMyViewCondition::KanaRowOf(const std::string& reading) {
    std::string key;
    AppendSortKey(key, reading.data(), reading.size(), true);
    return KanaRowOfKey(key.c_str());
}

int CMyViewCondition::KanaRowOfKey(const char* sortKey) {
    // Keys compare bytewise as the texts collate, as the record set's kana conditions compare.
    const std::vector<std::string>& bounds = BoundKeys();
    auto compare = [&](int bound) { return std::strcmp(sortKey, bounds[bound].c_str()); };
    if (compare(0) < 0 || compare(kKanaRows) > 0) return 0;
    // The first upper bound above the key names the row: ｲｼﾀﾞ lies past ｱ but before ｶ, giving 1.
    // ﾜﾀﾞ is below none of the bounds tried and falls through to 10.
    for (int row = 1; row < kKanaRows; ++row) {
        if (compare(row) < 0) return row;
    }
    return kKanaRows;
}

int CMyViewCondition::Extract(const std::string& field, const std::string& value, MatchKind kind,
                              bool matchCase, bool add, const std::vector<std::string>& allFields) {
    const bool all = field.empty();
    // Both refusals come before extraction_ is touched, so the view stays as it was.
    if (add) {
        if (extractionCount_ >= kMaxExtractions) return kTooManyAdds;
        if (all) return kAddOverAllFields;
    }
    auto clause = [&](const std::string& name) {
        return CMyCondition::Clause(name, value, static_cast<CMyCondition::Match>(kind), matchCase);
    };
    if (all) {
        extraction_ =
            " and " + CMyCondition::AnyClause(allFields, value,
                                              static_cast<CMyCondition::Match>(kind), matchCase);
    } else if (add) {
        // Appends to whatever is there, a kana range included, so the new clause narrows the rows
        // already shown.
        extraction_ += " and " + clause(field);
        ++extractionCount_;
    } else {
        extraction_ = " and " + clause(field);
        extractionCount_ = 1;
    }
    return kExtracted;
}

void CMyViewCondition::ExtractCondition(const std::string& condition) {
    extraction_ = condition.empty() ? std::string() : " and " + condition;
    extractionCount_ = condition.empty() ? 0 : 1;
}
