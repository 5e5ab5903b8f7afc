// TfrmInport: the import dialog. It only gathers the path and hands it to CMyCsvImport, which
// checks the file, shows every message and adds the contacts; the dialog shows the resolved
// path afterwards and puts the focus where the user has to act.
//
// The opener sets the hooks of Import() (address-book fields of the scratch table, the main
// window's rebuilding of tabs and list) before showing the dialog modally.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "CMyCsvImport.h"

class CMyGlobal;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class TfrmCsvMap;

class TfrmInport : public QDialog {
    Q_OBJECT
  public:
    // The running program's settings object; it must outlive the dialog.
    TfrmInport(CMyGlobal& global, CMyDB& book, QWidget* parent = nullptr);
    TfrmInport(ICsvHost& host, CMyDB& book, QWidget* parent = nullptr);

    CMyCsvImport& Import() { return import_; }
    // Shows the mapping step of a file whose header is another program's (modal; tests drive
    // it instead). Returns the dialog's result.
    std::function<int(TfrmCsvMap&)> showMapping;
    // Result of the last import (CMyCsvImport::Result), -1 before the first.
    int LastResult() const { return lastResult_; }

    QLabel* lbl_Title = nullptr;
    QLabel* lbl_VCard = nullptr;
    QLabel* lbl_Path = nullptr;
    QLineEdit* txt_Path = nullptr;
    QPushButton* cmd_FileName = nullptr;
    // 自動判定 (the import decides from the bytes and shows what it found), Shift-JIS, UTF-8,
    // UTF-16: in the order of CsvEncoding.
    QLabel* lbl_Encoding = nullptr;
    QComboBox* cbo_Encoding = nullptr;
    QPushButton* cmd_Inport = nullptr;
    QPushButton* cmd_Close = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

    void cmd_FileNameClick();
    void cmd_InportClick();

  private:
    TfrmInport(std::unique_ptr<ICsvHost> host, CMyDB& book, QWidget* parent);

    std::unique_ptr<ICsvHost> ownedHost_;
    ICsvHost& host_;
    CMyDB& book_;
    CMyCsvImport import_;
    int lastResult_ = -1;
};
