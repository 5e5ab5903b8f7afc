/*
 * Runs a modal dialog that takes the path of a postal-code CSV, passes it to CMyPostalImport and
 * reports the result. The constructor builds the widgets and wires the buttons; a click on the
 * download address arrives through the event filter instead. Settings come in through the strings
 * and callbacks of Context. An import follows a fixed order: convert and resolve the path, run
 * under the wait cursor, and after success alone switch the lookups and remember the path.
 */
#include "TfrmYubinInport.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "CMyEnterMovesFocus.h"
#include "CMyGlobal.h"
#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// The folder part of a path, or the documents folder when it has none.
std::string FolderOf(const std::string& path, const std::string& documentFolder) {
    // A path of 260 or more bytes is treated like an empty one.
    if (path.empty() || path.size() >= 260) return documentFolder;
    // With no slash the folder comes out empty, so "data.csv" gives the documents folder.
    // "/data.csv" also has nothing before its slash but gives "/", and "/a/b/data.csv" gives
    // "/a/b".
    std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    if (folder.empty()) return path[0] == '/' ? std::string("/") : documentFolder;
    return folder;
}

}  // namespace

TfrmYubinInport::TfrmYubinInport(CMyPostal& postal, Context context, QWidget* parent)
    : QDialog(parent), postal_(postal), context_(std::move(context)) {
    setWindowTitle(QStringLiteral("Norvela"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);

    txt_Path = new QLineEdit(this);
    txt_Path->setObjectName(QStringLiteral("txt_Path"));
    cmd_FileName = new QPushButton(ToQString(u8"参照..."), this);
    cmd_FileName->setObjectName(QStringLiteral("cmd_FileName"));
    txt_Post = new QLineEdit(this);
    txt_Post->setObjectName(QStringLiteral("txt_Post"));
    txt_Post->setReadOnly(true);
    txt_Post->setFrame(false);
    txt_Post->setCursor(Qt::PointingHandCursor);
    txt_Post->setStyleSheet(QStringLiteral("QLineEdit { color: navy; background: transparent; }"));
    // This text is also the address txt_PostClick opens, so it must stay a bare URL.
    txt_Post->setText(ToQString(context_.downloadPage));
    cmd_Inport = new QPushButton(ToQString(u8"インポート(&I)"), this);
    cmd_Inport->setObjectName(QStringLiteral("cmd_Inport"));
    cmd_Close = new QPushButton(ToQString(u8"閉じる(&C)"), this);
    cmd_Close->setObjectName(QStringLiteral("cmd_Close"));
    // Enter belongs to the path box (it moves on); no button takes it as a default.
    for (QPushButton* b : {cmd_FileName, cmd_Inport, cmd_Close}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(ToQString(u8"郵便番号入力による住所検索用データを作成します。"), this));
    layout->addWidget(
        new QLabel(ToQString(u8"１．ゆうびんホームページウェブサイトより該当都道府県、もし"
                             u8"くは全ての郵便番号データ情報を"),
                   this));
    layout->addWidget(txt_Post);
    layout->addWidget(new QLabel(ToQString(u8"ダウンロードします。"), this));
    layout->addWidget(
        new QLabel(ToQString(u8"２．ダウンロードしたファイルを解凍して出来たファイルを「郵"
                             u8"便番号データの場所」に入力します。"),
                   this));
    layout->addWidget(
        new QLabel(ToQString(u8"３．インポートボタンを押して、正常終了したら完了です。"), this));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(ToQString(u8"郵便番号データの場所"), this));
    pathRow->addWidget(txt_Path, 1);
    pathRow->addWidget(cmd_FileName);
    layout->addLayout(pathRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Inport);
    buttons->addWidget(cmd_Close);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Either path callback may be left empty in a Context, and calling an empty std::function
    // throws, hence the test.
    if (context_.recentPath) txt_Path->setText(ToQString(context_.recentPath()));
    CMyEnterMovesFocus::Attach({txt_Path});
    txt_Post->installEventFilter(this);
    connect(cmd_Inport, &QPushButton::clicked, this, &TfrmYubinInport::cmd_InportClick);
    connect(cmd_FileName, &QPushButton::clicked, this, &TfrmYubinInport::cmd_FileNameClick);
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::reject);

    // An empty result means the user cancelled; cmd_FileNameClick then leaves the path box alone.
    chooseFile = [this](const QString& folder) {
        QFileDialog dialog(this, QString(), folder, ToQString(u8"CSVファイル(*.CSV *.csv)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
}

TfrmYubinInport::TfrmYubinInport(CMyGlobal& global, CMyPostal& postal, QWidget* parent)
    : TfrmYubinInport(postal, ContextOf(global), parent) {}

// Folders and page are taken once, when the context is made, while the remembered path is read and
// written through global at the time of each call. The lambdas hold global by reference, so it
// must outlive the dialog.
TfrmYubinInport::Context TfrmYubinInport::ContextOf(CMyGlobal& global) {
    Context c;
    c.documentFolder = global.Path().DocumentFolder();
    c.dataFolder = global.Path().DataFolder();
    c.downloadPage = global.PostalPage();
    c.recentPath = [&global] { return global.GetRecentPath(3); };
    c.setRecentPath = [&global](const std::string& path) { global.SetRecentPath(3, path); };
    return c;
}

bool TfrmYubinInport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txt_Post && event->type() == QEvent::MouseButtonRelease) txt_PostClick();
    return QDialog::eventFilter(watched, event);
}

