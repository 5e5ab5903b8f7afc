// CMyObjFont: where and how one layout item is printed — its position and box in hundredths of
// a millimetre, the scales that turn those into device pixels, its font as a Windows LOGFONT,
// its orientation and the text it draws.
//
// The first 136 bytes of the item record in a layout file are this object's stored members in
// the order below (docs/format/ndp.md); Read and Write move exactly that record, so a file
// written by the Windows program loads here and the other way round.
//
// Geometry: a horizontal item's text starts at (Left, Top), the top-left corner of its first
// character cell, and its box is Left..Left+Width by Top..Top+Height. A vertical item runs
// downwards from (Left, Top) with its column to the left of Left; its box is
// Left-2*Width..Left by Top..Top+Height (Width is half the column width).
//
// Every conversion from a real number to an integer truncates toward zero; non-finite or huge
// products (a damaged file's scales) are clamped, never undefined.
#pragma once

#include <cstdint>
#include <string>

class CMyDC;
class CMyGlyphBatch;
class QFont;
class QRect;

// GDI LOGFONTA, 60 bytes in a file.
struct LogFontA {
    int32_t Height = 0;  // > 0 cell height, < 0 character height, in device pixels
    int32_t Width = 0;
    int32_t Escapement = 0;  // tenths of a degree
    int32_t Orientation = 0;
    int32_t Weight = 0;  // 0 default, 400 normal, 700 bold
    uint8_t Italic = 0;
    uint8_t Underline = 0;
    uint8_t StrikeOut = 0;
    uint8_t CharSet = 0;  // 128 Shift-JIS
    uint8_t OutPrecision = 0;
    uint8_t ClipPrecision = 0;
    uint8_t Quality = 0;
    uint8_t PitchAndFamily = 0;
    char FaceName[32] = {};  // Shift-JIS, zero-terminated
};

// Truncation toward zero of a real number, clamped into int32 (NaN gives 0).
int TruncToInt(double value);

class CMyObjFont {
  public:
    static constexpr int kRecordSize = 136;
    static constexpr int kLogFontSize = 60;

    CMyObjFont();

    // Stored members, in file order.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t FontSize = -562;
    double ScaleX = 0;
    double ScaleY = 0;
    int32_t Vertical = 0;
    int32_t Opaque = 0;
    int32_t BackColor = 0x00FFFFFF;
    int32_t TextColor = 0;  // COLORREF 0x00BBGGRR
    LogFontA LogFont;
    int32_t TextLength = 0;
    int32_t TextCapacity = 0;
    // Not stored.
    std::string Text;  // Shift-JIS, without the terminating zero
    int32_t DrawInFrame = 0;
    // 1 = two-digit numbers of a vertical item stand side by side in one cell (the layout's
    // choice, given to every item before it is drawn).
    int32_t TwoDigitsAcross = 0;

    void SetScale(double millimetresX, double millimetresY, double pixelsX, double pixelsY);
    void SetPosition(int left, int top) {
        Left = left;
        Top = top;
    }
    void SetWidth(int w) { Width = w; }
    void SetHeight(int h) { Height = h; }
    // Swaps Width and Height when the orientation changes.
    void SetVertical(int v);
    // Also sets the LOGFONT height to size * ScaleY.
    void SetFontSize(int size);
    // Copied into the LOGFONT, cut on a character boundary to 31 bytes.
    void SetFaceName(const std::string& name);
    void SetText(const char* text);
    void SetText(const std::string& text) { SetText(text.c_str()); }
    // Copies the LOGFONT and sets FontSize = height / ScaleY.
    void SetLogFont(const LogFontA& logFont);

    // One item record (size field, text length + 1, the 136 bytes, the text and its zero).
    void AppendRecord(std::string& out) const;
    // Reads one item record from data at pos (advanced past it): 0 read, 1 cut short, 2 the size
    // field is not 136. On any failure this object is unchanged.
    int Read(const std::string& data, size_t& pos);

    // The box on the device at the item's own scales (all zero without text buffer).
    void GetFrame(int& left, int& top, int& right, int& bottom) const;
    // Fits Width (vertical) or Height (horizontal) to one "W" of the item's font.
    void FitToFont();
    // Draws Text on dc; offsets in 1/100 mm are added to the position. When printing, the
    // device's physical offsets are taken off, so positions count from the paper's edge.
    // With batch, its glyphs may be left to the batch to draw (CMyGlyphBatch).
    void Draw(CMyDC& dc, int offsetX, int offsetY, bool printing,
              CMyGlyphBatch* batch = nullptr) const;

    // The scales a fresh item gets: the screen's. Windows set them from the real screen;
    // without one (norvela-cli, tests) a 96-dpi screen is assumed.
    static void SetScreenScale(double scaleX, double scaleY);
    // The same from the primary screen of the running Qt application (windows call it once at
    // start-up); nothing without a screen.
    static void TakeScreenScale();
    static double ScreenScaleX();
    static double ScreenScaleY();

    bool operator==(const CMyObjFont& other) const;
};
