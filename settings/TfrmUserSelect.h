// TfrmUserSelect: "ユーザーを開く", the list of users with open and delete. The first row is
// the main user, then the users of userlist.dat in their order. Its steps are CMyUsers'.
//
// Made for one use and shown modally; it borrows the settings object and the open book:
//
//     TfrmUserSelect dlg(global, book, this);
//     dlg.exec();
//     if (dlg.Result()) { if (!dlg.BookFound()) /* make the empty book */; }
//
// When Result is true the opened user is current, its settings are read, and the book holds
// its kiv.ndb when BookFound is true. Deleting removes only the list entry.
#pragma once

#include <QDialog>

#include "CMyUsers.h"

class CMyGlobal;
class IOpenBook;
class QListWidget;
class QPushButton;

class TfrmUserSelect : public QDialog {
    Q_OBJECT

  public:
    TfrmUserSelect(CMyGlobal& global, IOpenBook& book, QWidget* parent = nullptr);

    bool Result() const { return result_; }
    bool BookFound() const { return bookFound_; }

    QListWidget* lst_List = nullptr;
    QPushButton* cmd_Del = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    void cmd_OkClick();
    void cmd_DelClick();
    void cmd_CancelClick();

  private:
    // The selected row, or -1.
    int SelectedRow() const;

    IOpenBook& book_;
    CMyUsers users_;
    bool result_ = false;
    bool bookFound_ = false;
    bool savedBefore_ = false;
};
