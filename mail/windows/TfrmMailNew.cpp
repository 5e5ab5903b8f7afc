/*
 * Builds the window in which a merge mail is written and carries the mail between its controls,
 * the mail files and the composer. Document() reads the controls into a MailDocument for sending
 * and saving, and SetDocument() fills them from one that was loaded. Body changes pass through
 * txt_MemoChange, which accepts the new text or puts lastGoodBody_ back. modified_ decides whether
 * loading or closing asks first, and closing_ keeps one close from asking twice. A send goes
 * through composer_, which calls back into the function set in the constructor to run the job in
 * the send window.
 */
#include "TfrmMailNew.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "AddressBookFields.h"
#include "CMyEnterMovesFocus.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyMail.h"
#include "CMyMailJob.h"
#include "CMyRec.h"
#include "CMySender.h"
#include "CMySjisValidator.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmMailSend.h"

namespace {

// The fields of the field menu, each inserting its placeholder, captioned with the field's
// name. The book has no field 小分類１: the item captioned so stands for the minor category
// 小分類.
const struct {
    BookField field;
    const char8_t* caption = nullptr;  // when not the field's name
} kFieldItems[] = {
    {BookField::kName},       {BookField::kKana},
    {BookField::kHonorific},  {BookField::kSex},
    {BookField::kBirthday},   {BookField::kPostalCode},
    {BookField::kPrefecture}, {BookField::kAddress1},
    {BookField::kAddress2},   {BookField::kPhone},
    {BookField::kFax},        {BookField::kMobile},
    {BookField::kMail},       {BookField::kWeb},
    {BookField::kMajor},      {BookField::kMinor, u8"小分類１"},
    {BookField::kNote1},      {BookField::kNote2},
};
}  // namespace

