// TfrmNew: "新規ユーザー作成", the window that creates a user, empty (Mode 0) or from a backup
// set (Mode 1, the restore). Its checks and steps are CMyUsers'; the window types, asks and
// puts the focus back into the name where a refusal says so.
//
// Made for one use and shown modally; it borrows the settings object and the open book:
//
//     TfrmNew dlg(global, book, this);
//     dlg.SetMode(1);
//     dlg.exec();  // Result(): 0 cancelled, 1 created, 2 created with SourceFolder()
//
// When Result is 1 or 2 the new user is current, the previous user's book and settings were
// written and userlist.dat lists the new name; the caller reads the new settings.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "CMyUsers.h"

class CMyGlobal;
class IOpenBook;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmNew : public QDialog {
    Q_OBJECT

  public:
    TfrmNew(CMyGlobal& global, IOpenBook& book, QWidget* parent = nullptr);

    // 0 an empty user, 1 a user from a backup; set before showing.
    void SetMode(int mode) { mode_ = mode; }
    int Mode() const { return mode_; }
    int Result() const { return result_; }
    // The folder of the chosen backup book, ending in '/' (Result 2).
    const std::string& SourceFolder() const { return sourceFolder_; }

    // The open-file dialog of "ファイル選択..." (start folder → chosen file or empty); tests
    // put their own in its place.
    std::function<QString(const QString& startFolder)> chooseFile;

    QLabel* lbl_Msg = nullptr;
    QLabel* lbl_Chars = nullptr;  // the refused characters, in maroon
    QLabel* lbl_User = nullptr;
    QLineEdit* txt_User = nullptr;
    QCheckBox* chk_Copy = nullptr;
    QLineEdit* txt_CopyPath = nullptr;
    QPushButton* cmd_CopyPath = nullptr;
    QPushButton* cmd_Ok = nullptr;
    QPushButton* cmd_Close = nullptr;

    // True when the key was used up (refused with a beep, or Enter moving on).
    bool txt_UserKeyPress(int key, const QString& text);
    void chk_CopyClick();
    void cmd_CopyPathClick();
    void cmd_OkClick();
    void cmd_CloseClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CMyGlobal& global_;
    IOpenBook& book_;
    CMyUsers users_;
    int mode_ = 0;
    int result_ = 0;
    std::string sourceFolder_;
};
