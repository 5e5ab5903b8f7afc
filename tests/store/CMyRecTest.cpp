#include <gtest/gtest.h>

#include <algorithm>

#include "CMyRec.h"
#include "Messages.h"
#include "StoreFixtures.h"
#include "TestEnv.h"

namespace {

class RecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeTable(
            db,
            {{u8"宛名区分", 1}, {u8"名前", 30}, {u8"カナ", 30}, {u8"番号", 9}, {u8"メール", 100}},
            3);
        rec.Bind(&db);
    }
    void Add(const char8_t* kubun, const char8_t* name, const char8_t* kana,
             const char8_t* num = u8"", const char8_t* mail = u8"") {
        AddRecord(db, {kubun, name, kana, num, mail});
    }
    // Names of the rows in view order.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int r = 0; r < rec.Count(); ++r) out.push_back(U8(db.GetValue(1, rec.RecordAt(r))));
        return out;
    }
    int Filter(const char8_t* cond) { return rec.SetFilter(SJ(cond)); }

    ScopedMessageRecorder messages;
    CMyDB db;
    CMyRec rec;
};

}  // namespace

TEST_F(RecTest, CompileErrorsReturnTheirCodes) {
    struct Case {
        const char8_t* text;
        int code;
    } cases[] = {
        {u8"", 0},
        {u8"   ", 0},
        {u8"名前='a' and", -1},
        {u8"名前='a' xor 名前='b'", -2},
        {u8"名前='a' and(名前='b')", -1},  // "and(…" is one word, and the text ends there
        {u8"名前='a' and(名前='b') or 名前='c'", -2},
        {u8"名前='a' and ", -4},
        {u8"(", -4},
        {u8"名前", -5},
        {u8"住所='x'", -6},
        {u8"名前 ", -7},
        {u8"名前 like 'x'", -8},
        {u8"名前=<'x'", -9},
        {u8"名前<<'x'", -9},
        {u8"名前>>'x'", -9},
        {u8"名前= ", -10},
        {u8"名前=x", -13},
        {u8"名前='abc", -13},
        {u8"名前='12345678901234567890123456789012345678901234567890123'", -14},
        {u8"番号=12)", -15},
        {u8"(番号=12)", -15},
        {u8"(番号=12 )", 0},
        {u8"番号=1234567890", -16},
        {u8"番号=-123", 0},
        {u8"名前='a')", -21},
        {u8"(名前='a'", -22},
        {u8"名前='a' and (名前='b' or 名前='c')", 0},
        {u8"(名前='a' or (名前='b')) ) ", -2},
        {u8"((名前='a')", -6},  // only one "(" is taken; the second belongs to the name
        {u8"(名前='a' or (名前='b' or (名前='c' or (名前='d' or (名前='e' or (名前='f' or "
         u8"(名前='g' or (名前='h' or (名前='i' or (名前='j' or (名前='k'",
         -20},
        {u8"NAME='x'", -6},
        {u8"名前<>'x' AND カナ>='ｱ' Or 番号<=3", 0},
    };
    for (const auto& c : cases) {
        CMyLine list;
        EXPECT_EQ(rec.MakeSql(SJ(c.text).c_str(), list), c.code) << U8(SJ(c.text));
    }
    EXPECT_TRUE(messages.recorder.boxes.empty()) << "compile errors show no message";
}

TEST_F(RecTest, FailedFilterKeepsTheRowsAndEmptiesTheFilter) {
    Add(u8"0", u8"a", u8"ｱ");
    Add(u8"1", u8"b", u8"ｲ");
    ASSERT_EQ(Filter(u8"宛名区分='1'"), 0);
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_EQ(Filter(u8"宛名区分="), -10);
    EXPECT_EQ(rec.Count(), 1) << "rows unchanged";
    EXPECT_EQ(rec.Refresh(), 0);
    EXPECT_EQ(rec.Count(), 2) << "the filter list was emptied";
    EXPECT_EQ(Filter(u8"名前='zz'"), 202);
    EXPECT_EQ(rec.Position(), -1);
    EXPECT_EQ(rec.Eof(), 1);
}

