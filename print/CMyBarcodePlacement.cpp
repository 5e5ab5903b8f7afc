/*
 * Judges and chooses a barcode's place by comparing rectangles in hundredths of a millimetre.
 * BoxOf turns an item into its rectangle, which Check tests against the border, the postmark areas
 * and the enabled layout items. The findings gather as bits that Messages turns into texts.
 * DefaultItem measures with the same BoxOf, so a new item and its check agree on size.
 */
#include "CMyBarcodePlacement.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>

#include "CMyCustomerBarcode.h"
#include "Sjis.h"

namespace {

constexpr int32_t kPostmarkLong = 7000;
constexpr int32_t kPostmarkShort = 3500;
// A 往復はがき laid out flat: two postcards side by side.
constexpr int32_t kReplyCardWidth = 20000;
constexpr int32_t kReplyCardHeight = 14800;

bool Overlaps(const BarcodeBox& a, const BarcodeBox& b) {
    // Boxes that merely touch do not overlap, so a gap of exactly kClearSpace to another item
    // raises no warning.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

BarcodeBox ItemBox(const CMyObjFont& f) {
    BarcodeBox b;
    // A vertical item reaches two widths to the left of Left: Left 5000 and Width 400 give 4200 to
    // 5000.
    if (f.Vertical == 1) {
        b.left = f.Left - 2 * f.Width;
        b.right = f.Left;
    } else {
        b.left = f.Left;
        b.right = f.Left + f.Width;
    }
    b.top = f.Top;
    b.bottom = f.Top + f.Height;
    return b;
}

}  // namespace

BarcodeBox CMyBarcodePlacement::BoxOf(const BarcodeItem& item) {
    const QSizeF size = CMyCustomerBarcode::SizeMm(item.TenthPoints / 10.0);
    BarcodeBox b;
    b.left = item.Left;
    b.top = item.Top;
    b.right = item.Left + static_cast<int32_t>(std::lround(size.width() * 100));
    b.bottom = item.Top + static_cast<int32_t>(std::lround(size.height() * 100));
    return b;
}

std::vector<BarcodeBox> CMyBarcodePlacement::PostmarkAreas(const PrintLayout& layout) {
    if (layout.LabelSheet == 1) return {};
    const int32_t w = layout.PaperWidth, h = layout.PaperHeight;
    // Tested before the shape, since this sheet is wider than tall and would otherwise get a
    // single area at its top right. The second card's area runs from 10000 to 13500.
    if (w == kReplyCardWidth && h == kReplyCardHeight)
        return {{0, 0, kPostmarkShort, kPostmarkLong},
                {w / 2, 0, w / 2 + kPostmarkShort, kPostmarkLong}};
    if (h >= w) return {{0, 0, kPostmarkShort, kPostmarkLong}};
    return {{w - kPostmarkLong, 0, w, kPostmarkShort}};
}

int CMyBarcodePlacement::Check(const PrintLayout& layout, const BarcodeItem& item) {
    const BarcodeBox box = BoxOf(item);
    int warnings = 0;
    if (layout.LabelSheet != 1) {
        if (box.left < kBorderWidth || box.top < kBorderWidth ||
            box.right > layout.PaperWidth - kBorderWidth ||
            box.bottom > layout.PaperHeight - kBorderWidth)
            warnings |= kInBorder;
        for (const BarcodeBox& area : PostmarkAreas(layout))
            if (Overlaps(box, area)) warnings |= kOnPostmark;
    }
    const BarcodeBox clear{box.left - kClearSpace, box.top - kClearSpace, box.right + kClearSpace,
                           box.bottom + kClearSpace};
    for (const LayoutItem& other : layout.Items)
        if (other.Enabled == 1 && Overlaps(clear, ItemBox(other.Font))) warnings |= kCrowded;
    return warnings;
}

std::vector<std::string> CMyBarcodePlacement::Messages(int warnings) {
    std::vector<std::string> texts;
    if (warnings & kInBorder)
        texts.push_back(Sjis(u8"カスタマバーコードが郵便物の縁から10mmの範囲にかかっています。"));
    if (warnings & kOnPostmark)
        texts.push_back(Sjis(u8"カスタマバーコードが消印の領域（70mm×35mm）にかかっています。"));
    if (warnings & kCrowded)
        texts.push_back(Sjis(u8"カスタマバーコードの周りに2mm以上の空白がありません。"));
    return texts;
}

BarcodeItem CMyBarcodePlacement::DefaultItem(const PrintLayout& layout) {
    BarcodeItem item;
    const int32_t room = layout.PaperWidth - 2 * (kBorderWidth + kClearSpace);
    // Left is still 0, so right is the plain width. Paper 10000 wide leaves 7600 of room; if no
    // larger size fits, the loop ends at 80 without testing it.
    for (item.TenthPoints = 100; item.TenthPoints > 80; item.TenthPoints -= 5)
        if (BoxOf(item).right <= room) break;
    const BarcodeBox size = BoxOf(item);
    // The clamp to 0 keeps the item from starting off the paper when the bars are larger than the
    // space. On paper 14800 high, bars 400 high get Top 13200.
    item.Left = std::max<int32_t>((layout.PaperWidth - size.right) / 2, 0);
    item.Top = std::max<int32_t>(layout.PaperHeight - kBorderWidth - kClearSpace - size.bottom, 0);
    return item;
}
