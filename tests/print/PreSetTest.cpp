// The designer's and the label dialog's rules on a layout, without their windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CMyBarcodePlacement.h"
#include "CMyLabelSheet.h"
#include "CMyLabelStart.h"
#include "CMyPreSet.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"

namespace {

// Fixture for the layout rules: googletest builds a new object for each test, so a test may change
// its layout freely. CMyPreSet is constructed on the layout itself and its edits are read back
// from there, which is why the tests check layout.Items directly after calling the designer.
class PreSetTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        SetBuiltInLayout(layout, 2);  // a postcard, 100 x 148 mm at 0.032 pixels per 1/100 mm
    }
    // Saves the layout to a file and returns the file's content, so two states can be compared in
    // whatever the format stores without listing fields. The save is checked with EXPECT because
    // googletest's ASSERT macros can't be used in a function that returns a value.
    std::string Bytes() {
        TempDir dir;
        EXPECT_EQ(SaveLayoutFile(layout, dir.File("l.ndp")), 0);
        return ReadFileBytes(dir.File("l.ndp"));
    }
    PrintLayout layout;
};

// The cases run in order on one item and build on each other. Text is read as millimetres and
// stored in 1/100 mm with further digits cut off: 12.345 gives 1234. An empty text counts as 0. A
// position past the paper is pulled back to 1 mm inside the far edge, so 99.5 on 10000 gives 9900
// and 200 on 14800 gives 14700. The paper width is changed last because the Left cases count on
// 100 mm.
TEST_F(PreSetTest, NumberEditsParseMillimetresAndKeepItemsOnThePaper) {
    CMyPreSet d(layout);
    d.Select(0);
    struct Case {
        CMyPreSet::Edit edit;
        const char* text;
        int result;
        int stored;  // the value after, -1 unchanged
    } cases[] = {
        {CMyPreSet::kLeft, "12.345", CMyPreSet::kEditApplied, 1234},
        {CMyPreSet::kLeft, "", CMyPreSet::kEditApplied, 0},
        {CMyPreSet::kLeft, "1e2", CMyPreSet::kEditBadCharacter, -1},
        {CMyPreSet::kLeft, "-5", CMyPreSet::kEditBadCharacter, -1},
        {CMyPreSet::kLeft, "1000", CMyPreSet::kEditTooLarge, -1},
        {CMyPreSet::kLeft, "99.5", CMyPreSet::kEditApplied, 9900},  // paper 100 mm wide
        {CMyPreSet::kTop, "200", CMyPreSet::kEditApplied, 14700},
        {CMyPreSet::kWidth, "0.09", CMyPreSet::kEditTooSmall, -1},
        {CMyPreSet::kWidth, "0.10", CMyPreSet::kEditApplied, 10},
        {CMyPreSet::kPaperWidth, "0.99", CMyPreSet::kPaperTooSmall, -1},
        {CMyPreSet::kPaperWidth, "600.01", CMyPreSet::kPaperTooLarge, -1},
        {CMyPreSet::kPaperWidth, "600.00", CMyPreSet::kEditApplied, 60000},
    };
    for (const Case& c : cases) {
        // Starts at -1 for each case; it is compared just where the edit is accepted, so nothing
        // is demanded of it after a refusal.
        int value = -1;
        EXPECT_EQ(d.ApplyEdit(c.edit, c.text, value), c.result) << c.text;
        if (c.stored >= 0) {
            EXPECT_EQ(value, c.stored) << c.text;
        }
    }
    // The refused edits must have left no trace: Left still holds the clamped 9900 although the
    // refused paper widths came after it.
    EXPECT_EQ(layout.Items[0].Font.Left, 9900);
    EXPECT_EQ(layout.Items[0].Font.Top, 14700);
    EXPECT_EQ(layout.Items[0].Font.Width, 10);
    EXPECT_EQ(layout.PaperWidth, 60000);
    EXPECT_EQ(CMyPreSet::Millimetres(1234), "12.34");
}

