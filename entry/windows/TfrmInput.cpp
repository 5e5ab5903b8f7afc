/*
 * Fills an entry form from one address book record, gathers its fields into an EntryValues and has
 * CMyEntry write them back. ShowRecord loads what editIndex_ points at, -1 being a new entry; the
 * commands save if needed, change that index and show again. editIndex_ is only a row in rec_,
 * while shownRecord_ names the record itself, and LocateShownRecord finds the row again when rows
 * have shifted. loading_ keeps the filling of controls from counting as an edit, and modified_
 * decides whether moving saves and closing asks. Dialogs and the main list are reached through
 * hooks_.
 */
#include "TfrmInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QUrl>
#include <cstdio>
#include <string_view>
#include <unordered_set>

#include "AddressBookFields.h"
#include "CMyAddressBook.h"
#include "CMyAddressText.h"
#include "CMyCategoryList.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyKana.h"
#include "CMyNewYearFields.h"
#include "CMyNewYearGrid.h"
#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "CMyReadingCapture.h"
#include "CMyRec.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmAddress.h"

namespace {

// The reading the name's typing fills in stops where the reading field does.
const int kKanaLimit = FieldInfo(BookField::kKana).size;

std::string Text(const QString& q) {
    std::string out;
    FromQString(q, out);
    return out;
}

// The fields keep what they were given, so that a code the 外字 table has no entry for, shown
// as 〓, is saved as it was wherever the user left it.
std::string Text(const QLineEdit* e) {
    return FromQStringKept(e, e->text());
}

std::string Text(const QComboBox* box) {
    return FromQStringKept(box, box->currentText());
}

// The bytes are noted before the text is set, since setText emits textChanged at once and a
// handler reading the field must find the new note. Text() relies on it to give back the bytes
// behind what is shown.
void SetText(QLineEdit* e, const std::string& sjis) {
    RememberShown(e, sjis);
    e->setText(ToQString(sjis));
}

void SetText(QComboBox* box, const std::string& sjis) {
    RememberShown(box, sjis);
    box->setCurrentText(ToQString(sjis));
}

// A null value reads as empty, so callers can search and compare without a check of their own.
std::string Field(const CMyRec& rec, BookField name) {
    const char* v = rec.GetValue(FieldName(name));
    return v ? v : "";
}

// The list returned has the order of the box, so a box index is also an index into it; Values()
// takes the stored bytes from there and not from the text shown. The index is reset because Qt
// selects the first item added to an empty box.
std::vector<std::string> LoadInto(QComboBox* box, const std::string& path) {
    std::vector<std::string> items = CMyCategoryList::Load(path);
    box->clear();
    for (const std::string& i : items) box->addItem(ToQString(i));
    box->setCurrentIndex(-1);
    return items;
}

}  // namespace

TfrmInput::TfrmInput(CMyAddressBook& book, CMyPostal& postal, QWidget* parent)
    : QDialog(parent), global_(book.Global()), postal_(postal), rec_(book.Rec()) {
    // The controls must exist before ConnectHandlers, which looks them up and connects them.
    CreateControls();
    ConnectHandlers();
    hooks_.browseAddress = [this](int prefecture, const std::string& name, AddressPick& pick) {
        TfrmAddress browser(postal_, global_.Ritu(), this);
        // A prefecture of 0 or more opens the browser at start 1 with that prefecture; a negative
        // one opens it at start 0.
        browser.SetStart(prefecture >= 0 ? 1 : 0, prefecture, name);
        browser.exec();
        if (!browser.IsChosen()) return false;
        pick.code = browser.ChosenCode();
        pick.prefecture = browser.ChosenPrefecture();
        pick.cityAndTown = browser.ChosenCity() + browser.ChosenTown();
        return true;
    };
    hooks_.chooseTown = [this](const std::vector<PostalAddress>& rows) {
        TfrmAddress browser(postal_, global_.Ritu(), this);
        browser.SetChoices(rows);
        browser.exec();
        return browser.IsChosen() ? browser.ChosenChoice() : -1;
    };
    hooks_.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    {
        // The handlers are connected by now, so without the blockers filling the boxes would reach
        // ChangeMade.
        const QSignalBlocker b1(cbo_Div1), b2(cbo_Div2);
        div1Items_ = LoadInto(cbo_Div1, global_.Path().UserFile("kiv_ms01.nms"));
        div2Items_ = LoadInto(cbo_Div2, global_.Path().UserFile("kiv_ms02.nms"));
    }
    if (global_.Furigana()) CaptureOn = InstallReadingCapture(txt_Name, txt_Kana, kKanaLimit);
    // There is no category editor until SetHooks brings one, and it then switches these buttons
    // on.
    cmd_Db1->setEnabled(false);
    cmd_Db2->setEnabled(false);
}

