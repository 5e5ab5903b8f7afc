// The renderer: what each item prints, where it lands on paper, label sheets, vertical writing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "AddressBookFields.h"
#include "CMyAddressText.h"
#include "CMyBookOrder.h"
#include "CMyDB.h"
#include "CMyFontFace.h"
#include "CMyImageDC.h"
#include "CMyPrintRun.h"
#include "CMyPrinterDC.h"
#include "CMySender.h"
#include "CPrn.h"
#include "PrintFixtures.h"

namespace {

class RenderTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        MakeAddressBook(db);
        prn.SetTable(&db);
        SetBuiltInLayout(layout, 2);
        SetDrawInFrame(layout, 1);
    }
    // The record set over every recipient, cursor on the first.
    void SelectRecipients() {
        prn.Records.Bind(&db);
        prn.Records.SetFilter(SJ(u8"宛名区分='0'"));
    }
    std::string Text(int item) {
        std::string t;
        EXPECT_TRUE(prn.ItemText(item, t)) << item;
        return U8(t);
    }
    std::string PdfPath(const char* name) { return dir.File(name); }
    // Draws every record of the set, a page each (a sheet on label layouts), into a PDF.
    void RenderPdf(const std::string& path, bool fullPage = true, double marginMm = 0) {
        CMyPrinterDC dc;
        const bool labels = layout.LabelSheet == 1;
        ASSERT_TRUE(dc.Setup(CMyPrinterSettings::PdfFile(
            path, (labels ? layout.SheetWidth : layout.PaperWidth) / 100.0,
            (labels ? layout.SheetHeight : layout.PaperHeight) / 100.0)));
        if (!fullPage) {
            dc.Printer().setFullPage(false);
            dc.Printer().setPageMargins(QMarginsF(marginMm, marginMm, marginMm, marginMm),
                                        QPageLayout::Millimeter);
        }
        ASSERT_TRUE(dc.StartDoc("test"));
        prn.SwitchToDeviceScale(dc);
        prn.DrawPages(dc, 1, 9999);
        prn.RestoreDesignScale();
        ASSERT_TRUE(dc.EndDoc());
        // NORVELA_KEEP_RENDER=folder keeps the PDF for a look.
        if (const char* keep = std::getenv("NORVELA_KEEP_RENDER")) {
            const std::string name = path.substr(path.rfind('/') + 1);
            std::system(("mkdir -p '" + std::string(keep) + "' && cp '" + path + "' '" + keep +
                         "/" + name + "'")
                            .c_str());
        }
    }

    TempDir dir;
    CMyDB db;
    PrintLayout layout;
    CPrn prn{&layout};
};

