/*
 * Holds the settings of one layout item and converts them to and from their record in a layout
 * file. AppendRecord and Read are two halves of one format: both go through the little-endian
 * helpers below, and a change to the order or width of a field in one must be made in the other.
 * New items copy their scales from two file-level values, so SetScreenScale has to run before the
 * items it should affect are created.
 */
#include "CMyObjFont.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Sjis.h"

namespace {

// Device pixels per 1/100 mm: an inch is 2540 of these units, so 96 dpi gives about 0.0378.
double g_screenScaleX = 96.0 / 2540.0;
double g_screenScaleY = 96.0 / 2540.0;

// Writes the low byte first whatever the host's byte order, so 136 becomes 88 00 00 00 in hex.
// Going through uint32_t keeps the shifts well defined for negative values.
void PutI32(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Copies the bit pattern instead of converting the number, so GetF64 gets back the same double.
void PutF64(std::string& out, double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

int32_t GetI32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) |
                                (static_cast<uint32_t>(p[3]) << 24));
}

double GetF64(const unsigned char* p) {
    uint64_t u = 0;
    // Starts at the last byte, so that p[0] ends up as the lowest.
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double v = 0;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Written field by field, 5 * 4 + 8 + 32 = 60 bytes, so the file does not depend on how the struct
// lies in memory. GetLogFont reads the same offsets.
void PutLogFont(std::string& out, const LogFontA& lf) {
    PutI32(out, lf.Height);
    PutI32(out, lf.Width);
    PutI32(out, lf.Escapement);
    PutI32(out, lf.Orientation);
    PutI32(out, lf.Weight);
    const uint8_t bytes[8] = {lf.Italic,       lf.Underline,     lf.StrikeOut, lf.CharSet,
                              lf.OutPrecision, lf.ClipPrecision, lf.Quality,   lf.PitchAndFamily};
    out.append(reinterpret_cast<const char*>(bytes), 8);
    out.append(lf.FaceName, 32);
}

// The caller must have checked that 60 bytes are there.
LogFontA GetLogFont(const unsigned char* p) {
    LogFontA lf;
    lf.Height = GetI32(p);
    lf.Width = GetI32(p + 4);
    lf.Escapement = GetI32(p + 8);
    lf.Orientation = GetI32(p + 12);
    lf.Weight = GetI32(p + 16);
    lf.Italic = p[20];
    lf.Underline = p[21];
    lf.StrikeOut = p[22];
    lf.CharSet = p[23];
    lf.OutPrecision = p[24];
    lf.ClipPrecision = p[25];
    lf.Quality = p[26];
    lf.PitchAndFamily = p[27];
    std::memcpy(lf.FaceName, p + 28, 32);
    lf.FaceName[31] = '\0';  // a face name that fills the field must still end
    return lf;
}

}  // namespace

// Casting a NaN or an out-of-range double to int is undefined in C++, so these are caught before
// the cast.
int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int>(value);
}

void CMyObjFont::SetScreenScale(double scaleX, double scaleY) {
    g_screenScaleX = scaleX;
    g_screenScaleY = scaleY;
}
double CMyObjFont::ScreenScaleX() {
    return g_screenScaleX;
}
double CMyObjFont::ScreenScaleY() {
    return g_screenScaleY;
}

// FontSize already has its default of -562 here, so at 96 dpi the height is -562 * 96 / 2540 =
// -21.24, truncated to -21.
CMyObjFont::CMyObjFont() : ScaleX(g_screenScaleX), ScaleY(g_screenScaleY) {
    SetFaceName(Sjis(u8"ＭＳ ゴシック"));
    LogFont.CharSet = 128;
    LogFont.PitchAndFamily = 0x31;
    LogFont.Height = TruncToInt(FontSize * ScaleY);
}

// Gives pixels per 1/100 mm: 2100 pixels over 210 mm is 2100 / 21000 = 0.1. A zero size is taken
// as 1 mm to avoid dividing by zero. LogFont.Height keeps its value until SetFontSize is called.
void CMyObjFont::SetScale(double millimetresX, double millimetresY, double pixelsX,
                          double pixelsY) {
    ScaleX = pixelsX / ((millimetresX == 0 ? 1 : millimetresX) * 100.0);
    ScaleY = pixelsY / ((millimetresY == 0 ? 1 : millimetresY) * 100.0);
}

void CMyObjFont::SetVertical(int v) {
    // Without this return, setting the same orientation twice would swap the box back.
    if (v == Vertical) return;
    Vertical = v;
    std::swap(Width, Height);
}

void CMyObjFont::SetFontSize(int size) {
    FontSize = size;
    LogFont.Height = TruncToInt(size * ScaleY);
}

void CMyObjFont::SetFaceName(const std::string& name) {
    // Clearing the whole field ends the name with a zero and removes the tail of a longer earlier
    // name, which operator== would otherwise see.
    std::memset(LogFont.FaceName, 0, sizeof LogFont.FaceName);
    const size_t n = FitLength(name, sizeof LogFont.FaceName - 1);
    std::memcpy(LogFont.FaceName, name.data(), n);
}

