/*
 * Provides the parts a derived file dialog is assembled from. The private constructor settles the
 * host and the file chooser; the derived class then calls PathRow and ButtonRow to make the
 * widgets. The remaining methods work on the path box, so PathRow has to run before them. Text
 * from the box or the chooser goes through PathFromEdit, which can refuse it, and comes back into
 * the box through ToQString.
 */
#include "TfrmCsvFile.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CMyEnterMovesFocus.h"
#include "CMyGlobalCsvHost.h"
#include "CsvWindowText.h"
#include "QtText.h"

TfrmCsvFile::TfrmCsvFile(CMyGlobal& global, Direction direction, const QString& title,
                         QWidget* parent)
    : TfrmCsvFile(std::make_unique<CMyGlobalCsvHost>(global), nullptr, direction, title, parent) {}

TfrmCsvFile::TfrmCsvFile(ICsvHost& host, Direction direction, const QString& title, QWidget* parent)
    : TfrmCsvFile(nullptr, &host, direction, title, parent) {}

// The other constructors end here with one of owned and borrowed set and the other null. With both
// null, host_ would be bound through a null pointer.
TfrmCsvFile::TfrmCsvFile(std::unique_ptr<ICsvHost> owned, ICsvHost* borrowed, Direction direction,
                         const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ownedHost_(std::move(owned)),
      host_(borrowed ? *borrowed : *ownedHost_) {
    import_ = direction == Direction::kImport;
    setWindowTitle(title);
    setModal(true);

    fileDialog_ = new QFileDialog(this);
    fileDialog_->setOption(QFileDialog::DontUseNativeDialog);
    if (import_) {
        fileDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        fileDialog_->setFileMode(QFileDialog::ExistingFile);
    } else {
        fileDialog_->setAcceptMode(QFileDialog::AcceptSave);
        // The overwrite question is the export's own, asked once when the file is written.
        fileDialog_->setOption(QFileDialog::DontConfirmOverwrite);
    }
    fileDialog_->setNameFilters(
        {QStringLiteral("CSVファイル(*.CSV)"), QStringLiteral("vCardファイル(*.vcf)")});
    fileDialog_->setDefaultSuffix(QStringLiteral("CSV"));
}

// The row has no parent yet; the caller must add it to the dialog's layout.
QHBoxLayout* TfrmCsvFile::PathRow() {
    lbl_Path = new QLabel(
        import_ ? QStringLiteral("ファイルの場所") : QStringLiteral("保存する場所"), this);
    txt_Path = new QLineEdit(this);
    txt_Path->setMinimumWidth(320);
    CMyEnterMovesFocus::Attach({txt_Path});
    cmd_FileName = new QPushButton(QStringLiteral("..."), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the path box
    // could then press this one.
    cmd_FileName->setAutoDefault(false);
    connect(cmd_FileName, &QPushButton::clicked, this, &TfrmCsvFile::cmd_FileNameClick);
    auto* row = new QHBoxLayout;
    row->addWidget(lbl_Path);
    row->addWidget(txt_Path, 1);
    row->addWidget(cmd_FileName);
    return row;
}

// The caller makes action beforehand, which also puts it ahead of 閉じる in the tab order.
QHBoxLayout* TfrmCsvFile::ButtonRow(QPushButton* action) {
    cmd_Close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    cmd_Close->setAutoDefault(false);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(action);
    row->addWidget(cmd_Close);
    return row;
}

void TfrmCsvFile::cmd_FileNameClick() {
    std::string current;
    // The chooser starts in the folder of the typed path, so a text that cannot be converted ends
    // the browsing before it opens.
    if (!PathFromEdit(txt_Path->text(), current)) return;
    fileDialog_->setDirectory(ToQString(host_.FolderOf(current)));
    // Cancelling leaves the path box as it was.
    if (fileDialog_->exec() != QDialog::Accepted || fileDialog_->selectedFiles().isEmpty()) return;
    std::string chosen;
    if (!PathFromEdit(fileDialog_->selectedFiles().first(), chosen)) return;
    txt_Path->setText(ToQString(chosen));
}

bool TfrmCsvFile::TypedPath(std::string& path) {
    if (PathFromEdit(txt_Path->text(), path)) return true;
    txt_Path->setFocus();
    return false;
}

void TfrmCsvFile::ShowRunPath(bool nothingTyped, const std::string& path) {
    if (nothingTyped) {
        txt_Path->setFocus();
        return;
    }
    txt_Path->setText(ToQString(path));
}
