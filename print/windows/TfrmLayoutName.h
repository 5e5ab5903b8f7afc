// TfrmLayoutName: what the two dialogs that name a layout (TfrmNewRep, TfrmReNameRep) share:
// the name box, which takes only what a layout name may hold; Ok and キャンセル(&C), neither of
// them the default button, since Enter moves on as in every entry field of the program; and
// the Ok step: the layout list checks the name, the user confirms, the list makes the change,
// or the dialog says why not.
//
// Result (exec): 1 when the change was made, 0 otherwise.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class CMyGlobal;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
struct PrintLayout;

class TfrmLayoutName : public QDialog {
  public:
    QLineEdit* txt_Name = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    virtual void cmd_OkClick() = 0;
    void cmd_CancelClick();

  protected:
    TfrmLayoutName(CMyGlobal& global, PrintLayout& layout, const char8_t* title, QWidget* parent);

    // The widgets are made where the dialog places them, since the order they are made in is
    // the tab order: the name box, then the row of Ok and キャンセル at the right.
    QLineEdit* NameBox();
    QHBoxLayout* ButtonRow();
    // The typed name in Shift-JIS; a character Shift-JIS lacks makes it one the checks refuse.
    std::string TypedName() const;
    // checked is the layout list's verdict on the name. When it is kOk and the user answers
    // Yes to question, apply makes the change and its code decides. A refusal is said, and the
    // focus goes back to the name when nameAtFault(code) holds.
    void Commit(int checked, const char8_t* question, const std::function<int()>& apply,
                const std::function<bool(int code)>& nameAtFault);

    CMyGlobal& global_;
    PrintLayout& layout_;
};
