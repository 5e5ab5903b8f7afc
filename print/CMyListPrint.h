// CMyListPrint: the contact list (CMyListPages) printed: the main window's command on the
// printer opened as [OPT] PRINT_KIND says, and norvela-cli's list-print into a PDF file or on a
// CUPS queue.
#pragma once

#include <string>

#include "CMyListPages.h"
#include "Messages.h"

class CMyPrint;
class CMyPrinterDC;
class CMyRec;
class QWidget;

class CMyListPrint {
  public:
    // The printable area of a printer's job (the painter's origin is the paper's edge).
    static ListPageArea AreaOf(CMyPrinterDC& dc);

    // The main window's command: the printer opened in the way [OPT] PRINT_KIND says (the own
    // dialog offers only 全て; a layout's printer file is never used), the pages printed, and
    // "印刷されるデータがありませんでした。" when none was. Returns the pages printed; -1 when
    // the document failed (its message told). Messages go to tell as they arise.
    static int Print(CMyPrint& print, QWidget* owner, CMyRec& rec, const NoticeFn& tell);

    // Without windows: A4 portrait pages first..last into a PDF file (written atomically), or a
    // job on a CUPS queue. Returns the pages printed, or -1 after telling why. The document is
    // named title, "一覧印刷" when empty.
    static int PrintToPdf(const std::string& path, CMyRec& rec, int first, int last,
                          const NoticeFn& tell, const std::string& title = {});
    static int PrintToQueue(const std::string& queue, CMyRec& rec, int first, int last,
                            const NoticeFn& tell, const std::string& title = {});
};
