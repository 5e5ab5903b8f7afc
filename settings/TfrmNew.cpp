/*
 * Collects a name and, for a restore, the path of a backup book, and has CMyUsers create the user.
 * SetMode must come before the window is shown, because showEvent turns the mode into the visible
 * fields and the state of the copy box. From then on the copy box, not the mode, decides what
 * cmd_OkClick does. Keys typed into the name pass through eventFilter to txt_UserKeyPress, and the
 * finished name is checked again on OK. The window closes with a result only when creation
 * succeeds; after a refusal it stays open for another try.
 */
#include "TfrmNew.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CMyEnterMovesFocus.h"
#include "CMyGlobal.h"
#include "CMySjisValidator.h"
#include "IOpenBook.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

TfrmNew::TfrmNew(CMyGlobal& global, IOpenBook& book, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      global_(global),
      book_(book),
      users_(global, AskThroughMessages) {
    setObjectName(QStringLiteral("frmNew"));
    setWindowTitle(ToQString(u8"新規ユーザー作成"));
    setModal(true);
    users_.Load();

    lbl_Msg = new QLabel(
        ToQString(u8"全角１５文字（半角３０文字）以内でユーザー名を入力して下さい。"), this);
    auto* before = new QLabel(ToQString(u8"使用可能な文字は全角と「"), this);
    lbl_Chars =
        new QLabel(QStringLiteral("! # $ % ' . * + , - / : ; < = > ? [ \\ ] { | } ~ \""), this);
    lbl_Chars->setStyleSheet(QStringLiteral("color: maroon;"));
    auto* after = new QLabel(ToQString(u8"」以外の半角英数字のみです。"), this);
    lbl_User = new QLabel(ToQString(u8"ユーザー名"), this);
    txt_User = new QLineEdit(this);
    CMySjisValidator::AttachPlain(txt_User, CMyUsers::kMaxNameBytes);
    lbl_User->setBuddy(txt_User);
    // The filter sees each key before the line edit does, which is what lets a refused character
    // be dropped before it appears.
    txt_User->installEventFilter(this);
    chk_Copy = new QCheckBox(ToQString(u8"コピー元指定"), this);
    txt_CopyPath = new QLineEdit(this);
    CMySjisValidator::AttachPlain(txt_CopyPath, CMyGlobal::kMaxPath - 1);
    txt_CopyPath->setMinimumWidth(300);
    cmd_CopyPath = new QPushButton(ToQString(u8"ファイル選択..."), this);
    cmd_Ok = new QPushButton(ToQString(u8"作成"), this);
    cmd_Ok->setDefault(true);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);

    auto* chars = new QHBoxLayout;
    chars->setSpacing(0);
    chars->addWidget(before);
    chars->addWidget(lbl_Chars);
    chars->addWidget(after);
    chars->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(lbl_User, 0, 0);
    grid->addWidget(txt_User, 0, 1, 1, 2);
    grid->addWidget(chk_Copy, 1, 0);
    grid->addWidget(txt_CopyPath, 1, 1);
    grid->addWidget(cmd_CopyPath, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl_Msg);
    layout->addLayout(chars);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The layout keeps the window at its size hint, so it shrinks when showEvent hides the copy
    // row.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chooseFile = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, QString(), start, QStringLiteral("NDB(*.ndb)"));
    };
    // clicked fires only for the user's own clicks, not for setChecked, so showEvent has to call
    // chk_CopyClick itself.
    connect(chk_Copy, &QCheckBox::clicked, this, [this] { chk_CopyClick(); });
    connect(cmd_CopyPath, &QPushButton::clicked, this, [this] { cmd_CopyPathClick(); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_CloseClick(); });
}

// Each show sets the copy box afresh from the mode. In mode 0 it is hidden and unchecked, so OK
// takes the path for an empty user; in mode 1 it starts checked, but the user may clear it and get
// an empty user too.
void TfrmNew::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const bool restore = mode_ == 1;
    chk_Copy->setVisible(restore);
    txt_CopyPath->setVisible(restore);
    cmd_CopyPath->setVisible(restore);
    chk_Copy->setChecked(restore);
    chk_CopyClick();
    txt_User->setFocus();
}

void TfrmNew::chk_CopyClick() {
    const bool on = chk_Copy->isChecked();
    txt_CopyPath->setEnabled(on);
    cmd_CopyPath->setEnabled(on);
}

bool TfrmNew::txt_UserKeyPress(int key, const QString& text) {
    // Backspace carries a control code as its text, so it is let through before the character test
    // below.
    if (key == Qt::Key_Backspace) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is used up here; otherwise it would reach the dialog and press the default button
        // while the name is still being typed.
        CMyEnterMovesFocus::MoveOn(txt_User);
        return true;
    }
    // Only single-byte characters can be refused; a double-byte one, half-width katakana and
    // the control codes of editing keys (Ctrl+V) pass.
    if (text.size() == 1 && text[0].unicode() < 0x80 &&
        !CMyPath::IsNameChar(static_cast<unsigned char>(text[0].unicode()))) {
        Messages().Beep();
        return true;
    }
    return false;
}

// Returning true stops the event, so the line edit never gets the key. Pasted text does not arrive
// as typed characters, which is one reason cmd_OkClick calls CheckName.
bool TfrmNew::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txt_User && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (txt_UserKeyPress(key->key(), key->text())) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNew::cmd_CopyPathClick() {
    // The dialog starts in the backup folder only while backups are on; otherwise the start folder
    // is empty.
    const QString start = global_.HBackOn() == 1 ? ToQString(global_.HBackPath()) : QString();
    const QString chosen = chooseFile ? chooseFile(start) : QString();
    if (!chosen.isEmpty()) txt_CopyPath->setText(chosen);
}

void TfrmNew::cmd_OkClick() {
    std::string name;
    // The validator keeps both fields to what Shift-JIS carries.
    FromQStringPlain(txt_User->text(), name);
    // CheckName can report the offending byte here, and NameMessage uses it for the warning.
    unsigned char bad = 0;
    const int check = users_.CheckName(name, &bad);
    if (check != CMyUsers::kNameOk) {
        ShowWarning(CMyUsers::NameMessage(check, bad));
        txt_User->setFocus();
        return;
    }
    const bool copy = chk_Copy->isChecked();
    if (copy) {
        std::string path;
        FromQStringPlain(txt_CopyPath->text(), path);
        MessageBoxRequest refusal;
        // The source is checked before Create runs, so a refused book leaves no half-made user. On
        // success sourceFolder_ is what the caller reads for result 2.
        if (!CMyUsers::CheckSourceBook(path, sourceFolder_, refusal)) {
            ShowRequest(refusal);
            return;
        }
    }
    // A restore lists the user only once the set's files are all in place.
    switch (users_.Create(name, book_, true, !copy)) {
        case CMyUsers::kCreated:
            // Result 2 tells the caller that the backup's files still have to be brought in from
            // SourceFolder.
            result_ = copy ? 2 : 1;
            accept();
            return;
        // These outcomes put the user back in the name field; the remaining ones leave the focus
        // where it was. Either way the window stays open and result_ keeps its value.
        case CMyUsers::kCreateBadFolder:
        case CMyUsers::kCreateKeptData:
        case CMyUsers::kCreateListFailed:
        case CMyUsers::kCreateSetAsideFailed:
            txt_User->setFocus();
            return;
        default:
            return;
    }
}

void TfrmNew::cmd_CloseClick() {
    // Closing by the title bar skips this method but gives the same answer, since result_ starts
    // at 0.
    result_ = 0;
    reject();
}
