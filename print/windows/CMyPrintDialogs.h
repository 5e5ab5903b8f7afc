// CMyPrintDialogs: the dialogs of CMyPrint on the screen — the program's own print dialog, and
// the system's print and print-setup dialogs (Qt's, on CUPS). Install one with
// CMyPrint::SetDialogs; it must outlive its use.
#pragma once

#include "CMyPrint.h"

class CMyPrintDialogs : public IPrintDialogs {
  public:
    int OwnPrintDialog(QWidget* owner, PrintRecord& record, const std::string& title,
                       int currentPage) override;
    bool SystemPrintDialog(QWidget* owner, QPrinter& printer, PrintRecord& record) override;
    bool PrintSetupDialog(QWidget* owner, QPrinter& printer) override;
};