TEST_F(RenderTest, PostalCodeBoxes) {
    const struct {
        const char* code;
        const char* boxes[7];
    } cases[] = {
        {"123-4567", {"1", "2", "3", "4", "5", "6", "7"}},
        {"1234567", {"1", "2", "3", "5", "6", "7", ""}},
        {"123", {"1", "2", "3", "", "", "", ""}},
        {"", {"", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        db.ClearRecords();
        AddContact(db,
                   {{BookField::kSender, u8"0"},
                    {BookField::kPostalCode, std::u8string(c.code, c.code + std::strlen(c.code))}});
        AddContact(db,
                   {{BookField::kSender, u8"1"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kPostalCode, std::u8string(c.code, c.code + std::strlen(c.code))}});
        ASSERT_EQ(prn.LoadSender(), 0);
        SelectRecipients();
        for (int box = 0; box < 7; ++box) {
            EXPECT_EQ(Text(4 + box), c.boxes[box]) << c.code << " box " << box + 1;
            EXPECT_EQ(Text(30 + box), c.boxes[box]) << c.code << " sender box " << box + 1;
        }
        EXPECT_EQ(Text(3), c.code);
        EXPECT_EQ(Text(29), c.code);
    }
}

TEST_F(RenderTest, ComposedTextsAndConversions) {
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"山田太郎"},
                    {BookField::kHonorific, u8""},
                    {BookField::kPrefecture, u8"東京都"},
                    {BookField::kAddress1, u8"千代田区１－２－３"},
                    {BookField::kAddress2, u8"ABC 1-2-3 １２番地 １０号"},
                    {BookField::kSex, u8"男"}});
    SelectRecipients();
    EXPECT_EQ(prn.LoadSender(), 202);  // no marked sender: its items print empty
    SelectRecipients();
    EXPECT_EQ(Text(1), Utf8(u8"山田太郎　"));
    EXPECT_EQ(Text(19), Utf8(u8"男"));
    EXPECT_EQ(Text(28), "");
    EXPECT_EQ(Text(39), "");
    // Vertical items 12-14 take the chosen dash; horizontal ones keep the minus sign.
    EXPECT_EQ(Text(13), Utf8(u8"千代田区１―２―３"));
    EXPECT_EQ(Text(12), Utf8(u8"東京都千代田区１―２―３"));
    layout.Items[13].Font.SetVertical(0);
    EXPECT_EQ(Text(13), Utf8(u8"千代田区１－２－３"));
    layout.HyphenChar = 0;
    layout.Items[13].Font.SetVertical(1);
    EXPECT_EQ(Text(13), Utf8(u8"千代田区１－２－３"));
    layout.HyphenChar = 0x815B;
    EXPECT_EQ(Text(13), Utf8(u8"千代田区１ー２ー３"));
    // Kanji numerals digit by digit, half-width digits too.
    layout.KanjiDigits = 1;
    EXPECT_EQ(Text(14), Utf8(u8"ABC 一-二-三 一二番地 一〇号"));
    EXPECT_EQ(Text(13), Utf8(u8"千代田区一ー二ー三"));
    // Fixed texts print as stored; an item whose field name is empty is not drawn.
    EXPECT_EQ(Text(48), Utf8(u8"自由01"));
    layout.Items[0].FieldName[0] = '\0';
    std::string t;
    EXPECT_FALSE(prn.ItemText(0, t));
}

TEST(KanjiDigits, CountingFormAndWhereDigitsStayDigitByDigit) {
    struct Case {
        int mode;
        const char8_t* in;
        const char8_t* out;
    } cases[] = {
        {2, u8"1丁目2番3号", u8"一丁目二番三号"},
        {2, u8"千代田区丸の内１丁目２番３号", u8"千代田区丸の内一丁目二番三号"},
        {2, u8"10", u8"十"},
        {2, u8"12", u8"十二"},
        {2, u8"20", u8"二十"},
        {2, u8"105", u8"百五"},
        {2, u8"110番", u8"百十番"},
        {2, u8"999", u8"九百九十九"},
        {2, u8"0", u8"〇"},
        {2, u8"ABCビル10F 503号", u8"ABCビル十F 五百三号"},
        // Four digits or more, a leading zero, a room number after a dash at the end.
        {2, u8"1234番地", u8"一二三四番地"},
        {2, u8"05", u8"〇五"},
        {2, u8"９－１０－１１", u8"九－十－一一"},
        {2, u8"3-4-502 ", u8"三-四-五〇二 "},
        {2, u8"3-4号", u8"三-四号"},
        {1, u8"１０番地12", u8"一〇番地一二"},
        {0, u8"１０番地12", u8"１０番地12"},
    };
    for (const Case& c : cases) {
        std::string text = SJ(c.in);
        CMyAddressText::ConvertDigits(text, c.mode);
        EXPECT_EQ(U8(text), Utf8(c.out)) << Utf8(c.in);
    }
}

TEST_F(RenderTest, ConversionsStepOverDoubleByteCharacters) {
    // "ー" is 0x81 0x5B, "ｰ"... a trail byte 0x81 followed by 0x7C must not be taken for "－".
    std::string text = SJ(u8"ア");  // 0x83 0x41
    text = "\x83\x81\x7C";          // a lead byte whose trail is 0x81, then a lone '|'
    layout.HyphenChar = 0x815C;
    prn.ReplaceHyphens(text);
    EXPECT_EQ(text, "\x83\x81\x7C");
    text = "\x82\x82\x4F";  // "ｂ" then 'O'
    layout.KanjiDigits = 1;
    prn.KanjiDigits(text);
    EXPECT_EQ(text, "\x82\x82\x4F");
}

