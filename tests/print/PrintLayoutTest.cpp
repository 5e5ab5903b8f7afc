// The layout model: built-in defaults, the kind rule, the .ndp file and the list of names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "CMyLine.h"
#include "FileSystem.h"
#include "PrintLayout.h"
#include "TestEnv.h"

namespace {

// Copies the bytes because the fields of the file are not aligned: the paper width, for example,
// starts at 61. The value is read in the byte order of the machine, which matches the file on a
// little-endian one. The caller makes sure that four bytes exist at the offset.
int32_t I32At(const std::string& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Compares the header and the items, but not HasPrinter. EXPECT is used throughout, so one run
// lists every field that differs.
void ExpectSameLayout(const PrintLayout& a, const PrintLayout& b) {
    EXPECT_EQ(a.PaperWidth, b.PaperWidth);
    EXPECT_EQ(a.PaperHeight, b.PaperHeight);
    EXPECT_STREQ(a.BackImage, b.BackImage);
    EXPECT_EQ(a.Reserved, b.Reserved);
    EXPECT_EQ(a.LabelSheet, b.LabelSheet);
    EXPECT_EQ(a.SheetWidth, b.SheetWidth);
    EXPECT_EQ(a.SheetHeight, b.SheetHeight);
    EXPECT_EQ(a.SheetLeft, b.SheetLeft);
    EXPECT_EQ(a.SheetTop, b.SheetTop);
    EXPECT_EQ(a.LabelGapX, b.LabelGapX);
    EXPECT_EQ(a.LabelGapY, b.LabelGapY);
    EXPECT_EQ(a.LabelColumns, b.LabelColumns);
    EXPECT_EQ(a.LabelRows, b.LabelRows);
    EXPECT_EQ(a.HyphenChar, b.HyphenChar);
    EXPECT_EQ(a.KanjiDigits, b.KanjiDigits);
    for (int i = 0; i < kLayoutItemCount; ++i) {
        EXPECT_EQ(a.Items[i].Enabled, b.Items[i].Enabled) << "item " << i;
        EXPECT_STREQ(a.Items[i].FieldName, b.Items[i].FieldName) << "item " << i;
        EXPECT_TRUE(a.Items[i].Font == b.Items[i].Font) << "item " << i;
    }
}

TEST(LayoutKind, FollowsTheNameRule) {
    // Only the start of the name decides between 1, 3 and 2: 長形封筒の裏 holds both envelope words but
    // does not begin with 封筒, so it is 2. After 封筒, a 裏 further on turns 3 into 4. Names shorter
    // than the two characters of a prefix fall to 2 as well.
    const struct {
        const char8_t* name;
        int kind;
    } cases[] = {
        {u8"", 2},
        {u8"年", 2},
        {u8"ab", 2},
        {u8"abc", 2},
        {u8"年賀", 1},
        {u8"年賀状2027", 1},
        {u8"封筒", 3},
        {u8"封筒(４号)(表)", 3},
        {u8"封筒(４号)(裏)", 4},
        {u8"封筒裏", 4},
        {u8"ねんが", 2},
        {u8"普通はがき(１)", 2},
        {u8"長形封筒の裏", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(LayoutKind(SJ(c.name)), c.kind) << U8(SJ(c.name));
    // "封筒" followed by a character whose second byte equals the first byte of "裏" (0x97 0xA0):
    // the scan steps by characters, so no byte pair across characters is taken for it.
    std::string name = SJ(u8"封筒");
    name += "\x81\x97\xA0";  // "＆" (0x8197) then a lone 0xA0 (half-width space)
    EXPECT_EQ(LayoutKind(name), 3);
}

// One expected item of a built-in table. Positions and sizes are in hundredths of a millimetre, so
// a left of 5900 is 59 mm. The rows below rely on the order of these members.
struct ItemCase {
    int kind;
    int item;
    int enabled;
    int left, top, width, height, size, vertical;
};

TEST(SetBuiltInLayout, TablesOfTheKinds) {
    const ItemCase cases[] = {
        {1, 1, 1, 5900, 3000, 500, 9000, 843, 1},   {1, 10, 1, 8740, 1300, 400, 566, 593, 0},
        {1, 30, 1, 650, 12350, 400, 500, 406, 0},   {1, 20, 0, 7800, 2500, 350, 10000, 468, 1},
        {1, 29, 0, 600, 12350, 2300, 500, 406, 0},  {2, 4, 1, 4500, 1300, 400, 566, 593, 0},
        {2, 36, 1, 3200, 13800, 350, 400, 406, 0},  {2, 40, 1, 2000, 7400, 350, 6000, 468, 1},
        {2, 44, 0, 4100, 6700, 350, 6700, 468, 1},  {3, 13, 1, 8000, 3100, 350, 16000, 512, 1},
        {3, 28, 0, 1200, 8100, 350, 4000, 512, 1},  {4, 29, 1, 500, 18600, 2300, 500, 468, 0},
        {4, 43, 0, 3300, 5600, 300, 3500, 370, 1},  {13, 28, 0, 1200, 10100, 350, 4000, 512, 1},
        {13, 30, 0, 700, 12300, 400, 500, 468, 0},  {14, 29, 1, 500, 20600, 2300, 500, 468, 0},
        {14, 36, 0, 3200, 18600, 400, 500, 468, 0}, {14, 47, 0, 3300, 7600, 300, 6500, 370, 1},
        {5, 10, 1, 10600, 1220, 400, 700, 700, 0},  {5, 47, 0, 7000, 13900, 300, 7000, 468, 1},
        {6, 28, 1, 1400, 16900, 350, 4000, 600, 1}, {6, 1, 0, 5000, 4100, 500, 9000, 900, 1},
        {7, 1, 1, 800, 2900, 7000, 900, 768, 0},    {7, 36, 0, 3300, 500, 300, 600, 468, 0},
        {7, 40, 0, 600, 2000, 7500, 600, 468, 0},   {7, 48, 1, 500, 500, 600, 600, 468, 0},
        {7, 52, 0, 500, 1000, 7500, 600, 468, 0},   {2, 51, 0, 2100, 1000, 350, 5000, 468, 1},
        {99, 40, 1, 2000, 7400, 350, 6000, 468, 1}, {-3, 1, 1, 5900, 3000, 500, 9000, 843, 1},
    };
    // One layout serves all rows, so each call also has to overwrite what the kind before it left
    // behind. The rows for 99 and -3 show that an unknown kind still gets a full table: item 40 of
    // kind 99 equals that of kind 2.
    PrintLayout layout;
    for (const ItemCase& c : cases) {
        SetBuiltInLayout(layout, c.kind);
        const CMyObjFont& f = layout.Items[c.item].Font;
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " item " << c.item);
        EXPECT_EQ(layout.Items[c.item].Enabled, c.enabled);
        EXPECT_EQ(f.Left, c.left);
        EXPECT_EQ(f.Top, c.top);
        EXPECT_EQ(f.Width, c.width);
        EXPECT_EQ(f.Height, c.height);
        EXPECT_EQ(f.FontSize, c.size);
        EXPECT_EQ(f.Vertical, c.vertical);
        EXPECT_DOUBLE_EQ(f.ScaleX, 0.032);
        EXPECT_DOUBLE_EQ(f.ScaleY, 470.0 / 14800.0);
        // The pixel height is cut, not rounded: 843 * 470 / 14800 = 26.77 gives 26.
        EXPECT_EQ(f.LogFont.Height, static_cast<int>(c.size * (470.0 / 14800.0)));
        // The @ in front of a face name is the Windows form of the font for vertical text, so it
        // has to follow the item's direction.
        EXPECT_EQ(U8(f.LogFont.FaceName),
                  c.vertical ? Utf8(u8"@ＭＳ ゴシック") : Utf8(u8"ＭＳ ゴシック"));
    }
}

TEST(SetBuiltInLayout, HeadersAndEnabledItems) {
    const struct {
        int kind;
        int width, height;
        const char* image;
        // Item numbers in rising order, as the loop below collects them.
        std::vector<int> enabled;
    } cases[] = {
        {1, 10000, 14800, "repbk01.BMP", {1,  4,  5,  6,  7,  8,  9,  10, 13, 14,
                                          28, 30, 31, 32, 33, 34, 35, 36, 39, 40}},
        {2, 10000, 14800, "repbk02.BMP", {1,  4,  5,  6,  7,  8,  9,  10, 13, 14,
                                          28, 30, 31, 32, 33, 34, 35, 36, 39, 40}},
        {3, 9000, 20500, "repbk03F.BMP", {1, 4, 5, 6, 7, 8, 9, 10, 13, 14}},
        {4, 9000, 20500, "repbk03B.BMP", {28, 29, 39, 40}},
        {13, 9000, 22500, "repbk03F.BMP", {1, 4, 5, 6, 7, 8, 9, 10, 13, 14}},
        {14, 9000, 22500, "repbk03B2.BMP", {28, 29, 39, 40}},
        {5, 12000, 23500, "repbk04F.BMP", {1, 4, 5, 6, 7, 8, 9, 10, 13, 14}},
        {6, 12000, 23500, "repbk04B.BMP", {28, 29, 39, 40}},
        {7, 8380, 4230, "", {1, 3, 13, 14, 48}},
        // 往復はがき flat: the recipient on the right card, the sender on the left.
        {15, 20000, 14800, "repbk05.BMP", {1,  4,  5,  6,  7,  8,  9,  10, 13, 14,
                                           28, 30, 31, 32, 33, 34, 35, 36, 39, 40}},
        {16, 24000, 33200, "repbk06F.BMP", {1, 4, 5, 6, 7, 8, 9, 10, 13, 14}},  // 角形2号
        {17, 16200, 11400, "repbk07F.BMP", {1, 3, 13, 14, 48}},                 // 洋形2号, lying
        {18, 23500, 10500, "repbk08F.BMP", {1, 3, 13, 14, 48}},                 // 洋形4号, lying
    };
    PrintLayout layout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Set again for each kind, so that the check after the call shows it being cleared and not
        // merely unset from the start.
        layout.HasPrinter = 1;
        SetBuiltInLayout(layout, c.kind);
        EXPECT_EQ(layout.HasPrinter, 0);
        EXPECT_EQ(layout.PaperWidth, c.width);
        EXPECT_EQ(layout.PaperHeight, c.height);
        EXPECT_STREQ(layout.BackImage, c.image);
        EXPECT_EQ(layout.HyphenChar, 0x815C);
        std::vector<int> on;
        for (int i = 0; i < kLayoutItemCount; ++i)
            if (layout.Items[i].Enabled) on.push_back(i);
        EXPECT_EQ(on, c.enabled);
        // Every item of the mail pieces added since, on or off, starts on the paper (the older
        // kinds keep their tables as they were, a free text a little past the edge included).
        for (int i = 0; i < kLayoutItemCount && c.kind >= 15; ++i) {
            const CMyObjFont& f = layout.Items[i].Font;
            // Left of a vertical item is its right edge, and further columns go to the left. The
            // check leaves room for two: a left of 5900 and a width of 500 cover 4900 to 5900. A
            // horizontal item runs from Left to the right.
            const int left = f.Vertical == 1 ? f.Left - 2 * f.Width : f.Left;
            const int right = f.Vertical == 1 ? f.Left : f.Left + f.Width;
            EXPECT_TRUE(left >= 0 && right <= c.width && f.Top >= 0 && f.Top + f.Height <= c.height)
                << "item " << i;
        }
        if (c.kind == 17 || c.kind == 18) {
            EXPECT_EQ(layout.Items[13].Font.Vertical, 0);  // written across
            EXPECT_EQ(U8(layout.Items[48].Font.Text), Utf8(u8"〒"));
        }
        if (c.kind == 7) {
            EXPECT_EQ(layout.LabelSheet, 1);
            EXPECT_EQ(layout.SheetWidth, 21000);
            EXPECT_EQ(layout.SheetLeft, 2030);
            EXPECT_EQ(layout.LabelGapX, 380);
            // Two columns by six rows.
            EXPECT_EQ(layout.RecordsPerPage(), 12);
            EXPECT_EQ(U8(layout.Items[48].Font.Text), Utf8(u8"〒"));
        } else {
            // Without labels the sheet is the paper itself and holds one record.
            EXPECT_EQ(layout.LabelSheet, 0);
            EXPECT_EQ(layout.SheetWidth, c.width);
            EXPECT_EQ(layout.SheetHeight, c.height);
            EXPECT_EQ(layout.RecordsPerPage(), 1);
            EXPECT_EQ(U8(layout.Items[52].Font.Text), Utf8(u8"自由05"));
        }
    }
    // Field names depend on the item number and not on the kind, so it does not matter that the
    // layout still holds the last kind of the loop. Item 12 has no field.
    EXPECT_EQ(U8(layout.Items[17].FieldName), Utf8(u8"携帯番号"));
    EXPECT_EQ(U8(layout.Items[12].FieldName), "");
    EXPECT_EQ(U8(LayoutItemLabel(29)), Utf8(u8"差出人_郵便番号（全て）"));
}

// Regression: a style chosen in one layout must not carry over into the defaults of another.
TEST(SetBuiltInLayout, NoStyleCarriesOverFromTheLayoutBefore) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    SetDrawInFrame(layout, 1);
    // A reference into the layout, so the checks below see what the second SetBuiltInLayout makes
    // of this same item.
    CMyObjFont& f = layout.Items[13].Font;
    f.LogFont.Weight = 700;
    f.LogFont.Italic = 1;
    f.TextColor = 0x0000FF;
    f.Opaque = 1;
    f.SetFaceName("IPAMincho");
    SetBuiltInLayout(layout, 2);
    // Supplies the default weight, which keeps the number itself out of this test.
    const CMyObjFont fresh;
    EXPECT_EQ(f.LogFont.Weight, fresh.LogFont.Weight);
    EXPECT_EQ(f.LogFont.Italic, 0);
    EXPECT_EQ(f.TextColor, 0);
    EXPECT_EQ(f.Opaque, 0);
    EXPECT_EQ(U8(f.LogFont.FaceName), Utf8(u8"@ＭＳ ゴシック"));
    EXPECT_EQ(f.LogFont.CharSet, 128);
    // Drawing in the frame is not one of the styles that are reset: it is still 1 after the change
    // of kind.
    EXPECT_EQ(f.DrawInFrame, 1);
}

// The box turns with the text: 350 x 10000 becomes 10000 x 350. Setting the same direction again
// must not turn it back, or reading a layout twice would spoil its boxes.
TEST(CMyObjFont, SetVerticalSwapsOnlyOnChange) {
    CMyObjFont f;
    f.SetWidth(350);
    f.SetHeight(10000);
    f.SetVertical(1);
    EXPECT_EQ(f.Width, 10000);
    EXPECT_EQ(f.Height, 350);
    f.SetVertical(1);
    EXPECT_EQ(f.Width, 10000);
    EXPECT_EQ(f.Height, 350);
}

TEST(CMyObjFont, FreshItemAndSetters) {
    CMyObjFont f;
    // The size of a fresh item is negative, and so is the height derived from it; the cast cuts
    // towards zero.
    EXPECT_EQ(f.FontSize, -562);
    EXPECT_EQ(f.BackColor, 0xFFFFFF);
    EXPECT_EQ(f.LogFont.CharSet, 128);
    EXPECT_EQ(f.LogFont.PitchAndFamily, 0x31);
    EXPECT_EQ(U8(f.LogFont.FaceName), Utf8(u8"ＭＳ ゴシック"));
    EXPECT_EQ(f.LogFont.Height, static_cast<int>(-562 * CMyObjFont::ScreenScaleY()));
    f.SetText("abc");
    EXPECT_EQ(f.TextLength, 3);
    // The capacity is the length plus 2, here 3 + 2. It does not shrink for the shorter text that
    // follows.
    EXPECT_EQ(f.TextCapacity, 5);
    f.SetText("ab");
    EXPECT_EQ(f.TextCapacity, 5);
    // A null pointer leaves the text as it was and does not clear it.
    f.SetText(nullptr);
    EXPECT_EQ(f.Text, "ab");
    // Scale is pixels per hundredth of a millimetre: 320 / (100 * 100) = 0.032 across and 470 /
    // (148 * 100) down.
    f.SetScale(100, 148, 320, 470);
    LogFontA lf = f.LogFont;
    lf.Height = -30;
    f.SetLogFont(lf);
    // SetLogFont works back from pixels to the item's own unit: -30 * 14800 / 470 = -944.68, cut
    // to -944. The scale must therefore be set first.
    EXPECT_EQ(f.FontSize, static_cast<int>(-30 / (470.0 / 14800.0)));
    f.SetScale(0, 0, 10, 10);  // a size of 0 divides by 1
    // 10 / (1 * 100).
    EXPECT_DOUBLE_EQ(f.ScaleX, 0.1);
}

// Each test gets a folder of its own, so short names such as "d" or "v" do not meet. Path goes
// through LayoutFilePath, as the program's files do, which adds the ending .ndp.
class LayoutFileTest : public testing::Test {
  protected:
    TempDir dir;
    std::string Path(const std::string& name) { return LayoutFilePath(dir.path(), name); }
};

TEST_F(LayoutFileTest, EveryKindRoundTrips) {
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 13, 14}) {
        SCOPED_TRACE(kind);
        PrintLayout written;
        SetBuiltInLayout(written, kind);
        // A text of another length than the default moves the records behind it, so the reader has
        // to follow the stored lengths.
        written.Items[48].Font.SetText(SJ(u8"謹賀新年"));
        written.Items[5].Font.TextColor = 0x0000FF;
        written.KanjiDigits = 1;
        ASSERT_EQ(SaveLayoutFile(written, Path("k")), 0);
        PrintLayout read;
        SetBuiltInLayout(read, 7 == kind ? 2 : 7);  // start from something else entirely
        EXPECT_EQ(ReadLayoutFile(read, Path("k"), kind), kLayoutRead);
        ExpectSameLayout(written, read);
    }
}