TfrmInput::~TfrmInput() = default;

// A browse, town or URL hook left empty keeps the one already in place. The other hooks are taken
// as given, so leaving them empty switches off what they do: no category editor, no import offer,
// no list refresh.
void TfrmInput::SetHooks(Hooks hooks) {
    if (!hooks.browseAddress) hooks.browseAddress = std::move(hooks_.browseAddress);
    if (!hooks.chooseTown) hooks.chooseTown = std::move(hooks_.chooseTown);
    if (!hooks.openUrl) hooks.openUrl = std::move(hooks_.openUrl);
    hooks_ = std::move(hooks);
    cmd_Db1->setEnabled(static_cast<bool>(hooks_.editCategories));
    cmd_Db2->setEnabled(static_cast<bool>(hooks_.editCategories));
}

void TfrmInput::ConnectHandlers() {
    // findChildren goes down through every level, so the edit inside an editable combo box under
    // client reports typing here too. An edit created after this call would not be connected.
    for (QLineEdit* e : client->findChildren<QLineEdit*>()) {
        connect(e, &QLineEdit::textChanged, this, [this] { ChangeMade(); });
    }
    for (int i = 0; i < 4; ++i) {
        connect(txt_Joint[i], &QLineEdit::textChanged, this, [this, i] { txt_JointChange(i); });
    }
    for (QComboBox* c : {cbo_Seibetu, cbo_Div1, cbo_Div2, cbo_SenderName}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ChangeMade(); });
    }
    for (QCheckBox* c : {chk_Sender, chk_Print}) {
        connect(c, &QCheckBox::toggled, this, [this] { ChangeMade(); });
    }
    connect(grd_NewYear, &CMyNewYearGrid::changed, this, [this] { ChangeMade(); });
    connect(cmd_Input, &QPushButton::clicked, this, [this] { cmd_InputClick(); });
    connect(mnu_Input, &QAction::triggered, this, [this] { cmd_InputClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { close(); });
    connect(mnu_Close, &QAction::triggered, this, [this] { close(); });
    connect(cmd_New, &QPushButton::clicked, this, [this] { cmd_NewClick(); });
    connect(cmd_Left, &QPushButton::clicked, this, [this] { cmd_MoveClick(-1); });
    connect(cmd_Right, &QPushButton::clicked, this, [this] { cmd_MoveClick(1); });
    connect(cmd_Del, &QPushButton::clicked, this, [this] { cmd_DelClick(); });
    connect(cmd_Address, &QPushButton::clicked, this, [this] { cmd_AddressClick(); });
    connect(cmd_Mail, &QPushButton::clicked, this, [this] { cmd_MailClick(); });
    connect(cmd_WWW, &QPushButton::clicked, this, [this] { cmd_WWWClick(); });
    connect(cmd_Db1, &QPushButton::clicked, this, [this] { cmd_DbClick(1); });
    connect(cmd_Db2, &QPushButton::clicked, this, [this] { cmd_DbClick(2); });
}

void TfrmInput::ChangeMade() {
    // Only loading_ is looked at: a text the code sets outside ShowRecord, such as a postal code
    // put in order on leaving its field, counts as an edit as well.
    if (!loading_) modified_ = true;
}

// ---- Showing ----------------------------------------------------------------------------------

void TfrmInput::ShowForm(int editIndex, int editTab) {
    editIndex_ = editIndex;
    editTab_ = editTab;
    // Both belong to one opening of the form. Saved makes done() refresh the list, so a value left
    // from an earlier opening would refresh it for nothing.
    Saved = 0;
    lastSaved_ = -1;
    ShowRecord();
    // The form can be shown many times after its construction, and the furigana setting may have
    // changed in between; CaptureOn tells what is installed now.
    if (global_.Furigana() && !CaptureOn) {
        CaptureOn = InstallReadingCapture(txt_Name, txt_Kana, kKanaLimit);
    } else if (!global_.Furigana() && CaptureOn) {
        RemoveReadingCapture(txt_Name);
        CaptureOn = false;
    }
}