// On paper every horizontal item's text starts where its layout puts it, and vertical items
// read top to bottom in the column left of their reference point.
TEST_F(RenderTest, PostcardTextStandsWhereTheLayoutPutsIt) {
    SetBuiltInLayout(layout, 1);
    SetDrawInFrame(layout, 1);
    layout.Items[48].Enabled = 1;  // 自由01, vertical, fixed text
    layout.Items[3].Enabled = 1;   // whole postal code, horizontal
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"山田太郎"},
                    {BookField::kHonorific, u8"様"},
                    {BookField::kPostalCode, u8"123-4567"},
                    {BookField::kAddress1, u8"東京都千代田区"},
                    {BookField::kAddress2, u8"丸の内ビル（ノース）"}});
    SelectRecipients();
    const std::string pdf = PdfPath("card.pdf");
    RenderPdf(pdf);
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_FALSE(words.empty());
    auto find = [&](const std::string& text) -> const PdfWord* {
        for (const PdfWord& w : words)
            if (w.text == text) return &w;
        return nullptr;
    };
    // Horizontal: the postal code boxes and the whole code.
    const PdfWord* code = find("123-4567");
    ASSERT_NE(code, nullptr);
    EXPECT_NEAR(code->xMin, 46.0, 1.0);
    EXPECT_NEAR(code->yMin, 13.0, 1.0);
    // Vertical: each character of 住所１ in order down the column left of x = 92 mm.
    const std::u8string address = u8"東京都千代田区";
    double lastY = 0;
    for (size_t i = 0; i < address.size(); i += 3) {
        const std::string ch(reinterpret_cast<const char*>(address.data()) + i, 3);
        const PdfWord* w = nullptr;
        for (const PdfWord& c : words)
            if (c.text.find(ch) != std::string::npos && c.xMax <= 92.5 && c.xMin >= 86.0) w = &c;
        ASSERT_NE(w, nullptr) << ch;
        EXPECT_GT(w->yMin, lastY) << ch;
        if (i == 0) {
            EXPECT_NEAR(w->yMin, 25.0, 1.0);
        }
        EXPECT_NEAR(w->xMax, 92.0, 1.0);
        lastY = w->yMin;
    }
    // Vertical forms (the long-vowel mark, brackets) still read as their characters.
    std::string all;
    for (const PdfWord& w : words) all += w.text;
    for (const char8_t* c : {u8"ー", u8"（", u8"）", u8"ビ"})
        EXPECT_NE(all.find(Utf8(c)), std::string::npos) << Utf8(c);
}

TEST_F(RenderTest, LabelSheetsFillRowByRow) {
    SetBuiltInLayout(layout, 7);
    SetDrawInFrame(layout, 1);
    for (int i = 1; i <= 13; ++i) {
        const std::string name = "R" + std::to_string(100 + i);
        AddContact(db, {{BookField::kSender, u8"0"},
                        {BookField::kName, std::u8string(name.begin(), name.end())}});
    }
    SelectRecipients();
    const std::string pdf = PdfPath("labels.pdf");
    RenderPdf(pdf);
    const std::vector<PdfWord> words = PdfWords(pdf);
    int found = 0;
    for (const PdfWord& w : words) {
        if (w.text.size() != 4 || w.text[0] != 'R') continue;
        const int n = std::atoi(w.text.c_str() + 1) - 101;  // 0-based record
        ++found;
        const int page = n / 12, row = (n % 12) / 2, column = n % 2;
        EXPECT_EQ(w.page, page + 1) << w.text;
        // Item 1: Left 800, Top 2900 inside the label at the sheet's grid.
        EXPECT_NEAR(w.xMin, (2030 + column * (8380 + 380) + 800) / 100.0, 1.0) << w.text;
        EXPECT_NEAR(w.yMin, (2030 + row * 4230 + 2900) / 100.0, 1.0) << w.text;
    }
    EXPECT_EQ(found, 13);
    // The cursor is where the sheet started.
    prn.Records.GoTo(0);
    CMyImageDC image(100, 100, 10, 10);
    prn.DrawLabelSheet(nullptr, image);
    EXPECT_EQ(prn.Records.Position(), 0);
}

