// TfrmCsvFile: what the export and the import dialog share: the settings they work through
// (the running program's, which the dialog owns, or a host a test hands in), the window's
// frame, the path row ("ファイルの場所" or "保存する場所", the path box and "..." that browses
// for CSV and vCard files) and 閉じる(&C); and what follows a run: the focus back on the path
// box when nothing was typed, else the path the run resolved, shown in the box.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "ICsvHost.h"

class CMyGlobal;
class QFileDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmCsvFile : public QDialog {
    Q_OBJECT
    // Ahead of host_, which refers to it when the dialog owns its host.
    std::unique_ptr<ICsvHost> ownedHost_;

  public:
    // Result of the last run (the run's own result codes), -1 before the first.
    int LastResult() const { return lastResult_; }

    QLabel* lbl_Path = nullptr;
    QLineEdit* txt_Path = nullptr;
    QPushButton* cmd_FileName = nullptr;
    QPushButton* cmd_Close = nullptr;

    void cmd_FileNameClick();

  protected:
    enum class Direction { kImport, kExport };
    // Over the running program's settings, and over a host the caller keeps.
    TfrmCsvFile(CMyGlobal& global, Direction direction, const QString& title, QWidget* parent);
    TfrmCsvFile(ICsvHost& host, Direction direction, const QString& title, QWidget* parent);

    // The rows are made where the dialog places them, since the order widgets are made in is
    // the tab order: label, path box and "..." in one row; action and 閉じる at the right.
    QHBoxLayout* PathRow();
    QHBoxLayout* ButtonRow(QPushButton* action);
    // The file chooser of "...": an existing file to import, or a file to export to, whose
    // overwriting the export asks about itself.
    QFileDialog* FileDialog() const { return fileDialog_; }
    // The path as typed; false (the focus back on the path box) when it holds a character the
    // program cannot keep.
    bool TypedPath(std::string& path);
    // After a run: the focus back on the path box when nothing was typed, else path shown.
    void ShowRunPath(bool nothingTyped, const std::string& path);

    ICsvHost& host_;
    int lastResult_ = -1;

  private:
    TfrmCsvFile(std::unique_ptr<ICsvHost> owned, ICsvHost* borrowed, Direction direction,
                const QString& title, QWidget* parent);

    bool import_ = false;
    QFileDialog* fileDialog_ = nullptr;
};
