/*
 * Converts a print layout to and from its binary file, and derives a layout's kind and its file
 * paths from its Shift-JIS name. Loading first fills in the built-in defaults for the kind, then
 * lays the item flags, the header and the item fonts over them in that order, so a part that is
 * missing or rejected keeps its default. Fields carry no tags: SaveLayoutFile and ReadLayoutBytes
 * must agree on order and width, and a field added to both needs a version test in the reader. The
 * result code tells whether all of the file was taken.
 */
#include "PrintLayout.h"

#include <cstring>
#include <utility>

#include "CMyGlobal.h"
#include "CMyLine.h"
#include "FileSystem.h"
#include "Sjis.h"

namespace {

// Lowest byte first on every machine; 20103 (0x4E87) is written as 87 4E 00 00. The unsigned copy
// keeps the shifts well defined for negative values.
void PutI32(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A bounded cursor over the bytes of a file: every read checks what is left first.
class Reader {
  public:
    // Keeps a reference, so the string must outlive the Reader. A read that fails moves nothing
    // and leaves its output untouched.
    explicit Reader(const std::string& data) : data_(data) {}
    bool I32(int32_t& v) {
        if (Left() < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
        v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[2]) << 16) |
                                 (static_cast<uint32_t>(p[3]) << 24));
        pos_ += 4;
        return true;
    }
    bool U16(uint16_t& v) {
        if (Left() < 2) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data_.data()) + pos_;
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        pos_ += 2;
        return true;
    }
    bool U8(uint8_t& v) {
        if (Left() < 1) return false;
        v = static_cast<uint8_t>(data_[pos_++]);
        return true;
    }
    bool Bytes(void* out, size_t n) {
        if (Left() < n) return false;
        std::memcpy(out, data_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    // The position can be moved from outside through Pos, so one beyond the end counts as nothing
    // left instead of wrapping round to a huge size.
    size_t Left() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
    size_t& Pos() { return pos_; }

  private:
    const std::string& data_;
    size_t pos_ = 0;
};

// Testing the last byte is enough here, because '/' cannot be the second byte of a Shift-JIS
// character. An empty folder leaves the name relative.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// Goes by the start of the name, then for envelopes by whether 裏 occurs anywhere: 年賀状 gives 1,
// 封筒(４号)(表) 3, 封筒(４号)(裏) 4 and everything else 2. Both prefixes are 4 bytes in Shift-JIS, so a
// shorter name cannot match.
int LayoutKind(const std::string& name) {
    if (name.size() < 4) return 2;
    const std::string nenga = Sjis(u8"年賀");
    const std::string envelope = Sjis(u8"封筒");
    if (name.compare(0, nenga.size(), nenga) == 0) return 1;
    if (name.compare(0, envelope.size(), envelope) != 0) return 2;
    const std::string back = Sjis(u8"裏");
    size_t i = 0;
    while (i < name.size()) {
        // Steps by whole characters, so that the second byte of one and the first byte of the next
        // are not taken together for 裏.
        const size_t n = CharLength(name.data() + i, name.size() - i);
        if (name.compare(i, n, back) == 0) return 4;
        i += n;
    }
    return 3;
}

std::string BackImagePath(const PrintLayout& layout, const std::string& programFolder) {
    const std::string image(layout.BackImage, strnlen(layout.BackImage, sizeof layout.BackImage));
    if (image.empty()) return std::string();
    for (size_t i = 0; i < image.size();) {
        const size_t n = CharLength(image.data() + i, image.size() - i);
        // Only a one-byte character counts as a separator: the second byte of 表 is 0x5C, the same
        // as a backslash, and 表.bmp must still be looked up in the program folder.
        if (n == 1 && (image[i] == '\\' || image[i] == '/')) return image;
        i += n;
    }
    return JoinFolder(programFolder, image);
}

std::string LayoutFilePath(const std::string& userFolder, const std::string& name) {
    return JoinFolder(userFolder, name + ".ndp");
}

std::string PrinterFilePath(const std::string& userFolder, const std::string& name) {
    return JoinFolder(userFolder, name + ".prd");
}

// Builds the whole file in memory and writes it once; returns 0, or -1 when the write fails.
int SaveLayoutFile(const PrintLayout& layout, const std::string& path) {
    std::string out;
    out.reserve(8192);
    PutI32(out, kLayoutVersion);
    PutI32(out, kLayoutItemCount);
    for (const LayoutItem& item : layout.Items) out.push_back(item.Enabled == 1 ? '1' : '0');
    PutI32(out, layout.PaperWidth);
    PutI32(out, layout.PaperHeight);
    // A fixed 260-byte field padded with zeros. At most 259 bytes of the name are copied, so it
    // always ends in a zero; the reader takes sizeof BackImage bytes, and the two sizes must stay
    // equal.
    char image[260] = {};
    std::memcpy(image, layout.BackImage, strnlen(layout.BackImage, sizeof image - 1));
    out.append(image, sizeof image);
    out.push_back(static_cast<char>(layout.Reserved));
    out.push_back(static_cast<char>(layout.LabelSheet));
    for (int32_t v : {layout.SheetWidth, layout.SheetHeight, layout.SheetLeft, layout.SheetTop,
                      layout.LabelGapX, layout.LabelGapY, layout.LabelColumns, layout.LabelRows})
        PutI32(out, v);
    out.push_back(static_cast<char>(layout.HyphenChar & 0xFF));
    out.push_back(static_cast<char>(layout.HyphenChar >> 8));
    out.push_back(static_cast<char>(layout.KanjiDigits));
    for (const LayoutItem& item : layout.Items) item.Font.AppendRecord(out);
    return WriteFileAtomic(path, out) ? 0 : -1;
}

namespace {

// What a sheet of paper can be: lengths (1/100 mm) up to 1 m, up to 99 labels across and
// down, at most one pixel per 1/100 mm on the screen. A value beyond these is damage, and the
// part it belongs to keeps its defaults, so no later product or picture size can overflow.
constexpr int32_t kMaxLength = 100000;
// With both limits, 99 labels of the greatest length come to 9,900,000, well inside 32 bits.
constexpr int32_t kMaxLabels = 99;
constexpr double kMaxScale = 1.0;

// For positions, gaps and font sizes, which may be negative; Size is for paper and sheet
// dimensions, which may not.
bool Length(int32_t v) {
    return v >= -kMaxLength && v <= kMaxLength;
}
bool Size(int32_t v) {
    return v >= 0 && v <= kMaxLength;
}
bool Scale(double v) {
    return v > 0 && v <= kMaxScale;  // false for NaN as well
}

bool HeaderInBounds(const PrintLayout& h) {
    return Size(h.PaperWidth) && Size(h.PaperHeight) && Size(h.SheetWidth) && Size(h.SheetHeight) &&
           Length(h.SheetLeft) && Length(h.SheetTop) && Length(h.LabelGapX) &&
           Length(h.LabelGapY) && h.LabelColumns >= 0 && h.LabelColumns <= kMaxLabels &&
           h.LabelRows >= 0 && h.LabelRows <= kMaxLabels;
}

bool ItemInBounds(const CMyObjFont& f) {
    return Length(f.Left) && Length(f.Top) && Length(f.Width) && Length(f.Height) &&
           Length(f.FontSize) && Scale(f.ScaleX) && Scale(f.ScaleY) && Length(f.LogFont.Height) &&
           Length(f.LogFont.Width);
}

}  // namespace

// A file that is absent and one that cannot be read give the same code; the layout then holds the
// plain defaults and printerStep is not called.
int ReadLayoutFile(PrintLayout& layout, const std::string& path, int kind,
                   const std::function<void(PrintLayout&)>& printerStep) {
    SetBuiltInLayout(layout, kind);
    if (!Fs().Exists(path)) return kLayoutNoFile;
    std::string data;
    if (!ReadWholeFile(path, data)) return kLayoutNoFile;
    return ReadLayoutBytes(layout, data, printerStep);
}

// Overwrites only what it accepts, so the caller must have put defaults into layout first.
// kLayoutDamaged does not mean that nothing was loaded: flags, header or some fonts may already be
// in place.
int ReadLayoutBytes(PrintLayout& layout, const std::string& data,
                    const std::function<void(PrintLayout&)>& printerStep) {
    Reader in(data);
    int32_t version = 0;
    if (!in.I32(version)) return kLayoutDamaged;
    if (version <= 20101) return kLayoutTooOld;

    int32_t count = 0;
    if (!in.I32(count) || count < 0) return kLayoutDamaged;
    const int applied = count > kLayoutItemCount ? kLayoutItemCount : count;
    for (int i = 0; i < applied; ++i) {
        uint8_t flag = 0;
        if (!in.U8(flag)) return kLayoutDamaged;
        layout.Items[i].Enabled = flag != '0' ? 1 : 0;
    }
    // More items than the program has cannot be placed; what follows is not trusted.
    if (count > kLayoutItemCount) return kLayoutDamaged;

    PrintLayout header = layout;  // the header is taken only when it was read whole
    bool ok = in.I32(header.PaperWidth) && in.I32(header.PaperHeight) &&
              in.Bytes(header.BackImage, sizeof header.BackImage);
    header.BackImage[sizeof header.BackImage - 1] = '\0';
    // Version 20102 ends its header at the picture name, 20103 adds the label sheet, and later
    // ones the hyphen and digit settings. Fields an older file lacks keep their defaults, as
    // header began as a copy of layout.
    if (ok && version > 20102) {
        ok = in.U8(header.Reserved) && in.U8(header.LabelSheet) && in.I32(header.SheetWidth) &&
             in.I32(header.SheetHeight) && in.I32(header.SheetLeft) && in.I32(header.SheetTop) &&
             in.I32(header.LabelGapX) && in.I32(header.LabelGapY) && in.I32(header.LabelColumns) &&
             in.I32(header.LabelRows);
    }
    if (ok && version > 20103) ok = in.U16(header.HyphenChar) && in.U8(header.KanjiDigits);
    if (!ok) return kLayoutDamaged;
    // A header beyond any paper keeps the defaults; its items are still read.
    bool damaged = !HeaderInBounds(header);
    if (damaged) header = layout;
    std::memcpy(layout.BackImage, header.BackImage, sizeof layout.BackImage);
    layout.PaperWidth = header.PaperWidth;
    layout.PaperHeight = header.PaperHeight;
    layout.Reserved = header.Reserved;
    layout.LabelSheet = header.LabelSheet;
    layout.SheetWidth = header.SheetWidth;
    layout.SheetHeight = header.SheetHeight;
    layout.SheetLeft = header.SheetLeft;
    layout.SheetTop = header.SheetTop;
    layout.LabelGapX = header.LabelGapX;
    layout.LabelGapY = header.LabelGapY;
    layout.LabelColumns = header.LabelColumns;
    layout.LabelRows = header.LabelRows;
    layout.HyphenChar = header.HyphenChar;
    layout.KanjiDigits = header.KanjiDigits;

    // Runs once the paper and sheet sizes are settled but before any font is read, so a font the
    // step changes is what the loop below starts from.
    if (printerStep) printerStep(layout);

    for (LayoutItem& item : layout.Items) {
        // A record that cannot be read leaves this and the later items at their defaults; one
        // read whole but beyond any paper leaves only itself.
        CMyObjFont read = item.Font;
        // Records have no index; the next one is found only through the position Read leaves
        // behind, so the loop cannot go on after a failure.
        if (read.Read(data, in.Pos()) != 0) return kLayoutDamaged;
        if (ItemInBounds(read)) {
            item.Font = std::move(read);
        } else {
            damaged = true;
        }
    }
    return damaged ? kLayoutDamaged : kLayoutRead;
}

void SetDrawInFrame(PrintLayout& layout, int on) {
    for (LayoutItem& item : layout.Items) item.Font.DrawInFrame = on;
}

// Falls back to five built-in names when the list cannot be read or is empty. The second Clear
// drops whatever a failed read left, and the names are converted to Shift-JIS because LayoutKind
// compares them in that encoding.
int LoadLayoutNames(CMyLine& names, const std::string& path) {
    names.Clear();
    if (names.ReadLines(path) < 0 || names.Count() == 0) {
        names.Clear();
        for (const char8_t* n : {u8"年賀状", u8"普通はがき(１)", u8"普通はがき(２)",
                                 u8"封筒(４号)(表)", u8"封筒(４号)(裏)"}) {
            const std::string name = Sjis(n);
            names.Add(name.data(), static_cast<int>(name.size()));
        }
    }
    return names.Count();
}
