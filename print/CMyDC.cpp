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
