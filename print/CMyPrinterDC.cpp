#include "CMyPrinterDC.h"

#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>

#include "CMyPdfDocument.h"
#include "CMyQueuePaper.h"
#include "FileSystem.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// Qt's private print-engine key for the CUPS options of a job (QCUPSSupport::PPK_CupsOptions).
const QPrintEngine::PrintEnginePropertyKey kCupsOptions =
    QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The paper a job asks the queue for: the queue's own paper of the page's size, by the name
// of its list, or where it lists none of that size the size itself ("Custom.100x148mm") —
// never a name the queue does not know, which it would answer with its default paper.
struct QueueMedia {
    QPageSize paper;
    QString option;
};

QueueMedia MediaFor(const QString& queue, const QPageSize& page) {
    const QSizeF mm = page.size(QPageSize::Millimeter);
    QueueMedia m;
    m.paper = CMyQueuePaper::ForSize(queue, mm.width(), mm.height());
    const QList<QPageSize> listed = QPrinterInfo::printerInfo(queue).supportedPageSizes();
    const bool known = std::any_of(listed.begin(), listed.end(),
                                   [&](const QPageSize& p) { return p.key() == m.paper.key(); });
    if (known) {
        m.option = m.paper.key();
    } else {
        m.paper = QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        m.option =
            QStringLiteral("Custom.%1x%2mm").arg(mm.width(), 0, 'f', 2).arg(mm.height(), 0, 'f', 2);
    }
    return m;
}

// The options Qt's own CUPS engine gives a job, in its order, then the queue's own options.
QStringList JobOptions(QPrinter& printer, const QString& media) {
    QStringList o;
    const QPageLayout layout = printer.pageLayout();
    o << QStringLiteral("media") << media;
    const int copies = printer.copyCount();
    if (copies > 1) o << QStringLiteral("copies") << QString::number(copies);
    if (copies > 1 && printer.collateCopies())
        o << QStringLiteral("Collate") << QStringLiteral("True");
    switch (printer.duplex()) {
        case QPrinter::DuplexLongSide:
            o << QStringLiteral("sides") << QStringLiteral("two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            o << QStringLiteral("sides") << QStringLiteral("two-sided-short-edge");
            break;
        case QPrinter::DuplexNone:
            o << QStringLiteral("sides") << QStringLiteral("one-sided");
            break;
        default:
            break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        o << QStringLiteral("landscape") << QString();
    if (printer.printEngine() != nullptr) {
        const QStringList extra = printer.printEngine()->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < extra.size(); i += 2) {
            // The program draws only the pages of the range chosen; CUPS must not cut again.
            if (extra[i] == QStringLiteral("page-ranges")) continue;
            o << extra[i] << extra[i + 1];
        }
    }
    return o;
}

}  // namespace

CMyPrinterDC::CMyPrinterDC() : CMyPagedDC("The printer refused a new page.") {
    printer_.setFullPage(true);
    TakeDeviceCaps();
}

CMyPrinterDC::~CMyPrinterDC() {
    // A job left open is not sent half-done, nor is its file written.
    if (Painting() && (!document_ || document_->Writer() == nullptr)) printer_.abort();
    EndPainter();
    document_.reset();
    if (!spoolFile_.isEmpty()) QFile::remove(spoolFile_);
}

std::string CMyPrinterDC::Queue() const {
    std::string queue;
    if (!queue_.isEmpty()) {
        FromQString(queue_, queue);
    } else if (printer_.outputFormat() == QPrinter::NativeFormat) {
        FromQString(printer_.printerName(), queue);
    }
    return queue;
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
    dpiX_ = dpiY_ = dpi;
    horzSize_ = static_cast<int>(mm.width() + 0.5);
    vertSize_ = static_cast<int>(mm.height() + 0.5);
}

bool CMyPrinterDC::StartDoc(const std::string& name) {
    error_.clear();
    printer_.setDocName(ToQString(name));
    title_ = name;
    if (printer_.outputFormat() == QPrinter::NativeFormat && queue_.isEmpty()) {
        // The job is drawn into a file of its own, so that EndDoc hands it to CUPS itself and
        // hears whether CUPS took it (Qt's engine drops that answer).
        QTemporaryFile spool(QDir::tempPath() + QStringLiteral("/norvela-job-XXXXXX.pdf"));
        spool.setAutoRemove(false);
        if (!spool.open()) {
            FromQString(spool.errorString(), error_);
            return false;
        }
        spoolFile_ = spool.fileName();
        spool.close();
        queue_ = printer_.printerName();
        // The page is drawn on the queue's own measure of its paper (a PPD rounds sizes to
        // whole points): on any other size CUPS would scale the page to fit.
        QPageLayout layout = printer_.pageLayout();
        const QueueMedia media = MediaFor(queue_, layout.pageSize());
        layout.setPageSize(media.paper);
        cupsOptions_ = JobOptions(printer_, media.option);
        const int resolution = printer_.resolution();
        const QPrinter::ColorMode color = printer_.colorMode();
        printer_.setOutputFormat(QPrinter::PdfFormat);
        printer_.setOutputFileName(spoolFile_);
        printer_.setFullPage(true);
        printer_.setPageLayout(layout);
        printer_.setResolution(resolution);
        printer_.setColorMode(color);
        printer_.setCopyCount(1);  // CUPS makes the copies
    }
    TakeDeviceCaps();
    QPagedPaintDevice* device = &printer_;
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        device = StartPdf();
        if (device == nullptr) {
            if (!queue_.isEmpty()) RestoreQueue();
            return false;
        }
    }
    if (!BeginPainter(*device)) {
        EndPdf();
        if (!queue_.isEmpty()) {
            FromQString(QStringLiteral("The printer %1 cannot start a job.").arg(queue_), error_);
            RestoreQueue();
        } else if (printer_.outputFormat() == QPrinter::PdfFormat) {
            FromQString(QStringLiteral("The PDF cannot be started: ") + printer_.outputFileName(),
                        error_);
        } else {
            FromQString(
                QStringLiteral("The printer %1 cannot start a job.").arg(printer_.printerName()),
                error_);
        }
        return false;
    }
    return true;
}

