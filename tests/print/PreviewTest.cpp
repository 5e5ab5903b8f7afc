// The preview window offscreen: pages and sheets with their status, the page steps, zoom and
// scroll ranges, the sharp page at 200 %, printing the page shown, and rectangle 2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <filesystem>
#include <regex>

#include "CMyDC.h"
#include "CMyGlobal.h"
#include "CMyPrintContext.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"
#include "TfrmPreview.h"

namespace {

// Creates the QApplication once and leaves it alive for the rest of the process. Qt keeps
// references to argc and argv, so they are static: locals would dangle after the return. An
// application object that already exists is kept, and widgets need a QApplication, so EnsureGuiApp
// must not run first in the same process.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "preview_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Answers the print dialogs without opening a window. The program's own dialog accepts at once
// with pages 1 to 9999, far more than these tests prepare, so a run of three records still ends at
// page 3.
class PageDialog : public IPrintDialogs {
  public:
    int OwnPrintDialog(QWidget*, PrintRecord& record, const std::string&, int) override {
        record.fromPage = 1;
        record.toPage = 9999;
        return 1;
    }
    bool SystemPrintDialog(QWidget*, QPrinter&, PrintRecord&) override { return false; }
    bool PrintSetupDialog(QWidget*, QPrinter&) override { return false; }
};

// A typical test fills the book with AddRecords, saves a layout and prepares the renderer's run
// through Prepare, then builds a TfrmPreview on the same print context. The window pages over that
// prepared run, so records and layout must be in place before it is constructed. Beeps and message
// boxes end up in messages_, where the tests count them.
class PreviewTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureApp();
        std::filesystem::create_directories(home_.dir().File("user"));
        global_.ReadSettings(true);
        // The fields must exist before AddContact stores values by field name.
        MakeAddressBook(db_);
        printing_ =
            std::make_unique<CMyPrintContext>(global_, &db_, ShowRequest, AskThroughMessages);
    }
    // Two-digit names make the kana order equal the order of entry, so with one record a page R04
    // is on page 4. This holds up to 99 records. Sender 0 and print 1 are the values the filter in
    // Prepare asks for.
    void AddRecords(int n) {
        for (int i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "R%02d", i);
            const std::u8string n8(reinterpret_cast<const char8_t*>(name));
            AddContact(db_, {{BookField::kSender, u8"0"},
                             {BookField::kPrint, u8"1"},
                             {BookField::kName, n8},
                             {BookField::kKana, n8}});
        }
    }
    // Prepares the preview of layout kind under name, whose name item is horizontal.
    std::string Prepare(const char8_t* utf8, int kind) {
        PrintLayout l;
        SetBuiltInLayout(l, kind);
        l.Items[1].Enabled = 1;
        // SetVertical swaps width and height when the direction changes, so the width has to be
        // set after it. For kind 1 the name box is 500 x 9000 and becomes 9000 x 500, then the
        // next line narrows it to 4000. In kind 7 the name is horizontal already and nothing is
        // swapped.
        l.Items[1].Font.SetVertical(0);
        l.Items[1].Font.Width = 4000;
        const std::string name = SJ(utf8);
        // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a function
        // without a result.
        EXPECT_EQ(SaveLayoutFile(l, LayoutFilePath(global_.Path().UserFolder(), name)), 0);
        EXPECT_TRUE(printing_->Renderer().PrepareRun(
            name, kind, SJ(u8"印字区分='1' and 宛名区分='0'"), SJ(u8"カナ")));
        return name;
    }
    QString Page(const TfrmPreview& w) { return w.StatusBar1[1]->text(); }

    // Members are built from top to bottom and destroyed in reverse. printing_ is given global_
    // and the address of db_, so it stays last and goes first.
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    CMyGlobal global_{std::string(NORVELA_BIN_DIR) + "/"};
    CMyDB db_;
    std::unique_ptr<CMyPrintContext> printing_;
};

TEST_F(PreviewTest, LabelSheetsPageByPage) {
    // Kind 7 has 12 labels on a sheet: 12 records fill the first and the thirteenth opens the
    // second.
    AddRecords(13);
    TfrmPreview w(*printing_, Prepare(u8"ラベル", 7), nullptr);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("プレビュー(ラベル)"));
    EXPECT_EQ(w.StatusBar1[0]->text(), QString::fromUtf8("表示数：13"));
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  1 /   2"));
    w.mnuPrevClick();  // the first sheet: nothing
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  1 /   2"));
    w.mnuNextClick();
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  2 /   2"));
    w.mnuNextClick();  // the last sheet: nothing
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  2 /   2"));
    // Label sheets stop silently at both ends, while a layout with one record a page beeps there
    // (see StepsPastEitherEndBeepAndKeepThePage).
    EXPECT_EQ(messages_.recorder.beeps, 0);
    w.mnuPrevClick();
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  1 /   2"));
}