void TfrmInput::Execute(int editIndex, int editTab) {
    ShowForm(editIndex, editTab);
    // The form opens in the middle of the screen, wherever the main window stands.
    if (QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen()) {
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    exec();
}

// Compares the stored bytes and not the texts shown, so two names that look alike on screen are
// still told apart. The first match wins; a text the list does not hold leaves the box without a
// choice.
void TfrmInput::SelectItem(QComboBox* box, const std::vector<std::string>& items,
                           const std::string& text) {
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i] == text) {
            index = static_cast<int>(i);
            break;
        }
    }
    box->setCurrentIndex(index);
}

void TfrmInput::ShowRecord() {
    loading_ = true;
    const bool isNew = editIndex_ == -1;
    // The order has to be that of the items in cbo_Seibetu, since SelectItem turns the place found
    // here into a box index.
    static const std::vector<std::string> sexes = {Sjis(u8"男"), Sjis(u8"女")};
    if (isNew) {
        // With -1 here SaveRecord asks for a new record; anything else would have it write over an
        // existing one.
        shownRecord_ = -1;
        cbo_Div1->setCurrentIndex(-1);
        if (editTab_ == -1) {
            chk_Sender->setChecked(true);
        } else {
            chk_Sender->setChecked(false);
            // Tab 0 stands for no category and tab 3 selects item 2. A tab beyond the list leaves
            // the box empty.
            const int item = editTab_ - 1;
            if (editTab_ >= 1 && item < cbo_Div1->count()) cbo_Div1->setCurrentIndex(item);
        }
        chk_Print->setChecked(true);
        // The text too: an honorific typed last time would stay in the edit of item 0.
        cbo_Keisyou->setCurrentIndex(0);
        SetText(cbo_Keisyou, Text(cbo_Keisyou->itemText(0)));
        cbo_Seibetu->setCurrentIndex(-1);
        cbo_Div2->setCurrentIndex(-1);
        for (const FieldEdit& f : fieldEdits_) SetText(f.edit, std::string());
        SetText(txt_Seinengappi, std::string());
        lbl_Age->clear();
        for (int i = 0; i < 4; ++i) {
            cbo_JointKeisyou[i]->setCurrentIndex(-1);
            SetText(cbo_JointKeisyou[i], std::string());
        }
        LoadSenderNames(std::string());
        grd_NewYear->ShowRecord(CMyNewYearRecord(), CMyNewYearFields::CurrentYear());
    } else {
        rec_.GoTo(editIndex_);
        // Read after GoTo, so it names the very record whose fields are shown below.
        shownRecord_ = rec_.CurrentRecord();
        // rfind from position 0 looks at the first character only: a value starting with 0 unticks
        // the box, while 1 and an empty value tick it. chk_Print follows the same rule.
        chk_Sender->setChecked(Field(rec_, BookField::kSender).rfind('0', 0) != 0);
        chk_Print->setChecked(Field(rec_, BookField::kPrint).rfind('0', 0) != 0);
        for (const FieldEdit& f : fieldEdits_) SetText(f.edit, Field(rec_, f.field));
        // The honorific boxes are editable: a stored 君 or さん is shown, not dropped.
        for (const FieldBox& f : fieldBoxes_) SetText(f.box, Field(rec_, f.field));
        SelectItem(cbo_Seibetu, sexes, Field(rec_, BookField::kSex));
        const std::string birthday = Field(rec_, BookField::kBirthday);
        SetText(txt_Seinengappi, global_.FormatDate(birthday, global_.Wareki()));
        ShowAge(birthday);
        SelectItem(cbo_Div1, div1Items_, Field(rec_, BookField::kMajor));
        SelectItem(cbo_Div2, div2Items_, Field(rec_, BookField::kMinor));
        LoadSenderNames(Field(rec_, BookField::kSenderName));
        CMyNewYearRecord record;
        std::string damage;
        // What a failed Read left behind is dropped and the grid gets an empty record together
        // with the reason. The grid then reports Damaged(), and Values() leaves the stored text
        // out of the save.
        if (!record.Read(Field(rec_, BookField::kNewYearRecord), &damage)) record = {};
        grd_NewYear->ShowRecord(record, CMyNewYearFields::CurrentYear(), damage);
    }
    // The signals of the controls were delivered while they were being filled, so none is still to
    // come when loading_ falls. modified_ is cleared last, as the form now matches the record.
    loading_ = false;
    modified_ = false;
    txt_Name->setFocus();
    cmd_Left->setEnabled(!isNew);
    cmd_Right->setEnabled(!isNew);
    cmd_Del->setEnabled(!isNew);
}

void TfrmInput::ShowAge(const std::string& birthday) {
    lbl_Age->setText(ToQString(CMyEntry::AgeText(global_, birthday)));
}

