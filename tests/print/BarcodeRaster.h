// Reading customer-barcode bars back from a page picture (a PDF rasterised by pdftoppm).
#pragma once

#include <QImage>
#include <string>
#include <utility>
#include <vector>

struct ReadBars {
    std::vector<std::pair<int, int>> runs;  // dark columns along the timing part, in pixels
    std::string kinds;                      // each bar's kind, as CMyCustomerBarcode writes them
};

// The bars of a barcode whose long bars start at topMm, drawn at points, found between
// fromMm and toMm across on a picture of pxPerMm pixels a millimetre.
inline ReadBars ReadBarsAt(const QImage& image, double pxPerMm, double fromMm, double toMm,
                           double topMm, double points) {
    const double scale = points / 10.0;
    auto dark = [&](double xMm, double yMm) {
        return qGray(image.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm))) < 128;
    };
    ReadBars read;
    const int row = int((topMm + 1.8 * scale) * pxPerMm);
    for (int x = int(fromMm * pxPerMm); x < int(toMm * pxPerMm) && x < image.width(); ++x) {
        const bool d = qGray(image.pixel(x, row)) < 128;
        if (d && (read.runs.empty() || read.runs.back().second != x - 1))
            read.runs.push_back({x, x});
        if (d) read.runs.back().second = x;
    }
    for (const auto& [from, to] : read.runs) {
        const double x = (from + to) / 2.0 / pxPerMm;
        const bool up = dark(x, topMm + 0.6 * scale), down = dark(x, topMm + 3.0 * scale);
        read.kinds += up && down ? '1' : up ? '2' : down ? '3' : '4';
    }
    return read;
}
