/*
 * Prints the contact list by three routes that all end in CMyListPages::DrawPages: the printer
 * opened through CMyPrint, a PDF file, or a named queue. Each route first fixes the printable
 * area, since the page count depends on its height, and returns before starting a document when
 * the first page lies beyond that count. The last two share RunOn, which owns the document's
 * start, end and error messages.
 */
#include "CMyListPrint.h"

#include <QPageLayout>
#include <QPrinterInfo>

#include "CMyListPages.h"
#include "CMyPdfDC.h"
#include "CMyPrint.h"
#include "CMyPrinterDC.h"
#include "CMyPrinterSettings.h"
#include "CMyRec.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

ListPageArea CMyListPrint::AreaOf(CMyPrinterDC& dc) {
    QPrinter& printer = dc.Printer();
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    const QRect paint = layout.paintRectPixels(dpi);
    const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
    ListPageArea area;
    // In full-page mode the painter starts at the paper's edge, so the margin must be added;
    // otherwise Qt already puts the origin at the printable corner.
    area.offsetX = printer.fullPage() ? paint.left() : 0;
    area.offsetY = printer.fullPage() ? paint.top() : 0;
    area.width = static_cast<int>(paintMm.width() * 100);
    area.height = static_cast<int>(paintMm.height() * 100);
    return area;
}

int CMyListPrint::Print(CMyPrint& print, QWidget* owner, CMyRec& rec, const NoticeFn& tell) {
    const std::string title = Sjis(u8"一覧印刷");
    CMyPrinterDC* dc = print.OpenPrinter(owner, -2, title, 1);
    if (dc == nullptr) return 0;
    const ListPageArea area = AreaOf(*dc);
    // A document without pages still comes out of the printer as a blank sheet.
    if (print.FirstPage() > print.LastPage() ||
        print.FirstPage() > CMyListPages::PageCount(rec.Count(), area.height)) {
        print.EndDocument();
        // Leaves the cursor at the end of the list, where drawing the pages would have left it.
        rec.GoTo(rec.Count());
        Tell(tell, WarningRequest(Sjis(u8"印刷されるデータがありませんでした。")));
        return 0;
    }
    int drawn = 0;
    bool failed = false;
    // Zero means the document did not start; then no page is drawn, yet EndDocument below is still
    // called.
    if (print.StartDocument(title) != 0) {
        drawn = CMyListPages::DrawPages(
            *dc, area, rec, print.FirstPage(), print.LastPage(), [&] { print.StartPage(); },
            [&] { print.EndPage(); });
    } else {
        failed = true;
        rec.GoTo(rec.Count());
    }
    // A job the queue refuses at its end, or a file that cannot be written, printed nothing.
    if (print.EndDocument() != 1) failed = true;
    // No message is told here, only the -1 returned.
    if (failed) return -1;
    if (drawn == 0) Tell(tell, WarningRequest(Sjis(u8"印刷されるデータがありませんでした。")));
    return drawn;
}

namespace {
int RunOn(CMyDC& dc, const ListPageArea& area, CMyRec& rec, int first, int last,
          const std::string& name, const NoticeFn& tell) {
    const std::string title = name.empty() ? Sjis(u8"一覧印刷") : name;
    // Nothing to print makes no file and no empty job.
    if (first > CMyListPages::PageCount(rec.Count(), area.height)) {
        rec.GoTo(rec.Count());
        Tell(tell, WarningRequest(Sjis(u8"印刷されるデータがありませんでした。")));
        return 0;
    }
    if (!dc.StartDoc(title)) {
        Tell(tell, {dc.error(), "StartDoc", MsgIcon::Error});
        return -1;
    }
    bool pageFailed = false;
    // The page callbacks cannot stop the drawing, so they collect failures in a flag; with |= a
    // later success does not clear it.
    const int drawn = CMyListPages::DrawPages(
        dc, area, rec, first, last, [&] { pageFailed |= !dc.StartPage(); },
        [&] { pageFailed |= !dc.EndPage(); });
    // Called even after a failed page, so the document is closed before the failure is reported.
    const bool ended = dc.EndDoc();
    if (pageFailed || !ended) {
        Tell(tell, {dc.error().empty() ? Sjis(u8"印刷に失敗しました。") : dc.error(),
                    Sjis(u8"注意"), MsgIcon::Warning});
        return -1;
    }
    if (drawn == 0) Tell(tell, WarningRequest(Sjis(u8"印刷されるデータがありませんでした。")));
    return drawn;
}
}  // namespace

int CMyListPrint::PrintToPdf(const std::string& path, CMyRec& rec, int first, int last,
                             const NoticeFn& tell, const std::string& title) {
    CMyPdfDC dc(path, 210.0, 297.0, 600);
    // The default area is the whole A4 sheet, 21000 by 29700 without offset, so a page holds 63
    // rows.
    return RunOn(dc, ListPageArea{}, rec, first, last, title, tell);
}

int CMyListPrint::PrintToQueue(const std::string& queue, CMyRec& rec, int first, int last,
                               const NoticeFn& tell, const std::string& title) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(queue));
    if (info.isNull()) {
        Tell(tell, WarningRequest(Sjis(u8"プリンタが見つかりません。") + "\n" + queue));
        return -1;
    }
    // Serves only as the source of the settings; the job itself runs on dc.
    QPrinter printer(info, QPrinter::HighResolution);
    CMyPrinterDC dc;
    // Has to succeed before AreaOf reads the resolution and page layout from dc's printer.
    if (!dc.Setup(CMyPrinterSettings::FromPrinter(printer))) {
        Tell(tell, WarningRequest(Sjis(u8"プリンタが見つかりません。") + "\n" + queue));
        return -1;
    }
    return RunOn(dc, AreaOf(dc), rec, first, last, title, tell);
}