// Pins the offsets of the file. After the version and the item count come 53 enabled bytes at 8 to
// 60, the paper size at 61, 260 bytes of image name at 69, the label fields up to 362, the hyphen
// at 363 and the kanji digits at 365. A change here makes files already saved unreadable.
TEST_F(LayoutFileTest, ByteLayoutOfTheFile) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    ASSERT_EQ(SaveLayoutFile(layout, Path("n")), 0);
    const std::string b = ReadFileBytes(Path("n"));
    EXPECT_EQ(I32At(b, 0), 20104);
    EXPECT_EQ(I32At(b, 4), 53);
    // Characters and not binary values, one for each item: items 1 and 4 to 10 are on in kind 1,
    // items 0, 2, 3 and 11 are off.
    EXPECT_EQ(b.substr(8, 12), "010011111110");
    EXPECT_EQ(I32At(b, 61), 10000);
    EXPECT_EQ(I32At(b, 65), 14800);
    EXPECT_EQ(b.substr(69, 12), std::string("repbk01.BMP\0", 12));
    EXPECT_EQ(b[329], '\0');                  // Reserved
    EXPECT_EQ(b[330], '\0');                  // LabelSheet
    EXPECT_EQ(I32At(b, 359), 1);              // LabelRows
    EXPECT_EQ(b.substr(363, 2), "\x5C\x81");  // HyphenChar, little-endian
    // Item records from 366: size 136, text length + 1, Left at +8 of the record.
    EXPECT_EQ(I32At(b, 366), 136);
    // Counts the closing zero: 宛名_氏名 has 9 bytes, so t0 is 10. The item's 136 bytes start at 374,
    // the text at 510, and the next record at 520.
    const int t0 = I32At(b, 370);
    EXPECT_EQ(t0, static_cast<int>(SJ(u8"宛名_氏名").size()) + 1);
    EXPECT_EQ(I32At(b, 374), 5900);
    // The same text inside the item is counted without the zero, so the two numbers differ by one.
    EXPECT_EQ(I32At(b, 374 + 124), t0 - 1);  // TextLength
    // The LogFont starts 64 bytes into the item and its face name 28 bytes further, behind five
    // 4-byte and eight 1-byte members. 14 bytes of name and the zero make 15.
    EXPECT_EQ(b.substr(374 + 64 + 28, 15), SJ(u8"@ＭＳ ゴシック") + std::string("\0", 1));
    EXPECT_EQ(b[374 + 136 + t0 - 1], '\0');
    EXPECT_EQ(I32At(b, 374 + 136 + t0), 136);  // next record
}