// The start label the user chose before the preview: the first sheet holds the labels from
// there on, and the sheets after it are whole.
TEST_F(PreviewTest, ASheetStartedPartWayPagesFromItsStartLabel) {
    AddRecords(13);
    int asked = 0;
    // Set before Prepare, since PrepareRun is what asks the question.
    printing_->Renderer().ChooseStart = [&] {
        ++asked;
        // Start labels count from 0, so the 12 labels of a sheet are 0 to 11 and 12 - 11 = 1 label
        // is left on the first sheet.
        printing_->Renderer().SetStartLabel(11);  // the last label of the first sheet
        return true;
    };
    TfrmPreview w(*printing_, Prepare(u8"ラベル", 7), nullptr);
    // Preparing the run and opening the window ask once between them, not once each.
    EXPECT_EQ(asked, 1);
    // One record on the first sheet, twelve on the second.
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  1 /   2"));
    w.mnuNextClick();
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  2 /   2"));
    w.mnuNextClick();  // the last sheet: nothing
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  2 /   2"));
    w.mnuPrevClick();
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  1 /   2"));
    // Cancelling the question cancels the preview.
    printing_->Renderer().ChooseStart = [] { return false; };
    EXPECT_FALSE(printing_->Renderer().PrepareRun(
        SJ(u8"ラベル"), 7, SJ(u8"印字区分='1' and 宛名区分='0'"), SJ(u8"カナ")));
}

TEST_F(PreviewTest, StepsPastEitherEndBeepAndKeepThePage) {
    AddRecords(2);
    TfrmPreview w(*printing_, Prepare(u8"はがき", 2), nullptr);
    // Images are compared as well as the status text, so a step that is refused must also leave
    // the drawn page as it was.
    const QImage first = w.PageImage();
    w.mnuPrevClick();
    EXPECT_EQ(messages_.recorder.beeps, 1);
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  1 /   2"));
    EXPECT_EQ(w.PageImage(), first);
    w.mnuNextClick();
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  2 /   2"));
    const QImage second = w.PageImage();
    EXPECT_NE(second, first);
    w.mnuNextClick();
    EXPECT_EQ(messages_.recorder.beeps, 2);
    EXPECT_EQ(Page(w), QString::fromUtf8("Page：  2 /   2"));
    EXPECT_EQ(w.PageImage(), second);
}

TEST_F(PreviewTest, ZoomScalesTheScrollRanges) {
    AddRecords(1);
    TfrmPreview w(*printing_, Prepare(u8"はがき", 2), nullptr);
    w.resize(500, 400);
    w.show();
    // Delivers the pending show and resize events, so that the scroll ranges below belong to the
    // 500 x 400 window.
    QApplication::processEvents();
    // The length a bar scrolls over. Qt's maximum is the last start position, so the visible part
    // has to be added: a maximum of 70 with a page step of 400 covers 470. A disabled bar counts
    // as 0.
    auto extent = [](QScrollBar* b) { return b->isEnabled() ? b->maximum() + b->pageStep() : 0; };
    const int page = printing_->Renderer().PageHeight();
    ASSERT_TRUE(w.scr_Right->isEnabled());
    EXPECT_NEAR(extent(w.scr_Right), page, 1);
    // A position other than 0, so that the check after the zoom shows the change of size going
    // back to the top.
    w.scr_Right->setValue(50);
    w.mnusSizeClick(200);
    EXPECT_TRUE(w.mnusSize200->isChecked());
    EXPECT_FALSE(w.mnusSize100->isChecked());
    EXPECT_EQ(w.scr_Right->value(), 0);
    EXPECT_NEAR(extent(w.scr_Right), 2 * page, 1);
    EXPECT_NEAR(extent(w.scr_Bottom), 2 * printing_->Renderer().PageWidth(), 1);
    w.mnusSizeClick(50);
    // Half a postcard fits: the bars are off.
    EXPECT_FALSE(w.scr_Right->isEnabled());
    // Half of an odd height is rounded up: 471 would give 236.
    EXPECT_EQ(w.PageImage().height(), (page + 1) / 2);
    EXPECT_GE(w.minimumWidth(), 500);
    EXPECT_GE(w.minimumHeight(), 400);
}

