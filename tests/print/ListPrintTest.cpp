// The contact list printed as a table, read back from the PDF, and the column chooser's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "CMyColumnChooser.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "CMyListPrint.h"
#include "CMyRec.h"
#include "Clock.h"
#include "PrintFixtures.h"

namespace {

class ListPrintTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        MakeAddressBook(db);
        SetFixedClock(2026, 12, 22);
    }
    void TearDown() override { ClearFixedClock(); }
    void AddRows(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "N" + std::to_string(1000 + i);
            db.NewRecord();
            db.SetValueByName(SJ(u8"名前"), name);
            db.SetValueByName(SJ(u8"郵便番号"), "100-0001");
            db.SetValueByName(SJ(u8"住所１"), SJ(u8"千代田区"));
            db.WriteRecord();
        }
    }
    // Prints pages first..last of every row (in record order) and returns the PDF's words.
    std::vector<PdfWord> Print(int first, int last, int expectPages) {
        rec.Bind(&db);
        rec.SetFilter("");
        const std::string pdf = dir.File("list.pdf");
        EXPECT_EQ(CMyListPrint::PrintToPdf(pdf, rec, first, last, ShowRequest), expectPages);
        EXPECT_EQ(rec.Eof(), 1);  // the cursor is left at the end
        return PdfWords(pdf);
    }
    // Row names ("N1000"…) on each page.
    static std::vector<std::vector<std::string>> NamesByPage(const std::vector<PdfWord>& words) {
        std::vector<std::vector<std::string>> pages;
        for (const PdfWord& w : words) {
            if (w.text.size() != 5 || w.text[0] != 'N') continue;
            if (static_cast<int>(pages.size()) < w.page) pages.resize(w.page);
            pages[w.page - 1].push_back(w.text);
        }
        return pages;
    }
    TempDir dir;
    CMyDB db;
    CMyRec rec;
    ScopedMessageRecorder messages;
};

TEST_F(ListPrintTest, AnA4PageHoldsTheRowsTheLimitAllowsAndTheNextRowStartsAPage) {
    // A4: rows while 1300 + 425 n stays below 29700 - 4 x 425.
    const int perPage = CMyListPages::RowsPerPage(29700);
    EXPECT_EQ(perPage, 63);
    AddRows(perPage + 1);
    const std::vector<PdfWord> words = Print(1, 9999, 2);
    const auto pages = NamesByPage(words);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(static_cast<int>(pages[0].size()), perPage);
    ASSERT_EQ(pages[1].size(), 1u);
    EXPECT_EQ(pages[1][0], "N1063");
    // Rows 4.25 mm apart from 13 mm; the headings above the rule, the foot numbered.
    double firstRow = 0;
    for (const PdfWord& w : words)
        if (w.text == "N1000") firstRow = w.yMin;
    EXPECT_NEAR(firstRow, 13.0, 1.0);
    std::set<std::string> page1;
    for (const PdfWord& w : words)
        if (w.page == 1) page1.insert(w.text);
    for (const char8_t* t : {u8"＜住所一覧＞", u8"〒", u8"電話番号", u8"2026/12/22"})
        EXPECT_TRUE(page1.count(Utf8(t))) << Utf8(t);
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const PdfWord& w) {
        return w.page == 2 && w.text == "2" && w.yMin > 280;  // "2 / 2"
    }));
}

TEST_F(ListPrintTest, ARangeOfPagesPrintsOnlyTheirRows) {
    AddRows(63 * 2 + 5);
    const auto pages = NamesByPage(Print(2, 2, 1));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 63u);
    EXPECT_EQ(pages[0].front(), "N1063");
    EXPECT_EQ(pages[0].back(), "N1125");
}

TEST_F(ListPrintTest, AnEmptyListOrARangeBeyondItSaysNothingWasPrinted) {
    Print(1, 9999, 0);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷されるデータがありませんでした。"));
    messages.recorder.Clear();
    AddRows(3);
    Print(5, 6, 0);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷されるデータがありませんでした。"));
}

TEST_F(ListPrintTest, ALongAddressIsCondensedIntoItsCellNotCut) {
    const std::u8string one = u8"北海道札幌市中央区北一条西二丁目一番地";
    const std::u8string two = u8"札幌市役所本庁舎内総務局行政部総務課文書係";
    db.NewRecord();
    db.SetValueByName(SJ(u8"名前"), SJ(u8"長い住所"));
    db.SetValueByName(SJ(u8"住所１"), SJ(one.c_str()));
    db.SetValueByName(SJ(u8"住所２"), SJ(two.c_str()));
    db.WriteRecord();
    const std::vector<PdfWord> words = Print(1, 1, 1);
    std::vector<std::string> address;
    for (const PdfWord& w : words) {
        if (w.yMin < 12 || w.yMin > 18 || w.xMin < 50) continue;  // the first row's address cell
        if (w.xMin > 165) continue;                               // the telephone column
        address.push_back(w.text);
        EXPECT_GE(w.xMin, 56.5 - 0.2) << w.text;
        EXPECT_LE(w.xMax, 166.0 + 0.2) << w.text;
    }
    // The two lines stand apart, as written on one line (they were run together).
    EXPECT_EQ(address, (std::vector<std::string>{Utf8(one.c_str()), Utf8(two.c_str())}));
}