void CMyObjFont::SetText(const char* text) {
    if (text == nullptr) return;
    Text.assign(text);
    TextLength = static_cast<int32_t>(Text.size());
    // Grows when the text and its zero no longer fit: 10 bytes with a capacity of 10 give 12,
    // while a capacity of 11 stays.
    if (TextLength >= TextCapacity) TextCapacity = TextLength + 2;
}

void CMyObjFont::SetLogFont(const LogFontA& logFont) {
    LogFont = logFont;
    // Truncation makes this inexact: a height of -21 at 96 dpi gives -555, not the -562 it may
    // have come from. With a zero scale FontSize is left alone.
    if (ScaleY != 0) FontSize = TruncToInt(logFont.Height / ScaleY);
}

// The record size counts neither the two leading fields nor the text: "AB" takes 8 + 136 + 3 = 147
// bytes.
void CMyObjFont::AppendRecord(std::string& out) const {
    PutI32(out, kRecordSize);
    PutI32(out, static_cast<int32_t>(Text.size()) + 1);
    PutI32(out, Left);
    PutI32(out, Top);
    PutI32(out, Width);
    PutI32(out, Height);
    PutI32(out, FontSize);
    // Fills offsets 20 to 23 of the record, so that ScaleX starts at 24, where Read looks for it.
    PutI32(out, 0);
    PutF64(out, ScaleX);
    PutF64(out, ScaleY);
    // Offsets 40 to 47, which Read skips.
    out.append(8, '\0');
    PutI32(out, Vertical);
    PutI32(out, Opaque);
    PutI32(out, BackColor);
    PutI32(out, TextColor);
    PutLogFont(out, LogFont);
    PutI32(out, static_cast<int32_t>(Text.size()));
    PutI32(out, TextCapacity);
    PutI32(out, 0);  // where the Windows program kept its buffer's address
    out.append(Text);
    out.push_back('\0');
}

// Every check comes before the first assignment, which is what leaves the object and pos untouched
// on failure.
int CMyObjFont::Read(const std::string& data, size_t& pos) {
    // Gives 0 for a pos beyond the end, where the unsigned subtraction would wrap to a huge
    // number.
    auto remaining = [&]() { return pos <= data.size() ? data.size() - pos : 0; };
    const auto* base = reinterpret_cast<const unsigned char*>(data.data());
    if (remaining() < 4) return 1;
    if (GetI32(base + pos) != kRecordSize) return 2;
    if (remaining() < 8 + kRecordSize) return 1;
    const int32_t t = GetI32(base + pos + 4);
    // The buffer is sized by the stored length, never by TextCapacity, and the length must lie
    // inside the file: a damaged length cannot make us read or allocate past it.
    if (t < 0 || static_cast<size_t>(t) > remaining() - 8 - kRecordSize) return 1;
    const unsigned char* r = base + pos + 8;
    Left = GetI32(r);
    Top = GetI32(r + 4);
    Width = GetI32(r + 8);
    Height = GetI32(r + 12);
    FontSize = GetI32(r + 16);
    ScaleX = GetF64(r + 24);
    ScaleY = GetF64(r + 32);
    Vertical = GetI32(r + 48);
    Opaque = GetI32(r + 52);
    BackColor = GetI32(r + 56);
    TextColor = GetI32(r + 60);
    LogFont = GetLogFont(r + 64);
    TextCapacity = GetI32(r + 128);
    const char* text = reinterpret_cast<const char*>(r + kRecordSize);
    // The stored length includes the closing zero; strnlen stops there, or after t bytes if the
    // zero is missing.
    Text.assign(text, strnlen(text, static_cast<size_t>(t)));
    // The stored length is kept only where it agrees with the text actually present.
    TextLength = static_cast<int32_t>(Text.size());
    // Advances by the stored length even if the text ended earlier, because the next record starts
    // there.
    pos += 8 + kRecordSize + static_cast<size_t>(t);
    return 0;
}

// Compares the LOGFONT as raw bytes, including those after the end of the face name.
// TwoDigitsAcross is not compared.
bool CMyObjFont::operator==(const CMyObjFont& o) const {
    return Left == o.Left && Top == o.Top && Width == o.Width && Height == o.Height &&
           FontSize == o.FontSize && ScaleX == o.ScaleX && ScaleY == o.ScaleY &&
           Vertical == o.Vertical && Opaque == o.Opaque && BackColor == o.BackColor &&
           TextColor == o.TextColor && std::memcmp(&LogFont, &o.LogFont, sizeof LogFont) == 0 &&
           TextLength == o.TextLength && TextCapacity == o.TextCapacity && Text == o.Text &&
           DrawInFrame == o.DrawInFrame;
}
