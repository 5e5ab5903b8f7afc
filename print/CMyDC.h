// CMyDC: a device context — the painter that items draw on, with what the renderer needs to know
// about the device: its size in pixels and millimetres and its physical offsets (the unprintable
// margin between the paper's edge and the painter's origin, 0 when the origin is the edge).
//
// This base class borrows a painter that someone else owns (a window's, a test's). The
// printer's context (CMyPrinterDC) and the image context (CMyImageDC) own their device and
// painter. Coordinates are device pixels with the origin at the top-left of what the painter
// covers.
#pragma once

#include <string>

class QPainter;

class CMyDC {
  public:
    CMyDC() = default;
    // horzSize and vertSize are millimetres (0 is taken as 1 by whoever divides by them).
    CMyDC(QPainter* painter, int horzRes, int vertRes, int horzSize, int vertSize,
          int physicalOffsetX = 0, int physicalOffsetY = 0);
    virtual ~CMyDC();
    CMyDC(const CMyDC&) = delete;
    CMyDC& operator=(const CMyDC&) = delete;

    // The painter to draw with; null while no document is started on a printer.
    QPainter* Painter() const { return painter_; }
    int HorzRes() const { return horzRes_; }
    int VertRes() const { return vertRes_; }
    int HorzSize() const { return horzSize_; }
    int VertSize() const { return vertSize_; }
    int PhysicalOffsetX() const { return physicalOffsetX_; }
    // Device pixels per 1/100 mm: the resolution's own figure where the device knows it (a
    // printer, a PDF, a picture of a given dpi); otherwise the pixels over the whole
    // millimetres of the device, as a Windows context gives them.
    double ScaleX() const;
    double ScaleY() const;
    int PhysicalOffsetY() const { return physicalOffsetY_; }

    // Document and page calls; a borrowed painter has nothing to start and always succeeds.
    // On failure error() holds the system's reason.
    virtual bool StartDoc(const std::string& name);
    virtual bool StartPage();
    virtual bool EndPage();
    virtual bool EndDoc();
    const std::string& error() const { return error_; }

  protected:
    QPainter* painter_ = nullptr;
    int horzRes_ = 0;
    int vertRes_ = 0;
    int horzSize_ = 0;
    int vertSize_ = 0;
    int physicalOffsetX_ = 0;
    int physicalOffsetY_ = 0;
    double dpiX_ = 0;  // 0: not known
    double dpiY_ = 0;
    std::string error_;
};
