/*
 * Lets the user move fields between two lists and order the right one, while chooser_ holds the
 * real state. Each button passes the selected row to chooser_; if it refuses, the dialog beeps,
 * otherwise ShowLists refills both lists from it. The widgets are therefore only a view, and
 * nothing is read back from them but the selection. The caller's columns are written on OK alone,
 * so cancelling needs no undo.
 */
#include "TfrmHyo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "CMyLine.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmHyo::TfrmHyo(const CMyDB& table, CMyLine& columns, QWidget* owner)
    : QDialog(owner), columns_(columns) {
    setWindowTitle(ToQString(u8"Norvela（項目設定）"));
    lst_From = new QListWidget(this);
    lst_To = new QListWidget(this);
    lst_From->setObjectName(QStringLiteral("lst_From"));
    lst_To->setObjectName(QStringLiteral("lst_To"));
    for (QListWidget* l : {lst_From, lst_To}) l->setMinimumSize(150, 260);
    cmd_RightAll = new QPushButton(QStringLiteral(">>"), this);
    cmd_Right = new QPushButton(QStringLiteral(">"), this);
    cmd_Left = new QPushButton(QStringLiteral("<"), this);
    cmd_LeftAll = new QPushButton(QStringLiteral("<<"), this);
    cmd_Up = new QToolButton(this);
    cmd_Down = new QToolButton(this);
    cmd_Up->setArrowType(Qt::UpArrow);
    cmd_Down->setArrowType(Qt::DownArrow);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setDefault(true);
    // Push buttons in a QDialog are auto-default, so the one last clicked would take over Enter.
    // Switching this off keeps Enter on OK while a list has the focus.
    for (QPushButton* b : {cmd_RightAll, cmd_Right, cmd_Left, cmd_LeftAll, cmd_Ok, cmd_Close})
        b->setAutoDefault(false);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {cmd_RightAll, cmd_Right, cmd_Left, cmd_LeftAll}) moves->addWidget(b);
    moves->addStretch();
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(cmd_Up);
    order->addWidget(cmd_Down);
    order->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(ToQString(u8"全項目"), this), 0, 0);
    grid->addWidget(new QLabel(ToQString(u8"表示項目"), this), 0, 2);
    grid->addWidget(lst_From, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(lst_To, 1, 2);
    grid->addLayout(order, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);

    connect(cmd_RightAll, &QPushButton::clicked, this, [this] { cmd_RightAllClick(); });
    connect(cmd_Right, &QPushButton::clicked, this, [this] { cmd_RightClick(); });
    connect(cmd_Left, &QPushButton::clicked, this, [this] { cmd_LeftClick(); });
    connect(cmd_LeftAll, &QPushButton::clicked, this, [this] { cmd_LeftAllClick(); });
    // The tag gives the direction: 0 is up, 1 is down.
    connect(cmd_Up, &QToolButton::clicked, this, [this] { cmd_UpDownClick(0); });
    connect(cmd_Down, &QToolButton::clicked, this, [this] { cmd_UpDownClick(1); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    // Esc rejects the dialog, which is キャンセル.
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_CloseClick(); });
    // A double click moves the entry clicked.
    connect(lst_From, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // cmd_RightClick works on the selection, so the clicked entry is made current first. A
        // successful move refills the list and deletes item, which must not be used afterwards.
        lst_From->setCurrentItem(item);
        cmd_RightClick();
    });
    connect(lst_To, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        lst_To->setCurrentItem(item);
        cmd_LeftClick();
    });

    // The chooser has to be opened before the first ShowLists, which reads both lists from it.
    chooser_.Open(table, columns);
    ShowLists(-1, -1);
}

// Rebuilds both lists from the chooser. Clearing them loses the selection, so the caller names the
// row to select in each, or -1 for none.
void TfrmHyo::ShowLists(int fromRow, int toRow) {
    auto fill = [](QListWidget* list, const std::vector<std::string>& names, int row) {
        list->clear();
        for (const std::string& n : names) list->addItem(ToQString(n));
        list->setCurrentRow(row);
        if (row < 0) list->clearSelection();
    };
    fill(lst_From, chooser_.From(), fromRow);
    fill(lst_To, chooser_.To(), toRow);
}

namespace {
// Gives the row of the first selected entry, or -1 when nothing is selected. It asks for the
// selection and not the current row, since a list can have a current row with nothing selected.
int Selected(QListWidget* list) {
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}
}  // namespace

void TfrmHyo::cmd_RightAllClick() {
    chooser_.AllRight();
    ShowLists(-1, -1);
}

void TfrmHyo::cmd_LeftAllClick() {
    chooser_.AllLeft();
    ShowLists(-1, -1);
}

void TfrmHyo::cmd_RightClick() {
    if (!chooser_.Right(Selected(lst_From))) {
        Messages().Beep();
        return;
    }
    ShowLists(-1, -1);
}

void TfrmHyo::cmd_LeftClick() {
    if (!chooser_.Left(Selected(lst_To))) {
        Messages().Beep();
        return;
    }
    ShowLists(-1, -1);
}

// Selects the row Move returns, so that repeated clicks go on shifting the same column. A negative
// row means that nothing moved.
void TfrmHyo::cmd_UpDownClick(int tag) {
    const int row = chooser_.Move(Selected(lst_To), tag == 0);
    if (row < 0) {
        Messages().Beep();
        return;
    }
    ShowLists(-1, row);
}

void TfrmHyo::cmd_OkClick() {
    // When Apply refuses, the dialog stays open with Changed still 0, and the user can go on
    // choosing.
    if (!chooser_.Apply(columns_)) {
        ShowWarning(Sjis(u8"表示項目を選択して下さい。"));
        return;
    }
    Changed = 1;
    accept();
}

void TfrmHyo::cmd_CloseClick() {
    reject();
}
