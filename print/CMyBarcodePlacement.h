// CMyBarcodePlacement: where a layout's customer barcode may stand on the mail piece. Japan Post
// reads the bars only off the face of the piece less a 10 mm border and the postmark area
// (70 × 35 mm around the stamp), with at least 2 mm clear on every side; the designer warns
// about each of these and gives a new item a place that keeps them.
//
// Lengths are 1/100 mm from the paper's top-left (of one label on label layouts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CMyBarcodeItem.h"
#include "PrintLayout.h"

struct BarcodeBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CMyBarcodePlacement {
  public:
    enum Warning { kInBorder = 1, kOnPostmark = 2, kCrowded = 4 };

    static constexpr int32_t kBorderWidth = 1000;  // 10 mm
    static constexpr int32_t kClearSpace = 200;    // 2 mm

    // The bars' box at the item's size.
    static BarcodeBox BoxOf(const BarcodeItem& item);
    // The postmark areas of the paper: the top-left corner of an upright piece (35 mm across,
    // 70 mm down), the top-right of a piece used lying (70 × 35 mm), each card's of a
    // 往復はがき laid out flat. None on label layouts: a label is stuck wherever the piece
    // leaves room.
    static std::vector<BarcodeBox> PostmarkAreas(const PrintLayout& layout);
    // The warnings (Warning bits) for the item on the layout: inside the border, over a
    // postmark area, or less than 2 mm from an enabled item's box. Label layouts only check
    // the clear space, the label's place on the piece being unknown.
    static int Check(const PrintLayout& layout, const BarcodeItem& item);
    // The texts of the warnings, in the order of their bits (Shift-JIS).
    static std::vector<std::string> Messages(int warnings);
    // A place for a new item: the largest size from 10 points down that fits across inside
    // the border and its clear space, centred, just above the bottom border.
    static BarcodeItem DefaultItem(const PrintLayout& layout);
};
