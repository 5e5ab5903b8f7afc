/*
 * Edits one print offset per printer. Choosing a printer loads its stored offset into the two spin
 * boxes, and OK stores the boxes under the printer then chosen; values typed for another printer
 * and not stored are lost on the change. The boxes work in millimetres and CMyPrintCalibration in
 * tenths, so every transfer converts by ten.
 */
#include "TfrmPrnPos.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <cmath>

#include "CMyCalibrationPrint.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

namespace {
// Most tenths have no exact binary form, so the product is rounded, not truncated, which could
// lose a step; -1.5 mm becomes -15.
int Tenths(const QDoubleSpinBox* box) {
    return static_cast<int>(std::lround(box->value() * 10));
}
}  // namespace

TfrmPrnPos::TfrmPrnPos(CMyPrintCalibration& calibration, QWidget* parent)
    : QDialog(parent), calibration_(calibration) {
    setWindowTitle(ToQString(u8"印刷位置の調整"));
    cbo_Printer = new QComboBox(this);
    const QString standard = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) cbo_Printer->addItem(name);
    // findText gives -1 when the system has no default printer or it is not listed; the first
    // entry then stays current.
    if (const int i = cbo_Printer->findText(standard); i >= 0) cbo_Printer->setCurrentIndex(i);
    cmd_PrintPage = new QPushButton(ToQString(u8"調整用紙の印刷(&P)"), this);
    auto spin = [this] {
        auto* box = new QDoubleSpinBox(this);
        box->setRange(-CMyPrintCalibration::kLimit / 10.0, CMyPrintCalibration::kLimit / 10.0);
        box->setDecimals(1);
        box->setSingleStep(0.1);
        box->setSuffix(QStringLiteral(" mm"));
        return box;
    };
    txt_X = spin();
    txt_Y = spin();
    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ToQString(u8"プリンタ"), this), 0, 0);
    grid->addWidget(cbo_Printer, 0, 1);
    grid->addWidget(cmd_PrintPage, 1, 1);
    auto* help = new QLabel(
        ToQString(u8"はがきに調整用紙を印刷し、十字の中心と用紙の端との距離を"
                  u8"定規で測ります（印刷位置は端から20mm）。\n"
                  u8"ずれた分を逆向きに入力して下さい（例: 右に1.5mmずれたら横 -1.5）。"),
        this);
    help->setWordWrap(true);
    grid->addWidget(help, 2, 0, 1, 2);
    grid->addWidget(new QLabel(ToQString(u8"横（右へ＋）"), this), 3, 0);
    grid->addWidget(txt_X, 3, 1);
    grid->addWidget(new QLabel(ToQString(u8"縦（下へ＋）"), this), 4, 0);
    grid->addWidget(txt_Y, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    setMinimumWidth(380);

    // Connected only after the box is filled, so filling it does not run the handler; the call at
    // the end loads the first offset instead.
    connect(cbo_Printer, &QComboBox::currentIndexChanged, this, [this] { cbo_PrinterChange(); });
    connect(cmd_PrintPage, &QPushButton::clicked, this, [this] { cmd_PrintPageClick(); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
    cbo_PrinterChange();
}

// With no printers the current text is empty, as the placeholder shown in the box is not part of
// it.
std::string TfrmPrnPos::Queue() const {
    std::string queue;
    FromQString(cbo_Printer->currentText(), queue);
    return queue;
}

void TfrmPrnPos::cbo_PrinterChange() {
    const PrintOffset offset = calibration_.Offset(Queue());
    // Tenths to millimetres: a stored 15 shows as 1.5.
    txt_X->setValue(offset.x / 10.0);
    txt_Y->setValue(offset.y / 10.0);
    const bool any = cbo_Printer->count() > 0;
    // Everything but キャンセル is disabled then: the empty box says why.
    if (!any) cbo_Printer->setPlaceholderText(ToQString(u8"（プリンタが設定されていません）"));
    for (QWidget* w : {static_cast<QWidget*>(cmd_PrintPage), static_cast<QWidget*>(txt_X),
                       static_cast<QWidget*>(txt_Y), static_cast<QWidget*>(cmd_Ok)})
        w->setEnabled(any);
}

void TfrmPrnPos::cmd_PrintPageClick() {
    // Only the queue is passed, so values typed but not yet stored have no part in this call.
    CMyCalibrationPrint::Print(Queue(), ShowRequest);
}

void TfrmPrnPos::cmd_OkClick() {
    // A failed save keeps the dialog open with the typed values, so the user can try again or
    // cancel; result 1 is reached only after a successful one.
    if (!calibration_.SetOffset(Queue(), {Tenths(txt_X), Tenths(txt_Y)})) {
        ShowWarning(Sjis(u8"印刷位置を保存できませんでした。"));
        return;
    }
    done(1);
}

void TfrmPrnPos::cmd_CancelClick() {
    done(0);
}
