#include "CMyNewYearFields.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AddressBookFields.h"
#include "CMyCondition.h"
#include "CMyDB.h"
#include "CMyRec.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

using R = CMyNewYearRecord;

// A generated book and, beside it, what each contact was given: the conditions are checked
// against this model, never against the stored text.
struct Generated {
    CMyDB db;
    std::vector<std::map<int, unsigned>> marks;  // per record: year -> Mark bits
    std::vector<std::string> kana;
};

void Generate(Generated& g, int count, unsigned seed) {
    SetAddressBookFields(g.db);
    EnsureBookField(g.db, BookField::kNewYearRecord);
    std::mt19937 rng(seed);
    const char* kanas[] = {"\xB1", "\xB6", "\xBB"};  // ｱ ｶ ｻ
    const int record = g.db.FieldIndex(FieldName(BookField::kNewYearRecord));
    const int kana = g.db.FieldIndex(FieldName(BookField::kKana));
    for (int i = 0; i < count; ++i) {
        std::map<int, unsigned> m;
        R r;
        for (int year = 2020; year <= 2029; ++year) {
            const unsigned bits = rng() % 3 == 0 ? 0 : rng() % 16;
            if (bits == 0) continue;
            m[year] = bits;
            r.Set(year, bits, true);
        }
        g.marks.push_back(m);
        g.kana.emplace_back(kanas[rng() % 3]);
        g.db.NewRecord();
        g.db.SetValue(record, r.Text());
        g.db.SetValue(kana, g.kana.back());
        g.db.WriteRecord();
    }
}

bool Has(const std::map<int, unsigned>& m, int year, unsigned mark) {
    auto it = m.find(year);
    return it != m.end() && (it->second & mark) != 0;
}

std::string Cond(const char8_t* text) {
    return Sjis(text);
}

// Every condition selects exactly the contacts the model says, over a book of 400 contacts.
TEST(NewYearFields, ConditionsAgreeWithTheGeneratedModel) {
    Generated g;
    Generate(g, 400, 29);
    using M = std::map<int, unsigned>;
    const struct {
        const char8_t* condition;
        std::function<bool(const M&, const std::string&)> expected;
    } cases[] = {
        {u8"受取2027='1'", [](const M& m, auto&) { return Has(m, 2027, R::kReceived); }},
        {u8"送付2027='0'", [](const M& m, auto&) { return !Has(m, 2027, R::kSent); }},
        {u8"喪中2028= '1'", [](const M& m, auto&) { return Has(m, 2028, R::kMourning); }},
        {u8"寒中2020<>'1'", [](const M& m, auto&) { return !Has(m, 2020, R::kKanchu); }},
        {u8"受取2027='1' and 送付2027='0'",
         [](const M& m, auto&) { return Has(m, 2027, R::kReceived) && !Has(m, 2027, R::kSent); }},
        {u8"送付2026='1' and 送付2027='0'",
         [](const M& m, auto&) { return Has(m, 2026, R::kSent) && !Has(m, 2027, R::kSent); }},
        {u8"喪中2027='1' or 寒中2029='1'",
         [](const M& m, auto&) { return Has(m, 2027, R::kMourning) || Has(m, 2029, R::kKanchu); }},
        {u8"カナ='ｱ' and (受取2025='1' or 送付2025='1' )",
         [](const M& m, const std::string& k) {
             return k == "\xB1" && (Has(m, 2025, R::kReceived) || Has(m, 2025, R::kSent));
         }},
        {u8"受取2027>'0'", [](const M& m, auto&) { return Has(m, 2027, R::kReceived); }},
        {u8"受取2027='*1*'", [](const M& m, auto&) { return Has(m, 2027, R::kReceived); }},
        // A year nobody was given reads 0 for everyone.
        {u8"送付1999='1'", [](const M&, auto&) { return false; }},
    };
    CMyRec rec;
    rec.Bind(&g.db);
    for (const auto& c : cases) {
        const int rc = rec.SetFilter(Cond(c.condition));
        ASSERT_TRUE(rc == 0 || rc == 202) << Utf8(c.condition) << " " << rc;
        std::vector<int> want;
        for (size_t r = 0; r < g.marks.size(); ++r)
            if (c.expected(g.marks[r], g.kana[r])) want.push_back(static_cast<int>(r));
        std::vector<int> got;
        for (int i = 0; i < rec.Count(); ++i) got.push_back(rec.RecordAt(i));
        EXPECT_EQ(got, want) << Utf8(c.condition);
    }
}

// The fields read by name as a list column or a mail placeholder does, also in a book that
// never had a record; names that are not exactly four digits after the word are no field.
TEST(NewYearFields, ReadByNameAndOnlyUnderTheirExactNames) {
    CMyDB db;
    SetAddressBookFields(db);
    db.NewRecord();
    db.WriteRecord();
    EXPECT_STREQ(db.GetValueByName(Cond(u8"受取2027"), 0), "0");
    CMyRec rec;
    rec.Bind(&db);
    EXPECT_EQ(rec.SetFilter(Cond(u8"受取2027='0'")), 0);
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_EQ(db.FieldCount(), kAddressBookFieldCount);

    EnsureBookField(db, BookField::kNewYearRecord);
    db.ReadRecord(0);
    db.SetValue(db.FieldIndex(FieldName(BookField::kNewYearRecord)), "2026:S/RM");
    db.WriteRecord();
    EXPECT_STREQ(db.GetValueByName(Cond(u8"受取2027"), 0), "1");
    EXPECT_STREQ(db.GetValueByName(Cond(u8"喪中2027"), 0), "1");
    EXPECT_STREQ(db.GetValueByName(Cond(u8"送付2027"), 0), "0");
    EXPECT_STREQ(db.GetValueByName(Cond(u8"送付2026"), 0), "1");
    EXPECT_EQ(db.FieldIndex(Cond(u8"受取2027")), -1);  // no stored field of that name
    EXPECT_EQ(CMyNewYearFields::Name(R::kKanchu, 2031), Cond(u8"寒中2031"));

    CMyLine list;
    for (const char8_t* bad : {u8"受取27='1'", u8"受取20270='1'", u8"受取２０２７='1'",
                               u8"受取0999='1'", u8"受取年2027='1'"}) {
        EXPECT_EQ(CMyCondition::Compile(&db, Cond(bad).c_str(), list), CMyCondition::kNoSuchField)
            << Utf8(bad);
    }
}

}  // namespace