TEST_F(RecTest, TextMatchKinds) {
    Add(u8"0", u8"Yamada", u8"");
    Add(u8"0", u8"yamaDA Taro", u8"");
    Add(u8"0", u8"*", u8"");
    Add(u8"0", u8"O'Brien", u8"");
    Add(u8"0", u8"山田花子", u8"");
    Add(u8"0", u8"小山", u8"");
    Add(u8"0", u8"", u8"");
    struct Case {
        const char8_t* cond;
        std::vector<std::string> names;
    } cases[] = {
        {u8"名前='yamada'", {"Yamada"}},
        {u8"名前=='yamada'", {}},
        {u8"名前=='Yamada'", {"Yamada"}},
        {u8"名前='yama*'", {"Yamada", "yamaDA Taro"}},
        {u8"名前=='yama*'", {"yamaDA Taro"}},
        {u8"名前='*taro'", {"yamaDA Taro"}},
        {u8"名前='*ADA*'", {"Yamada", "yamaDA Taro"}},
        {u8"名前=='*DA*'", {"yamaDA Taro"}},
        {u8"名前='*'", {"*"}},
        {u8"名前='**'", {}},
        {u8"名前='O''Brien'", {"O'Brien"}},
        {u8"名前='*山*'", {Utf8(u8"山田花子"), Utf8(u8"小山")}},
        {u8"名前='山*'", {Utf8(u8"山田花子")}},
        {u8"名前='*山'", {Utf8(u8"小山")}},
        {u8"名前=''", {""}},
        {u8"名前<>'' and 名前<'b'", {"*"}},
        {u8"名前>='o' and 名前<'p'", {"O'Brien"}},
    };
    for (const auto& c : cases) {
        Filter(c.cond);
        EXPECT_EQ(Names(), c.names) << U8(SJ(c.cond));
    }
}

// Values sharing their first or last bytes, in an order where a match and a miss on the same
// start come both ways round: an outcome kept for one value must be the outcome of exactly the
// bytes that decide it.
TEST_F(RecTest, MatchesOnStartOrEndOverRepeatedValues) {
    for (const char8_t* name : {u8"Sato Ichiro", u8"Sato Jiro", u8"SATO Jiro", u8"Kato Jiro",
                                u8"Sato Ichiro", u8"Sat", u8"佐藤花子", u8"佐藤", u8"佐々木"})
        Add(u8"0", name, u8"");
    struct Case {
        const char8_t* cond;
        std::vector<std::string> names;
    } cases[] = {
        {u8"名前='*jiro'", {"Sato Jiro", "SATO Jiro", "Kato Jiro"}},
        {u8"名前=='*Ichiro'", {"Sato Ichiro", "Sato Ichiro"}},
        {u8"名前='sato*'", {"Sato Ichiro", "Sato Jiro", "SATO Jiro", "Sato Ichiro"}},
        {u8"名前=='Sato*'", {"Sato Ichiro", "Sato Jiro", "Sato Ichiro"}},
        {u8"名前='sato jiro'", {"Sato Jiro", "SATO Jiro"}},
        {u8"名前=='Sato Jiro'", {"Sato Jiro"}},
        {u8"名前='佐藤*'", {Utf8(u8"佐藤花子"), Utf8(u8"佐藤")}},
        {u8"名前='*藤'", {Utf8(u8"佐藤")}},
    };
    for (const auto& c : cases) {
        Filter(c.cond);
        EXPECT_EQ(Names(), c.names) << U8(SJ(c.cond));
        rec.Refresh();  // the same filter again, over the outcomes it kept
        EXPECT_EQ(Names(), c.names) << U8(SJ(c.cond)) << " again";
    }
}

TEST_F(RecTest, ContainsMatchesWholeCharactersButExactSearchAnyByte) {
    // ｿ is 0x83 0x5C ("ソ"): its trail byte is '\\'. 表 is 0x95 0x5C.
    Add(u8"0", u8"表示", u8"");
    Filter(u8"名前='*\\*'");
    EXPECT_TRUE(Names().empty()) << "kind 3 never matches inside a double-byte character";
    Filter(u8"名前=='*\\*'");
    EXPECT_EQ(Names().size(), 1u) << "kind 7 compares at every byte";
}

