// CMyQueuePaper: the paper a printer queue offers for a page size. A layout names its paper by
// width and height (1/100 mm), a queue by the names of its own list (PPD or IPP media: "A4",
// "Postcard", "jpn_hagaki_100x148mm", "EnvChou3" …); a job that asks for the queue's own name
// gets that paper, where a name the queue does not list falls back to its default (often A4).
//
// ForSize is the one place that matches the two, for print runs and the dialogs alike.
#pragma once

#include <QPageSize>
#include <QString>

class CMyQueuePaper {
  public:
    // Two papers are the same size within this many millimetres, as the queues round them.
    static constexpr double kToleranceMm = 1.0;

    // The queue's paper of widthMm x heightMm: one of its list standing the same way, else one
    // standing the other way (turned is then set, the page is to be printed landscape); when the
    // queue lists neither, or queue is "" (a file), a size of exactly that. turned may be null.
    static QPageSize ForSize(const QString& queue, double widthMm, double heightMm,
                             bool* turned = nullptr);
};
