/*
 * Both search buttons end in Find, which reads the controls, has the record set look for a match
 * and passes the row found to the host's grid, with the outcome in the window title. changed_
 * decides how it looks: at 1 a new condition is built and searched from the start, at 0 the record
 * set steps on from its last match. Every control signal and every fresh show set it to 1, and a
 * search that was carried out sets it to 0. Find reads the boxes by item number, so it depends on
 * the order in which FormCreate fills them.
 */
#include "TfrmSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "AddressBookFields.h"
#include "CMyCondition.h"
#include "CMyDB.h"
#include "CMyEnterMovesFocus.h"
#include "CMyGlobal.h"
#include "CMyNewYearFields.h"
#include "CMyRec.h"
#include "CMySjisValidator.h"
#include "ISearchHost.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

// Converted once at the first call. The same text is the first item of cbo_Name and the mark by
// which BuildCondition knows a search over all fields.
const std::string& TfrmSearch::AllFieldsItem() {
    static const std::string item = Sjis(u8"（全項目）");
    return item;
}

std::string TfrmSearch::BuildCondition(const std::string& field, const std::string& text,
                                       SearchKind kind, bool matchCase, const CMyGlobal& global,
                                       const std::vector<std::string>& allFields) {
    // Only a search in the birthday field itself converts era dates; a search over all fields uses
    // the text as typed.
    const std::string value =
        field == FieldName(BookField::kBirthday) ? global.EraToYear(text) : text;
    // The number is carried over unchanged, so SearchKind and CMyCondition::Match must keep the
    // same values for the same kinds.
    const auto match = static_cast<CMyCondition::Match>(kind);
    if (field != AllFieldsItem()) return CMyCondition::Clause(field, value, match, matchCase);
    return CMyCondition::AnyClause(allFields, value, match, matchCase);
}