// Only references to global and sendWindow are kept, and composer_ is built on the same global.
// The controls must exist before the connections and layouts below use them.
TfrmMailNew::TfrmMailNew(CMyGlobal& global, TfrmMailSend& sendWindow, QWidget* parent)
    : QDialog(parent), global_(global), send_(sendWindow), composer_(global) {
    setObjectName(QStringLiteral("frmMailNew"));
    setWindowTitle(QStringLiteral("メール送信"));
    setSizeGripEnabled(true);
    resize(640, 480);

    MainMenu1 = new QMenuBar(this);
    mnuFile = MainMenu1->addMenu(QStringLiteral("ファイル(&F)"));
    mnuFileLoad = mnuFile->addAction(QStringLiteral("読込み(&L)..."));
    mnuFilePrevLoad = mnuFile->addAction(QStringLiteral("前回送信メールの読込み(&P)"));
    mnuFileFormLoad = mnuFile->addAction(QStringLiteral("前回終了時点のメール読込み(&F)"));
    mnuFileSaveAs = mnuFile->addAction(QStringLiteral("名前を付けて保存(&A)..."));
    mnuFile->addSeparator();
    mnuFileClose = mnuFile->addAction(QStringLiteral("キャンセル(&C)"));
    mnuField = MainMenu1->addMenu(QStringLiteral("フィールドの挿入(&I)"));
    for (const auto& item : kFieldItems) {
        // The caption is only what the menu shows. The action's data carries the field's own name,
        // which mnuField1Click puts between percent signs, so the item captioned 小分類１ still
        // inserts the name of kMinor.
        QAction* a = mnuField->addAction(
            ToQString(item.caption ? item.caption : FieldInfo(item.field).name));
        a->setData(ToQString(FieldName(item.field)));
    }
    connect(mnuFileLoad, &QAction::triggered, this, [this] { mnuFileLoadClick(); });
    connect(mnuFilePrevLoad, &QAction::triggered, this, [this] { mnuFilePrevLoadClick(0); });
    connect(mnuFileFormLoad, &QAction::triggered, this, [this] { mnuFilePrevLoadClick(1); });
    connect(mnuFileSaveAs, &QAction::triggered, this, [this] { mnuFileSaveAsClick(); });
    // Goes through close() and so through closeEvent, which asks about unsaved changes; hiding the
    // window directly would skip the question and the automatic save.
    connect(mnuFileClose, &QAction::triggered, this, [this] { close(); });
    // One connection on the menu serves all the field items, as the signal hands over the action
    // that was chosen.
    connect(mnuField, &QMenu::triggered, this, [this](QAction* a) { mnuField1Click(a); });

    lbl_Sender = new QLabel(this);
    auto* lblTitle = new QLabel(QStringLiteral("タイトル"), this);
    txt_Title = new QLineEdit(this);
    CMySjisValidator::Attach(txt_Title, static_cast<int>(CMyMailFile::kSubjectLimit));
    CMyEnterMovesFocus::Attach({txt_Title});
    chk_Zyun = new QCheckBox(QStringLiteral("優先高"), this);
    txt_Memo = new QPlainTextEdit(this);
    QFont fixed(ToQString(u8"ＭＳ ゴシック"));
    fixed.setStyleHint(QFont::TypeWriter);
    txt_Memo->setFont(fixed);
    // Without wrapping, a line on the screen is a line of the mail, so the writer sees where the
    // text really breaks.
    txt_Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(txt_Memo, &QPlainTextEdit::textChanged, this, [this] { txt_MemoChange(); });
    cmd_Send = new QPushButton(QStringLiteral("送信"), this);
    cmd_Close = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    // A push button in a QDialog is auto-default unless told otherwise, so Enter in the title
    // field could press 送信. Turning it off leaves Enter to the focus mover attached above.
    for (QPushButton* b : {cmd_Send, cmd_Close}) b->setAutoDefault(false);
    connect(cmd_Send, &QPushButton::clicked, this, [this] { cmd_SendClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { close(); });

    for (QFileDialog** d : {&OpenDialog1, &SaveDialog1}) {
        *d = new QFileDialog(this);
        (*d)->setOption(QFileDialog::DontUseNativeDialog);
    }
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    // The order of the filters is part of the file handling: the position plus one is the kind
    // handed to LoadFrom, so .mal is 1, .mlb 2, .txt 3 and all files 4. A filter added in the
    // middle would shift the kinds after it.
    OpenDialog1->setNameFilters(
        {QStringLiteral("メールファイル(*.mal)"), QStringLiteral("送信済みメール(*.mlb)"),
         QStringLiteral("テキストファイル(*.txt)"), QStringLiteral("全てのファイル(*.*)")});
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // This list has no .mlb entry, so the kinds for saving differ from those for loading: .txt is
    // 2 here and 3 there.
    SaveDialog1->setNameFilters({QStringLiteral("メールファイル(*.mal)"),
                                 QStringLiteral("テキストファイル(*.txt)"),
                                 QStringLiteral("全てのファイル(*.*)")});

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(lblTitle);
    titleRow->addWidget(txt_Title, 1);
    titleRow->addWidget(chk_Zyun);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Send);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(lbl_Sender);
    layout->addLayout(titleRow);
    layout->addWidget(txt_Memo, 1);
    layout->addLayout(buttons);

    // Runs one job for the composer: the send window gets all it needs before exec(), because
    // showing it starts the job. exec() returns when that window closes, and the result is read
    // afterwards. The window outlives this call, so the mail and template pointers are cleared
    // again. Batch and rest are read from the settings at each job.
    composer_.SetRunJob([this](CMyMail& mail, const CMyLine& templates, CMyRec& recipients) {
        send_.SetMailObject(&mail);
        send_.SetTemplateList(&templates);
        send_.SetRecipients(&recipients);
        send_.SetMailFolder(composer_.MailFolder());
        send_.SetPacing(global_.MailBatch(), CMyMailJob::RestMs(global_.MailRest()));
        send_.exec();
        send_.SetMailObject(nullptr);
        send_.SetTemplateList(nullptr);
        return send_.JobResult();
    });
}

void TfrmMailNew::SetSender(const std::string& name, const std::string& address) {
    composer_.SetSender(name, address);
    lbl_Sender->setText(ToQString(CMySender::Caption(name)));
}

void TfrmMailNew::SetRecipients(CMyRec* recipients) {
    composer_.SetRecipients(recipients);
}

// Without a recipient set the title shows 0. The move centres the window on the screen's available
// area: 640 x 480 on an area of 1920 x 1040 starting at 0,0 gives 959 - 319 = 640 and 519 - 239 =
// 280 for its top left corner.
void TfrmMailNew::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const int n = composer_.Recipients() ? composer_.Recipients()->Count() : 0;
    setWindowTitle(QStringLiteral("メール送信(送信数: %1通)").arg(n));
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

// Reads through FromQStringKept so that codes displayed as 〓 come back as the codes remembered for
// that control. An empty body leaves d.body as a new MailDocument has it.
MailDocument TfrmMailNew::Document() const {
    MailDocument d;
    d.subject = FromQStringKept(txt_Title, txt_Title->text());
    d.highPriority = chk_Zyun->isChecked();
    const std::string body = FromQStringKept(txt_Memo, txt_Memo->toPlainText());
    if (!body.empty()) d.body = CMyMailFile::SplitLines(body);
    return d;
}

