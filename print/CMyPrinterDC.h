// CMyPrinterDC: the device context of a print job — a QPrinter (a CUPS queue, or a PDF file)
// and the QPainter that draws on it.
//
// The printer is in full-page mode: the painter's origin is the paper's edge and the physical
// offsets are 0, so items are placed from the paper's edge as the layouts expect. In the other
// mode (tests of the margin rule) the physical offsets are the printable area's corner.
// The painter starts with StartDoc and ends with EndDoc, which hands the job to CUPS.
#pragma once

#include <QPrinter>
#include <memory>

#include "CMyDC.h"
#include "CMyPrinterSettings.h"

class QPainter;

class CMyPrinterDC : public CMyDC {
  public:
    CMyPrinterDC();
    ~CMyPrinterDC() override;

    // Sets the printer up from settings; false when they name no printer.
    bool Setup(const CMyPrinterSettings& settings);
    QPrinter& Printer() { return printer_; }

    bool StartDoc(const std::string& name) override;
    bool StartPage() override;
    bool EndPage() override;
    bool EndDoc() override;

  private:
    void TakeDeviceCaps();

    QPrinter printer_{QPrinter::HighResolution};
    std::unique_ptr<QPainter> owned_;
    int pages_ = 0;
};
