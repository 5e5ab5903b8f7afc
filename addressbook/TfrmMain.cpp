#include "TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "AddressBookFields.h"
#include "BookLoad.h"
#include "CMyCondition.h"
#include "CMyListModel.h"
#include "CMySjisValidator.h"
#include "CMyTabRows.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmSearch.h"

namespace {

QString Q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}
std::string S(const char8_t* utf8) {
    return Sjis(utf8);
}

// True when text holds an at sign as a character of its own (not the second byte of a
// double-byte character).
bool HasAtSign(const char* text) {
    for (const char* p = text; p && *p;) {
        if (*p == '@') return true;
        p += CharLength(p);
    }
    return false;
}

const int kZoomSteps[] = {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 220, 250};

struct SortItem {
    const char8_t* caption;
    const char8_t* keys;
    bool hidden;
};
const SortItem kSortItems[] = {
    {u8"（ソートなし）", u8"", true},     {u8"名前", u8"名前", false},
    {u8"カナ", u8"カナ", false},          {u8"電話番号", u8"電話番号", false},
    {u8"生年月日", u8"生年月日", false},  {u8"郵便番号", u8"郵便番号,カナ", false},
    {u8"メール", u8"メール,カナ", false}, {u8"大分類", u8"大分類,カナ", false},
    {u8"小分類", u8"小分類,カナ", false}, {u8"大分類-小分類", u8"大分類,小分類,カナ", false},
    {u8"登録日", u8"登録日,カナ", false}, {u8"更新日", u8"更新日,カナ", false},
};

const char8_t* const kKanaCaptions[10] = {u8"ア", u8"カ", u8"サ", u8"タ", u8"ナ",
                                          u8"ハ", u8"マ", u8"ヤ", u8"ラ", u8"ワ"};
// Lower bounds of the kana rows (half-width katakana); the last row includes ﾝ itself.
const char8_t* const kKanaBounds[11] = {u8"ｱ", u8"ｶ", u8"ｻ", u8"ﾀ", u8"ﾅ", u8"ﾊ",
                                        u8"ﾏ", u8"ﾔ", u8"ﾗ", u8"ﾜ", u8"ﾝ"};

const char8_t* const kSelKinds[4] = {u8"完全に一致", u8"先頭文字が一致", u8"最後の文字が一致",
                                     u8"一致する文字がある"};

QString TabText(const std::string& sjis) {
    QString text = ToQString(sjis);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));  // not a mnemonic
    return text;
}

