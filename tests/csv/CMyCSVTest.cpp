#include "CMyCSV.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestEnv.h"

namespace {

struct ReaderCase {
    const char* label;
    std::string bytes;
    bool hasHeader;
    int result;
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> rows;
};
// gtest names each case by its label; without a printer it dumps the struct's bytes into
// every test name.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.label;
}

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, ReadsNamesAndCells) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    WriteFileBytes(dir.File("in.csv"), c.bytes);
    CMyCSV csv;
    ASSERT_EQ(csv.Load(dir.File("in.csv"), c.hasHeader), c.result);
    if (c.result != 0) {
        EXPECT_EQ(csv.FieldCount(), 0);
        EXPECT_EQ(csv.RowCount(), 0);
        EXPECT_EQ(csv.Cell(0, 0), nullptr);
        return;
    }
    ASSERT_EQ(csv.FieldCount(), static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(csv.FieldName(int(i)), c.names[i]);
    EXPECT_EQ(csv.FieldName(csv.FieldCount()), nullptr);
    ASSERT_EQ(csv.RowCount(), static_cast<int>(c.rows.size()));
    for (size_t r = 0; r < c.rows.size(); ++r) {
        for (size_t col = 0; col < c.names.size(); ++col)
            EXPECT_EQ(csv.Cell(int(r), int(col)), c.rows[r][col]) << "row " << r << " col " << col;
        EXPECT_EQ(csv.Cell(int(r), csv.FieldCount()), nullptr);
    }
    EXPECT_EQ(csv.Cell(csv.RowCount(), 0), nullptr);
    EXPECT_EQ(csv.Cell(-1, 0), nullptr);
}