TEST_F(RecTest, NumbersAndGroups) {
    Add(u8"0", u8"a", u8"", u8"5");
    Add(u8"1", u8"b", u8"", u8"12");
    Add(u8"0", u8"c", u8"", u8"");
    Add(u8"1", u8"d", u8"", u8"100");
    struct Case {
        const char8_t* cond;
        std::vector<std::string> names;
    } cases[] = {
        {u8"番号>10", {"b", "d"}},
        {u8"番号=0", {"c"}},
        {u8"番号<=-1", {}},
        {u8"番号<>12", {"a", "c", "d"}},
        {u8"宛名区分='1' and 番号<50 or 名前='a'", {"a", "b"}},
        {u8"宛名区分='1' and (番号<50 or 名前='d')", {"b", "d"}},
        {u8"名前='c' or (宛名区分='1' and 番号>50 )", {"c", "d"}},
    };
    for (const auto& c : cases) {
        Filter(c.cond);
        EXPECT_EQ(Names(), c.names) << U8(SJ(c.cond));
    }
}

// The main window's kana index: each row's condition on the half-width readings.
TEST_F(RecTest, KanaIndexRowsSelectWhatAJapaneseUserExpects) {
    const char8_t* readings[] = {u8"ｱｲｶﾜ", u8"ｧｲ",   u8"ｵｵﾀ",  u8"ｶﾄｳ",  u8"ｶﾞﾄｳ", u8"ｷﾑﾗ",
                                 u8"ｻﾄｳ",  u8"ｻﾞｲﾂ", u8"ｿﾉ",   u8"ﾀﾅｶ",  u8"ﾅｶﾑﾗ", u8"ﾊﾔｼ",
                                 u8"ﾊﾞﾊﾞ", u8"ﾊﾟｸ",  u8"ﾏﾂﾓﾄ", u8"ﾔﾏﾀﾞ", u8"ﾗｲ",   u8"ﾜﾀﾅﾍﾞ",
                                 u8"ｦｶﾞﾜ", u8"ﾝｺﾞ",  u8"ﾝ",    u8"ｰ"};
    for (const char8_t* k : readings) Add(u8"0", k, k);
    struct Row {
        const char8_t* cond;
        std::vector<std::string> want;
    } rows[] = {
        {u8" and カナ>='ｱ' and カナ<'ｶ'", {"ｱｲｶﾜ", "ｧｲ", "ｵｵﾀ"}},
        {u8" and カナ>='ｶ' and カナ<'ｻ'", {"ｶﾄｳ", "ｶﾞﾄｳ", "ｷﾑﾗ"}},
        {u8" and カナ>='ｻ' and カナ<'ﾀ'", {"ｻﾄｳ", "ｻﾞｲﾂ", "ｿﾉ"}},
        {u8" and カナ>='ﾀ' and カナ<'ﾅ'", {"ﾀﾅｶ"}},
        {u8" and カナ>='ﾅ' and カナ<'ﾊ'", {"ﾅｶﾑﾗ"}},
        {u8" and カナ>='ﾊ' and カナ<'ﾏ'", {"ﾊﾔｼ", "ﾊﾞﾊﾞ", "ﾊﾟｸ"}},
        {u8" and カナ>='ﾏ' and カナ<'ﾔ'", {"ﾏﾂﾓﾄ"}},
        {u8" and カナ>='ﾔ' and カナ<'ﾗ'", {"ﾔﾏﾀﾞ"}},
        {u8" and カナ>='ﾗ' and カナ<'ﾜ'", {"ﾗｲ"}},
        {u8" and カナ>='ﾜ' and カナ<='ﾝ'", {"ﾜﾀﾅﾍﾞ", "ｦｶﾞﾜ", "ﾝ"}},
    };
    for (const auto& r : rows) {
        const std::string cond = SJ(u8"宛名区分='0' ") + SJ(r.cond);
        ASSERT_GE(rec.SetFilter(cond), 0);
        std::vector<std::string> got;
        for (int i = 0; i < rec.Count(); ++i) got.push_back(U8(db.GetValue(2, rec.RecordAt(i))));
        std::vector<std::string> want;
        for (const auto& w : r.want) want.push_back(w);
        EXPECT_EQ(got, want) << U8(cond);
    }
}

TEST_F(RecTest, SortKeysParse) {
    struct Case {
        const char8_t* keys;
        int rc;
    } cases[] = {
        {u8"カナ, 名前", 0},   {u8"カナ D", 0},    {u8"番号 NU", 0}, {u8"番号 nd", 0},
        {u8"カナ Down L3", 0}, {u8"カナ L3 X", 0}, {u8"カナ X", -7}, {u8"番号 NX", -7},
        {u8"住所", -6},        {u8"", 0},          {u8",,カナ", -6},
    };
    for (const auto& c : cases) EXPECT_EQ(rec.SetSort(SJ(c.keys), 0), c.rc) << U8(SJ(c.keys));
}

