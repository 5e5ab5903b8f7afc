// CMyBitmap: the background picture drawn behind a page on screen (never printed) — a Windows
// bitmap file (.BMP) held as a device-independent bitmap and drawn one picture pixel per device
// pixel from the device's origin.
//
// Load accepts uncompressed bottom-up bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel with a
// 40-byte information header. Top-down and compressed bitmaps are refused. Every refusal is a
// warning box captioned "エラー"; a file that cannot be opened gives 0 silently. The previous
// picture is kept unless a new one has been read whole.
#pragma once

#include <QImage>
#include <string>

class CMyDC;

class CMyBitmap {
  public:
    // 1 loaded, 0 not (the old picture stays).
    int Load(const std::string& path);
    // Copies the picture from (x, y) to its end to the device's origin; nothing without a
    // picture or when x or y lies beyond it.
    void Draw(CMyDC& dc, int x, int y) const;
    void Clear();

    bool HasPicture() const { return !image_.isNull(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
    int width_ = 0;
    int height_ = 0;
};
