/*
 * Edits the program's settings on two tabs, general and mail, and writes them back together on OK.
 * The constructor builds both pages, connects the signals and then lets FormCreate copy the values
 * from the borrowed CMyGlobal into the fields. From there on only the widgets change, until
 * cmd_OkClick has checked the backup folder and the port and stores everything through the
 * setters. Cancel therefore has nothing to undo. The character table window is the exception: what
 * it imports does not wait for OK.
 */
#include "TfrmOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "CMyEnterMovesFocus.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyLatinInput.h"
#include "CMySjisValidator.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmGaiji.h"

namespace {

// The fields refuse what Shift-JIS cannot carry, so every text they hold converts.
std::string TextOf(const QLineEdit* edit) {
    std::string out;
    // If a conversion fails after all, the result is an empty string rather than a partly
    // converted one.
    if (!FromQStringPlain(edit->text(), out)) out.clear();
    return out;
}

QString Decimal(int n) {
    return QString::number(n);
}

// Fields that take Latin text only: the input method stays off there.
void LatinOnly(QLineEdit* edit) {
    CMyLatinInput::Attach(edit);
}

}  // namespace

// Reads the whole text as one int, allowing leading spaces and one sign; anything else gives the
// fallback. So " -12" yields -12, while "", "+", "12a" and "12 " yield the fallback. Compare
// LeadingNumber, which accepts trailing text.
int TfrmOption::IntegerOr(const std::string& text, int fallback) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return fallback;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return fallback;
        value = value * 10 + (text[i] - '0');
        // Checking after each digit keeps value far below the limit of long long, however long the
        // text is. One more than INT_MAX is let through because "-2147483648" needs it; without
        // the minus sign the test after the loop refuses it.
        if (value > static_cast<long long>(INT_MAX) + 1) return fallback;
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return fallback;
    return static_cast<int>(value);
}

// Reads the number at the start of the text and ignores what follows: "72abc" gives 72, "-5x"
// gives -5, and a text without leading digits gives 0. It has no fallback, so the caller cannot
// tell an empty field from a zero.
int TfrmOption::LeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Once value has passed INT_MAX further digits are skipped, so long long cannot overflow.
        // The result is then held at INT_MAX, or at -INT_MAX with a minus sign.
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    }
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(negative ? -value : value);
}