TEST_F(RecTest, SortOrders) {
    Add(u8"0", u8"c", u8"ｻﾄｳ", u8"10");
    Add(u8"0", u8"a", u8"ｱｵｷ", u8"9");
    Add(u8"0", u8"b", u8"ｱｵﾔﾏ", u8"100");
    Add(u8"0", u8"d", u8"ｶﾞﾄｳ", u8"-3");
    Filter(u8"");
    struct Case {
        const char8_t* keys;
        std::vector<std::string> names;
    } cases[] = {
        {u8"カナ", {"a", "b", "d", "c"}},
        {u8"カナ D", {"c", "d", "b", "a"}},
        {u8"番号", {"d", "c", "b", "a"}},  // as text: "-3" "10" "100" "9"
        {u8"番号 NU", {"d", "a", "c", "b"}},
        {u8"番号 ND", {"b", "c", "a", "d"}},
        {u8"カナ L2, 名前 D", {"b", "a", "d", "c"}},  // "ｱｵ" ties: by name descending
    };
    for (const auto& c : cases) {
        ASSERT_EQ(rec.SetSort(SJ(c.keys), 1), 0);
        EXPECT_EQ(Names(), c.names) << U8(SJ(c.keys));
    }
}

TEST_F(RecTest, EqualKeysComeOutInTheProcedureOrder) {
    // Twelve equal keys: the partition pass reverses them, the insertion pass moves each row
    // in front of its equals, so the view shows them in record order.
    for (int i = 0; i < 12; ++i) Add(u8"0", u8"same", u8"ｵﾅｼﾞ", u8"1");
    Filter(u8"");
    rec.SetSort(SJ(u8"カナ"), 1);
    std::vector<int> got;
    for (int r = 0; r < rec.Count(); ++r) got.push_back(rec.RecordAt(r));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // Among other keys the equal ones are not kept in record order: records 0..11 hold "ﾏ"
    // and 12..23 hold the distinct readings below. The order of the twelve equals is what the
    // partition and insertion passes give, worked through independently of this code.
    CMyDB db2;
    MakeTable(db2, {{u8"カナ", 30}});
    const char8_t* distinct[] = {u8"ﾜ", u8"ｱ", u8"ﾅ", u8"ｶ", u8"ﾗ", u8"ｻ",
                                 u8"ﾊ", u8"ﾀ", u8"ﾔ", u8"ﾝ", u8"ｲ", u8"ｳ"};
    for (int i = 0; i < 12; ++i) AddRecord(db2, {u8"ﾏ"});
    for (const char8_t* d : distinct) AddRecord(db2, {d});
    CMyRec r2;
    r2.Bind(&db2);
    r2.SetSort(SJ(u8"カナ"), 0);
    r2.SetFilter("");
    std::vector<int> order;
    for (int r = 0; r < r2.Count(); ++r) order.push_back(r2.RecordAt(r));
    std::vector<int> equals;
    for (int rec : order)
        if (rec < 12) equals.push_back(rec);
    EXPECT_EQ(equals, (std::vector<int>{9, 8, 0, 7, 6, 5, 1, 4, 3, 2, 10, 11}));
    // The distinct readings are in gojuon order around them.
    std::vector<std::string> kana;
    for (int rec : order) kana.push_back(U8(db2.GetValue(0, rec)));
    EXPECT_EQ(kana.front(), "ｱ");
    EXPECT_EQ(kana.back(), "ﾝ");
}