std::string Number(const char8_t* label, int n) {
    return S(label) + std::to_string(n);
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------

TfrmMain::TfrmMain(const std::string& programFolder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setMinimumSize(100, 100);
    resize(980, 640);  // until the window's place has been stored
    global_ = programFolder.empty() ? std::make_unique<CMyGlobal>()
                                    : std::make_unique<CMyGlobal>(programFolder);
    rec_.Bind(&table_);
    model_ = new CMyListModel(&rec_, global_.get(), this);
    CreateControls();
    CreateMenus();
    CreateToolBar();
    UpdateCommandStates();
    Startup();
}

TfrmMain::~TfrmMain() = default;

const std::vector<std::string>& TfrmMain::ExtractFieldNames() {
    return TfrmSearch::SearchFields();
}

void TfrmMain::CreateControls() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 2, 2, 0);
    outer->setSpacing(2);

    // The tab control carries the grid as its page, as the index tabs of a paper address book.
    auto* tabArea = new QWidget(central);
    auto* tabLayout = new QVBoxLayout(tabArea);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    tag_Main = new CMyTabRows(tabArea);
    tag_Main->setObjectName(QStringLiteral("tag_Main"));
    tag_Main->addTab(Q(u8"[宛先（全て）]"));
    tag_Main->addTab(Q(u8"[差出人]"));
    connect(tag_Main, &CMyTabRows::currentChanged, this, &TfrmMain::tag_MainChange);
    tabLayout->addWidget(tag_Main);

    griMain = new QTableView(tabArea);
    griMain->setObjectName(QStringLiteral("griMain"));
    griMain->setModel(model_);
    griMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    griMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    griMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griMain->setWordWrap(false);
    griMain->setTabKeyNavigation(false);
    griMain->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    griMain->verticalHeader()->hide();
    // Fixed row heights let the view place 100,000 rows without measuring any of them.
    griMain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    griMain->verticalHeader()->setMinimumSectionSize(1);
    griMain->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    griMain->horizontalHeader()->setHighlightSections(false);
    griMain->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    griMain->horizontalHeader()->setMinimumSectionSize(4);
    griMain->setContextMenuPolicy(Qt::DefaultContextMenu);
    griMain->viewport()->setMouseTracking(true);
    griMain->installEventFilter(this);
    griMain->viewport()->installEventFilter(this);
    connect(griMain->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdatePositionPanel(); });
    tabLayout->addWidget(griMain, 1);
    outer->addWidget(tabArea, 1);

    // Below the list: the kana index and the detail extraction, then the zoom.
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    // The pages keep the width the zoom gives them; a window narrower than that cuts them off
    // on the right rather than growing past the screen.
    auto* pageHolder = new QWidget(central);
    pageHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pageHolder->setFixedHeight(64);
    PageControl1 = new QTabWidget(pageHolder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* kanaPage = new QWidget;
    for (int k = 0; k < 10; ++k) {
        cmd_Kana[k] = new QPushButton(Q(kKanaCaptions[k]), kanaPage);
        cmd_Kana[k]->setObjectName(QStringLiteral("cmd_Kana%1").arg(k + 1));
        cmd_Kana[k]->setFocusPolicy(Qt::TabFocus);
        connect(cmd_Kana[k], &QPushButton::clicked, this, [this, k] { cmd_KanaClick(k + 1); });
    }
    cmd_KanaAll = new QPushButton(Q(u8"全て"), kanaPage);
    cmd_KanaAll->setObjectName(QStringLiteral("cmd_KanaAll"));
    connect(cmd_KanaAll, &QPushButton::clicked, this, [this] { cmd_KanaClick(0); });
    PageControl1->addTab(kanaPage, Q(u8"カナ"));

    auto* selPage = new QWidget;
    auto* sel = new QHBoxLayout(selPage);
    sel->setContentsMargins(6, 4, 6, 4);
    sel->setSpacing(4);
    cbo_SelName = new QComboBox(selPage);
    cbo_SelName->setObjectName(QStringLiteral("cbo_SelName"));
    cbo_SelName->addItem(Q(u8"（全項目）"));
    for (const std::string& f : ExtractFieldNames()) cbo_SelName->addItem(ToQString(f));
    connect(cbo_SelName, &QComboBox::currentIndexChanged, this, [this] { cbo_SelNameChange(); });
    txt_SelText = new QLineEdit(selPage);
    txt_SelText->setObjectName(QStringLiteral("txt_SelText"));
    txt_SelText->setMaxLength(30);
    CMySjisValidator::Attach(txt_SelText);
    cbo_SelDiv2 = new QComboBox(selPage);
    cbo_SelDiv2->setObjectName(QStringLiteral("cbo_SelDiv2"));
    cbo_SelElse = new QComboBox(selPage);
    cbo_SelElse->setObjectName(QStringLiteral("cbo_SelElse"));
    cbo_SelElse->addItem(Q(u8"男"));
    cbo_SelElse->addItem(Q(u8"女"));
    cbo_SelKind = new QComboBox(selPage);
    cbo_SelKind->setObjectName(QStringLiteral("cbo_SelKind"));
    for (const char8_t* k : kSelKinds) cbo_SelKind->addItem(Q(k));
    chk_icmp = new QCheckBox(Q(u8"大文字小文字判断する"), selPage);
    chk_icmp->setObjectName(QStringLiteral("chk_icmp"));
    chk_SelAdd = new QCheckBox(Q(u8"追加抽出する"), selPage);
    chk_SelAdd->setObjectName(QStringLiteral("chk_SelAdd"));
    cmd_SelRun = new QPushButton(Q(u8"抽出"), selPage);
    cmd_SelRun->setObjectName(QStringLiteral("cmd_SelRun"));
    connect(cmd_SelRun, &QPushButton::clicked, this, &TfrmMain::cmd_SelRunClick);
    cmd_SelAll = new QPushButton(Q(u8"クリア"), selPage);
    cmd_SelAll->setObjectName(QStringLiteral("cmd_SelAll"));
    connect(cmd_SelAll, &QPushButton::clicked, this, &TfrmMain::cmd_SelAllClick);
    cbo_SelName->setFixedWidth(96);
    txt_SelText->setFixedWidth(120);
    cbo_SelDiv2->setFixedWidth(120);
    cbo_SelElse->setFixedWidth(120);
    cbo_SelKind->setFixedWidth(142);
    chk_icmp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chk_SelAdd->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cmd_SelRun->setFixedWidth(52);
    cmd_SelAll->setFixedWidth(52);
    sel->addWidget(cbo_SelName);
    sel->addWidget(txt_SelText);
    sel->addWidget(cbo_SelDiv2);
    sel->addWidget(cbo_SelElse);
    sel->addWidget(cbo_SelKind);
    sel->addWidget(chk_icmp);
    sel->addWidget(chk_SelAdd);
    sel->addWidget(cmd_SelRun);
    sel->addWidget(cmd_SelAll);
    sel->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{cbo_SelName, txt_SelText, cbo_SelDiv2,
                                                      cbo_SelElse, cbo_SelKind}) {
        w->installEventFilter(this);
    }
    PageControl1->addTab(selPage, Q(u8"詳細抽出"));
    bottom->addWidget(pageHolder, 1);

    cmd_RituDown = new QToolButton(central);
    cmd_RituDown->setObjectName(QStringLiteral("cmd_RituDown"));
    cmd_RituDown->setArrowType(Qt::LeftArrow);
    cmd_RituDown->setAutoRaise(true);
    connect(cmd_RituDown, &QToolButton::clicked, this, [this] { cmd_RituClick(-1); });
    cbo_Ritu = new QComboBox(central);
    cbo_Ritu->setObjectName(QStringLiteral("cbo_Ritu"));
    for (int p : kZoomSteps) cbo_Ritu->addItem(QStringLiteral("%1%").arg(p));
    connect(cbo_Ritu, &QComboBox::currentIndexChanged, this, [this] { cbo_RituChange(); });
    cmd_RituUp = new QToolButton(central);
    cmd_RituUp->setObjectName(QStringLiteral("cmd_RituUp"));
    cmd_RituUp->setArrowType(Qt::RightArrow);
    cmd_RituUp->setAutoRaise(true);
    connect(cmd_RituUp, &QToolButton::clicked, this, [this] { cmd_RituClick(1); });
    auto* zoom = new QHBoxLayout;
    zoom->setSpacing(2);
    zoom->addWidget(cmd_RituDown);
    zoom->addWidget(cbo_Ritu);
    zoom->addWidget(cmd_RituUp);
    cmd_RituDown->setFixedSize(20, 22);
    cmd_RituUp->setFixedSize(20, 22);
    bottom->addLayout(zoom);
    outer->addLayout(bottom);
    setCentralWidget(central);

    const int panelWidths[3] = {90, 90, 50};
    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new QLabel(statusBar());
        StatusBar1[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        StatusBar1[i]->setFixedWidth(panelWidths[i]);
        StatusBar1[i]->setFrameShape(QFrame::Panel);
        StatusBar1[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(StatusBar1[i]);
    }
    statusBar()->setSizeGripEnabled(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnus_MarkOn = PopupMenu1->addAction(Q(u8"マーク(ON)"));
    connect(mnus_MarkOn, &QAction::triggered, this, [this] { mnus_MarkClick(0); });
    mnus_MarkOff = PopupMenu1->addAction(Q(u8"マーク(OFF)"));
    connect(mnus_MarkOff, &QAction::triggered, this, [this] { mnus_MarkClick(1); });
    PopupMenu1->addSeparator();
    mnus_SortUp = PopupMenu1->addAction(Q(u8"昇順"));
    connect(mnus_SortUp, &QAction::triggered, this, [this] { mnus_SortClick(false); });
    mnus_SortDown = PopupMenu1->addAction(Q(u8"降順"));
    connect(mnus_SortDown, &QAction::triggered, this, [this] { mnus_SortClick(true); });
    PopupMenu1->addSeparator();
    mnus_Find = PopupMenu1->addAction(Q(u8"検索(&F)..."));
    connect(mnus_Find, &QAction::triggered, this, &TfrmMain::SearchClick);
}

void TfrmMain::CreateMenus() {
    auto item = [this](QMenu* menu, QAction*& action, const char* name, const char8_t* text,
                       auto handler) {
        action = menu->addAction(Q(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    };
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(Q(u8"ファイル(&F)"));
    item(file, mnuFileNew, "mnuFileNew", u8"新規ユーザー作成(&N)...", [this] {
        if (peers_.newUser) peers_.newUser(*this, 0);
    });
    item(file, mnuFileRead, "mnuFileRead", u8"ユーザーを開く(&R)...", [this] {
        if (peers_.openUser) peers_.openUser(*this);
    });
    QMenu* back = file->addMenu(Q(u8"ユーザーバックアップ(&B)"));
    item(back, mnuFileBackBak, "mnuFileBackBak", u8"バックアップ(&B)...",
         [this] { mnuFileBackBakClick(); });
    item(back, mnuFileBackRecaver, "mnuFileBackRecaver", u8"リストア(&R)...", [this] {
        if (peers_.newUser) peers_.newUser(*this, 1);
    });
    file->addSeparator();
    item(file, mnuFileYubinInport, "mnuFileYubinInport", u8"郵便番号のインポート(&Y)...", [this] {
        if (peers_.postalImport) peers_.postalImport(*this);
    });
    file->addSeparator();
    item(file, mnu_Inport, "mnu_Inport", u8"住所録のインポート(&I)...", [this] {
        if (peers_.csvImport) peers_.csvImport(*this);
    });
    item(file, mnu_Export, "mnu_Export", u8"住所録のエクスポート(&E)...", [this] {
        if (peers_.csvExport) peers_.csvExport(*this);
    });
    file->addSeparator();
    item(file, mnuPrint, "mnuPrint", u8"印刷(&P)...", [this] { PrintClick(false); });
    item(file, mnuPreview, "mnuPreview", u8"プレビュー(&V)...", [this] { PrintClick(true); });
    item(file, mnuPrnPos, "mnuPrnPos", u8"印刷位置の調整(&J)...", [this] {
        if (peers_.printerCalibration) peers_.printerCalibration(*this);
    });
    item(file, mnuFilePrint, "mnuFilePrint", u8"一覧印刷(&L)...", [this] {
        if (peers_.listPrint) peers_.listPrint(*this);
    });
    file->addSeparator();
    item(file, mnu_FileClear, "mnu_FileClear", u8"宛名の内容を全て削除する",
         [this] { mnu_FileClearClick(); });
    file->addSeparator();
    item(file, mnuFileExit, "mnuFileExit", u8"終了(&Q)", [this] { close(); });

    QMenu* edit = bar->addMenu(Q(u8"編集(&E)"));
    item(edit, mnuEditMark, "mnuEditMark", u8"一括マーク", [this] { MarkAllClick(); });
    mnuEditMark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    item(edit, mnuEditFind, "mnuEditFind", u8"検索(&F)...", [this] { SearchClick(); });
    mnuEditFind->setShortcut(QKeySequence(Qt::Key_F3));

    QMenu* sort = bar->addMenu(Q(u8"並び替え(&S)"));
    QAction** sortActions[] = {&mnuSortNo,       &mnuSortName,     &mnuSortKana,  &mnuSortTel,
                               &mnuSortYYYYMMDD, &mnuSortYubin,    &mnuSortMail,  &mnuSortDiv1,
                               &mnuSortDiv2,     &mnuSortDiv1Div2, &mnuSortDate1, &mnuSortDate2};
    const char* sortNames[] = {"mnuSortNo",       "mnuSortName",     "mnuSortKana",
                               "mnuSortTel",      "mnuSortYYYYMMDD", "mnuSortYubin",
                               "mnuSortMail",     "mnuSortDiv1",     "mnuSortDiv2",
                               "mnuSortDiv1Div2", "mnuSortDate1",    "mnuSortDate2"};
    for (size_t i = 0; i < std::size(kSortItems); ++i) {
        QAction* a = sort->addAction(Q(kSortItems[i].caption));
        a->setObjectName(QString::fromLatin1(sortNames[i]));
        a->setCheckable(true);
        a->setVisible(!kSortItems[i].hidden);
        a->setData(static_cast<int>(i));
        connect(a, &QAction::triggered, this, [this, a] { SortItemClick(a); });
        *sortActions[i] = a;
        sortItems_.push_back(a);
    }

    QMenu* mail = bar->addMenu(Q(u8"メール(&M)"));
    item(mail, mnuNetSend, "mnuNetSend", u8"メール一括送信...", [this] { mnuNetSendClick(); });
    item(mail, mnuNetSendList, "mnuNetSendList", u8"送信リスト...", [this] { MailLogClick(true); });
    item(mail, mnuNetMailCheck, "mnuNetMailCheck", u8"前回送信ログの確認...",
         [this] { MailLogClick(false); });
    mail->addSeparator();
    item(mail, mnuNetMailSet, "mnuNetMailSet", u8"メール送信設定...", [this] {
        if (peers_.options) peers_.options(*this, 1);
    });

    QMenu* opt = bar->addMenu(Q(u8"設定(&O)"));
    item(opt, N5, "N5", u8"大分類の編集...", [this] {
        if (peers_.majorCategories) peers_.majorCategories(*this);
    });
    item(opt, N6, "N6", u8"小分類の編集...", [this] {
        if (peers_.minorCategories) peers_.minorCategories(*this);
    });
    opt->addSeparator();
    item(opt, mnuNewPrn, "mnuNewPrn", u8"新規用紙作成(&P)...", [this] {
        if (peers_.newLayout) peers_.newLayout(*this);
    });
    item(opt, mnuHyo, "mnuHyo", u8"表示項目設定(&H)...", [this] {
        if (peers_.columnChooser && peers_.columnChooser(*this)) {
            BuildColumns();
            RefreshList();
        }
    });
    item(opt, mnuPreSet, "mnuPreSet", u8"印字設定(&P)...", [this] {
        if (peers_.layoutSettings) peers_.layoutSettings(*this);
    });
    opt->addSeparator();
    item(opt, mnuOptionPublic, "mnuOptionPublic", u8"オプション(&O)...", [this] {
        if (peers_.options) peers_.options(*this, 0);
    });

    QMenu* help = bar->addMenu(Q(u8"ヘルプ(&H)"));
    item(help, mnuHelpHelp, "mnuHelpHelp", u8"ヘルプ(&H)...", [this] { mnuHelpHelpClick(); });
    item(help, mnuHelpAbout, "mnuHelpAbout", u8"バージョン情報(&V)...", [this] {
        if (peers_.about) peers_.about(*this);
    });
}

void TfrmMain::CreateToolBar() {
    ToolBar1 = addToolBar(Q(u8"ツールバー"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->toggleViewAction()->setEnabled(false);
    auto button = [this](QAction*& action, const char* name, const char8_t* text, auto handler) {
        action = ToolBar1->addAction(Q(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
    };
    button(tcmd_New, "tcmd_New", u8"新規登録", [this] { NewClick(); });
    button(tcmd_Edit, "tcmd_Edit", u8"編集", [this] { EditClick(); });
    ToolBar1->addSeparator();
    button(tcmd_Search, "tcmd_Search", u8"検索", [this] { SearchClick(); });
    button(tcmd_Mark, "tcmd_Mark", u8"一括ﾏｰｸ", [this] { MarkAllClick(); });
    ToolBar1->addSeparator();
    button(tcmd_Print, "tcmd_Print", u8"印刷", [this] { PrintClick(false); });
    button(tcmd_Preview, "tcmd_Preview", u8"プレビュー", [this] { PrintClick(true); });
    button(tcmd_PreSet, "tcmd_PreSet", u8"印字設定", [this] {
        if (peers_.layoutSettings) peers_.layoutSettings(*this);
    });
    ToolBar1->addSeparator();
    button(tcmd_Quit, "tcmd_Quit", u8"終了", [this] { close(); });
}

void TfrmMain::SetPeers(Peers peers) {
    peers_ = std::move(peers);
    UpdateCommandStates();
}

void TfrmMain::UpdateCommandStates() {
    const bool entry = static_cast<bool>(peers_.showEntryForm);
    tcmd_New->setEnabled(entry);
    tcmd_Edit->setEnabled(entry);
    const bool search = peers_.search != nullptr;
    tcmd_Search->setEnabled(search);
    mnuEditFind->setEnabled(search);
    mnus_Find->setEnabled(search);
    const bool print = static_cast<bool>(peers_.printMarked);
    tcmd_Print->setEnabled(print);
    tcmd_Preview->setEnabled(print);
    mnuPrint->setEnabled(print);
    mnuPreview->setEnabled(print);
    mnuPrnPos->setEnabled(static_cast<bool>(peers_.printerCalibration));
    tcmd_PreSet->setEnabled(static_cast<bool>(peers_.layoutSettings));
    mnuPreSet->setEnabled(static_cast<bool>(peers_.layoutSettings));
    mnuNewPrn->setEnabled(static_cast<bool>(peers_.newLayout));
    mnuFilePrint->setEnabled(static_cast<bool>(peers_.listPrint));
    mnuHyo->setEnabled(static_cast<bool>(peers_.columnChooser));
    mnuNetSend->setEnabled(static_cast<bool>(peers_.mailComposer));
    mnuNetSendList->setEnabled(static_cast<bool>(peers_.showLog));
    mnuNetMailCheck->setEnabled(static_cast<bool>(peers_.showLog));
    mnuNetMailSet->setEnabled(static_cast<bool>(peers_.options));
    mnuOptionPublic->setEnabled(static_cast<bool>(peers_.options));
    mnuHelpAbout->setEnabled(static_cast<bool>(peers_.about));
    mnuFileRead->setEnabled(static_cast<bool>(peers_.openUser));
    mnuFileNew->setEnabled(static_cast<bool>(peers_.newUser));
    mnuFileBackRecaver->setEnabled(static_cast<bool>(peers_.newUser));
    mnuFileBackBak->setEnabled(static_cast<bool>(peers_.runBackup));
    mnuFileYubinInport->setEnabled(static_cast<bool>(peers_.postalImport));
    mnu_Inport->setEnabled(static_cast<bool>(peers_.csvImport));
    mnu_Export->setEnabled(static_cast<bool>(peers_.csvExport));
    N5->setEnabled(static_cast<bool>(peers_.majorCategories));
    N6->setEnabled(static_cast<bool>(peers_.minorCategories));
}

// The creation handler: the process-wide objects, the settings, the book, then the view.
void TfrmMain::Startup() {
    extraction_.clear();
    extractionCount_ = 0;
    global_->ReadSettings(true);
    BuildColumns();
    global_->Modified = 0;

    const std::string book = global_->UserFile("kiv.ndb");
    const BookLoad load = LoadBook(table_, book);
    bookWhole_ = load.Writable();
    if (load.state == BookLoad::kDamaged) {
        // The contacts before the damage are opened; the original is kept aside first, and the
        // user hears of both before anything can be saved over the file.
        const bool kept = KeepDamagedCopy(book);
        std::string text = S(u8"住所録（kiv.ndb）は ") + std::to_string(load.damagedAt) +
                           S(u8" バイト目から先が壊れていました。その前の ") +
                           std::to_string(load.recovered) + S(u8" 件の宛名を読み込みました。");
        text += kept ? S(u8"元のファイルは kiv_ndb.err として残しました。")
                     : S(u8"元のファイルを kiv_ndb.err として残せませんでした。");
        ShowWarning(text);
    } else if (load.state != BookLoad::kWhole) {
        SetAddressBookFields();
        // A book that exists but cannot be read still holds the user's contacts: it is kept
        // aside before anything can be saved over it.
        if (load.state == BookLoad::kUnreadable) {
            if (KeepDamagedCopy(book)) {
                ShowWarning(
                    S(u8"住所録（kiv.ndb）を読み込めませんでした。元のファイルは "
                      u8"kiv_ndb.err として残し、空の住所録で起動します。"));
            } else {
                ShowWarning(
                    S(u8"住所録（kiv.ndb）を読み込めませんでした。空の住所録で起動します。"));
            }
        }
    }
    ShowTitle();

    {
        const QSignalBlocker b1(cbo_SelName), b2(cbo_SelKind), b3(cbo_SelElse);
        cbo_SelName->setCurrentIndex(0);
        cbo_SelKind->setCurrentIndex(3);
        cbo_SelElse->setCurrentIndex(0);
    }
    cbo_SelNameChange();
    BuildTabs();
    FillMinorCategories();
    MonthlyCopies();
    global_->PlaceForm(0, this);
    SelectZoomAtStart();
    SetSortText(S(u8"カナ, 名前"));
    mnuSortKana->setChecked(true);
    if (global_->Full()) setWindowState(windowState() | Qt::WindowMaximized);
    RefreshList();
    // The grid starts on its first row, as a grid always has a current cell.
    if (GridRow() == 0) SetGridRow(1);
}

void TfrmMain::MonthlyCopies() {
    // A book that did not load whole would push the last good copy out: the copies wait for
    // a start with a whole book.
    if (!bookWhole_) return;
    const LocalDateTime now = Now();
    const int ym = now.year * 100 + now.month;
    if (ym <= global_->BackYm()) return;
    global_->SetBackYm(ym);
    // Either copy may fail (no earlier copy, no book yet); the start goes on regardless.
    CopyFileReplacing(global_->UserFile("kiv_ndb.bak"), global_->UserFile("kiv_ndb.bk1"));
    CopyFileReplacing(global_->UserFile("kiv.ndb"), global_->UserFile("kiv_ndb.bak"));
}

void TfrmMain::SelectZoomAtStart() {
    const int ritu = global_->Ritu();
    int index = static_cast<int>(std::size(kZoomSteps)) - 1;
    for (size_t i = 0; i < std::size(kZoomSteps); ++i) {
        if (kZoomSteps[i] >= ritu) {
            index = static_cast<int>(i);
            break;
        }
    }
    {
        const QSignalBlocker block(cbo_Ritu);
        cbo_Ritu->setCurrentIndex(index);
    }
    ApplyZoom(kZoomSteps[index]);
    if (ritu > 100) griMain->horizontalHeader()->resizeSection(0, ritu * 26 / 100);
}

// ---- Address book ---------------------------------------------------------------------------

void TfrmMain::SetAddressBookFields() {
    model_->BeginReset();
    ::SetAddressBookFields(table_);
    rec_.Refresh();
    model_->Remap(global_->Wareki());
    model_->EndReset();
}

int TfrmMain::SaveAddressBook(const std::string& path) {
    return table_.Save(path);
}

int TfrmMain::ChangeBook(const std::function<int(CMyDB&)>& change) {
    model_->BeginReset();
    const int rc = change(table_);
    rec_.Refresh();
    model_->Remap(global_->Wareki());
    model_->EndReset();
    return rc;
}

void TfrmMain::SaveState() {
    if (table_.RecordCount() > 0) {
        if (!global_->UserName().empty()) MakeDirectories(global_->UserFolder());
        if (SaveAddressBook(global_->UserFile("kiv.ndb")) != 0) {
            ShowWarning(S(u8"保存に失敗しました。"));
        }
    }
    const int columns = std::min(global_->ListColumns().Count(), model_->columnCount() - 1);
    for (int i = 0; i < columns; ++i) {
        SetListColumnWidth(i, griMain->horizontalHeader()->sectionSize(i + 1));
    }
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    global_->SetFormRect(0, r.left(), r.top(), r.width(), r.height());
    // Settings that could not be written would silently come back changed at the next start.
    if (global_->WriteSettings() != 0) ShowWarning(S(u8"設定の保存に失敗しました。"));
}

void TfrmMain::ShowTitle() {
    const std::string& user = global_->UserName();
    if (user.empty() || user == S(u8"メインユーザー")) {
        setWindowTitle(QStringLiteral("Norvela"));
    } else {
        setWindowTitle(QStringLiteral("Norvela") + Q(u8"（") + ToQString(user) + Q(u8"）"));
    }
}

void TfrmMain::AfterUserChange() {
    BuildTabs();
    FillMinorCategories();
    ShowTitle();
    extraction_.clear();
    BuildColumns();
    RefreshList();
    // The new book's list starts on its first row, as at start-up: 編集 edits that contact
    // rather than opening an empty form, and the position panel counts from 1.
    SetGridRow(1);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        SaveState();
    }
    event->accept();
    emit Closed();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShowDone_) return;
    firstShowDone_ = true;
    if (global_->Ritu() > 100 && peers_.entryZoom) peers_.entryZoom(global_->Ritu());
    if (global_->HBackOn() == 1 && peers_.autoBackupDue && peers_.runBackup &&
        peers_.autoBackupDue(*this)) {
        // The backup window is centred on the main window, which is on the screen only once
        // this event has returned.
        QTimer::singleShot(0, this, [this] { peers_.runBackup(*this, global_->HBackPath()); });
    }
}

void TfrmMain::SetFormBounds(int left, int top, int width, int height) {
    setGeometry(left, top, std::max(width, 100), std::max(height, 100));
}

// ---- List -----------------------------------------------------------------------------------

int TfrmMain::ListColumnWidth(int index) const {
    const CMyLine& columns = global_->ListColumns();
    const char* bytes = columns.Get(index);
    if (!bytes || columns.Length(index) < 4) return 0;
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<int32_t>(w);
}

void TfrmMain::SetListColumnWidth(int index, int width) {
    CMyLine& columns = global_->ListColumns();
    char* bytes = columns.GetWritable(index);
    if (!bytes || columns.Length(index) < 4) return;
    const auto u = static_cast<uint32_t>(width);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(u >> (8 * i));
}

void TfrmMain::BuildColumns() {
    const CMyLine& list = global_->ListColumns();
    std::vector<CMyListModel::Column> columns;
    columns.push_back({S(u8"印刷有無"), -1, false});
    for (int i = 0; i < list.Count(); ++i) {
        const char* bytes = list.Get(i);
        const int length = list.Length(i);
        std::string name;
        if (bytes && length > 4) {
            const int n = std::min(length - 4, 32);
            name.assign(bytes + 4, strnlen(bytes + 4, static_cast<size_t>(n)));
        }
        columns.push_back({name, -1, false});
    }
    model_->SetColumns(std::move(columns));
    model_->BeginReset();
    model_->Remap(global_->Wareki());
    model_->EndReset();
    QHeaderView* header = griMain->horizontalHeader();
    header->resizeSection(0, 25);
    for (int i = 0; i < list.Count(); ++i) {
        header->resizeSection(i + 1, std::max(ListColumnWidth(i), 0));
    }
    griMain->horizontalScrollBar()->setValue(0);
}

bool TfrmMain::SenderTabSelected() const {
    return tag_Main->count() >= 2 && tag_Main->currentIndex() == tag_Main->count() - 1;
}

std::string TfrmMain::TabCondition() const {
    if (SenderTabSelected()) return S(u8"宛名区分='1' ");
    std::string text = S(u8"宛名区分='0' ");
    const int index = tag_Main->currentIndex();
    if (index > 0 && index - 1 < static_cast<int>(tabCaptions_.size())) {
        text += S(u8"and 大分類=") +
                CMyCondition::QuoteValue(tabCaptions_[static_cast<size_t>(index - 1)]) + " ";
    }
    return text;
}

void TfrmMain::RefreshList() {
    WaitCursor wait;
    model_->SetExtracted(!extraction_.empty());
    const std::string condition = TabCondition() + extraction_;
    const int keepRow = griMain->currentIndex().isValid() ? griMain->currentIndex().row() : -1;

    model_->BeginReset();
    const int rc = rec_.SetFilter(condition);
    model_->Remap(global_->Wareki());
    model_->EndReset();
    if (rc < 0) {
        ShowWarning(S(u8"条件作成に失敗しました(") + std::to_string(rc) + ")");
    }
    StatusBar1[0]->setText(ToQString(Number(u8"表示数：", rec_.Count())));
    if (keepRow >= 0) {
        const int row = std::min(keepRow, model_->rowCount() - 1);
        griMain->setCurrentIndex(model_->index(row, 0));
    }
    UpdatePositionPanel();
}

std::string TfrmMain::PrintCondition() const {
    std::string text = S(u8"印字区分='1' ");
    if (SenderTabSelected()) {
        text += S(u8"and 宛名区分='1' ");
    } else {
        text += S(u8"and 宛名区分='0' ");
        const int index = tag_Main->currentIndex();
        if (index > 0 && index - 1 < static_cast<int>(tabCaptions_.size())) {
            text += S(u8"and 大分類=") +
                    CMyCondition::QuoteValue(tabCaptions_[static_cast<size_t>(index - 1)]) + " ";
        }
    }
    return text + extraction_;
}

void TfrmMain::BuildTabs() {
    const QSignalBlocker block(tag_Main);
    while (tag_Main->count() > 2) tag_Main->removeTab(1);
    tabCaptions_.clear();
    CMyLine lines(1024);
    if (lines.ReadLines(global_->UserFile("kiv_ms01.nms")) >= 0) {
        for (int i = 0; i < lines.Count(); ++i) {
            tabCaptions_.emplace_back(lines.GetText(i));
            tag_Main->insertTab(i + 1, TabText(tabCaptions_.back()));
        }
    }
    tag_Main->setCurrentIndex(0);
}

void TfrmMain::FillMinorCategories() {
    const QSignalBlocker block(cbo_SelDiv2);
    cbo_SelDiv2->clear();
    minorCategories_.clear();
    CMyLine lines(1024);
    if (lines.ReadLines(global_->UserFile("kiv_ms02.nms")) >= 0) {
        for (int i = 0; i < lines.Count(); ++i) {
            minorCategories_.emplace_back(lines.GetText(i));
            cbo_SelDiv2->addItem(ToQString(minorCategories_.back()));
        }
    }
    cbo_SelDiv2->setCurrentIndex(-1);
}

void TfrmMain::tag_MainChange(int) {
    extraction_.clear();
    extractionCount_ = 0;
    RefreshList();
}

void TfrmMain::cmd_KanaClick(int tag) {
    if (tag < 1 || tag > 10) {
        extraction_.clear();
    } else {
        const std::string low = S(kKanaBounds[tag - 1]);
        const std::string high = S(kKanaBounds[tag]);
        extraction_ = S(u8" and カナ>='") + low +
                      (tag == 10 ? S(u8"' and カナ<='") : S(u8"' and カナ<'")) + high + "'";
    }
    RefreshList();
}

void TfrmMain::cbo_SelNameChange() {
    const std::string field =
        cbo_SelName->currentIndex() > 0
            ? ExtractFieldNames()[static_cast<size_t>(cbo_SelName->currentIndex() - 1)]
            : std::string();
    const bool minor = field == S(u8"小分類");
    const bool sex = field == S(u8"性別");
    cbo_SelDiv2->setVisible(minor);
    cbo_SelElse->setVisible(sex);
    txt_SelText->setVisible(!minor && !sex);
}

void TfrmMain::cmd_SelRunClick() {
    const int nameIndex = cbo_SelName->currentIndex();
    if (nameIndex < 0) {
        ShowWarning(S(u8"種類を選択して下さい。"));
        cbo_SelName->setFocus();
        return;
    }
    const bool all = nameIndex == 0;
    const std::string field =
        all ? std::string() : ExtractFieldNames()[static_cast<size_t>(nameIndex - 1)];
    std::string value;
    if (!txt_SelText->isHidden()) {
        if (txt_SelText->text().isEmpty()) {
            ShowWarning(S(u8"抽出内容を入力して下さい。"));
            txt_SelText->setFocus();
            return;
        }
        QString bad;
        if (!FromQString(txt_SelText->text(), value, &bad)) {
            // The validator refuses such typing; a text set another way is refused here.
            ShowWarning(CMySjisValidator::RefusalMessage(bad));
            txt_SelText->setFocus();
            return;
        }
        if (field == S(u8"生年月日")) value = global_->EraToYear(value);
    } else {
        QComboBox* list = cbo_SelDiv2->isHidden() ? cbo_SelElse : cbo_SelDiv2;
        if (list->currentIndex() < 0) {
            ShowWarning(S(u8"抽出内容を選択して下さい。"));
            list->setFocus();
            return;
        }
        if (list == cbo_SelDiv2) {
            value = minorCategories_[static_cast<size_t>(list->currentIndex())];
        } else {
            value = list->currentIndex() == 0 ? S(u8"男") : S(u8"女");
        }
    }
    const int kind = cbo_SelKind->currentIndex();
    if (kind < 0) {
        ShowWarning(S(u8"種類を選択して下さい。"));
        cbo_SelKind->setFocus();
        return;
    }
    const bool add = chk_SelAdd->isChecked();
    if (add) {
        if (extractionCount_ >= 3) {
            ShowWarning(S(u8"追加抽出は３回までです。クリアして抽出して下さい。"));
            chk_SelAdd->setFocus();
            return;
        }
        if (all) {
            ShowWarning(S(u8"全項目での追加抽出は出来ません。"));
            cbo_SelName->setFocus();
            return;
        }
    }
    auto clause = [&](const std::string& name) {
        return CMyCondition::Clause(name, value, static_cast<CMyCondition::Match>(kind),
                                    chk_icmp->isChecked());
    };
    if (all) {
        std::string text = " and (";
        bool first = true;
        for (const std::string& name : ExtractFieldNames()) {
            if (!first) text += " or ";
            text += clause(name);
            first = false;
        }
        extraction_ = text + ")";
    } else if (add) {
        extraction_ += " and " + clause(field);
        ++extractionCount_;
    } else {
        extraction_ = " and " + clause(field);
        extractionCount_ = 1;
    }
    RefreshList();
}

void TfrmMain::cmd_SelAllClick() {
    extraction_.clear();
    extractionCount_ = 0;
    RefreshList();
}

// ---- Sorting --------------------------------------------------------------------------------

void TfrmMain::UncheckSortMenu() {
    for (QAction* a : sortItems_) a->setChecked(false);
}

void TfrmMain::SetSortText(const std::string& keys) {
    sortText_ = keys;
    rec_.SetSort(sortText_, 0);
}

void TfrmMain::SortItemClick(QAction* item) {
    UncheckSortMenu();
    item->setChecked(true);
    const int i = item->data().toInt();
    if (i >= 0 && i < static_cast<int>(std::size(kSortItems))) SetSortText(S(kSortItems[i].keys));
    RefreshList();
}

void TfrmMain::PopupMenu1Popup() {
    const int column = griMain->horizontalHeader()->logicalIndexAt(lastMouse_.x());
    columnField_.clear();
    if (column >= 1 && column < model_->columnCount() &&
        model_->Columns()[static_cast<size_t>(column)].field >= 0) {
        columnField_ = model_->Columns()[static_cast<size_t>(column)].header;
    }
    const bool sortable = !columnField_.empty();
    mnus_SortUp->setEnabled(sortable);
    mnus_SortDown->setEnabled(sortable);
    if (sortable) {
        mnus_SortUp->setText(ToQString(columnField_ + S(u8"を並び替え(昇順)")));
        mnus_SortDown->setText(ToQString(columnField_ + S(u8"を並び替え(降順)")));
    } else {
        mnus_SortUp->setText(Q(u8"昇順"));
        mnus_SortDown->setText(Q(u8"降順"));
    }
}

void TfrmMain::mnus_SortClick(bool descending) {
    if (columnField_.empty()) return;
    UncheckSortMenu();
    SetSortText(descending ? columnField_ + " D" : columnField_);
    RefreshList();
}

// ---- Zoom -----------------------------------------------------------------------------------

void TfrmMain::cbo_RituChange() {
    int percent = cbo_Ritu->currentText().chopped(1).toInt();
    const int old = global_->Ritu();
    if (percent == old) return;
    if (percent < 100) percent = 100;
    // A damaged setting of 0 or less would divide by zero; such a list was laid out at 100 %.
    const int from = old > 0 ? old : 100;
    QHeaderView* header = griMain->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        const int w = header->sectionSize(c);
        header->resizeSection(c, percent * (w * 100 / from) / 100);
    }
    global_->SetRitu(percent);
    ApplyZoom(percent);
    if (peers_.entryZoom) peers_.entryZoom(percent);
}

void TfrmMain::cmd_RituClick(int tag) {
    const int index = cbo_Ritu->currentIndex() + tag;
    if (index >= 0 && index < cbo_Ritu->count()) cbo_Ritu->setCurrentIndex(index);
}

void TfrmMain::ApplyZoom(int p) {
    QFont tabFont = tag_Main->font();
    tabFont.setPixelSize(std::max(12 * p / 100, 1));
    tag_Main->setFont(tabFont);
    griMain->verticalHeader()->setDefaultSectionSize(std::max(16 * p / 100, 16));
    QFont gridFont = griMain->font();
    gridFont.setPixelSize(std::max(12 * p / 100, 12));
    griMain->setFont(gridFont);
    griMain->horizontalHeader()->setFont(gridFont);  // the header row is part of the grid
    PageControl1->setGeometry(0, 0, 745 * p / 100, 64);
    const int top = 4;
    const int height = 24;
    cmd_KanaAll->setGeometry(344 * p / 100, top, 65 * p / 100, height);
    for (int k = 1; k <= 10; ++k) {
        cmd_Kana[k - 1]->setGeometry((8 + 32 * (k - 1)) * p / 100, top, 33 * p / 100, height);
    }
}

// ---- Grid -----------------------------------------------------------------------------------

int TfrmMain::GridRow() const {
    const QModelIndex i = griMain->currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

void TfrmMain::SetGridRow(int row) {
    if (row < 1 || row > model_->rowCount()) return;
    const int column = std::max(griMain->currentIndex().column(), 0);
    griMain->setCurrentIndex(model_->index(row - 1, column));
    griMain->scrollTo(model_->index(row - 1, column));
}

int TfrmMain::GridRowCount() const {
    return model_->rowCount();
}

std::string TfrmMain::CellText(int row, int column) const {
    return model_->CellText(row - 1, column);
}

QString TfrmMain::StatusText(int panel) const {
    return panel >= 0 && panel < 3 ? StatusBar1[panel]->text() : QString();
}

void TfrmMain::UpdatePositionPanel() {
    StatusBar1[1]->setText(ToQString(Number(u8"位置：", GridRow())));
}

void TfrmMain::griMainMouseDown(const QPoint& pos) {
    lastMouse_ = pos;
    mouseDown_ = true;
}

void TfrmMain::griMainMouseMove(const QPoint& pos) {
    lastMouse_ = pos;
}

void TfrmMain::griMainClick() {
    UpdatePositionPanel();
    const int row = GridRow();
    const bool inMarkColumn = griMain->horizontalHeader()->logicalIndexAt(lastMouse_.x()) == 0;
    if (row >= 1 && row <= rec_.Count() && mouseDown_ && inMarkColumn) {
        const bool marked = CellText(row, 0).empty();
        MarkRows({row}, marked);
    }
    mouseDown_ = false;
}

void TfrmMain::griMainDblClick() {
    const QModelIndex at = griMain->indexAt(lastMouse_);
    if (!at.isValid()) return;  // below the last row
    if (griMain->horizontalHeader()->logicalIndexAt(lastMouse_.x()) == 0) return;
    // The first press of the double click has made this row current; the view may not have
    // seen that press yet when the double click arrives.
    SetGridRow(at.row() + 1);
    EditClick();
}

bool TfrmMain::griMainKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F && (modifiers & Qt::ControlModifier)) {
        SearchClick();
        return true;
    }
    if (key < Qt::Key_A || key > Qt::Key_Z ||
        (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    struct Range {
        int key;
        unsigned char low, high;
    };
    static const Range ranges[] = {
        {Qt::Key_A, 0xB1, 0xB5}, {Qt::Key_K, 0xB6, 0xBA}, {Qt::Key_S, 0xBB, 0xBF},
        {Qt::Key_T, 0xC0, 0xC4}, {Qt::Key_N, 0xC5, 0xC9}, {Qt::Key_H, 0xCA, 0xCE},
        {Qt::Key_M, 0xCF, 0xD3}, {Qt::Key_Y, 0xD4, 0xD6}, {Qt::Key_R, 0xD7, 0xDB},
        {Qt::Key_W, 0xDC, 0xDD},
    };
    const Range* range = nullptr;
    for (const Range& r : ranges) {
        if (r.key == key) range = &r;
    }
    // Other letters do nothing; they must not reach the view's own type-ahead search either.
    if (!range) return true;
    const int count = rec_.Count();
    const int current = GridRow();
    auto hit = [&](int row) {
        const std::string text = CellText(row, 2);
        if (text.empty()) return false;
        const auto c = static_cast<unsigned char>(text[0]);
        return c >= range->low && c <= range->high;
    };
    for (int row = current + 1; row <= count; ++row) {
        if (hit(row)) {
            SetGridRow(row);
            return true;
        }
    }
    for (int row = 1; row < current && row <= count; ++row) {
        if (hit(row)) {
            SetGridRow(row);
            return true;
        }
    }
    return true;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == griMain->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                const auto* e = static_cast<QMouseEvent*>(event);
                griMainMouseDown(e->position().toPoint());
                if (event->type() == QEvent::MouseButtonDblClick && e->button() == Qt::LeftButton) {
                    griMainDblClick();
                }
                break;
            }
            case QEvent::MouseMove:
                griMainMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
                break;
            case QEvent::MouseButtonRelease:
                // The press has already made the row under the pointer current.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) griMainClick();
                break;
            case QEvent::ContextMenu: {
                const auto* e = static_cast<QContextMenuEvent*>(event);
                lastMouse_ = e->pos();
                PopupMenu1Popup();
                PopupMenu1->popup(e->globalPos());
                return true;
            }
            default:
                break;
        }
        return false;
    }
    if (watched == griMain && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        return griMainKeyDown(e->key(), e->modifiers());
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (watched == cbo_SelName || watched == txt_SelText || watched == cbo_SelDiv2 ||
             watched == cbo_SelElse || watched == cbo_SelKind)) {
            focusNextChild();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Marks ----------------------------------------------------------------------------------

bool TfrmMain::MarkRows(const std::vector<int>& gridRows, bool marked) {
    const std::string markField = S(u8"印字区分");
    for (int row : gridRows) {
        rec_.GoTo(row - 1);
        if (rec_.Fetch() != 0) {
            ShowWarning(S(u8"印字区分の更新に失敗しました。"));
            return false;
        }
        rec_.SetValue(markField, marked ? "1" : "0");
        rec_.Write();
        model_->MarkChanged(row - 1);
    }
    return true;
}

void TfrmMain::mnus_MarkClick(int tag) {
    std::vector<int> rows;
    for (const QModelIndex& i : griMain->selectionModel()->selectedRows()) {
        if (i.row() < rec_.Count()) rows.push_back(i.row() + 1);
    }
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    MarkRows(rows, tag == 0);
}

void TfrmMain::MarkAllClick() {
    const std::string markField = S(u8"印字区分");
    const bool marked = rec_.Search(S(u8"印字区分='0'"), true) >= 0;
    if (rec_.GoTo(0) < 0) return;
    while (!rec_.Eof()) {
        if (rec_.Fetch() != 0) {
            ShowWarning(S(u8"印字区分の更新に失敗しました。"));
            break;
        }
        rec_.SetValue(markField, marked ? "1" : "0");
        rec_.Write();
        rec_.Next();
    }
    // One change for the whole column: the view repaints only the rows on screen.
    emit model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, 0));
}

// ---- Commands -------------------------------------------------------------------------------

void TfrmMain::NewClick() {
    if (!peers_.showEntryForm) return;
    global_->EditIndex = -1;
    global_->EditTab = SenderTabSelected() ? -1 : tag_Main->currentIndex();
    peers_.showEntryForm(*this);
}

void TfrmMain::EditClick() {
    if (!peers_.showEntryForm) return;
    const int row = GridRow();
    global_->EditIndex = row == rec_.Count() + 1 ? -1 : rec_.GoTo(row - 1);
    global_->EditTab = SenderTabSelected() ? -1 : tag_Main->currentIndex();
    peers_.showEntryForm(*this);
}

void TfrmMain::SearchClick() {
    if (!peers_.search) return;
    peers_.search->show();
    peers_.search->raise();
    peers_.search->activateWindow();
}

void TfrmMain::PrintClick(bool preview) {
    if (!peers_.printMarked) return;
    if (SenderTabSelected() && !AskYesNo(S(u8"差出人を宛名として印刷します。よろしいですか？"))) {
        return;
    }
    peers_.printMarked(*this, preview);
}

void TfrmMain::mnuNetSendClick() {
    if (!peers_.mailComposer) return;
    if (global_->MailHost().empty()) {
        ShowWarning(S(u8"送信(SMTP)サーバーが設定されていません。"));
        return;
    }
    if (SenderTabSelected() && !AskYesNo(S(u8"差出人を宛名としてメールします。よろしいですか？"))) {
        return;
    }
    CMyRec recipients;
    recipients.Bind(&table_);
    if (recipients.SetFilter(S(u8"宛名区分='1' and 印字区分='1'")) != 0) {
        ShowWarning(S(u8"差出人を設定して下さい。"));
        return;
    }
    recipients.GoTo(0);
    const char* name = recipients.GetValue(S(u8"名前"));
    const char* mail = recipients.GetValue(S(u8"メール"));
    const std::string senderName = name ? name : "";
    const std::string senderMail = mail ? mail : "";
    if (!HasAtSign(senderMail.c_str())) {
        ShowWarning(S(u8"差出人のメールアドレスを入力して下さい。"));
        return;
    }
    recipients.SetSort(S(u8"メール,カナ"), 0);
    if (recipients.SetFilter(PrintCondition()) != 0) {
        ShowWarning(S(u8"送信するメールがありません。"));
        return;
    }
    peers_.mailComposer(*this, senderName, senderMail, recipients);
}

void TfrmMain::MailLogClick(bool sendList) {
    if (!peers_.showLog) return;
    const std::string path = global_->UserFile(sendList ? "mail/mail.log" : "mail/list.log");
    if (!CMyGlobal::FileExists(path)) {
        ShowWarning(sendList ? S(u8"送信リストが見つかりません。")
                             : S(u8"送信ログが見つかりません。"));
        return;
    }
    peers_.showLog(*this, path);
}

void TfrmMain::mnu_FileClearClick() {
    if (ShowMessage(S(u8"全ての宛名の内容が削除されます。よろしいですか？"), S(u8"確認"),
                    MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No) != MsgResult::Yes) {
        return;
    }
    // The safety copy is the book as it stands now, unsaved changes included: a copy of the
    // file alone would miss what was entered since the last save. An empty book leaves the
    // earlier copy alone, and without a copy nothing is deleted.
    if (table_.RecordCount() > 0) {
        if (!global_->UserName().empty()) MakeDirectories(global_->UserFolder());
        if (table_.Save(global_->UserFile("kiv_ndb.bk2")) != 0) {
            ShowWarning(S(u8"控え（kiv_ndb.bk2）を作成できなかったため、削除を中止しました。"));
            return;
        }
    }
    model_->BeginReset();
    table_.ClearRecords();
    rec_.Refresh();
    model_->EndReset();
    if (!global_->UserName().empty()) MakeDirectories(global_->UserFolder());
    if (SaveAddressBook(global_->UserFile("kiv.ndb")) != 0)
        ShowWarning(S(u8"保存に失敗しました。"));
    RefreshList();
}

void TfrmMain::mnuFileBackBakClick() {
    if (!peers_.runBackup) return;
    if (global_->HBackOn() == 0) {
        ShowWarning(S(u8"バックアップの設定をしてください。"));
        return;
    }
    SaveState();
    peers_.runBackup(*this, global_->HBackPath());
}

void TfrmMain::mnuHelpHelpClick() {
    // The manual is HTML beside the program's other files; the desktop's browser shows it.
    const std::string path = global_->ProgramFile("manual/index.html");
    if (!CMyGlobal::FileExists(path) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)))) {
        ShowWarning(S(u8"実行に失敗しました。"));
    }
}