// A partly used sheet: a run started at label (2, 1) of a 2 x 6 sheet puts its first record
// there, fills the rest of that sheet, and the next sheet starts at its first label.
TEST_F(RenderTest, ARunStartedAtALabelFillsTheSheetFromThere) {
    SetBuiltInLayout(layout, 7);
    SetDrawInFrame(layout, 1);
    for (int i = 1; i <= 13; ++i) {
        const std::string name = "R" + std::to_string(100 + i);
        AddContact(db, {{BookField::kSender, u8"0"},
                        {BookField::kName, std::u8string(name.begin(), name.end())}});
    }
    SelectRecipients();
    prn.SetStartLabel(2);  // row 2, column 1
    EXPECT_EQ(prn.SheetCount(), 2);
    EXPECT_EQ(prn.FirstRowOfSheet(1), 10);
    const std::string pdf = PdfPath("labels-started.pdf");
    RenderPdf(pdf);
    int found = 0;
    for (const PdfWord& w : PdfWords(pdf)) {
        if (w.text.size() != 4 || w.text[0] != 'R') continue;
        const int slot = std::atoi(w.text.c_str() + 1) - 101 + 2;  // from the sheet's start
        ++found;
        const int page = slot / 12, row = (slot % 12) / 2, column = slot % 2;
        EXPECT_EQ(w.page, page + 1) << w.text;
        EXPECT_NEAR(w.xMin, (2030 + column * (8380 + 380) + 800) / 100.0, 1.0) << w.text;
        EXPECT_NEAR(w.yMin, (2030 + row * 4230 + 2900) / 100.0, 1.0) << w.text;
    }
    EXPECT_EQ(found, 13);
    // A page layout ignores the start.
    SetBuiltInLayout(layout, 2);
    EXPECT_EQ(prn.StartLabel(), 0);
}

// A printer whose origin is its printable area's corner: positions still count from the
// paper's edge, so Left 1000 prints 10 mm from it, not 14.
TEST_F(RenderTest, MarginRuleMeasuresFromThePaperEdge) {
    SetBuiltInLayout(layout, 2);
    SetDrawInFrame(layout, 1);
    for (LayoutItem& item : layout.Items) item.Enabled = 0;
    layout.Items[3].Enabled = 1;
    layout.Items[3].Font.SetPosition(1000, 3000);
    AddContact(db, {{BookField::kSender, u8"0"}, {BookField::kPostalCode, u8"987-6543"}});
    SelectRecipients();
    const std::string pdf = PdfPath("margin.pdf");
    RenderPdf(pdf, false, 4.0);
    const std::vector<PdfWord> words = PdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_NEAR(words[0].xMin, 10.0, 0.5);
}

