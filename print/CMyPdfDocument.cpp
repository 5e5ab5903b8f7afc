/*
 * Carries a PDF from the drawing engine to its target file. The bytes come from the in-memory
 * buffer or from a drawn file read back, Finish completes them, and Write commits them. Open must
 * have succeeded before Write, and the painter must have ended before Finish.
 */
#include "CMyPdfDocument.h"

#include <malloc.h>

#include <QPageLayout>
#include <cerrno>
#include <cstring>
#include <utility>

#include "CMyPdfPageBox.h"
#include "CMyPdfWideText.h"
#include "Sjis.h"

CMyPdfDocument::CMyPdfDocument(const QPageLayout& layout, int resolution) : buffer_(&bytes_) {
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(resolution);
    writer_->setPageLayout(layout);
    device_ = writer_.get();
    CMyPdfWideText::Begin(device_);
}

CMyPdfDocument::CMyPdfDocument(const QPaintDevice* device, std::string drawnFile)
    : device_(device), drawnFile_(std::move(drawnFile)) {
    CMyPdfWideText::Begin(device_);
}

CMyPdfDocument::~CMyPdfDocument() {
    // Needed for a document dropped without Finish, as Begin was called in both constructors.
    CMyPdfWideText::End(device_);
    if (!drawnFile_.empty()) Fs().Remove(drawnFile_);
}

bool CMyPdfDocument::Open(const std::string& path, std::string& error) {
    file_ = std::make_unique<AtomicFile>(path, AtomicFile::Lasting::kOldOrNew);
    // Cleared so that an older error is not reported as the reason for this one.
    errno = 0;
    if (file_->Open()) return true;
    // Saved before reset, whose clean-up may change errno.
    const int reason = errno;
    file_.reset();
    error = "Cannot write " + ToUtf8(path);
    if (reason != 0) error += std::string(": ") + std::strerror(reason);
    return false;
}

bool CMyPdfDocument::Finish(double widthMm, double heightMm, std::string& pdf) {
    if (writer_) {
        buffer_.close();
        pdf.assign(bytes_.constData(), static_cast<size_t>(bytes_.size()));
        // Frees the buffer once copied, so a large PDF is not held twice.
        bytes_ = QByteArray();
    } else if (!ReadWholeFile(drawnFile_, pdf)) {
        return false;
    }
    // Complete must come before End, while the device is still registered.
    CMyPdfWideText::Complete(device_, pdf);
    CMyPdfWideText::End(device_);
    CMyPdfPageBox::SetExact(pdf, widthMm, heightMm);
    return true;
}

bool CMyPdfDocument::Write(std::string_view pdf) {
    if (!file_) return false;
    const bool written = file_->Write(pdf) && file_->Commit();
    // Released on success and failure alike, so another Write needs a new Open.
    file_.reset();
    return written;
}

bool CMyPdfDocument::WriteJobFile(const std::string& path, std::string_view pdf) {
    const std::unique_ptr<IFile> file = Fs().Create(path);
    if (!file) return false;
    const bool written = file->Write(pdf.data(), pdf.size());
    // Close stands first so that it runs even after a failed write.
    return file->Close() && written;
}

void CMyPdfDocument::KeepPageBuffers() {
    // The largest block the library would slide its threshold to by itself (32 MB), and twice
    // that as the freed top it keeps, as it would set them after freeing such a block.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}
