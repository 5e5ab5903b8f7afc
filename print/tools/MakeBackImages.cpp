// Draws the background pictures of the built-in layouts (repbk01.BMP …) at the design scale,
// one picture pixel per screen pixel at 100 % (320 x 470 for a postcard): the outline of the
// postcard or envelope, the red postal-code boxes where the printed forms have them (fronts, and
// the sender's on postcards), the stamp area, the New Year mark, and the flap of envelope backs.
// Run at build time; the pictures are installed beside the program.
//
// usage: make_back_images OUTPUT_FOLDER
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <string>

#include "FileSystem.h"
#include "PrintLayout.h"

namespace {

// The design scales every built-in item carries.
constexpr double kScaleX = 320.0 / 10000.0;
constexpr double kScaleY = 470.0 / 14800.0;

QRectF Mm100(double left, double top, double width, double height) {
    return QRectF(left * kScaleX, top * kScaleY, width * kScaleX, height * kScaleY);
}

// 24-bit bottom-up Windows bitmap with a 40-byte information header.
std::string EncodeBmp(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const int row = ((w * 24 + 31) / 32) * 4;
    const uint32_t pixels = static_cast<uint32_t>(row * h);
    std::string out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(14 + 40 + pixels);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<uint32_t>(w));
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(24);
    u32(0);
    u32(pixels);
    u32(3780);  // 96 dpi
    u32(3780);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.push_back(static_cast<char>(qBlue(line[x])));
            out.push_back(static_cast<char>(qGreen(line[x])));
            out.push_back(static_cast<char>(qRed(line[x])));
        }
        out.append(static_cast<size_t>(row - w * 3), '\0');
    }
    return out;
}

// Red boxes around the digit items from..from+6 of layout: each centred on where its digit is
// printed, as wide as the spacing allows.
void DigitBoxes(QPainter& p, const PrintLayout& layout, int from, double height) {
    p.setPen(QPen(QColor(220, 30, 30), 1.2));
    p.setBrush(Qt::NoBrush);
    for (int i = from; i < from + 7; ++i) {
        const CMyObjFont& f = layout.Items[i].Font;
        const int next = i + 1 < from + 7 ? layout.Items[i + 1].Font.Left : f.Left + 10000;
        const int prev = i > from ? layout.Items[i - 1].Font.Left : f.Left - 10000;
        const double spacing = std::min(next - f.Left, f.Left - prev);
        const double width = std::min(spacing - 60.0, f.Width + 170.0);
        const double centreX = f.Left + std::abs(f.FontSize) / 4.0;
        const double centreY = f.Top + std::abs(f.FontSize) / 2.0;
        p.drawRect(Mm100(centreX - width / 2, centreY - height / 2, width, height));
    }
    // The hyphen between the third and fourth box.
    const CMyObjFont& third = layout.Items[from + 2].Font;
    const CMyObjFont& fourth = layout.Items[from + 3].Font;
    const double y = third.Top + std::abs(third.FontSize) / 2.0;
    const double x0 = third.Left + std::abs(third.FontSize) / 4.0 + (third.Width + 170) / 2.0;
    const double x1 = fourth.Left + std::abs(fourth.FontSize) / 4.0 - (fourth.Width + 170) / 2.0;
    if (x1 - x0 > 40)
        p.drawLine(QPointF((x0 + 20) * kScaleX, y * kScaleY),
                   QPointF((x1 - 20) * kScaleX, y * kScaleY));
}

void StampArea(QPainter& p, double left, double top, double width, double height) {
    QPen pen(QColor(150, 150, 150), 1.0, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF r = Mm100(left, top, width, height);
    p.drawRect(r);
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(150, 150, 150));
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8("切手"));
}

QImage Picture(int kind) {
    PrintLayout layout;
    SetBuiltInLayout(layout, kind);
    const int w = static_cast<int>(layout.PaperWidth * kScaleX);
    const int h = static_cast<int>(layout.PaperHeight * kScaleY);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 110, 110), 1.0));
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    const bool back = kind == 4 || kind == 6 || kind == 14;
    const bool lying = kind == 17 || kind == 18;
    if (kind == 15) {
        // Two cards side by side: the fold, each card's stamp, the recipient's boxes on the
        // right (往信) and the sender's on the left, where the reply card is addressed back.
        p.setPen(QPen(QColor(150, 150, 150), 1.0, Qt::DashLine));
        p.drawLine(QPointF(w / 2.0, 0), QPointF(w / 2.0, h));
        DigitBoxes(p, layout, 4, 800);
        DigitBoxes(p, layout, 30, 800);
        StampArea(p, 600, 600, 2000, 2600);
        StampArea(p, 10600, 600, 2000, 2600);
    } else if (lying) {
        // Used lying, the stamp goes top right; the code is written out, with no boxes.
        StampArea(p, layout.PaperWidth - 3200, 600, 2600, 2000);
    } else if (!back) {
        DigitBoxes(p, layout, 4, kind <= 2 ? 800 : 900);
        StampArea(p, 600, 600, 2000, 2600);
    } else {
        // The flap of the envelope's back and its seam.
        p.setPen(QPen(QColor(150, 150, 150), 1.0));
        const double flap = 3500 * kScaleY;
        p.drawLine(QPointF(0, flap), QPointF(w / 2.0, flap + 20));
        p.drawLine(QPointF(w / 2.0, flap + 20), QPointF(w, flap));
        p.drawLine(QPointF(w / 2.0, flap + 20), QPointF(w / 2.0, h));
    }
    // Postcards carry the sender's boxes; envelope backs print the sender's code whole.
    if (kind <= 2) DigitBoxes(p, layout, 30, 560);
    if (kind == 1) {
        QFont font(QStringLiteral("IPAMincho"));
        font.setPixelSize(16);
        p.setFont(font);
        p.setPen(QColor(220, 30, 30));
        const QRectF mark = Mm100(900, 3400, 1400, 1200);
        p.drawRect(mark);
        p.drawText(mark, Qt::AlignCenter, QString::fromUtf8("年賀"));
    }
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_back_images OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        int kind;
        const char* name;
    } pictures[] = {{1, "repbk01.BMP"},   {2, "repbk02.BMP"},    {3, "repbk03F.BMP"},
                    {4, "repbk03B.BMP"},  {14, "repbk03B2.BMP"}, {5, "repbk04F.BMP"},
                    {6, "repbk04B.BMP"},  {15, "repbk05.BMP"},   {16, "repbk06F.BMP"},
                    {17, "repbk07F.BMP"}, {18, "repbk08F.BMP"}};
    for (const auto& pic : pictures) {
        const std::string path = folder + "/" + pic.name;
        if (!WriteFileAtomic(path, EncodeBmp(Picture(pic.kind)))) {
            std::fprintf(stderr, "make_back_images: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
