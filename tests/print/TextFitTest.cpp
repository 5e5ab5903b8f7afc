// Text laid out in the layout's own units: the same characters in the same places at every
// resolution, condensed into their boxes, and a text that still does not fit asked about before
// its page is printed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>

#include "CMyImageDC.h"
#include "CMyPdfDC.h"
#include "CMyTextLayout.h"
#include "CPrn.h"
#include "DemoBook.h"
#include "PrintFixtures.h"

namespace {

struct Frame {
    double left, top, right, bottom;  // millimetres
};

// Every enabled item's box on the page (of every label on a sheet), in millimetres.
std::vector<Frame> Frames(const PrintLayout& l) {
    std::vector<Frame> frames;
    const bool labels = l.LabelSheet == 1;
    for (int r = 0; r < (labels ? l.Rows() : 1); ++r)
        for (int c = 0; c < (labels ? l.Columns() : 1); ++c) {
            const double ox = labels ? l.SheetLeft + c * (l.PaperWidth + l.LabelGapX) : 0;
            const double oy = labels ? l.SheetTop + r * (l.PaperHeight + l.LabelGapY) : 0;
            for (const LayoutItem& item : l.Items) {
                if (item.Enabled != 1) continue;
                const CMyObjFont& f = item.Font;
                const double x0 = ox + f.Left, y0 = oy + f.Top;
                const double x1 = f.Vertical == 1 ? x0 - 2.0 * f.Width : x0 + f.Width;
                frames.push_back({std::min(x0, x1) / 100, y0 / 100, std::max(x0, x1) / 100,
                                  (y0 + f.Height) / 100});
            }
        }
    return frames;
}

// How many clip paths the page streams of a PDF set.
int ClipsIn(const std::string& pdf) {
    const QByteArray data = QByteArray::fromStdString(pdf);
    int clips = 0;
    for (qsizetype at = data.indexOf("/FlateDecode"); at >= 0;
         at = data.indexOf("/FlateDecode", at + 1)) {
        const qsizetype start = data.indexOf("stream\n", at) + 7;
        const qsizetype end = data.indexOf("endstream", start);
        if (start < 7 || end < 0) break;
        // qUncompress wants the inflated size in front; a generous guess is enough.
        QByteArray zipped("\x01\x00\x00\x00", 4);
        zipped += data.mid(start, end - start);
        const QByteArray page = qUncompress(zipped);
        clips += static_cast<int>(page.count("\nW n") + page.count("\nW* n"));
    }
    return clips;
}

class TextFitTest : public testing::Test {
  protected:
    void SetUp() override {
        prn.Notice = ShowRequest;
        prn.Confirm = AskThroughMessages;
        EnsureGuiApp();
        MakeAddressBook(db);
        prn.SetTable(&db);
    }
    void UseKind(int kind) {
        SetBuiltInLayout(layout, kind);
        SetDrawInFrame(layout, 1);
        prn.LoadSender();
        prn.Records.Bind(&db);
        prn.Records.SetSort(SJ(u8"カナ"), 1);
        ASSERT_EQ(prn.Records.SetFilter(SJ(u8"宛名区分='0'")), 0);
    }
    std::vector<PdfWord> Render(int dpi) {
        const bool labels = layout.LabelSheet == 1;
        const std::string path = dir.File("r" + std::to_string(dpi) + ".pdf");
        CMyPdfDC dc(path, (labels ? layout.SheetWidth : layout.PaperWidth) / 100.0,
                    (labels ? layout.SheetHeight : layout.PaperHeight) / 100.0, dpi);
        EXPECT_TRUE(dc.StartDoc("test"));
        prn.SwitchToDeviceScale(dc);
        prn.DrawPages(dc, 1, 9999);
        prn.RestoreDesignScale();
        EXPECT_TRUE(dc.EndDoc());
        return PdfWords(path);
    }

