/*
 * Applies the designer's drags, typed numbers, nudges and switches to a borrowed layout and to a
 * barcode held beside it. HitTest picks an item and handle from the pixel frames of FrameOf,
 * DragFrame turns mouse positions into a rubber frame, and Release divides that frame by the font
 * scales to get back to stored lengths. SetEnabled, SetBarcodePoints, ApplyEdit and Nudge take a
 * checkpoint just before they write; Release, FitItems and SetSampleTexts take none, so a caller
 * that wants those undoable calls Checkpoint first. Undo and Redo pass whole snapshots between two
 * stacks.
 */
#include "CMyPreSet.h"

#include <QSizeF>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CMyCustomerBarcode.h"
#include "Sjis.h"

// The table and the bound 48 belong together: an item past it, the barcode or -1 gets an empty
// string instead of reading beyond the array.
std::string CMyPreSet::SampleText(int item) {
    static const char8_t* const kSamples[48] = {
        u8"宛名_氏名",
        u8"宛名_氏名　様",
        u8"様",
        u8"123-4567",
        u8"1",
        u8"2",
        u8"3",
        u8"4",
        u8"5",
        u8"6",
        u8"7",
        u8"ＸＸ県",
        u8"宛名_都道府県＋住所１",
        u8"宛名_住所１",
        u8"宛名_住所２",
        u8"1234-56-0001",
        u8"1234-56-0002",
        u8"1234-56-0003",
        u8"1960/01/01",
        u8"男",
        u8"メール",
        u8"ＨＰ",
        u8"大分類",
        u8"小分類",
        u8"備考１",
        u8"備考２",
        u8"YYYY/MM/DD",
        u8"YYYY/MM/DD",
        u8"差出人_氏名",
        u8"123-4567",
        u8"1",
        u8"2",
        u8"3",
        u8"4",
        u8"5",
        u8"6",
        u8"7",
        u8"ＹＹ県",
        u8"差出人_都道府県＋住所１",
        u8"差出人_住所１",
        u8"差出人_住所２",
        u8"1234-78-1001",
        u8"1234-78-1002",
        u8"1234-78-1003",
        u8"差出人_メール",
        u8"差出人_ＨＰ",
        u8"差出人_備考１",
        u8"差出人_備考２",
    };
    return item >= 0 && item < 48 ? Sjis(kSamples[item]) : std::string();
}

// Overwrites the texts of items 0 to 47 in the borrowed layout; the later items keep theirs.
void CMyPreSet::SetSampleTexts() {
    for (int i = 0; i < 48; ++i) layout_.Items[i].Font.SetText(SampleText(i));
}

// The results without a text (applied, bad character, no item) end in the default branch, so a
// caller can test for an empty string to decide whether to show a message.
std::string CMyPreSet::Message(int result) {
    switch (result) {
        case kEditTooLarge:
            return Sjis(u8"サイズがオーバーしました。");
        case kEditTooSmall:
            return Sjis(u8"サイズが小さすぎます。");
        case kPaperTooSmall:
            return Sjis(u8"サイズが小さいです。");
        case kPaperTooLarge:
            return Sjis(u8"サイズが大きいです。");
        default:
            return std::string();
    }
}

std::string CMyPreSet::ItemLabel(int item) {
    return item == kBarcodeItem ? Sjis(u8"宛名_カスタマバーコード") : LayoutItemLabel(item);
}

// Any index out of range, -1 included, counts as off, which lets HitTest ask about selected_
// without checking it first. The layout's flag is on only at exactly 1.
bool CMyPreSet::Enabled(int item) const {
    if (item == kBarcodeItem) return barcode_.Enabled;
    return item >= 0 && item < kLayoutItemCount && layout_.Items[item].Enabled == 1;
}

// Leaves before the checkpoint when nothing would change, so a repeated click adds no undo step
// and does not clear the redo history.
bool CMyPreSet::SetEnabled(int item, bool on) {
    if (item < 0 || item >= kItemCount || Enabled(item) == on) return false;
    Checkpoint();
    if (item == kBarcodeItem) {
        barcode_.Enabled = on;
    } else {
        layout_.Items[item].Enabled = on ? 1 : 0;
    }
    return true;
}

