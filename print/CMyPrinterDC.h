// CMyPrinterDC: the device context of a print job — a QPrinter (a CUPS queue, or a PDF file)
// and the QPainter that draws on it.
//
// The printer is in full-page mode: the painter's origin is the paper's edge and the physical
// offsets are 0, so items are placed from the paper's edge as the layouts expect. In the other
// mode (tests of the margin rule) the physical offsets are the printable area's corner.
// The painter starts with StartDoc and ends with EndDoc, which hands the job to CUPS.
//
// A job for a queue is drawn into a PDF file of its own and submitted to CUPS by EndDoc, which
// checks CUPS' answer: a queue that refuses the job (stopped, not accepting, gone) makes EndDoc
// fail with CUPS' reason in error(), never pass as printed. A job not ended is never sent.
#pragma once

#include <QPrinter>
#include <QString>
#include <QStringList>
#include <memory>

#include "CMyPagedDC.h"
#include "CMyPrinterSettings.h"

class QPainter;

class CMyPrinterDC : public CMyPagedDC {
  public:
    CMyPrinterDC();
    ~CMyPrinterDC() override;

    // Sets the printer up from settings; false when they name no printer.
    bool Setup(const CMyPrinterSettings& settings);
    QPrinter& Printer() { return printer_; }
    // The CUPS queue the job goes to; "" when it goes to a PDF file.
    std::string Queue() const;

    bool StartDoc(const std::string& name) override;
    bool EndDoc() override;

  private:
    void TakeDeviceCaps();
    // Back from the spool file to the queue after a job.
    void RestoreQueue();

    QPrinter printer_{QPrinter::HighResolution};
    // Set while a job for a queue is being drawn into spoolFile_.
    QString queue_;
    QString spoolFile_;
    QStringList cupsOptions_;  // name, value, name, value …
    std::string title_;
};
