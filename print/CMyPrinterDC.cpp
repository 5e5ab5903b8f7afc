#include "CMyPrinterDC.h"

#include <QFile>
#include <QPainter>
#include <QPrinterInfo>

#include "QtText.h"
#include "Sjis.h"

CMyPrinterDC::CMyPrinterDC() {
    printer_.setFullPage(true);
    TakeDeviceCaps();
}

CMyPrinterDC::~CMyPrinterDC() {
    if (owned_ && owned_->isActive()) {
        // A job left open is not sent half-done.
        printer_.abort();
        owned_->end();
    }
    painter_ = nullptr;
}

bool CMyPrinterDC::Setup(const CMyPrinterSettings& settings) {
    if (!settings.ApplyTo(printer_)) return false;
    if (printer_.outputFormat() == QPrinter::NativeFormat &&
        QPrinterInfo::printerInfo(printer_.printerName()).isNull())
        return false;
    TakeDeviceCaps();
    return true;
}

void CMyPrinterDC::TakeDeviceCaps() {
    const QPageLayout layout = printer_.pageLayout();
    const int dpi = printer_.resolution();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
    if (printer_.fullPage()) {
        horzRes_ = full.width();
        vertRes_ = full.height();
        physicalOffsetX_ = physicalOffsetY_ = 0;
    } else {
        // As a Windows printer context: the origin is the printable area's corner.
        horzRes_ = full.width();
        vertRes_ = full.height();
        physicalOffsetX_ = paint.left();
        physicalOffsetY_ = paint.top();
    }
    horzSize_ = static_cast<int>(mm.width() + 0.5);
    vertSize_ = static_cast<int>(mm.height() + 0.5);
}

bool CMyPrinterDC::StartDoc(const std::string& name) {
    error_.clear();
    printer_.setDocName(ToQString(name));
    TakeDeviceCaps();
    owned_ = std::make_unique<QPainter>();
    if (!owned_->begin(&printer_)) {
        owned_.reset();
        if (printer_.outputFormat() == QPrinter::PdfFormat) {
            QFile probe(printer_.outputFileName());
            probe.open(QIODevice::WriteOnly);
            FromQString(probe.errorString() + QStringLiteral(": ") + printer_.outputFileName(),
                        error_);
        } else {
            FromQString(
                QStringLiteral("The printer %1 cannot start a job.").arg(printer_.printerName()),
                error_);
        }
        return false;
    }
    owned_->setRenderHint(QPainter::Antialiasing);
    owned_->setRenderHint(QPainter::TextAntialiasing);
    painter_ = owned_.get();
    pages_ = 0;
    return true;
}

bool CMyPrinterDC::StartPage() {
    error_.clear();
    if (!owned_) {
        error_ = "No document has been started.";
        return false;
    }
    // The first page begins with the document.
    if (pages_ > 0 && !printer_.newPage()) {
        error_ = "The printer refused a new page.";
        return false;
    }
    ++pages_;
    return true;
}

bool CMyPrinterDC::EndPage() {
    return true;
}

bool CMyPrinterDC::EndDoc() {
    if (!owned_) return true;
    const bool ok = owned_->end();
    owned_.reset();
    painter_ = nullptr;
    return ok;
}