// Ink of one item drawn alone on an image at 10 pixels per millimetre.
QRect InkOf(CMyObjFont font) {
    font.ScaleX = font.ScaleY = 0.1;
    CMyImageDC dc(1000, 1500, 100, 150);
    font.Draw(dc, 0, 0, false);
    const QImage& image = dc.Finish();
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST_F(RenderTest, VerticalFormsAndSidewaysHalfWidth) {
    CMyObjFont f;
    f.SetFaceName(SJ(u8"@ＭＳ ゴシック"));
    f.Vertical = 1;
    f.SetPosition(5000, 1000);
    f.SetWidth(400);
    f.SetHeight(12000);
    f.FontSize = 800;
    f.DrawInFrame = 1;
    // The long-vowel mark stands as a vertical bar in a column left of x = 50 mm.
    f.SetText(SJ(u8"ー"));
    QRect ink = InkOf(f);
    EXPECT_GT(ink.height(), 2 * ink.width()) << ink.width() << "x" << ink.height();
    EXPECT_LE(ink.right(), 500);
    EXPECT_GE(ink.left(), 500 - 90);
    // Horizontal, the same mark is a flat bar.
    CMyObjFont h = f;
    h.Vertical = 0;
    h.SetFaceName(SJ(u8"ＭＳ ゴシック"));
    ink = InkOf(h);
    EXPECT_GT(ink.width(), 2 * ink.height());
    // Half-width letters lie on their side: "lll" runs down the column.
    f.SetText("llllll");
    ink = InkOf(f);
    EXPECT_GT(ink.height(), 2 * ink.width());
    // A line break starts the next column to the left (inside a box wide enough for two).
    f.SetWidth(1000);
    f.SetText(SJ(u8"一\r\n一"));
    ink = InkOf(f);
    EXPECT_GT(ink.width(), 100);  // two columns of about 8 mm
    EXPECT_LE(ink.right(), 500);
    // Framed drawing is clipped to the box: a long text stops at Top + Height.
    f.SetHeight(2000);
    f.SetText(SJ(u8"国国国国国国国国"));
    ink = InkOf(f);
    EXPECT_LE(ink.bottom(), 300);
}

// Half-width letters and digits of a vertical address stand upright, one a cell, as their
// full-width forms; with the layout's choice a two-digit number sits across one cell.
TEST_F(RenderTest, VerticalHalfWidthStandsUprightAndTwoDigitsSitAcross) {
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"見本"},
                    {BookField::kAddress1, u8"千代田区霞が関1-3-2"},
                    {BookField::kAddress2, u8"ABCビル10F 503号"}});
    SelectRecipients();
    // Item 14's column: 78 to 85 mm across (item 13's 7 mm right of it), from 25 mm down;
    // its words top to bottom.
    auto column = [&](const char* name, double shift = 0) {
        const std::string pdf = PdfPath(name);
        RenderPdf(pdf);
        std::vector<PdfWord> words;
        for (const PdfWord& w : PdfWords(pdf))
            if (w.xMin >= 77.5 + shift && w.xMax <= 85.5 + shift && w.yMin >= 24)
                words.push_back(w);
        std::sort(words.begin(), words.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
        return words;
    };
    // The stored text is unchanged.
    EXPECT_EQ(Text(14), Utf8(u8"ABCビル10F 503号"));
    std::vector<PdfWord> words = column("upright.pdf");
    std::vector<std::string> texts;
    for (const PdfWord& w : words) texts.push_back(w.text);
    const std::vector<std::string> upright = {
        Utf8(u8"Ａ"), Utf8(u8"Ｂ"), Utf8(u8"Ｃ"), Utf8(u8"ビ"), Utf8(u8"ル"), Utf8(u8"１"),
        Utf8(u8"０"), Utf8(u8"Ｆ"), Utf8(u8"５"), Utf8(u8"０"), Utf8(u8"３"), Utf8(u8"号")};
    EXPECT_EQ(texts, upright);
    // Upright, a hyphen's full-width form would lie across the column and read as 一: it is
    // drawn as the bar that stands along it.
    texts.clear();
    for (const PdfWord& w : column("dashes.pdf", 7)) texts.push_back(w.text);
    ASSERT_EQ(texts.size(), 12u);
    EXPECT_EQ(texts[7], Utf8(u8"１"));
    // (poppler reads the bar's vertical form as an em dash)
    for (const size_t dash : {size_t{8}, size_t{10}})
        EXPECT_TRUE(texts[dash] == Utf8(u8"―") || texts[dash] == Utf8(u8"—")) << texts[dash];

    layout.Reserved = 1;
    words = column("across.pdf");
    texts.clear();
    for (const PdfWord& w : words) texts.push_back(w.text);
    const std::vector<std::string> across = {Utf8(u8"Ａ"), Utf8(u8"Ｂ"), Utf8(u8"Ｃ"), Utf8(u8"ビ"),
                                             Utf8(u8"ル"), "10",         Utf8(u8"Ｆ"), Utf8(u8"５"),
                                             Utf8(u8"０"), Utf8(u8"３"), Utf8(u8"号")};
    ASSERT_EQ(texts, across);
    // "10" takes one cell: it is no higher than the "Ｆ" below it and stands in the column.
    EXPECT_NEAR(words[5].yMax - words[5].yMin, words[6].yMax - words[6].yMin, 0.5);
    EXPECT_LE(words[5].xMax - words[5].xMin, words[6].xMax - words[6].xMin + 0.2);
}