// Handles 0 to 3 are the corners (top left, top right, bottom left, bottom right), 4 and 5 the
// middles of the top and bottom edges, 6 and 7 those of the left and right edges. A corner zone
// reaches 4 pixels inwards: 104,204 is still handle 0, while 105,205 is -1, the inside of the
// frame. Points outside give -2, even one pixel off.
TEST_F(PreSetTest, HandleZonesOfAFrame) {
    const PreSetFrame f{100, 200, 160, 240};  // M = 130, N = 220
    struct {
        int x, y, handle;
    } cases[] = {
        {100, 200, 0},  {104, 204, 0}, {156, 200, 1},  {100, 240, 2},  {160, 236, 3},
        {128, 200, 4},  {132, 240, 5}, {100, 218, 6},  {160, 222, 7},  {130, 220, -1},
        {105, 205, -1}, {99, 220, -2}, {161, 220, -2}, {130, 241, -2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMyPreSet::HandleAt(f, c.x, c.y), c.handle) << c.x << "," << c.y;
    // A frame narrower than the zones: the last zone that holds the point wins.
    EXPECT_EQ(CMyPreSet::HandleAt(PreSetFrame{0, 0, 4, 4}, 2, 2), 7);
}

TEST_F(PreSetTest, ADragStoresWholeMillimetresOnThePaper) {
    CMyPreSet d(layout);
    d.Select(13);  // 宛名_住所１, a vertical item
    // Horizontal for these cases, so the frame is one Width wide and its left edge maps straight
    // onto Left.
    layout.Items[13].Font.SetVertical(0);
    PreSetFrame start = d.FrameOf(13);
    const int w = start.right - start.left;
    struct {
        int pixelLeft;
        int stored;
    } cases[] = {
        {75, 2300},   // 75 px = 23.44 mm
        {76, 2400},   // 76 px = 23.75 mm
        {400, 9900},  // past the right edge: PaperWidth - 100
        {-22, 0},     // past the left edge (-6.88 mm): on the paper's edge
        {-1, 0},
    };
    for (const auto& c : cases) {
        // Handle -1 moves the whole frame. The 3 is where in the frame the mouse took hold; it is
        // added to the mouse position and given as the grab offset, so the frame's left edge lands
        // on pixelLeft. Every case drags from the same start frame and so doesn't depend on the
        // one before.
        const PreSetFrame rubber = CMyPreSet::DragFrame(start, -1, c.pixelLeft + 3, 100, 3, 0);
        EXPECT_EQ(rubber.right - rubber.left, w);
        // Release turns pixels back into 1/100 mm and rounds to whole millimetres: 75 / 0.032 =
        // 2343.75 becomes 2300, and 76 / 0.032 = 2375 becomes 2400.
        d.Release(rubber, -1);
        EXPECT_EQ(layout.Items[13].Font.Left, c.stored) << c.pixelLeft;
    }
    // Above the top edge likewise.
    d.Release(CMyPreSet::DragFrame(start, -1, 50, -40, 0, 0), -1);
    EXPECT_EQ(layout.Items[13].Font.Top, 0);
    // A vertical item's frame is twice its width: 33 pixels store 500.
    layout.Items[13].Font.SetVertical(1);
    // Read again, since turning the item vertical changes its frame.
    start = d.FrameOf(13);
    // Handle 6 moves the left edge while the right one stays. 33 pixels are 1031 in 1/100 mm; half
    // of that is about 516, stored as 500.
    PreSetFrame rubber = CMyPreSet::DragFrame(start, 6, start.right - 33, 0, 0, 0);
    EXPECT_EQ(rubber.right - rubber.left, 33);
    d.Release(rubber, 6);
    EXPECT_EQ(layout.Items[13].Font.Width, 500);
    // Edges keep 10 pixels apart.
    rubber = CMyPreSet::DragFrame(start, 7, start.left - 50, 0, 0, 0);
    EXPECT_EQ(rubber.right, rubber.left + 10);
}

// A smaller label: every item scaled into it, positions and sizes by their own axis, the font
// by the smaller factor (the width's here); a page that is no size changes nothing.
TEST_F(PreSetTest, FittingItemsIntoANewLabelScalesThemIntoIt) {
    SetBuiltInLayout(layout, 7);  // 83.8 x 42.3 mm labels
    const PrintLayout before = layout;
    CMyPreSet d(layout);
    // FitItems is given the old paper size and takes the new one from the layout, so the new size
    // has to be set before the call.
    layout.PaperWidth = 6600;
    layout.PaperHeight = 3390;
    d.FitItems(before.PaperWidth, before.PaperHeight);
    int inside = 0;
    for (int i = 0; i < kLayoutItemCount; ++i) {
        const CMyObjFont& was = before.Items[i].Font;
        const CMyObjFont& now = layout.Items[i].Font;
        EXPECT_EQ(now.Left, std::lround(was.Left * 6600.0 / 8380)) << i;
        // The factor is 6600 / 8380 = 0.788 across and 3390 / 4230 = 0.801 down. A width or height
        // never falls below 10, which is also the smallest width an edit accepts (0.10 mm).
        EXPECT_EQ(now.Width, std::max(std::lround(was.Width * 6600.0 / 8380), 10L)) << i;
        EXPECT_EQ(now.Height, std::max(std::lround(was.Height * 3390.0 / 4230), 10L)) << i;
        EXPECT_EQ(now.FontSize, std::lround(was.FontSize * (6600.0 / 8380))) << i;
        // Items that are off, or that already ran past the old label's bottom edge, can't be
        // expected to fit the new one.
        if (before.Items[i].Enabled == 1 && was.Top + was.Height <= before.PaperHeight) {
            // Top and Height are rounded separately, each by up to half a unit, so their sum may
            // pass the paper by 1.
            EXPECT_LE(now.Top + now.Height, layout.PaperHeight + 1) << i;
            ++inside;
        }
    }
    // Keeps the check above from passing merely because no item qualified.
    EXPECT_GT(inside, 0);
    const PrintLayout fitted = layout;
    d.FitItems(0, 4230);
    EXPECT_EQ(layout.Items[1].Font.Left, fitted.Items[1].Font.Left);
}

TEST_F(PreSetTest, UndoAndRedoGiveTheExactLayoutBack) {
    CMyPreSet d(layout);
    // Called before the bytes are taken, so whatever it writes belongs to the starting state and
    // not to a step to undo.
    d.SetSampleTexts();
    const std::string before = Bytes();
    d.Select(3);
    PreSetFrame f = d.FrameOf(3);
    // A drag needs its Checkpoint made by the caller before Release, whereas ApplyEdit and Nudge
    // record a step of their own. That makes three steps here: three calls of Undo succeed and the
    // fourth returns false.
    d.Checkpoint();
    d.Release(CMyPreSet::DragFrame(f, -1, f.left + 40, f.top + 40, 0, 0), -1);
    int value = 0;
    ASSERT_EQ(d.ApplyEdit(CMyPreSet::kWidth, "33.3", value), CMyPreSet::kEditApplied);
    ASSERT_TRUE(d.Nudge(10, -100));
    const std::string after = Bytes();
    ASSERT_NE(after, before);
    EXPECT_TRUE(d.Undo());
    EXPECT_TRUE(d.Undo());
    EXPECT_TRUE(d.Undo());
    EXPECT_FALSE(d.Undo());
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(d.Redo() && d.Redo() && d.Redo());
    EXPECT_FALSE(d.Redo());
    EXPECT_EQ(Bytes(), after);
}

// The barcode is item 53: picked on the page over the items it lies on, moved to whole
// millimetres, scaled by its handles within 8–11.5 pt (the edge held still staying put), placed
// by the edits but never sized by them, and undone with the rest.
TEST_F(PreSetTest, TheBarcodeItemMovesScalesAndUndoesLikeAnItem) {
    CMyPreSet d(layout);
    const int bc = CMyPreSet::kBarcodeItem;
    EXPECT_EQ(U8(CMyPreSet::ItemLabel(bc)), Utf8(u8"宛名_カスタマバーコード"));
    d.Barcode() = BarcodeItem{false, 1200, 9000, 100};
    int handle = 0;
    PreSetFrame f = d.FrameOf(bc);
    EXPECT_NE(d.HitTest((f.left + f.right) / 2, (f.top + f.bottom) / 2, handle), bc);  // off
    ASSERT_TRUE(d.SetEnabled(bc, true));
    EXPECT_FALSE(d.SetEnabled(bc, true));
    // Over the sender's address column (item 39), the barcode is taken.
    layout.Items[39].Font.SetPosition(5000, 8000);
    // The point 46 mm across (147.2 pixels, cut to 147) lies both in the barcode, which starts at
    // 12 mm, and in the column that ends at 50 mm; the barcode has to win.
    EXPECT_EQ(d.HitTest(TruncToInt(4600 * 0.032), (f.top + f.bottom) / 2, handle), bc);

    d.Select(bc);
    d.Checkpoint();
    // The frame moves 30 pixels right and 10 down. From pixel 38 that is 68 / 0.032 = 2125, stored
    // as 2100; from 288 it is 298 / 0.032 = 9312.5, stored as 9300.
    d.Release(CMyPreSet::DragFrame(f, -1, f.left + 30 + 3, f.top + 10, 3, 0), -1);
    EXPECT_EQ(d.Barcode().Left, 2100);  // 12 mm + 30 px (9.4 mm), to whole millimetres
    EXPECT_EQ(d.Barcode().Top, 9300);
    EXPECT_EQ(d.Barcode().TenthPoints, 100);

    f = d.FrameOf(bc);
    const int width = f.right - f.left;
    struct {
        int handle;
        double factor;  // of the frame's width (its height for the middles)
        int tenths;
    } cases[] = {
        {3, 1.1, 110}, {7, 0.85, 85}, {3, 2.0, 115}, {3, 0.3, 80}, {5, 1.5, 115}, {0, 0.9, 90},
    };
    for (const auto& c : cases) {
        // Every case starts from the same barcode at 10 pt, because the last release has resized
        // and perhaps moved it. This also keeps the width measured before the loop valid.
        d.Barcode().TenthPoints = 100;
        d.Barcode().Left = 2100;
        d.Barcode().Top = 9300;
        f = d.FrameOf(bc);
        const int height = f.bottom - f.top;
        const bool down = c.handle == 4 || c.handle == 5;
        // Handle 0 drags the left edge, so the wanted width is measured back from the right edge;
        // the other handles measure from the left.
        const int mx = c.handle == 0 ? f.right - TruncToInt(width * c.factor)
                                     : f.left + TruncToInt(width * c.factor);
        const int my = down ? f.top + TruncToInt(height * c.factor) : f.bottom;
        d.Release(CMyPreSet::DragFrame(f, c.handle, mx, c.handle == 0 ? f.top : my, 0, 0),
                  c.handle);
        // One tenth of a point is allowed because the mouse moves in whole pixels. Factors 2.0 and
        // 0.3 would give 200 and 30 and are held at 115 and 80.
        EXPECT_NEAR(d.Barcode().TenthPoints, c.tenths, 1) << c.handle << " " << c.factor;
        if (c.handle == 3) {
            EXPECT_EQ(d.Barcode().Left, 2100);
        }
        if (c.handle == 0) {
            // The right edge held still: the bars grow or shrink to the left.
            const BarcodeBox box = CMyBarcodePlacement::BoxOf(d.Barcode());
            EXPECT_NEAR(box.right, CMyBarcodePlacement::BoxOf({true, 2100, 9300, 100}).right, 100);
        }
    }

    int value = 0;
    EXPECT_EQ(d.ApplyEdit(CMyPreSet::kLeft, "99.5", value), CMyPreSet::kEditApplied);
    EXPECT_EQ(d.Barcode().Left, 9900);
    EXPECT_EQ(d.ApplyEdit(CMyPreSet::kWidth, "50", value), CMyPreSet::kEditNoItem);
    // A nudge is not rounded to whole millimetres as a drag is: 9900 - 10 stays 9890.
    EXPECT_TRUE(d.Nudge(-10, 100));
    EXPECT_EQ(d.Barcode().Left, 9890);
    // 20 pt is cut to the largest size, 11.5 pt. Asking for 115 again changes nothing, so it
    // returns false.
    EXPECT_TRUE(d.SetBarcodePoints(200));
    EXPECT_EQ(d.Barcode().TenthPoints, 115);
    EXPECT_FALSE(d.SetBarcodePoints(115));
    // Runs until no step is left. The scaling loop changed the barcode without checkpoints, so
    // getting 1200 and 9000 back needs Undo to restore whole saved states, not reverse single
    // changes.
    while (d.Undo()) {
    }
    EXPECT_FALSE(d.Barcode().Enabled);
    EXPECT_EQ(d.Barcode().Left, 1200);
    EXPECT_EQ(d.Barcode().Top, 9000);
}

// The border, the postmark areas (upright, lying, a 往復はがき's two cards) and the clear space
// around the items' boxes; a label only by the items.
TEST(BarcodePlacementTest, WarnsOfTheBorderThePostmarkAndCrowding) {
    // The cases below hold references to these layouts, so they must live as long as the table.
    // Swapping the paper's sides leaves the items where they were, hence they are switched off,
    // and reply inherits that; those two layouts test the border and postmark alone.
    PrintLayout envelope;  // 長形3号, 120 x 235 mm, upright
    SetBuiltInLayout(envelope, 5);
    PrintLayout lying = envelope;
    std::swap(lying.PaperWidth, lying.PaperHeight);
    for (LayoutItem& i : lying.Items) i.Enabled = 0;
    PrintLayout reply = lying;
    reply.PaperWidth = 20000;
    reply.PaperHeight = 14800;
    PrintLayout label;
    SetBuiltInLayout(label, 7);
    using P = CMyBarcodePlacement;
    const struct {
        const char* what;
        const PrintLayout& layout;
        BarcodeItem item;
        int warnings;
    } cases[] = {
        {"below the address", envelope, {true, 2000, 21000, 100}, 0},
        {"in the left border", envelope, {true, 900, 21000, 100}, P::kInBorder},
        {"past the bottom border", envelope, {true, 2000, 22200, 100}, P::kInBorder},
        {"past the right border", envelope, {true, 3100, 21000, 100}, P::kInBorder},
        {"at the stamp", envelope, {true, 1000, 1000, 80}, P::kOnPostmark | P::kCrowded},
        {"right of the stamp", envelope, {true, 3600, 1500, 80}, P::kCrowded},  // postal boxes
        {"2 mm below the address", envelope, {true, 2000, 19300, 100}, 0},
        {"1.9 mm below the address", envelope, {true, 2000, 19290, 100}, P::kCrowded},
        {"lying, top right", lying, {true, 15000, 1100, 80}, P::kOnPostmark},
        {"lying, top left", lying, {true, 1100, 1100, 80}, 0},
        {"reply card, left card's stamp", reply, {true, 1100, 2000, 80}, P::kOnPostmark},
        {"reply card, right card's stamp", reply, {true, 11100, 2000, 80}, P::kOnPostmark},
        {"reply card, below", reply, {true, 11100, 12000, 80}, 0},
        {"label, on its edge", label, {true, 0, 4000, 80}, 0},
        {"label, on the name", label, {true, 1000, 3000, 80}, P::kCrowded},
    };
    // The warnings are flags compared as a whole, so a surplus warning fails as well as a missing
    // one. The border is 10 mm: Left 900 breaks it and 1000 doesn't. The clear space is 2 mm, and
    // exactly 2 mm is enough: Top 19300 passes, while 19290, a tenth of a millimetre higher, is
    // crowded.
    for (const auto& c : cases) EXPECT_EQ(P::Check(c.layout, c.item), c.warnings) << c.what;
    EXPECT_EQ(P::Messages(P::kInBorder | P::kCrowded).size(), 2u);
    EXPECT_EQ(U8(P::Messages(P::kOnPostmark).front()),
              Utf8(u8"カスタマバーコードが消印の領域（70mm×35mm）にかかっています。"));

    // A new item keeps the border and the postmark on every kind, at the largest size that fits.
    for (int kind : {1, 2, 3, 4, 5, 6, 13, 14}) {
        PrintLayout l;
        SetBuiltInLayout(l, kind);
        const BarcodeItem item = P::DefaultItem(l);
        EXPECT_FALSE(item.Enabled);
        // Crowding is masked out: a default item has to respect the border and the postmark, but
        // may lie close to other items.
        EXPECT_EQ(P::Check(l, item) & (P::kInBorder | P::kOnPostmark), 0) << kind;
        EXPECT_EQ(item.TenthPoints, l.PaperWidth >= 12000   ? 100
                                    : l.PaperWidth >= 10000 ? 95
                                                            : 80)
            << kind;
    }
}

// The layout keeps its sizes in 1/100 mm; the dialog shows them as millimetres with two decimals
// and the two counts as plain whole numbers.
TEST(LabelSheetTest, TheBuiltInLabelLayoutOpensWithItsSheet) {
    PrintLayout l;
    SetBuiltInLayout(l, 7);
    const CMyLabelSheet::Texts t = CMyLabelSheet::FromLayout(l);
    EXPECT_TRUE(t.use);
    const char* want[] = {"210.00", "297.00", "20.30", "20.30", "83.80",
                          "42.30",  "3.80",   "0.00",  "2",     "6"};
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i) EXPECT_EQ(t.value[i], want[i]) << i;
}

