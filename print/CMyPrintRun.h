// CMyPrintRun: a print run of addresses on a printer. The renderer (CPrn) knows the records of
// the run and draws any page of them on any painter; the run opens the printer (CMyPrint, the
// one owner of QPrinter and its dialogs, or the PDF file a printer setting names), takes the
// page range the dialog gives, narrows it to the caller's limit, moves every item by the
// printer's calibration, keeps a printer chosen in the dialog as the layout's printer file, and
// says how the run ended.
//
// The run reads the layout's printer file whenever the renderer makes a layout current, so a
// run must be made before the renderer's first PrepareRun and outlive its use. Both the
// renderer and the printer must outlive the run.
#pragma once

#include <functional>
#include <string>

#include "Messages.h"

class CMyPrint;
class CPrn;
class QWidget;
struct PrintOffset;

class CMyPrintRun {
  public:
    // How a run ended.
    enum Result {
        kPrinted = 0,
        kNoData = -1,      // nothing matches: "印刷データがありません。" was told
        kNotOpened = -2,   // no printer, or the user cancelled a dialog or said No to texts
                           // cut at their boxes (no message of its own)
        kNotStarted = -3,  // the document start was refused (its message was told)
        kJobFailed = -4,   // the job failed at its end (its message was told)
        kNoPages = -5,  // the range holds no page: "印刷データがありません。", no document
    };

    // notice: where the run's own messages go (a printer file that cannot be kept, a range
    // without pages).
    CMyPrintRun(CPrn& renderer, CMyPrint& printer, NoticeFn notice);
    ~CMyPrintRun();
    CMyPrintRun(const CMyPrintRun&) = delete;
    CMyPrintRun& operator=(const CMyPrintRun&) = delete;

    CPrn& Renderer() { return prn_; }
    CMyPrint& Printer() { return print_; }

    // One run from the main window: the records of condition in the order of sortKeys, in the
    // layout called name, on the printer opened as [OPT] PRINT_KIND says; the page range is the
    // dialog's. The scales are given back afterwards, whatever happened.
    int Print(QWidget* owner, const std::string& name, int kind, const std::string& condition,
              const std::string& sortKeys);
    // Prints the run the preview shows: page -1 the dialog's range, a page number that page
    // only, whatever the dialog says. The cursor comes back to where it was. 1 printed; 0 when
    // the printer could not be opened (or the dialog was closed); kNotStarted, kJobFailed or
    // kNoPages.
    int PrintFromPreview(QWidget* owner, int page);

    // Narrows every later run to pages first..last (norvela-cli --pages); 0, 0 lifts it.
    void SetPageLimit(int first, int last) {
        limitFirst_ = first;
        limitLast_ = last;
    }
    // Pages the last run drew.
    int PagesPrinted() const { return pagesPrinted_; }

    // Where a run on a printer queue moves every item (the user's calibration of that printer);
    // runs into PDF files are never moved. Unset: no offset.
    std::function<PrintOffset(const std::string& queue)> PrinterOffset;

  private:
    // Opens the printer and prints pages first..last (0: the dialog's range) of the records.
    int RunJob(QWidget* owner, int currentPage, const std::string& title, int onlyPage);
    // The printer and paper chosen in the print dialog become the layout's printer file, so
    // the next run starts from them.
    void KeepDialogPrinter();

    CPrn& prn_;
    CMyPrint& print_;
    NoticeFn notice_;
    int limitFirst_ = 0;
    int limitLast_ = 0;
    int pagesPrinted_ = 0;
};