TEST_F(RecTest, CursorAndDelete) {
    Add(u8"0", u8"a", u8"");
    Add(u8"0", u8"b", u8"");
    Add(u8"0", u8"c", u8"");
    Filter(u8"");
    EXPECT_EQ(rec.Position(), 0);
    EXPECT_EQ(rec.Prev(), 1);
    EXPECT_EQ(rec.Prev(), 2);
    EXPECT_EQ(rec.Next(), 0);
    EXPECT_EQ(rec.Position(), 0) << "from -1 Next moves to row 0";
    EXPECT_EQ(rec.GoTo(2), 2);
    EXPECT_FALSE(rec.HasNext());
    EXPECT_TRUE(rec.HasPrev());
    EXPECT_EQ(rec.Next(), 1);
    EXPECT_EQ(rec.Eof(), 1);
    EXPECT_EQ(rec.Next(), 2);
    EXPECT_EQ(rec.Fetch(), 201);
    EXPECT_EQ(rec.Position(), -1) << "a position beyond the rows is reset";
    EXPECT_EQ(rec.GoTo(5), -1);

    rec.GoTo(0);
    EXPECT_EQ(rec.Delete(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(U8(rec.GetValue(SJ(u8"名前"))), "b") << "the following row becomes current";
    rec.GoTo(1);
    EXPECT_EQ(rec.Delete(), 1);
    EXPECT_EQ(rec.Position(), -1) << "deleting the last row leaves no current row";
    EXPECT_EQ(rec.Delete(), 0);
    EXPECT_EQ(rec.GetValue(SJ(u8"名前")), nullptr);

    // Writing through the set: a new record appears after the next refresh.
    rec.NewRecord();
    rec.SetValue(SJ(u8"名前"), "z");
    EXPECT_EQ(rec.Write(), 0);
    EXPECT_EQ(rec.Count(), 1);
    rec.Refresh();
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "z"}));
    rec.GoTo(1);
    ASSERT_EQ(rec.Fetch(), 0);
    EXPECT_EQ(db.CurrentRecord(), rec.RecordAt(1));
}

TEST_F(RecTest, SearchWalksBothWaysAndNamesTheMatchedField) {
    Add(u8"0", u8"山田", u8"ﾔﾏﾀﾞ", u8"", u8"a@example.jp");
    Add(u8"0", u8"佐藤", u8"ｻﾄｳ", u8"", u8"yama@example.jp");
    Add(u8"0", u8"鈴木", u8"ｽｽﾞｷ", u8"", u8"");
    Filter(u8"");
    const std::string any = SJ(u8"名前='*yama*' or カナ='*yama*' or メール='*yama*'");
    EXPECT_EQ(rec.Search(any, true), 1);
    EXPECT_EQ(U8(rec.MatchedField()->name), Utf8(u8"メール"));
    EXPECT_EQ(rec.SearchNext(), -1);
    EXPECT_EQ(rec.Position(), -1);
    EXPECT_EQ(rec.Search(SJ(u8"名前='*田*' or 名前='*藤*'"), false), 1);
    EXPECT_EQ(rec.SearchPrev(), 0);
    EXPECT_EQ(U8(rec.MatchedField()->name), Utf8(u8"名前"));
    EXPECT_EQ(rec.SearchPrev(), -1);
    EXPECT_EQ(rec.SearchNext(), 0) << "with no current row the walk starts at row 0";

    EXPECT_EQ(rec.Search(SJ(u8"名前="), true), -1);
    ASSERT_EQ(rec.Warnings().size(), 1u);
    EXPECT_EQ(U8(rec.Warnings()[0]), Utf8(u8"検索条件の作成に失敗しました。"));
    rec.SearchNext();
    EXPECT_TRUE(rec.Warnings().empty()) << "each call leaves only its own warnings";
    EXPECT_TRUE(messages.recorder.boxes.empty()) << "the caller shows them";
}

TEST_F(RecTest, ValuesEqualIgnoringCaseTieAndTheNextKeyDecides) {
    // Distinct values whose collation keys are equal ("yamada" / "YAMADA") must tie in the
    // sort, so the second key orders them, both on the first sort and on later (cached) ones.
    Add(u8"0", u8"YAMADA", u8"", u8"2");
    Add(u8"0", u8"yamada", u8"", u8"1");
    Add(u8"0", u8"Abe", u8"", u8"3");
    Filter(u8"");
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(rec.SetSort(SJ(u8"名前, 番号 NU"), 1), 0);
        EXPECT_EQ(Names(), (std::vector<std::string>{"Abe", "yamada", "YAMADA"})) << pass;
    }
}