TEST_F(RenderTest, TurnedFaceUnderlineAndOpaqueBackground) {
    CMyObjFont f;
    f.SetFaceName(SJ(u8"ＭＳ 明朝"));  // no "@": the whole text is turned
    f.Vertical = 1;
    f.SetPosition(5000, 1000);
    f.SetWidth(500);
    f.SetHeight(12000);
    f.FontSize = 800;
    f.DrawInFrame = 1;
    f.SetText(SJ(u8"一一"));
    QRect ink = InkOf(f);
    EXPECT_GT(ink.height(), 4 * ink.width()) << ink.width() << "x" << ink.height();
    EXPECT_LE(ink.right(), 500);

    f.SetFaceName(SJ(u8"@ＭＳ 明朝"));
    f.SetText(SJ(u8"国国"));
    const QRect plain = InkOf(f);
    f.LogFont.Underline = 1;
    const QRect underlined = InkOf(f);
    EXPECT_LT(underlined.left(), plain.left());  // a line down the baseline's side
    EXPECT_GE(underlined.height(), plain.height());

    // Opaque: the text's cells are white over what was drawn before.
    f.LogFont.Underline = 0;
    f.Opaque = 1;
    f.ScaleX = f.ScaleY = 0.1;
    CMyImageDC dc(1000, 1500, 100, 150);
    dc.Painter()->fillRect(QRect(0, 0, 1000, 1500), Qt::black);
    f.Draw(dc, 0, 0, false);
    const QImage& image = dc.Finish();
    EXPECT_EQ(image.pixel(495, 105), qRgb(255, 255, 255));  // inside the first cell
    EXPECT_EQ(image.pixel(520, 105), qRgb(0, 0, 0));        // right of the column
}

TEST_F(RenderTest, GetFrameOfBothOrientations) {
    CMyObjFont f;
    f.ScaleX = f.ScaleY = 0.1;
    f.SetPosition(5000, 1000);
    f.SetWidth(400);
    f.SetHeight(3000);
    int l = 0, t = 0, r = 0, b = 0;
    f.GetFrame(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({500, 100, 540, 400}));
    f.Vertical = 1;
    f.GetFrame(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({420, 100, 500, 400}));
}

TEST_F(RenderTest, FitToFontSizesTheBox) {
    CMyObjFont f;
    f.SetScale(100, 148, 320, 470);
    f.SetFontSize(-500);
    f.SetVertical(0);
    f.SetHeight(1);
    f.FitToFont();
    // A 5 mm character has a cell of about 5 mm at the IPA faces' metrics.
    EXPECT_NEAR(f.Height, 500, 40);
    f.SetVertical(1);
    f.Width = 1;
    f.FitToFont();
    EXPECT_GT(f.Width, 200);
    EXPECT_LT(f.Width, 400);
}

TEST_F(RenderTest, FacesResolveToJapaneseFonts) {
    EXPECT_EQ(CMyFontFace::ResolveFamily(SJ(u8"ＭＳ 明朝")), QStringLiteral("IPAMincho"));
    EXPECT_EQ(CMyFontFace::ResolveFamily(SJ(u8"@ＭＳ ゴシック")), QStringLiteral("IPAGothic"));
    EXPECT_EQ(CMyFontFace::ResolveFamily(SJ(u8"ＭＳ Ｐゴシック")), QStringLiteral("IPAPGothic"));
    EXPECT_EQ(CMyFontFace::ResolveFamily("NoSuchFace"), QStringLiteral("IPAGothic"));
    EXPECT_EQ(CMyFontFace::ResolveFamily("DejaVu Sans"), QStringLiteral("IPAGothic"));
    LogFontA lf;
    lf.Weight = 700;
    lf.Italic = 1;
    const QFont negative = CMyFontFace::MakeFont(lf, -40);
    EXPECT_EQ(negative.pixelSize(), 40);
    EXPECT_TRUE(negative.bold());
    EXPECT_TRUE(negative.italic());
    // A positive height is the cell: the character is no taller than it.
    EXPECT_LE(CMyFontFace::MakeFont(lf, 40).pixelSize(), 40);
}

}  // namespace

#include "CMyPrint.h"
#include "FileSystem.h"
#include "Messages.h"

