// TfrmExport: the export dialog. The two field lists mirror a CMyCsvFields; the export itself
// (checks, questions, writing, every message) is CMyCsvExport's. The dialog writes either the
// rows of the record set it is given (the main window's tab, with its extraction and sort
// order) or 「全ての宛名（差出人を含む）」: every contact of that set's table, senders too, in
// the book's order. The shown rows are chosen at start unless SetAllContacts says otherwise.
#pragma once

#include "CMyCsvExport.h"
#include "CMyCsvFields.h"
#include "CMyRec.h"
#include "TfrmCsvFile.h"

class QCheckBox;
class QListWidget;
class QRadioButton;

class TfrmExport : public TfrmCsvFile {
    Q_OBJECT
  public:
    // The running program's settings object; it must outlive the dialog.
    TfrmExport(CMyGlobal& global, CMyRec& rows, QWidget* parent = nullptr);
    TfrmExport(ICsvHost& host, CMyRec& rows, QWidget* parent = nullptr);

    // Chooses 「全ての宛名（差出人を含む）」 (true) or the rows shown (false).
    void SetAllContacts(bool all);
    const CMyCsvFields& Fields() const { return fields_; }

    QLabel* lbl_Title1 = nullptr;
    QLabel* lbl_Title2 = nullptr;
    QLabel* lbl_From = nullptr;
    QLabel* lbl_To = nullptr;
    QListWidget* lst_From = nullptr;
    QListWidget* lst_To = nullptr;
    QPushButton* cmd_Right = nullptr;
    QPushButton* cmd_Left = nullptr;
    QPushButton* cmd_RightAll = nullptr;
    QPushButton* cmd_LeftAll = nullptr;
    QPushButton* cmd_Up = nullptr;
    QPushButton* cmd_Down = nullptr;
    QRadioButton* rdo_Shown = nullptr;  // the rows of the main window's tab
    QRadioButton* rdo_All = nullptr;    // every contact, senders included
    QCheckBox* chk_Field = nullptr;
    QCheckBox* chk_Utf8 = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QFileDialog* SaveDialog1 = nullptr;  // the chooser of "..."

    void FormCreate();
    void lst_FromDblClick();
    void lst_ToDblClick();
    void cmd_RightClick();
    void cmd_LeftClick();
    void cmd_RightAllClick();
    void cmd_LeftAllClick();
    // tag 0 up, 1 down
    void cmd_UpClick(int tag);
    void cmd_OkClick();

  private:
    void Build();
    void ShowLists(int selectTo = -1);

    CMyRec& rows_;
    CMyRec everyone_;  // 「全ての宛名」 over rows_'s table, made at the export
    CMyCsvFields fields_;
    CMyCsvExport export_;
};
