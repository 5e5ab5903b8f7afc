/*
 * Carries a typed name to a change in the layout list. A subclass builds its form with NameBox()
 * and ButtonRow(); its cmd_OkClick() has the list check TypedName() and passes the verdict to
 * Commit(), which closes the dialog with 1 once the change has succeeded.
 */
#include "TfrmLayoutName.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "CMyLayoutList.h"
#include "CMyLayoutNameValidator.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmLayoutName::TfrmLayoutName(CMyGlobal& global, PrintLayout& layout, const char8_t* title,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      global_(global),
      layout_(layout) {
    setWindowTitle(ToQString(title));
    setMinimumWidth(300);
}

// Call it before ButtonRow() for the tab order, and before TypedName() or Commit(), which use
// txt_Name without a null check.
QLineEdit* TfrmLayoutName::NameBox() {
    txt_Name = new QLineEdit(this);
    CMyLayoutNameValidator::Attach(txt_Name);
    return txt_Name;
}

QHBoxLayout* TfrmLayoutName::ButtonRow() {
    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setAutoDefault(false);
    cmd_Cancel->setAutoDefault(false);
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    return buttons;
}

std::string TfrmLayoutName::TypedName() const {
    std::string name;
    if (!FromQString(txt_Name->text(), name)) name = "\x01";  // refused as a bad name
    return name;
}

// Answering No returns without a message and leaves the dialog open with the name as typed.
void TfrmLayoutName::Commit(int checked, const char8_t* question, const std::function<int()>& apply,
                            const std::function<bool(int code)>& nameAtFault) {
    int rc = checked;
    if (rc == CMyLayoutList::kOk) {
        if (!AskYesNo(Sjis(question))) return;
        // The change's code replaces the check's, so the branch below reports a failure of either
        // one.
        rc = apply();
    }
    if (rc != CMyLayoutList::kOk) {
        ShowWarning(CMyLayoutList::Message(rc));
        if (nameAtFault(rc)) txt_Name->setFocus();
        return;
    }
    done(1);
}

void TfrmLayoutName::cmd_CancelClick() {
    done(0);
}
