// The recipient's customer barcode on printed pages: the renderer takes the town from the postal
// dictionary, draws the bars where the layout's item stands and leaves them out where the
// address gives no sound barcode.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "../postal/PostalFixtures.h"
#include "BarcodeRaster.h"
#include "CMyBarcodeItem.h"
#include "CMyCustomerBarcode.h"
#include "CMyPostalImport.h"
#include "CMyRenderJob.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"
#include "ZintBars.h"

namespace {

constexpr double kPx = 600 / 25.4;  // pixels a millimetre at 600 dpi

class BarcodePrintTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        request.dataFolder = dir.File("data") + "/";
        request.userFolder = dir.File("user") + "/";
        request.programFolder = dir.File("program") + "/";
        for (const std::string& f :
             {request.dataFolder + "yubin", request.userFolder, request.programFolder})
            std::filesystem::create_directories(f);
        std::vector<CsvRow> rows = SharedCodes();
        rows.push_back({u8"2630023", u8"ﾁﾊﾞｹﾝ", u8"ﾁﾊﾞｼｲﾅｹﾞｸ", u8"ﾐﾄﾞﾘﾁｮｳ", u8"千葉県",
                        u8"千葉市稲毛区", u8"緑町"});
        const std::string csv = dir.File("ken.csv");
        WriteFileBytes(csv, Csv(rows));
        CMyPostalImport import;
        ASSERT_EQ(import.Run(csv, request.dataFolder), kPostalImportOk);

        MakeAddressBook(db);
        auto add = [&](const char8_t* kana, const char8_t* code, const char8_t* pref,
                       const char8_t* a1, const char8_t* a2) {
            AddContact(db, {{BookField::kSender, u8"0"},
                            {BookField::kPrint, u8"1"},
                            {BookField::kName, u8"郵便　太郎"},
                            {BookField::kKana, kana},
                            {BookField::kPostalCode, code},
                            {BookField::kPrefecture, pref},
                            {BookField::kAddress1, a1},
                            {BookField::kAddress2, a2}});
        };
        add(u8"ｱ", u8"263-0023", u8"千葉県", u8"千葉市稲毛区緑町３丁目３０－８", u8"郵便ビル403号");
        add(u8"ｲ", u8"004-0000", u8"北海道", u8"札幌市厚別区１－２", u8"");      // catch-all
        add(u8"ｳ", u8"999-9999", u8"千葉県", u8"千葉市稲毛区緑町１－２", u8"");  // no such code
        add(u8"ｴ", u8"263-0023", u8"千葉県", u8"稲毛区みどり町１－２", u8"");    // town not there
        add(u8"ｵ", u8"9291406", u8"石川県", u8"羽咋郡宝達志水町下石十二番地", u8"");  // 3 towns

        request.condition = CMyRenderJob::DefaultCondition();
        request.sortKeys = CMyRenderJob::DefaultSortKeys();
    }

    // A layout of kind with the barcode item at (left, top) in 1/100 mm.
    void SaveLayout(const std::string& name, int kind, const BarcodeItem& item) {
        PrintLayout layout;
        SetBuiltInLayout(layout, kind);
        const std::string path = LayoutFilePath(request.userFolder, name);
        ASSERT_EQ(SaveLayoutFile(layout, path), 0);
        ASSERT_TRUE(CMyBarcodeItem::Write(CMyBarcodeItem::SideFilePath(path), item));
        request.layoutName = name;
    }

    // Page n of the run's PDF at 600 dpi.
    QImage Page(int n) {
        const std::string png = dir.File("page");
        const std::string cmd = "pdftoppm -r 600 -gray -png -singlefile -f " + std::to_string(n) +
                                " -l " + std::to_string(n) + " '" + request.pdfPath + "' '" + png +
                                "'";
        if (std::system(cmd.c_str()) != 0) return {};
        return QImage(QString::fromStdString(png + ".png"));
    }

    TempDir dir;
    ScopedMessageRecorder messages;
    CMyDB db;
    RenderRequest request;
    CMyRenderJob job;
};

TEST_F(BarcodePrintTest, EnvelopeCarriesTheRecipientsBarsWhereTheLayoutPutsThem) {
    // 長形3号, the bars below the address.
    SaveLayout(SJ(u8"封筒長3"), 5, BarcodeItem{true, 2000, 21000, 100});
    request.pdfPath = dir.File("envelope.pdf");
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    ASSERT_EQ(job.Pages(), 5);

    const QImage first = Page(1);
    ASSERT_NEAR(first.height() / kPx, 235, 0.1);
    const ReadBars bars = ReadBarsAt(first, kPx, 12, 110, 210, 10);
    ASSERT_EQ(bars.runs.size(), 67u);
    EXPECT_NEAR(bars.runs.front().first / kPx, 20.0, 0.05);
    EXPECT_NEAR((bars.runs.back().first - bars.runs.front().first) / kPx, 66 * 1.2, 0.05);
    EXPECT_EQ(bars.kinds, ZintBars("26300233-30-8-403"));

    // No sound barcode: none at all, rather than a wrong one.
    for (int page : {2, 3, 4}) {
        const QImage image = Page(page);
        int dark = 0;
        for (int y = int(209 * kPx); y < int(215 * kPx); ++y)
            for (int x = int(15 * kPx); x < int(105 * kPx); ++x)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        EXPECT_EQ(dark, 0) << "page " << page;
    }
    // A code of three towns: the one the address holds.
    const auto shared = CMyCustomerBarcode::Encode("929-1406", "12");
    ASSERT_TRUE(shared);
    EXPECT_EQ(ReadBarsAt(Page(5), kPx, 12, 110, 210, 10).kinds, shared->bars);
}

TEST_F(BarcodePrintTest, EveryLabelOfASheetCarriesItsOwnBars) {
    SaveLayout(SJ(u8"ラベル"), 7, BarcodeItem{true, 1000, 3850, 80});
    request.pngFolder = dir.File("labels");
    request.dpi = 400;  // an A4 sheet at 600 dpi is more than Qt reads back by default
    const double px = 400 / 25.4;
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);
    const QImage sheet(QString::fromStdString(request.pngFolder + "/page-001.png"));
    ASSERT_FALSE(sheet.isNull());
    // Row 1: the two labels side by side (the sheet's margin 20.3 mm, label 83.8 + gap 3.8 mm).
    const double top = 20.3 + 38.5;
    const ReadBars left = ReadBarsAt(sheet, px, 20.3, 20.3 + 83.8, top, 8);
    const ReadBars right = ReadBarsAt(sheet, px, 20.3 + 87.6, 20.3 + 87.6 + 83.8, top, 8);
    ASSERT_EQ(left.runs.size(), 67u);
    EXPECT_NEAR(left.runs.front().first / px, 20.3 + 10, 0.05);
    EXPECT_EQ(left.kinds, ZintBars("26300233-30-8-403"));
    // The second label is the catch-all code's: no bars. The fifth (row 3, left) has its own.
    EXPECT_TRUE(right.runs.empty());
    const ReadBars fifth = ReadBarsAt(sheet, px, 20.3, 20.3 + 83.8, top + 2 * 42.3, 8);
    EXPECT_EQ(fifth.runs.size(), 67u);
}

}  // namespace
