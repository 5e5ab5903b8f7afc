/*
 * Lets the user assign the columns of a foreign CSV file to fields, with a preview of the result.
 * The caller's mapping_ is the one state behind the widgets: a changed combo box writes into it at
 * once, a saved mapping is loaded into it, and ShowMapping copies it back to the combo boxes. Both
 * directions end in RefreshPreview, which applies the mapping to the first rows. Because edits go
 * straight into the caller's object, cancelling does not undo them; the caller has to look at the
 * dialog's result.
 */
#include "TfrmCsvMap.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "AddressBookFields.h"
#include "CsvDate.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmCsvMap::TfrmCsvMap(ICsvHost& host, const CMyCSV& csv, CMyCsvMapping& mapping, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      host_(host),
      csv_(csv),
      mapping_(mapping) {
    setWindowTitle(QStringLiteral("Norvela（項目の対応）"));
    setModal(true);
    lbl_Title = new QLabel(QStringLiteral("このファイルの見出しは住所録の項目名ではありません。"
                                          "各列を取り込む項目を選んで下さい。"),
                           this);

    auto* columns = new QWidget;
    auto* grid = new QGridLayout(columns);
    grid->addWidget(new QLabel(QStringLiteral("ファイルの列")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("取り込む項目")), 0, 1);
    QStringList targets;
    for (const std::string& t : CMyCsvMapping::Targets()) targets << ToQString(t);
    // Row 0 of the grid holds the captions, so column c of the file sits in row c + 1.
    for (size_t c = 0; c < mapping_.Headers().size(); ++c) {
        auto* label = new QLabel(ToQString(mapping_.Headers()[c]));
        auto* combo = new QComboBox;
        combo->addItems(targets);
        const int row = static_cast<int>(c) + 1;
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
        lbl_Column.push_back(label);
        cbo_Target.push_back(combo);
        // Connected after addItems on purpose: filling an empty combo box selects its first item
        // and emits this signal, which would overwrite the column's pre-set target with the first
        // one.
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, c] { cbo_TargetChange(static_cast<int>(c)); });
    }
    auto* scroll = new QScrollArea(this);
    // The scroll area takes ownership of columns, which was made without a parent.
    scroll->setWidget(columns);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(220);

    gri_Preview = new QTableWidget(this);
    gri_Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gri_Preview->setMinimumHeight(170);

    cbo_Saved = new QComboBox(this);
    // The blank first entry stands for no saved mapping, so opening the dialog does not suggest
    // that one was loaded.
    cbo_Saved->addItem(QString());
    for (const std::string& name :
         CMyCsvMapping::SavedNames(host_.UserFile(CMyCsvMapping::kSavedFile)))
        cbo_Saved->addItem(ToQString(name));
    txt_SaveName = new QLineEdit(this);
    cmd_Save = new QPushButton(QStringLiteral("対応を保存(&S)"), this);
    cmd_Ok = new QPushButton(QStringLiteral("取り込み(&I)"), this);
    cmd_Cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    // Without this, Enter in the name box could press one of the buttons, since a QDialog makes
    // its push buttons auto-default.
    for (QPushButton* b : {cmd_Save, cmd_Ok, cmd_Cancel}) b->setAutoDefault(false);

    auto* saved = new QHBoxLayout;
    saved->addWidget(new QLabel(QStringLiteral("保存した対応")));
    saved->addWidget(cbo_Saved, 1);
    saved->addWidget(new QLabel(QStringLiteral("名前")));
    saved->addWidget(txt_SaveName, 1);
    saved->addWidget(cmd_Save);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Title);
    layout->addWidget(scroll);
    layout->addWidget(new QLabel(QStringLiteral("取り込まれる内容（先頭の５件）")));
    layout->addWidget(gri_Preview);
    layout->addLayout(saved);
    layout->addLayout(buttons);
    resize(640, 560);

    connect(cbo_Saved, &QComboBox::currentIndexChanged, this, &TfrmCsvMap::cbo_SavedChange);
    connect(cmd_Save, &QPushButton::clicked, this, &TfrmCsvMap::cmd_SaveClick);
    connect(cmd_Ok, &QPushButton::clicked, this, &TfrmCsvMap::cmd_OkClick);
    connect(cmd_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The mapping arrives with its targets set, so the combo boxes and the preview are filled from
    // it before the dialog is shown.
    ShowMapping();
}