TfrmOption::TfrmOption(CMyGlobal& global, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      global_(global) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(ToQString(u8"オプション"));
    setModal(true);

    pgc_Option = new QTabWidget(this);
    // The pages are made without a parent; addTab below hands them to the tab widget, which then
    // owns them.
    tab_General = BuildGeneralPage();
    tab_Mail = BuildMailPage();
    pgc_Option->addTab(tab_General, ToQString(u8"一般"));
    pgc_Option->addTab(tab_Mail, ToQString(u8"メール"));

    cmd_Gaiji = new QPushButton(ToQString(u8"外字一覧(&G)..."), this);
    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    // With auto-default off on all the buttons, Enter in a field does not press one of them; the
    // mail fields use Enter to move on instead.
    cmd_Gaiji->setAutoDefault(false);
    cmd_Ok->setAutoDefault(false);
    cmd_Close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_Gaiji);
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgc_Option, 1);
    layout->addLayout(buttons);

    // The list gives the order in which Enter walks through the fields. They must exist by now, so
    // this has to follow BuildMailPage.
    CMyEnterMovesFocus::Attach(
        {txt_Host, txt_MailPortNo, txt_MailTimeOut, txt_MailUser, txt_MailPassword, txt_MailTurn});

    connect(chk_MailSMTP, &QCheckBox::toggled, this, [this] { chk_MailSMTPClick(); });
    connect(chk_HBackOn, &QCheckBox::toggled, this, [this] { chk_HBackOnClick(); });
    connect(cmd_Gaiji, &QPushButton::clicked, this, [this] { cmd_GaijiClick(); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { cmd_CloseClick(); });

    // The fields are filled after the signals are connected, so a check box that changes here
    // already runs its handler.
    FormCreate();
    pgc_Option->setCurrentIndex(0);

    // The window is at least 424 by 329 and grows where the contents need more: a hint of 460 by
    // 300 gives 460 by 329.
    setFixedSize(QSize(424, 329).expandedTo(sizeHint()));
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

QWidget* TfrmOption::BuildGeneralPage() {
    auto* page = new QWidget;
    chk_Wareki = new QCheckBox(ToQString(u8"生年月日を和暦表示する"), page);
    chk_Furigana = new QCheckBox(ToQString(u8"自動フリガナ機能を使用する"), page);
    chk_Full = new QCheckBox(ToQString(u8"起動時最大化で表示する"), page);
    chk_HBackOn = new QCheckBox(
        ToQString(u8"バックアップの使用(7日に一度バックアップの確認をします）"), page);
    lbl_BackPath = new QLabel(ToQString(u8"保存先フォルダ"), page);
    txt_HBackPath = new QLineEdit(page);
    lbl_PrintKind = new QLabel(ToQString(u8"印刷方法"), page);
    cbo_PrintKind = new QComboBox(page);
    // The position in this list is the stored value, 0 to 2. Reordering the items would change the
    // meaning of settings already saved, and a new item also needs the range check in FormCreate
    // widened.
    for (const char8_t* item :
         {u8"独自印刷ダイアログ", u8"共通印刷ダイアログ", u8"ダイアログなし"}) {
        cbo_PrintKind->addItem(ToQString(item));
    }
    CMySjisValidator::AttachPlain(txt_HBackPath, kMaxBackupPath);
    cmd_HBackPath = new QPushButton(ToQString(u8"参照..."), page);
    cmd_HBackPath->setAutoDefault(false);
    // chooseFolder is looked up at the click, not now, so it may be assigned below and replaced
    // later. An empty answer means cancelled and leaves the path alone.
    connect(cmd_HBackPath, &QPushButton::clicked, this, [this] {
        const QString chosen = chooseFolder ? chooseFolder(txt_HBackPath->text()) : QString();
        if (!chosen.isEmpty()) txt_HBackPath->setText(chosen);
    });
    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, ToQString(u8"保存先フォルダ"), start);
    };
    lbl_BackPath->setBuddy(txt_HBackPath);
    lbl_PrintKind->setBuddy(cbo_PrintKind);

    auto* backup = new QHBoxLayout;
    backup->addSpacing(20);
    backup->addWidget(lbl_BackPath);
    backup->addWidget(txt_HBackPath, 1);
    backup->addWidget(cmd_HBackPath);
    auto* print = new QHBoxLayout;
    print->addWidget(lbl_PrintKind);
    print->addWidget(cbo_PrintKind, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(chk_Wareki);
    layout->addWidget(chk_Furigana);
    layout->addWidget(chk_Full);
    layout->addSpacing(8);
    layout->addWidget(chk_HBackOn);
    layout->addLayout(backup);
    layout->addSpacing(8);
    layout->addLayout(print);
    layout->addStretch();
    return page;
}

