// CMyPrintDialogs: the dialogs of CMyPrint on the screen — the program's own print dialog, the
// system's print dialog (Qt's, on CUPS) and the print-setup dialog (TfrmPrnSetup: printer,
// paper, orientation), and the save dialog naming a PDF file printed to. Install one with
// CMyPrint::SetDialogs; it must outlive its use.
#pragma once

#include "CMyPrint.h"

class CMyPrintDialogs : public IPrintDialogs {
  public:
    int OwnPrintDialog(QWidget* owner, PrintRecord& record, const std::string& title,
                       int currentPage) override;
    bool SystemPrintDialog(QWidget* owner, QPrinter& printer, PrintRecord& record) override;
    bool PrintSetupDialog(QWidget* owner, QPrinter& printer) override;
    QString PdfFileName(QWidget* owner, const QString& suggested) override;
};