bool CMyPreSet::SetBarcodePoints(int tenths) {
    // Clamped before the comparison: a request for 120 with the barcode already at 115 becomes
    // 115, reports no change and leaves the history alone.
    tenths = std::clamp(tenths, 80, 115);
    if (tenths == barcode_.TenthPoints) return false;
    Checkpoint();
    barcode_.TenthPoints = tenths;
    return true;
}

PreSetFrame CMyPreSet::FrameOf(int item) const {
    PreSetFrame f;
    if (item == kBarcodeItem) {
        // At the scale the items are drawn at; the barcode has none of its own.
        const CMyObjFont& f0 = layout_.Items[0].Font;
        // The size comes in millimetres, from points: 105 tenths ask for 10.5. Times 100 it is in
        // the layout's unit, and item 0's scales then turn it into pixels. ReleaseBarcode divides
        // by the same scales, so the two must stay in step.
        const QSizeF mm = CMyCustomerBarcode::SizeMm(barcode_.TenthPoints / 10.0);
        f.left = TruncToInt(barcode_.Left * f0.ScaleX);
        f.top = TruncToInt(barcode_.Top * f0.ScaleY);
        f.right = TruncToInt((barcode_.Left + mm.width() * 100) * f0.ScaleX);
        f.bottom = TruncToInt((barcode_.Top + mm.height() * 100) * f0.ScaleY);
        return f;
    }
    if (item < 0 || item >= kLayoutItemCount) return f;
    layout_.Items[item].Font.GetFrame(f.left, f.top, f.right, f.bottom);
    return f;
}

// All four edges belong to the frame, so a point exactly on right or bottom still hits.
int CMyPreSet::HandleAt(const PreSetFrame& f, int x, int y) {
    if (x < f.left || x > f.right || y < f.top || y > f.bottom) return -2;
    const int m = f.left + (f.right - f.left) / 2;
    const int n = f.top + (f.bottom - f.top) / 2;
    auto in = [&](int x0, int x1, int y0, int y1) {
        return x >= x0 && x <= x1 && y >= y0 && y <= y1;
    };
    // Corners come first and edge middles after, in the numbering DragFrame switches on. Each zone
    // is 5 pixels square, and in a small frame they overlap: with left 0 and right 10 the middle
    // zone spans x 3 to 7, so a press at (4, 0) in a tall frame lies in zones 0 and 4.
    const bool zones[8] = {
        in(f.left, f.left + 4, f.top, f.top + 4),
        in(f.right - 4, f.right, f.top, f.top + 4),
        in(f.left, f.left + 4, f.bottom - 4, f.bottom),
        in(f.right - 4, f.right, f.bottom - 4, f.bottom),
        in(m - 2, m + 2, f.top, f.top + 4),
        in(m - 2, m + 2, f.bottom - 4, f.bottom),
        in(f.left, f.left + 4, n - 2, n + 2),
        in(f.right - 4, f.right, n - 2, n + 2),
    };
    // No early exit: a later zone overwrites an earlier one, so the press at (4, 0) above gives 4,
    // the top middle, and not the corner.
    int handle = -1;
    for (int i = 0; i < 8; ++i)
        if (zones[i]) handle = i;
    return handle;
}

int CMyPreSet::HitTest(int x, int y, int& handle) const {
    handle = -1;
    auto hits = [&](int item) {
        if (!Enabled(item)) return false;
        return HandleAt(FrameOf(item), x, y) != -2;
    };
    // The selected item is asked before all others, so it can still be dragged where another item
    // covers it. It is also the only one whose handles count.
    if (hits(selected_)) {
        handle = HandleAt(FrameOf(selected_), x, y);
        return selected_;
    }
    // From here handle stays -1: a press on an item not yet selected moves it, even on its edge.
    if (hits(kBarcodeItem)) return kBarcodeItem;
    for (int i = 0; i < kLayoutItemCount; ++i)
        if (hits(i)) return i;
    return -1;
}