// Reads the plain fields and boxes first and then overwrites the entries that need more than their
// text, so the lines after the two loops must stay after them.
EntryValues TfrmInput::Values() const {
    EntryValues v;
    for (const FieldEdit& f : fieldEdits_) v[f.field] = Text(f.edit);
    for (const FieldBox& f : fieldBoxes_) v[f.field] = Text(f.box);
    v[BookField::kSender] = chk_Sender->isChecked() ? "1" : "0";
    v[BookField::kPrint] = chk_Print->isChecked() ? "1" : "0";
    v[BookField::kKana] = CMyKana::ToHalfWidth(v[BookField::kKana]);
    v[BookField::kSex] = cbo_Seibetu->currentIndex() >= 0 ? Text(cbo_Seibetu->currentText()) : "";
    v[BookField::kBirthday] = Text(txt_Seinengappi);
    const int d1 = cbo_Div1->currentIndex(), d2 = cbo_Div2->currentIndex();
    // Taken from the loaded list by index, so the category is saved with its own bytes. No choice,
    // or an index the list does not reach, gives an empty value.
    v[BookField::kMajor] =
        d1 >= 0 && d1 < static_cast<int>(div1Items_.size()) ? div1Items_[d1] : "";
    v[BookField::kMinor] =
        d2 >= 0 && d2 < static_cast<int>(div2Items_.size()) ? div2Items_[d2] : "";
    // An honorific without its name would print alone.
    for (int i = 0; i < kJointCount; ++i)
        if (v[JointField(i)].empty()) v[JointHonorificField(i)].clear();
    // Each name's own bytes: one holding a code shown as 〓 still names its sender.
    v[BookField::kSenderName] = cbo_SenderName->currentIndex() > 0
                                    ? cbo_SenderName->currentData().toByteArray().toStdString()
                                    : "";
    // For a damaged record no New Year value is put in at all; keepNewYear tells the save that the
    // stored text stays.
    v.keepNewYear = grd_NewYear->Damaged();
    if (!v.keepNewYear) v[BookField::kNewYearRecord] = grd_NewYear->Record().Text();
    return v;
}

void TfrmInput::txt_JointChange(int row) {
    // While a record is loading its joint names must not gain an honorific the record does not
    // have. Otherwise the first character typed for a name brings the first honorific of the list,
    // unless one is already there.
    if (loading_ || txt_Joint[row]->text().isEmpty()) return;
    if (cbo_JointKeisyou[row]->currentText().isEmpty()) {
        cbo_JointKeisyou[row]->setCurrentIndex(0);
        cbo_JointKeisyou[row]->setCurrentText(cbo_JointKeisyou[row]->itemText(0));
    }
}

void TfrmInput::LoadSenderNames(const std::string& current) {
    const QSignalBlocker quiet(cbo_SenderName);
    cbo_SenderName->clear();
    // Item 0 is blank and means no sender name; Values() counts a choice only from index 1 on.
    cbo_SenderName->addItem(QString());
    int chosen = 0;
    const CMyDB* table = rec_.Table();
    // Without a table both indexes are -1, and the loop below does not run.
    const int sender = table ? table->FieldIndex(FieldName(BookField::kSender)) : -1;
    const int name = table ? table->FieldIndex(FieldName(BookField::kName)) : -1;
    // Names already listed are looked up here rather than in the combo, whose search is a
    // pass over its items: a book of many senders would pay their square at every opening.
    std::unordered_set<std::string_view> listed;
    // The set holds views and no copies, so the pointers GetValue returns have to stay good until
    // the loop ends. Reading the table directly also leaves the position of rec_ where it was.
    for (int r = 0; table && sender >= 0 && name >= 0 && r < table->RecordCount(); ++r) {
        const char* flag = table->GetValue(sender, r);
        if (!flag || flag[0] != '1') continue;
        const char* n = table->GetValue(name, r);
        const char* bytes = table->RecordBytes(r);
        // The walk goes over the table's raw records, so deleted ones turn up as well; the flag in
        // their first byte keeps them out, as an empty name does.
        if (!n || !*n || !bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted))
            continue;
        // Senders A, B, A give the items blank, A, B; with B as the current name, chosen becomes
        // 2.
        if (!listed.insert(n).second) continue;
        cbo_SenderName->addItem(ToQString(std::string(n)), QByteArray(n));
        if (current == n) chosen = cbo_SenderName->count() - 1;
    }
    // A name no sender record carries any more is shown, so saving does not drop it unseen.
    if (!current.empty() && chosen == 0) {
        cbo_SenderName->addItem(ToQString(current), QByteArray::fromStdString(current));
        chosen = cbo_SenderName->count() - 1;
    }
    cbo_SenderName->setCurrentIndex(chosen);
}

