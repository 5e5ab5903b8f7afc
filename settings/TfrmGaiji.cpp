/*
 * Shows a character table row by row and lets the user merge another table file into it. Fill
 * reads the table and the use counts and rebuilds the whole grid; it runs once at the end of the
 * constructor and again after each import attempt. cmd_ImportClick takes a file from chooseFile,
 * hands it to CMyGaijiUse::Import and reports the text that comes back. The table and the book are
 * borrowed, so both must outlive the window.
 */
#include "TfrmGaiji.h"

#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "CMyGaiji.h"
#include "CMyGaijiUse.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmGaiji::TfrmGaiji(CMyGaiji& table, const CMyDB* book, QWidget* parent)
    : QDialog(parent), table_(table), book_(book) {
    setObjectName(QStringLiteral("frmGaiji"));
    setWindowTitle(ToQString(u8"外字一覧"));
    setModal(true);
    lbl_Table = new QLabel(this);
    lbl_Table->setWordWrap(true);
    grd_List = new QTableWidget(0, 4, this);
    grd_List->setHorizontalHeaderLabels({ToQString(u8"コード"), ToQString(u8"文字"),
                                         QStringLiteral("Unicode"), ToQString(u8"使用件数")});
    grd_List->verticalHeader()->hide();
    grd_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_List->horizontalHeader()->setStretchLastSection(true);
    cmd_Import = new QPushButton(ToQString(u8"他の表を取り込む(&I)..."), this);
    cmd_Close = new QPushButton(ToQString(u8"閉じる(&C)"), this);
    // Without this, Enter in the dialog could press the import button, because Qt makes dialog
    // buttons auto-default.
    cmd_Import->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_Import);
    buttons->addStretch();
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Table);
    layout->addWidget(grd_List, 1);
    layout->addLayout(buttons);
    resize(420, 360);

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(
            this, ToQString(u8"外字の表を取り込む"),
            QStandardPaths::writableLocation(QStandardPaths::HomeLocation),
            ToQString(u8"外字の表 (*.tbl);;すべてのファイル (*)"));
    };
    connect(cmd_Import, &QPushButton::clicked, this, [this] { cmd_ImportClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::accept);
    // Fill writes to the label, the grid and the import button, so it has to come after all three
    // are made.
    Fill();
}

void TfrmGaiji::Fill() {
    // A damaged table still lists what it can read; the message says why nothing can be added.
    lbl_Table->setText(table_.Damaged() ? ToQString(table_.Error())
                                        : ToQString(table_.Path().empty()
                                                        ? std::string()
                                                        : Sjis(u8"外字の表: ") + table_.Path()));
    // A table that takes no new entries is still shown, but import is closed off before a file can
    // be chosen.
    cmd_Import->setEnabled(table_.CanRegister());
    // The map is ordered by code, so the rows come out in ascending code order without a sort.
    const std::map<unsigned, char32_t> entries = table_.Entries();
    const std::map<unsigned, int> uses =
        book_ ? CMyGaijiUse::Count(*book_) : std::map<unsigned, int>{};
    QFont glyphFont(QString::fromUtf8(kFontFamily));
    glyphFont.setPointSizeF(font().pointSizeF() * 1.6);
    // The rows must exist before setItem fills them. On a refill, setItem deletes the item it
    // replaces, so nothing from the earlier listing is left behind.
    grd_List->setRowCount(static_cast<int>(entries.size()));
    int row = 0;
    for (const auto& [code, c] : entries) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", code);
        auto* codeItem = new QTableWidgetItem(QString::fromLatin1(text));
        const char32_t one[] = {c};
        // fromUcs4 turns a scalar above U+FFFF into the surrogate pair QString needs; a single
        // QChar could not hold it.
        auto* charItem = new QTableWidgetItem(QString::fromUcs4(one, 1));
        charItem->setFont(glyphFont);
        charItem->setTextAlignment(Qt::AlignCenter);
        // Four digits are a minimum: 0x9AD9 gives U+9AD9 and 0x2000B gives U+2000B.
        std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
        auto* scalarItem = new QTableWidgetItem(QString::fromLatin1(text));
        const auto use = uses.find(code);
        // A code missing from the counts shows 0, and so does every row when there is no book.
        auto* useItem = new QTableWidgetItem(QString::number(use == uses.end() ? 0 : use->second));
        useItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grd_List->setItem(row, 0, codeItem);
        grd_List->setItem(row, 1, charItem);
        grd_List->setItem(row, 2, scalarItem);
        grd_List->setItem(row, 3, useItem);
        ++row;
    }
    grd_List->resizeRowsToContents();
}

void TfrmGaiji::cmd_ImportClick() {
    const QString file = chooseFile ? chooseFile() : QString();
    if (file.isEmpty()) return;
    std::string path;
    if (!FromQStringPlain(file, path)) {
        ShowWarning(Sjis(u8"ファイルの場所に使えない文字があります。"));
        return;
    }
    std::string text;
    int added = 0;
    const bool ok = CMyGaijiUse::Import(table_, path, text, &added);
    // This goes by the number added, not by ok, so entries added by an import that reports failure
    // still count. An earlier success is kept when a later import adds nothing.
    changed_ = changed_ || added > 0;
    Fill();
    if (ok) {
        ShowMessage(text, Sjis(u8"外字一覧"), MsgIcon::Information);
    } else {
        ShowWarning(text);
    }
}
