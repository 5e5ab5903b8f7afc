// CMyPreSet: what the layout designer (TfrmPreSet) does to a layout, without the window — the
// sample texts, hit tests on the items' frames and their eight handles, the rubber frame of a
// drag and what its release stores (rounded to whole millimetres, kept on the paper), the
// number edits in millimetres with their parsing rule, the arrow-key nudges, and an undo/redo
// history of every change made while the designer is open.
//
// Coordinates of frames and points are page pixels at the items' own scales (the design scale,
// CMyObjFont::GetFrame), with the scroll positions already added. Lengths stored in the layout
// are 1/100 mm. The layout is borrowed and must outlive this object.
//
// Besides the layout's 53 items the designer edits the customer barcode as item 53
// (kBarcodeItem, 「宛名_カスタマバーコード」), kept here since its place lives in a side file
// of its own: moved like the others, its size in points (handles scale it), undone with them.
#pragma once

#include <string>
#include <vector>

#include "CMyBarcodeItem.h"
#include "PrintLayout.h"

struct PreSetFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class CMyPreSet {
  public:
    // Results of parsing and applying a number edit.
    enum EditResult {
        kEditApplied = 0,
        kEditBadCharacter = 1,  // a character other than digits and ".": beep, nothing else
        kEditTooLarge = 2,      // above 99999 hundredths: "サイズがオーバーしました。"
        kEditTooSmall = 3,      // item size below 10: "サイズが小さすぎます。"
        kPaperTooSmall = 4,     // paper below 100: "サイズが小さいです。"
        kPaperTooLarge = 5,     // paper above 60000: "サイズが大きいです。"
        kEditNoItem = 6,        // no item selected: nothing happens
    };
    enum Edit { kLeft, kTop, kWidth, kHeight, kPaperWidth, kPaperHeight };

    // The barcode after the layout's items, and the count of both.
    static constexpr int kBarcodeItem = kLayoutItemCount;
    static constexpr int kItemCount = kLayoutItemCount + 1;

    explicit CMyPreSet(PrintLayout& layout) : layout_(layout) {}

    BarcodeItem& Barcode() { return barcode_; }
    const BarcodeItem& Barcode() const { return barcode_; }
    // The designer's label of item 0..53.
    static std::string ItemLabel(int item);
    // Whether item 0..53 is on.
    bool Enabled(int item) const;
    // Switches item 0..53 on or off (with a checkpoint when it changes); false when it did not.
    bool SetEnabled(int item, bool on);
    // The barcode's size in tenths of a point, kept to 80–115; false when it did not change.
    bool SetBarcodePoints(int tenths);

    PrintLayout& Layout() { return layout_; }
    const PrintLayout& Layout() const { return layout_; }

    // The designer's sample text of item 0..47; "" for the others (they show their own text).
    static std::string SampleText(int item);
    void SetSampleTexts();

    // The message of an edit result (Shift-JIS), "" for none.
    static std::string Message(int result);

    // The item whose properties are shown, -1 for none.
    int Selected() const { return selected_; }
    void Select(int item) { selected_ = (item >= 0 && item < kItemCount) ? item : -1; }

    PreSetFrame FrameOf(int item) const;
    // The handle of frame f that holds (x, y): the last of 0..7 whose zone holds it, -1 inside
    // the frame elsewhere (move), -2 outside the frame.
    static int HandleAt(const PreSetFrame& f, int x, int y);
    // The item a press at (x, y) takes: the selected item first, then the barcode (drawn over
    // the others), then 0..52 in order, enabled ones only; -1 when none. handle: the handle of the
    // selected item, -1 (move) otherwise.
    int HitTest(int x, int y, int& handle) const;
    // The rubber frame while dragging from start with handle; m is the mouse, grab the press
    // point minus the frame's top-left. Edges keep 10 pixels apart.
    static PreSetFrame DragFrame(const PreSetFrame& start, int handle, int mx, int my, int grabX,
                                 int grabY);
    // Stores the dragged frame (page pixels, scroll added) into the selected item.
    void Release(const PreSetFrame& rubber, int handle);

    // Parses a number edit's text: hundredths in value. kEditApplied, kEditBadCharacter or
    // kEditTooLarge.
    static int ParseHundredths(const std::string& text, int& value);
    // Parses and applies one number edit; the stored value afterwards in value.
    int ApplyEdit(Edit edit, const std::string& text, int& value);
    // Moves the selected item by dx, dy hundredths, kept on the paper. False with none.
    bool Nudge(int dx, int dy);

    // Scales every item's position, size and font from a page of oldWidth x oldHeight
    // (1/100 mm) to the layout's page as it is now — a label the label dialog made smaller or
    // larger — so each item keeps its place on the new label. The font takes the smaller of
    // the two factors, so a text that fitted its frame still does.
    void FitItems(int oldWidth, int oldHeight);

    // "用紙:210.00 x 297.00 列:2 行:6" for label layouts, " " otherwise.
    std::string LabelSummary() const;
    // "%4.2f" of hundredths.
    static std::string Millimetres(int hundredths);

    // History. Checkpoint before a change; Undo and Redo give the layout (and selection) back as
    // it stood. False when there is nothing to undo or redo.
    void Checkpoint();
    // The same with the layout as it stood before a change made elsewhere (a dialog's OK).
    void Checkpoint(const PrintLayout& before);
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }

  private:
    struct Snapshot {
        PrintLayout layout;
        int selected = -1;
        BarcodeItem barcode;
    };
    bool Step(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
    void ReleaseBarcode(const PreSetFrame& rubber, int handle);

    PrintLayout& layout_;
    BarcodeItem barcode_;
    int selected_ = -1;
    std::vector<Snapshot> undo_;
    std::vector<Snapshot> redo_;
};
