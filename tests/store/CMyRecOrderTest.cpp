// The sorted views against the sort as it is defined: the partition and insertion passes run
// swap by swap over the filtered rows in record order, comparing values with the locale-aware
// comparison ignoring case. Views come from one record set whose kept order is reused across
// filters, made stale by writes and appends, and bypassed for small views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CMyCondition.h"
#include "CMyRec.h"
#include "Collation.h"
#include "Messages.h"
#include "SortProcedure.h"
#include "StoreFixtures.h"
#include "TestEnv.h"

namespace {

struct Key {
    int field;
    bool descending;
    bool numeric;
    int prefix;
};

int CompareRows(const CMyDB& db, const std::vector<Key>& keys, int a, int b) {
    for (const Key& k : keys) {
        std::string va = db.GetValue(k.field, a);
        std::string vb = db.GetValue(k.field, b);
        if (k.prefix > 0) {
            if (va.size() > static_cast<size_t>(k.prefix)) va.resize(static_cast<size_t>(k.prefix));
            if (vb.size() > static_cast<size_t>(k.prefix)) vb.resize(static_cast<size_t>(k.prefix));
        }
        int d = 0;
        if (k.numeric) {
            const int64_t x = CMyCondition::ReadNumber(va.c_str());
            const int64_t y = CMyCondition::ReadNumber(vb.c_str());
            d = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            d = CompareTextIgnoreCase(va.c_str(), vb.c_str());
            d = d < 0 ? -1 : (d > 0 ? 1 : 0);
        }
        if (d != 0) return k.descending ? -d : d;
    }
    return 0;
}

std::vector<int> ReferenceSort(const CMyDB& db, const std::vector<Key>& keys,
                               std::vector<int> rows) {
    return SortAsDefined(std::move(rows),
                         [&](int a, int b) { return CompareRows(db, keys, a, b); });
}

// The same procedure over many rows, comparing collation keys made beforehand, with the
// insertion pass in its quick form (see SortProcedure.h): the literal one takes hours over the
// ties of a large book.
std::vector<int> ReferenceSortOfMany(const CMyDB& db, const std::vector<Key>& keys,
                                     std::vector<int> rows) {
    std::vector<std::vector<std::string>> keyOf(static_cast<size_t>(db.RecordCount()));
    for (const int r : rows)
        for (const Key& k : keys) {
            const char* v = db.GetValue(k.field, r);
            std::string key;
            AppendSortKey(key, v, std::strlen(v), true);
            keyOf[static_cast<size_t>(r)].push_back(key);
        }
    const auto cmp = [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const int d = std::strcmp(keyOf[static_cast<size_t>(a)][k].c_str(),
                                      keyOf[static_cast<size_t>(b)][k].c_str());
            if (d != 0) return (d < 0) != keys[k].descending ? -1 : 1;
        }
        return 0;
    };
    return SortAsDefined(std::move(rows), cmp, true);
}

class RecOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeTable(db, {{u8"宛名区分", 1}, {u8"名前", 30}, {u8"カナ", 30}, {u8"番号", 9}}, 3);
        rec.Bind(&db);
        for (int i = 0; i < 400; ++i) AddRandom();
    }
    void AddRandom() {
        db.NewRecord();
        Fill();
        db.WriteRecord();
    }
    // Few distinct values, so that most rows tie on some key.
    void Fill() {
        static const char8_t* names[] = {u8"a",      u8"A",   u8"b", u8"yamada",
                                         u8"YAMADA", u8"ｻﾄｳ", u8""};
        static const char8_t* kana[] = {u8"ｱ", u8"ｱｵ", u8"ｱｵｷ", u8"ｶ", u8"ｶﾞﾄｳ",
                                        u8"ｻ", u8"ﾏ",  u8"ﾜ",   u8"",  u8"ﾔﾏﾀﾞ"};
        db.SetValue(0, std::uniform_int_distribution<int>(0, 3)(random) == 0 ? "1" : "0");
        db.SetValue(1, SJ(names[std::uniform_int_distribution<size_t>(0, 6)(random)]));
        db.SetValue(2, SJ(kana[std::uniform_int_distribution<size_t>(0, 9)(random)]));
        const int n = std::uniform_int_distribution<int>(0, 40)(random);
        db.SetValue(3, n == 40 ? std::string() : std::to_string(n));
    }
    // The view's rows against the reference sort of the same rows in record order.
    void Check(const std::vector<Key>& keys, const std::string& what) {
        std::vector<int> got;
        for (int r = 0; r < rec.Count(); ++r) got.push_back(rec.RecordAt(r));
        std::vector<int> input = got;
        std::sort(input.begin(), input.end());
        ASSERT_EQ(got, ReferenceSort(db, keys, input)) << what;
    }

    ScopedMessageRecorder messages;
    std::mt19937 random{25};
    CMyDB db;
    CMyRec rec;
};

}  // namespace

