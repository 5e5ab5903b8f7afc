// CMyBitmap: the background picture drawn behind a page on screen (never printed) — a Windows
// bitmap file (.BMP) held as a device-independent bitmap and drawn one picture pixel per device
// pixel from the device's origin.
//
// Load accepts uncompressed bottom-up bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel with a
// 40-byte information header. Top-down and compressed bitmaps are refused. Every refusal leaves
// its warning (captioned "エラー") in Message() for the caller to show; a file that cannot be
// opened gives 0 and no message. The previous picture is kept unless a new one has been read
// whole.
#pragma once

#include <QImage>
#include <string>

#include "Messages.h"

class CMyDC;

class CMyBitmap {
  public:
    // 1 loaded, 0 not (the old picture stays).
    int Load(const std::string& path);
    // The warning of the last Load's refusal; empty text when it had none.
    const MessageBoxRequest& Message() const { return message_; }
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
    MessageBoxRequest message_;
};
