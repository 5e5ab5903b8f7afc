// TfrmInport: the import dialog. It only gathers the path and hands it to CMyCsvImport, which
// checks the file, shows every message and adds the contacts; the dialog shows the resolved
// path afterwards and puts the focus where the user has to act.
//
// The opener sets the hooks of Import() (address-book fields of the scratch table, the main
// window's rebuilding of tabs and list) before showing the dialog modally.
#pragma once

#include <functional>

#include "CMyCsvImport.h"
#include "TfrmCsvFile.h"

class QComboBox;
class TfrmCsvMap;

class TfrmInport : public TfrmCsvFile {
    Q_OBJECT
  public:
    // The running program's settings object; it must outlive the dialog.
    TfrmInport(CMyGlobal& global, CMyDB& book, QWidget* parent = nullptr);
    TfrmInport(ICsvHost& host, CMyDB& book, QWidget* parent = nullptr);

    CMyCsvImport& Import() { return import_; }
    // Shows the mapping step of a file whose header is another program's (modal; tests drive
    // it instead). Returns the dialog's result.
    std::function<int(TfrmCsvMap&)> showMapping;
    // LastResult: a CMyCsvImport::Result.

    QLabel* lbl_Title = nullptr;
    QLabel* lbl_VCard = nullptr;
    // 自動判定 (the import decides from the bytes and shows what it found), Shift-JIS, UTF-8,
    // UTF-16: in the order of CsvEncoding.
    QLabel* lbl_Encoding = nullptr;
    QComboBox* cbo_Encoding = nullptr;
    QPushButton* cmd_Inport = nullptr;
    QFileDialog* OpenDialog1 = nullptr;  // the chooser of "..."

    void cmd_InportClick();

  private:
    void Build();

    CMyDB& book_;
    CMyCsvImport import_;
};
