// The main window's view condition without the window: the tab part, the kana rows, the detail
// extraction and the print condition.
#include "CMyViewCondition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyRec.h"
#include "TestEnv.h"

namespace {

using View = CMyViewCondition;

// Two categories make four tabs: 0 takes every recipient, 1 and 2 one category each, and 3 the
// senders. The apostrophe in the second name shows whether the condition doubles quotes.
View WithTabs() {
    View v;
    v.SetTabs({SJ(u8"東京"), SJ(u8"O'Hara")});
    return v;
}

// The sender tab comes right after the categories, so with two of them it is 2 + 1 = 3. The print
// condition is the tab's own condition with 印字区分='1' put in front. An index past the sender tab
// falls back to tab 0, and SenderTab() must then be false.
TEST(ViewCondition, EachTabGivesItsConditionAndItsPrintCondition) {
    const struct {
        int tab;
        const char8_t* condition;
        const char8_t* print;
    } cases[] = {
        {0, u8"宛名区分='0' ", u8"印字区分='1' and 宛名区分='0' "},
        {1, u8"宛名区分='0' and 大分類='東京' ",
         u8"印字区分='1' and 宛名区分='0' and 大分類='東京' "},
        {2, u8"宛名区分='0' and 大分類='O''Hara' ",
         u8"印字区分='1' and 宛名区分='0' and 大分類='O''Hara' "},
        {3, u8"宛名区分='1' ", u8"印字区分='1' and 宛名区分='1' "},
        {4, u8"宛名区分='0' ", u8"印字区分='1' and 宛名区分='0' "},  // no such tab: the first
    };
    for (const auto& c : cases) {
        View v = WithTabs();
        v.SelectTab(c.tab);
        EXPECT_EQ(U8(v.Condition()), Utf8(c.condition)) << c.tab;
        EXPECT_EQ(U8(v.PrintCondition()), Utf8(c.print)) << c.tab;
        EXPECT_EQ(v.SenderTab(), c.tab == 3) << c.tab;
    }
}

TEST(ViewCondition, TheExtractionFollowsTheTabInBothConditionsAndATabChangeEmptiesIt) {
    View v = WithTabs();
    v.SelectTab(1);
    ASSERT_EQ(v.Extract(SJ(u8"名前"), SJ(u8"山"), View::kContains, false, false), 0);
    v.SelectKanaRow(2);  // replaces the text, keeps the count
    // The tab part ends with a space and the extraction begins with one, so two spaces stand
    // before the kana clause.
    EXPECT_EQ(U8(v.Condition()),
              Utf8(u8"宛名区分='0' and 大分類='東京'  and カナ>='ｶ' and カナ<'ｻ'"));
    EXPECT_EQ(
        U8(v.PrintCondition()),
        Utf8(u8"印字区分='1' and 宛名区分='0' and 大分類='東京'  and カナ>='ｶ' and カナ<'ｻ'"));
    EXPECT_EQ(v.ExtractionCount(), 1);
    v.SetTabs({SJ(u8"大阪")});  // new categories select the first tab; the extraction stays
    EXPECT_EQ(v.Tab(), 0);
    EXPECT_FALSE(v.Extraction().empty());
    // One category is left, so index 2, a category tab before, is now the sender tab (1 + 1).
    // Selecting it drops the extraction that SetTabs had kept.
    v.SelectTab(2);
    EXPECT_TRUE(v.SenderTab());
    EXPECT_TRUE(v.Extraction().empty());
    EXPECT_EQ(v.ExtractionCount(), 0);
}

// Each range runs from the first kana of its row up to, but not including, the first kana of the
// next. Row 10 has no next row, so it closes with <= 'ﾝ'. Tags 0 and 11 lie outside the rows and
// give no condition at all.
TEST(ViewCondition, KanaRangesOfTheTenRows) {
    const char8_t* const expected[] = {
        u8"",
        u8" and カナ>='ｱ' and カナ<'ｶ'",
        u8" and カナ>='ｶ' and カナ<'ｻ'",
        u8" and カナ>='ｻ' and カナ<'ﾀ'",
        u8" and カナ>='ﾀ' and カナ<'ﾅ'",
        u8" and カナ>='ﾅ' and カナ<'ﾊ'",
        u8" and カナ>='ﾊ' and カナ<'ﾏ'",
        u8" and カナ>='ﾏ' and カナ<'ﾔ'",
        u8" and カナ>='ﾔ' and カナ<'ﾗ'",
        u8" and カナ>='ﾗ' and カナ<'ﾜ'",
        u8" and カナ>='ﾜ' and カナ<='ﾝ'",
        u8"",
    };
    for (int tag = 0; tag <= 11; ++tag) {
        EXPECT_EQ(U8(View::KanaRange(tag)), Utf8(expected[tag])) << tag;
        View v;
        v.SelectKanaRow(tag);
        // A new view is used for each tag, so the stored extraction can only come from this one
        // selection.
        EXPECT_EQ(v.Extraction(), View::KanaRange(tag)) << tag;
    }
}

// The kind of match is expressed by where the asterisks stand, and matchCase turns = into ==. A
// quote in the searched text is doubled, so O'Brien becomes 'O''Brien' and cannot end the literal
// early.
TEST(ViewCondition, ExtractionClauses) {
    const struct {
        View::MatchKind kind;
        bool matchCase;
        const char8_t* extraction;
    } cases[] = {
        {View::kExact, false, u8" and 名前= 'O''Brien'"},
        {View::kStartsWith, false, u8" and 名前= 'O''Brien*'"},
        {View::kEndsWith, false, u8" and 名前= '*O''Brien'"},
        {View::kContains, false, u8" and 名前= '*O''Brien*'"},
        {View::kContains, true, u8" and 名前=='*O''Brien*'"},
    };
    for (const auto& c : cases) {
        View v;
        ASSERT_EQ(v.Extract(SJ(u8"名前"), "O'Brien", c.kind, c.matchCase, false), 0);
        EXPECT_EQ(U8(v.Extraction()), Utf8(c.extraction)) << c.kind << c.matchCase;
        EXPECT_EQ(v.ExtractionCount(), 1);
    }
}

TEST(ViewCondition, EveryFieldOrsTheTwentySearchFieldsAndKeepsTheCount) {
    View v;
    ASSERT_EQ(v.Extract(SJ(u8"名前"), "a", View::kExact, false, false), 0);
    // An empty field name searches every field. The last argument is false, so this replaces the
    // extraction on 名前 and the count stays 1 instead of rising to 2.
    ASSERT_EQ(v.Extract("", SJ(u8"山"), View::kStartsWith, false, false), 0);
    const std::string text = U8(v.Extraction());
    EXPECT_EQ(text.rfind(Utf8(u8" and (名前= '山*' or カナ= '山*' or "), 0), 0u) << text;
    EXPECT_NE(text.find(Utf8(u8" or 登録日= '山*')")), std::string::npos) << text;
    // The clauses are joined by " or ", so n fields give n - 1 joins. The parentheses checked
    // above keep the alternatives together when the tab condition is put in front with "and".
    size_t ors = 0;
    for (size_t at = text.find(" or "); at != std::string::npos; at = text.find(" or ", at + 1))
        ++ors;
    EXPECT_EQ(ors, AddressBookSearchFields().size() - 1);
    EXPECT_EQ(v.ExtractionCount(), 1);
}

TEST(ViewCondition, AddedExtractionsStopAtThreeAndNeverOverEveryField) {
    View v;
    ASSERT_EQ(v.Extract(SJ(u8"名前"), "a", View::kExact, false, false), 0);
    // With the last argument true the clause is appended: the first extraction counts 1 and the
    // two added ones bring it to 3, the limit.
    ASSERT_EQ(v.Extract(SJ(u8"カナ"), "b", View::kExact, false, true), 0);
    ASSERT_EQ(v.Extract(SJ(u8"敬称"), "c", View::kExact, true, true), 0);
    EXPECT_EQ(U8(v.Extraction()), Utf8(u8" and 名前= 'a' and カナ= 'b' and 敬称=='c'"));
    EXPECT_EQ(v.ExtractionCount(), 3);
    const std::string before = v.Extraction();
    // A fourth clause is refused, and neither the text nor the count may change.
    EXPECT_EQ(v.Extract(SJ(u8"性別"), "d", View::kExact, false, true), View::kTooManyAdds);
    EXPECT_EQ(v.Extraction(), before);
    EXPECT_EQ(v.ExtractionCount(), 3);
    // Emptied first, so that the next refusal comes from the empty field name and not from the
    // limit of three.
    v.ClearExtraction();
    EXPECT_EQ(v.Extract("", "d", View::kExact, false, true), View::kAddOverAllFields);
    EXPECT_TRUE(v.Extraction().empty());
    EXPECT_EQ(v.ExtractionCount(), 0);
}

// The kana rows of readings however they are written: the jump keys of the main window find a
// reading exactly where the kana buttons list it.
TEST(ViewCondition, KanaRowOfAReadingInAnyKanaForm) {
    // Hiragana, full-width and half-width katakana, small and voiced kana all fall into the row of
    // their plain kana. ﾝ alone belongs to row 10, but ﾝｺﾞ gives 0: it sorts after ﾝ, and the
    // range of row 10 ends at <= 'ﾝ'. Kanji, Latin letters, a lone ｰ and an empty reading have no
    // row.
    const struct {
        const char8_t* reading;
        int row;
    } cases[] = {
        {u8"ｱｵｷ", 1},    {u8"あおき", 1},   {u8"アオキ", 1},   {u8"ｧｲ", 1},    {u8"ぁい", 1},
        {u8"ｶﾄｳ", 2},    {u8"かとう", 2},   {u8"ガトウ", 2},   {u8"ｺﾊﾞﾔｼ", 2}, {u8"さとう", 3},
        {u8"ソノ", 3},   {u8"たなか", 4},   {u8"ノノムラ", 5}, {u8"ぱく", 6},  {u8"もり", 7},
        {u8"よしだ", 8}, {u8"ロッカク", 9}, {u8"わだ", 10},    {u8"ｦｶﾞﾜ", 10}, {u8"をがわ", 10},
        {u8"ん", 10},    {u8"ﾝ", 10},       {u8"ﾝｺﾞ", 0},      {u8"", 0},      {u8"yamada", 0},
        {u8"山田", 0},   {u8"ｰ", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(View::KanaRowOf(SJ(c.reading)), c.row) << Utf8(c.reading);
    }
}

// Runs the same readings through the real filter, so KanaRowOf and the KanaRange conditions cannot
// drift apart.
TEST(ViewCondition, KanaRowOfAgreesWithTheRecordSetsKanaConditions) {
    const char8_t* const readings[] = {u8"あおき", u8"ｱｲｶﾜ", u8"ｵｵﾀ",    u8"カトウ", u8"ｷﾑﾗ",
                                       u8"ざいつ", u8"ﾀﾅｶ",  u8"なかの", u8"ﾊﾞﾊﾞ",   u8"まつ",
                                       u8"ヤマダ", u8"りん", u8"ﾜﾀﾅﾍﾞ",  u8"を",     u8"ﾝ",
                                       u8"ﾝｺﾞ",    u8"abc",  u8"",       u8"亜",     u8"ー"};
    CMyDB db;
    ASSERT_EQ(SetAddressBookFields(db), 0);
    for (const char8_t* r : readings) {
        // Records are written in the order of the array, so record i holds readings[i]. The checks
        // below rely on this.
        db.NewRecord();
        db.SetValueByName(SJ(u8"カナ"), SJ(r));
        ASSERT_EQ(db.WriteRecord(), 0);
    }
    CMyRec rec;
    rec.Bind(&db);
    const int field = db.FieldIndex(SJ(u8"カナ"));
    for (int tag = 1; tag <= View::kKanaRows; ++tag) {
        ASSERT_EQ(rec.SetFilter(View::KanaRange(tag).substr(5)), 0) << tag;  // without " and "
        std::vector<bool> selected(std::size(readings), false);
        // A row of the filtered set is not a record number; RecordAt translates it before the
        // record is flagged.
        for (int row = 0; row < rec.Count(); ++row) selected[rec.RecordAt(row)] = true;
        for (size_t i = 0; i < std::size(readings); ++i) {
            const std::string reading = SJ(readings[i]);
            // This compares both ways: a reading must be selected under its own tag and under no
            // other. One with row 0, such as ﾝｺﾞ or abc, must be missing from all ten.
            EXPECT_EQ(View::KanaRowOf(reading) == tag, selected[i]) << tag << Utf8(readings[i]);
            // The row worked out from the table's sort key must equal the one worked out from the
            // raw reading.
            EXPECT_EQ(View::KanaRowOfKey(db.SortKey(field, static_cast<int>(i))),
                      View::KanaRowOf(reading));
        }
    }
}

}  // namespace
