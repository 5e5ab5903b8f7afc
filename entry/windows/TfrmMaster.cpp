/*
 * Edits one list of category names that is kept in a file: names are loaded into a list box, where
 * they can be added, renamed, moved and deleted. A rename reaches the contact table at once, while
 * the list file is written a single time, after the dialog has ended and only if ListChanged is
 * set. EditItem holds the row being renamed, or -1 while a new name is typed, and TextChanged
 * marks typed text that closing or starting anew would lose. Edit runs the whole cycle and returns
 * the renames made, so the caller can follow them.
 */
#include "TfrmMaster.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "AddressBookFields.h"
#include "CMyCategoryList.h"
#include "CMyEnterMovesFocus.h"
#include "CMyGlobal.h"
#include "CMySjisValidator.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "WhiteOnNavy.h"

namespace {

constexpr int kMaxName = 20;

}  // namespace

TfrmMaster::TfrmMaster(CMyDB& table, const std::string& path, const std::string& title,
                       const std::string& field, QWidget* parent)
    : QDialog(parent), table_(table), path_(path), field_(field) {
    CreateControls();
    lbl_Title->setText(ToQString(title));
    setWindowTitle(ToQString(title) + ToQString(u8"の編集"));
    loading_ = true;
    for (const std::string& name : CMyCategoryList::Load(path_)) {
        AddItem(name);
    }
    loading_ = false;
}

