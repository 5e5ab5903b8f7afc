#include <gtest/gtest.h>

#include <set>

#include "CMyCondition.h"
#include "CMyRec.h"
#include "StoreFixtures.h"
#include "TestEnv.h"

namespace {

class ConditionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeTable(db, {{u8"名前", 60}, {u8"番号", 9}}, 1);
        rec.Bind(&db);
    }
    CMyDB db;
    CMyRec rec;
};

}  // namespace

// Each reason in the table belongs to the code the compiler gives for that fault, so the CLI's
// message always names the real one.
TEST_F(ConditionTest, EveryCompileCodeHasItsOwnReason) {
    struct Case {
        const char8_t* text;
        int code;
        const char* reasonHas;
    } cases[] = {
        {u8"名前='a' and", CMyCondition::kEndsAfterConnector, "right after AND or OR"},
        {u8"名前='a' xor 名前='b'", CMyCondition::kNotAConnector, "neither AND nor OR"},
        {u8"名前='a' or ", CMyCondition::kEndsAfterJoin, "after a connector"},
        {u8"名前", CMyCondition::kEndsInFieldName, "inside a field name"},
        {u8"住所='x'", CMyCondition::kNoSuchField, "no field"},
        {u8"名前 ", CMyCondition::kNothingAfterField, "follows the field name"},
        {u8"名前 like 'x'", CMyCondition::kNoOperator, "no comparison operator"},
        {u8"名前<<'x'", CMyCondition::kBadOperatorPair, "operator pair"},
        {u8"名前= ", CMyCondition::kNothingAfterOperator, "follows the operator"},
        {u8"名前=x", CMyCondition::kMissingQuote, "quotes"},
        {u8"名前='1234567890123456789012345678901234567890123456789012'''",
         CMyCondition::kTextTooLong, "52 bytes"},
        {u8"番号=1a", CMyCondition::kNotADigit, "other than a digit"},
        {u8"番号=1234567890", CMyCondition::kTooManyDigits, "9 digits"},
        {u8"名前='a')", CMyCondition::kUnopenedGroup, "without an open group"},
        {u8"(名前='a'", CMyCondition::kUnclosedGroup, "not closed"},
    };
    std::set<int> seen;
    for (const auto& c : cases) {
        CMyLine list;
        const int code = CMyCondition::Compile(&db, SJ(c.text).c_str(), list);
        EXPECT_EQ(code, c.code) << U8(SJ(c.text));
        EXPECT_NE(std::string(CMyCondition::Reason(code)).find(c.reasonHas), std::string::npos)
            << code;
    }
    for (const auto& c : CMyCondition::Codes()) {
        EXPECT_LT(c.code, 0);
        EXPECT_TRUE(seen.insert(c.code).second) << "code listed twice: " << c.code;
    }
    EXPECT_STREQ(CMyCondition::Reason(-3), "the condition cannot be compiled");
}

// Whatever the user typed, the clause built from it compiles and finds exactly the records
// holding that value: quotes, a trail byte 0x5C (ソ), a '*' inside, and the 52-byte limit.
TEST_F(ConditionTest, ClauseFromTypedValueFindsThatValue) {
    const char8_t* values[] = {
        u8"O'Brien",
        u8"''",
        u8"ソフト表示",
        u8"a*b",
        u8"山田 太郎",
        u8"１２３４５６７８９０１２３４５６７８９０１２３４５６",  // 52 bytes
    };
    for (const char8_t* v : values) AddRecord(db, {v, u8"1"});
    AddRecord(db, {u8"other", u8"1"});
    struct Case {
        CMyCondition::Match match;
        int cut;  // bytes of the value kept for the pattern: from the front, or (< 0) the back
    } cases[] = {
        {CMyCondition::kEquals, 0},
        {CMyCondition::kStartsWith, 2},
        {CMyCondition::kEndsWith, -2},
        {CMyCondition::kContains, 2},
    };
    for (const char8_t* v : values) {
        const std::string value = SJ(v);
        for (const auto& c : cases) {
            std::string pattern = value;
            if (c.cut > 0 && value.size() > 4) pattern = value.substr(0, 2);
            if (c.cut < 0 && value.size() > 4) pattern = value.substr(value.size() - 2);
            // A pattern cut from the value may be found in another value too; whole values
            // and the match kinds on their own are what this pins.
            if (c.match != CMyCondition::kEquals && pattern == value) continue;
            for (bool matchCase : {false, true}) {
                const std::string clause =
                    CMyCondition::Clause(SJ(u8"名前"), pattern, c.match, matchCase);
                ASSERT_GE(rec.SetFilter(clause), 0) << U8(clause);
                bool found = false;
                for (int r = 0; r < rec.Count(); ++r)
                    found = found || db.GetValue(0, rec.RecordAt(r)) == value;
                EXPECT_TRUE(found) << U8(clause);
                if (c.match == CMyCondition::kEquals) {
                    EXPECT_EQ(rec.Count(), 1) << U8(clause);
                }
            }
        }
    }
    EXPECT_EQ(CMyCondition::QuoteValue("O'Brien"), "'O''Brien'");
    EXPECT_EQ(U8(CMyCondition::Clause(SJ(u8"名前"), "x", CMyCondition::kContains, false)),
              Utf8(u8"名前= '*x*'"));
    EXPECT_EQ(U8(CMyCondition::Clause(SJ(u8"名前"), "x", CMyCondition::kEquals, true)),
              Utf8(u8"名前=='x'"));
}
