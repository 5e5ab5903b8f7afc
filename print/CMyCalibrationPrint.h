// CMyCalibrationPrint: the calibration page (CMyPrintCalibration::DrawPage) of a postcard
// (100 x 148 mm) printed on a queue as it feeds, never moved by an offset, so the user can read
// off how far that printer misses.
#pragma once

#include <string>

#include "Messages.h"

class CMyCalibrationPrint {
  public:
    // 1 printed; 0 after telling why not ("印刷に失敗しました。", the queue or the printer's
    // reason, caption "注意").
    static int Print(const std::string& queue, const NoticeFn& tell);
};
