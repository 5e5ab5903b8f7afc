/*
 * Creates a white image of at least 1 x 1 pixel, opens an antialiased painter on it and, once that
 * painter is ended, hands the image out.
 */
#include "CMyImageDC.h"

#include <QPainter>

CMyImageDC::CMyImageDC(int width, int height, int widthMm, int heightMm, int dpi)
    : image_(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    owned_ = std::make_unique<QPainter>(&image_);
    owned_->setRenderHint(QPainter::Antialiasing);
    owned_->setRenderHint(QPainter::TextAntialiasing);
    painter_ = owned_.get();
    horzRes_ = image_.width();
    vertRes_ = image_.height();
    horzSize_ = widthMm;
    vertSize_ = heightMm;
    dpiX_ = dpiY_ = dpi > 0 ? dpi : 0;
}

CMyImageDC::~CMyImageDC() {
    painter_ = nullptr;
    // A QPainter has to end before the image it draws on is destroyed.
    owned_.reset();
}

const QImage& CMyImageDC::Finish() {
    if (owned_) {
        owned_->end();
        owned_.reset();
        painter_ = nullptr;
    }
    return image_;
}
