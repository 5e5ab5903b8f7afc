// TfrmVersion: the version window of "バージョン情報(&V)...": the program's name and version,
// the data folder, and a button that opens that folder in the desktop's file manager.
//
// Made for one use and shown modally; it borrows the settings object:
//
//     TfrmVersion dlg(global, this);
//     dlg.exec();
#pragma once

#include <QDialog>

class CMyGlobal;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmVersion : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmVersion(CMyGlobal& global, QWidget* parent = nullptr);

    // "バージョン 0.1.0", from the build.
    static QString VersionText();

    QLabel* lbl_Name = nullptr;
    QLabel* lbl_Version = nullptr;
    QLabel* lbl_DataFolder = nullptr;
    QLineEdit* txt_DataFolder = nullptr;  // read-only, so the path can be selected and copied
    QPushButton* cmd_OpenFolder = nullptr;
    QPushButton* cmd_Ok = nullptr;

  private:
    void cmd_OpenFolderClick();
    void cmd_OkClick();

    CMyGlobal& global_;
};