// The page area shows the renderer's picture of the page shown, whatever the cursor of the
// renderer's records says.
TEST_F(PreviewTest, At200PercentThePageAreaIsTheRenderersPictureOfThatSize) {
    AddRecords(2);
    TfrmPreview w(*printing_, Prepare(u8"年賀状", 1), nullptr);
    w.resize(700, 900);
    w.show();
    w.mnuNextClick();
    // Moves the record cursor away from the page shown. A window that drew from the cursor would
    // now show the first record instead of the second.
    printing_->Renderer().Records.GoTo(0);
    w.mnusSizeClick(200);
    w.scr_Right->setValue(80);
    // QScrollBar clamps a value to its range. Without this check a shorter range would surface
    // further down as a confusing pixel difference.
    ASSERT_EQ(w.scr_Right->value(), 80);
    QApplication::processEvents();
    const QImage grab = w.img_Page->grab().toImage().convertToFormat(QImage::Format_RGB32);

    CPrn& prn = printing_->Renderer();
    QImage expected(prn.PageWidth() * 2, prn.PageHeight() * 2, QImage::Format_RGB32);
    // The same gray as the window's page area, for the pixels the page does not paint. The render
    // hints below have to match too, or the edges of the glyphs would differ.
    expected.fill(Qt::gray);
    {
        // The block ends the painter before the image is copied.
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        CMyDC dc(&painter, expected.width(), expected.height(), 100, 148);
        CPageView view;
        // The page index counts from 0 here, so 1 is the second page, while the status bar and
        // CurrentPage count from 1.
        ASSERT_TRUE(prn.DrawPreview(1, &view, dc, 2.0));
    }
    // Scrolling by 80 moves the picture up, so row 0 of the window is row 80 of the page.
    const QImage shown = expected.copy(0, 80, grab.width(), grab.height());
    ASSERT_EQ(grab.size(), shown.size());
    int differ = 0;
    // The window can be wider than the page. Columns beyond the page are skipped, since copy has
    // no picture to take them from.
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width() && x < expected.width(); ++x)
            differ += grab.pixel(x, y) != shown.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST_F(PreviewTest, PrintsThePageShownAndKeepsRectangle2) {
    AddRecords(5);
    PageDialog dialog;
    printing_->Printer().SetDialogs(&dialog);
    const std::string pdf = home_.dir().File("shown.pdf");
    printing_->Printer().SetPrinterOverride(CMyPrinterSettings::PdfFile(pdf, 100, 148));
    // Stored before the window is built, because the constructor takes its place and size from
    // rectangle 2.
    global_.SetFormRect(2, 30, 40, 640, 720);
    TfrmPreview w(*printing_, Prepare(u8"はがき", 2), nullptr);
    EXPECT_EQ(w.geometry(), QRect(30, 40, 640, 720));
    for (int i = 0; i < 3; ++i) w.mnuNextClick();
    EXPECT_EQ(w.CurrentPage(), 4);
    w.N1Click();
    std::vector<std::string> names;
    // Keeps the record names and drops other words on the page. The number in front is the page
    // within the PDF, not within the preview: record 4 comes out as page 1 of a file with one
    // page.
    for (const PdfWord& word : PdfWords(pdf))
        if (std::regex_match(word.text, std::regex("R[0-9][0-9]")))
            names.push_back(std::to_string(word.page) + ":" + word.text);
    EXPECT_EQ(names, std::vector<std::string>{"1:R04"});
    EXPECT_EQ(w.CurrentPage(), 4);
    w.setGeometry(50, 60, 600, 700);
    // Closing is what writes the new geometry back to rectangle 2.
    w.mnuFileCloseClick();
    const FormRect r = global_.GetFormRect(2);
    EXPECT_EQ(QRect(r.left, r.top, r.width, r.height), QRect(50, 60, 600, 700));
}

