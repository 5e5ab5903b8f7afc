// TfrmReNameRep: "印刷名を変更する" — renames one entry of the layout list together with its
// layout and printer files.
//
// Give it the entry with SetIndex before exec; for an index outside the list exec returns 0
// without showing the window. Result (exec): 1 when the name was changed, 0 otherwise.
#pragma once

#include <QDialog>

class CMyGlobal;
class QLineEdit;
class QPushButton;
struct PrintLayout;

class TfrmReNameRep : public QDialog {
  public:
    TfrmReNameRep(CMyGlobal& global, PrintLayout& layout, QWidget* parent = nullptr);

    void SetIndex(int index);
    int exec() override;

    QLineEdit* txt_Name = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    void cmd_OkClick();
    void cmd_CancelClick();

  private:
    CMyGlobal& global_;
    PrintLayout& layout_;
    int index_ = -1;
};