TEST_F(RecOrderTest, ViewsMatchTheSortOfTheirRowsAcrossFiltersAndChanges) {
    const struct {
        const char8_t* text;
        std::vector<Key> keys;
    } sorts[] = {
        {u8"カナ", {{2, false, false, 0}}},
        {u8"カナ, 名前", {{2, false, false, 0}, {1, false, false, 0}}},
        {u8"名前 D, 番号 NU", {{1, true, false, 0}, {3, false, true, 0}}},
        {u8"カナ L1, 番号 ND, 名前",
         {{2, false, false, 1}, {3, true, true, 0}, {1, false, false, 0}}},
        {u8"番号 NU", {{3, false, true, 0}}},
        {u8"宛名区分, カナ D", {{0, false, false, 0}, {2, true, false, 0}}},
    };
    // All rows, three quarters, a kana row, a few rows (below a quarter and a sixteenth).
    const char8_t* filters[] = {u8"", u8"宛名区分='0'", u8"カナ>='ｱ' and カナ<'ｶ'",
                                u8"名前='b' and 宛名区分='1'", u8"名前='ｻﾄｳ' and カナ='ﾏ'"};
    for (const auto& s : sorts) {
        ASSERT_EQ(rec.SetSort(SJ(s.text), 0), 0);
        const std::string name = U8(SJ(s.text));
        for (int round = 0; round < 4; ++round) {
            for (const char8_t* f : filters) {
                ASSERT_GE(rec.SetFilter(SJ(f)), 0);
                Check(s.keys, name + " / " + U8(SJ(f)) + " / round " + std::to_string(round));
            }
            // A second record set with the same keys takes the order the first one made.
            CMyRec other;
            other.Bind(&db);
            other.SetSort(SJ(s.text), 0);
            ASSERT_GE(other.SetFilter(SJ(filters[1])), 0);
            std::vector<int> theirs;
            for (int r = 0; r < other.Count(); ++r) theirs.push_back(other.RecordAt(r));
            ASSERT_GE(rec.SetFilter(SJ(filters[1])), 0);
            std::vector<int> ours;
            for (int r = 0; r < rec.Count(); ++r) ours.push_back(rec.RecordAt(r));
            EXPECT_EQ(theirs, ours) << name << " / round " << round;
            // Between rounds: rewrite a few records (sorted fields and others), append one
            // and delete one, so the kept order must be made again or stay right.
            for (int i = 0; i < 3; ++i) {
                const int r = std::uniform_int_distribution<int>(0, db.RecordCount() - 1)(random);
                db.ReadRecord(r);
                Fill();
                db.WriteRecord();
            }
            if (round == 1) {
                AddRandom();
            } else if (round == 2) {
                db.DeleteRecord(7);
            }
        }
    }
}

TEST_F(RecOrderTest, AnUnsortedFieldWrittenKeepsTheOrderAndASortedOneRenewsIt) {
    rec.SetSort(SJ(u8"番号 ND"), 0);
    rec.SetFilter("");
    const int first = rec.RecordAt(0);
    // A record written with a new number in front of all others moves there; writing only
    // its name changes nothing of the order.
    const int last = rec.RecordAt(rec.Count() - 1);
    db.ReadRecord(last);
    db.SetValue(1, "zz");
    db.WriteRecord();
    rec.Refresh();
    EXPECT_EQ(rec.RecordAt(0), first);
    db.ReadRecord(last);
    db.SetValue(3, "999999999");
    db.WriteRecord();
    rec.Refresh();
    Check({{3, true, true, 0}}, "after the number changed");
    EXPECT_EQ(rec.RecordAt(0), last);
}