// Older files lack the trailing header fields; they keep the kind's defaults.
TEST_F(LayoutFileTest, OlderVersionsLeaveMissingFieldsAtDefaults) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 2);
    // Values that differ from the defaults, so that each check shows whether a field came from the
    // file or from the kind.
    layout.PaperWidth = 11111;
    layout.LabelSheet = 1;
    layout.LabelColumns = 4;
    layout.HyphenChar = 0x815D;
    layout.KanjiDigits = 1;
    layout.Items[13].Font.SetPosition(1234, 5678);
    ASSERT_EQ(SaveLayoutFile(layout, Path("v")), 0);
    const std::string full = ReadFileBytes(Path("v"));

    std::string v20103 = full;
    // Takes out the hyphen (2 bytes) and the kanji digits (1 byte), which version 20103 does not
    // have. The items move up to 363.
    v20103.erase(363, 3);
    // The version is little-endian. 20103 is 0x4E87, so 0x87 and 0x4E go into the first two bytes
    // and the upper two stay 0.
    v20103[0] = static_cast<char>(20103 & 0xFF);
    v20103[1] = static_cast<char>(20103 >> 8);
    WriteFileBytes(Path("v3"), v20103);
    PrintLayout read;
    EXPECT_EQ(ReadLayoutFile(read, Path("v3"), 2), kLayoutRead);
    EXPECT_EQ(read.PaperWidth, 11111);
    EXPECT_EQ(read.LabelColumns, 4);
    EXPECT_EQ(read.HyphenChar, 0x815C);
    EXPECT_EQ(read.KanjiDigits, 0);
    EXPECT_EQ(read.Items[13].Font.Left, 1234);

    std::string v20102 = full;
    // Version 20102 also lacks the reserved byte and the label fields: 1 + 1 + 32 + 3 = 37 bytes
    // from 329 on.
    v20102.erase(329, 37);
    v20102[0] = static_cast<char>(20102 & 0xFF);
    v20102[1] = static_cast<char>(20102 >> 8);
    WriteFileBytes(Path("v2"), v20102);
    // Read as kind 7, whose label defaults differ from the file's values: the two columns expected
    // below can only be the kind's, since the file was saved with four.
    EXPECT_EQ(ReadLayoutFile(read, Path("v2"), 7), kLayoutRead);
    EXPECT_EQ(read.PaperWidth, 11111);
    EXPECT_EQ(read.LabelSheet, 1);  // kind 7's defaults, not the file's
    EXPECT_EQ(read.LabelColumns, 2);
    EXPECT_EQ(read.HyphenChar, 0x815C);
    EXPECT_EQ(read.Items[13].Font.Left, 1234);

    std::string v20101 = full;
    // The rest of the file is intact, but the version alone turns it away. The paper width is then
    // the 10000 of kind 1, not the saved 11111.
    v20101[0] = static_cast<char>(20101 & 0xFF);
    v20101[1] = static_cast<char>(20101 >> 8);
    WriteFileBytes(Path("v1"), v20101);
    EXPECT_EQ(ReadLayoutFile(read, Path("v1"), 1), kLayoutTooOld);
    EXPECT_EQ(read.PaperWidth, 10000);
    EXPECT_STREQ(read.BackImage, "repbk01.BMP");
    // A missing file also loads the defaults of the kind asked for, replacing what the earlier
    // read left in the layout.
    EXPECT_EQ(ReadLayoutFile(read, Path("missing"), 4), kLayoutNoFile);
    EXPECT_STREQ(read.BackImage, "repbk03B.BMP");
}

