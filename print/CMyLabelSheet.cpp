/*
 * Turns a layout's label-sheet settings into ten texts and, once they are edited, checks them and
 * stores them back. FromLayout writes the texts; Apply reads them through ParseLength and
 * ParseCount and stops at the first field that fails. Lengths are held as whole 1/100 mm
 * throughout. A preset takes the same road as a stored layout: FromPreset fills a temporary
 * PrintLayout and passes it to FromLayout, so it changes no layout of the caller's.
 */
#include "CMyLabelSheet.h"

#include <cstdio>

#include "CMyPreSet.h"
#include "PrintLayout.h"
#include "Sjis.h"

namespace {

CMyLabelSheet::Check Fail(const char8_t* message, bool beep, int focus) {
    CMyLabelSheet::Check c;
    c.ok = false;
    c.message = Sjis(message);
    c.beep = beep;
    c.focus = focus;
    return c;
}

std::string Count(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// Published dimensions (mm) of common A4 address-label sheets: sheet, first label's corner,
// label, gaps, columns and rows.
const CMyLabelSheet::Preset kPresets[] = {
    {u8"A4 10面 2×5 86.4×50.8mm", 21000, 29700, 1860, 2120, 8640, 5080, 0, 0, 2, 5},
    {u8"A4 10面 2×5 85×50mm", 21000, 29700, 2000, 2300, 8500, 5000, 0, 0, 2, 5},
    {u8"A4 10面 2×5 83.8×42.3mm", 21000, 29700, 1930, 2150, 8380, 4230, 380, 0, 2, 5},
    {u8"A4 12面 2×6 86.4×42.3mm", 21000, 29700, 1860, 2120, 8640, 4230, 0, 0, 2, 6},
    {u8"A4 12面 2×6 83.8×42.3mm", 21000, 29700, 2030, 2030, 8380, 4230, 380, 0, 2, 6},
    {u8"A4 12面 2×6 84×42mm", 21000, 29700, 1900, 2250, 8400, 4200, 400, 0, 2, 6},
    {u8"A4 8面 2×4 97×69mm", 21000, 29700, 800, 1050, 9700, 6900, 0, 0, 2, 4},
    {u8"A4 18面 3×6 70×42.3mm", 21000, 29700, 0, 2120, 7000, 4230, 0, 0, 3, 6},
    {u8"A4 24面 3×8 66×33.9mm", 21000, 29700, 600, 1290, 6600, 3390, 0, 0, 3, 8},
    {u8"A4 30面 3×10 53.3×25.4mm", 21000, 29700, 1900, 2150, 5330, 2540, 380, 0, 3, 10},
    {u8"A4 36面 3×12 60×20mm", 21000, 29700, 1200, 1200, 6000, 2000, 300, 300, 3, 12},
    {u8"A4 44面 4×11 48.3×25.4mm", 21000, 29700, 840, 880, 4830, 2540, 0, 0, 4, 11},
    {u8"A4 65面 5×13 38.1×21.2mm", 21000, 29700, 475, 1092, 3810, 2120, 250, 0, 5, 13},
};

}  // namespace

CMyLabelSheet::Texts CMyLabelSheet::FromLayout(const PrintLayout& l) {
    Texts t;
    // The order must match Field from kPw to kDh, since the loop index serves as the field number.
    const int lengths[8] = {l.SheetWidth, l.SheetHeight, l.SheetLeft, l.SheetTop,
                            l.PaperWidth, l.PaperHeight, l.LabelGapX, l.LabelGapY};
    for (int i = 0; i < 8; ++i)
        t.value[static_cast<size_t>(i)] = CMyPreSet::Millimetres(lengths[i]);
    t.value[kCol] = Count(l.LabelColumns);
    t.value[kRow] = Count(l.LabelRows);
    t.use = l.LabelSheet == 1;
    return t;
}

// value is written only on success. The focus stays -1 because the parser does not know which
// field it reads; Apply fills it in.
CMyLabelSheet::Check CMyLabelSheet::ParseLength(const std::string& text, int& value) {
    if (text.empty()) return Fail(u8"未入力です。", true, -1);
    int v = 0;
    switch (CMyPreSet::ParseHundredths(text, v)) {
        case CMyPreSet::kEditBadCharacter:
            return Fail(u8"不正な値が入力されました。", true, -1);
        case CMyPreSet::kEditTooLarge:
            return Fail(u8"サイズがオーバーしました。", true, -1);
        default:
            break;
    }
    value = v;
    return Check{};
}

CMyLabelSheet::Check CMyLabelSheet::ParseCount(const std::string& text, int& value) {
    int v = 0;
    Check c = ParseLength(text, v);
    // Counts go through the length parser, so 12 arrives as 1200 and is divided back; 12.7 arrives
    // as 1270 and also gives 12.
    if (c.ok) value = v / 100;
    return c;
}

CMyLabelSheet::Check CMyLabelSheet::Apply(const Texts& t, PrintLayout& layout) {
    if (!t.use) {
        // With the box unchecked the texts are not parsed, so a bad one cannot block OK, and the
        // sizes already in the layout stay.
        layout.LabelSheet = 0;
        return Check{};
    }
    int v[kFieldCount] = {};
    auto length = [&](int field) {
        Check c = ParseLength(t.value[static_cast<size_t>(field)], v[field]);
        // Set on success too, but Apply returns this Check only after a failure; its successful
        // end returns a fresh one with focus -1.
        c.focus = field;
        return c;
    };
    Check c;
    if (!(c = length(kPw)).ok) return c;
    // The least sheet side is 10 mm, 1000 hundredths; a label side may go down to 1 mm.
    if (v[kPw] < 1000) return Fail(u8"サイズが小さいです。", false, kPw);
    if (!(c = length(kPh)).ok) return c;
    if (v[kPh] < 1000) return Fail(u8"サイズが小さいです。", false, kPh);
    if (!(c = length(kSx)).ok) return c;
    if (!(c = length(kSy)).ok) return c;
    if (!(c = length(kWidth)).ok) return c;
    // A label wider than its sheet sends the focus back to the sheet width, although the label
    // width was parsed last. A label exactly as wide as the sheet passes.
    if (v[kWidth] > v[kPw]) return Fail(u8"「用紙幅」が「幅」より小さいです。", false, kPw);
    if (v[kWidth] < 100)
        return Fail(u8"サイズが小さすぎます。1mm以上の値を入力して下さい。", false, kWidth);
    if (!(c = length(kHeight)).ok) return c;
    if (v[kHeight] > v[kPh]) return Fail(u8"「用紙高さ」が「高さ」より小さいです。", false, kPh);
    if (v[kHeight] < 100)
        return Fail(u8"サイズが小さすぎます。1mm以上の値を入力して下さい。", false, kHeight);
    if (!(c = length(kDw)).ok) return c;
    if (!(c = length(kDh)).ok) return c;
    for (const int field : {kCol, kRow}) {
        c = ParseCount(t.value[static_cast<size_t>(field)], v[field]);
        c.focus = field;
        if (!c.ok) return c;
        // v holds whole units here, not hundredths, so the largest count is 99. That is also the
        // largest number CMyLabelStart can parse.
        if (v[field] >= 100) return Fail(u8"値がオーバーしました。", false, field);
        if (v[field] == 0)
            return Fail(field == kCol ? u8"列数に０以上の値を入力して下さい。"
                                      : u8"行数に０以上の値を入力して下さい。",
                        false, field);
    }
    // Nothing is written before this point, so a failed check leaves the layout as it was.
    layout.LabelSheet = 1;
    layout.SheetWidth = v[kPw];
    layout.SheetHeight = v[kPh];
    layout.SheetLeft = v[kSx];
    layout.SheetTop = v[kSy];
    layout.PaperWidth = v[kWidth];
    layout.PaperHeight = v[kHeight];
    layout.LabelGapX = v[kDw];
    layout.LabelGapY = v[kDh];
    layout.LabelColumns = v[kCol];
    layout.LabelRows = v[kRow];
    return Check{};
}

const CMyLabelSheet::Preset* CMyLabelSheet::Presets(int& count) {
    count = static_cast<int>(sizeof kPresets / sizeof kPresets[0]);
    return kPresets;
}

CMyLabelSheet::Texts CMyLabelSheet::FromPreset(const Preset& p) {
    PrintLayout l;
    l.SheetWidth = p.sheetWidth;
    l.SheetHeight = p.sheetHeight;
    l.SheetLeft = p.left;
    l.SheetTop = p.top;
    l.PaperWidth = p.width;
    l.PaperHeight = p.height;
    l.LabelGapX = p.gapX;
    l.LabelGapY = p.gapY;
    l.LabelColumns = p.columns;
    l.LabelRows = p.rows;
    // FromLayout reads this as the box being checked, so a preset's texts come back with use set.
    l.LabelSheet = 1;
    return FromLayout(l);
}
