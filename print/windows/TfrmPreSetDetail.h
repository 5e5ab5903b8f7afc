// TfrmPreSetDetail: the layout's detail settings (印字設定詳細) — which dash replaces "－" in a
// vertical address, and the background picture the preview and the designer show. exec()
// returns 1 after OK (the layout changed) and 0 otherwise. The layout is borrowed.
#pragma once

#include <QDialog>

struct PrintLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmPreSetDetail : public QDialog {
  public:
    explicit TfrmPreSetDetail(PrintLayout& layout, QWidget* owner = nullptr);

    QComboBox* cbo_AdChg = nullptr;
    QLineEdit* txt_RepBack = nullptr;
    QCheckBox* chk_KanNum = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_OkClick();

  private:
    PrintLayout& layout_;
};