TEST_F(LayoutFileTest, DamagedFilesStayInsideTheirBuffers) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    // A long first text makes the first record end at 811, so the cuts one byte apart reach the
    // header, this text and part of the next record. Beyond 1200 a step of 97 keeps the test
    // short.
    layout.Items[0].Font.SetText(std::string(300, 'x'));
    ASSERT_EQ(SaveLayoutFile(layout, Path("d")), 0);
    const std::string full = ReadFileBytes(Path("d"));
    PrintLayout read;
    // Cut anywhere: never a read past the end, always "damaged" (or too short to say more).
    for (size_t cut = 0; cut < full.size(); cut += (cut < 1200 ? 1 : 97)) {
        WriteFileBytes(Path("cut"), full.substr(0, cut));
        // An empty file, the first cut, counts as damaged and not as missing.
        EXPECT_EQ(ReadLayoutFile(read, Path("cut"), 2), kLayoutDamaged) << cut;
    }
    // A text length far beyond the file: refused, the item keeps its default.
    std::string huge = full;
    // Writes 0x7FFFFFFF, the largest positive value, as the text length of item 0; adding to it
    // would overflow a 32-bit number.
    huge[370] = '\xFF';
    huge[371] = '\xFF';
    huge[372] = '\xFF';
    huge[373] = '\x7F';
    WriteFileBytes(Path("huge"), huge);
    EXPECT_EQ(ReadLayoutFile(read, Path("huge"), 2), kLayoutDamaged);
    EXPECT_EQ(U8(read.Items[0].Font.Text), Utf8(u8"宛名_氏名"));
    // A size field other than 136.
    std::string size = full;
    size[366] = 100;
    WriteFileBytes(Path("size"), size);
    EXPECT_EQ(ReadLayoutFile(read, Path("size"), 2), kLayoutDamaged);
    // More than 53 items: only 53 enabled bytes count and nothing after them is trusted.
    std::string many = full;
    // Claims 60 items where 53 exist. Taking the count at its word would read the paper width as
    // enabled bytes and write past the items.
    many[4] = 60;
    many.replace(8, 53, std::string(53, '1'));
    WriteFileBytes(Path("many"), many);
    EXPECT_EQ(ReadLayoutFile(read, Path("many"), 2), kLayoutDamaged);
    // The enabled bytes themselves are still taken over, although the file is reported as damaged.
    for (const LayoutItem& item : read.Items) EXPECT_EQ(item.Enabled, 1);
    EXPECT_EQ(read.PaperWidth, 10000);
}