// ---- Saving -----------------------------------------------------------------------------------

int TfrmInput::LocateShownRecord() {
    // Puts the cursor of rec_ back on the record shown and returns its row. The cheap places are
    // tried first: where the cursor stands, then the row last known, then all rows. A record shown
    // at row 4 that has moved to row 9 fails the first two and is found by the scan. For a new
    // entry, or a record no row holds, the result is -1 and GoTo is not called, so callers must
    // not take the cursor for the shown record then.
    if (shownRecord_ < 0) return -1;
    if (rec_.CurrentRecord() == shownRecord_) return rec_.Position();
    if (editIndex_ >= 0 && rec_.RecordAt(editIndex_) == shownRecord_) return rec_.GoTo(editIndex_);
    for (int row = 0; row < rec_.Count(); ++row) {
        if (rec_.RecordAt(row) == shownRecord_) return rec_.GoTo(row);
    }
    return -1;
}

bool TfrmInput::SaveRecord() {
    // The reading is kept in half-width katakana, whatever the user typed into the field.
    const std::string kana = Text(txt_Kana);
    const std::string half = CMyKana::ToHalfWidth(kana);
    if (half != kana) SetText(txt_Kana, half);

    // The record number goes along, not the row, so the right record is written even if the rows
    // have shifted since it was shown.
    const CMyEntry::SaveResult r = CMyEntry::SaveRecord(rec_, global_, shownRecord_, Values());
    if (!r.ok) {
        ShowWarning(r.message);
        // The user is led to the field the message is about; the form keeps all that was typed,
        // and false tells the calling command to stop.
        switch (r.focus) {
            case CMyEntry::Focus::Birthday:
                txt_Seinengappi->setFocus();
                txt_Seinengappi->selectAll();
                break;
            case CMyEntry::Focus::Div1:
                cbo_Div1->setFocus();
                break;
            case CMyEntry::Focus::Div2:
                cbo_Div2->setFocus();
                break;
            case CMyEntry::Focus::Bikou1:
                txt_Bikou1->setFocus();
                break;
            case CMyEntry::Focus::Bikou2:
                txt_Bikou2->setFocus();
                break;
            case CMyEntry::Focus::Unchanged:
                break;
        }
        return false;
    }
    // From now on the form stands for the record written, also when it was a new one, so a
    // second save changes that record instead of adding another or writing over a neighbour.
    shownRecord_ = r.record;
    lastSaved_ = r.record;
    // The written record may be on another row now or on none; in the latter case the cursor's
    // position has to serve.
    const int row = LocateShownRecord();
    editIndex_ = row >= 0 ? row : rec_.Position();
    // Cleared after the save, because putting the reading in half-width above may itself have set
    // it.
    modified_ = false;
    Saved = 1;
    return true;
}

// ---- Commands ---------------------------------------------------------------------------------

void TfrmInput::cmd_InputClick() {
    // Only an untouched new entry is refused. An existing record is saved even when nothing was
    // changed.
    if (!modified_ && editIndex_ == -1) {
        ShowWarning(Sjis(u8"データが登録されていません。"));
        return;
    }
    // The row is taken before the save, which may move the record. After saving row 4 the form
    // goes on to row 5, wherever the saved record now stands.
    LocateShownRecord();
    const int position = rec_.Position();
    // SaveRecord overwrites editIndex_, so whether this was a new entry has to be remembered here.
    const int index = editIndex_;
    if (!SaveRecord()) return;
    if (!chk_Continu->isChecked()) {
        // accept() ends in done(), which refreshes the list; the refresh below is for the form
        // that stays open.
        accept();
        return;
    }
    if (hooks_.refreshList) hooks_.refreshList();
    modified_ = false;
    if (index == -1) {
        editIndex_ = -1;
    } else {
        // GoTo's answer is kept and not the row asked for, as position + 1 may lie past the last
        // row.
        editIndex_ = rec_.GoTo(position + 1);
    }
    ShowRecord();
    txt_Name->setFocus();
}

void TfrmInput::cmd_NewClick() {
    // A save that is refused ends the command here, so the typed text is not replaced by an empty
    // form.
    if (modified_ && !SaveRecord()) return;
    editIndex_ = -1;
    ShowRecord();
}

