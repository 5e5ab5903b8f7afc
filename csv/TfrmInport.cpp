/*
 * Builds the import dialog and runs one import for each press of its button. The typed path
 * chooses the way: a vCard path goes to a CMyVCardImport made for that run, any other to import_,
 * with a mapping step in between when the header is not the program's own. Both ways finish alike:
 * the result is kept in lastResult_, the collected notices are shown and ShowRunPath gets the
 * path.
 */
#include "TfrmInport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyCSV.h"
#include "CMyCsvMapping.h"
#include "CMyCsvText.h"
#include "CMyVCardImport.h"
#include "CsvPath.h"
#include "CsvWindowText.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmCsvMap.h"

namespace {
const QString kTitle = QStringLiteral("Norvela（インポート）");
}  // namespace

TfrmInport::TfrmInport(CMyGlobal& global, CMyDB& book, QWidget* parent)
    : TfrmCsvFile(global, Direction::kImport, kTitle, parent), book_(book), import_(host_, book) {
    Build();
}

TfrmInport::TfrmInport(ICsvHost& host, CMyDB& book, QWidget* parent)
    : TfrmCsvFile(host, Direction::kImport, kTitle, parent), book_(book), import_(host_, book) {
    Build();
}

void TfrmInport::Build() {
    lbl_Title = new QLabel(QStringLiteral("ＣＳＶ形式の住所データを取り込みます。"), this);
    lbl_VCard = new QLabel(
        QStringLiteral("ファイル名が .vcf のときは、携帯電話などの vCard を取り込みます。"), this);
    QHBoxLayout* pathRow = PathRow();
    txt_Path->setText(ToQString(host_.GetRecentPath(1)));
    lbl_Encoding = new QLabel(QStringLiteral("文字コード"), this);
    cbo_Encoding = new QComboBox(this);
    // The chosen index is cast straight to CsvEncoding when the import starts, so inserting or
    // reordering items here changes how files are read.
    cbo_Encoding->addItems({QStringLiteral("自動判定"), QStringLiteral("Shift-JIS"),
                            QStringLiteral("UTF-8"), QStringLiteral("UTF-16")});
    cmd_Inport = new QPushButton(QStringLiteral("インポート(&I)"), this);
    // A push button in a QDialog is auto-default unless told otherwise, so Enter in the path field
    // could start the import.
    cmd_Inport->setAutoDefault(false);
    OpenDialog1 = FileDialog();

    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(lbl_Encoding);
    encodingRow->addWidget(cbo_Encoding);
    encodingRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Title);
    layout->addWidget(lbl_VCard);
    layout->addLayout(pathRow);
    layout->addLayout(encodingRow);
    layout->addLayout(ButtonRow(cmd_Inport));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_Inport, &QPushButton::clicked, this, &TfrmInport::cmd_InportClick);
    import_.ask = AnswerThroughMessages;
}

void TfrmInport::cmd_InportClick() {
    std::string path;
    if (!TypedPath(path)) return;
    if (IsVCardPath(path)) {
        // This importer lives for one press only, so the hooks the opener set on Import() are
        // copied each time; without that a vCard run would refresh nothing and have no way to ask.
        CMyVCardImport cards(host_, book_);
        CMyCsvImport& hooks = cards.Rows();
        hooks.setAddressBookFields = import_.setAddressBookFields;
        hooks.categoriesChanged = import_.categoriesChanged;
        hooks.listChanged = import_.listChanged;
        hooks.chooseUnmappable = import_.chooseUnmappable;
        hooks.ask = import_.ask;
        lastResult_ = cards.Run(path);
        for (const MessageBoxRequest& notice : cards.Notices()) ShowRequest(notice);
        ShowRunPath(lastResult_ == CMyCsvImport::kEmptyPath, path);
        return;
    }
    import_.encoding = static_cast<CsvEncoding>(cbo_Encoding->currentIndex());
    // A header in another program's words opens the mapping step first; a file that cannot
    // be read is left to the import, which says why.
    CMyCsvMapping mapping;
    import_.mapping = nullptr;
    // An empty path is neither resolved nor looked at here; it goes on to Run, whose result tells
    // ShowRunPath about it.
    const std::string resolved = path.empty() ? path : ResolveCsvPath(host_, path);
    if (!resolved.empty() && Fs().Exists(resolved) && !Fs().IsDirectory(resolved)) {
        CMyCsvText text;
        CMyCSV csv;
        if (text.LoadCsv(resolved, import_.encoding, csv) == 0 &&
            !CMyCsvMapping::IsOwnHeader(csv, book_)) {
            mapping.Reset(csv);
            mapping.AutoMap();
            TfrmCsvMap step(host_, csv, mapping, this);
            const int shown = showMapping ? showMapping(step) : step.exec();
            // Leaving the mapping step abandons the import: no notice is shown and lastResult_
            // keeps the value of the run before.
            if (shown != QDialog::Accepted) return;
            import_.mapping = &mapping;
        }
    }
    lastResult_ = import_.Run(path);
    // mapping is a local of this call, so the pointer must not outlive it in import_.
    import_.mapping = nullptr;
    for (const MessageBoxRequest& notice : import_.Notices()) ShowRequest(notice);
    // What the bytes said, for the user to change when a file was read as the wrong one.
    if (import_.encoding == CsvEncoding::kAuto && import_.DetectedEncoding() != CsvEncoding::kAuto)
        cbo_Encoding->setItemText(
            0, QStringLiteral("自動判定（%1）")
                   .arg(QLatin1String(CMyCsvText::Name(import_.DetectedEncoding()))));
    ShowRunPath(lastResult_ == CMyCsvImport::kEmptyPath, path);
}