namespace {

TEST(CPrnLoadLayout, PrinterFileAndBackgroundOfALayout) {
    EnsureGuiApp();
    TempDir dir;
    ScopedMessageRecorder messages;
    PrintLayout layout;
    CMyPrint print;
    print.SetNotice(ShowRequest);
    CPrn prn(&layout);
    prn.Notice = ShowRequest;
    CMyPrintRun run(prn, print, ShowRequest);
    prn.SetFolders(dir.path(), NORVELA_BIN_DIR);
    const std::string name = SJ(u8"年賀2027");
    // A printer file beside a layout that has no file yet is not read: the defaults stand.
    ASSERT_EQ(CMyPrint::SavePrinterFile(PrinterFilePath(dir.path(), name),
                                        CMyPrinterSettings::PdfFile(dir.File("o.pdf"), 100, 148)),
              0);
    prn.LoadLayout(name, LayoutKind(name));
    EXPECT_EQ(layout.HasPrinter, 0);
    EXPECT_EQ(prn.Background.Width(), 320);  // repbk01.BMP all the same
    PrintLayout saved;
    SetBuiltInLayout(saved, 1);
    saved.Items[48].Enabled = 1;
    ASSERT_EQ(SaveLayoutFile(saved, LayoutFilePath(dir.path(), name)), 0);
    prn.LoadLayout(name, 2);
    EXPECT_EQ(layout.HasPrinter, 1);
    EXPECT_EQ(layout.Items[48].Enabled, 1);
    EXPECT_TRUE(messages.recorder.boxes.empty());
    // A damaged printer file: its message, and the layout prints on the default printer.
    ASSERT_TRUE(WriteFileAtomic(PrinterFilePath(dir.path(), name), "XX"));
    prn.LoadLayout(name, 2);
    EXPECT_EQ(layout.HasPrinter, 0);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷設定エラー(-2)"));
}

// Each card carries the sender its recipient names, else the run's marked sender; names no
// sender record carries are counted in one warning.
// The run's marked sender is the one the mail and the print dialog name (CMySender), however
// the book's flags lie: a deleted marked sender, marks on recipients, flags that are not "1".
TEST_F(RenderTest, TheRunsMarkedSenderIsTheOneCMySenderNames) {
    struct Contact {
        const char8_t* sender;
        const char8_t* print;
        bool deleted;
    };
    const std::vector<std::vector<Contact>> books = {
        {{u8"1", u8"1", true}, {u8"0", u8"1", false}, {u8"1", u8"0", false}, {u8"1", u8"1", false}},
        {{u8"1", u8"", false}, {u8"", u8"1", false}, {u8"0", u8"0", false}, {u8"1", u8"1", false}},
        {{u8"1", u8"0", false}, {u8"0", u8"1", false}, {u8"1", u8"0", false}},
    };
    for (size_t b = 0; b < books.size(); ++b) {
        SCOPED_TRACE(b);
        db.ClearRecords();
        for (size_t i = 0; i < books[b].size(); ++i) {
            const Contact& c = books[b][i];
            const std::string n = "S" + std::to_string(i);
            AddContact(db, {{BookField::kSender, c.sender},
                            {BookField::kPrint, c.print},
                            {BookField::kName, std::u8string(n.begin(), n.end())}});
            if (c.deleted) db.DeleteRecord(db.RecordCount() - 1);
        }
        const std::string expected = CMySender::Name(&db);
        EXPECT_EQ(prn.LoadSender(), expected.empty() ? 202 : 0);
        EXPECT_EQ(prn.Sender().Name, expected);
        EXPECT_EQ(prn.Records.Count(), 0);
    }
}

// A run large enough to be read in parts side by side leaves out exactly the households in
// mourning and counts exactly the cards naming a sender no sender record has, keeping the
// order of the rest; on an ordinary card every card is counted.
TEST_F(RenderTest, ALargeRunIsReadInPartsWithTheOutcomeOfOneCardAtATime) {
    ASSERT_EQ(EnsureBookField(db, BookField::kSenderName), 0);
    ASSERT_EQ(EnsureBookField(db, BookField::kNewYearRecord), 0);
    AddContact(db, {{BookField::kSender, u8"1"}, {BookField::kName, u8"山田　太郎"}});
    const int n = 4 * (1 << 16) + 123;
    const int sender = db.FieldIndex(FieldName(BookField::kSender));
    const int name = db.FieldIndex(FieldName(BookField::kName));
    const int kana = db.FieldIndex(FieldName(BookField::kKana));
    const int own = db.FieldIndex(FieldName(BookField::kSenderName));
    const int record = db.FieldIndex(FieldName(BookField::kNewYearRecord));
    const std::string known = SJ(u8"山田　太郎"), unknown = SJ(u8"誰か");
    int mourning = 0, unknownAll = 0, unknownLeft = 0;
    for (int i = 0; i < n; ++i) {
        db.NewRecord();
        db.SetValue(sender, "0");
        db.SetValue(name, ("R" + std::to_string(i)).c_str());
        char order[16];  // an order not the book's, one key each
        std::snprintf(order, sizeof order, "%07d", static_cast<int>((int64_t{i} * 7919) % n));
        db.SetValue(kana, order);
        const bool mourns = i % 7 == 3;
        db.SetValue(record, mourns ? "2026:S/M" : i % 5 == 0 ? "2026:S/S" : "");
        mourning += mourns ? 1 : 0;
        if (i % 11 == 5) {
            db.SetValue(own, unknown.c_str());
            ++unknownAll;
            unknownLeft += mourns ? 0 : 1;
        } else if (i % 13 == 1) {
            db.SetValue(own, known.c_str());
        }
        db.WriteRecord();
    }
    ASSERT_GT(CMyBookOrder::Parts(static_cast<size_t>(n)), 1u);
    ScopedMessageRecorder messages;
    prn.Notice = ShowRequest;
    prn.NewYear = 2027;
    const std::string condition = SJ(u8"宛名区分='0'");
    ASSERT_TRUE(prn.PrepareRun(SJ(u8"年賀状"), 1, condition, SJ(u8"カナ")));
    const std::vector<std::string> told = messages.recorder.TextsUtf8();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], Utf8(u8"喪中の") + std::to_string(mourning) + Utf8(u8"件を除きました。"));
    EXPECT_EQ(told[1], Utf8(u8"差出人が見つからない宛名が") + std::to_string(unknownLeft) +
                           Utf8(u8"件あります。"));
    ASSERT_EQ(prn.Records.Count(), n - mourning);
    int previous = -1;
    for (int row = 0; row < prn.Records.Count(); ++row) {
        const int r = prn.Records.RecordAt(row);
        const int i = r - 1;  // the sender record comes first
        ASSERT_NE(i % 7, 3) << row;
        const int order = std::stoi(db.GetValue(kana, r));
        ASSERT_GT(order, previous) << row;
        previous = order;
    }

    messages.recorder.Clear();
    ASSERT_TRUE(prn.PrepareRun(SJ(u8"はがき"), 2, condition, SJ(u8"カナ")));
    ASSERT_EQ(messages.recorder.TextsUtf8().size(), 1u);
    EXPECT_EQ(
        messages.recorder.LastTextUtf8(),
        Utf8(u8"差出人が見つからない宛名が") + std::to_string(unknownAll) + Utf8(u8"件あります。"));
    EXPECT_EQ(prn.Records.Count(), n);
}

