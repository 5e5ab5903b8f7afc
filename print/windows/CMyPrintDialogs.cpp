/*
 * Runs each dialog modally on the stack and hands its outcome back through the return value, the
 * printer or the print record. The program's own print dialog can open the setup dialog in turn,
 * by a callback into this same object.
 */
#include "CMyPrintDialogs.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "QtText.h"
#include "TfrmPrnDlg.h"
#include "TfrmPrnSetup.h"

int CMyPrintDialogs::OwnPrintDialog(QWidget* owner, PrintRecord& record, const std::string& title,
                                    int currentPage) {
    // The callback captures this, which holds because exec() returns before the method does.
    // Calling PrintSetupDialog through it keeps the call virtual, so an override is honoured.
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
    // A preset start page is offered as a range of one page: fromPage 3 gives 3 to 3.
    if (record.startPageSet) dialog.setFromTo(record.fromPage, record.fromPage);
    // Cancelling leaves the record as it was.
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

QString CMyPrintDialogs::PdfFileName(QWidget* owner, const QString& suggested) {
    QFileDialog dialog(owner, ToQString(u8"PDFファイルに印刷"));
    // The program's own dialog, the same on every desktop (and drivable in tests).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQString(u8"PDFファイル(*.pdf)"));
    // A name typed without an extension gets one, so "list" comes back as list.pdf.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(suggested);
    // An empty string tells the caller that no file was chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}