// Finds the target of a column by its text and selects the entry at the same index, as the combo
// boxes were filled in the order of Targets(). A target that is not in the list leaves its combo
// box unchanged.
void TfrmCsvMap::ShowMapping() {
    // setCurrentIndex emits its signal synchronously. The flag makes cbo_TargetChange ignore it,
    // so a half-updated set of combo boxes is not written back and the preview is built once at
    // the end instead of once per changed column.
    showing_ = true;
    const std::vector<std::string>& targets = CMyCsvMapping::Targets();
    for (size_t c = 0; c < cbo_Target.size(); ++c) {
        const std::string& t = mapping_.TargetOf(static_cast<int>(c));
        for (size_t i = 0; i < targets.size(); ++i)
            if (targets[i] == t) cbo_Target[c]->setCurrentIndex(static_cast<int>(i));
    }
    showing_ = false;
    RefreshPreview();
}

void TfrmCsvMap::cbo_TargetChange(int column) {
    if (showing_) return;
    const int index = cbo_Target[static_cast<size_t>(column)]->currentIndex();
    // The combo box index serves directly as index into Targets(); both have the same order.
    mapping_.SetTarget(column, CMyCsvMapping::Targets()[static_cast<size_t>(index)]);
    RefreshPreview();
}

void TfrmCsvMap::cbo_SavedChange() {
    // Index 0 is the blank entry and -1 means no selection; neither touches the current mapping.
    if (cbo_Saved->currentIndex() <= 0) return;
    std::string name;
    if (!FromQString(cbo_Saved->currentText(), name)) return;
    mapping_.LoadSaved(host_.UserFile(CMyCsvMapping::kSavedFile), name);
    // The name goes into the save box too, so that a changed mapping can be saved again under it.
    txt_SaveName->setText(cbo_Saved->currentText());
    ShowMapping();
}

void TfrmCsvMap::cmd_SaveClick() {
    std::string name;
    // The order matters: name is tested only after a successful conversion. A blank name, one that
    // cannot be converted and one with a tab inside get the same message; tabs at the ends are
    // already trimmed.
    if (!FromQString(txt_SaveName->text().trimmed(), name) || name.empty() ||
        name.find('\t') != std::string::npos) {
        ShowWarning(Sjis(u8"保存する名前を入力して下さい。"));
        txt_SaveName->setFocus();
        return;
    }
    if (!mapping_.Save(host_.UserFile(CMyCsvMapping::kSavedFile), name)) {
        ShowWarning(Sjis(u8"データの保存に失敗しました。"));
        return;
    }
    // A name saved again is not listed twice. Adding an entry does not trigger cbo_SavedChange,
    // because the list has at least the blank entry and its current index stays put.
    if (cbo_Saved->findText(ToQString(name)) < 0) cbo_Saved->addItem(ToQString(name));
}

void TfrmCsvMap::cmd_OkClick() {
    // A mapping that fills no field keeps the dialog open.
    if (!mapping_.ImportsAnything()) {
        ShowWarning(Sjis(u8"取り込む項目を選択して下さい。"));
        return;
    }
    accept();
}

// The rows as the import will store them: dates in the stored form (a value that is no date
// shows as it is; the import asks about it).
void TfrmCsvMap::RefreshPreview() {
    const CMyImportRows rows = mapping_.Apply(csv_, kPreviewRows);
    gri_Preview->clear();
    gri_Preview->setColumnCount(rows.FieldCount());
    gri_Preview->setRowCount(rows.RowCount());
    QStringList names;
    for (int c = 0; c < rows.FieldCount(); ++c) names << ToQString(rows.FieldName(c));
    // clear() above also dropped the old headers, and labels reach existing columns only, so this
    // follows both clear() and setColumnCount().
    gri_Preview->setHorizontalHeaderLabels(names);
    const std::string dates[] = {FieldName(BookField::kBirthday), FieldName(BookField::kRegistered),
                                 FieldName(BookField::kUpdated)};
    for (int r = 0; r < rows.RowCount(); ++r) {
        for (int c = 0; c < rows.FieldCount(); ++c) {
            std::string value = rows.CellText(r, c);
            for (const std::string& d : dates) {
                // The comparison is by field name, since the position of a date column depends on
                // the mapping.
                if (d != rows.FieldName(c) || value.empty()) continue;
                const std::string stored = ReadImportDate(host_, value);
                // In the birthday column S64.1.8 shows as 1989/01/08, while a text that
                // ReadImportDate rejects keeps its own spelling.
                if (!stored.empty()) value = stored;
            }
            gri_Preview->setItem(r, c, new QTableWidgetItem(ToQString(value)));
        }
    }
    gri_Preview->resizeColumnsToContents();
}
