/*
 * Runs the export dialog: the user arranges fields in two lists, picks the rows and a path, and
 * cmd_OkClick hands these to the CSV export or the vCard writer. The lists are mere views of
 * fields_: a button changes fields_ first, and ShowLists then redraws both from it. Build makes
 * the widgets and ends with FormCreate, which loads the fields of the table and the remembered
 * path. A run reports through lastResult_ and a message and leaves the dialog open for another
 * one.
 */
#include "TfrmExport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CMyVCardWriter.h"
#include "CsvPath.h"
#include "Messages.h"
#include "QtText.h"

namespace {
const QString kTitle = QStringLiteral("Norvela（エクスポート）");
}  // namespace

// The base class is constructed first, so host_ is already bound when export_ receives it.
TfrmExport::TfrmExport(CMyGlobal& global, CMyRec& rows, QWidget* parent)
    : TfrmCsvFile(global, Direction::kExport, kTitle, parent), rows_(rows), export_(host_) {
    Build();
}

TfrmExport::TfrmExport(ICsvHost& host, CMyRec& rows, QWidget* parent)
    : TfrmCsvFile(host, Direction::kExport, kTitle, parent), rows_(rows), export_(host_) {
    Build();
}

// The statements that make widgets are in tab order, which is why PathRow() is called between the
// check boxes and cmd_Ok although the layouts come later.
void TfrmExport::Build() {
    lbl_Title1 =
        new QLabel(QStringLiteral("抽出中したデータをＣＳＶ形式でエクスポートします。"), this);
    lbl_Title2 =
        new QLabel(QStringLiteral("エクスポートする項目を選択して、実行してください。"), this);
    lbl_From = new QLabel(QStringLiteral("元"), this);
    lbl_To = new QLabel(QStringLiteral("転送項目"), this);
    lst_From = new QListWidget(this);
    lst_To = new QListWidget(this);
    cmd_Right = new QPushButton(QStringLiteral(">"), this);
    cmd_Left = new QPushButton(QStringLiteral("<"), this);
    cmd_RightAll = new QPushButton(QStringLiteral(">>"), this);
    cmd_LeftAll = new QPushButton(QStringLiteral("<<"), this);
    cmd_Up = new QPushButton(QStringLiteral("↑"), this);
    cmd_Down = new QPushButton(QStringLiteral("↓"), this);
    cmd_Up->setProperty("tag", 0);
    cmd_Down->setProperty("tag", 1);
    // Radio buttons with the same parent exclude each other, so these two need no button group;
    // another pair placed directly on the dialog would join them.
    rdo_Shown = new QRadioButton(QStringLiteral("表示中の宛名"), this);
    rdo_All = new QRadioButton(QStringLiteral("全ての宛名（差出人を含む）"), this);
    rdo_Shown->setChecked(true);
    chk_Field = new QCheckBox(QStringLiteral("フィールド名を付けて出力する。"), this);
    chk_Utf8 = new QCheckBox(QStringLiteral("UTF-8で出力する（外字は文字のまま）。"), this);
    QHBoxLayout* pathRow = PathRow();
    cmd_Ok = new QPushButton(QStringLiteral("エクスポート(&E)"), this);
    // cmd_Ok is included, so Enter in the path box does not start an export.
    for (QPushButton* b :
         {cmd_Right, cmd_Left, cmd_RightAll, cmd_LeftAll, cmd_Up, cmd_Down, cmd_Ok})
        b->setAutoDefault(false);
    SaveDialog1 = FileDialog();

    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    for (QPushButton* b : {cmd_Right, cmd_Left, cmd_RightAll, cmd_LeftAll}) moves->addWidget(b);
    moves->addStretch(1);
    auto* order = new QVBoxLayout;
    order->addStretch(1);
    order->addWidget(cmd_Up);
    order->addWidget(cmd_Down);
    order->addStretch(1);
    auto* lists = new QGridLayout;
    lists->addWidget(lbl_From, 0, 0);
    lists->addWidget(lbl_To, 0, 2);
    lists->addWidget(lst_From, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lst_To, 1, 2);
    lists->addLayout(order, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Title1);
    layout->addWidget(lbl_Title2);
    layout->addWidget(new QLabel(
        QStringLiteral(
            "ファイル名を .vcf にすると、vCard 3.0 で書き出します（項目の選択は使いません）。"),
        this));
    auto* which = new QHBoxLayout;
    which->addWidget(rdo_Shown);
    which->addWidget(rdo_All);
    which->addStretch(1);
    layout->addLayout(lists);
    layout->addLayout(which);
    layout->addWidget(chk_Field);
    layout->addWidget(chk_Utf8);
    layout->addLayout(pathRow);
    layout->addLayout(ButtonRow(cmd_Ok));
    // Keeps the dialog at the size its layout asks for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_Right, &QPushButton::clicked, this, &TfrmExport::cmd_RightClick);
    connect(cmd_Left, &QPushButton::clicked, this, &TfrmExport::cmd_LeftClick);
    connect(cmd_RightAll, &QPushButton::clicked, this, &TfrmExport::cmd_RightAllClick);
    connect(cmd_LeftAll, &QPushButton::clicked, this, &TfrmExport::cmd_LeftAllClick);
    // Both arrows share one handler, and the argument gives the direction.
    connect(cmd_Up, &QPushButton::clicked, this, [this] { cmd_UpClick(0); });
    connect(cmd_Down, &QPushButton::clicked, this, [this] { cmd_UpClick(1); });
    connect(lst_From, &QListWidget::itemDoubleClicked, this, &TfrmExport::lst_FromDblClick);
    connect(lst_To, &QListWidget::itemDoubleClicked, this, &TfrmExport::lst_ToDblClick);
    connect(cmd_Ok, &QPushButton::clicked, this, &TfrmExport::cmd_OkClick);

    // Has to come last, because it fills the lists, the check box and the path box made above.
    FormCreate();
}

