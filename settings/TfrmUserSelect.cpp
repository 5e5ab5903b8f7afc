/*
 * Lets a user be picked from a list and opened or deleted, leaving the work itself to users_. The
 * constructor loads the users before it fills the list, and each handler hands the selected row on
 * to users_. A refused step leaves the dialog open and the list as it was.
 */
#include "TfrmUserSelect.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyGlobal.h"
#include "QtText.h"
#include "Sjis.h"

TfrmUserSelect::TfrmUserSelect(CMyGlobal& global, IOpenBook& book, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      book_(book),
      users_(global, AskThroughMessages) {
    setObjectName(QStringLiteral("frmUserSelect"));
    setWindowTitle(ToQString(u8"ユーザーを開く"));
    setModal(true);
    users_.Load();

    lst_List = new QListWidget(this);
    lst_List->addItem(ToQString(u8"（メインユーザー）"));
    // Row 0 is the main user, so the first name goes to row 1; the handlers pass these row numbers
    // on unchanged.
    for (const std::string& name : users_.Names()) lst_List->addItem(ToQString(name));
    cmd_Del = new QPushButton(ToQString(u8"削除(&D)"), this);
    cmd_Ok = new QPushButton(ToQString(u8"開く(&O)"), this);
    cmd_Ok->setDefault(true);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_Del);
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lst_List);
    layout->addLayout(buttons);
    resize(284, 265);

    connect(lst_List, &QListWidget::itemDoubleClicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Del, &QPushButton::clicked, this, [this] { cmd_DelClick(); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
}

int TfrmUserSelect::SelectedRow() const {
    const QListWidgetItem* item = lst_List->currentItem();
    // A list can have a current item that is not selected, so both are tested.
    return item && item->isSelected() ? lst_List->currentRow() : -1;
}

void TfrmUserSelect::cmd_OkClick() {
    // On failure the dialog stays open for another choice, and Result() stays false.
    if (!users_.Open(SelectedRow(), book_, savedBefore_, bookFound_)) return;
    result_ = true;
    accept();
}

void TfrmUserSelect::cmd_DelClick() {
    const int row = SelectedRow();
    if (!users_.Delete(row)) return;
    // takeItem hands ownership back to the caller, hence the delete. The list is not reloaded, so
    // this keeps its rows in step with users_.
    delete lst_List->takeItem(row);
}

void TfrmUserSelect::cmd_CancelClick() {
    result_ = false;
    reject();
}