QWidget* TfrmOption::BuildMailPage() {
    auto* page = new QWidget;
    lbl_Host = new QLabel(ToQString(u8"送信(SMTP)ｻｰﾊﾞｰ"), page);
    txt_Host = new QLineEdit(page);
    lbl_MailPortNo = new QLabel(ToQString(u8"ポート番号"), page);
    txt_MailPortNo = new QLineEdit(page);
    lbl_MailTimeOut = new QLabel(ToQString(u8"サーバータイムアウト"), page);
    txt_MailTimeOut = new QLineEdit(page);
    lbl_MailTls = new QLabel(ToQString(u8"暗号化"), page);
    cbo_MailTls = new QComboBox(page);
    // Here too the position is the stored value, 0 to 3, and FormCreate checks against that range.
    for (const char8_t* item :
         {u8"自動", u8"STARTTLSを必須にする", u8"SSL/TLS（接続時から暗号化）", u8"暗号化しない"}) {
        cbo_MailTls->addItem(ToQString(item));
    }
    cbo_MailTls->setToolTip(ToQString(
        u8"自動：ポート465ではSSL/TLS、それ以外ではサーバーが対応していればSTARTTLSを使います。"));
    chk_MailSMTP = new QCheckBox(ToQString(u8"SMTP認証"), page);
    grp_MailSMTP = new QGroupBox(page);
    rdo_MailSMTPLogin = new QRadioButton(QStringLiteral("LOGIN"), grp_MailSMTP);
    rdo_MailSMTPCram = new QRadioButton(QStringLiteral("CRAM-MD5"), grp_MailSMTP);
    // One method is chosen from the start, so a user who turns authentication on for the first
    // time has a valid choice without touching the buttons.
    rdo_MailSMTPCram->setChecked(true);
    lbl_MailUser = new QLabel(ToQString(u8"ユーザ名"), page);
    txt_MailUser = new QLineEdit(page);
    lbl_MailPassword = new QLabel(ToQString(u8"パスワード"), page);
    txt_MailPassword = new QLineEdit(page);
    lbl_MailTurn = new QLabel(ToQString(u8"メール折り返し桁数(10-255)"), page);
    txt_MailTurn = new QLineEdit(page);
    lbl_MailCharset = new QLabel(ToQString(u8"文字コード"), page);
    cbo_MailCharset = new QComboBox(page);
    for (const char8_t* item : {u8"自動", u8"常にUTF-8"}) cbo_MailCharset->addItem(ToQString(item));
    cbo_MailCharset->setToolTip(
        ToQString(u8"自動：すべての文字がJIS X 0208にあるメールはISO-2022-JPで、"
                  u8"それ以外の文字（髙、﨑、①、㈱など）を含むメールはUTF-8で送ります。"));
    lbl_MailBatch = new QLabel(ToQString(u8"送信の休憩"), page);
    txt_MailBatch = new QLineEdit(page);
    txt_MailRest = new QLineEdit(page);
    txt_MailBatch->setToolTip(
        ToQString(u8"プロバイダの送信制限に合わせて、この通数を送るごとに接続を切って休みます（0："
                  u8"休まない）。"));

    txt_MailPassword->setEchoMode(QLineEdit::Password);
    // The number is the Unicode code of the masking character; 42 is the asterisk.
    txt_MailPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    // These limits act while typing; only the backup path has its length tested again in
    // cmd_OkClick.
    CMySjisValidator::AttachPlain(txt_Host, kMaxHost);
    CMySjisValidator::AttachPlain(txt_MailPortNo, kMaxPort);
    CMySjisValidator::AttachPlain(txt_MailTimeOut, kMaxTimeout);
    CMySjisValidator::AttachPlain(txt_MailUser, kMaxUser);
    CMySjisValidator::AttachPlain(txt_MailPassword, kMaxPassword);
    CMySjisValidator::AttachPlain(txt_MailTurn);
    CMySjisValidator::AttachPlain(txt_MailBatch, kMaxPacing);
    CMySjisValidator::AttachPlain(txt_MailRest, kMaxPacing);
    for (QLineEdit* edit : {txt_Host, txt_MailPortNo, txt_MailTimeOut, txt_MailUser,
                            txt_MailPassword, txt_MailTurn, txt_MailBatch, txt_MailRest}) {
        LatinOnly(edit);
    }
    txt_MailPortNo->setMaximumWidth(60);
    txt_MailTimeOut->setMaximumWidth(60);
    txt_MailTurn->setMaximumWidth(60);
    txt_MailBatch->setMaximumWidth(60);
    txt_MailRest->setMaximumWidth(60);
    lbl_MailBatch->setBuddy(txt_MailBatch);
    lbl_Host->setBuddy(txt_Host);
    lbl_MailPortNo->setBuddy(txt_MailPortNo);
    lbl_MailTimeOut->setBuddy(txt_MailTimeOut);
    lbl_MailTls->setBuddy(cbo_MailTls);
    lbl_MailUser->setBuddy(txt_MailUser);
    lbl_MailPassword->setBuddy(txt_MailPassword);
    lbl_MailTurn->setBuddy(txt_MailTurn);
    lbl_MailCharset->setBuddy(cbo_MailCharset);

    auto* methods = new QHBoxLayout(grp_MailSMTP);
    methods->addWidget(rdo_MailSMTPLogin);
    methods->addWidget(rdo_MailSMTPCram);
    methods->addStretch();

    auto* port = new QHBoxLayout;
    port->addWidget(txt_MailPortNo);
    port->addWidget(new QLabel(ToQString(u8"（例 25、587）"), page));
    port->addStretch();
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(txt_MailTimeOut);
    timeout->addWidget(new QLabel(ToQString(u8"秒"), page));
    timeout->addStretch();

    auto* grid = new QGridLayout(page);
    // Each label is placed at row and its field at row++, so both share a line and the counter
    // moves on once. A new setting can be put in between without renumbering the rest.
    int row = 0;
    grid->addWidget(lbl_Host, row, 0);
    grid->addWidget(txt_Host, row++, 1);
    grid->addWidget(lbl_MailPortNo, row, 0);
    grid->addLayout(port, row++, 1);
    grid->addWidget(lbl_MailTimeOut, row, 0);
    grid->addLayout(timeout, row++, 1);
    grid->addWidget(lbl_MailTls, row, 0);
    grid->addWidget(cbo_MailTls, row++, 1);
    grid->addWidget(chk_MailSMTP, row, 0);
    grid->addWidget(grp_MailSMTP, row++, 1);
    grid->addWidget(lbl_MailUser, row, 0);
    grid->addWidget(txt_MailUser, row++, 1);
    grid->addWidget(lbl_MailPassword, row, 0);
    grid->addWidget(txt_MailPassword, row++, 1);
    grid->addWidget(lbl_MailTurn, row, 0);
    grid->addWidget(txt_MailTurn, row++, 1, Qt::AlignLeft);
    grid->addWidget(lbl_MailCharset, row, 0);
    grid->addWidget(cbo_MailCharset, row++, 1, Qt::AlignLeft);
    auto* pacing = new QHBoxLayout;
    pacing->addWidget(txt_MailBatch);
    pacing->addWidget(new QLabel(ToQString(u8"通ごとに"), page));
    pacing->addWidget(txt_MailRest);
    pacing->addWidget(new QLabel(ToQString(u8"秒"), page));
    pacing->addStretch();
    grid->addWidget(lbl_MailBatch, row, 0);
    grid->addLayout(pacing, row++, 1);
    // row now points past the last line, so this empty row takes the spare height and the fields
    // stay together at the top.
    grid->setRowStretch(row, 1);
    return page;
}

