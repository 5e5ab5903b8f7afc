// TfrmPrnSetup: the print-setup dialog ("プリンタの設定") behind プリンタ設定... of the print
// dialog and of 印字設定: the printer, its paper and the orientation, nothing else — it prints
// nothing. The first printer offered is "PDF", a file (named when a job prints to it), then the
// CUPS queues. The papers offered are the chosen queue's own (a file gets the common sizes); a
// paper the printer was set to that the list lacks is offered too, so OK at once changes
// nothing.
//
// The printer is borrowed; OK sets it (queue, paper, orientation, full page), cancel leaves it.
#pragma once

#include <QDialog>
#include <QList>
#include <QPageSize>

class QComboBox;
class QPrinter;
class QPushButton;
class QRadioButton;

class TfrmPrnSetup : public QDialog {
  public:
    TfrmPrnSetup(QPrinter& printer, QWidget* owner = nullptr);

    QComboBox* cbo_Printer = nullptr;
    QComboBox* cbo_Paper = nullptr;
    QRadioButton* rdo_Portrait = nullptr;
    QRadioButton* rdo_Landscape = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    void cbo_PrinterChange();
    void cmd_OkClick();

  private:
    // The papers of the printer chosen, with the one to select (matched by size).
    void FillPapers(const QPageSize& select);
    // Whether the entry chosen is the PDF file (always the first).
    bool FileChosen() const;

    QPrinter& printer_;
    QList<QPageSize> papers_;
};
