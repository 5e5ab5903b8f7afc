/*
 * Checks how date text is read, turned from Japanese era form into Western years and formatted
 * again. ReadDateText takes the plain number forms, EraToYear rewrites a leading era letter into a
 * year, and IsDate and FormatDate accept both kinds. The clock is fixed, because a missing or
 * two-digit year is filled in from the current date. The last test asks the same things of
 * CMyGlobal, which answers from an era table of its own.
 */
#include <gtest/gtest.h>

#include "CMyEra.h"
#include "CMyGlobal.h"
#include "Clock.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

// The fixed clock is not held by the fixture, so TearDown has to release it or later tests would
// still run in June 2024.
class DatesTest : public ::testing::Test {
  protected:
    void SetUp() override { SetFixedClock(2024, 6, 1); }
    void TearDown() override { ClearFixedClock(); }
    ScopedMessageRecorder messages_;
    CMyEra g_;  // needs no folder
};

// Years of one or two digits fall in the hundred years from 1974 to 2073: 74 gives 1974, 73 gives
// 2073. Blanks around the numbers and a single closing slash are allowed, and leading zeros do not
// count towards the four-digit limit. Year 0 is the year 2000, but 000 has three digits, is taken
// as written and is refused.
TEST_F(DatesTest, ReadDateText) {
    const struct {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"1989/1/8", true, 1989, 1, 8},
        {"  1989 /  1 / 8  ", true, 1989, 1, 8},
        {"1989/01/08/", true, 1989, 1, 8},
        {"1989/1/8/ ", true, 1989, 1, 8},
        {"1/8", true, 2024, 1, 8},
        {" 1 / 8 / ", true, 2024, 1, 8},
        {"89/1/8", true, 1989, 1, 8},
        {"50/1/8", true, 2050, 1, 8},
        {"74/1/1", true, 1974, 1, 1},  // the first year of the window: 2024 - 50
        {"73/1/1", true, 2073, 1, 1},
        {"5/1/1", true, 2005, 1, 1},
        {"089/1/8", true, 89, 1, 8},  // three digits are a year as written
        {"0001989/1/8", true, 1989, 1, 8},
        {"2024/2/29", true, 2024, 2, 29},
        {"2000/2/29", true, 2000, 2, 29},
        {"1900/2/29", false, 0, 0, 0},
        {"19890108", false, 0, 0, 0},
        {"1989/2/30", false, 0, 0, 0},
        {"1989-01-08", false, 0, 0, 0},
        {"12345/1/1", false, 0, 0, 0},
        {"1989/13/1", false, 0, 0, 0},
        {"1989/1/0", false, 0, 0, 0},
        {"0/1/1/", true, 2000, 1, 1},
        {"000/1/1", false, 0, 0, 0},
        {"1989/1/8//", false, 0, 0, 0},
        {"1989/1/8/5", false, 0, 0, 0},
        {"1989//8", false, 0, 0, 0},
        {"1/", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1989/1/8x", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int y = 0, m = 0, d = 0;
        EXPECT_EQ(CMyEra::ReadDateText(c.text, y, m, d), c.ok) << c.text;
        // What the three numbers hold after a refusal is left open, so they are compared for
        // accepted texts alone.
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{c.y, c.m, c.d})) << c.text;
        }
    }
}

// The era year is added to the year before the era began: R6 is 2018 + 6 = 2024 and S64 is 1925 +
// 64 = 1989. The letter may be in either case, and month and day are copied as written, zeros
// included. A text that cannot be converted comes back unchanged; R9999 would be 12017.
TEST_F(DatesTest, EraToYear) {
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {"h1/1/8", "1989/1/8"},
        {"H01/01/08", "1989/01/08"},
        {"R6/6/1", "2024/6/1"},
        {"S64/1/7", "1989/1/7"},
        {"M/1/1", "1867/1/1"},  // no digits: era year 0
        {"X1/1/1", "X1/1/1"},
        {"1989/1/8", "1989/1/8"},
        {"R9999/1/1", "R9999/1/1"},        // would need five digits
        {"H01/01/08xxx", "H01/01/08xxx"},  // 12 bytes: too long to be a date
        {SJ(u8"平成1/1/8"), SJ(u8"平成1/1/8")},
        {"\xB1"
         "1/1/8",
         "\xB1"
         "1/1/8"},  // half-width katakana
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(g_.EraToYear(c.text), c.result) << c.text;
    EXPECT_TRUE(g_.IsDate("h1/1/8"));
    EXPECT_TRUE(g_.IsDate("1/8"));
    // The letter is known, but February 1989 has no 30th.
    EXPECT_FALSE(g_.IsDate("H1/2/30"));
    EXPECT_FALSE(g_.IsDate("X1/1/1"));
}

// Eras change on the day, not with the year: 1912/7/29 is still M45 and the next day is T01. Dates
// before 1868 keep their Western year, and a text that is no date gives an empty result. Two
// digits are a minimum, so the year 9999 becomes R7981.
TEST_F(DatesTest, FormatDate) {
    const struct {
        const char* text;
        bool era;
        const char* result;
    } cases[] = {
        {"1989/1/7", true, "S64/01/07"},
        {"1989/1/8", true, "H01/01/08"},
        {"2019/4/30", true, "H31/04/30"},
        {"2019/5/1", true, "R01/05/01"},
        {"1868/1/1", true, "M01/01/01"},
        {"1867/12/31", true, "1867/12/31"},
        {"H1/1/8", true, "H01/01/08"},
        {"1912/7/29", true, "M45/07/29"},
        {"1912/7/30", true, "T01/07/30"},
        {"1926/12/24", true, "T15/12/24"},
        {"1926/12/25", true, "S01/12/25"},
        {"9999/12/31", true, "R7981/12/31"},
        {"1989/1/8", false, "1989/01/08"},
        {"h1/1/8", false, "1989/01/08"},
        {"1/8", false, "2024/01/08"},
        {"1989/2/30", true, ""},
        {"", true, ""},
        {"abc", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g_.FormatDate(c.text, c.era), c.result) << c.text << " " << c.era;
    }
    EXPECT_EQ(g_.Count(), 5);
    // Entries count from 0, so this is the fourth of the five.
    EXPECT_EQ(U8(g_.Table()[3].name), Utf8(u8"平成"));
}

// CMyGlobal keeps its date operations for its callers and answers them from its era table.
TEST(GlobalDates, CMyGlobalForwardsToItsEraTable) {
    ScopedTestHome home;
    SetFixedClock(2024, 6, 1);
    CMyGlobal global(home.dir().File("prog/"));
    EXPECT_EQ(global.EraToYear("R6/6/1"), "2024/6/1");
    EXPECT_TRUE(global.IsDate("1/8"));
    EXPECT_EQ(global.FormatDate("2019/5/1", true), "R01/05/01");
    int y = 0, m = 0, d = 0;
    // 24 becomes 2024, a leap year, which is why the 29th is accepted.
    EXPECT_TRUE(CMyGlobal::ReadDateText("24/2/29", y, m, d));
    EXPECT_EQ(y, 2024);
    EXPECT_EQ(global.EraTable(), global.Era().Table());
    EXPECT_EQ(global.EraCount(), 5);
    // No fixture does this here.
    ClearFixedClock();
}

}  // namespace