// Works from the frame as it was at the press, not from the last rubber frame, so repeated mouse
// moves add up no error. The grab offset matters only to a move; a handle puts its edge right at
// the mouse.
PreSetFrame CMyPreSet::DragFrame(const PreSetFrame& start, int handle, int mx, int my, int grabX,
                                 int grabY) {
    PreSetFrame f = start;
    bool left = false, top = false, right = false, bottom = false;
    switch (handle) {
        case -1: {
            const int w = start.right - start.left, h = start.bottom - start.top;
            f.left = mx - grabX;
            f.top = my - grabY;
            f.right = f.left + w;
            f.bottom = f.top + h;
            return f;
        }
        case 0:
            left = top = true;
            break;
        case 1:
            right = top = true;
            break;
        case 2:
            left = bottom = true;
            break;
        case 3:
            right = bottom = true;
            break;
        case 4:
            top = true;
            break;
        case 5:
            bottom = true;
            break;
        case 6:
            left = true;
            break;
        case 7:
            right = true;
            break;
        default:
            return f;
    }
    // A dragged edge stops 10 pixels short of the opposite one, so the frame never turns inside
    // out: with right at 200 and the mouse at 195, left becomes 190. No handle drags two opposite
    // edges, so each line reads a fixed opposite edge.
    if (left) f.left = std::min(mx, f.right - 10);
    if (right) f.right = std::max(mx, f.left + 10);
    if (top) f.top = std::min(my, f.bottom - 10);
    if (bottom) f.bottom = std::max(my, f.top + 10);
    return f;
}

namespace {
// Rounds hundredths to whole millimetres, halves up: 1249 gives 1200 and 1250 gives 1300. Division
// truncates toward zero, so the rule does not hold below zero; the callers clamp negatives to 0
// anyway.
int RoundToMillimetre(int v) {
    return (v + 50) / 100 * 100;
}
}  // namespace

// Turns the rubber frame into stored lengths. A move (handle -1) writes the position alone, so the
// size does not pick up rounding from pixels.
void CMyPreSet::Release(const PreSetFrame& rubber, int handle) {
    if (selected_ < 0) return;
    if (selected_ == kBarcodeItem) {
        ReleaseBarcode(rubber, handle);
        return;
    }
    CMyObjFont& f = layout_.Items[selected_].Font;
    // The scales are divisors below.
    if (f.ScaleX <= 0 || f.ScaleY <= 0) return;
    const bool vertical = f.Vertical == 1;
    // A vertical item's stored Left is taken from the right edge of its frame.
    int left = TruncToInt((vertical ? rubber.right : rubber.left) / f.ScaleX);
    int top = TruncToInt(rubber.top / f.ScaleY);
    // On the paper, as the arrow keys keep it: a frame dropped past an edge could never be
    // clicked again.
    left = std::clamp(RoundToMillimetre(left), 0, std::max(layout_.PaperWidth - 100, 0));
    // The upper bound leaves one millimetre of paper: with a height of 14800 the top goes no
    // further than 14700. The inner max keeps that bound from falling below 0, as std::clamp
    // requires.
    top = std::clamp(RoundToMillimetre(top), 0, std::max(layout_.PaperHeight - 100, 0));
    f.SetPosition(left, top);
    if (handle == -1) return;
    int frameWidth = rubber.right - rubber.left;
    // A vertical item stores half of its frame's width.
    if (vertical) frameWidth /= 2;
    // Whole millimetres, except that anything under half a millimetre becomes 10 instead of 0: 149
    // gives 100, 40 gives 10. That is also the smallest size ApplyEdit accepts.
    auto size = [](int v) {
        const int q = (v + 50) / 100;
        return q == 0 ? 10 : q * 100;
    };
    f.SetWidth(size(TruncToInt(frameWidth / f.ScaleX)));
    f.SetHeight(size(TruncToInt((rubber.bottom - rubber.top) / f.ScaleY)));
}

