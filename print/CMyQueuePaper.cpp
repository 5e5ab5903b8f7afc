/*
 * Picks a queue's paper by comparing sizes in millimetres, upright first and then turned, and
 * otherwise builds a custom size.
 */
#include "CMyQueuePaper.h"

#include <QPrinterInfo>
#include <cmath>

namespace {

bool Near(double a, double b) {
    return std::abs(a - b) <= CMyQueuePaper::kToleranceMm;
}

}  // namespace

QPageSize CMyQueuePaper::ForSize(const QString& queue, double widthMm, double heightMm,
                                 bool* turned) {
    if (turned != nullptr) *turned = false;
    if (!queue.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
        const QList<QPageSize> papers =
            info.isNull() ? QList<QPageSize>() : info.supportedPageSizes();
        for (const QPageSize& paper : papers) {
            const QSizeF mm = paper.size(QPageSize::Millimeter);
            if (Near(mm.width(), widthMm) && Near(mm.height(), heightMm)) return paper;
        }
        // A second pass, so an upright paper later in the list beats a turned one earlier; 148 x
        // 100 finds a 100 x 148 paper here.
        for (const QPageSize& paper : papers) {
            const QSizeF mm = paper.size(QPageSize::Millimeter);
            if (Near(mm.width(), heightMm) && Near(mm.height(), widthMm)) {
                if (turned != nullptr) *turned = true;
                return paper;
            }
        }
    }
    // ExactMatch keeps a nearly standard size from snapping to the standard one.
    return QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}
