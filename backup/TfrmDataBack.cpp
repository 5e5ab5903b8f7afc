/*
 * Runs one backup or restore on the GUI thread behind a modal dialog and reports the outcome as
 * the dialog's result. SetJob must come before showing, since showEvent reads the mode: a restore
 * starts itself through Timer1, while a backup waits for cmd_OkClick. Both paths raise busy_, run
 * the CMyBackup step, show its warnings and end in done. Until then busy_, started_ and result_
 * decide whether reject and closeEvent let the window go.
 */
#include "TfrmDataBack.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "CMyBackup.h"
#include "CMyGlobal.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmDataBack::TfrmDataBack(CMyGlobal& global, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      global_(global) {
    setObjectName(QStringLiteral("frmDataBack"));
    setWindowTitle(ToQString(u8"バックアップ"));
    setModal(true);

    lbl_Msg = new QLabel(ToQString(u8"バックアップします。よろしいですか？"), this);
    txt_Path = new QLineEdit(this);
    txt_Path->setReadOnly(true);
    txt_Path->setMinimumWidth(420);
    cmd_Ok = new QPushButton(ToQString(u8"Ok(&O)"), this);
    cmd_Ok->setDefault(true);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Msg);
    layout->addWidget(txt_Path);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so it shrinks when a restore hides the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TfrmDataBack::SetJob(int mode, const std::string& source, const std::string& target) {
    mode_ = mode;
    source_ = source;
    target_ = target;
    txt_Path->setText(ToQString(target));
    // setText leaves the cursor at the end, which would scroll a long path out of view at its
    // start.
    txt_Path->setCursorPosition(0);
}

void TfrmDataBack::ShowTarget(const std::string& path) {
    txt_Path->setText(ToQString(path));
    // The copy holds the event loop, so a merely scheduled update would not appear until it ended;
    // repaint draws at once.
    txt_Path->repaint();
}

void TfrmDataBack::cmd_OkClick() {
    if (busy_ || mode_ != 1) return;
    busy_ = true;
    cmd_Ok->setEnabled(false);
    cmd_Cancel->setEnabled(false);
    CMyBackup::Warnings warnings;
    result_ = CMyBackup::Backup(
        global_, target_, warnings, [this](const std::string& path) { ShowTarget(path); },
        &setNumber_);
    // busy_ still holds here, so the window cannot be closed or a second copy begun while the
    // messages are up.
    ShowWarnings(warnings);
    busy_ = false;
    done(result_ == CMyBackup::kDone ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmDataBack::cmd_CancelClick() {
    reject();
}

void TfrmDataBack::Timer1Timer() {
    Timer1->stop();
    if (busy_ || mode_ != 0) return;
    busy_ = true;
    CMyBackup::Warnings warnings;
    result_ = CMyBackup::Restore(source_, target_, warnings,
                                 [this](const std::string& path) { ShowTarget(path); });
    ShowWarnings(warnings);
    busy_ = false;
    done(result_ == CMyBackup::kDone ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmDataBack::reject() {
    // A copy half done is never abandoned by Escape or the close box.
    if (busy_ || (mode_ == 0 && started_)) return;
    QDialog::reject();
}

void TfrmDataBack::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; started_ keeps a later show from starting the restore
    // again.
    if (mode_ != 0 || started_) return;
    started_ = true;
    lbl_Msg->setText(ToQString(u8"コピー中です・・・"));
    cmd_Ok->hide();
    cmd_Cancel->hide();
    Timer1->start();
}

void TfrmDataBack::closeEvent(QCloseEvent* event) {
    // result_ stays -1 until Restore returns, so this also covers the second before Timer1 fires,
    // when busy_ is still false.
    if (busy_ || (mode_ == 0 && started_ && result_ < 0)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
