// CMyPdfDC: a device context that draws pages into a PDF document in memory and writes it
// through the file layer when the document ends, replacing the file atomically: a failed run
// never leaves half a PDF, nor destroys the earlier one. Text stays text (searchable); fonts
// are embedded. The origin is the paper's edge; the page box is the paper's exact size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPdfWriter>
#include <memory>
#include <string>

#include "CMyPagedDC.h"

class CMyPdfDC : public CMyPagedDC {
  public:
    // Pages of widthMm x heightMm at resolution dpi, for the file at path (Shift-JIS).
    CMyPdfDC(const std::string& path, double widthMm, double heightMm, int resolution = 1200);
    ~CMyPdfDC() override;

    bool StartDoc(const std::string& name) override;
    // Ends the document and writes the file; false (error() says why) when it cannot be written.
    bool EndDoc() override;

  private:
    std::string path_;
    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    double widthMm_ = 0;
    double heightMm_ = 0;
};
