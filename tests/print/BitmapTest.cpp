// CMyBitmap: the background pictures and what it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPainter>
#include <cstring>

#include "CMyBitmap.h"
#include "CMyImageDC.h"
#include "Messages.h"
#include "PrintFixtures.h"

namespace {

// A bitmap file: header fields as given, a palette and rows as given.
std::string Bmp(int width, int height, int bits, const std::string& palette,
                const std::string& pixels, int compression = 0, const char* type = "BM") {
    // 14 bytes of file header and 40 of info header, zeroed so that fields not set below stay 0.
    // The sizes given only fill the header and are not checked against the pixels, which lets a
    // case claim more than it carries.
    std::string out(54, '\0');
    auto u32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    auto u16 = [&](size_t at, uint16_t v) { std::memcpy(&out[at], &v, 2); };
    out[0] = type[0];
    out[1] = type[1];
    u32(2, static_cast<uint32_t>(54 + palette.size() + pixels.size()));
    u32(10, static_cast<uint32_t>(54 + palette.size()));
    u32(14, 40);
    u32(18, static_cast<uint32_t>(width));
    // The cast keeps the bit pattern, so a height of -1 is stored as 0xFFFFFFFF, the mark of a
    // top-down bitmap.
    u32(22, static_cast<uint32_t>(height));
    u16(26, 1);
    u16(28, static_cast<uint16_t>(bits));
    u32(30, static_cast<uint32_t>(compression));
    return out + palette + pixels;
}

class BitmapTest : public testing::Test {
  protected:
    void SetUp() override { EnsureGuiApp(); }
    // Returns the full path so that the call can stand inside Load; writing the same name again
    // replaces the earlier case's file.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(dir.File(name), bytes);
        return dir.File(name);
    }
    TempDir dir;
    ScopedMessageRecorder messages;
    CMyBitmap bitmap;
};

