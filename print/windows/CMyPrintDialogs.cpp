#include "CMyPrintDialogs.h"

#include <QPrintDialog>
#include <QPrinter>

#include "TfrmPrnDlg.h"
#include "TfrmPrnSetup.h"

int CMyPrintDialogs::OwnPrintDialog(QWidget* owner, PrintRecord& record, const std::string& title,
                                    int currentPage) {
    TfrmPrnDlg dialog(owner, &record, title, currentPage,
                      [this](QWidget* o, QPrinter& p) { return PrintSetupDialog(o, p); });
    return dialog.exec();
}

bool CMyPrintDialogs::SystemPrintDialog(QWidget* owner, QPrinter& printer, PrintRecord& record) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(record.minPage, record.maxPage);
    if (record.startPageSet) dialog.setFromTo(record.fromPage, record.fromPage);
    if (dialog.exec() != QDialog::Accepted) return false;
    record.pageNumbersChosen = dialog.printRange() == QAbstractPrintDialog::PageRange;
    record.fromPage = dialog.fromPage();
    record.toPage = dialog.toPage();
    return true;
}

bool CMyPrintDialogs::PrintSetupDialog(QWidget* owner, QPrinter& printer) {
    // The printer, its paper and orientation: a dialog that cannot print, unlike Qt's print
    // dialog, whose 印刷 button would promise a page here.
    TfrmPrnSetup dialog(printer, owner);
    return dialog.exec() == QDialog::Accepted;
}
