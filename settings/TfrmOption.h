// TfrmOption: the options dialog. It shows the per-user settings that have no other place
// (display options, the print dialog choice, the automatic backup, the SMTP server) and on
// "Ok" writes them into CMyGlobal only; they reach KivUser.ini at the next WriteSettings.
// "キャンセル(&C)" and Esc leave every setting as it was.
//
// Made for one use and shown modally; it borrows the settings object:
//
//     TfrmOption dlg(global, this);
//     dlg.ShowMailPage();            // only for "メール送信設定..."
//     dlg.exec();                    // QDialog::Accepted after "Ok"
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class CMyDB;
class CMyGlobal;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class TfrmOption : public QDialog {
    Q_OBJECT

  public:
    // Byte limits of what may be typed.
    static constexpr int kMaxBackupPath = 80;
    static constexpr int kMaxHost = 48;
    static constexpr int kMaxPort = 5;  // bytes: ports go up to 65535
    static constexpr int kMaxTimeout = 3;
    static constexpr int kMaxPacing = 5;  // batch size and rest seconds
    static constexpr int kMaxUser = 60;
    static constexpr int kMaxPassword = 30;

    explicit TfrmOption(CMyGlobal& global, QWidget* parent = nullptr);

    // The folder chooser of 参照... (start folder in, chosen folder out, empty when cancelled).
    // Default: Qt's folder dialog; tests replace it.
    std::function<QString(const QString& startFolder)> chooseFolder;

    // Brings the mail page to the front (the first page is in front otherwise).
    void ShowMailPage();
    // The open book, whose contacts 外字一覧 counts (none: no counts).
    void SetBook(const CMyDB* book) { book_ = book; }
    // Whether 外字一覧 added entries to the 外字 table (the list then shows more characters),
    // whichever button closed the options.
    bool GaijiChanged() const { return gaijiChanged_; }
    void cmd_GaijiClick();

    // The readings of the number fields: a whole integer (blanks before it and a sign allowed)
    // or fallback; and the value of the leading digits, 0 without any (saturating, so a long
    // run of digits cannot overflow).
    static int IntegerOr(const std::string& text, int fallback);
    static int LeadingNumber(const std::string& text);

    // Controls, named as the form names them.
    QTabWidget* pgc_Option = nullptr;
    QWidget* tab_General = nullptr;
    QWidget* tab_Mail = nullptr;

    QCheckBox* chk_Wareki = nullptr;
    QCheckBox* chk_Furigana = nullptr;
    QCheckBox* chk_Full = nullptr;
    QCheckBox* chk_HBackOn = nullptr;
    QLabel* lbl_BackPath = nullptr;
    QLineEdit* txt_HBackPath = nullptr;
    QPushButton* cmd_HBackPath = nullptr;  // 参照...: chooses the folder
    QLabel* lbl_PrintKind = nullptr;
    QComboBox* cbo_PrintKind = nullptr;

    QLabel* lbl_Host = nullptr;
    QLineEdit* txt_Host = nullptr;
    QLabel* lbl_MailPortNo = nullptr;
    QLineEdit* txt_MailPortNo = nullptr;
    QLabel* lbl_MailTimeOut = nullptr;
    QLineEdit* txt_MailTimeOut = nullptr;
    QLabel* lbl_MailTls = nullptr;
    QComboBox* cbo_MailTls = nullptr;  // [MAIL] TLS: 0 automatic, 1 STARTTLS, 2 TLS, 3 none
    QCheckBox* chk_MailSMTP = nullptr;
    QGroupBox* grp_MailSMTP = nullptr;
    QRadioButton* rdo_MailSMTPLogin = nullptr;
    QRadioButton* rdo_MailSMTPCram = nullptr;
    QLabel* lbl_MailUser = nullptr;
    QLineEdit* txt_MailUser = nullptr;
    QLabel* lbl_MailPassword = nullptr;
    QLineEdit* txt_MailPassword = nullptr;
    QLabel* lbl_MailTurn = nullptr;
    QLabel* lbl_MailCharset = nullptr;
    QComboBox* cbo_MailCharset = nullptr;  // [MAIL] CHARSET: 0 自動, 1 常にUTF-8
    QLineEdit* txt_MailTurn = nullptr;
    QLabel* lbl_MailBatch = nullptr;
    QLineEdit* txt_MailBatch = nullptr;  // [MAIL] BATCH: messages between two rests, 0 none
    QLineEdit* txt_MailRest = nullptr;   // [MAIL] REST: seconds

    QPushButton* cmd_Gaiji = nullptr;  // 外字一覧...: the 外字 table (TfrmGaiji)
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

  protected:
  private:
    QWidget* BuildGeneralPage();
    QWidget* BuildMailPage();
    void FormCreate();
    void chk_MailSMTPClick();
    void chk_HBackOnClick();
    void cmd_OkClick();
    void cmd_CloseClick();

    CMyGlobal& global_;
    const CMyDB* book_ = nullptr;
    bool gaijiChanged_ = false;
};