void TfrmMailNew::SetDocument(const MailDocument& doc) {
    // A mail saved with codes the table has no entry for shows them as 〓 and keeps them, so
    // that saving it again loses nothing (sending still refuses them).
    RememberShown(txt_Title, doc.subject);
    txt_Title->setText(ToQString(doc.subject));
    chk_Zyun->setChecked(doc.highPriority);
    const std::string body = CMyMailFile::JoinLines(doc.body);
    // Must come before setPlainText, which calls txt_MemoChange at once; that converts the text
    // against what is remembered for the control and would otherwise match it with the previous
    // mail.
    RememberShown(txt_Memo, body);
    txt_Memo->setPlainText(ToQString(body));
    // Last, because filling the memo has just set modified_ through txt_MemoChange, and a mail
    // fresh from a file holds no change of the user's.
    modified_ = false;
}

// Runs after each change of the body, typed, pasted or set by the program, and checks the whole
// text rather than the part that changed. The limit counts Shift-JIS bytes, not characters: 16,000
// double-byte characters fill 32,000 bytes, and exactly that many still pass.
void TfrmMailNew::txt_MemoChange() {
    const QString text = txt_Memo->toPlainText();
    std::string bytes;
    QString bad;
    const bool carried = FromQString(text, bytes, &bad);
    if (!carried || bytes.size() > CMyMailFile::kBodyLimit) {
        // Refused whole: the earlier text comes back with the caret where the edit began.
        const int caret = txt_Memo->textCursor().position();
        {
            // Putting the old text back is a change too; unblocked, it would enter this method
            // again and mark the mail as modified.
            const QSignalBlocker block(txt_Memo);
            txt_Memo->setPlainText(lastGoodBody_);
        }
        QTextCursor c = txt_Memo->textCursor();
        // The caret was taken in the refused text, which may be longer than the restored one:
        // after a refused paste of 5 characters at the end of 10, position 15 becomes 10. A
        // position past the end would not be accepted.
        c.setPosition(std::min(caret, static_cast<int>(lastGoodBody_.size())));
        txt_Memo->setTextCursor(c);
        // A paste past the limit is refused as a key typed there is, and neither silently.
        // A character the 外字 table can take is offered to it, as in the fields, and the
        // change made again once it is registered.
        if (carried) {
            ShowWarning(Sjis(u8"文字数がオーバーしました。"));
        } else if (!Gaiji().CanRegister()) {
            ShowWarning(CMySjisValidator::RefusalMessage(bad));
        } else if (CMySjisValidator::OfferToRegister(text)) {
            // Signals are on again here, so this enters txt_MemoChange a second time and that
            // inner call decides. If it accepts, lastGoodBody_ equals text and the caret is set;
            // if it refuses, it has already restored the earlier text and its caret.
            txt_Memo->setPlainText(text);  // checked again here, the byte limit too
            if (lastGoodBody_ == text) {
                QTextCursor again = txt_Memo->textCursor();
                again.setPosition(std::min(caret, static_cast<int>(text.size())));
                txt_Memo->setTextCursor(again);
            }
        }
        // Leaves modified_ as it was, since a refused change alters nothing.
        return;
    }
    lastGoodBody_ = text;
    // Taken after each change, which stands in one place, rather than once against the loaded
    // text: edits far apart in a long body would leave the codes between them unmatched.
    RememberShown(txt_Memo, FromQStringKept(txt_Memo, text));
    modified_ = true;
}

// The text is inserted at the caret, replacing a selection, and goes through txt_MemoChange like
// typing, so a placeholder that would pass the byte limit is refused. The focus returns to the
// memo so that typing can go on after it.
void TfrmMailNew::mnuField1Click(QAction* item) {
    if (!item) return;
    const QString placeholder = QLatin1Char('%') + item->data().toString() + QLatin1Char('%');
    // Through the clipboard, as the user may paste the placeholder again afterwards.
    QApplication::clipboard()->setText(placeholder);
    txt_Memo->insertPlainText(placeholder);
    txt_Memo->setFocus();
}

// The notices are shown whatever the outcome. After kNotSent the window stays open with its text
// for another try; any other result, a failed or canceled job included, closes it.
void TfrmMailNew::cmd_SendClick() {
    lastSend_ = composer_.Send(Document(), AskThroughMessages);
    for (const MessageBoxRequest& notice : composer_.Notices()) ShowRequest(notice);
    if (lastSend_ == CMyMailComposer::kNotSent) return;
    // Cleared before close() so that the close question is not asked about a mail already handed
    // to a job.
    modified_ = false;
    close();
}

