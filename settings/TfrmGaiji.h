// TfrmGaiji: the 外字一覧 window of the options. It lists the installation's 外字 table - the
// code, the character (drawn in IPAmj明朝, which has the official name characters), its
// Unicode scalar and how many contacts of the open book use it - and imports another
// installation's table (a gaiji.tbl), whose entries join this one where they fit.
//
// The table is the installation's, not the user's: an import is written at once and stays
// whatever the options dialog is left with.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class CMyDB;
class CMyGaiji;
class QLabel;
class QPushButton;
class QTableWidget;

class TfrmGaiji : public QDialog {
    Q_OBJECT

  public:
    // book: the open book, for the use counts (null: no counts).
    TfrmGaiji(CMyGaiji& table, const CMyDB* book, QWidget* parent = nullptr);

    // The file the import reads (empty: cancelled). Default: Qt's file dialog; tests replace it.
    std::function<QString()> chooseFile;
    // Whether an import added entries (texts on screen then show more characters).
    bool Changed() const { return changed_; }

    void Fill();
    void cmd_ImportClick();

    static constexpr const char* kFontFamily = "IPAmj明朝";

    QLabel* lbl_Table = nullptr;
    QTableWidget* grd_List = nullptr;
    QPushButton* cmd_Import = nullptr;
    QPushButton* cmd_Close = nullptr;

  private:
    CMyGaiji& table_;
    const CMyDB* book_;
    bool changed_ = false;
};