void TfrmYubinInport::txt_PostClick() {
    if (openUrl) openUrl(txt_Post->text());
}

void TfrmYubinInport::cmd_FileNameClick() {
    std::string current;
    // Text that cannot be converted counts as empty here, so the file dialog opens in the
    // documents folder; cmd_InportClick is the place that warns.
    if (!FromQStringPlain(txt_Path->text(), current)) current.clear();
    const std::string folder = FolderOf(current, context_.documentFolder);
    const QString chosen = chooseFile ? chooseFile(ToQString(folder)) : QString();
    if (!chosen.isEmpty()) txt_Path->setText(chosen);
}

void TfrmYubinInport::cmd_InportClick() {
    std::string text;
    if (!FromQStringPlain(txt_Path->text(), text)) {
        // The character itself cannot be shown in a Shift-JIS box; the place can.
        ShowWarning(Sjis(u8"郵便番号データの場所に使用できない文字が含まれています。"));
        txt_Path->setFocus();
        return;
    }
    const std::string path = CMyPostalImport::ResolvePath(text, context_.documentFolder);
    // The box shows the resolved path before the import starts, so it names the file tried even
    // when a warning follows.
    txt_Path->setText(ToQString(path));
    CMyPostalImport import;
    int result = kPostalImportOk;
    {
        // The enclosing block destroys this object before a result box opens, so the messages
        // below come after the wait.
        WaitCursor wait;
        // The question is asked without the hourglass, which comes back for the writing.
        result = import.Run(path, context_.dataFolder, {}, [](const std::string& question) {
            Messages().EndWait();
            const bool yes = AskYesNo(question, MsgResult::No);
            Messages().BeginWait();
            return yes;
        });
    }
    // The user has just answered the question, so declining ends without a box and changes neither
    // the lookups nor the remembered path.
    if (result == kPostalImportDeclined) return;
    if (result != kPostalImportOk) {
        ShowWarning(import.Message(result));
        return;
    }
    // Reached on success only, so a failed import leaves postal_ and the remembered path as they
    // were. The path stored is the resolved one, not the typed text.
    postal_.UseDataPostalFolder();
    if (context_.setRecentPath) context_.setRecentPath(path);
    ShowMessage(import.Message(result), Sjis(u8"住所録"), MsgIcon::Information);
}
