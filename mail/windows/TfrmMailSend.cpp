/*
 * Runs a mail job on a worker thread and shows how far it has got. Showing the window makes
 * FormShow build thread_ from the values set beforehand and start it; the thread's finished signal
 * then leads to ThreadEnded, which stores the result, shows the warnings and closes the window.
 * thread_ is non-null from the start of a job until ThreadEnded has dealt with it, and the other
 * methods judge by it. The setters must therefore be called before the window is shown.
 */
#include "TfrmMailSend.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyMailJob.h"
#include "CMyRec.h"
#include "CMyThread.h"
#include "Messages.h"
#include "QtText.h"

TfrmMailSend::TfrmMailSend(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmMailSend"));
    setWindowTitle(QStringLiteral("Norvela"));
    setModal(true);
    lbl_Msg = new QLabel(QStringLiteral("メール送信中・・・"), this);
    lbl_Count = new QLabel(this);
    lbl_Count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setMinimum(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumWidth(320);
    cmd_Cancel = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    cmd_Cancel->setAutoDefault(false);
    // Never visible: it holds the job's result as text, which JobResult reads back as a number
    // after the thread is gone.
    txt_Err = new QLineEdit(QStringLiteral("0"), this);
    txt_Err->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(lbl_Msg, 1);
    top->addWidget(lbl_Count);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Cancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(txt_Err);
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
}

TfrmMailSend::~TfrmMailSend() {
    CancelAndJoin();
}

void TfrmMailSend::SetJobClock(std::function<uint32_t()> clock, int restMs) {
    clock_ = std::move(clock);
    restMs_ = restMs;
}

int TfrmMailSend::JobResult() const {
    return txt_Err->text().toInt();
}

// False already when the worker has ended but ThreadEnded has not yet run, so a close in that gap
// is not turned into a cancel.
bool TfrmMailSend::Running() const {
    return thread_ && !thread_->isFinished();
}

void TfrmMailSend::cmd_CancelClick() {
    if (thread_) thread_->Job().Cancel();
}

void TfrmMailSend::CancelAndJoin() {
    if (!thread_) return;
    thread_->Job().Cancel();
    // No events are handled while waiting: the worker never waits for this thread, and a loop
    // here would run the queued end of the thread (ThreadEnded) under this call.
    thread_->wait();
    // Called directly, as the queued call cannot run during the wait. When that one arrives later
    // it finds thread_ null and returns.
    ThreadEnded();
}

void TfrmMailSend::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmMailSend::FormShow() {
    // Showing the window again while a job is in hand must not start a second one.
    if (thread_) return;
    txt_Err->setText(QStringLiteral("0"));
    lbl_Msg->setText(QStringLiteral("メール送信中・・・"));
    const int total = recipients_ ? recipients_->Count() : 0;
    if (recipients_) {
        ProgressBar1->setMaximum(total);
        ProgressBar1->setValue(0);
        lbl_Count->setText(QStringLiteral("%1 / %2").arg(1).arg(total));
    }
    thread_ = std::make_unique<CMyThread>(
        this, [this](const std::string& text) { lbl_Msg->setText(ToQString(text)); },
        [this](int done, int all) {
            ProgressBar1->setValue(done);
            lbl_Count->setText(QStringLiteral("%1 / %2").arg(done).arg(all));
        });
    CMyMailJob& job = thread_->Job();
    job.SetMailObject(mail_);
    job.SetTemplateList(templates_);
    job.SetRecipients(recipients_);
    job.SetMailFolder(folder_);
    if (clock_) job.SetClock(clock_);
    job.SetBatchSize(batch_);
    // A rest set through SetJobClock wins, 0 included; -1, the initial value, leaves the rest from
    // the settings.
    job.SetRestLength(restMs_ >= 0 ? restMs_ : pacingRestMs_);
    // The question whether to resume a stopped job is the window's to ask; a job that cannot
    // start still runs the thread, which ends at once, so the window closes the usual way.
    job.Prepare(AskThroughMessages);
    // Queued, because ThreadEnded destroys the thread object and must not do so from inside that
    // object's own signal.
    connect(
        thread_.get(), &QThread::finished, this, [this] { ThreadEnded(); }, Qt::QueuedConnection);
    thread_->start();
}

void TfrmMailSend::ThreadEnded() {
    if (!thread_) return;
    // finished is emitted shortly before the thread has really ended, and destroying a QThread
    // that still runs aborts the program.
    thread_->wait();
    txt_Err->setText(QString::number(thread_->Result()));
    // Copied first, since the job goes with the thread. The thread is reset before the messages
    // appear, so a second call made while they are open returns at once.
    const std::vector<std::string> warnings = thread_->Job().Warnings();
    thread_.reset();
    ShowWarnings(warnings);
    if (isVisible()) done(QDialog::Accepted);
}

void TfrmMailSend::closeEvent(QCloseEvent* event) {
    // During a job a close becomes a cancel request; the window goes when ThreadEnded runs.
    if (Running()) {
        cmd_CancelClick();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmMailSend::reject() {
    if (Running()) {
        cmd_CancelClick();
        return;
    }
    QDialog::reject();
}
