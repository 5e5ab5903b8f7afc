// CMyLabelSheet: the label-sheet settings of a layout as the label dialog (TfrmLabel) edits
// them — the ten texts, their parsing as lengths (1/100 mm) and counts, the checks OK makes in
// their order with the field to correct, what OK stores in the layout, and a table of common
// address-label sheets whose published dimensions fill the ten texts.
#pragma once

#include <array>
#include <string>

struct PrintLayout;

class CMyLabelSheet {
  public:
    // The ten fields, in the dialog's order.
    enum Field { kPw, kPh, kSx, kSy, kWidth, kHeight, kDw, kDh, kCol, kRow, kFieldCount };

    struct Texts {
        std::array<std::string, kFieldCount> value{};
        bool use = false;
    };

    // The outcome of a parse or of OK: a message (Shift-JIS, "" when all is well), whether the
    // default beep comes first, and the field to put the focus on.
    struct Check {
        bool ok = true;
        std::string message;
        bool beep = false;
        int focus = -1;
    };

    // The dialog's texts for a layout: lengths "%4.2f" mm, counts "%d".
    static Texts FromLayout(const PrintLayout& layout);
    // Parses a length (hundredths) or a count (the whole part of the number).
    static Check ParseLength(const std::string& text, int& value);
    static Check ParseCount(const std::string& text, int& value);
    // The checks of OK, in order; on success (box checked) the layout takes every value, and
    // with the box unchecked only LabelSheet = 0.
    static Check Apply(const Texts& texts, PrintLayout& layout);

    struct Preset {
        const char8_t* name;  // "A4 12面 2×6 86.4×42.3mm"
        int sheetWidth, sheetHeight, left, top, width, height, gapX, gapY, columns, rows;
    };
    static const Preset* Presets(int& count);
    static Texts FromPreset(const Preset& preset);
};