void CMyPreSet::ReleaseBarcode(const PreSetFrame& rubber, int handle) {
    const CMyObjFont& f0 = layout_.Items[0].Font;
    if (f0.ScaleX <= 0 || f0.ScaleY <= 0) return;
    if (handle != -1) {
        // A handle scales the bars as a whole: the points follow the dragged edge, across for
        // the corners and sides, down for the top and bottom middles.
        const QSizeF ten = CMyCustomerBarcode::SizeMm(10);
        // Pixels by scale give hundredths, by 100 millimetres, and by the width at 10 points a
        // ratio.
        const double across = (rubber.right - rubber.left) / f0.ScaleX / 100 / ten.width();
        const double down = (rubber.bottom - rubber.top) / f0.ScaleY / 100 / ten.height();
        const double factor = handle == 4 || handle == 5 ? down : across;
        // A ratio of 1 means 10 points, or 100 tenths, hence the factor 100: 1.08 stores 108,
        // while 1.3 is held at 115.
        barcode_.TenthPoints = std::clamp(static_cast<int>(std::lround(factor * 100)), 80, 115);
    }
    // Dragging the left or top edge keeps the opposite edge where it was.
    const QSizeF mm = CMyCustomerBarcode::SizeMm(barcode_.TenthPoints / 10.0);
    // The size may have been clamped, so the drawn bars need not fill the rubber frame. The
    // position is therefore worked back from the undragged edge and the final size.
    const bool leftDragged = handle == 0 || handle == 2 || handle == 6;
    const bool topDragged = handle == 0 || handle == 1 || handle == 4;
    const double left =
        leftDragged ? rubber.right / f0.ScaleX - mm.width() * 100 : rubber.left / f0.ScaleX;
    const double top =
        topDragged ? rubber.bottom / f0.ScaleY - mm.height() * 100 : rubber.top / f0.ScaleY;
    barcode_.Left =
        std::clamp(RoundToMillimetre(TruncToInt(left)), 0, std::max(layout_.PaperWidth - 100, 0));
    barcode_.Top =
        std::clamp(RoundToMillimetre(TruncToInt(top)), 0, std::max(layout_.PaperHeight - 100, 0));
}

// Reads digits and one point by hand; signs and spaces are bad characters. Digits past the second
// decimal are cut, not rounded: 12.345 gives 1234. Empty text parses as 0. On failure value is
// left untouched.
int CMyPreSet::ParseHundredths(const std::string& text, int& value) {
    double number = 0;
    double fraction = 0.1;
    bool point = false;
    for (const char c : text) {
        if (c == '.') {
            if (point) return kEditBadCharacter;  // "1.2.3" is no number
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point) {
                number += (c - '0') * fraction;
                fraction /= 10;
            } else {
                number = number * 10 + (c - '0');
            }
            // Checked at each digit, so a long run of digits stops early and the number stays far
            // inside what a double holds.
            if (number > 1e7) return kEditTooLarge;
        } else {
            return kEditBadCharacter;
        }
    }
    // A tiny bias keeps 12.34 from becoming 1233 through binary fractions.
    const double hundredths = number * 100 + 1e-7;
    if (hundredths > 99999) return kEditTooLarge;
    value = TruncToInt(hundredths);
    return kEditApplied;
}

// Checks the selection, then the text, then the range, and only then takes the checkpoint and
// writes, so a refused edit leaves layout, history and value as they were.
int CMyPreSet::ApplyEdit(Edit edit, const std::string& text, int& value) {
    const bool paper = edit == kPaperWidth || edit == kPaperHeight;
    if (!paper && selected_ < 0) return kEditNoItem;
    int v = 0;
    const int parsed = ParseHundredths(text, v);
    if (parsed != kEditApplied) return parsed;
    if (paper) {
        if (v < 100) return kPaperTooSmall;
        if (v > 60000) return kPaperTooLarge;
        // Only the paper changes here; the items keep their places until FitItems is called with
        // the old size.
        Checkpoint();
        (edit == kPaperWidth ? layout_.PaperWidth : layout_.PaperHeight) = v;
        value = v;
        return kEditApplied;
    }
    if (selected_ == kBarcodeItem) {
        // Its size is its points; the size edits only show it.
        if (edit == kLeft) {
            v = std::min(v, layout_.PaperWidth - 100);
            Checkpoint();
            barcode_.Left = v;
        } else if (edit == kTop) {
            v = std::min(v, layout_.PaperHeight - 100);
            Checkpoint();
            barcode_.Top = v;
        } else {
            // Returned before any checkpoint, since nothing is written.
            return kEditNoItem;
        }
        value = v;
        return kEditApplied;
    }
    CMyObjFont& f = layout_.Items[selected_].Font;
    switch (edit) {
        case kLeft:
            // Typing 250 on paper 21000 wide gives 25000, stored as 20900; value reports the
            // stored number, not the typed one.
            v = std::min(v, layout_.PaperWidth - 100);
            Checkpoint();
            f.SetPosition(v, f.Top);
            break;
        case kTop:
            v = std::min(v, layout_.PaperHeight - 100);
            Checkpoint();
            f.SetPosition(f.Left, v);
            break;
        case kWidth:
        case kHeight:
            if (v < 10) return kEditTooSmall;
            Checkpoint();
            if (edit == kWidth) {
                f.SetWidth(v);
            } else {
                f.SetHeight(v);
            }
            break;
        default:
            break;
    }
    value = v;
    return kEditApplied;
}

