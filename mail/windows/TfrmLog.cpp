#include "TfrmLog.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "FileSystem.h"
#include "QtText.h"

TfrmLog::TfrmLog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("ログ照会"));
    setSizeGripEnabled(true);
    resize(640, 420);
    txt_Memo = new QPlainTextEdit(this);
    txt_Memo->setReadOnly(true);
    // A long line (a server's refusal, a long subject) wraps inside the window: before, its
    // end lay out of sight past the window's edge. Japanese has no spaces to wrap at.
    txt_Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txt_Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txt_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmd_Close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txt_Memo, 1);
    layout->addLayout(buttons);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmLog::LoadFile(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        txt_Memo->clear();
        return false;
    }
    QString text = ToQString(bytes);
    text.remove(QLatin1Char('\r'));
    txt_Memo->setPlainText(text);
    return true;
}
