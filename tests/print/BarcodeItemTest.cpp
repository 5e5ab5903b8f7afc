// The barcode item's side file, and its bars as they land in a PDF.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <cstdlib>

#include "CMyBarcodeItem.h"
#include "CMyCustomerBarcode.h"
#include "FileSystem.h"
#include "PrintFixtures.h"

namespace {

// Checks the item in two stages that share no state. Its text form is written, read back and then
// damaged case by case; after that, bars are drawn into a PDF, rasterised by pdftoppm and measured
// in pixels. The measuring needs a finished PDF on disk, so one helper does both drawing and
// rasterising and returns a null image on failure.
TEST(BarcodeItem, SideFileRoundTripAndDamage) {
    TempDir dir;
    EXPECT_EQ(CMyBarcodeItem::SideFilePath(dir.File("封筒長3.ndp")), dir.File("封筒長3.ndx"));
    EXPECT_EQ(CMyBarcodeItem::SideFilePath("a/b.NDP"), "a/b.ndx");
    EXPECT_EQ(CMyBarcodeItem::SideFilePath("a/b"), "a/b.ndx");

    const std::string path = dir.File("a.ndx");
    BarcodeItem item;
    EXPECT_FALSE(CMyBarcodeItem::Read(path, item));  // no file: off
    EXPECT_FALSE(item.Enabled);
    const BarcodeItem written{true, 2050, 9000, 115};
    ASSERT_TRUE(CMyBarcodeItem::Write(path, written));
    ASSERT_TRUE(CMyBarcodeItem::Read(path, item));
    EXPECT_TRUE(item.Enabled);
    EXPECT_EQ(item.Left, 2050);
    EXPECT_EQ(item.Top, 9000);
    EXPECT_EQ(item.TenthPoints, 115);

    // Anything not written as above leaves the item off at its defaults.
    const std::string good = CMyBarcodeItem::Format(written);
    // Each text spoils the good one in one way: empty, cut short, an extra line, another number in
    // the header, a size of 200, a negative left. The 11 characters cut off are the length of
    // "points 115" and its newline.
    for (const std::string& bad :
         {std::string(), good.substr(0, good.size() - 11), good + "extra 1\n",
          std::string("NorvelaBarcodeItem 2") + good.substr(good.find('\n')),
          good.substr(0, good.find("points")) + "points 200\n",
          good.substr(0, good.find("left")) + "left -5\n" + good.substr(good.find("top"))}) {
        BarcodeItem parsed;
        EXPECT_FALSE(CMyBarcodeItem::Parse(bad, parsed)) << bad;
        EXPECT_FALSE(parsed.Enabled) << bad;
    }
}

// Draws a 長形3号 envelope with the bars at (20 mm, 10 mm), rasterised back at 600 dpi.
QImage EnvelopePixels(const TempDir& dir, const std::string& bars, int tenthPoints) {
    const std::string pdf = dir.File("bars.pdf");
    {
        // The inner scope destroys the painter and then the writer, so the PDF is complete before
        // pdftoppm opens it.
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QSizeF(120, 235), QPageSize::Millimeter));
        // With no margins the painter's origin is the page corner, so a left of 2000 hundredths
        // lands at 20 mm.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const double perMm = 1200 / 25.4;
        CMyBarcodeItem::Draw(painter, BarcodeItem{true, 2000, 1000, tenthPoints}, bars, perMm,
                             perMm);
    }
    const std::string png = dir.File("bars");
    if (std::system(
            ("pdftoppm -r 600 -gray -png -singlefile '" + pdf + "' '" + png + "'").c_str()) != 0)
        return {};
    return QImage(QString::fromStdString(png + ".png"));
}

TEST(BarcodeItem, BarsInThePdfHaveTheirSizesAndKinds) {
    EnsureGuiApp();
    TempDir dir;
    const auto code = CMyCustomerBarcode::Encode("263-0023", "3-30-8-403");
    ASSERT_TRUE(code);
    for (int tenths : {100, 80}) {
        const QImage image = EnvelopePixels(dir, code->bars, tenths);
        ASSERT_FALSE(image.isNull());
        const double px = 600 / 25.4;  // pixels a millimetre
        const double scale = tenths / 100.0;
        auto dark = [&](double xMm, double yMm) {
            return qGray(image.pixel(int(xMm * px), int(yMm * px))) < 128;
        };
        // Along the timing part: 67 bars, 0.6 mm wide at a 1.2 mm pitch.
        const double timingY = 10 + 1.8 * scale;
        std::vector<std::pair<int, int>> runs;
        // At full size the last bar ends at 20 + 66 * 1.2 + 0.6 = 99.8 mm, inside the 15 to 105 mm
        // scanned.
        for (int x = int(15 * px); x < int(105 * px); ++x) {
            const bool d = qGray(image.pixel(x, int(timingY * px))) < 128;
            // A dark pixel opens a new run unless it directly follows the last one: columns 472,
            // 473 and 500 give {472, 473} and {500, 500}.
            if (d && (runs.empty() || runs.back().second != x - 1)) runs.push_back({x, x});
            if (d) runs.back().second = x;
        }
        ASSERT_EQ(runs.size(), 67u) << tenths;
        EXPECT_NEAR(runs.front().first / px, 20.0, 0.05);
        EXPECT_NEAR((runs[1].first - runs[0].first) / px, 1.2 * scale, 0.05);
        // Both ends of a run are dark pixels, hence the + 1 for its width.
        EXPECT_NEAR((runs[0].second - runs[0].first + 1) / px, 0.6 * scale, 0.05);
        // Each bar's arms read back as the kind it was drawn as.
        std::string kinds;
        for (const auto& [from, to] : runs) {
            const double x = (from + to) / 2.0 / px;
            // Samples above and below the timing part: both dark is kind 1, only the upper 2, only
            // the lower 3, neither 4.
            const bool up = dark(x, 10 + 0.6 * scale), down = dark(x, 10 + 3.0 * scale);
            kinds += up && down ? '1' : up ? '2' : down ? '3' : '4';
            EXPECT_FALSE(dark(x, 10 - 0.1) || dark(x, 10 + 3.6 * scale + 0.1));
        }
        EXPECT_EQ(kinds, code->bars) << tenths;
    }
}

}  // namespace
