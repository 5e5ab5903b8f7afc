/*
 * Shows the program's name, its version and the data folder, and opens that folder on request. The
 * constructor builds the whole window and connects the two buttons. The folder button asks for the
 * path again at each click and warns when the folder is missing or the desktop cannot open it; the
 * window stays open either way.
 */
#include "TfrmVersion.h"

#include <QDesktopServices>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "CMyGlobal.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

#ifndef NORVELA_VERSION
// Used when the build defines no version. A build's own value must be a quoted string literal too,
// because VersionText passes it to QStringLiteral.
#define NORVELA_VERSION "0.0.0"
#endif

TfrmVersion::TfrmVersion(CMyGlobal& global, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      global_(global) {
    setObjectName(QStringLiteral("frmVersion"));
    setWindowTitle(ToQString(Sjis(u8"バージョン情報")));
    setModal(true);

    lbl_Name = new QLabel(QStringLiteral("Norvela"), this);
    QFont big = lbl_Name->font();
    // Scales the dialog's own font, so a 9 point font gives a 14.4 point name.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lbl_Name->setFont(big);
    lbl_Version = new QLabel(VersionText(), this);
    lbl_DataFolder = new QLabel(ToQString(Sjis(u8"データフォルダ")), this);
    txt_DataFolder = new QLineEdit(ToQString(global_.Path().DataFolder()), this);
    txt_DataFolder->setReadOnly(true);
    txt_DataFolder->setMinimumWidth(360);
    // Shows the start of a path that is longer than the field.
    txt_DataFolder->setCursorPosition(0);
    lbl_DataFolder->setBuddy(txt_DataFolder);
    cmd_OpenFolder = new QPushButton(ToQString(Sjis(u8"フォルダを開く(&O)")), this);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Ok->setDefault(true);

    auto* folder = new QHBoxLayout;
    folder->addWidget(txt_DataFolder, 1);
    folder->addWidget(cmd_OpenFolder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Name);
    layout->addWidget(lbl_Version);
    layout->addSpacing(12);
    layout->addWidget(lbl_DataFolder);
    layout->addLayout(folder);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // Keeps the window at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmd_OpenFolder, &QPushButton::clicked, this, [this] { cmd_OpenFolderClick(); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
}

QString TfrmVersion::VersionText() {
    return ToQString(Sjis(u8"バージョン ")) + QStringLiteral(NORVELA_VERSION);
}

void TfrmVersion::cmd_OpenFolderClick() {
    const QString folder = ToQString(global_.Path().DataFolder());
    // Tested first so that a missing folder gets its own message instead of the general one below.
    if (!QDir(folder).exists()) {
        ShowWarning(Sjis(u8"データフォルダが見つかりません。"));
        return;
    }
    // fromLocalFile escapes characters such as '#', which would otherwise cut the path short as a
    // URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        ShowWarning(Sjis(u8"データフォルダを開けませんでした。"));
    }
}

void TfrmVersion::cmd_OkClick() {
    accept();
}
