/*
 * Holds a borrowed painter and the device's metrics, reports success for every document and page
 * call, and turns the metrics into pixels per 1/100 mm.
 */
#include "CMyDC.h"

CMyDC::CMyDC(QPainter* painter, int horzRes, int vertRes, int horzSize, int vertSize,
             int physicalOffsetX, int physicalOffsetY)
    : painter_(painter),
      horzRes_(horzRes),
      vertRes_(vertRes),
      horzSize_(horzSize),
      vertSize_(vertSize),
      physicalOffsetX_(physicalOffsetX),
      physicalOffsetY_(physicalOffsetY) {}

CMyDC::~CMyDC() = default;

bool CMyDC::StartDoc(const std::string&) {
    return true;
}
bool CMyDC::StartPage() {
    return true;
}
bool CMyDC::EndPage() {
    return true;
}
bool CMyDC::EndDoc() {
    return true;
}

double CMyDC::ScaleX() const {
    // An inch is 2540 hundredths of a millimetre, so 254 dpi gives 0.1; without a dpi, 2100 pixels
    // over 210 mm also give 0.1.
    if (dpiX_ > 0) return dpiX_ / 2540.0;
    return horzRes_ / ((horzSize_ == 0 ? 1 : horzSize_) * 100.0);
}

double CMyDC::ScaleY() const {
    if (dpiY_ > 0) return dpiY_ / 2540.0;
    return vertRes_ / ((vertSize_ == 0 ? 1 : vertSize_) * 100.0);
}