// Each call takes its own checkpoint, so one undo takes back one nudge.
bool CMyPreSet::Nudge(int dx, int dy) {
    if (selected_ < 0) return false;
    if (selected_ == kBarcodeItem) {
        Checkpoint();
        barcode_.Left = std::clamp(barcode_.Left + dx, 0, std::max(layout_.PaperWidth - 100, 0));
        barcode_.Top = std::clamp(barcode_.Top + dy, 0, std::max(layout_.PaperHeight - 100, 0));
        return true;
    }
    CMyObjFont& f = layout_.Items[selected_].Font;
    Checkpoint();
    const int left = std::clamp(f.Left + dx, 0, std::max(layout_.PaperWidth - 100, 0));
    const int top = std::clamp(f.Top + dy, 0, std::max(layout_.PaperHeight - 100, 0));
    f.SetPosition(left, top);
    return true;
}

// The layout must already hold the new paper size, the arguments the old one. From 8000 x 4000 to
// 4000 x 3000, sx is 0.5 and sy 0.75: an item at 1000, 1000 goes to 500, 750 and its font takes
// 0.5.
void CMyPreSet::FitItems(int oldWidth, int oldHeight) {
    if (oldWidth <= 0 || oldHeight <= 0 || layout_.PaperWidth <= 0 || layout_.PaperHeight <= 0)
        return;
    const double sx = static_cast<double>(layout_.PaperWidth) / oldWidth;
    const double sy = static_cast<double>(layout_.PaperHeight) / oldHeight;
    const double sf = std::min(sx, sy);
    auto scaled = [](int v, double factor) { return static_cast<int>(std::lround(v * factor)); };
    // Only the barcode's place is scaled; its point size stays.
    barcode_.Left = scaled(barcode_.Left, sx);
    barcode_.Top = scaled(barcode_.Top, sy);
    for (LayoutItem& item : layout_.Items) {
        CMyObjFont& f = item.Font;
        f.SetPosition(scaled(f.Left, sx), scaled(f.Top, sy));
        f.SetWidth(std::max(scaled(f.Width, sx), 10));
        f.SetHeight(std::max(scaled(f.Height, sy), 10));
        const int size = scaled(f.FontSize, sf);
        // A size that rounds to 0 becomes one unit with its sign kept, so a negative size stays
        // negative.
        f.SetFontSize(size != 0 ? size : (f.FontSize < 0 ? -1 : 1));
    }
}

std::string CMyPreSet::Millimetres(int hundredths) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.2f", hundredths / 100.0);
    return text;
}

std::string CMyPreSet::LabelSummary() const {
    if (layout_.LabelSheet != 1) return " ";
    char text[96];
    // The strings behind c_str() are temporaries that live until the call ends, so they must stay
    // inside this one statement.
    std::snprintf(text, sizeof text, "%s%s x %s %s%d %s%d", Sjis(u8"用紙:").c_str(),
                  Millimetres(layout_.SheetWidth).c_str(), Millimetres(layout_.SheetHeight).c_str(),
                  Sjis(u8"列:").c_str(), layout_.LabelColumns, Sjis(u8"行:").c_str(),
                  layout_.LabelRows);
    return text;
}

void CMyPreSet::Checkpoint() {
    Checkpoint(layout_);
}

// Pairs the given layout with the selection and barcode of this moment, so call it before either
// of those changes. A new change drops the redo steps, which led on from a state now left behind.
void CMyPreSet::Checkpoint(const PrintLayout& before) {
    undo_.push_back({before, selected_, barcode_});
    redo_.clear();
}

// Moves one step from one history to the other.
bool CMyPreSet::Step(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
    if (from.empty()) return false;
    // The present state goes onto the other stack first, which is what makes Undo and Redo each
    // other's inverse.
    to.push_back({layout_, selected_, barcode_});
    // The printer setup is a file of its own, outside the history.
    const int hasPrinter = layout_.HasPrinter;
    // layout_ is a reference, so this overwrites the caller's own layout object.
    layout_ = from.back().layout;
    layout_.HasPrinter = hasPrinter;
    selected_ = from.back().selected;
    barcode_ = from.back().barcode;
    from.pop_back();
    return true;
}

bool CMyPreSet::Undo() {
    return Step(undo_, redo_);
}

bool CMyPreSet::Redo() {
    return Step(redo_, undo_);
}
