#include "CMyNewYearRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyNewYearBook.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

using R = CMyNewYearRecord;

std::string TextOf(const std::vector<R::Year>& years) {
    R r;
    for (const R::Year& y : years) r.Set(y.year, y.marks, true);
    return r.Text();
}

// 0, 1 and 30 years: the text read back gives the same years and the same text, and thirty
// years with every mark fit the field.
TEST(NewYearRecord, TextRoundTripsForNoneOneAndThirtyYears) {
    std::vector<R::Year> thirty;
    for (int i = 0; i < 30; ++i) thirty.push_back({1998 + i, static_cast<unsigned>(i % 15 + 1)});
    thirty[29].marks = R::kAllMarks;
    const std::vector<std::vector<R::Year>> cases = {{}, {{2027, R::kSent | R::kMourning}}, thirty};
    for (const auto& years : cases) {
        const std::string text = TextOf(years);
        R back;
        std::string message;
        ASSERT_TRUE(back.Read(text, &message)) << text << " " << U8(message);
        ASSERT_EQ(back.Years().size(), years.size()) << text;
        for (size_t i = 0; i < years.size(); ++i) {
            EXPECT_EQ(back.Years()[i].year, years[i].year);
            EXPECT_EQ(back.Years()[i].marks, years[i].marks);
        }
        EXPECT_EQ(back.Text(), text);
    }
    EXPECT_EQ(TextOf({{2027, R::kSent}, {2026, R::kReceived | R::kSent}}), "2026:SR/S");
    EXPECT_EQ(TextOf({{2024, R::kSent}, {2027, R::kMourning | R::kKanchu}}), "2024:S///MK");
    EXPECT_LE(TextOf(thirty).size(),
              static_cast<size_t>(FieldInfo(BookField::kNewYearRecord).size));
    // A reader takes the letters in any order; the writer puts them in one.
    R r;
    ASSERT_TRUE(r.Read("2025:/KMRS/"));
    EXPECT_EQ(r.Text(), "2026:SRMK");
}

// Damaged text is refused with the place of the damage, and the record keeps what it held.
TEST(NewYearRecord, DamagedTextIsRefusedWithItsPlaceAndChangesNothing) {
    const struct {
        const char* text;
        int at;  // the character the message names
    } cases[] = {
        {"2027", 5},     {"2027S", 5},  {"2027:X", 6},   {"2027:SS", 7},
        {"027:S", 4},    {"0999:S", 1}, {":S", 1},       {"2027:S,R", 7},
        {"2027:S R", 7}, {"2027:s", 6}, {"9999:S/R", 7}, {"２０２７:S", 1},
    };
    for (const auto& c : cases) {
        R r;
        ASSERT_TRUE(r.Read("2026:SR"));
        std::string message;
        EXPECT_FALSE(r.Read(c.text, &message)) << c.text;
        EXPECT_EQ(U8(message), Utf8(u8"年賀状記録が壊れています（") + std::to_string(c.at) +
                                   Utf8(u8"文字目）。"))
            << c.text;
        EXPECT_EQ(r.Text(), "2026:SR") << c.text;
    }
}

TEST(NewYearRecord, SetAddsAndClearsMarksAndDropsEmptyYears) {
    R r;
    r.Set(2027, R::kSent, true);
    r.Set(2025, R::kReceived, true);
    r.Set(2027, R::kMourning, true);
    EXPECT_EQ(r.Text(), "2025:R//SM");
    r.Set(2025, R::kReceived, false);
    r.Set(2027, R::kSent, false);
    EXPECT_EQ(r.Text(), "2027:M");
    r.Set(999, R::kSent, true);
    r.Set(2027, R::kMourning, false);
    EXPECT_TRUE(r.Empty());
}

