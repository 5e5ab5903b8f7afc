// PDF pages come out the paper's exact size, not rounded to whole points, and the drawing
// stays where it was measured from the paper's top-left corner.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdio>
#include <string>

#include "CMyPdfDC.h"
#include "CMyPdfPageBox.h"
#include "CMyPrinterDC.h"
#include "FileSystem.h"
#include "PrintFixtures.h"

namespace {

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string errors;  // what pdfinfo said on stderr (a damaged cross-reference table)
};

Box MediaBox(const std::string& pdf) {
    Box box;
    const std::string cmd = "pdfinfo -box '" + pdf + "' 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        pclose(p);
    }
    const size_t at = out.find("MediaBox:");
    if (at != std::string::npos)
        std::sscanf(out.c_str() + at, "MediaBox: %lf %lf %lf %lf", &box.x0, &box.y0, &box.x1,
                    &box.y1);
    if (out.find("Error") != std::string::npos) box.errors = out;
    return box;
}

// A 1 mm square at 10 mm from the left and 20 mm from the top, on each of two pages.
void DrawMarks(CMyDC& dc) {
    const double s = dc.ScaleX() * 100;
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(dc.StartPage());
        dc.Painter()->fillRect(QRectF(10 * s, 20 * s, 1 * s, 1 * s), Qt::black);
        dc.EndPage();
    }
}

TEST(PdfPageBox, PagesHaveThePapersExactSizeAndTheDrawingStays) {
    EnsureGuiApp();
    TempDir dir;
    const double mm = 72 / 25.4;
    struct Paper {
        double w, h;
    } papers[] = {{100, 148}, {210, 297}, {120, 235}, {83.8, 42.3}};
    for (const Paper& paper : papers) {
        SCOPED_TRACE(std::to_string(paper.w) + " x " + std::to_string(paper.h));
        const std::string direct = dir.File("direct.pdf"), printed = dir.File("printed.pdf");
        {
            CMyPdfDC dc(direct, paper.w, paper.h, 600);
            ASSERT_TRUE(dc.StartDoc("t"));
            DrawMarks(dc);
            ASSERT_TRUE(dc.EndDoc());
        }
        {
            CMyPrinterDC dc;
            ASSERT_TRUE(dc.Setup(CMyPrinterSettings::PdfFile(printed, paper.w, paper.h)));
            ASSERT_TRUE(dc.StartDoc("t"));
            DrawMarks(dc);
            ASSERT_TRUE(dc.EndDoc());
        }
        for (const std::string& pdf : {direct, printed}) {
            const Box box = MediaBox(pdf);
            EXPECT_EQ(box.errors, "");
            EXPECT_NEAR((box.x1 - box.x0) / mm, paper.w, 0.01) << pdf;
            EXPECT_NEAR((box.y1 - box.y0) / mm, paper.h, 0.01) << pdf;
            // pdftoppm at 254 dpi: 10 pixels a millimetre from the page's top-left corner.
            ASSERT_EQ(std::system(("pdftoppm -r 254 -gray -f 2 -l 2 '" + pdf + "' '" + pdf +
                                   "' >/dev/null 2>&1")
                                      .c_str()),
                      0);
            const QImage image(QString::fromStdString(pdf + "-2.pgm"));
            ASSERT_FALSE(image.isNull());
            EXPECT_NEAR(image.width(), paper.w * 10, 1.0);
            EXPECT_NEAR(image.height(), paper.h * 10, 1.0);
            QRect ink;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
            EXPECT_NEAR(ink.left(), 100, 1) << pdf;
            EXPECT_NEAR(ink.top(), 200, 1) << pdf;
            std::remove((pdf + "-2.pgm").c_str());
        }
    }
    // What is not a PDF of Qt's is left alone.
    std::string other = "%PDF-1.4\nno boxes here\n";
    EXPECT_FALSE(CMyPdfPageBox::SetExact(other, 100, 148));
    EXPECT_EQ(other, "%PDF-1.4\nno boxes here\n");
}

// Qt's objects of every page: pages of the same resources share one dictionary, a page of
// other resources (a second face) keeps its own, and the table stays sound (every page
// draws, every word is found).
TEST(PdfPageBox, PagesShareTheirResourcesAndTheTableStaysSound) {
    EnsureGuiApp();
    TempDir dir;
    const std::string path = dir.File("shared.pdf");
    {
        CMyPdfDC dc(path, 100, 148, 600);
        ASSERT_TRUE(dc.StartDoc("t"));
        const char* const faces[] = {"IPAGothic", "IPAMincho", "IPAGothic"};
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(dc.StartPage());
            QFont font(QString::fromLatin1(faces[page]));
            font.setPixelSize(200);
            dc.Painter()->setFont(font);
            dc.Painter()->drawText(QPointF(300, 600), QStringLiteral("page%1").arg(page + 1));
            dc.EndPage();
        }
        ASSERT_TRUE(dc.EndDoc());
    }
    std::string pdf;
    ASSERT_TRUE(ReadWholeFile(path, pdf));
    std::vector<std::string> resources;
    for (size_t at = pdf.find("/Resources "); at != std::string::npos;
         at = pdf.find("/Resources ", at + 1))
        resources.push_back(pdf.substr(at, pdf.find('R', at + 11) - at));
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0], resources[2]);
    EXPECT_NE(resources[0], resources[1]);
    EXPECT_EQ(pdf.find("/Annots"), std::string::npos);
    EXPECT_EQ(MediaBox(path).errors, "");
    const std::vector<PdfWord> words = PdfWords(path);
    ASSERT_EQ(words.size(), 3u);
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(words[page].text, "page" + std::to_string(page + 1));
        EXPECT_EQ(words[page].page, page + 1);
    }
    const std::string render = "pdftoppm -r 30 '" + path + "' '" + dir.File("p") + "' 2>&1";
    std::string said;
    if (FILE* p = popen(render.c_str(), "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) said.append(buffer, n);
        EXPECT_EQ(pclose(p), 0);
    }
    EXPECT_EQ(said, "") << "poppler finds the file sound";
}

}  // namespace