// The constructor ends on the general tab, so a caller that wants the mail page calls this after
// construction.
void TfrmOption::ShowMailPage() {
    pgc_Option->setCurrentWidget(tab_Mail);
}

// Copies the settings into the widgets. Numbers that select a list item are checked first, so a
// stored value out of range shows the first item, and OK then saves that item's value.
void TfrmOption::FormCreate() {
    chk_Wareki->setChecked(global_.Wareki());
    chk_Furigana->setChecked(global_.Furigana());
    chk_Full->setChecked(global_.Full());
    const int printKind = global_.PrintKind();
    cbo_PrintKind->setCurrentIndex(printKind >= 0 && printKind <= 2 ? printKind : 0);

    txt_Host->setText(ToQString(global_.MailHost()));
    // -1 stands for the default port and is shown as an empty field. cmd_OkClick turns the empty
    // field back into -1, so the value survives an unchanged OK.
    txt_MailPortNo->setText(global_.MailPortNo() == -1 ? QString() : Decimal(global_.MailPortNo()));
    const int tls = global_.MailTls();
    cbo_MailTls->setCurrentIndex(tls >= 0 && tls <= 3 ? tls : 0);

    const int smtp = global_.MailSmtp();
    chk_MailSMTP->setChecked(smtp > 0);
    // 1 is LOGIN and any other positive value is shown as CRAM-MD5. With 0 or less the buttons
    // keep the choice made in BuildMailPage.
    if (smtp > 0) (smtp == 1 ? rdo_MailSMTPLogin : rdo_MailSMTPCram)->setChecked(true);
    // toggled does not fire when the box already had the value set above, so the dependent fields
    // are brought into line by a direct call.
    chk_MailSMTPClick();

    txt_MailUser->setText(ToQString(global_.MailUser()));
    txt_MailPassword->setText(ToQString(global_.MailPassword()));
    txt_MailTurn->setText(Decimal(global_.MailTurn()));
    cbo_MailCharset->setCurrentIndex(global_.MailCharset() == 1 ? 1 : 0);
    txt_MailTimeOut->setText(Decimal(global_.MailTimeout()));
    txt_MailBatch->setText(Decimal(global_.MailBatch()));
    txt_MailRest->setText(Decimal(global_.MailRest()));

    chk_HBackOn->setChecked(global_.HBackOn() != 0);
    // A book beside the program means a portable copy: its backups are not ours to schedule.
    if (CMyPath::FileExists(global_.Path().ProgramFile("kiv.ndb"))) {
        // Because the box is cleared and not just disabled, an OK in this state stores backups as
        // off, whatever the setting was before.
        chk_HBackOn->setChecked(false);
        chk_HBackOn->setEnabled(false);
    }
    // This comes after the portable test so that the path fields follow the final state of the
    // box.
    chk_HBackOnClick();
    txt_HBackPath->setText(ToQString(global_.HBackPath()));
}

// Only enables or disables the fields. Their text stays, so switching authentication off and on
// again before OK loses nothing.
void TfrmOption::chk_MailSMTPClick() {
    const bool on = chk_MailSMTP->isChecked();
    grp_MailSMTP->setEnabled(on);
    rdo_MailSMTPLogin->setEnabled(on);
    rdo_MailSMTPCram->setEnabled(on);
    lbl_MailUser->setEnabled(on);
    txt_MailUser->setEnabled(on);
    lbl_MailPassword->setEnabled(on);
    txt_MailPassword->setEnabled(on);
}

