// TfrmReceiveCheck: 受取チェック, a small window over the main list for the cards that came.
// The user types a reading or a name; the first contact it fits is shown and selected in the
// main list at each key. Enter ticks 受 for the year shown, Shift+Enter 喪 (a 喪中 notice);
// Backspace in the empty field takes the last tick back. The counter says how many were
// ticked since the window opened, the line under the field whose card was ticked or taken
// back last, and the main list is refreshed after each tick. A sender
// who is not in the book yet is added through the entry form (新規登録...) and is then shown
// ready for Enter.
//
// What a caller may rely on: the view (the main list's record set) and its table outlive the
// window; every change goes through CMyReceiveCheck; the hooks are called on the window thread.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "CMyReceiveCheck.h"

class CMyRec;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfrmReceiveCheck : public QDialog {
    Q_OBJECT

  public:
    struct Hooks {
        std::function<void(int row)> showRow;  // select the view's row in the main list
        std::function<void()> refreshList;     // after a tick or its undo
        std::function<void()> newContact;      // the entry form for a new contact
    };
    TfrmReceiveCheck(CMyRec& view, int year, Hooks hooks, QWidget* parent = nullptr);

    QSpinBox* spn_Year = nullptr;
    QLineEdit* txt_Find = nullptr;
    QLabel* lbl_Found = nullptr;
    QLabel* lbl_Count = nullptr;
    QPushButton* cmd_New = nullptr;
    QPushButton* cmd_Close = nullptr;

    const CMyReceiveCheck& Check() const { return check_; }

    void txt_FindChange();
    // Enter (mark 受) or Shift+Enter (喪).
    void txt_FindEnter(CMyNewYearRecord::Mark mark);
    void UndoLast();
    // 新規登録...: the entry form for a new contact, who is then shown ready to tick.
    void cmd_NewClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowCount();
    std::string NameOf(int record) const;
    CMyRec& view_;
    CMyReceiveCheck check_;
    Hooks hooks_;
    int found_ = -1;
};