TEST_F(BitmapTest, DepthsAndBottomUpRows) {
    // 2 x 2 pixels: bottom row first. Palette: 0 black, 1 red, 2 green, 3 blue.
    const std::string palette(
        "\0\0\0\0"
        "\0\0\xFF\0"
        "\0\xFF\0\0"
        "\xFF\0\0\0",
        16);
    // Four encodings of one picture, so one set of expectations serves them all. Rows are padded
    // to 4 bytes: at 24 bits two pixels take 6 bytes and 2 of padding, at 4 bits the byte 0x23
    // holds pixels 2 and 3. Colours are stored blue, green, red. The explicit lengths keep the
    // zero bytes in the strings.
    struct Case {
        int bits;
        std::string palette, pixels;
    } cases[] = {
        {8, palette + std::string(256 * 4 - 16, '\0'), std::string("\x02\x03\0\0\x00\x01\0\0", 8)},
        {4, palette + std::string(16 * 4 - 16, '\0'), std::string("\x23\0\0\0\x01\0\0\0", 8)},
        {24, "",
         std::string("\0\xFF\0"
                     "\xFF\0\0"
                     "\0\0"
                     "\0\0\0"
                     "\0\0\xFF"
                     "\0\0",
                     16)},
        {32, "",
         std::string("\0\xFF\0\0"
                     "\xFF\0\0\0"
                     "\0\0\0\0"
                     "\0\0\xFF\0",
                     16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        ASSERT_EQ(bitmap.Load(Write("d.bmp", Bmp(2, 2, c.bits, c.palette, c.pixels))), 1);
        EXPECT_EQ(bitmap.Width(), 2);
        // Row 0 of the image is the top one, which comes second in the file.
        EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(bitmap.Image().pixel(1, 0), qRgb(255, 0, 0));
        EXPECT_EQ(bitmap.Image().pixel(0, 1), qRgb(0, 255, 0));
        EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(0, 0, 255));
    }
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

TEST_F(BitmapTest, RefusalsKeepTheOldPicture) {
    // Stored blue first, these bytes are the colour (0x30, 0x20, 0x10), which is looked for after
    // each refusal to show that the old picture survived.
    const std::string good = Bmp(1, 1, 24, "", std::string("\x10\x20\x30\0", 4));
    ASSERT_EQ(bitmap.Load(Write("good.bmp", good)), 1);
    const std::string notOurs = Utf8(u8"ビットマップ形式のファイルではありません。");
    const std::string otherForm = Utf8(u8"異なる形式のファイルオープンしました。");
    const std::string memory = Utf8(u8"メモリ不足です。領域の確保に失敗しました。");
    // Header values that are not accepted give the first message, files that end too early the
    // second. The cuts fall in different places: 30 bytes stop inside the info header, 55 leave
    // one of four pixel bytes, and 100 palette bytes stand where 8 bits need 1024. The huge case
    // claims 60000 * 60000 * 4 bytes, about 14.4 billion, and expects the memory message although
    // its pixels are absent too.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"top-down", Bmp(1, -1, 24, "", std::string(4, '\0')), notOurs},
        {"rle8", Bmp(1, 1, 8, std::string(1024, '\0'), std::string(4, '\0'), 1), notOurs},
        {"type", Bmp(1, 1, 24, "", std::string(4, '\0'), 0, "XX"), notOurs},
        {"short file header", std::string("BM\0\0", 4), otherForm},
        {"short info header", good.substr(0, 30), otherForm},
        {"short pixels", good.substr(0, 55), otherForm},
        {"short palette", Bmp(1, 1, 8, std::string(100, '\0'), ""), otherForm},
        {"huge", Bmp(60000, 60000, 32, "", ""), memory},
    };
    for (const auto& c : cases) {
        messages.recorder.Clear();
        EXPECT_EQ(bitmap.Load(Write("bad.bmp", c.bytes)), 0) << c.name;
        EXPECT_TRUE(messages.recorder.boxes.empty()) << c.name;  // the caller shows it
        EXPECT_EQ(U8(bitmap.Message().text), c.message) << c.name;
        EXPECT_EQ(U8(bitmap.Message().caption), Utf8(u8"エラー"));
        EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(0x30, 0x20, 0x10)) << c.name;
    }
    messages.recorder.Clear();
    // A file that cannot be opened also returns 0 but leaves the message text empty, which sets it
    // apart from a refused one.
    EXPECT_EQ(bitmap.Load(dir.File("missing.bmp")), 0);
    EXPECT_TRUE(bitmap.Message().text.empty());
    // A FIFO named as the picture hung render for ever; it is now a picture that cannot be
    // opened, as a missing one is.
    ASSERT_EQ(::mkfifo(dir.File("fifo.bmp").c_str(), 0600), 0);
    // Nothing writes to the FIFO, so a plain blocking open for reading would wait here and the
    // test would not end.
    EXPECT_EQ(bitmap.Load(dir.File("fifo.bmp")), 0);
    EXPECT_TRUE(messages.recorder.boxes.empty());
    EXPECT_EQ(bitmap.Image().pixel(0, 0), qRgb(0x30, 0x20, 0x10));
}

TEST_F(BitmapTest, BackgroundPictureDrawsAtTheOrigin) {
    ASSERT_EQ(bitmap.Load(std::string(NORVELA_BIN_DIR) + "/repbk01.BMP"), 1);
    EXPECT_EQ(bitmap.Width(), 320);
    EXPECT_EQ(bitmap.Height(), 470);
    // The page has exactly the picture's pixel size, so the whole result can be compared with the
    // source image.
    CMyImageDC dc(320, 470, 100, 148);
    bitmap.Draw(dc, 0, 0);
    EXPECT_EQ(dc.Finish(), bitmap.Image());
    // From a point beyond the picture nothing is drawn.
    CMyImageDC blank(10, 10, 1, 1);
    // Columns run from 0 to 319, so a start at 320 leaves nothing to copy and the page stays
    // white.
    bitmap.Draw(blank, 320, 0);
    EXPECT_EQ(blank.Finish().pixel(0, 0), qRgb(255, 255, 255));
    bitmap.Clear();
    EXPECT_FALSE(bitmap.HasPicture());
}

}  // namespace