TEST_F(RenderTest, EachRecipientCarriesTheSenderItNames) {
    ASSERT_EQ(EnsureBookField(db, BookField::kSenderName), 0);
    AddContact(db, {{BookField::kSender, u8"1"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"山田　太郎"},
                    {BookField::kPostalCode, u8"100-0001"}});
    AddContact(db, {{BookField::kSender, u8"1"},
                    {BookField::kPrint, u8"0"},
                    {BookField::kName, u8"山田　花子"},
                    {BookField::kJoint1, u8"健太"},
                    {BookField::kJoint2, u8"美咲"},
                    {BookField::kPostalCode, u8"530-0001"}});
    AddContact(db, {{BookField::kSender, u8"0"}, {BookField::kName, u8"佐藤"}});
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"鈴木"},
                    {BookField::kSenderName, u8"山田　花子"}});
    AddContact(db, {{BookField::kSender, u8"0"},
                    {BookField::kName, u8"高橋"},
                    {BookField::kSenderName, u8"田中"}});
    ASSERT_EQ(prn.LoadSender(), 0);
    SelectRecipients();
    ASSERT_EQ(prn.Records.Count(), 3);
    const char8_t* expected[][2] = {{u8"山田　太郎", u8"100-0001"},
                                    {u8"山田　花子・健太・美咲", u8"530-0001"},
                                    {u8"山田　太郎", u8"100-0001"}};
    for (int row = 0; row < 3; ++row) {
        prn.Records.GoTo(row);
        EXPECT_EQ(Text(28), Utf8(expected[row][0])) << row;
        EXPECT_EQ(Text(29), Utf8(expected[row][1])) << row;
    }
    EXPECT_EQ(prn.UnknownSenders(), 1);
    EXPECT_EQ(U8(prn.UnknownSendersWarning()), Utf8(u8"差出人が見つからない宛名が1件あります。"));
}

}  // namespace
