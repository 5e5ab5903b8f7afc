#include "TfrmInport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyCSV.h"
#include "CMyCsvMapping.h"
#include "CMyCsvText.h"
#include "CMyEnterMovesFocus.h"
#include "CMyGlobalCsvHost.h"
#include "CMyVCardImport.h"
#include "CsvPath.h"
#include "CsvWindowText.h"
#include "FileSystem.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmCsvMap.h"

TfrmInport::TfrmInport(CMyGlobal& global, CMyDB& book, QWidget* parent)
    : TfrmInport(std::make_unique<CMyGlobalCsvHost>(global), book, parent) {}

TfrmInport::TfrmInport(std::unique_ptr<ICsvHost> host, CMyDB& book, QWidget* parent)
    : TfrmInport(*host, book, parent) {
    ownedHost_ = std::move(host);
}

TfrmInport::TfrmInport(ICsvHost& host, CMyDB& book, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      host_(host),
      book_(book),
      import_(host, book) {
    setWindowTitle(QStringLiteral("Norvela（インポート）"));
    setModal(true);

    lbl_Title = new QLabel(QStringLiteral("ＣＳＶ形式の住所データを取り込みます。"), this);
    lbl_VCard = new QLabel(
        QStringLiteral("ファイル名が .vcf のときは、携帯電話などの vCard を取り込みます。"), this);
    lbl_Path = new QLabel(QStringLiteral("ファイルの場所"), this);
    txt_Path = new QLineEdit(this);
    txt_Path->setMinimumWidth(320);
    txt_Path->setText(ToQString(host_.GetRecentPath(1)));
    CMyEnterMovesFocus::Attach({txt_Path});
    cmd_FileName = new QPushButton(QStringLiteral("..."), this);
    lbl_Encoding = new QLabel(QStringLiteral("文字コード"), this);
    cbo_Encoding = new QComboBox(this);
    cbo_Encoding->addItems({QStringLiteral("自動判定"), QStringLiteral("Shift-JIS"),
                            QStringLiteral("UTF-8"), QStringLiteral("UTF-16")});
    cmd_Inport = new QPushButton(QStringLiteral("インポート(&I)"), this);
    cmd_Close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    for (QPushButton* b : {cmd_FileName, cmd_Inport, cmd_Close}) b->setAutoDefault(false);

    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setNameFilters(
        {QStringLiteral("CSVファイル(*.CSV)"), QStringLiteral("vCardファイル(*.vcf)")});
    OpenDialog1->setDefaultSuffix(QStringLiteral("CSV"));

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(lbl_Path);
    pathRow->addWidget(txt_Path, 1);
    pathRow->addWidget(cmd_FileName);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(lbl_Encoding);
    encodingRow->addWidget(cbo_Encoding);
    encodingRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Inport);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Title);
    layout->addWidget(lbl_VCard);
    layout->addLayout(pathRow);
    layout->addLayout(encodingRow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_FileName, &QPushButton::clicked, this, &TfrmInport::cmd_FileNameClick);
    connect(cmd_Inport, &QPushButton::clicked, this, &TfrmInport::cmd_InportClick);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInport::cmd_FileNameClick() {
    std::string current;
    if (!PathFromEdit(txt_Path->text(), current)) return;
    OpenDialog1->setDirectory(ToQString(host_.FolderOf(current)));
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return;
    std::string chosen;
    if (!PathFromEdit(OpenDialog1->selectedFiles().first(), chosen)) return;
    txt_Path->setText(ToQString(chosen));
}

void TfrmInport::cmd_InportClick() {
    std::string path;
    if (!PathFromEdit(txt_Path->text(), path)) {
        txt_Path->setFocus();
        return;
    }
    if (IsVCardPath(path)) {
        CMyVCardImport cards(host_, book_);
        CMyCsvImport& hooks = cards.Rows();
        hooks.setAddressBookFields = import_.setAddressBookFields;
        hooks.categoriesChanged = import_.categoriesChanged;
        hooks.listChanged = import_.listChanged;
        hooks.chooseUnmappable = import_.chooseUnmappable;
        lastResult_ = cards.Run(path);
        if (lastResult_ == CMyCsvImport::kEmptyPath) {
            txt_Path->setFocus();
            return;
        }
        txt_Path->setText(ToQString(path));
        return;
    }
    import_.encoding = static_cast<CsvEncoding>(cbo_Encoding->currentIndex());
    // A header in another program's words opens the mapping step first; a file that cannot
    // be read is left to the import, which says why.
    CMyCsvMapping mapping;
    import_.mapping = nullptr;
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
            if (shown != QDialog::Accepted) return;
            import_.mapping = &mapping;
        }
    }
    lastResult_ = import_.Run(path);
    import_.mapping = nullptr;
    // What the bytes said, for the user to change when a file was read as the wrong one.
    if (import_.encoding == CsvEncoding::kAuto && import_.DetectedEncoding() != CsvEncoding::kAuto)
        cbo_Encoding->setItemText(
            0, QStringLiteral("自動判定（%1）")
                   .arg(QLatin1String(CMyCsvText::Name(import_.DetectedEncoding()))));
    if (lastResult_ == CMyCsvImport::kEmptyPath) {
        txt_Path->setFocus();
        return;
    }
    txt_Path->setText(ToQString(path));
}
