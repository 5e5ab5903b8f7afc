/*
 * Connects the paged painter to a PDF held in memory: the constructor takes the device measures
 * from the writer, StartDoc opens the target and starts painting, and EndDoc finishes the bytes
 * and writes them.
 */
#include "CMyPdfDC.h"

#include <QPageLayout>
#include <QPageSize>

#include "CMyPdfDocument.h"
#include "QtText.h"
#include "Sjis.h"

CMyPdfDC::CMyPdfDC(const std::string& path, double widthMm, double heightMm, int resolution)
    : CMyPagedDC("A new page cannot be started."),
      path_(path),
      document_(std::make_unique<CMyPdfDocument>(
          QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                                QPageSize::ExactMatch),
                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter),
          resolution)),
      widthMm_(widthMm),
      heightMm_(heightMm) {
    const QPdfWriter& writer = *document_->Writer();
    horzRes_ = writer.width();
    vertRes_ = writer.height();
    // Rounds to whole millimetres, so 148.5 is reported as 149; the exact sizes are kept for
    // Finish.
    horzSize_ = static_cast<int>(widthMm + 0.5);
    vertSize_ = static_cast<int>(heightMm + 0.5);
    dpiX_ = dpiY_ = writer.resolution();
}

CMyPdfDC::~CMyPdfDC() {
    // Must happen here: document_, which owns the writer being painted on, is destroyed before the
    // base class.
    EndPainter();
}

bool CMyPdfDC::StartDoc(const std::string& name) {
    // Opened first, so an unwritable target is reported before anything is drawn.
    if (!document_->Open(path_, error_)) return false;
    QPdfWriter& writer = *document_->Writer();
    writer.setTitle(ToQString(name));
    writer.setCreator(QStringLiteral("Norvela"));
    if (!BeginPainter(writer)) {
        error_ = "The PDF document cannot be started.";
        return false;
    }
    return true;
}

bool CMyPdfDC::EndDoc() {
    if (!Painting()) return true;
    // Finish takes the buffer as it stands, so the painter has to end first.
    EndPainter();
    std::string pdf;
    if (!document_->Finish(widthMm_, heightMm_, pdf) || !document_->Write(pdf)) {
        error_ = "Cannot write " + ToUtf8(path_);
        return false;
    }
    return true;
}
