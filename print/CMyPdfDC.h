// CMyPdfDC: a device context that draws pages of one size into a PDF document in memory and
// puts it in place of its file when the document ends (CMyPdfDocument): a failed run never
// leaves half a PDF, nor destroys the earlier one. Text stays text (searchable); fonts are
// embedded. The origin is the paper's edge; the page box is the paper's exact size.
#pragma once

#include <memory>
#include <string>

#include "CMyPagedDC.h"

class CMyPdfDocument;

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
    std::unique_ptr<CMyPdfDocument> document_;
    double widthMm_ = 0;
    double heightMm_ = 0;
};
