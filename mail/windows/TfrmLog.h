// TfrmLog: the viewer of the send list (mail.log) and the last job's log (list.log): a
// read-only text filling a sizeable window. The caller loads the file and shows it modally.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

class TfrmLog : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmLog(QWidget* parent = nullptr);
    // False (the memo left empty) when the file cannot be read.
    bool LoadFile(const std::string& path);

    QPlainTextEdit* txt_Memo = nullptr;
    QPushButton* cmd_Close = nullptr;
};
