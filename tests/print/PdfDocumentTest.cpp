// A printed PDF reaches its file whole: the earlier file stays as it was while the pages are
// drawn, and whatever stops the job on the way (a full disk, a refused rename, a job dropped
// unfinished) leaves it so, with nothing of the job left beside it. A grey job, which only the
// printer's own engine draws, goes the same way.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CMyPrinterDC.h"
#include "FileSystem.h"
#include "PrintFixtures.h"

namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// A red square 20 mm wide at 10 mm from the top-left corner of each page.
void DrawPages(CMyDC& dc, int pages) {
    const double s = dc.ScaleX() * 100;
    for (int page = 0; page < pages; ++page) {
        ASSERT_TRUE(dc.StartPage());
        dc.Painter()->fillRect(QRectF(10 * s, 10 * s, 20 * s, 20 * s), QColor(220, 0, 0));
        dc.EndPage();
    }
}

TEST(PdfDocument, APrintedPdfReplacesTheEarlierFileOnlyWhenWhole) {
    EnsureGuiApp();
    TempDir dir, temp;
    // The grey job's private file goes to the temporary folder, which must be left empty.
    const std::string oldTemp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", temp.path().c_str(), 1);
    const std::string pdf = dir.File("out.pdf");
    enum class Stop { kNone, kDropped, kDiskFull, kRenameRefused };
    struct Case {
        const char* what;
        Stop stop;
        bool grey;
    } cases[] = {
        {"written", Stop::kNone, false},
        {"written grey", Stop::kNone, true},
        {"dropped unfinished", Stop::kDropped, false},
        {"grey, dropped unfinished", Stop::kDropped, true},
        {"disk full", Stop::kDiskFull, false},
        {"grey, disk full", Stop::kDiskFull, true},
        {"rename refused", Stop::kRenameRefused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(pdf, "earlier");
        {
            ScopedFaultyFileSystem faulty;
            faulty.fs.writeBudget = c.stop == Stop::kDiskFull ? 1000 : -1;
            faulty.fs.failRename = c.stop == Stop::kRenameRefused;
            CMyPrinterDC dc;
            ASSERT_TRUE(dc.Setup(CMyPrinterSettings::PdfFile(pdf, 100, 148)));
            if (c.grey) dc.Printer().setColorMode(QPrinter::GrayScale);
            ASSERT_TRUE(dc.StartDoc("t"));
            DrawPages(dc, 2);
            EXPECT_EQ(ReadFileBytes(pdf), "earlier") << "while the pages are drawn";
            if (c.stop != Stop::kDropped) {
                EXPECT_EQ(dc.EndDoc(), c.stop == Stop::kNone);
            }
        }
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.pdf"});
        EXPECT_TRUE(Names(temp.path()).empty());
        if (c.stop != Stop::kNone) {
            EXPECT_EQ(ReadFileBytes(pdf), "earlier");
            continue;
        }
        // Both pages, the square red or grey as asked, 10 mm (20 pixels at 50.8 dpi) in.
        const std::string png = dir.File("page");
        ASSERT_EQ(std::system(("pdftoppm -r 50.8 -png '" + pdf + "' '" + png + "' 2>&1").c_str()),
                  0);
        const QImage first(QString::fromStdString(png + "-1.png"));
        EXPECT_FALSE(QImage(QString::fromStdString(png + "-2.png")).isNull());
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.pixel(15, 15), qRgb(255, 255, 255));
        const QRgb ink = first.pixel(40, 40);
        EXPECT_LT(qGray(ink), 200);
        if (c.grey) {
            EXPECT_TRUE(qRed(ink) == qGreen(ink) && qGreen(ink) == qBlue(ink));
        } else {
            EXPECT_GT(qRed(ink), qGreen(ink) + 100);
        }
        for (const auto& name : Names(dir.path()))
            if (name != "out.pdf") std::filesystem::remove(dir.File(name));
    }
    if (oldTemp.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", oldTemp.c_str(), 1);
    }
}

}  // namespace