TfrmSearch::TfrmSearch(CMyRec& rec, CMyGlobal& global, ISearchHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      rec_(rec),
      global_(global),
      host_(host) {
    setObjectName(QStringLiteral("frmSearch"));
    setModal(false);
    setWindowTitle(ToQString(Sjis(u8"検索")));

    lbl_Name = new QLabel(ToQString(Sjis(u8"種類")), this);
    cbo_Name = new QComboBox(this);
    lbl_Data = new QLabel(ToQString(Sjis(u8"検索文字列")), this);
    txt_Data = new QLineEdit(this);
    lbl_Kind = new QLabel(ToQString(Sjis(u8"検索方法")), this);
    cbo_Kind = new QComboBox(this);
    chk_icmp = new QCheckBox(ToQString(Sjis(u8"大文字小文字判断する")), this);
    cmd_UpFind = new QPushButton(ToQString(Sjis(u8"上へ検索(&U)")), this);
    cmd_DownFind = new QPushButton(ToQString(Sjis(u8"下へ検索(&D)")), this);
    cmd_Close = new QPushButton(ToQString(Sjis(u8"閉じる(&C)")), this);

    lbl_Name->setBuddy(cbo_Name);
    lbl_Data->setBuddy(txt_Data);
    lbl_Kind->setBuddy(cbo_Kind);
    CMySjisValidator::Attach(txt_Data, kMaxText);
    txt_Data->setMinimumWidth(220);
    // No button takes Enter from the fields: there Enter moves to the next control.
    for (QPushButton* b : {cmd_UpFind, cmd_DownFind, cmd_Close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* fields = new QGridLayout;
    fields->addWidget(lbl_Name, 0, 0);
    fields->addWidget(cbo_Name, 0, 1);
    fields->addWidget(lbl_Data, 1, 0);
    fields->addWidget(txt_Data, 1, 1);
    fields->addWidget(lbl_Kind, 2, 0);
    fields->addWidget(cbo_Kind, 2, 1);
    fields->addWidget(chk_icmp, 3, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmd_UpFind);
    buttons->addWidget(cmd_DownFind);
    buttons->addWidget(cmd_Close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    // The window always takes the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cbo_Name, txt_Data);
    setTabOrder(txt_Data, cbo_Kind);
    setTabOrder(cbo_Kind, chk_icmp);
    setTabOrder(chk_icmp, cmd_UpFind);
    setTabOrder(cmd_UpFind, cmd_DownFind);
    setTabOrder(cmd_DownFind, cmd_Close);

    CMyEnterMovesFocus::Attach({cbo_Name, txt_Data, cbo_Kind});

    // Runs before the signals are connected, so filling the boxes does not call ControlChange;
    // FormCreate sets changed_ itself.
    FormCreate();

    connect(cbo_Name, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
    connect(txt_Data, &QLineEdit::textChanged, this, [this] { ControlChange(); });
    connect(cbo_Kind, &QComboBox::currentIndexChanged, this, [this] { ControlChange(); });
    connect(chk_icmp, &QCheckBox::toggled, this, [this] { ControlChange(); });
    connect(cmd_UpFind, &QPushButton::clicked, this, [this] { cmd_UpFindClick(); });
    connect(cmd_DownFind, &QPushButton::clicked, this, [this] { cmd_DownFindClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_CloseClick(); });
}

void TfrmSearch::FormCreate() {
    // Must stay item 0: Find takes item 0 as all fields and item i as OfferedFieldNames()[i - 1].
    cbo_Name->addItem(ToQString(AllFieldsItem()));
    for (const std::string& name : CMyNewYearFields::OfferedFieldNames())
        cbo_Name->addItem(ToQString(name));
    // The order must follow SearchKind, because Find casts the item number to it: the last text is
    // item 3, kContains.
    for (const char8_t* kind :
         {u8"完全に一致", u8"先頭文字が一致", u8"最後の文字が一致", u8"一致する文字がある"}) {
        cbo_Kind->addItem(ToQString(Sjis(kind)));
    }
    cbo_Name->setCurrentIndex(0);
    cbo_Kind->setCurrentIndex(kContains);
    changed_ = 1;
}

void TfrmSearch::ShowSearch() {
    // Showing the hidden window resets the search through showEvent. A window already visible only
    // comes to the front, and its next press still steps from the last match.
    if (!isVisible()) show();
    raise();
    activateWindow();
    txt_Data->setFocus();
}

void TfrmSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // they do not restart the search.
    if (!event->spontaneous()) FormShow();
}

void TfrmSearch::FormShow() {
    changed_ = 1;
    txt_Data->setFocus();
    setWindowTitle(ToQString(Sjis(u8"検索")));
}

void TfrmSearch::ControlChange() {
    changed_ = 1;
}

void TfrmSearch::cmd_UpFindClick() {
    Find(false);
}

void TfrmSearch::cmd_DownFindClick() {
    Find(true);
}

void TfrmSearch::cmd_CloseClick() {
    reject();  // hides the window; the main window shows it again
}

void TfrmSearch::Find(bool down) {
    const int fieldItem = cbo_Name->currentIndex();
    const int kind = cbo_Kind->currentIndex();
    std::string text;
    // The field refuses what Shift-JIS cannot carry, so the conversion only fails on an empty
    // text, which is missing input as well.
    if (!FromQString(txt_Data->text(), text)) text.clear();
    // An item number is -1 when a box has no selection. The upper bound for the field is the list
    // size itself, because of the extra first item: with 20 offered names, item 20 is valid and
    // means name 19.
    if (fieldItem < 0 ||
        fieldItem > static_cast<int>(CMyNewYearFields::OfferedFieldNames().size()) || kind < 0 ||
        kind > kContains || text.empty()) {
        Messages().Beep();
        return;
    }
    const bool allFields = fieldItem == 0;
    const std::string& field =
        allFields ? AllFieldsItem() : CMyNewYearFields::OfferedFieldNames()[fieldItem - 1];
    // An offered name may be absent from the open table. It is refused here, before any condition
    // is built, and changed_ keeps its value.
    if (!allFields && (!rec_.Table() || rec_.Table()->ValueIndex(field) < 0)) {
        ShowWarning(Sjis(u8"『") + field + Sjis(u8"』は検索できません。"));
        return;
    }

    int row = -1;
    if (changed_) {
        // With a table, a search over all fields covers that book's own fields; without one, the
        // standard list.
        const std::string condition = BuildCondition(
            field, text, static_cast<SearchKind>(kind), chk_icmp->isChecked(), global_,
            rec_.Table() ? BookSearchFields(*rec_.Table()) : AddressBookSearchFields());
        row = rec_.Search(condition, down);
    } else {
        // The record set still holds the last condition, so the direction can be turned without a
        // new search: up after down steps back from the current match.
        row = down ? rec_.SearchNext() : rec_.SearchPrev();
    }
    // Shown before the outcome, so they appear whether or not a row was found.
    ShowWarnings(rec_.Warnings());

    if (row < 0) {
        Messages().Beep();
        setWindowTitle(ToQString(Sjis(u8"検索(検索対象なし)")));
    } else {
        // A grid behind the record set (not refreshed since records were added) would show
        // another record at that row, or the new-record row: it is left where it is.
        const int gridRow = row + 1;
        // Row r of the record set is grid row r + 1: row 4 needs grid row 5, so the grid moves
        // only if it has at least 6 rows.
        if (gridRow < host_.GridRowCount()) host_.SetGridRow(gridRow);
        std::string caption = Sjis(u8"検索");
        // Only a search over all fields leaves open which field matched, so only then is it named
        // in the title. Without a named field the plain title is set, which also removes an
        // earlier "not found".
        const FieldDef* matched = allFields ? rec_.MatchedField() : nullptr;
        if (matched && matched->name[0] != '\0') {
            caption = Sjis(u8"検索(該当項目(") + matched->name + Sjis(u8")）");
        }
        setWindowTitle(ToQString(caption));
    }
    // Reached after a miss too, so another press without changes steps on instead of building the
    // condition again.
    changed_ = 0;
}