QPagedPaintDevice* CMyPrinterDC::StartPdf() {
    // The page box: a landscape page's paper is the portrait size turned.
    const QPageLayout layout = printer_.pageLayout();
    paperMm_ = layout.pageSize().size(QPageSize::Millimeter);
    if (layout.orientation() == QPageLayout::Landscape) paperMm_.transpose();
    QPagedPaintDevice* device = &printer_;
    if (printer_.colorMode() != QPrinter::GrayScale) {
        document_ = std::make_unique<CMyPdfDocument>(layout, printer_.resolution());
        QPdfWriter& writer = *document_->Writer();
        writer.setTitle(printer_.docName());
        writer.setCreator(printer_.creator());
        writer.setPdfVersion(printer_.pdfVersion());
        device = &writer;
    } else {
        // Only the printer's own engine draws grey: it draws into a private file, read back
        // when the document ends.
        QTemporaryFile drawn(QDir::tempPath() + QStringLiteral("/norvela-pdf-XXXXXX.pdf"));
        drawn.setAutoRemove(false);
        std::string drawnPath;
        if (!drawn.open() || !FromQStringPlain(drawn.fileName(), drawnPath)) {
            FromQString(drawn.errorString(), error_);
            drawn.remove();
            return nullptr;
        }
        drawn.close();
        document_ = std::make_unique<CMyPdfDocument>(&printer_, drawnPath);
        target_ = printer_.outputFileName();
        printer_.setOutputFileName(drawn.fileName());
    }
    if (!queue_.isEmpty()) return device;  // the job's file is the program's own
    // The user's file is opened beside it now, so that a folder that cannot take it is told
    // before the first page.
    std::string path;
    if (!FromQStringPlain(target_.isEmpty() ? printer_.outputFileName() : target_, path)) {
        error_ = "The PDF file's name cannot be written on this system.";
    } else if (document_->Open(path, error_)) {
        return device;
    }
    EndPdf();
    return nullptr;
}

bool CMyPrinterDC::FinishPdf() {
    std::string pdf;
    bool ok = document_->Finish(paperMm_.width(), paperMm_.height(), pdf);
    if (ok && queue_.isEmpty()) {
        ok = document_->Write(pdf);
    } else if (ok) {
        std::string spool;
        ok = FromQStringPlain(spoolFile_, spool) && CMyPdfDocument::WriteJobFile(spool, pdf);
    }
    EndPdf();
    return ok;
}

void CMyPrinterDC::EndPdf() {
    document_.reset();
    if (!target_.isEmpty()) printer_.setOutputFileName(target_);
    target_.clear();
}

bool CMyPrinterDC::EndDoc() {
    if (!Painting()) return true;
    error_.clear();
    bool ok = EndPainter();
    if (document_) ok = ok && FinishPdf();
    EndPdf();
    if (queue_.isEmpty()) {
        if (!ok) FromQString(QStringLiteral("Cannot write ") + printer_.outputFileName(), error_);
        return ok;
    }
    bool sent = false;
    if (!ok) {
        error_ = "The print job could not be prepared.";
    } else {
        cups_option_t* options = nullptr;
        int count = 0;
        for (qsizetype i = 0; i + 1 < cupsOptions_.size(); i += 2)
            count = cupsAddOption(cupsOptions_[i].toUtf8().constData(),
                                  cupsOptions_[i + 1].toUtf8().constData(), count, &options);
        // A queue instance ("queue/instance") prints on its queue.
        const QByteArray queue = queue_.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray title = ToQString(title_).toUtf8();
        const int job = cupsPrintFile(queue.constData(), QFile::encodeName(spoolFile_).constData(),
                                      title.constData(), count, options);
        cupsFreeOptions(count, options);
        sent = job != 0;
        if (!sent) {
            const char* reason = cupsLastErrorString();
            FromQString(QString::fromUtf8(reason != nullptr ? reason : "CUPS refused the job") +
                            QStringLiteral(" (") + queue_ + QStringLiteral(")"),
                        error_);
        }
    }
    RestoreQueue();
    return sent;
}

void CMyPrinterDC::RestoreQueue() {
    QFile::remove(spoolFile_);
    spoolFile_.clear();
    const QPageLayout layout = printer_.pageLayout();
    const int resolution = printer_.resolution();
    printer_.setOutputFileName(QString());
    printer_.setOutputFormat(QPrinter::NativeFormat);
    printer_.setPrinterName(queue_);
    printer_.setFullPage(true);
    printer_.setPageLayout(layout);
    printer_.setResolution(resolution);
    queue_.clear();
}
