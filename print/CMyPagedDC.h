// CMyPagedDC: a device context that owns its painter on a paged device — a PDF writer, a
// printer. The painter begins with the document, each page after the first is a new page of the
// device, and the painter ends with the document.
//
// The device belongs to the derived context, which therefore ends the painter in its own
// destructor (EndPainter), while the device is still there.
#pragma once

#include <memory>
#include <string>

#include "CMyDC.h"

class QPagedPaintDevice;
class QPainter;

class CMyPagedDC : public CMyDC {
  public:
    ~CMyPagedDC() override;

    // False (error() says why) before the document is started, or when the device refuses
    // the new page.
    bool StartPage() override;
    bool EndPage() override;

  protected:
    // newPageRefused: error() when the device refuses a new page.
    explicit CMyPagedDC(std::string newPageRefused);

    // Begins the painter on device, with smooth lines and text; false when the device refuses
    // (error() is left to the caller, who knows why).
    bool BeginPainter(QPagedPaintDevice& device);
    // Ends the painter, if one is painting: false when the device could not finish the pages.
    bool EndPainter();
    bool Painting() const { return owned_ != nullptr; }

  private:
    QPagedPaintDevice* device_ = nullptr;
    std::unique_ptr<QPainter> owned_;
    std::string newPageRefused_;
    int pages_ = 0;
};