// Holds, which conditions ask for every contact without reading the record, answers as the
// record read from the same text does, for every year and mark: texts with empty years, a
// leading or trailing slash, thirty years, and years before the first and after the last.
// On damaged text it reads the years as they stand and never past the text's end.
TEST(NewYearRecord, HoldsAnswersAsTheRecordReadFromTheText) {
    std::string thirty = "1998:";
    for (int i = 0; i < 30; ++i)
        thirty += std::string(i ? "/" : "") + std::string("SRMK").substr(i % 4, 1 + i % 3);
    for (const std::string& text :
         {std::string("2027:S"), std::string("2025:/KMRS/"), std::string("2026:SR/S//MK"),
          std::string("2024:R///"), std::string("2027:"), thirty}) {
        R r;
        ASSERT_TRUE(r.Read(text)) << text;
        for (int year = 1995; year <= 2031; ++year)
            for (const R::Mark mark : {R::kSent, R::kReceived, R::kMourning, R::kKanchu})
                EXPECT_EQ(R::Holds(text.c_str(), year, mark), (r.Marks(year) & mark) != 0)
                    << text << " " << year << " " << R::Letter(mark);
    }
    const std::string damaged = "2026:S/X/R";
    EXPECT_TRUE(R::Holds(damaged.c_str(), 2028, R::kReceived));
    EXPECT_FALSE(R::Holds(damaged.c_str(), 2029, R::kReceived));
    for (const char* cut : {"", "20", "2026", "2026:", "2026/S"})
        EXPECT_FALSE(R::Holds(cut, 2026, R::kSent)) << cut;
}

class NewYearBook : public ::testing::Test {
  protected:
    NewYearBook() {
        SetAddressBookFields(db);
        for (int i = 0; i < 4; ++i) {
            db.NewRecord();
            db.SetValue(db.FieldIndex(FieldName(BookField::kName)), "n" + std::to_string(i));
            db.WriteRecord();
        }
    }
    std::string Text(int record) {
        const int f = db.FieldIndex(FieldName(BookField::kNewYearRecord));
        return f < 0 ? "(none)" : db.GetValue(f, record);
    }
    CMyDB db;
};

// The first mark adds the field after the book's last one; exactly the records given change,
// a damaged record among them is left as it is, and clearing never adds the field.
TEST_F(NewYearBook, MarkingAddsTheFieldAndChangesOnlyTheRecordsGiven) {
    EXPECT_EQ(CMyNewYearBook::Mark(db, {0, 1}, 2027, R::kSent, false).changed, 0);
    EXPECT_EQ(db.FieldCount(), kAddressBookFieldCount);

    auto result = CMyNewYearBook::Mark(db, {0, 2}, 2027, R::kSent, true);
    EXPECT_EQ(result.changed, 2);
    ASSERT_EQ(db.FieldCount(), kAddressBookFieldCount + 1);
    EXPECT_EQ(U8(db.FieldDefs()[kAddressBookFieldCount].name), Utf8(u8"年賀状記録"));
    EXPECT_EQ(Text(0), "2027:S");
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Text(2), "2027:S");
    EXPECT_EQ(std::string(db.GetValue(db.FieldIndex(FieldName(BookField::kName)), 2)), "n2");

    const int field = db.FieldIndex(FieldName(BookField::kNewYearRecord));
    db.ReadRecord(1);
    db.SetValue(field, "2027:Q");
    db.WriteRecord();
    result = CMyNewYearBook::Mark(db, {0, 1, 3}, 2027, R::kReceived, true);
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.damaged, 1);
    EXPECT_EQ(U8(result.message),
              Utf8(u8"年賀状記録が壊れている宛名が1件あり、その記録は変えていません。"));
    EXPECT_EQ(Text(0), "2027:SR");
    EXPECT_EQ(Text(1), "2027:Q");
    EXPECT_EQ(Text(3), "2027:R");
    // Marking what is there already changes nothing.
    EXPECT_EQ(CMyNewYearBook::Mark(db, {0}, 2027, R::kSent, true).changed, 0);
}

}  // namespace