    TempDir dir;
    CMyDB db;
    PrintLayout layout;
    CPrn prn{&layout};
};

TEST_F(TextFitTest, EveryDemoCharacterLandsInItsBoxAtEveryResolution) {
    ASSERT_GT(AddDemoRecords(db), 30);
    for (const int kind : {1, 2, 3, 4, 5, 6, 7, 13, 14}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        UseKind(kind);
        // Condensed where it must be, every demo text fits its item.
        for (const TextOverflow& o : prn.FindOverflows()) ADD_FAILURE() << U8(o.name);
        const std::vector<Frame> frames = Frames(layout);
        const std::vector<PdfWord> reference = Render(600);
        ASSERT_FALSE(reference.empty());
        for (const int dpi : {96, 150, 300, 600}) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi");
            const std::vector<PdfWord> words = dpi == 600 ? reference : Render(dpi);
            ASSERT_EQ(words.size(), reference.size());
            for (size_t i = 0; i < words.size(); ++i) {
                const PdfWord& w = words[i];
                EXPECT_EQ(w.text, reference[i].text);
                EXPECT_EQ(w.page, reference[i].page);
                EXPECT_NEAR(w.xMin, reference[i].xMin, 0.1) << w.text;
                EXPECT_NEAR(w.xMax, reference[i].xMax, 0.1) << w.text;
                EXPECT_NEAR(w.yMin, reference[i].yMin, 0.1) << w.text;
                // Nothing reaches past its box along the line (a glyph's box may stand a
                // little proud of the font's cell across it).
                const bool inside = std::any_of(frames.begin(), frames.end(), [&](const Frame& f) {
                    const double cx = (w.xMin + w.xMax) / 2, cy = (w.yMin + w.yMax) / 2;
                    return cx >= f.left && cx <= f.right && cy >= f.top && cy <= f.bottom &&
                           w.xMin >= f.left - 0.3 && w.xMax <= f.right + 0.3 &&
                           w.yMin >= f.top - 1.5 && w.yMax <= f.bottom + 1.5;
                });
                EXPECT_TRUE(inside)
                    << w.text << " " << w.xMin << "," << w.yMin << " - " << w.xMax << "," << w.yMax;
            }
        }
    }
}

TEST_F(TextFitTest, ALongLineIsCondensedToItsBoxAndOnlyBeyondSixtyPercentCut) {
    CMyObjFont f;
    f.SetFaceName(SJ(u8"ＭＳ ゴシック"));
    f.FontSize = -500;  // a 5 mm em: ten full-width characters are 50 mm
    f.SetPosition(1000, 1000);
    f.SetHeight(600);
    f.DrawInFrame = 1;
    f.SetText(SJ(u8"一二三四五六七八九十"));
    struct Case {
        int width;
        double factor;
        bool fits;
    } cases[] = {{6000, 1.0, true},
                 {5000, 1.0, true},
                 {4000, 0.8, true},
                 {3000, 0.6, true},
                 {2900, 0.6, false}};
    for (const Case& c : cases) {
        f.SetWidth(c.width);
        const CMyTextLayout t(f);
        EXPECT_NEAR(t.LineLength(0), 5000, 1) << c.width;
        EXPECT_NEAR(t.LineFactor(0), c.factor, 0.001) << c.width;
        EXPECT_EQ(t.Fits(), c.fits) << c.width;
    }
    // Down the column for vertical items.
    f.Vertical = 1;
    f.SetFaceName(SJ(u8"@ＭＳ ゴシック"));
    f.SetWidth(300);
    f.SetHeight(4000);
    EXPECT_NEAR(CMyTextLayout(f).LineFactor(0), 0.8, 0.001);
    // An item drawn without its frame is never condensed.
    f.DrawInFrame = 0;
    EXPECT_EQ(CMyTextLayout(f).LineFactor(0), 1.0);
    EXPECT_TRUE(CMyTextLayout(f).Fits());
}

