// TfrmMailNew: the composer of a mail merge. The main window makes one for each job, hands it
// the sender and the recipients and shows it modally. The checks, questions, connection, job
// and automatic files are CMyMailComposer's; the job runs in the send window made at start-up.
//
// The body is Shift-JIS text of at most 32,000 bytes: typing or pasting a character Shift-JIS
// cannot carry, or past the limit, is refused with its message ("文字数がオーバーしました。"
// past the limit) and the earlier text stays.
#pragma once

#include <QDialog>
#include <string>

#include "CMyMailComposer.h"
#include "CMyMailFile.h"

class CMyGlobal;
class CMyRec;
class QAction;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TfrmMailSend;

class TfrmMailNew : public QDialog {
    Q_OBJECT
  public:
    // global and sendWindow must outlive the window.
    TfrmMailNew(CMyGlobal& global, TfrmMailSend& sendWindow, QWidget* parent = nullptr);

    void SetSender(const std::string& name, const std::string& address);
    void SetRecipients(CMyRec* recipients);

    // The mail as the controls hold it, and back.
    MailDocument Document() const;
    void SetDocument(const MailDocument& doc);
    bool Modified() const { return modified_; }
    CMyMailComposer& Composer() { return composer_; }
    // Result of the last send: CMyMailComposer::kNotSent or the job's result.
    int LastSendResult() const { return lastSend_; }

    // Load and save by the dialogs' filter index (kind 0: the automatic files).
    bool LoadFrom(std::string path, int kind);
    bool SaveTo(std::string path, int kind);

    QMenuBar* MainMenu1 = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileLoad = nullptr;
    QAction* mnuFilePrevLoad = nullptr;
    QAction* mnuFileFormLoad = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QAction* mnuFileClose = nullptr;
    QMenu* mnuField = nullptr;
    QLabel* lbl_Sender = nullptr;  // "差出人: …", whom the mail comes from
    QLineEdit* txt_Title = nullptr;
    QCheckBox* chk_Zyun = nullptr;
    QPlainTextEdit* txt_Memo = nullptr;
    QPushButton* cmd_Send = nullptr;
    QPushButton* cmd_Close = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

    void cmd_SendClick();
    void mnuFileLoadClick();
    void mnuFilePrevLoadClick(int tag);
    void mnuFileSaveAsClick();
    void mnuField1Click(QAction* item);
    void txt_MemoChange();
    // The close question; true when the window may close (FormMail.mlt is then written).
    bool FormCloseQuery();
    // Shows the window modally. When the program's close ends the loop with the window still
    // open (a quit signal, the session's end), the text is kept as FormMail.mlt, as a close
    // that discards it keeps it.
    int exec() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    bool AskDiscard(const char8_t* question);

    CMyGlobal& global_;
    TfrmMailSend& send_;
    CMyMailComposer composer_;
    bool modified_ = false;
    bool closing_ = false;
    QString lastGoodBody_;
    int lastSend_ = CMyMailComposer::kNotSent;
};