// The chooser's lists after a series of clicks (f: row of 全項目, t: row of 表示項目).
TEST(ColumnChooserTest, MovesBeepsAndOrderFollowTheClicks) {
    CMyDB db;
    MakeAddressBook(db);
    CMyLine columns;
    for (const char8_t* n : {u8"名前", u8"カナ"}) {
        const std::string r = CMyGlobal::ListColumnRecord(SJ(n), 105);
        columns.Add(r.data(), static_cast<int>(r.size()));
    }
    CMyColumnChooser c;
    c.Open(db, columns);
    ASSERT_EQ(c.To().size(), 2u);
    ASSERT_EQ(c.From().size(), 20u);  // 24 fields, the first two never offered, two shown
    EXPECT_EQ(U8(c.From().front()), Utf8(u8"敬称"));

    struct Step {
        char op;  // r l u d
        int row;
        bool acts;
        std::vector<const char8_t*> to;
    } steps[] = {
        {'r', -1, false, {u8"名前", u8"カナ"}},
        {'r', 0, true, {u8"名前", u8"カナ", u8"敬称"}},
        {'u', 0, false, {u8"名前", u8"カナ", u8"敬称"}},
        {'d', 2, false, {u8"名前", u8"カナ", u8"敬称"}},
        {'u', 2, true, {u8"名前", u8"敬称", u8"カナ"}},
        {'d', 0, true, {u8"敬称", u8"名前", u8"カナ"}},
        {'l', 5, false, {u8"敬称", u8"名前", u8"カナ"}},
        {'l', 0, true, {u8"名前", u8"カナ"}},
    };
    for (const Step& s : steps) {
        bool acted = false;
        switch (s.op) {
            case 'r':
                acted = c.Right(s.row);
                break;
            case 'l':
                acted = c.Left(s.row);
                break;
            default:
                acted = c.Move(s.row, s.op == 'u') >= 0;
                break;
        }
        EXPECT_EQ(acted, s.acts) << s.op << s.row;
        std::vector<std::string> want;
        for (const char8_t* n : s.to) want.push_back(SJ(n));
        EXPECT_EQ(c.To(), want) << s.op << s.row;
    }
    EXPECT_EQ(U8(c.From().back()), Utf8(u8"敬称"));  // moved back to the end

    c.AllRight();
    EXPECT_TRUE(c.From().empty());
    ASSERT_EQ(c.To().size(), 22u);
    EXPECT_EQ(U8(c.To().front()), Utf8(u8"名前"));
    EXPECT_EQ(U8(c.To().back()), Utf8(u8"登録日"));
    ASSERT_TRUE(c.Apply(columns));
    EXPECT_EQ(columns.Count(), 22);
    c.AllLeft();
    EXPECT_FALSE(c.Apply(columns));
    EXPECT_EQ(columns.Count(), 22);  // refused: nothing changed
}

TEST(ColumnChooserTest, ChosenFieldsTakeTheChoosersWidths) {
    struct {
        const char8_t* field;
        int width;
    } cases[] = {{u8"住所１", 200}, {u8"郵便番号", 65}, {u8"性別", 25},  {u8"敬称", 25},
                 {u8"メール", 150}, {u8"ＨＰ", 200},    {u8"名前", 105}, {u8"住所２", 105}};
    for (const auto& c : cases) EXPECT_EQ(CMyColumnChooser::WidthOf(SJ(c.field)), c.width);
}

}  // namespace

// A name written with a user-defined code prints as the character the table maps it to, drawn
// from the installed face that has it (IPAmj明朝) rather than as an empty box, and reads back
// as that character (Qt's own map of the face leaves out every character beyond U+FFFF).
TEST_F(ListPrintTest, UserDefinedCodesPrintAsTheirCharacters) {
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    db.NewRecord();
    db.SetValueByName(SJ(u8"名前"), "\xF0\x40" + SJ(u8"田"));
    db.WriteRecord();
    const std::vector<PdfWord> words = Print(1, 9999, 1);
    Gaiji().Clear();
    bool found = false;
    for (const PdfWord& w : words) found = found || w.text.find("𠮷田") != std::string::npos;
    EXPECT_TRUE(found);
    const std::string fonts = dir.File("fonts.txt");
    ASSERT_EQ(std::system(("pdffonts '" + dir.File("list.pdf") + "' > '" + fonts + "'").c_str()),
              0);
    EXPECT_NE(ReadFileBytes(fonts).find("IPAmjMincho"), std::string::npos) << ReadFileBytes(fonts);
}
