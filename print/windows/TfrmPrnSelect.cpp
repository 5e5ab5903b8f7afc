/*
 * Shows the layout names as a list whose row numbers are the indexes into LayoutNames, so a row
 * serves directly as the result and as the argument for renaming and deleting. Each change to the
 * layouts is followed by FillList, which brings the rows back in step and clears the result. Only
 * cmd_OkClick sets a result, just before the dialog ends.
 */
#include "TfrmPrnSelect.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyGlobal.h"
#include "CMyLayoutList.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmNewRep.h"
#include "TfrmReNameRep.h"

TfrmPrnSelect::TfrmPrnSelect(CMyGlobal& global, PrintLayout& layout, QWidget* parent)
    : QDialog(parent), global_(global), layout_(layout) {
    setWindowTitle(ToQString(u8"用紙リスト"));
    lst_List = new QListWidget(this);
    cmd_Ok = new QPushButton(ToQString(u8"選択(&S)..."), this);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_New = new QPushButton(ToQString(u8"新規用紙(&N)..."), this);
    cmd_ReName = new QPushButton(ToQString(u8"名前変更(&C)..."), this);
    cmd_Del = new QPushButton(ToQString(u8"削除(&D)"), this);
    cmd_Ok->setDefault(true);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {cmd_Ok, cmd_Cancel}) side->addWidget(b);
    side->addSpacing(16);
    for (QPushButton* b : {cmd_New, cmd_ReName, cmd_Del}) side->addWidget(b);
    side->addStretch();
    auto* main = new QHBoxLayout(this);
    main->addWidget(lst_List, 1);
    main->addLayout(side);
    resize(380, 260);

    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    // The double click has already made its item current, so the OK handler can read the row as
    // usual.
    connect(lst_List, &QListWidget::itemDoubleClicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
    connect(cmd_New, &QPushButton::clicked, this, [this] { cmd_NewClick(); });
    connect(cmd_ReName, &QPushButton::clicked, this, [this] { cmd_ReNameClick(); });
    connect(cmd_Del, &QPushButton::clicked, this, [this] { cmd_DelClick(); });
    FillList();
}

void TfrmPrnSelect::SetChoiceOnly(bool on) {
    for (QPushButton* b : {cmd_New, cmd_ReName, cmd_Del}) b->setEnabled(!on);
}

void TfrmPrnSelect::FillList() {
    // Row i must stay name i: sorting or filtering the widget would break the indexes. A refill
    // moves the selection back to the first row, whichever was current before.
    lst_List->clear();
    CMyLine& names = global_.LayoutNames();
    for (int i = 0; i < names.Count(); ++i) lst_List->addItem(ToQString(names.GetText(i)));
    if (lst_List->count() > 0) lst_List->setCurrentRow(0);
    selectedIndex_ = -1;
}

void TfrmPrnSelect::cmd_OkClick() {
    selectedIndex_ = lst_List->currentRow();
    // An empty list has current row -1, so OK then ends as a rejection.
    done(selectedIndex_ >= 0 ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmPrnSelect::cmd_CancelClick() {
    selectedIndex_ = -1;
    done(QDialog::Rejected);
}

void TfrmPrnSelect::cmd_NewClick() {
    TfrmNewRep dialog(global_, layout_, this);
    // The names are read again only when the dialog reports 1.
    if (dialog.exec() == 1) FillList();
}

void TfrmPrnSelect::cmd_ReNameClick() {
    TfrmReNameRep dialog(global_, layout_, this);
    // Without a current row this passes -1, and the dialog's exec then returns 0 without opening.
    dialog.SetIndex(lst_List->currentRow());
    // Also after a refusal of the printer file's new name: the layout has its new name then.
    dialog.exec();
    FillList();
}

void TfrmPrnSelect::cmd_DelClick() {
    CMyLayoutList list(global_);
    const int index = lst_List->currentItem() != nullptr ? lst_List->currentRow() : -1;
    // The check comes before the question, so the user is not asked to confirm a deletion that
    // would be refused. A refusal and a failed deletion share the warning below, and answering no
    // leaves the list as it is.
    int rc = list.CheckDelete(index);
    if (rc == CMyLayoutList::kOk) {
        if (!AskYesNo(Sjis(u8"削除します。よろしいですか？"))) return;
        rc = list.Delete(index);
    }
    if (rc != CMyLayoutList::kOk) {
        ShowWarning(CMyLayoutList::Message(rc));
        return;
    }
    FillList();
}