// A run with a text cut at its box opens its preview without a question. Printing from the
// preview asks before anything goes out, about the pages chosen only, and No prints nothing.
TEST_F(PreviewTest, PrintingFromThePreviewAsksAboutCutTextsAndNoPrintsNothing) {
    AddRecords(2);
    // Kana R03 sorts this record behind R01 and R02, so the long address is on page 3 and page 1
    // has nothing to ask about.
    AddContact(db_, {{BookField::kSender, u8"0"},
                     {BookField::kPrint, u8"1"},
                     {BookField::kName, u8"長井　一"},
                     {BookField::kKana, u8"R03"},
                     // 48 characters: 135 mm at 60 % in a 120 mm column
                     {BookField::kAddress1,
                      u8"北海道札幌市中央区北一条西二丁目三番地四号室五六"
                      u8"七八九十番地の一二三四五六七八九十北海道札幌市中"}});
    PageDialog dialog;
    printing_->Printer().SetDialogs(&dialog);
    const std::string pdf = home_.dir().File("cut.pdf");
    printing_->Printer().SetPrinterOverride(CMyPrinterSettings::PdfFile(pdf, 100, 148));
    TfrmPreview w(*printing_, Prepare(u8"はがき", 2), nullptr);
    EXPECT_TRUE(messages_.recorder.boxes.empty());
    ASSERT_EQ(w.Pages(), 3);

    w.N1Click();  // page 1: every text fits
    EXPECT_TRUE(messages_.recorder.boxes.empty());
    EXPECT_FALSE(PdfWords(pdf).empty());
    // Removed so that the file's absence after No proves that nothing was printed.
    std::filesystem::remove(pdf);

    // The answer is set before the click, because the box is answered while the click is still
    // running.
    messages_.recorder.Answer(MsgResult::No);
    w.mnuFilePrintClick();
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    const std::string text = messages_.recorder.LastTextUtf8();
    // rfind from position 0 that yields 0 means the message starts with this text.
    EXPECT_EQ(text.rfind(Utf8(u8"1件の宛名で文字が枠に収まりません。印刷しますか？"), 0), 0u)
        << text;
    EXPECT_NE(text.find(Utf8(u8"長井　一")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(w.CurrentPage(), 1);

    messages_.recorder.Answer(MsgResult::Yes);
    w.mnuFilePrintClick();
    EXPECT_EQ(messages_.recorder.boxes.size(), 2u);
    int lastPage = 0;
    for (const PdfWord& word : PdfWords(pdf)) lastPage = std::max(lastPage, word.page);
    // The dialog asked for pages 1 to 9999, and the output ends with the third record.
    EXPECT_EQ(lastPage, 3);
}

// The red postal-code boxes of the background picture: their bounding box in the page image.
QRect RedBoxes(const QImage& image) {
    // Starts as a null rectangle, which the union with the first red pixel replaces. An image
    // without red returns it unchanged, and the caller detects that with isEmpty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 120 && c.blue() < 120) box |= QRect(x, y, 1, 1);
        }
    return box;
}

TEST_F(PreviewTest, TheBackgroundPictureScalesWithThePage) {
    MakeDemoBook(db_);
    // Prepared directly, without Prepare, so no layout file is written and the name item is not
    // changed.
    ASSERT_TRUE(printing_->Renderer().PrepareRun(
        SJ(u8"年賀状"), 1, SJ(u8"印字区分='1' and 宛名区分='0'"), SJ(u8"カナ")));
    TfrmPreview w(*printing_, SJ(u8"年賀状"), nullptr);
    w.resize(720, 1000);
    w.show();
    QApplication::processEvents();
    // When the variable is set, the window is also saved at both sizes in that folder, to be
    // looked at by eye. The checks are the same either way.
    const char* keep = std::getenv("NORVELA_KEEP_RENDER");
    if (keep != nullptr) {
        std::filesystem::create_directories(keep);
        w.grab().save(QString::fromUtf8(keep) + QStringLiteral("/preview-window-100.png"));
    }
    const QRect at100 = RedBoxes(w.PageImage());
    ASSERT_FALSE(at100.isEmpty());
    w.mnusSizeClick(200);
    QApplication::processEvents();
    if (keep != nullptr)
        w.grab().save(QString::fromUtf8(keep) + QStringLiteral("/preview-window-200.png"));
    const QRect at200 = RedBoxes(w.PageImage());
    // Scaling rounds to whole pixels, so a position may be off by 2 and a size, which depends on
    // two edges, by 3.
    EXPECT_NEAR(at200.left(), 2 * at100.left(), 2);
    EXPECT_NEAR(at200.top(), 2 * at100.top(), 2);
    EXPECT_NEAR(at200.width(), 2 * at100.width(), 3);
    EXPECT_NEAR(at200.height(), 2 * at100.height(), 3);
}

}  // namespace
