/*
 * Reads an uncompressed bottom-up BMP into a 32-bit QImage and paints it on a CMyDC. Load checks
 * headers and sizes before it allocates, then reads palette and pixels in file order and converts
 * row by row. The members change only at the very end, so a failed Load keeps the earlier picture.
 * Failures return 0 with the box to show left in message_, except that a file that cannot be
 * opened leaves it blank.
 */
#include "CMyBitmap.h"

#include <QPainter>
#include <cstdint>
#include <vector>

#include "CMyDC.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Pixel data larger than this is taken as memory we will not get (a damaged header).
constexpr uint64_t kMaxPixelBytes = 256u * 1024u * 1024u;

MessageBoxRequest Error(const char8_t* text) {
    return MessageBoxRequest{Sjis(text), Sjis(u8"エラー"), MsgIcon::Warning, MsgButtons::Ok,
                             MsgResult::Ok};
}

uint32_t U32(const unsigned char* p) {
    // Built byte by byte, so neither alignment of p nor the machine's byte order matters.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool ReadFully(IFile& file, void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t got = 0;
    // A read may deliver less than asked, so it repeats until the buffer is full; end of file or
    // an error gives false. A size of 0 succeeds at once, as for a picture without a palette.
    while (got < size) {
        const int64_t n = file.Read(out + got, size - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int CMyBitmap::Load(const std::string& path) {
    message_ = MessageBoxRequest{};
    auto file = Fs().OpenRead(path);
    if (!file) return 0;
    unsigned char fileHeader[14];
    if (!ReadFully(*file, fileHeader, sizeof fileHeader)) {
        message_ = Error(u8"異なる形式のファイルオープンしました。");
        return 0;
    }
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        message_ = Error(u8"ビットマップ形式のファイルではありません。");
        return 0;
    }
    unsigned char info[40];
    if (!ReadFully(*file, info, sizeof info)) {
        message_ = Error(u8"異なる形式のファイルオープンしました。");
        return 0;
    }
    const int32_t width = static_cast<int32_t>(U32(info + 4));
    const int32_t height = static_cast<int32_t>(U32(info + 8));
    const uint16_t planes = U16(info + 12);
    const uint16_t bits = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t used = U32(info + 32);
    const bool knownDepth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // Top-down (negative height) and compressed pictures are not drawn: refused as not ours.
    if (width <= 0 || height <= 0 || compression != 0 || planes != 1 || !knownDepth) {
        message_ = Error(u8"ビットマップ形式のファイルではありません。");
        return 0;
    }
    uint32_t colours = used;
    // A count of 0 stands for the full palette of the depth, 16 colours at 4 bits; above 8 bits
    // there is none.
    if (colours == 0) colours = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    // Rows are padded to four bytes: 10 pixels at 24 bits need 30 bytes and take 32. In 64 bits
    // the product with the height cannot wrap, even for the largest width and height at 32 bits a
    // pixel.
    const uint64_t rowBytes = ((static_cast<uint64_t>(width) * planes * bits + 31) / 32) * 4;
    const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(height);
    if (colours > 65536 || pixelBytes > kMaxPixelBytes) {
        message_ = Error(u8"メモリ不足です。領域の確保に失敗しました。");
        return 0;
    }
    // A header may claim far more than the file holds: such a file is cut short, found so
    // before the claimed size is allocated.
    const int64_t fileSize = file->Size();
    // The 54 bytes are the two headers read above, 14 and 40. A 2 by 2 picture at 24 bits without
    // a palette needs 54 + 16 = 70. If the size is negative, the check is skipped and ReadFully
    // finds a short file.
    if (fileSize >= 0 &&
        static_cast<uint64_t>(fileSize) < 54 + static_cast<uint64_t>(colours) * 4 + pixelBytes) {
        message_ = Error(u8"異なる形式のファイルオープンしました。");
        return 0;
    }
    std::vector<unsigned char> table(static_cast<size_t>(colours) * 4);
    std::vector<unsigned char> pixels(static_cast<size_t>(pixelBytes));
    if (!ReadFully(*file, table.data(), table.size()) ||
        !ReadFully(*file, pixels.data(), pixels.size())) {
        message_ = Error(u8"異なる形式のファイルオープンしました。");
        return 0;
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        message_ = Error(u8"メモリ不足です。領域の確保に失敗しました。");
        return 0;
    }
    auto paletteColour = [&](uint32_t index) -> QRgb {
        // Pixels may name an index beyond a short palette; they turn black instead of reading past
        // the table.
        if (index >= colours) return qRgb(0, 0, 0);
        const unsigned char* c = table.data() + static_cast<size_t>(index) * 4;
        return qRgb(c[2], c[1], c[0]);
    };
    for (int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const unsigned char* row =
            pixels.data() + static_cast<size_t>(rowBytes) * static_cast<size_t>(height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
                    out[x] = paletteColour((row[x / 8] >> (7 - x % 8)) & 1);
                    break;
                case 4:
                    // Even x takes the high half of the byte, odd x the low half.
                    out[x] = paletteColour((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
                    break;
                case 8:
                    out[x] = paletteColour(row[x]);
                    break;
                case 16: {
                    const uint16_t v = U16(row + 2 * x);
                    // Each colour has five bits, stretched so that 31 becomes 255 and 16 becomes
                    // 131; the top bit is ignored.
                    out[x] = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31,
                                  (v & 31) * 255 / 31);
                    break;
                }
                case 24:
                    out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                    break;
                default:
                    out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                    break;
            }
        }
    }
    image_ = std::move(image);
    width_ = width;
    height_ = height;
    return 1;
}

// The point x, y is where to start inside the picture, not where to paint: the part from there to
// the bottom right lands at the painter's origin. A 100 by 80 picture with 30, 20 draws a 70 by 60
// part.
void CMyBitmap::Draw(CMyDC& dc, int x, int y) const {
    QPainter* painter = dc.Painter();
    if (painter == nullptr || image_.isNull() || x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    painter->drawImage(QPoint(0, 0), image_, QRect(x, y, width_ - x, height_ - y));
}

void CMyBitmap::Clear() {
    // A null image makes Draw return early until the next successful Load; message_ is left as it
    // was.
    image_ = QImage();
    width_ = height_ = 0;
}