// A layout with paper 0x7fffffff square rendered nine empty pages; labels 0x7fffffff across
// overflowed RecordsPerPage; an item scale of 3.2 asked for gigabytes. Such values are damage:
// their header or item keeps the defaults, the rest of the file is read.
TEST_F(LayoutFileTest, ValuesNoPaperHasKeepTheirDefaults) {
    PrintLayout defaults;
    SetBuiltInLayout(defaults, 2);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(PrintLayout&)> damage;
        // True when the damage sits in the header, which then falls back to the defaults as a
        // whole.
        bool headerKept;  // else item 0 keeps its defaults
    } cases[] = {
        {"paper 0x7fffffff", [](PrintLayout& l) { l.PaperWidth = l.PaperHeight = 0x7fffffff; },
         true},
        {"paper of negative width", [](PrintLayout& l) { l.PaperWidth = -1; }, true},
        {"100 labels across",
         [](PrintLayout& l) {
             l.LabelSheet = 1;
             l.LabelColumns = 100;
         },
         true},
        {"labels 0x7fffffff down", [](PrintLayout& l) { l.LabelRows = 0x7fffffff; }, true},
        {"sheet beyond 1 m", [](PrintLayout& l) { l.SheetHeight = 100001; }, true},
        {"gap of -2^31", [](PrintLayout& l) { l.LabelGapX = INT32_MIN; }, true},
        {"scale 3.2", [](PrintLayout& l) { l.Items[0].Font.ScaleX = 3.2; }, false},
        {"scale 0", [](PrintLayout& l) { l.Items[0].Font.ScaleY = 0; }, false},
        {"scale infinite", [&](PrintLayout& l) { l.Items[0].Font.ScaleX = inf; }, false},
        {"scale NaN", [](PrintLayout& l) { l.Items[0].Font.ScaleY = std::nan(""); }, false},
        {"left 0x7fffffff", [](PrintLayout& l) { l.Items[0].Font.Left = 0x7fffffff; }, false},
        {"font size -2^31", [](PrintLayout& l) { l.Items[0].Font.FontSize = INT32_MIN; }, false},
        {"font height 10^6", [](PrintLayout& l) { l.Items[0].Font.LogFont.Height = 1000000; },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintLayout written = defaults;
        written.Items[13].Font.SetPosition(1234, 5678);  // read whatever the damage
        // Marks the header: it reads back as 0 when the header was refused and as 1 when it was
        // accepted.
        written.KanjiDigits = 1;
        c.damage(written);
        ASSERT_EQ(SaveLayoutFile(written, Path("d")), 0);
        PrintLayout read;
        EXPECT_EQ(ReadLayoutFile(read, Path("d"), 2), kLayoutDamaged);
        // One bad value does not end the reading. Item 13 arrives from the file in every case,
        // while the result still says damaged.
        EXPECT_EQ(read.Items[13].Font.Left, 1234);
        EXPECT_EQ(read.KanjiDigits, c.headerKept ? 0 : 1);
        EXPECT_EQ(read.PaperWidth, defaults.PaperWidth);
        EXPECT_EQ(read.LabelColumns, defaults.LabelColumns);
        EXPECT_EQ(read.LabelRows, defaults.LabelRows);
        EXPECT_TRUE(read.Items[0].Font == defaults.Items[0].Font);
    }
    // The largest sheet there is still reads whole.
    PrintLayout largest = defaults;
    // The limits themselves are accepted: 100000 is 1 m, 99 labels each way, and a scale of 1.0.
    // In the cases above, 100001 and 100 are refused.
    largest.PaperWidth = largest.SheetHeight = 100000;
    largest.LabelColumns = largest.LabelRows = 99;
    largest.Items[0].Font.ScaleX = largest.Items[0].Font.ScaleY = 1.0;
    ASSERT_EQ(SaveLayoutFile(largest, Path("l")), 0);
    PrintLayout read;
    EXPECT_EQ(ReadLayoutFile(read, Path("l"), 2), kLayoutRead);
    EXPECT_EQ(read.LabelColumns, 99);
}

