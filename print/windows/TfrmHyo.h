// TfrmHyo: the column chooser (表示項目設定). The fields on offer on the left, the columns of the
// main window's list on the right; OK writes the chosen columns with the chooser's widths into
// the list columns of the settings (the file follows with the settings), and Changed tells the
// main window to rebuild its grid.
#pragma once

#include <QDialog>

#include "CMyColumnChooser.h"

class CMyDB;
class CMyLine;
class QListWidget;
class QPushButton;
class QToolButton;

class TfrmHyo : public QDialog {
  public:
    // table: the address book whose fields are offered; columns: the list columns (changed on
    // OK). Neither is owned; both outlive the dialog.
    TfrmHyo(const CMyDB& table, CMyLine& columns, QWidget* owner = nullptr);

    int Changed = 0;

    QListWidget* lst_From = nullptr;
    QListWidget* lst_To = nullptr;
    QPushButton* cmd_RightAll = nullptr;
    QPushButton* cmd_Right = nullptr;
    QPushButton* cmd_Left = nullptr;
    QPushButton* cmd_LeftAll = nullptr;
    QToolButton* cmd_Up = nullptr;
    QToolButton* cmd_Down = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_RightAllClick();
    void cmd_RightClick();
    void cmd_LeftClick();
    void cmd_LeftAllClick();
    void cmd_UpDownClick(int tag);
    void cmd_OkClick();
    void cmd_CloseClick();

  private:
    void ShowLists(int fromRow, int toRow);

    CMyLine& columns_;
    CMyColumnChooser chooser_;
};