// Checks the wanted button instead of unchecking the other: Qt does not let the checked button of
// an exclusive group be unchecked directly.
void TfrmExport::SetAllContacts(bool all) {
    (all ? rdo_All : rdo_Shown)->setChecked(true);
}

void TfrmExport::FormCreate() {
    // A record set without a table gives two empty lists instead of a null dereference.
    if (rows_.Table()) {
        fields_.Reset(*rows_.Table());
    } else {
        fields_.Reset(std::vector<std::string>());
    }
    ShowLists();
    chk_Field->setChecked(true);
    // Index 2 is the last exported path; the box stays empty when there is none.
    txt_Path->setText(ToQString(host_.GetRecentPath(2)));
}

// Redraws both lists from fields_. Clearing them drops the selection, so a caller that wants a row
// of lst_To selected afterwards passes its new index; the default -1 selects nothing.
void TfrmExport::ShowLists(int selectTo) {
    lst_From->clear();
    lst_To->clear();
    for (const std::string& f : fields_.From()) lst_From->addItem(ToQString(f));
    for (const std::string& f : fields_.To()) lst_To->addItem(ToQString(f));
    if (selectTo >= 0) lst_To->setCurrentRow(selectTo);
}

namespace {
// The selected row of a list, or -1 when no row is selected.
int SelectedRow(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    // The current item need not be selected, for example when a list has just received the
    // keyboard focus, so being current is not enough to move a field.
    return item && item->isSelected() ? list->row(item) : -1;
}
}  // namespace

void TfrmExport::lst_FromDblClick() {
    cmd_RightClick();
}

void TfrmExport::lst_ToDblClick() {
    cmd_LeftClick();
}

void TfrmExport::cmd_RightClick() {
    // With nothing selected the row passed is -1. A refused move beeps and leaves both lists as
    // they are, with their selection.
    if (!fields_.MoveRight(SelectedRow(lst_From))) {
        Messages().Beep();
        return;
    }
    ShowLists();
}

void TfrmExport::cmd_LeftClick() {
    if (!fields_.MoveLeft(SelectedRow(lst_To))) {
        Messages().Beep();
        return;
    }
    ShowLists();
}

void TfrmExport::cmd_RightAllClick() {
    fields_.RightAll();
    ShowLists();
}

void TfrmExport::cmd_LeftAllClick() {
    fields_.LeftAll();
    ShowLists();
}

void TfrmExport::cmd_UpClick(int tag) {
    const int row = SelectedRow(lst_To);
    // Both moves return the new row of the field, or a negative number when it cannot move. A tag
    // other than 1 means up.
    const int moved = tag == 1 ? fields_.MoveDown(row) : fields_.MoveUp(row);
    if (moved < 0) {
        Messages().Beep();
        return;
    }
    // The moved field stays selected, so repeated clicks carry it further: moved up from row 3 it
    // is selected at row 2, and the next click starts there.
    ShowLists(moved);
}

void TfrmExport::cmd_OkClick() {
    std::string path;
    // TypedPath has already warned and set the focus, so there is nothing more to report.
    if (!TypedPath(path)) return;
    CMyRec* rows = &rows_;
    // Without a table there is nothing to bind, and the run goes on with rows_ itself.
    if (rdo_All->isChecked() && rows_.Table() != nullptr) {
        // The whole book in its own order, as norvela-cli csv export writes it: a file read
        // into another user brings the senders along.
        everyone_.Bind(rows_.Table());
        // Sort and filter are set on everyone_, a separate record set over the same table, so the
        // rows shown in the main window keep theirs.
        everyone_.SetSort("", 0);
        everyone_.SetFilter("");
        ShowWarnings(everyone_.Warnings());
        rows = &everyone_;
    }
    // A .vcf file takes the contacts as vCards, every field a vCard has a place for.
    if (IsVCardPath(path)) {
        CMyVCardWriter writer(host_);
        // The result may come from either class but is compared with CMyCsvExport's codes below,
        // so the two have to agree on those values.
        lastResult_ = writer.Run(path, *rows, AskThroughMessages);
        ShowRequest(writer.Message());
    } else {
        export_.utf8 = chk_Utf8->isChecked();
        lastResult_ =
            export_.Run(path, fields_.To(), chk_Field->isChecked(), *rows, AskThroughMessages);
        ShowRequest(export_.Message());
    }
    // The missing choice is in the lists, so the focus goes there and the path box keeps what was
    // typed.
    if (lastResult_ == CMyCsvExport::kNoFields) {
        lst_To->setFocus();
        return;
    }
    // The run may have completed path with a folder or an extension; the box then shows the file
    // it worked on.
    ShowRunPath(lastResult_ == CMyCsvExport::kEmptyPath, path);
}
