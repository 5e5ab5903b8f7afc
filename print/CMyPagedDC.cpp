/*
 * Keeps one QPainter running on a borrowed paged device from the start of a document to its end,
 * and counts the pages begun. BeginPainter must succeed before StartPage can.
 */
#include "CMyPagedDC.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <utility>

CMyPagedDC::CMyPagedDC(std::string newPageRefused) : newPageRefused_(std::move(newPageRefused)) {}

CMyPagedDC::~CMyPagedDC() = default;

bool CMyPagedDC::BeginPainter(QPagedPaintDevice& device) {
    owned_ = std::make_unique<QPainter>();
    if (!owned_->begin(&device)) {
        owned_.reset();
        return false;
    }
    owned_->setRenderHint(QPainter::Antialiasing);
    owned_->setRenderHint(QPainter::TextAntialiasing);
    device_ = &device;
    painter_ = owned_.get();
    pages_ = 0;
    return true;
}

bool CMyPagedDC::EndPainter() {
    // Lets a destructor call this again after the document has ended.
    if (!owned_) return true;
    const bool ok = owned_->isActive() && owned_->end();
    owned_.reset();
    // painter_ points into owned_, so it must not outlive it.
    painter_ = nullptr;
    device_ = nullptr;
    return ok;
}

bool CMyPagedDC::StartPage() {
    error_.clear();
    if (!owned_) {
        error_ = "No document has been started.";
        return false;
    }
    // The first page begins with the document.
    if (pages_ > 0 && !device_->newPage()) {
        error_ = newPageRefused_;
        return false;
    }
    // Reached only when the page exists, so a refused page is not counted.
    ++pages_;
    return true;
}

bool CMyPagedDC::EndPage() {
    return true;
}
