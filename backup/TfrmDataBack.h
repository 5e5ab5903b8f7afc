// TfrmDataBack: the copying window of the backup ("バックアップ"). In backup mode (1) it asks
// first and on "Ok(&O)" writes the next set of the current user into the shown backup folder;
// in restore mode (0) it starts copying a set into a user folder by itself about a second
// after it appears, with its buttons hidden. While it copies, txt_Path shows each target file.
//
// Made for one use and shown modally; it borrows the settings object:
//
//     TfrmDataBack dlg(global, this);
//     dlg.SetJob(1, global.Path().UserFile(""), global.HBackPath());
//     dlg.exec();  // LastResult(): a CMyBackup result, or -1 when cancelled
//
// The window cannot be closed while it copies.
#pragma once

#include <QDialog>
#include <string>

class CMyGlobal;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TfrmDataBack : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmDataBack(CMyGlobal& global, QWidget* parent = nullptr);

    // mode 1: backup of source (the user folder) into target (the backup folder); mode 0:
    // restore of source (a set folder) into target (a user folder). Set before showing.
    void SetJob(int mode, const std::string& source, const std::string& target);
    int Mode() const { return mode_; }
    int LastResult() const { return result_; }
    // The set the backup wrote (1 … SU), 0 before.
    int SetNumber() const { return setNumber_; }

    QLabel* lbl_Msg = nullptr;
    QLineEdit* txt_Path = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QTimer* Timer1 = nullptr;  // the restore's one-shot start, 1000 ms

    void cmd_OkClick();
    void cmd_CancelClick();
    void Timer1Timer();

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowTarget(const std::string& path);

    CMyGlobal& global_;
    int mode_ = 1;
    std::string source_;
    std::string target_;
    int result_ = -1;
    int setNumber_ = 0;
    bool busy_ = false;
    bool started_ = false;
};