// A chain of "and" terms (or groups) is evaluated link by link over the records the earlier
// links kept, each term's outcome kept per value; the same condition joined by "or" to a term
// that never holds takes the pass record by record. Both
// must give the same rows, marks and matched field, over values that repeat, differ only in
// case, carry marks from before, are deleted or rewritten, and once their keys are made.
TEST_F(RecTest, AChainOfAndTermsFindsWhatTheRecordByRecordPassFinds) {
    const char8_t* names[] = {u8"abc",  u8"ABC",  u8"Abc", u8"abd",
                              u8"山田", u8"小山", u8"",    u8"c山田"};
    const char8_t* kana[] = {u8"ｱｲ", u8"ｶﾄｳ", u8"ｻﾄｳ", u8"ﾀﾅｶ", u8"ｶﾞﾄｳ", u8""};
    const char8_t* numbers[] = {u8"5", u8"12", u8"", u8"100", u8"-3"};
    for (int i = 0; i < 300; ++i)
        Add(i % 7 == 0 ? u8"1" : u8"0", names[i * 5 % 8], kana[i * 7 % 6], numbers[i % 5],
            i % 3 ? u8"" : u8"x@example.jp");
    for (int r = 0; r < 300; r += 11) db.SetRecordFlag(r, kRecordSelected, true);
    for (int r = 5; r < 300; r += 37) db.DeleteRecord(r);
    const char8_t* conditions[] = {
        u8"",
        u8"宛名区分='0'",
        u8"宛名区分='0' and 名前='abc'",
        u8"宛名区分='0' and 名前=='abc'",
        u8"名前='ab*' and カナ>='ｶ' and カナ<'ｻ'",
        u8"名前=='*c' and 番号>10",
        u8"名前='*山*' and 番号<>12",
        u8"カナ<>'' and メール='*@*' and 番号<=5",
        u8"宛名区分='1' and 名前<'b'",
        u8"宛名区分='0' and (名前='*山*' or カナ='*山*' or メール='*山*' )",
        u8"宛名区分='0' and (名前='*b*' or 番号>10 ) and カナ<>''",
        u8"(名前=='*c' or メール=='*jp' ) and 番号<50",
        // 田 ends in the byte of "c": the search passes over a "c" to the whole text.
        u8"名前='*山田*' and 宛名区分='0'",
        u8"(名前='*山田*' or メール='*@*' or カナ='*ﾄｳ*' ) and 番号>0",
    };
    CMyRec grouped;
    grouped.Bind(&db);
    const auto marks = [this] {
        std::vector<int> marked;
        for (int r = 0; r < db.RecordCount(); ++r)
            if (db.RecordBytes(r)[0] & kRecordSelected) marked.push_back(r);
        return marked;
    };
    for (int round = 0; round < 3; ++round) {
        if (round == 1) rec.SetSort(SJ(u8"名前, カナ, 番号"), 1);  // makes the keys
        if (round == 2) {
            db.ReadRecord(14);
            db.SetValue(1, SJ(u8"ABD"));
            db.WriteRecord();
        }
        for (const char8_t* c : conditions) {
            const std::string cond = SJ(c);
            const std::string trace = U8(cond) + " round " + std::to_string(round);
            // An "or" at the top takes the pass record by record; 宛名区分 is never 9.
            const std::string other = cond.empty() ? cond : cond + SJ(u8" or 宛名区分='9'");
            ASSERT_GE(grouped.SetFilter(other), 0) << trace;
            const std::vector<int> groupedMarks = marks();
            ASSERT_GE(rec.SetFilter(cond), 0) << trace;
            ASSERT_EQ(rec.Count(), grouped.Count()) << trace;
            std::vector<int> a, b;
            for (int r = 0; r < rec.Count(); ++r) a.push_back(rec.RecordAt(r));
            for (int r = 0; r < grouped.Count(); ++r) b.push_back(grouped.RecordAt(r));
            std::sort(a.begin(), a.end());  // the two sets sort differently (rec has keys)
            EXPECT_EQ(a, b) << trace;
            EXPECT_EQ(marks(), groupedMarks) << trace;
            EXPECT_EQ(rec.MatchedFieldIndex(), grouped.MatchedFieldIndex()) << trace;
        }
    }
    // Both passes look for a needle's bytes alike: the count is checked against a plain search.
    rec.SetFilter(SJ(u8"名前='*山田*'"));
    int holding = 0;
    for (int r = 0; r < db.RecordCount(); ++r)
        if (!(db.RecordBytes(r)[0] & kRecordDeleted) &&
            std::string(db.GetValue(1, r)).find(SJ(u8"山田")) != std::string::npos)
            ++holding;
    EXPECT_EQ(rec.Count(), holding);
    EXPECT_GT(holding, 0);
}
