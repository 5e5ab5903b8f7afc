// A recipient and their 連名 as one block: given names and honorifics line up, the family name
// is written once, and the whole block fits the item's box, all checked on the text a PDF
// carries (pdftotext -bbox gives each character of a vertical column as a word of its own, and
// horizontal texts as words parted by the spaces between them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CMyNameBlock.h"
#include "CMyPrinterDC.h"
#include "CPrn.h"
#include "PrintFixtures.h"

namespace {

constexpr double kAligned = 0.2;  // mm
constexpr double kEdge = 0.05;    // mm a box edge may be missed by in the PDF's numbers

// A text of one line (a column for vertical items) and where it starts and ends along it.
struct TextRun {
    std::string text;
    double start = 0, end = 0;
};

// The lines of a page's words, first line first (top to bottom, or right to left for
// columns), each cut into its runs.
std::vector<std::vector<TextRun>> Lines(std::vector<PdfWord> words, bool vertical) {
    auto across = [&](const PdfWord& w) { return vertical ? -w.xMax : w.yMin; };
    auto startOf = [&](const PdfWord& w) { return vertical ? w.yMin : w.xMin; };
    auto endOf = [&](const PdfWord& w) { return vertical ? w.yMax : w.xMax; };
    std::sort(words.begin(), words.end(), [&](const PdfWord& a, const PdfWord& b) {
        return std::abs(across(a) - across(b)) > 0.5 ? across(a) < across(b)
                                                     : startOf(a) < startOf(b);
    });
    std::vector<std::vector<TextRun>> lines;
    const PdfWord* last = nullptr;
    for (const PdfWord& w : words) {
        const double size = w.yMax - w.yMin;
        if (last == nullptr || std::abs(across(w) - across(*last)) > 0.5) {
            lines.emplace_back();
        }
        std::vector<TextRun>& runs = lines.back();
        if (runs.empty() || startOf(w) - runs.back().end > size / 2)
            runs.push_back({"", startOf(w)});
        runs.back().text += w.text;
        runs.back().end = endOf(w);
        last = &w;
    }
    return lines;
}

enum ItemKind { kColumn, kWideColumn, kRow };

CMyObjFont Item(ItemKind kind) {
    CMyObjFont f;
    f.DrawInFrame = 1;
    if (kind == kRow) {
        // An address label's name line, 60 x 30 mm.
        f.SetFaceName(SJ(u8"ＭＳ 明朝"));
        f.SetPosition(1500, 4000);
        f.SetWidth(6000);
        f.SetHeight(3000);
        f.FontSize = 700;
    } else {
        // The New Year card's name column, 10 mm wide and 90 mm long (30 mm wide when widened
        // in the designer).
        f.SetFaceName(SJ(u8"@ＭＳ 明朝"));
        f.Vertical = 1;
        f.SetPosition(5900, 3000);
        f.SetWidth(kind == kWideColumn ? 1500 : 500);
        f.SetHeight(9000);
        f.FontSize = 843;
    }
    return f;
}

struct Case {
    const char* what;
    ItemKind item;
    std::vector<const char8_t*> joint;  // name, honorific, name, honorific ...
    // Each line expected as family|given|honorific (empty parts print nothing).
    std::vector<const char8_t*> lines;
    bool shrunk;
};

std::vector<std::string> Parts(const char8_t* line) {
    std::vector<std::string> parts(1);
    for (const char c : Utf8(line)) {
        if (c == '|') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

class NameBlockTest : public testing::Test {
  protected:
    void SetUp() override { EnsureGuiApp(); }
    TempDir dir;
};

TEST_F(NameBlockTest, GivenNamesAndHonorificsLineUpInsideTheBox) {
    const std::vector<Case> cases = {
        {"one name", kColumn, {}, {u8"山田|太郎|様"}, false},
        {"two", kColumn, {u8"花子", u8"様"}, {u8"山田|太郎|様", u8"|花子|様"}, true},
        {"three, the family written again in a 連名",
         kColumn,
         {u8"花子", u8"様", u8"山田　健太", u8"くん"},
         {u8"山田|太郎|様", u8"|花子|様", u8"|健太|くん"},
         true},
        {"five",
         kColumn,
         {u8"花子", u8"様", u8"健太", u8"くん", u8"美咲", u8"ちゃん", u8"一", u8"様"},
         {u8"山田|太郎|様", u8"|花子|様", u8"|健太|くん", u8"|美咲|ちゃん", u8"|一|様"},
         true},
        {"six: the family as one",
         kColumn,
         {u8"花子", u8"様", u8"健太", u8"くん", u8"美咲", u8"様", u8"一", u8"様", u8"二郎", u8"様"},
         {u8"山田|太郎|様", u8"|ご家族様|"},
         true},
        {"another family name, longer than the first",
         kWideColumn,
         {u8"佐々木　花子", u8"様", u8"健太", u8"様"},
         {u8"山田|太郎|様", u8"佐々木|花子|様", u8"|健太|様"},
         false},
        {"a long given name",
         kWideColumn,
         {u8"寿限無寿限無五劫の擦り切れ", u8"様", u8"健太", u8"くん"},
         {u8"山田|太郎|様", u8"|寿限無寿限無五劫の擦り切れ|様", u8"|健太|くん"},
         true},
        {"row: one name", kRow, {}, {u8"山田|太郎|様"}, false},
        {"row: three",
         kRow,
         {u8"花子", u8"様", u8"健太", u8"くん"},
         {u8"山田|太郎|様", u8"|花子|様", u8"|健太|くん"},
         false},
        {"row: five",
         kRow,
         {u8"花子", u8"様", u8"健太", u8"くん", u8"美咲", u8"ちゃん", u8"一", u8"様"},
         {u8"山田|太郎|様", u8"|花子|様", u8"|健太|くん", u8"|美咲|ちゃん", u8"|一|様"},
         true},
        {"row: six",
         kRow,
         {u8"花子", u8"様", u8"健太", u8"くん", u8"美咲", u8"様", u8"一", u8"様", u8"二郎", u8"様"},
         {u8"山田|太郎|様", u8"|ご家族様|"},
         false},
        {"row: another family name",
         kRow,
         {u8"佐々木　花子", u8"様"},
         {u8"山田|太郎|様", u8"佐々木|花子|様"},
         false},
        {"row: a long given name",
         kRow,
         {u8"寿限無寿限無五劫の擦り切れ", u8"様", u8"健太", u8"くん"},
         {u8"山田|太郎|様", u8"|寿限無寿限無五劫の擦り切れ|様", u8"|健太|くん"},
         true},
    };

    const std::string pdf = dir.File("names.pdf");
    CMyPrinterDC dc;
    ASSERT_TRUE(dc.Setup(CMyPrinterSettings::PdfFile(pdf, 100, 148)));
    ASSERT_TRUE(dc.StartDoc("names"));
    std::vector<double> shrink;
    for (const Case& c : cases) {
        CMyObjFont item = Item(c.item);
        item.ScaleX = dc.ScaleX();
        item.ScaleY = dc.ScaleY();
        std::vector<CMyNameBlock::Joint> joint;
        for (size_t i = 0; i + 1 < c.joint.size(); i += 2)
            joint.push_back({SJ(c.joint[i]), SJ(c.joint[i + 1])});
        const CMyNameBlock block(item, SJ(u8"山田　太郎"), SJ(u8"様"), joint, true);
        shrink.push_back(block.Shrink());
        ASSERT_TRUE(dc.StartPage());
        block.Draw(dc, 0, 0, true);
        ASSERT_TRUE(dc.EndPage());
    }
    ASSERT_TRUE(dc.EndDoc());
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());

    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        const CMyObjFont item = Item(c.item);
        const bool vertical = item.Vertical == 1;
        std::vector<PdfWord> page;
        for (const PdfWord& w : words)
            if (w.page == static_cast<int>(k) + 1) page.push_back(w);
        ASSERT_FALSE(page.empty());

        // Nothing outside the box, every character the same size.
        const double left = (vertical ? item.Left - 2 * item.Width : item.Left) / 100.0;
        const double right = (vertical ? item.Left : item.Left + item.Width) / 100.0;
        const double top = item.Top / 100.0, bottom = (item.Top + item.Height) / 100.0;
        for (const PdfWord& w : page) {
            EXPECT_GE(w.xMin, left - kEdge) << w.text;
            EXPECT_LE(w.xMax, right + kEdge) << w.text;
            EXPECT_GE(w.yMin, top - kEdge) << w.text;
            EXPECT_LE(w.yMax, bottom + kEdge) << w.text;
            EXPECT_NEAR(w.yMax - w.yMin, page[0].yMax - page[0].yMin, 0.05) << w.text;
        }
        EXPECT_EQ(shrink[k] < 1.0, c.shrunk) << shrink[k];

        const std::vector<std::vector<TextRun>> lines = Lines(page, vertical);
        ASSERT_EQ(lines.size(), c.lines.size());
        const TextRun* firstGiven = nullptr;
        const TextRun* firstHonorific = nullptr;
        const TextRun* familyEnd = nullptr;
        for (size_t l = 0; l < lines.size(); ++l) {
            const std::vector<std::string> parts = Parts(c.lines[l]);
            std::vector<std::string> expected;
            for (const std::string& p : parts)
                if (!p.empty()) expected.push_back(p);
            std::vector<std::string> got;
            for (const TextRun& r : lines[l]) got.push_back(r.text);
            ASSERT_EQ(got, expected) << "line " << l;
            const size_t given = parts[0].empty() ? 0 : 1;
            const TextRun& g = lines[l][given];
            if (firstGiven == nullptr) firstGiven = &g;
            EXPECT_NEAR(g.start, firstGiven->start, kAligned) << "given name of line " << l;
            if (given == 1) {
                if (familyEnd == nullptr) familyEnd = &lines[l][0];
                EXPECT_NEAR(lines[l][0].end, familyEnd->end, kAligned) << "family of line " << l;
            }
            if (given + 1 < lines[l].size()) {
                const TextRun& h = lines[l][given + 1];
                if (firstHonorific == nullptr) firstHonorific = &h;
                EXPECT_NEAR(h.start, firstHonorific->start, kAligned) << "honorific of line " << l;
            }
        }
        // The first name starts where a name alone would, unless another family name is
        // longer than its own.
        bool otherFamily = false;
        for (size_t l = 1; l < c.lines.size(); ++l) otherFamily |= !Parts(c.lines[l])[0].empty();
        if (!otherFamily) {
            EXPECT_NEAR(lines[0][0].start, (vertical ? item.Top : item.Left) / 100.0, kAligned);
        }
    }
}

// The card: the name items print the record's 連名 with its name (宛名_氏名　様 with the
// honorifics, 宛名_氏名 without), a record without 連名 prints its name as ever, and a block
// never counts as text cut at its box.
TEST_F(NameBlockTest, TheNameItemsPrintTheRecordsJointNames) {
    CMyDB db;
    MakeAddressBook(db);
    ASSERT_EQ(EnsureBookField(db, BookField::kJoint1), 0);
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"山田　太郎"},
                    {BookField::kHonorific, u8"様"},
                    {BookField::kJoint1, u8"花子"},
                    {BookField::kJoint1Honorific, u8"様"},
                    {BookField::kJoint3, u8"健太"},
                    {BookField::kJoint3Honorific, u8"くん"}});
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"佐藤　一郎"},
                    {BookField::kHonorific, u8"様"}});
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    SetDrawInFrame(layout, 1);
    CPrn prn(&layout);
    prn.SetTable(&db);
    prn.Records.Bind(&db);
    ASSERT_EQ(prn.Records.SetFilter(SJ(u8"宛名区分='0'")), 0);
    EXPECT_TRUE(prn.FindOverflows().empty());

    auto render = [&](const char* name) {
        const std::string pdf = dir.File(name);
        CMyPrinterDC dc;
        EXPECT_TRUE(dc.Setup(CMyPrinterSettings::PdfFile(pdf, 100, 148)));
        EXPECT_TRUE(dc.StartDoc("card"));
        prn.SwitchToDeviceScale(dc);
        EXPECT_EQ(prn.DrawPages(dc, 1, 9999), 2);
        prn.RestoreDesignScale();
        EXPECT_TRUE(dc.EndDoc());
        // The name item's box: 49 to 59 mm across, 30 to 120 mm down.
        std::vector<std::vector<std::vector<std::string>>> pages(2);
        std::vector<PdfWord> inBox[2];
        for (const PdfWord& w : PdfWords(pdf))
            if (w.xMin >= 48.9 && w.xMax <= 59.1 && w.yMin >= 29.9 && w.yMax <= 120.1)
                inBox[w.page - 1].push_back(w);
        for (int p = 0; p < 2; ++p)
            for (const std::vector<TextRun>& line : Lines(inBox[p], true)) {
                pages[p].emplace_back();
                for (const TextRun& r : line) pages[p].back().push_back(r.text);
            }
        return pages;
    };
    using Runs = std::vector<std::vector<std::string>>;
    auto pages = render("card.pdf");
    EXPECT_EQ(pages[0], (Runs{{Utf8(u8"山田"), Utf8(u8"太郎"), Utf8(u8"様")},
                              {Utf8(u8"花子"), Utf8(u8"様")},
                              {Utf8(u8"健太"), Utf8(u8"くん")}}));
    EXPECT_EQ(pages[1], (Runs{{Utf8(u8"佐藤"), Utf8(u8"一郎"), Utf8(u8"様")}}));

    layout.Items[1].Enabled = 0;
    layout.Items[0].Enabled = 1;
    pages = render("names-only.pdf");
    EXPECT_EQ(pages[0],
              (Runs{{Utf8(u8"山田"), Utf8(u8"太郎")}, {Utf8(u8"花子")}, {Utf8(u8"健太")}}));
}

}  // namespace