// A book large enough that its keys, filters and sorts are made on several threads: a first
// filter and sort after loading, then others reusing the keys, then after records changed.
// Names are mostly distinct, readings few, so the keys spread over every shard and most
// rows tie on the reading.
TEST(RecOrderManyTest, ALargeBooksViewsMatchTheSortOfTheirRows) {
    ScopedMessageRecorder messages;
    std::mt19937 random{27};
    CMyDB db;
    MakeTable(db, {{u8"宛名区分", 1}, {u8"名前", 30}, {u8"カナ", 30}});
    static const char8_t* kana[] = {u8"ｱ", u8"ｱｵ", u8"ｶ", u8"ｶﾞﾄｳ", u8"ｻ", u8"ﾔﾏﾀﾞ", u8""};
    const auto fill = [&](int i) {
        db.SetValue(0, i % 5 == 0 ? "1" : "0");
        const int name = std::uniform_int_distribution<int>(0, 40000)(random);
        db.SetValue(1, name % 7 == 0 ? SJ(u8"ﾔﾏﾀﾞ") : "n" + std::to_string(name));
        db.SetValue(2, SJ(kana[std::uniform_int_distribution<size_t>(0, 6)(random)]));
    };
    for (int i = 0; i < 70000; ++i) {
        db.NewRecord();
        fill(i);
        db.WriteRecord();
    }
    const struct {
        const char8_t* text;
        std::vector<Key> keys;
    } sorts[] = {
        {u8"カナ, 名前", {{2, false, false, 0}, {1, false, false, 0}}},
        {u8"名前 D, カナ", {{1, true, false, 0}, {2, false, false, 0}}},
    };
    // The last is the search over every field: a group of terms that need the bytes of '1'.
    const std::string filters[] = {SJ(u8"宛名区分='0'"), "", SJ(u8"カナ>='ｱ' and カナ<'ｻ'"),
                                   CMyCondition::AnyClause({SJ(u8"名前"), SJ(u8"カナ")}, "12",
                                                           CMyCondition::kContains, false)};
    for (int round = 0; round < 2; ++round) {
        for (const auto& s : sorts) {
            CMyRec rec;
            rec.Bind(&db);
            ASSERT_EQ(rec.SetSort(SJ(s.text), 0), 0);
            for (const std::string& f : filters) {
                const std::string what =
                    U8(SJ(s.text)) + " / " + U8(f) + " / round " + std::to_string(round);
                ASSERT_GE(rec.SetFilter(f), 0) << what;
                std::vector<int> got;
                for (int r = 0; r < rec.Count(); ++r) got.push_back(rec.RecordAt(r));
                // The marks are those of the filter: set on the rows shown and no others.
                std::vector<int> marked;
                for (int r = 0; r < db.RecordCount(); ++r)
                    if (db.RecordBytes(r)[0] & kRecordSelected) marked.push_back(r);
                std::vector<int> input = got;
                std::sort(input.begin(), input.end());
                ASSERT_EQ(marked, input) << what;
                // The rows are those the evaluation record by record keeps.
                CMyLine compiled(1024);
                ASSERT_EQ(rec.MakeSql(f.c_str(), compiled), 0) << what;
                std::vector<int> kept;
                for (int r = 0; r < db.RecordCount(); ++r)
                    if (rec.Matches(compiled, r) == 1) kept.push_back(r);
                ASSERT_EQ(input, kept) << what;
                ASSERT_FALSE(kept.empty()) << what;
                ASSERT_EQ(got, ReferenceSortOfMany(db, s.keys, input)) << what;
            }
        }
        // Every key made is the key of the value it stands for.
        for (int r = 0; r < db.RecordCount(); r += 97)
            for (const int field : {0, 1, 2}) {
                const char* made = db.MadeSortKey(field, r);
                ASSERT_NE(made, nullptr) << r;
                std::string key;
                const char* v = db.GetValue(field, r);
                AppendSortKey(key, v, std::strlen(v), true);
                ASSERT_STREQ(made, key.c_str()) << r;
            }
        // Changed records get their keys and places afresh.
        for (int i = 0; i < 500; ++i) {
            const int r = std::uniform_int_distribution<int>(0, db.RecordCount() - 1)(random);
            db.ReadRecord(r);
            fill(r);
            db.WriteRecord();
        }
    }
}