void TfrmInput::cmd_MoveClick(int step) {
    if (modified_ && !SaveRecord()) return;
    // Prev and Next count from the cursor, which a save or the main window may have left
    // elsewhere, so it is set on the shown record first.
    LocateShownRecord();
    const bool exists = step < 0 ? rec_.HasPrev() : rec_.HasNext();
    if (!exists) {
        Messages().Beep();
        return;
    }
    if (step < 0) {
        rec_.Prev();
    } else {
        rec_.Next();
    }
    editIndex_ = rec_.Position();
    ShowRecord();
}

void TfrmInput::cmd_DelClick() {
    if (ShowMessage(Sjis(u8"削除します。よろしいですか？"), Sjis(u8"確認"), MsgIcon::Warning,
                    MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return;
    // Delete() acts on the record under the cursor. If the shown record cannot be found, going on
    // would delete another one.
    if (LocateShownRecord() < 0) return;
    const int position = rec_.Position();
    // The records after it move down one: a record saved earlier is no longer known here.
    lastSaved_ = -1;
    rec_.Delete();
    if (hooks_.refreshList) hooks_.refreshList();
    modified_ = false;
    Saved = 1;
    if (!chk_Continu->isChecked()) {
        accept();
        return;
    }
    // The record that followed has moved up into the same row: after deleting row 4, the old row 5
    // is shown. The row was noted beforehand because the refresh may move the cursor.
    editIndex_ = rec_.GoTo(position);
    ShowRecord();
    txt_Name->setFocus();
}

void TfrmInput::cmd_DbClick(int list) {
    if (!hooks_.editCategories) return;
    QComboBox* box = list == 1 ? cbo_Div1 : cbo_Div2;
    const std::vector<std::string>& items = list == 1 ? div1Items_ : div2Items_;
    // Copied and not referenced, since ReloadCategories replaces the list it comes from.
    std::string chosen =
        box->currentIndex() >= 0 && box->currentIndex() < static_cast<int>(items.size())
            ? items[static_cast<size_t>(box->currentIndex())]
            : std::string();
    // Neither the reload nor the new selection is an edit of the contact, so the flag is put back
    // at the end as it was.
    const bool wasModified = modified_;
    const Renames renames = hooks_.editCategories(list);
    // A choice renamed in the editor follows its new name; the contacts already carry it.
    for (const auto& [from, to] : renames) {
        // chosen changes as the loop runs, so renames are followed in turn: with A to B and then B
        // to C, a choice of A ends as C.
        if (!chosen.empty() && CMyCategoryList::EqualIgnoringCase(chosen.c_str(), from))
            chosen = to;
    }
    ReloadCategories();
    const QSignalBlocker block(box);
    // ReloadCategories looks for the old name and finds nothing after a rename, so the choice is
    // made once more under the new one. A category removed in the editor leaves the box empty.
    SelectItem(box, list == 1 ? div1Items_ : div2Items_, chosen);
    modified_ = wasModified;
}

void TfrmInput::ReloadCategories() {
    const std::string path1 = global_.Path().UserFile("kiv_ms01.nms");
    const std::string path2 = global_.Path().UserFile("kiv_ms02.nms");
    const struct {
        QComboBox* box;
        std::vector<std::string>* items;
        const std::string& path;
    } boxes[] = {{cbo_Div1, &div1Items_, path1}, {cbo_Div2, &div2Items_, path2}};
    for (const auto& b : boxes) {
        const QSignalBlocker block(b.box);
        const int index = b.box->currentIndex();
        // Noted before LoadInto, which clears the box and replaces the list. The choice is found
        // again by name: a category moved from place 2 to place 5 stays selected.
        const std::string noted =
            index >= 0 && index < static_cast<int>(b.items->size()) ? (*b.items)[index] : "";
        *b.items = LoadInto(b.box, b.path);
        SelectItem(b.box, *b.items, noted);
    }
}

// ---- Fields -----------------------------------------------------------------------------------

void TfrmInput::txt_SeinengappiExit() {
    const std::string text = Text(txt_Seinengappi);
    // An empty birthday is allowed; only the age shown for the former one has to go.
    if (text.empty()) {
        lbl_Age->clear();
        return;
    }
    if (!global_.IsDate(text)) {
        ShowWarning(Sjis(u8"不正な日付です。"));
        txt_Seinengappi->setFocus();
        return;
    }
    SetText(txt_Seinengappi, global_.FormatDate(text, global_.Wareki()));
    // The age is worked out from the date as typed, formatted with the era setting off, and not
    // from the field, which may show the era form by now.
    ShowAge(global_.FormatDate(text, false));
}

void TfrmInput::txt_YubinExit() {
    const std::string text = Text(txt_Yubin);
    const std::string fixed = CMyEntry::PostalCodeOnLeave(text);
    // Set only when it differs, because setText clears the undo history and sends the cursor to
    // the end.
    if (fixed != text) SetText(txt_Yubin, fixed);
}

void TfrmInput::txt_KanaExit() {
    const std::string text = Text(txt_Kana);
    const std::string half = CMyKana::ToHalfWidth(text);
    if (half != text) SetText(txt_Kana, half);
}

void TfrmInput::txt_NameKeyUp() {
    // Runs on key release, when the edit has already taken the key, so an empty name here means
    // the user has just deleted it. Its reading goes too, or the next name's reading would be
    // appended to it.
    if (global_.Furigana() && txt_Name->text().isEmpty() && !txt_Kana->text().isEmpty())
        txt_Kana->clear();
}

void TfrmInput::cmd_AddressClick() {
    // Without postal files every code would be "not found" and the browser empty.
    const bool installed = postal_.HasPostalData();
    // Each use of postal_ in this method is followed by TakeWarning, so a warning appears at the
    // step that raised it and not at a later one.
    ShowRequest(WarningRequest(postal_.TakeWarning()));
    if (!installed) {
        const std::string missing = Sjis(u8"郵便番号データがインストールされていません。");
        if (!hooks_.importPostal) {
            ShowWarning(missing);
            return;
        }
        if (ShowMessage(missing + Sjis(u8"\n郵便番号のインポートを行いますか？"), Sjis(u8"確認"),
                        MsgIcon::Question, MsgButtons::YesNo, MsgResult::Yes) != MsgResult::Yes)
            return;
        hooks_.importPostal();
        // Asked again, since the import may have ended without bringing any data.
        const bool imported = postal_.HasPostalData();
        ShowRequest(WarningRequest(postal_.TakeWarning()));
        if (!imported) return;
    }
    const std::string code = Text(txt_Yubin);
    // Incomplete codes go straight to the browser: 100 is too short, and 100-000 has seven
    // characters but only six digits. 1000001 and 100-0001 are looked up.
    if (code.size() < 7 || (code.size() == 7 && code[3] == '-')) {
        OpenAddressBrowser();
        return;
    }
    const std::vector<PostalAddress> rows = postal_.LookupAll(code);
    ShowRequest(WarningRequest(postal_.TakeWarning()));
    if (rows.empty()) {
        ShowWarning(Sjis(u8"該当住所が見つかりません。"));
        OpenAddressBrowser();
        return;
    }
    if (rows.size() == 1) {
        FillFromPostalRow(rows.front(), false);
        return;
    }
    // A code of several towns: the first would be a guess; the user takes one of them.
    const int taken = hooks_.chooseTown ? hooks_.chooseTown(rows) : -1;
    // A list closed without a choice gives -1 and leaves the form as it was.
    if (taken < 0 || taken >= static_cast<int>(rows.size())) return;
    FillFromPostalRow(rows[static_cast<size_t>(taken)], true);
}

// chosen is true when the user has picked this town from several. The browser is then not opened
// afterwards, since it would ask for the same choice again.
void TfrmInput::FillFromPostalRow(const PostalAddress& row, bool chosen) {
    SetText(txt_Yubin, row.code);
    // The plan is made from the address lines as they stand now and must come before any of them
    // is changed.
    const CMyAddressText::LookupPlan plan =
        CMyAddressText::PlanLookup(row.address, Text(txt_Zyusyo1), Text(txt_Zyusyo2));
    if (!plan.prefecture.empty() && plan.prefecture != Text(cbo_Ken->currentText())) {
        cbo_Ken->setCurrentText(ToQString(plan.prefecture));
        // cbo_Ken is not among the boxes ConnectHandlers listens to, so the change is noted by
        // hand.
        modified_ = true;
    }
    switch (plan.action) {
        case CMyAddressText::LookupPlan::OpenBrowser:
            // The first line already begins with the town taken.
            if (!chosen) {
                OpenAddressBrowser();
                return;
            }
            break;
        case CMyAddressText::LookupPlan::SetLine1:
            SetText(txt_Zyusyo1, plan.line1);
            break;
        case CMyAddressText::LookupPlan::AskLine1: {
            const std::string question =
                Sjis(u8"住所を変更します。よろしいですか？\n　【変更前】") + Text(txt_Zyusyo1) +
                Sjis(u8"\n　【変更後】") + plan.line1;
            // The postal code and the prefecture are filled in by now; a No keeps only the first
            // address line as it was.
            if (ShowMessage(question, Sjis(u8"確認"), MsgIcon::Question, MsgButtons::YesNo,
                            MsgResult::Yes) != MsgResult::Yes) {
                if (!chosen) OpenAddressBrowser();
                return;
            }
            SetText(txt_Zyusyo1, plan.line1);
            break;
        }
    }
    txt_Zyusyo1->setFocus();
}

void TfrmInput::OpenAddressBrowser() {
    const std::string ken = Text(cbo_Ken->currentText());
    // The browser numbers the prefectures as its files do.
    const int number = CMyPostalImport::PrefectureNumber(ken);
    AddressPick pick;
    // The prefecture's name is passed only with a number of 0 or more. Without a pick the fields
    // stay untouched.
    if (!hooks_.browseAddress || !hooks_.browseAddress(number, number >= 0 ? ken : "", pick))
        return;
    SetText(txt_Yubin, pick.code);
    cbo_Ken->setCurrentText(ToQString(pick.prefecture));
    // A place picked in the browser replaces the first line without a question, unlike a row that
    // was looked up.
    SetText(txt_Zyusyo1, pick.cityAndTown);
    txt_Zyusyo1->setFocus();
}

void TfrmInput::cmd_MailClick() {
    const std::string address = Text(txt_EMail);
    if (address.empty()) {
        Messages().Beep();
        return;
    }
    if (!CMyEntry::IsMailAddress(address)) {
        ShowWarning(Sjis(u8"不正なメールアドレスです。"));
        return;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded: a ? or & in the text stays part of the address and opens no header.
    url.setPath(ToQString(address), QUrl::DecodedMode);
    if (hooks_.openUrl) hooks_.openUrl(url);
}

void TfrmInput::cmd_WWWClick() {
    const std::string text = Text(txt_URL);
    if (text.empty()) {
        Messages().Beep();
        return;
    }
    const std::string address = CMyEntry::WebAddress(text);
    const QUrl url(ToQString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // StrictMode makes a malformed address invalid instead of mending it. openUrl starts whatever
    // program the system ties to a scheme, so only http and https are let through.
    if (address.empty() || !url.isValid() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        ShowWarning(Sjis(u8"不正なHPアドレスです。"));
        return;
    }
    if (hooks_.openUrl) hooks_.openUrl(url);
}

// ---- Events -----------------------------------------------------------------------------------

bool TfrmInput::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter moves on like Tab. Returning true keeps the key from the dialog, which would
            // otherwise press its default button.
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Delete && (watched == cbo_Div1 || watched == cbo_Div2)) {
            // Emptying the box is no change of its own: the close question stays away.
            auto* box = static_cast<QComboBox*>(watched);
            const QSignalBlocker block(box);
            box->setCurrentIndex(-1);
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && watched == txt_Name) {
        txt_NameKeyUp();
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window for a message box or a pop-up is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // Leaving it for 登録 is the save's to check: one message, not two.
            if (watched == txt_Seinengappi && QApplication::focusWidget() != cmd_Input)
                txt_SeinengappiExit();
            if (watched == txt_Yubin) txt_YubinExit();
            if (watched == txt_Kana) txt_KanaExit();
        }
    }
    // The exit handlers above do not consume the event, so the field still gets its own focus-out
    // handling.
    return QDialog::eventFilter(watched, event);
}

bool TfrmInput::CanClose() {
    if (!modified_) return true;
    if (ShowMessage(Sjis(u8"更新があります。破棄しますか？"), Sjis(u8"確認"), MsgIcon::Warning,
                    MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes)
        return false;
    // Cleared on Yes, because one closing can ask twice: closeEvent calls QDialog::closeEvent,
    // which calls reject() on a visible dialog, and that comes here again.
    modified_ = false;
    return true;
}

void TfrmInput::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Esc key arrives here without a close event, so the question has to be asked here too.
void TfrmInput::reject() {
    if (!CanClose()) return;
    QDialog::reject();
}

// Both accept() and reject() end here, so the list is also refreshed when the user saves some
// records and then closes the form without saving the last. Clearing Saved keeps a second call
// from refreshing again.
void TfrmInput::done(int result) {
    QDialog::done(result);
    if (Saved && hooks_.refreshList) hooks_.refreshList();
    Saved = 0;
}