bool TfrmMailNew::LoadFrom(std::string path, int kind) {
    // Load starts from the mail in the controls, so a part it does not fill in keeps its present
    // value. The controls themselves change only after a successful load.
    MailDocument doc = Document();
    std::string message;
    if (CMyMailFile::Load(path, kind, doc, message) != CMyMailFile::kOk) {
        ShowWarning(message);
        return false;
    }
    SetDocument(doc);
    return true;
}

bool TfrmMailNew::SaveTo(std::string path, int kind) {
    std::string message;
    if (CMyMailFile::Save(path, kind, Document(), message) != CMyMailFile::kOk) {
        ShowWarning(message);
        return false;
    }
    // Reached only when the file was written; after a failure the text still counts as unsaved.
    modified_ = false;
    return true;
}

// True means the caller may go ahead, at once when nothing has changed. Any answer other than Yes
// keeps the text.
bool TfrmMailNew::AskDiscard(const char8_t* question) {
    if (!modified_) return true;
    return ShowMessage(Sjis(question), Sjis(u8"確認"), MsgIcon::Warning, MsgButtons::YesNo,
                       MsgResult::No) == MsgResult::Yes;
}

void TfrmMailNew::mnuFileLoadClick() {
    // Asked before the file dialog opens, so the user does not pick a file in vain. Canceling the
    // dialog afterwards still leaves the text untouched.
    if (!AskDiscard(u8"更新があります。破棄されますがよろしいですか？")) return;
    MakeDirectories(composer_.MailFolder());
    OpenDialog1->setDirectory(ToQString(composer_.MailFolder()));
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return;
    std::string path;
    if (!FromQStringPlain(OpenDialog1->selectedFiles().first(), path)) return;
    // The index counts from 0 and the kinds from 1. A filter not found gives -1 + 1 = 0, which
    // would mean an automatic file, so the load below takes 4, all files, instead.
    const int kind =
        static_cast<int>(OpenDialog1->nameFilters().indexOf(OpenDialog1->selectedNameFilter())) + 1;
    LoadFrom(path, kind < 1 ? 4 : kind);
}

// tag 0 loads the mail sent last, any other tag the text kept when the window last closed. A file
// that does not exist gets its own message here instead of a load error, and the controls stay as
// they are.
void TfrmMailNew::mnuFilePrevLoadClick(int tag) {
    if (!AskDiscard(u8"更新があります。破棄されますがよろしいですか？")) return;
    const std::string path = tag == 0 ? composer_.PrevMailPath() : composer_.FormMailPath();
    if (!CMyPath::FileExists(path)) {
        ShowWarning(tag == 0 ? Sjis(u8"前回送信したメールが存在しません。")
                             : Sjis(u8"前回終了時のメールが存在しません。"));
        return;
    }
    LoadFrom(path, 0);
}

void TfrmMailNew::mnuFileSaveAsClick() {
    MakeDirectories(composer_.MailFolder());
    SaveDialog1->setDirectory(ToQString(composer_.MailFolder()));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return;
    std::string path;
    if (!FromQStringPlain(SaveDialog1->selectedFiles().first(), path)) return;
    const int kind =
        static_cast<int>(SaveDialog1->nameFilters().indexOf(SaveDialog1->selectedNameFilter())) + 1;
    // All files is the third filter of this dialog, so the fallback is 3 where loading uses 4.
    SaveTo(path, kind < 1 ? 3 : kind);
}

bool TfrmMailNew::FormCloseQuery() {
    if (!AskDiscard(u8"更新があります。破棄しますか？")) return false;
    // Written even when the user has just agreed to discard the text, so it can be fetched back
    // with mnuFilePrevLoadClick(1).
    ShowRequest(composer_.SaveFormMail(Document()));
    return true;
}

int TfrmMailNew::exec() {
    const int result = QDialog::exec();
    // An ordinary close has hidden the window and saved the text in FormCloseQuery, so this does
    // not write it a second time.
    if (isVisible()) ShowRequest(composer_.SaveFormMail(Document()));
    return result;
}

void TfrmMailNew::closeEvent(QCloseEvent* event) {
    if (!closing_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls the reject() below, which would ask the question again without
    // this flag.
    closing_ = true;
    QDialog::closeEvent(event);  // ends the modal loop through reject()
    closing_ = false;
}

// Esc arrives here without a close event, so the question has to be asked here too. When
// closeEvent is the caller, closing_ is set and the question has been answered.
void TfrmMailNew::reject() {
    if (!closing_ && !FormCloseQuery()) return;
    closing_ = true;
    QDialog::reject();
    closing_ = false;
}
