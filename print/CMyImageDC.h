// CMyImageDC: a device context over an image it owns, for the preview's page image and for
// pictures of pages (norvela-cli render --png-dir, tests). The image starts white.
#pragma once

#include <QImage>
#include <memory>

#include "CMyDC.h"

class QPainter;

class CMyImageDC : public CMyDC {
  public:
    // An image of width x height pixels standing for a device of the given millimetres; with
    // dpi, a device of exactly that resolution.
    CMyImageDC(int width, int height, int widthMm, int heightMm, int dpi = 0);
    ~CMyImageDC() override;

    // Ends the painter (no more drawing) and hands out the image.
    const QImage& Finish();
    const QImage& image() const { return image_; }

  private:
    QImage image_;
    std::unique_ptr<QPainter> owned_;
};
