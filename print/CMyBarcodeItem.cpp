/*
 * Keeps a barcode item as a small text file, one magic line and then key-value lines, and paints
 * the bars at the item's place. Write goes through Format and Read through Parse, so the two must
 * agree on keys and ranges: a size of 120 would be written but refused on reading.
 */
#include "CMyBarcodeItem.h"

#include <QPainter>

#include <cstdlib>
#include <sstream>

#include "CMyCustomerBarcode.h"
#include "FileSystem.h"

namespace {

constexpr const char* kMagic = "NorvelaBarcodeItem 1";
// No paper is longer than a metre (the layout reader's bound).
constexpr int32_t kMaxLength = 100000;

bool ParseNumber(const std::string& text, int32_t low, int32_t high, int32_t& value) {
    // Empty text is refused first because strtol would turn it into 0 without complaint. Seven
    // characters are enough for kMaxLength and cannot overflow a long. On failure value is left
    // untouched.
    if (text.empty() || text.size() > 7) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < low || v > high) return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace

std::string CMyBarcodeItem::SideFilePath(const std::string& layoutPath) {
    const size_t n = layoutPath.size();
    // Setting bit 0x20 folds ASCII case, so "CARD.NDP" gives "CARD.ndx" while "card.txt" gives
    // "card.txt.ndx".
    if (n >= 4 && layoutPath[n - 4] == '.' && (layoutPath[n - 3] | 0x20) == 'n' &&
        (layoutPath[n - 2] | 0x20) == 'd' && (layoutPath[n - 1] | 0x20) == 'p')
        return layoutPath.substr(0, n - 4) + ".ndx";
    return layoutPath + ".ndx";
}

std::string CMyBarcodeItem::Format(const BarcodeItem& item) {
    std::ostringstream out;
    out << kMagic << "\nenabled " << (item.Enabled ? 1 : 0) << "\nleft " << item.Left << "\ntop "
        << item.Top << "\npoints " << item.TenthPoints << "\n";
    return out.str();
}

bool CMyBarcodeItem::Parse(const std::string& text, BarcodeItem& item) {
    item = BarcodeItem{};
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return false;
    // Values gather here and reach item only after the whole text has passed, so a bad line leaves
    // the defaults, not a half-read item.
    BarcodeItem read;
    int seen = 0;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) return false;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        int32_t v = 0;
        if (key == "enabled" && ParseNumber(value, 0, 1, v)) {
            read.Enabled = v == 1;
        } else if (key == "left" && ParseNumber(value, 0, kMaxLength, v)) {
            read.Left = v;
        } else if (key == "top" && ParseNumber(value, 0, kMaxLength, v)) {
            read.Top = v;
        } else if (key == "points" && ParseNumber(value, 80, 115, v)) {
            read.TenthPoints = v;
        } else {
            return false;
        }
        ++seen;
    }
    if (seen != 4) return false;
    item = read;
    return true;
}

bool CMyBarcodeItem::Read(const std::string& path, BarcodeItem& item) {
    std::string text;
    item = BarcodeItem{};
    if (!ReadWholeFile(path, text)) return false;
    return Parse(text, item);
}

bool CMyBarcodeItem::Write(const std::string& path, const BarcodeItem& item) {
    return WriteFileAtomic(path, Format(item));
}

// Positions are converted to millimetres and the size to points before BarRects, and the result is
// then scaled on each axis: Left 1500 is 15 mm, or 177 pixels at 11.8 a millimetre. Enabled is not
// looked at, so the caller decides whether to draw.
void CMyBarcodeItem::Draw(QPainter& painter, const BarcodeItem& item, const std::string& bars,
                          double pixelsPerMmX, double pixelsPerMmY) {
    painter.save();
    // An outline would widen the bars, so they are filled only.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF& r : CMyCustomerBarcode::BarRects(bars, item.Left / 100.0, item.Top / 100.0,
                                                        item.TenthPoints / 10.0))
        painter.drawRect(QRectF(r.left() * pixelsPerMmX, r.top() * pixelsPerMmY,
                                r.width() * pixelsPerMmX, r.height() * pixelsPerMmY));
    painter.restore();
}
