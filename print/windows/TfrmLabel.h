// TfrmLabel: the label-sheet settings of a layout (ラベル設定): whether the layout is printed on
// a sheet of labels, the sheet's size and margins, one label's size, the gaps, columns and
// rows, a drop-down of common label sheets that fills them in, and a picture that shows what
// each distance means. exec() returns 1 after a successful OK (the layout changed) and 0
// otherwise. The rules are CMyLabelSheet's; the layout is borrowed.
#pragma once

#include <QDialog>
#include <array>

#include "CMyLabelSheet.h"

struct PrintLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmLabel : public QDialog {
  public:
    explicit TfrmLabel(PrintLayout& layout, QWidget* owner = nullptr);

    QCheckBox* chk_Label = nullptr;
    QLineEdit* txt_Pw = nullptr;
    QLineEdit* txt_Ph = nullptr;
    QLineEdit* txt_Sx = nullptr;
    QLineEdit* txt_Sy = nullptr;
    QLineEdit* txt_Width = nullptr;
    QLineEdit* txt_Height = nullptr;
    QLineEdit* txt_Dw = nullptr;
    QLineEdit* txt_Dh = nullptr;
    QLineEdit* txt_Col = nullptr;
    QLineEdit* txt_Row = nullptr;
    QComboBox* cbo_Preset = nullptr;
    QWidget* img_Explain = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

    // The ten edits in CMyLabelSheet's field order.
    QLineEdit* Edit(int field) const { return edits_[static_cast<size_t>(field)]; }

    void chk_LabelClick();
    void cbo_PresetChange(int index);
    void cmd_OkClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Leave(int field);
    CMyLabelSheet::Texts Texts() const;

    PrintLayout& layout_;
    std::array<QLineEdit*, CMyLabelSheet::kFieldCount> edits_{};
    std::array<bool, CMyLabelSheet::kFieldCount> edited_{};
};
