// TfrmPrnSelect: "用紙リスト" — the user's layouts, one of which the print, preview and designer
// commands choose; it also creates, renames and deletes layouts (TfrmNewRep, TfrmReNameRep,
// CMyLayoutList). A caller that only wants a choice disables the three managing buttons with
// SetChoiceOnly.
//
// Result: SelectedIndex, an index into LayoutNames, or -1 (cancelled, or nothing chosen yet).
#pragma once

#include <QDialog>

class CMyGlobal;
class QListWidget;
class QPushButton;
struct PrintLayout;

class TfrmPrnSelect : public QDialog {
  public:
    // layout: the current layout, which creating and renaming may set to a kind's defaults.
    TfrmPrnSelect(CMyGlobal& global, PrintLayout& layout, QWidget* parent = nullptr);

    void SetChoiceOnly(bool on);
    int SelectedIndex() const { return selectedIndex_; }
    // Shows the names of LayoutNames in order with the first selected; the result is -1.
    void FillList();

    QListWidget* lst_List = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QPushButton* cmd_New = nullptr;
    QPushButton* cmd_ReName = nullptr;
    QPushButton* cmd_Del = nullptr;

    void cmd_OkClick();
    void cmd_CancelClick();
    void cmd_NewClick();
    void cmd_ReNameClick();
    void cmd_DelClick();

  private:
    CMyGlobal& global_;
    PrintLayout& layout_;
    int selectedIndex_ = -1;
};
