#include "CMyPdfDC.h"

#include <QPageLayout>
#include <QPageSize>

#include "CMyPdfPageBox.h"
#include "CMyPdfWideText.h"
#include "FileSystem.h"
#include "QtText.h"
#include "Sjis.h"

CMyPdfDC::CMyPdfDC(const std::string& path, double widthMm, double heightMm, int resolution)
    : CMyPagedDC("A new page cannot be started."),
      path_(path),
      buffer_(&bytes_),
      widthMm_(widthMm),
      heightMm_(heightMm) {
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(resolution);
    writer_->setPageLayout(QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                                                 QString(), QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Millimeter));
    horzRes_ = writer_->width();
    vertRes_ = writer_->height();
    horzSize_ = static_cast<int>(widthMm + 0.5);
    vertSize_ = static_cast<int>(heightMm + 0.5);
    dpiX_ = dpiY_ = writer_->resolution();
}

CMyPdfDC::~CMyPdfDC() {
    EndPainter();
    CMyPdfWideText::End(writer_.get());
}

bool CMyPdfDC::StartDoc(const std::string& name) {
    writer_->setTitle(ToQString(name));
    writer_->setCreator(QStringLiteral("Norvela"));
    CMyPdfWideText::Begin(writer_.get());
    if (!BeginPainter(*writer_)) {
        error_ = "The PDF document cannot be started.";
        return false;
    }
    return true;
}

bool CMyPdfDC::EndDoc() {
    if (!Painting()) return true;
    EndPainter();
    buffer_.close();
    std::string pdf(bytes_.constData(), static_cast<size_t>(bytes_.size()));
    CMyPdfWideText::Complete(writer_.get(), pdf);
    CMyPdfWideText::End(writer_.get());
    CMyPdfPageBox::SetExact(pdf, widthMm_, heightMm_);
    if (!WriteFileAtomic(path_, pdf)) {
        error_ = "Cannot write " + ToUtf8(path_);
        return false;
    }
    return true;
}
