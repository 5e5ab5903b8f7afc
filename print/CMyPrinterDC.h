// CMyPrinterDC: the device context of a print job — a QPrinter (a CUPS queue, or a PDF file)
// and the QPainter that draws on it.
//
// The printer is in full-page mode: the painter's origin is the paper's edge and the physical
// offsets are 0, so items are placed from the paper's edge as the layouts expect. In the other
// mode (tests of the margin rule) the physical offsets are the printable area's corner.
// The painter starts with StartDoc and ends with EndDoc, which hands the job to CUPS.
//
// A PDF is drawn and written out by a CMyPdfDocument: a PDF file is put in place of the file
// only when the document ends, whole, and a failed or abandoned job leaves the earlier file.
//
// A job for a queue is drawn into a PDF file of its own and submitted to CUPS by EndDoc, which
// checks CUPS' answer: a queue that refuses the job (stopped, not accepting, gone) makes EndDoc
// fail with CUPS' reason in error(), never pass as printed. A job not ended is never sent.
#pragma once

#include <QPrinter>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

#include "CMyPagedDC.h"
#include "CMyPrinterSettings.h"

class CMyPdfDocument;
class QPagedPaintDevice;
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
    // The device a PDF job (a file, or a queue's job file) is drawn on: the document's writer,
    // or the printer drawing into a private file; null (error_ says why) when it cannot start.
    QPagedPaintDevice* StartPdf();
    // Writes the document out; false when it could not be.
    bool FinishPdf();
    // Drops the document and gives the printer its file back.
    void EndPdf();
    // Back from the spool file to the queue after a job.
    void RestoreQueue();

    QPrinter printer_{QPrinter::HighResolution};
    // Set while a job for a queue is being drawn into spoolFile_.
    QString queue_;
    QString spoolFile_;
    QStringList cupsOptions_;  // name, value, name, value …
    std::string title_;
    std::unique_ptr<CMyPdfDocument> document_;
    QSizeF paperMm_;
    // The printer's own file while it draws into a private one.
    QString target_;
};
