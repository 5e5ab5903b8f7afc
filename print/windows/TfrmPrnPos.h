// TfrmPrnPos: "印刷位置の調整" — chooses a printer, prints its calibration page and takes the
// offset the user reads off it (horizontal and vertical, −5.0 … +5.0 mm in steps of 0.1 mm),
// stored for that printer in the user's settings (CMyPrintCalibration). Address print runs on
// that printer then move every item by it.
//
// Result (exec): 1 when an offset was stored.
#pragma once

#include <QDialog>

#include "CMyPrintCalibration.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

class TfrmPrnPos : public QDialog {
  public:
    TfrmPrnPos(CMyPrintCalibration& calibration, QWidget* parent = nullptr);

    QComboBox* cbo_Printer = nullptr;
    QPushButton* cmd_PrintPage = nullptr;
    QDoubleSpinBox* txt_X = nullptr;
    QDoubleSpinBox* txt_Y = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    void cbo_PrinterChange();
    void cmd_PrintPageClick();
    void cmd_OkClick();
    void cmd_CancelClick();

  private:
    std::string Queue() const;

    CMyPrintCalibration& calibration_;
};
