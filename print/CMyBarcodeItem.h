// CMyBarcodeItem: the customer-barcode item of a layout (「宛名_カスタマバーコード」) — on or off,
// where it stands and its size — kept in a side file beside the layout (<name>.ndx,
// docs/format/ndx.md), since the layout file holds its fixed 53 items and its readers take
// any other count as damage.
//
// Paths are Shift-JIS program paths with '/'. Lengths are hundredths of a millimetre, the size
// tenths of a point (80–115).
#pragma once

#include <cstdint>
#include <string>

class QPainter;

struct BarcodeItem {
    bool Enabled = false;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t TenthPoints = 100;
};

class CMyBarcodeItem {
  public:
    // The side file of a layout file: its ".ndp" (any case) replaced by ".ndx", or ".ndx"
    // added.
    static std::string SideFilePath(const std::string& layoutPath);

    // The item of path; a missing or damaged file gives the defaults (off) and false.
    static bool Read(const std::string& path, BarcodeItem& item);
    static bool Parse(const std::string& text, BarcodeItem& item);
    // Replaces the file atomically; false when it cannot be written (the old file stays).
    static bool Write(const std::string& path, const BarcodeItem& item);
    static std::string Format(const BarcodeItem& item);

    // Draws bars (CMyCustomerBarcode's 67 kinds) at the item's place on a painter whose unit is
    // pixelsPerMm device pixels a millimetre, origin at the paper's top-left.
    static void Draw(QPainter& painter, const BarcodeItem& item, const std::string& bars,
                     double pixelsPerMmX, double pixelsPerMmY);
};