void TfrmMaster::CreateControls() {
    setObjectName(QStringLiteral("frmMaster"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(415, 253);

    lbl_Title = new QLabel(this);
    lbl_Title->setGeometry(8, 8, 273, 25);
    QFont titleFont = lbl_Title->font();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    lbl_Title->setFont(titleFont);

    lbl_Kind = new QLabel(ToQString(u8"新　規"), this);
    lbl_Kind->setGeometry(344, 8, 65, 17);
    lbl_Kind->setAlignment(Qt::AlignCenter);
    QFont kindFont = lbl_Kind->font();
    kindFont.setBold(true);
    lbl_Kind->setFont(kindFont);
    WhiteOnNavy(lbl_Kind);

    lst_List = new QListWidget(this);
    lst_List->setObjectName(QStringLiteral("lst_List"));
    lst_List->setGeometry(8, 40, 273, 161);
    // SelectedRow relies on this mode: it takes the first selected item as the only one.
    lst_List->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* caption = new QLabel(ToQString(u8"項目名"), this);
    caption->setGeometry(8, 218, 45, 17);
    txt_Data = new QLineEdit(this);
    txt_Data->setObjectName(QStringLiteral("txt_Data"));
    txt_Data->setGeometry(56, 216, 225, 20);
    CMySjisValidator::Attach(txt_Data, kMaxName);
    CMyEnterMovesFocus::Attach({txt_Data});

    auto* panel = new QFrame(this);
    panel->setGeometry(296, 32, 113, 217);
    WhiteOnNavy(panel);
    auto button = [panel](const char* name, const char8_t* text, int top) {
        auto* b = new QPushButton(ToQString(text), panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(8, top, 97, 25);
        b->setAutoDefault(false);
        return b;
    };
    cmd_New = button("cmd_New", u8"新規(&N)", 16);
    cmd_Up = button("cmd_Up", u8"上へ", 56);
    cmd_Down = button("cmd_Down", u8"下へ", 80);
    cmd_Input = button("cmd_Input", u8"登録(&I)", 128);
    cmd_Del = button("cmd_Del", u8"削除(&D)", 152);
    cmd_Close = button("cmd_Close", u8"閉じる(&C)", 184);

    connect(lst_List, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { lst_ListDblClick(lst_List->row(item)); });
    // textChanged also fires when the code fills or clears the box. loading_ masks those changes;
    // without it, merely opening a name for renaming would bring up the discard question.
    connect(txt_Data, &QLineEdit::textChanged, this, [this] {
        if (!loading_) TextChanged = true;
    });
    connect(cmd_New, &QPushButton::clicked, this, [this] { cmd_NewClick(); });
    connect(cmd_Input, &QPushButton::clicked, this, [this] { cmd_InputClick(); });
    connect(cmd_Up, &QPushButton::clicked, this, [this] { cmd_UpClick(0); });
    connect(cmd_Down, &QPushButton::clicked, this, [this] { cmd_UpClick(1); });
    connect(cmd_Del, &QPushButton::clicked, this, [this] { cmd_DelClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { close(); });
}

// Returns the names in row order from the stored bytes, not from the displayed text. Both the
// duplicate check and the saved file are built on this.
std::vector<std::string> TfrmMaster::Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < lst_List->count(); ++i) {
        out.push_back(lst_List->item(i)->data(Qt::UserRole).toByteArray().toStdString());
    }
    return out;
}

// A negative before appends; otherwise the name goes above that row. SelectedRow returns -1 for no
// selection, so its result can be passed straight in.
void TfrmMaster::AddItem(const std::string& name, int before) {
    // The item keeps the name's own bytes: a code the 外字 table has no entry for shows as 〓
    // and must reach the list file and the contacts as it was.
    auto* item = new QListWidgetItem(ToQString(name));
    item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    if (before < 0) {
        lst_List->addItem(item);
    } else {
        lst_List->insertItem(before, item);
    }
}

int TfrmMaster::SelectedRow() const {
    const QList<QListWidgetItem*> selected = lst_List->selectedItems();
    return selected.isEmpty() ? -1 : lst_List->row(selected.front());
}

// Returns the box to entering a new name. The bytes remembered for the box are replaced along with
// its text, because cmd_InputClick reads the name back through FromQStringKept.
void TfrmMaster::StartNewItem() {
    loading_ = true;
    txt_Data->clear();
    RememberShown(txt_Data, {});
    loading_ = false;
    lbl_Kind->setText(ToQString(u8"新　規"));
    EditItem = -1;
    TextChanged = false;
}

void TfrmMaster::lst_ListDblClick(int row) {
    if (row < 0 || row >= lst_List->count()) return;
    loading_ = true;
    const std::string name = lst_List->item(row)->data(Qt::UserRole).toByteArray().toStdString();
    RememberShown(txt_Data, name);
    txt_Data->setText(ToQString(name));
    loading_ = false;
    lbl_Kind->setText(ToQString(u8"更　新"));
    // This is a plain row index, valid only while the rows stay put. Moving or deleting a row
    // therefore goes through StartNewItem, which resets it.
    EditItem = row;
    TextChanged = false;
}

void TfrmMaster::cmd_NewClick() {
    if (TextChanged &&
        ShowMessage(Sjis(u8"データの更新があります。破棄しますか？"), Sjis(u8"確認"),
                    MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return;
    StartNewItem();
    txt_Data->setFocus();
}

// Registers the typed name as a new row or as the new name of row EditItem. An empty or duplicate
// name is refused with the text left in the box for correction.
void TfrmMaster::cmd_InputClick() {
    const std::string text = FromQStringKept(txt_Data, txt_Data->text());
    if (text.empty()) {
        ShowWarning(Sjis(u8"項目名を入力して下さい。"));
        txt_Data->setFocus();
        return;
    }
    const std::vector<std::string> items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
        // The row being renamed is skipped, so registering it with its name unchanged is not
        // refused as a duplicate of itself.
        if (static_cast<int>(i) != EditItem && items[i] == text) {
            ShowWarning(Sjis(u8"既に登録されている項目名です。"));
            return;
        }
    }
    if (EditItem == -1) {
        // With rows A, B, C and B selected, the new name takes row 1: A, new, B, C. With no
        // selection it goes to the end.
        const int selected = SelectedRow();
        AddItem(text, selected);
    } else {
        const std::string old = items[static_cast<size_t>(EditItem)];
        // Contacts are touched only when the name really differs. Renames are collected in order:
        // A to B and then B to C leaves two pairs, so whoever follows them must apply them in
        // sequence.
        if (old != text) {
            WaitCursor wait;
            if (CMyCategoryList::Rename(table_, field_, old, text) < 0) {
                ShowWarning(Sjis(u8"分類の更新に失敗しました。"));
            }
            renames_.emplace_back(old, text);
        }
        lst_List->item(EditItem)->setText(ToQString(text));
        lst_List->item(EditItem)->setData(Qt::UserRole, QByteArray::fromStdString(text));
    }
    StartNewItem();
    ListChanged = true;
    txt_Data->setFocus();
}

void TfrmMaster::cmd_UpClick(int tag) {
    if (EditItem != -1) StartNewItem();
    const int row = SelectedRow();
    const int to = tag == 1 ? row + 1 : row - 1;
    // The test on row is needed besides those on the target: with nothing selected row is -1, and
    // moving down would give target 0, which looks valid.
    if (row < 0 || to < 0 || to >= lst_List->count()) {
        Messages().Beep();
        return;
    }
    // takeItem hands the item over and insertItem gives it back to the list, so its stored bytes
    // move with it. Selecting it again lets repeated clicks carry the same name further.
    QListWidgetItem* item = lst_List->takeItem(row);
    lst_List->insertItem(to, item);
    lst_List->setCurrentRow(to);
    item->setSelected(true);
    ListChanged = true;
}

void TfrmMaster::cmd_DelClick() {
    const int row = SelectedRow();
    if (row >= 0) {
        if (ShowMessage(Sjis(u8"削除します。よろしいですか？"), Sjis(u8"確認"), MsgIcon::Question,
                        MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
            return;
        // takeItem gives up ownership, so the item must be deleted here. Only the list entry goes;
        // the contact table is not touched.
        delete lst_List->takeItem(row);
    }
    StartNewItem();
    ListChanged = true;
}

bool TfrmMaster::CanClose() {
    if (!TextChanged) return true;
    if (ShowMessage(Sjis(u8"データの更新があります。破棄しますか？"), Sjis(u8"確認"),
                    MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return false;
    // One close can ask twice: closeEvent calls QDialog::closeEvent, which calls reject, and that
    // checks again. Clearing the flag after Yes keeps the second check silent. Esc goes to reject
    // directly.
    TextChanged = false;
    return true;
}

void TfrmMaster::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmMaster::reject() {
    if (!CanClose()) return;
    QDialog::reject();
}

void TfrmMaster::done(int result) {
    QDialog::done(result);
    WriteChangedList();
}

// Called from done and again from Edit. listWritten_ makes the second call do nothing, and being
// set before the save it also keeps a failure from being reported twice.
void TfrmMaster::WriteChangedList() {
    if (!ListChanged || listWritten_) return;
    listWritten_ = true;
    if (!CMyCategoryList::Save(path_, Items())) ShowWarning(Sjis(u8"データの保存に失敗しました。"));
}

// List 1 is the major categories; any other number means the minor ones. The field's name serves
// both as the dialog's title and as the field in which contacts are renamed. onChanged may be
// empty, and runs after the list has been written.
TfrmMaster::Renames TfrmMaster::Edit(CMyGlobal& global, CMyDB& table, int list, QWidget* parent,
                                     const std::function<void()>& onChanged) {
    const bool major = list == 1;
    const std::string& title = FieldName(major ? BookField::kMajor : BookField::kMinor);
    TfrmMaster editor(table, global.Path().UserFile(major ? "kiv_ms01.nms" : "kiv_ms02.nms"), title,
                      title, parent);
    editor.exec();
    // The program's close ends every loop without closing the window: the names registered
    // here (and the contacts already renamed to them) must still reach the list file.
    editor.WriteChangedList();
    if (editor.ListChanged && onChanged) onChanged();
    return editor.GetRenames();
}
