// TfrmPreSetDetail: the layout's detail settings (印字設定詳細) — which dash replaces "－" in a
// vertical address, how the address's numbers are written (as typed, kanji digit by digit, or
// kanji in the counting form) and whether two-digit numbers of vertical items sit across one
// cell, with a sample column that shows the choices, and the background picture the preview
// and the designer show. exec() returns 1 after OK (the layout changed) and 0 otherwise. The
// layout is borrowed.
#pragma once

#include <QDialog>

struct PrintLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPreSetDetail : public QDialog {
  public:
    explicit TfrmPreSetDetail(PrintLayout& layout, QWidget* owner = nullptr);

    QComboBox* cbo_AdChg = nullptr;
    QLineEdit* txt_RepBack = nullptr;
    QCheckBox* chk_KanNum = nullptr;  // kept hidden, as before the choice below
    QComboBox* cbo_KanNum = nullptr;  // そのまま / 漢数字（一〇） / 漢数字（十）
    QCheckBox* chk_TateChuYoko = nullptr;
    QLabel* lbl_Sample = nullptr;  // a vertical address with the choices applied
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_OkClick();
    // Draws the sample column with the choices of the controls.
    void ShowSample();

  private:
    PrintLayout& layout_;
};