// One field is spoilt per case in an otherwise valid sheet. Text that can't be read as a number in
// range (a letter, an empty field, 1000) beeps; a readable value that breaks a size rule doesn't.
// The focus may go to another field than the changed one: a label wider than its sheet sends it to
// the sheet's width, 0.
TEST(LabelSheetTest, OkChecksEveryFieldInOrderWithItsMessageAndFocus) {
    struct Case {
        int field;
        const char* text;
        const char8_t* message;  // nullptr: accepted
        int focus;
        bool beep;
    } cases[] = {
        {CMyLabelSheet::kWidth, "210.00", nullptr, -1, false},
        {CMyLabelSheet::kWidth, "210.01", u8"「用紙幅」が「幅」より小さいです。", 0, false},
        {CMyLabelSheet::kWidth, "1.00", nullptr, -1, false},
        {CMyLabelSheet::kWidth, "0.99", u8"サイズが小さすぎます。1mm以上の値を入力して下さい。", 4,
         false},
        {CMyLabelSheet::kHeight, "297.01", u8"「用紙高さ」が「高さ」より小さいです。", 1, false},
        {CMyLabelSheet::kPw, "9.99", u8"サイズが小さいです。", 0, false},
        {CMyLabelSheet::kPw, "10.00", nullptr, -1, false},
        {CMyLabelSheet::kSx, "a", u8"不正な値が入力されました。", 2, true},
        {CMyLabelSheet::kDh, "1000", u8"サイズがオーバーしました。", 7, true},
        {CMyLabelSheet::kCol, "0", u8"列数に０以上の値を入力して下さい。", 8, false},
        {CMyLabelSheet::kCol, "", u8"未入力です。", 8, true},
        {CMyLabelSheet::kRow, "0", u8"行数に０以上の値を入力して下さい。", 9, false},
    };
    for (const Case& c : cases) {
        PrintLayout l;
        SetBuiltInLayout(l, 7);
        CMyLabelSheet::Texts t = CMyLabelSheet::FromLayout(l);
        // The label is made 10 mm wide so that a 10.00 sheet can hold it; with the layout's 83.80
        // that case would be refused for the label being wider than the sheet.
        if (c.field == CMyLabelSheet::kPw) t.value[CMyLabelSheet::kWidth] = "10.00";
        t.value[static_cast<size_t>(c.field)] = c.text;
        const CMyLabelSheet::Check r = CMyLabelSheet::Apply(t, l);
        EXPECT_EQ(r.ok, c.message == nullptr) << c.field << " " << c.text;
        if (c.message == nullptr) continue;
        EXPECT_EQ(U8(r.message), Utf8(c.message)) << c.field << " " << c.text;
        EXPECT_EQ(r.focus, c.focus) << c.field << " " << c.text;
        EXPECT_EQ(r.beep, c.beep) << c.field << " " << c.text;
    }
}