TEST(PrintLayout, RecordsPerPageNeverOverflows) {
    PrintLayout layout;
    layout.LabelSheet = 1;
    layout.LabelColumns = layout.LabelRows = 0x7fffffff;
    // The product is held at the largest int; a plain multiplication would overflow.
    EXPECT_EQ(layout.RecordsPerPage(), 0x7fffffff);
    layout.LabelColumns = 0;
    layout.LabelRows = 7;
    // A count of 0 is taken as 1, so 0 columns of 7 rows are 7 records and a caller dividing by
    // the result does not meet 0.
    EXPECT_EQ(layout.RecordsPerPage(), 7);
    layout.LabelSheet = 0;
    // Without a label sheet the columns and rows do not count.
    EXPECT_EQ(layout.RecordsPerPage(), 1);
}

// "表" is 0x95 0x5C: its second byte is a backslash, which must not cut the name.
TEST_F(LayoutFileTest, NameWithBackslashByteInsideACharacter) {
    const std::string name = SJ(u8"封筒(４号)(表)");
    // Makes sure that the name really contains the byte this test is about.
    ASSERT_NE(name.find('\\'), std::string::npos);
    PrintLayout layout;
    SetBuiltInLayout(layout, LayoutKind(name));
    ASSERT_EQ(SaveLayoutFile(layout, Path(name)), 0);
    // The name on disk is UTF-8, although the program handles it in Shift-JIS.
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/" + Utf8(u8"封筒(４号)(表).ndp")));
    PrintLayout read;
    EXPECT_EQ(ReadLayoutFile(read, Path(name), 3), kLayoutRead);
    EXPECT_EQ(read.PaperHeight, 20500);
}