void TfrmOption::chk_HBackOnClick() {
    const bool on = chk_HBackOn->isChecked();
    lbl_BackPath->setEnabled(on);
    txt_HBackPath->setEnabled(on);
    cmd_HBackPath->setEnabled(on);
}

// Both checks come before the first setter, so a refusal leaves every setting as it was and the
// window open.
void TfrmOption::cmd_OkClick() {
    const std::string backupPath = TextOf(txt_HBackPath);
    // The folder matters only while backups are on; with the box cleared, an empty path is
    // accepted.
    if (chk_HBackOn->isChecked()) {
        const char8_t* refusal = nullptr;
        if (backupPath.empty()) {
            refusal = u8"保存先フォルダを入力してください。";
        } else if (backupPath.size() > static_cast<size_t>(kMaxBackupPath)) {
            refusal = u8"保存先フォルダの文字数が多すぎます。";
        }
        if (refusal) {
            ShowWarning(Sjis(refusal));
            // The tab is brought forward first, because a field on a hidden page cannot show the
            // focus. The user may have pressed OK from the other tab.
            pgc_Option->setCurrentWidget(tab_General);
            txt_HBackPath->setFocus();
            return;
        }
    }

    // A text that is no number means the default port (-1), as it always did; a number
    // outside the ports that exist is refused rather than replaced by the default unseen.
    const int port = IntegerOr(TextOf(txt_MailPortNo), -1);
    // An empty field arrives here as -1 and passes, 587 passes, and 0 or 70000 is refused.
    if (port != -1 && (port < 1 || port > 65535)) {
        ShowWarning(Sjis(u8"ポート番号は1～65535の範囲で入力して下さい。"));
        pgc_Option->setCurrentWidget(tab_Mail);
        txt_MailPortNo->setFocus();
        txt_MailPortNo->selectAll();
        return;
    }

    global_.SetWareki(chk_Wareki->isChecked());
    global_.SetFurigana(chk_Furigana->isChecked());
    global_.SetFull(chk_Full->isChecked());
    // currentIndex is -1 when nothing is selected; that is stored as 0, the first item.
    global_.SetPrintKind(cbo_PrintKind->currentIndex() < 0 ? 0 : cbo_PrintKind->currentIndex());

    global_.SetMailHost(TextOf(txt_Host));
    global_.SetMailPortNo(port);
    global_.SetMailTls(cbo_MailTls->currentIndex() < 0 ? 0 : cbo_MailTls->currentIndex());
    if (chk_MailSMTP->isChecked()) {
        // These numbers must match the ones FormCreate reads back: 1 for LOGIN, 2 for CRAM-MD5,
        // and 0 below for no authentication.
        global_.SetMailSmtp(rdo_MailSMTPLogin->isChecked() ? 1 : 2);
        global_.SetMailUser(TextOf(txt_MailUser));
        global_.SetMailPassword(TextOf(txt_MailPassword));
    } else {
        global_.SetMailSmtp(0);
        // Turning authentication off also erases the stored user name and password, so they have
        // to be typed again if it is switched on later.
        global_.SetMailUser(std::string());
        global_.SetMailPassword(std::string());
    }
    // Text after the digits is tolerated here, unlike in the other number fields: "72abc" is
    // stored as 72, and an empty field as 0.
    global_.SetMailTurn(LeadingNumber(TextOf(txt_MailTurn)));
    global_.SetMailCharset(cbo_MailCharset->currentIndex() == 1 ? 1 : 0);
    global_.SetMailTimeout(IntegerOr(TextOf(txt_MailTimeOut), 60));
    // A text that is no number gives 100 messages, or 60 seconds for the rest below. A negative
    // number becomes 0, so "-5" means no pause.
    global_.SetMailBatch(std::max(0, IntegerOr(TextOf(txt_MailBatch), 100)));
    global_.SetMailRest(std::max(0, IntegerOr(TextOf(txt_MailRest), 60)));

    global_.SetHBackOn(chk_HBackOn->isChecked() ? 1 : 0);
    // The path is stored even with backups off, so it is there again when they are switched on.
    global_.SetHBackPath(backupPath);
    accept();
}

void TfrmOption::cmd_GaijiClick() {
    // book_ may be null; the list then shows 0 for each use count. exec blocks until the list is
    // closed, so Changed is final when it is read.
    TfrmGaiji list(Gaiji(), book_, this);
    list.exec();
    // Once set, this stays set, so opening the list again without importing does not hide an
    // earlier change.
    gaijiChanged_ = gaijiChanged_ || list.Changed();
}

void TfrmOption::cmd_CloseClick() {
    reject();
}