const std::string kLong(3000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderTest,
    ::testing::Values(
        ReaderCase{
            "short_row_pads", "a,b,c\r\n1,2\r\n", true, 0, {"a", "b", "c"}, {{"1", "2", ""}}},
        ReaderCase{
            "long_row_cut", "a,b,c\r\n1,2,3,4\r\n", true, 0, {"a", "b", "c"}, {{"1", "2", "3"}}},
        ReaderCase{"quotes_pair_and_comma",
                   "a,b\r\n\"x\"\"y\",\"p,q\"\r\n",
                   true,
                   0,
                   {"a", "b"},
                   {{"x\"y", "p,q"}}},
        ReaderCase{"quote_opens_mid_field",
                   "a,b\r\nx\"1,2\"y, z \r\n",
                   true,
                   0,
                   {"a", "b"},
                   {{"x1,2y", " z "}}},
        ReaderCase{"last_line_without_crlf", "a,b\r\n1,2", true, 0, {"a", "b"}, {{"1", "2"}}},
        ReaderCase{"header_only", "a,b\r\n", true, 2, {}, {}},
        ReaderCase{"empty_file", "", true, 2, {}, {}},
        ReaderCase{"no_header_names_fields",
                   "1,2,3",
                   false,
                   0,
                   {"FIELD1", "FIELD2", "FIELD3"},
                   {{"1", "2", "3"}}},
        ReaderCase{"empty_header_line", "\r\n1,2\r\n", true, 0, {"FIELD1", "FIELD2"}, {{"1", "2"}}},
        ReaderCase{"quoted_comma_in_header_counts",
                   "\"a,b\",c\r\n1,2,3\r\n",
                   true,
                   0,
                   {"a,b", "c", ""},
                   {{"1", "2", "3"}}},
        ReaderCase{"empty_line_among_data",
                   "a,b\r\n1,2\r\n\r\n3,4\r\n",
                   true,
                   0,
                   {"a", "b"},
                   {{"1", "2"}, {"", ""}, {"3", "4"}}},
        // Regression: an LF alone was dropped as a byte, so a file with LF line ends (what
        // LibreOffice writes on Linux) was one header line and "had no data".
        ReaderCase{"lf_line_ends",
                   "a,b\n1,2\n\n3,4\n",
                   true,
                   0,
                   {"a", "b"},
                   {{"1", "2"}, {"", ""}, {"3", "4"}}},
        ReaderCase{
            "mixed_line_ends", "a,b\r\n1\n2,3\r\n", true, 0, {"a", "b"}, {{"1", ""}, {"2", "3"}}},
        ReaderCase{"unclosed_quote_ends_with_line",
                   "a,b\r\n\"1,2\r\n3,4\r\n",
                   true,
                   0,
                   {"a", "b"},
                   {{"1,2", ""}, {"3", "4"}}},
        ReaderCase{"long_line", "a\r\n" + kLong + "\r\n", true, 0, {"a"}, {{kLong}}},
        // Regression: the byte after a CR was dropped even when it was no LF, so a CR-only
        // file lost the first character of every line.
        ReaderCase{"cr_only_keeps_first_byte",
                   "a,b\rxy,z\rw,v\r",
                   true,
                   0,
                   {"a", "b"},
                   {{"xy", "z"}, {"w", "v"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CMyCSV, CrLfSplitAcrossReadChunks) {
    TempDir dir;
    // The CR is the 1024th byte, its LF the first of the next chunk.
    const std::string first = "h\r\n" + std::string(1020, 'y');
    WriteFileBytes(dir.File("in.csv"), first + "\r\nz\r\n");
    CMyCSV csv;
    ASSERT_EQ(csv.Load(dir.File("in.csv"), true), 0);
    ASSERT_EQ(csv.RowCount(), 2);
    EXPECT_EQ(csv.Cell(0, 0), std::string(1020, 'y'));
    EXPECT_STREQ(csv.Cell(1, 0), "z");
}

TEST(CMyCSV, TabSeparatedTextFromMemory) {
    CMyCSV csv;
    csv.SetSeparator('\t');
    ASSERT_EQ(csv.LoadText("a\tb\n\"1,5\"\t2\n", true), 0);
    ASSERT_EQ(csv.FieldCount(), 2);
    EXPECT_STREQ(csv.Cell(0, 0), "1,5");
    EXPECT_STREQ(csv.Cell(0, 1), "2");
    EXPECT_EQ(csv.LoadText("a\tb\n", true), 2);
}

// Rows large enough to span whole pages, so that memory really goes back: what was released
// reads empty, the names and the rows after it stay as they were, with or without a header.
TEST(CMyCSV, ReleasedRowsReadEmptyAndTheRestStays) {
    for (const bool header : {true, false}) {
        std::string text = header ? "a,b\n" : "";
        for (int r = 0; r < 40; ++r)
            text +=
                std::string(3000, static_cast<char>('a' + r % 26)) + "," + std::to_string(r) + "\n";
        CMyCSV csv;
        ASSERT_EQ(csv.LoadText(text, header), 0);
        const std::string name0 = csv.FieldName(0);
        csv.ReleaseRowsBefore(25);
        csv.ReleaseRowsBefore(10);  // an earlier point changes nothing
        EXPECT_EQ(csv.FieldName(0), name0);
        for (int r = 0; r < 40; ++r) {
            SCOPED_TRACE(r);
            if (r < 25) {
                EXPECT_STREQ(csv.Cell(r, 0), "");
                EXPECT_STREQ(csv.Cell(r, 1), "");
            } else {
                EXPECT_EQ(csv.Cell(r, 0), std::string(3000, static_cast<char>('a' + r % 26)));
                EXPECT_EQ(csv.Cell(r, 1), std::to_string(r));
            }
        }
        csv.ReleaseRowsBefore(1000);
        EXPECT_EQ(csv.RowCount(), 40);
        EXPECT_STREQ(csv.Cell(39, 1), "");
    }
}

TEST(CMyCSV, ShiftJisAndReloadReleasesEarlierFile) {
    TempDir dir;
    // 表 and ソ have 0x5C as their second byte; the reader must not care.
    WriteFileBytes(dir.File("a.csv"), SJ(u8"名前,住所１\r\n表ソ,\"東京,都\"\r\n"));
    WriteFileBytes(dir.File("b.csv"), "x\r\n1\r\n2\r\n");
    CMyCSV csv;
    ASSERT_EQ(csv.Load(dir.File("a.csv"), true), 0);
    EXPECT_EQ(U8(csv.FieldName(1)), Utf8(u8"住所１"));
    EXPECT_EQ(U8(csv.Cell(0, 0)), Utf8(u8"表ソ"));
    EXPECT_EQ(U8(csv.Cell(0, 1)), Utf8(u8"東京,都"));
    ASSERT_EQ(csv.Load(dir.File("b.csv"), true), 0);
    EXPECT_EQ(csv.FieldCount(), 1);
    EXPECT_EQ(csv.RowCount(), 2);
    EXPECT_EQ(csv.Load(dir.File("missing.csv"), true), 1);
    EXPECT_EQ(csv.FieldCount(), 0);
    EXPECT_EQ(csv.FieldName(0), nullptr);
}

}  // namespace

namespace {

// A header of a million commas over a few hundred lines would need gigabytes of cell
// pointers: the reader reports memory instead of exhausting it.
TEST(CMyCSV, TooManyCellsIsMemoryResult) {
    TempDir dir;
    std::string bytes(size_t{1} << 20, ',');
    bytes += "\r\n";
    for (int i = 0; i < 200; ++i) bytes += "1\r\n";
    WriteFileBytes(dir.File("wide.csv"), bytes);
    CMyCSV csv;
    EXPECT_EQ(csv.Load(dir.File("wide.csv"), true), 3);
    EXPECT_EQ(csv.FieldCount(), 0);
    EXPECT_EQ(csv.RowCount(), 0);
}

}  // namespace

namespace {

// Where the reader says a cell cannot carry its bytes: lines counted as in the file, columns
// as Split cuts them, and bytes past the last column (never read) left alone.
TEST(CMyCSV, UnusableCharIsPlacedByLineAndColumn) {
    struct Case {
        const char* label;
        std::string bytes;
        bool hasHeader;
        int line;  // 0: none
        int column;
    } cases[] = {
        {"clean", SJ(u8"a,b\r\n表,ｱ\r\n"), true, 0, 0},
        {"nul in the header line", std::string("a,\0b\r\n1,2\r\n", 11), true, 1, 2},
        {"doubled quotes keep the column", "a,b,c\r\n\"x\"\",y\",\x80\r\n", true, 2, 2},
        {"no header: the first line is line 1", "x\r\n\xFF\r\n", false, 2, 1},
        {"past the last column", "a,b\r\n1,2,\xFF\r\n", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFileBytes(dir.File("in.csv"), c.bytes);
        CMyCSV csv;
        ASSERT_EQ(csv.Load(dir.File("in.csv"), c.hasHeader), 0);
        int line = -1;
        int column = -1;
        EXPECT_EQ(csv.FindUnusableChar(line, column), c.line > 0);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
    }
}

}  // namespace