TEST_F(LayoutFileTest, FailedSaveKeepsTheOldFile) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    ASSERT_EQ(SaveLayoutFile(layout, Path("s")), 0);
    const std::string before = ReadFileBytes(Path("s"));
    // Another kind than the file holds, so that any byte of a failed save would show in the
    // comparison.
    SetBuiltInLayout(layout, 5);
    {
        ScopedFaultyFileSystem faulty;
        // Less than a whole layout, which needs at least 366 + 53 * 144 = 7998 bytes, so the save
        // breaks off in the middle of writing. The second block fails earlier, when the file is
        // created.
        faulty.fs.writeBudget = 1000;
        EXPECT_EQ(SaveLayoutFile(layout, Path("s")), -1);
    }
    {
        ScopedFaultyFileSystem faulty;
        faulty.fs.failCreate = true;
        EXPECT_EQ(SaveLayoutFile(layout, Path("s")), -1);
    }
    // Read after both blocks have ended, with the ordinary file system back in place.
    EXPECT_EQ(ReadFileBytes(Path("s")), before);
}

// A bare name is looked up in the program folder. A name with a folder in it, in Unix or Windows
// form, is returned unchanged, and an empty one gives an empty path, not the folder itself.
TEST(BackImagePath, ProgramFolderOrAsGiven) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    EXPECT_EQ(BackImagePath(layout, "/opt/norvela/bin"), "/opt/norvela/bin/repbk01.BMP");
    std::strcpy(layout.BackImage, "/home/u/pic.bmp");
    EXPECT_EQ(BackImagePath(layout, "/opt"), "/home/u/pic.bmp");
    std::strcpy(layout.BackImage, "C:\\pics\\a.bmp");
    EXPECT_EQ(BackImagePath(layout, "/opt"), "C:\\pics\\a.bmp");
    // 0x955C ("表") holds a backslash byte but names no folder.
    const std::string hyo = SJ(u8"表.bmp");
    std::strcpy(layout.BackImage, hyo.c_str());
    EXPECT_EQ(BackImagePath(layout, "/opt"), "/opt/" + hyo);
    layout.BackImage[0] = '\0';
    EXPECT_EQ(BackImagePath(layout, "/opt"), "");
}

