/*
 * Each key in txt_Find runs a search through check_ and leaves the hit in found_, which Enter then
 * ticks and an empty-field Backspace takes back. found_ is a row of view_, not a record number.
 * Rows can move when the list is refreshed, so whatever must outlast a refresh is kept as a record
 * number from RecordAt. Emptying the field runs the search again and overwrites lbl_Found, so
 * messages about a finished action are written after the clear. The hooks are optional: each is
 * tested before its call.
 */
#include "TfrmReceiveCheck.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyRec.h"
#include "CMySjisValidator.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

// view is kept by reference and also handed to check_, so both read the same rows. The widgets are
// children of this window and are deleted with it.
TfrmReceiveCheck::TfrmReceiveCheck(CMyRec& view, int year, Hooks hooks, QWidget* parent)
    : QDialog(parent), view_(view), check_(view, year), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("frmReceiveCheck"));
    setWindowTitle(ToQString(u8"受取チェック"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    spn_Year = new QSpinBox(this);
    spn_Year->setObjectName(QStringLiteral("spn_Year"));
    spn_Year->setRange(CMyNewYearRecord::kFirstYear, CMyNewYearRecord::kLastYear);
    spn_Year->setValue(year);
    spn_Year->setSuffix(ToQString(u8"年"));
    txt_Find = new QLineEdit(this);
    txt_Find->setObjectName(QStringLiteral("txt_Find"));
    txt_Find->setAttribute(Qt::WA_InputMethodEnabled, true);
    txt_Find->setValidator(new CMySjisValidator(30, txt_Find));
    txt_Find->setPlaceholderText(ToQString(u8"読みか名前"));
    lbl_Found = new QLabel(this);
    lbl_Found->setObjectName(QStringLiteral("lbl_Found"));
    lbl_Count = new QLabel(this);
    lbl_Count->setObjectName(QStringLiteral("lbl_Count"));
    cmd_New = new QPushButton(ToQString(u8"新規登録..."), this);
    cmd_New->setObjectName(QStringLiteral("cmd_New"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the year box could
    // press one of them.
    cmd_New->setAutoDefault(false);
    cmd_Close = new QPushButton(ToQString(u8"閉じる"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    cmd_Close->setAutoDefault(false);
    auto* help = new QLabel(
        ToQString(u8"Enter：受を記録　Shift+Enter：喪中を記録　BackSpace：最後の記録を取り消す"),
        this);
    help->setWordWrap(true);
    grid->addWidget(new QLabel(ToQString(u8"年賀状の年"), this), 0, 0);
    grid->addWidget(spn_Year, 0, 1);
    grid->addWidget(txt_Find, 1, 0, 1, 2);
    grid->addWidget(lbl_Found, 2, 0, 1, 2);
    grid->addWidget(help, 3, 0, 1, 2);
    grid->addWidget(lbl_Count, 4, 0, 1, 2);
    grid->addWidget(cmd_New, 5, 0);
    grid->addWidget(cmd_Close, 5, 1);
    txt_Find->installEventFilter(this);
    connect(txt_Find, &QLineEdit::textChanged, this, [this] { txt_FindChange(); });
    // Connected after the first setValue, so filling the box does not call SetYear; check_ got its
    // starting year in the constructor.
    connect(spn_Year, &QSpinBox::valueChanged, this, [this](int y) { check_.SetYear(y); });
    connect(cmd_New, &QPushButton::clicked, this, [this] { cmd_NewClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::close);
    ShowCount();
    txt_FindChange();
}

// A new contact is noticed by the record count alone: with 120 records before the form and 121
// after, the new one is record 120. If nothing was added, or there is no table, added is -1 and
// the loop does not run.
void TfrmReceiveCheck::cmd_NewClick() {
    const int before = view_.Table() ? view_.Table()->RecordCount() : 0;
    if (hooks_.newContact) hooks_.newContact();
    txt_Find->clear();
    // clear() sends no textChanged when the field is empty already, so the search is also run
    // directly. It must come before found_ is set below, as it overwrites both found_ and the
    // label.
    txt_FindChange();
    // The card of the sender just added is in the user's hand: Enter ticks it straight away.
    const int added = view_.Table() && view_.Table()->RecordCount() > before
                          ? view_.Table()->RecordCount() - 1
                          : -1;
    // Turns the record number into a view row. If the view does not show the new contact, no row
    // matches and found_ stays as the empty search left it.
    for (int row = 0; added >= 0 && row < view_.Count(); ++row) {
        if (view_.RecordAt(row) != added) continue;
        found_ = row;
        lbl_Found->setText(ToQString(NameOf(added) + Sjis(u8"（新規）")));
        if (hooks_.showRow) hooks_.showRow(row);
    }
    // The closed form hands the keyboard back to the main window; the next card is typed here.
    raise();
    activateWindow();
    txt_Find->setFocus();
}

void TfrmReceiveCheck::ShowCount() {
    lbl_Count->setText(
        ToQString(Sjis(u8"チェックした件数：") + std::to_string(check_.Count()) + Sjis(u8"件")));
}

void TfrmReceiveCheck::txt_FindChange() {
    std::string typed;
    // Text that cannot be converted counts as empty, so the line stays blank instead of saying
    // that nothing was found.
    if (!FromQString(txt_Find->text(), typed)) typed.clear();
    found_ = check_.Find(typed);
    if (found_ < 0) {
        lbl_Found->setText(typed.empty() ? QString() : ToQString(u8"見つかりません"));
        return;
    }
    const char* name =
        view_.Table()->GetValueByName(FieldName(BookField::kName), view_.RecordAt(found_));
    const char* kana =
        view_.Table()->GetValueByName(FieldName(BookField::kKana), view_.RecordAt(found_));
    // GetValueByName may give null, which std::string must not be built from, hence the empty
    // strings. Name 山田 with reading ヤマダ shows as 山田（ヤマダ）.
    lbl_Found->setText(ToQString(std::string(name ? name : "") + Sjis(u8"（") + (kana ? kana : "") +
                                 Sjis(u8"）")));
    if (hooks_.showRow) hooks_.showRow(found_);
}

void TfrmReceiveCheck::txt_FindEnter(CMyNewYearRecord::Mark mark) {
    if (found_ < 0) {
        Messages().Beep();
        return;
    }
    std::string message;
    // Taken before the refresh, since found_ may point to another contact afterwards. If record 42
    // moves from row 7 to row 3, the loop below finds it again and selects row 3.
    const int record = view_.RecordAt(found_);
    const bool ticked = check_.Tick(found_, mark, message);
    if (!message.empty()) ShowWarning(message);
    if (!ticked && message.empty()) Messages().Beep();  // ticked already
    ShowCount();
    if (ticked && hooks_.refreshList) hooks_.refreshList();
    // The list may have moved under the refresh: show the contact just ticked.
    for (int row = 0; row < view_.Count(); ++row)
        if (view_.RecordAt(row) == record && hooks_.showRow) hooks_.showRow(row);
    // Clearing typed text runs txt_FindChange, which blanks the label, so the result is written
    // only after this.
    txt_Find->clear();
    // The field is empty again for the next card: the line says whose card was just ticked.
    if (ticked)
        lbl_Found->setText(ToQString(NameOf(record) + Sjis(mark == CMyNewYearRecord::kMourning
                                                               ? u8"：喪中を記録しました"
                                                               : u8"：受を記録しました")));
}

// Takes a record number, not a view row; a null value gives an empty name.
std::string TfrmReceiveCheck::NameOf(int record) const {
    const char* name = view_.Table()->GetValueByName(FieldName(BookField::kName), record);
    return name ? name : "";
}

void TfrmReceiveCheck::UndoLast() {
    // Read before Undo, which may change what the last record is; it is used only once Undo has
    // succeeded.
    const int record = check_.LastRecord();
    if (!check_.Undo()) {
        Messages().Beep();
        return;
    }
    lbl_Found->setText(ToQString(NameOf(record) + Sjis(u8"：記録を取り消しました")));
    ShowCount();
    if (hooks_.refreshList) hooks_.refreshList();
}

// Sees the keys before the line edit does. Returning true ends the event there, so neither the
// field nor the dialog acts on Enter.
bool TfrmReceiveCheck::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txt_Find && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Only Shift is looked at: Ctrl+Enter, for example, records 受 like plain Enter.
            txt_FindEnter((e->modifiers() & Qt::ShiftModifier) ? CMyNewYearRecord::kMourning
                                                               : CMyNewYearRecord::kReceived);
            return true;
        }
        // While there is text, Backspace goes on to the line edit and deletes a character as
        // usual.
        if (e->key() == Qt::Key_Backspace && txt_Find->text().isEmpty()) {
            UndoLast();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
