#include "TfrmReNameRep.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyEnterMovesFocus.h"
#include "CMyGlobal.h"
#include "CMyLayoutList.h"
#include "CMyLayoutNameValidator.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmReNameRep::TfrmReNameRep(CMyGlobal& global, PrintLayout& layout, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      global_(global),
      layout_(layout) {
    setWindowTitle(ToQString(u8"印刷名を変更する"));
    txt_Name = new QLineEdit(this);
    CMyLayoutNameValidator::Attach(txt_Name);
    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setAutoDefault(false);
    cmd_Cancel->setAutoDefault(false);
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(ToQString(u8"印刷名"), this));
    main->addWidget(txt_Name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    main->addLayout(buttons);
    setMinimumWidth(300);
    CMyEnterMovesFocus::Attach({txt_Name});
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
}

void TfrmReNameRep::SetIndex(int index) {
    index_ = index;
    CMyLine& names = global_.LayoutNames();
    if (index >= 0 && index < names.Count()) txt_Name->setText(ToQString(names.GetText(index)));
}

int TfrmReNameRep::exec() {
    if (index_ < 0 || index_ >= global_.LayoutNames().Count()) return 0;
    return QDialog::exec();
}

void TfrmReNameRep::cmd_OkClick() {
    std::string name;
    if (!FromQString(txt_Name->text(), name)) name = "\x01";  // refused below as a bad name
    CMyLayoutList list(global_);
    int rc = list.CheckRename(index_, name);
    if (rc == CMyLayoutList::kOk) {
        if (!AskYesNo(Sjis(u8"名前を変更します。よろしいですか？"))) return;
        rc = list.Rename(layout_, index_, name);
    }
    if (rc != CMyLayoutList::kOk) {
        ShowWarning(CMyLayoutList::Message(rc));
        txt_Name->setFocus();
        return;
    }
    done(1);
}

void TfrmReNameRep::cmd_CancelClick() {
    done(0);
}