TEST(LabelSheetTest, OkStoresTheSheetAndUncheckedOnlyTurnsLabelsOff) {
    PrintLayout l;
    SetBuiltInLayout(l, 2);
    int count = 0;
    const CMyLabelSheet::Preset* presets = CMyLabelSheet::Presets(count);
    ASSERT_GE(count, 12);
    const CMyLabelSheet::Preset* a4x44 = nullptr;
    for (int i = 0; i < count; ++i)
        if (Utf8(presets[i].name) == Utf8(u8"A4 44面 4×11 48.3×25.4mm")) a4x44 = &presets[i];
    ASSERT_NE(a4x44, nullptr);
    CMyLabelSheet::Texts t = CMyLabelSheet::FromPreset(*a4x44);
    t.value[CMyLabelSheet::kCol] = "2.7";  // counts take the whole part
    ASSERT_TRUE(CMyLabelSheet::Apply(t, l).ok);
    EXPECT_EQ(l.LabelSheet, 1);
    EXPECT_EQ(l.LabelColumns, 2);
    EXPECT_EQ(l.LabelRows, 11);
    // The size of one label becomes the layout's paper size: 48.3 mm is stored as 4830.
    EXPECT_EQ(l.PaperWidth, 4830);
    EXPECT_EQ(l.SheetLeft, 840);
    const PrintLayout before = l;
    // With the box unchecked Apply skips the fields altogether: it succeeds in spite of the
    // garbage and keeps the stored sizes for when labels are turned on again.
    t.use = false;
    t.value[CMyLabelSheet::kPw] = "garbage";  // not checked
    ASSERT_TRUE(CMyLabelSheet::Apply(t, l).ok);
    EXPECT_EQ(l.LabelSheet, 0);
    EXPECT_EQ(l.PaperWidth, before.PaperWidth);
    EXPECT_EQ(l.SheetWidth, before.SheetWidth);
    // Every preset's labels fit its sheet.
    for (int i = 0; i < count; ++i) {
        const auto& p = presets[i];
        // There is one gap fewer than there are columns. With the built-in label layout's numbers:
        // 20.30 + 2 x 83.80 + 1 x 3.80 = 191.70, within 210.
        EXPECT_LE(p.left + p.columns * p.width + (p.columns - 1) * p.gapX, p.sheetWidth) << i;
        EXPECT_LE(p.top + p.rows * p.height + (p.rows - 1) * p.gapY, p.sheetHeight) << i;
    }
}