TEST_F(TextFitTest, ATextCutAtItsBoxIsAskedAboutAndFramedRedInThePreview) {
    ScopedMessageRecorder messages;
    for (const char8_t* name : {u8"長井　一", u8"短井　二"}) {
        AddContact(db, {{BookField::kSender, u8"0"},
                        {BookField::kPrint, u8"1"},
                        {BookField::kName, name},
                        {BookField::kAddress1,
                         name == std::u8string(u8"長井　一")
                             // 48 characters: 135 mm at 60 % in a 120 mm column
                             ? u8"北海道札幌市中央区北一条西二丁目三番地四号室五六七八九"
                               u8"十番地の一二三四五六七八九十北海道札幌市中"
                             : u8"札幌市"}});
    }
    const std::string cond = SJ(u8"印字区分='1' and 宛名区分='0'");
    const std::string name = SJ(u8"普通はがき");
    // The run is made without a question (the preview opens at once); the question comes
    // before its pages go out.
    messages.recorder.Answer(MsgResult::No);
    ASSERT_TRUE(prn.PrepareRun(name, 2, cond, ""));
    EXPECT_TRUE(messages.recorder.boxes.empty());
    EXPECT_FALSE(prn.ConfirmCutTexts(1, prn.SheetCount()));
    ASSERT_EQ(messages.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages.recorder.boxes[0].defaultButton, MsgResult::No);
    const std::string text = messages.recorder.LastTextUtf8();
    EXPECT_EQ(text.rfind(Utf8(u8"1件の宛名で文字が枠に収まりません。印刷しますか？"), 0), 0u)
        << text;
    EXPECT_NE(text.find(Utf8(u8"長井　一")), std::string::npos);
    EXPECT_EQ(text.find(Utf8(u8"短井　二")), std::string::npos);
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"確認"));

    messages.recorder.Answer(MsgResult::Yes);
    EXPECT_TRUE(prn.ConfirmCutTexts(1, prn.SheetCount()));
    const std::vector<TextOverflow> overflows = prn.FindOverflows();
    ASSERT_EQ(overflows.size(), 1u);
    EXPECT_EQ(overflows[0].items, std::vector<int>{13});
    // Pages without the cut card are printed without a question.
    messages.recorder.Clear();
    messages.recorder.Answer(MsgResult::No);
    const int other = overflows[0].row == 0 ? 2 : 1;
    EXPECT_TRUE(prn.ConfirmCutTexts(other, other));
    EXPECT_TRUE(messages.recorder.boxes.empty());

    // The preview frames the cut item in red; the record that fits shows no red.
    auto redPixels = [&](int row) {
        CMyImageDC dc(prn.PageWidth(), prn.PageHeight(), 100, 148);
        CPageView view;
        EXPECT_TRUE(prn.DrawPreview(prn.SheetOfRow(row), &view, dc, 1.0));
        const QImage& image = dc.Finish();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            }
        return red;
    };
    EXPECT_GT(redPixels(overflows[0].row), 100);
    EXPECT_EQ(redPixels(overflows[0].row == 0 ? 1 : 0), 0);
}

// Only a text that would pass its box is clipped: the ink of its glyphs decides, not the font's
// cell (a postal code's digit sits in a box lower than the cell), and an unframed item is never
// measured.
TEST_F(TextFitTest, OnlyATextPassingItsBoxIsClipped) {
    CMyObjFont f;
    f.SetFaceName(SJ(u8"ＭＳ ゴシック"));
    f.FontSize = -500;
    f.SetPosition(1000, 1000);
    f.DrawInFrame = 1;
    struct Case {
        const char8_t* text;
        int width, height, vertical;
        bool inside;
    } cases[] = {
        {u8"一二三", 2000, 700, 0, true},
        {u8"１", 500, 500, 0, true},                      // lower than the cell, ink inside
        {u8"一二三", 2000, 250, 0, false},                // too low for the glyphs
        {u8"一二三四五六七八九十", 2900, 700, 0, false},  // cut beyond 60 %
        {u8"一二三\r\n四五六", 2000, 700, 0, false},      // a second line below the box
        {u8"一二三", 300, 2000, 1, true},                 // a column left of its point
        {u8"一二三\r\n四五六", 300, 2000, 1, false},      // a second column beyond it
    };
    for (const Case& c : cases) {
        f.Vertical = c.vertical;
        f.SetFaceName(SJ(c.vertical == 1 ? u8"@ＭＳ ゴシック" : u8"ＭＳ ゴシック"));
        f.SetWidth(c.width);
        f.SetHeight(c.height);
        f.SetText(SJ(c.text));
        EXPECT_EQ(CMyTextLayout(f).Inside(), c.inside) << U8(f.Text) << " " << c.height;
    }
    f.Vertical = 0;
    f.SetFaceName(SJ(u8"ＭＳ ゴシック"));
    f.DrawInFrame = 0;
    f.SetText(SJ(u8"一"));
    EXPECT_FALSE(CMyTextLayout(f).Inside());

    // On paper: of two items, only the one cut is clipped.
    const std::string path = dir.File("clip.pdf");
    {
        CMyPdfDC dc(path, 100, 148);
        ASSERT_TRUE(dc.StartDoc("clip"));
        ASSERT_TRUE(dc.StartPage());
        f.DrawInFrame = 1;
        f.ScaleX = dc.ScaleX();
        f.ScaleY = dc.ScaleY();
        f.SetWidth(2000);
        f.SetHeight(700);
        f.SetText(SJ(u8"一二三"));
        f.Draw(dc, 0, 0, true);
        f.SetPosition(1000, 5000);
        f.SetWidth(2900);
        f.SetText(SJ(u8"四五六七八九十一二三四五"));
        f.Draw(dc, 0, 0, true);
        ASSERT_TRUE(dc.EndDoc());
    }
    EXPECT_EQ(ClipsIn(ReadFileBytes(path)), 1);
}

}  // namespace
