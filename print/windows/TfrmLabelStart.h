// TfrmLabelStart: "開始位置" — asked before a print run or a preview of a label layout: the
// label (row, column) of the first sheet at which printing starts, chosen with two numbers or
// by clicking the label in a small picture of the sheet, where the labels before it show as
// used. exec() returns 1 after OK, with Start() the chosen label, and 0 to cancel the run.
#pragma once

#include <QDialog>

#include "CMyLabelStart.h"

class QPushButton;
class QSpinBox;

class TfrmLabelStart : public QDialog {
  public:
    TfrmLabelStart(int rows, int columns, LabelStart start, QWidget* owner = nullptr);

    LabelStart Start() const;
    void SetStart(LabelStart start);
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    QSpinBox* txt_Row = nullptr;
    QSpinBox* txt_Col = nullptr;
    QWidget* img_Sheet = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

  private:
    int rows_ = 1;
    int columns_ = 1;
};
