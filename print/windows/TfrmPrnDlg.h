// TfrmPrnDlg: the program's own print dialog ([OPT] PRINT_KIND 0). It shows the printer, paper
// and orientation of the print record, lets the user change the printer through the system's
// print-setup dialog and choose the page range; the record receives the range. It also says
// which sender the job prints, when it prints one.
//
// Result (exec): 0 closed without printing, 1 print, 2 print with a printer changed here.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "CMyPrint.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QPrinter;

class TfrmPrnDlg : public QDialog {
  public:
    // The print-setup dialog run by "プリンタ設定..." on a printer; true on OK.
    using SetupDialog = std::function<bool(QWidget* owner, QPrinter& printer)>;

    TfrmPrnDlg(QWidget* owner, PrintRecord* record, const std::string& title, int currentPage,
               SetupDialog setup);

    QLineEdit* txt_DevName = nullptr;
    QLineEdit* txt_Paper = nullptr;
    QLineEdit* txt_Orientation = nullptr;
    QPushButton* cmd_Setting = nullptr;
    QLabel* lbl_Sender = nullptr;  // which sender the job prints; hidden when it prints none
    // The face of a 往復はがき (shown only for one): the 返信 face, the same on every card and
    // printed first, or the 往信 face, a recipient a card.
    QGroupBox* grp_Side = nullptr;
    QRadioButton* rdo_SideReply = nullptr;
    QRadioButton* rdo_SideOutgoing = nullptr;
    QGroupBox* grp_Range = nullptr;
    QRadioButton* rdo_PageAll = nullptr;
    QRadioButton* rdo_PageGen = nullptr;
    QRadioButton* rdo_PageSel = nullptr;
    QLineEdit* txt_PageFrom = nullptr;
    QLineEdit* txt_PageTo = nullptr;
    QPushButton* cmd_Run = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_SettingClick();
    void cmd_RunClick();
    void cmd_CloseClick();
    void rdo_PageClick();

  private:
    void ShowPrinter();

    PrintRecord* record_ = nullptr;
    int currentPage_ = 0;
    bool printerChanged_ = false;
    SetupDialog setup_;
};