TEST(LabelStartTest, StartsAreRememberedPerLayoutAndAlwaysOnTheSheet) {
    struct {
        const char* text;
        bool ok;
        int row, column;
    } cases[] = {{"2,1", true, 2, 1}, {"10,4", true, 10, 4}, {"0,1", false, 0, 0},
                 {"1", false, 0, 0},  {"a,b", false, 0, 0},  {"1,100", false, 0, 0}};
    // The text is row, then column, both counted from 1, so 0 is refused, as are a missing part,
    // letters and a column of 100.
    for (const auto& c : cases) {
        LabelStart s;
        EXPECT_EQ(CMyLabelStart::Parse(c.text, s), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s, (LabelStart{c.row, c.column})) << c.text;
        }
    }
    TempDir dir;
    CMyLabelStart starts(dir.File("KivUser.ini"));
    // A layout with nothing stored yet gives the default start, the same answer as for a stored
    // start that no longer fits.
    EXPECT_EQ(starts.Get(SJ(u8"ラベル"), 6, 2), LabelStart{});
    ASSERT_TRUE(starts.Set(SJ(u8"ラベル"), {3, 2}));
    ASSERT_TRUE(starts.Set(SJ(u8"ラベル２"), {5, 1}));
    EXPECT_EQ(starts.Get(SJ(u8"ラベル"), 6, 2), (LabelStart{3, 2}));
    EXPECT_EQ(starts.Get(SJ(u8"ラベル２"), 6, 2), (LabelStart{5, 1}));
    // A sheet changed since: the stored label is off it, so the run starts at the first.
    EXPECT_EQ(starts.Get(SJ(u8"ラベル"), 2, 2), LabelStart{});
    // Slots count from 0 along the rows: two full rows of 2 labels come before row 3, and column 2
    // adds one more, so (3 - 1) x 2 + (2 - 1) = 5.
    EXPECT_EQ(CMyLabelStart::Slot({3, 2}, 2), 5);
}

}  // namespace