TEST(LayoutNames, DefaultsWhenMissingOrEmpty) {
    TempDir dir;
    CMyLine names;
    const std::string path = dir.File("KivRepList.dat");
    // The result is the number of names. A missing file and an empty one both give the five
    // defaults, so the list is not left empty.
    EXPECT_EQ(LoadLayoutNames(names, path), 5);
    EXPECT_EQ(U8(names.GetText(3)), Utf8(u8"封筒(４号)(表)"));
    WriteFileBytes(path, "");
    EXPECT_EQ(LoadLayoutNames(names, path), 5);
    WriteFileBytes(path, SJ(u8"年賀2027\r\n封筒裏\r\n"));
    // The names from the file replace the defaults already in the list: 2, not 5 + 2. The line
    // ends are not part of a name.
    EXPECT_EQ(LoadLayoutNames(names, path), 2);
    EXPECT_EQ(U8(names.GetText(1)), Utf8(u8"封筒裏"));
}

}  // namespace

namespace {

// A file made outside this program (by the corpus generator, with a buffer address in the
// pointer bytes as the Windows program leaves there) loads field by field.
TEST(LayoutFile, ForeignFileLoads) {
    PrintLayout layout;
    EXPECT_EQ(ReadLayoutFile(layout,
                             std::string(NORVELA_TEST_DATA) + "/fuzz/layout_corpus/v20104.ndp", 2),
              kLayoutRead);
    EXPECT_EQ(layout.Items[3].Font.Left, 1030);
    EXPECT_EQ(layout.Items[3].Font.Vertical, 1);
    EXPECT_EQ(U8(layout.Items[3].Font.Text), Utf8(u8"項目3"));
    // Five bytes of text plus 2, as SetText counts it.
    EXPECT_EQ(layout.Items[3].Font.TextCapacity, 7);
    EXPECT_DOUBLE_EQ(layout.Items[3].Font.ScaleY, 470.0 / 14800);
    // Tenths of a degree, as Windows counts: 270 degrees for vertical text.
    EXPECT_EQ(layout.Items[3].Font.LogFont.Escapement, 2700);
    EXPECT_EQ(U8(layout.Items[3].FieldName), Utf8(u8"郵便番号"));  // from the item number
}

}  // namespace

#include "CMyGlobal.h"
#include "CMyLayouts.h"

namespace {

// The index picks the name in the user's list, and the name gives the file. With five names the
// indexes run from 0 to 4, so 5 and -1 are refused.
TEST(CMyLayouts, SaveUnderAnEntryOfTheUsersList) {
    ScopedTestHome home;
    CMyGlobal global(home.dir().path() + "/bin/");
    global.ReadSettings(true);
    ASSERT_EQ(global.LayoutNames().Count(), 5);
    PrintLayout layout;
    SetBuiltInLayout(layout, 3);
    EXPECT_EQ(CMyLayouts::SaveLayout(global, layout, 3), 0);
    const std::string file = CMyLayouts::LayoutFile(global, SJ(u8"封筒(４号)(表)"));
    EXPECT_TRUE(Fs().Exists(file)) << U8(file);
    EXPECT_EQ(CMyLayouts::SaveLayout(global, layout, 5), -1);
    EXPECT_EQ(CMyLayouts::SaveLayout(global, layout, -1), -1);
    // The program folder was given with a slash at its end, and the path has just one.
    EXPECT_EQ(CMyLayouts::BackImagePath(global, layout), home.dir().path() + "/bin/repbk03F.BMP");
}

}  // namespace

namespace {

// A file made to the documented layout elsewhere is written back byte for byte, apart from
// the four bytes where the Windows program left its buffer's address.
TEST(LayoutFile, ForeignFileIsWrittenBackByteForByte) {
    TempDir dir;
    const std::string foreign =
        ReadFileBytes(std::string(NORVELA_TEST_DATA) + "/fuzz/layout_corpus/v20104.ndp");
    PrintLayout layout;
    WriteFileBytes(dir.File("in.ndp"), foreign);
    ASSERT_EQ(ReadLayoutFile(layout, dir.File("in.ndp"), 2), kLayoutRead);
    ASSERT_EQ(SaveLayoutFile(layout, dir.File("out.ndp")), 0);
    std::string expected = foreign;
    // Walks the records the way the reader has to: 8 bytes of sizes, 136 bytes of item, then t
    // bytes of text with its zero. The address is the last 4 of the 136 bytes, at 132, and
    // SaveLayoutFile writes zeros there.
    size_t pos = 366;
    for (int i = 0; i < kLayoutItemCount; ++i) {
        const int t = I32At(expected, pos + 4);
        std::memset(&expected[pos + 8 + 132], 0, 4);
        pos += 8 + 136 + static_cast<size_t>(t);
    }
    // The walk ends exactly at the end of the file, so no record was missed and nothing follows
    // the last one.
    EXPECT_EQ(pos, expected.size());
    EXPECT_EQ(ReadFileBytes(dir.File("out.ndp")), expected);
}

}  // namespace
