// TfrmMailSend: the progress window of a mail merge, made once at start-up and reused. The
// composer hands it the connected mail, the template list and the recipients and shows it
// modally; showing starts the job on a CMyThread, and the window closes itself when the job
// has ended. JobResult then gives the job's result (0 complete, 1 failed, 2 canceled).
//
// Cancel (the button, Esc or the close box) only asks the job to stop: the record in progress
// is finished, a rest ends at once. To end a running job from elsewhere, as the program does
// when it is told to quit, call CancelAndJoin on the window thread: it returns once the worker
// has ended, the logs are written and the window is closed.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMyLine;
class CMyMail;
class CMyRec;
class CMyThread;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TfrmMailSend : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmMailSend(QWidget* parent = nullptr);
    ~TfrmMailSend() override;

    void SetMailObject(CMyMail* mail) { mail_ = mail; }
    void SetTemplateList(const CMyLine* list) { templates_ = list; }
    void SetRecipients(CMyRec* recipients) { recipients_ = recipients; }
    // Where the logs go (the user's mail folder, without '/' at the end).
    void SetMailFolder(const std::string& folder) { folder_ = folder; }
    // The rest after every batch of messages, from the settings ([MAIL] BATCH and REST).
    void SetPacing(int batch, int restMs) {
        batch_ = batch;
        pacingRestMs_ = restMs;
    }
    // For tests: the job's clock and rest length (milliseconds), before the settings' rest.
    void SetJobClock(std::function<uint32_t()> clock, int restMs);
    int JobResult() const;
    bool Running() const;
    void CancelAndJoin();

    QLabel* lbl_Msg = nullptr;
    QLabel* lbl_Count = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QLineEdit* txt_Err = nullptr;

    void cmd_CancelClick();
    void FormShow();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void ThreadEnded();

    CMyMail* mail_ = nullptr;
    const CMyLine* templates_ = nullptr;
    CMyRec* recipients_ = nullptr;
    std::string folder_;
    std::function<uint32_t()> clock_;
    int restMs_ = -1;
    int batch_ = 100;
    int pacingRestMs_ = 60000;
    std::unique_ptr<CMyThread> thread_;
};
