/*
 * Prepares a printer for a full-page portrait postcard, hands its settings to a device context and
 * prints one page between StartDoc and EndDoc. Setup, start and end are checked in turn, and the
 * first that fails sends a warning through tell and ends with 0.
 */
#include "CMyCalibrationPrint.h"

#include <QPageSize>
#include <QPrinter>
#include <cstdio>

#include "CMyPrintCalibration.h"
#include "CMyPrinterDC.h"
#include "CMyPrinterSettings.h"
#include "Clock.h"
#include "QtText.h"
#include "Sjis.h"

int CMyCalibrationPrint::Print(const std::string& queue, const NoticeFn& tell) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(ToQString(queue));
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::Postcard));
    printer.setPageOrientation(QPageLayout::Portrait);
    CMyPrinterDC dc;
    const std::string failed = Sjis(u8"印刷に失敗しました。");
    // QPrinter takes an empty printer name as a request for PDF output, so an empty queue is
    // refused before any document starts.
    if (queue.empty() || !dc.Setup(CMyPrinterSettings::FromPrinter(printer))) {
        Tell(tell, WarningRequest(failed + "\n" + queue));
        return 0;
    }
    const LocalDateTime now = Now();
    char date[32];
    std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute);
    if (!dc.StartDoc(Sjis(u8"印刷位置の調整")) || !dc.StartPage()) {
        Tell(tell, WarningRequest(failed + "\n" + dc.error()));
        return 0;
    }
    CMyPrintCalibration::DrawPage(dc, 100, 148, queue, date);
    if (!dc.EndDoc()) {
        Tell(tell, WarningRequest(failed + "\n" + dc.error()));
        return 0;
    }
    return 1;
}
