// The main window's construction: its controls, menus and tool bar, and which commands are
// enabled by the peers that are set. The window's behaviour is in TfrmMain.cpp.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CMyEnterMovesFocus.h"
#include "CMyListModel.h"
#include "CMyNewYearFields.h"
#include "CMyNewYearViews.h"
#include "CMySjisValidator.h"
#include "CMyTabRows.h"
#include "QtText.h"
#include "TfrmMain.h"
#include "TfrmMainTables.h"

namespace {

// The place in the array gives the button's tag: index k becomes cmd_Kana(k + 1) and calls
// cmd_KanaClick(k + 1). カ at index 1 therefore sends 2 and ワ at index 9 sends 10, which leaves 0
// free for 全て.
const char8_t* const kKanaCaptions[10] = {u8"ア", u8"カ", u8"サ", u8"タ", u8"ナ",
                                          u8"ハ", u8"マ", u8"ヤ", u8"ラ", u8"ワ"};

// Added to cbo_SelKind in this order, so the item index is the index here: 0 is an exact match and
// 3 a match anywhere in the text. A change of order changes what a stored or compared index means.
const char8_t* const kSelKinds[4] = {u8"完全に一致", u8"先頭文字が一致", u8"最後の文字が一致",
                                     u8"一致する文字がある"};

}  // namespace

using mainwindow::kSortItems;
using mainwindow::kZoomSteps;

// Builds the central widget from top to bottom (tabs with the grid, the strip of pages and zoom,
// the status panels), then the pop-up menu. model_ must be set before this runs: setModel gives
// the grid a new selection model, and the position panel is connected to that one. A second
// setModel later would leave the panel listening to the old one.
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
    tag_Main->addTab(ToQString(u8"[宛先（全て）]"));
    tag_Main->addTab(ToQString(u8"[差出人]"));
    // Connected after the two fixed tabs are added, so that adding them cannot call tag_MainChange
    // while griMain is still null.
    connect(tag_Main, &CMyTabRows::currentChanged, this, &TfrmMain::tag_MainChange);
    tabLayout->addWidget(tag_Main);

    griMain = new QTableView(tabArea);
    griMain->setObjectName(QStringLiteral("griMain"));
    griMain->setModel(model_);
    griMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole rows are the unit of selection, and Ctrl or Shift gathers several of them.
    griMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    griMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    griMain->setWordWrap(false);
    // Tab leaves the grid for the next control instead of walking through the cells.
    griMain->setTabKeyNavigation(false);
    griMain->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    griMain->verticalHeader()->hide();
    // Fixed row heights let the view place 100,000 rows without measuring any of them.
    griMain->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt otherwise takes the smallest section from the style and the font, which would stop the
    // rows from shrinking below that height. With 1, the height set for the rows is the height
    // they get.
    griMain->verticalHeader()->setMinimumSectionSize(1);
    griMain->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    griMain->horizontalHeader()->setHighlightSections(false);
    griMain->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A column dragged narrow keeps 4 pixels, enough to be seen and pulled wide again.
    griMain->horizontalHeader()->setMinimumSectionSize(4);
    // A right click stays an ordinary context menu event, which passes through the event filter
    // installed below before the grid gets it.
    griMain->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Without tracking, Qt reports mouse moves only while a button is held, and the event filter
    // would not hear of a pointer that merely passes over the rows.
    griMain->viewport()->setMouseTracking(true);
    // An empty book says how to begin, in the place its contacts will stand.
    lbl_Empty = new QLabel(
        ToQString(u8"まだ宛名が登録されていません。\n"
                  u8"「新規登録」で一件ずつ入力するか、ファイル(F) → 住所録のインポート(I)... で\n"
                  u8"CSV ファイルや vCard（.vcf）ファイルを取り込んでください。"),
        griMain->viewport());
    lbl_Empty->setObjectName(QStringLiteral("lbl_Empty"));
    lbl_Empty->setAlignment(Qt::AlignCenter);
    lbl_Empty->setWordWrap(true);
    // The label lies over the viewport; clicks have to fall through it, or an empty list would no
    // longer get its own mouse events.
    lbl_Empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout on the viewport keeps the label as large as the visible list through every resize,
    // with no code of its own for it.
    auto* emptyLayout = new QVBoxLayout(griMain->viewport());
    emptyLayout->addWidget(lbl_Empty);
    // Starts hidden, so the hint does not appear before the book is known to be empty.
    lbl_Empty->hide();
    // The filter sits on both objects because Qt sends keys to the view, which has the focus, but
    // mouse events to its viewport.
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
    // Ignored drops the width hint of the holder, so the pages set no lower limit on the window's
    // width. The height stays at 64 pixels.
    pageHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    pageHolder->setFixedHeight(64);
    // A plain child without a layout: the holder clips the pages but never sizes them. Their
    // geometry must be set explicitly, and this method does not do it.
    PageControl1 = new QTabWidget(pageHolder);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // This page has no layout either, unlike the other two, so its buttons also need their places
    // set by hand.
    auto* kanaPage = new QWidget;
    for (int k = 0; k < 10; ++k) {
        cmd_Kana[k] = new QPushButton(ToQString(kKanaCaptions[k]), kanaPage);
        cmd_Kana[k]->setObjectName(QStringLiteral("cmd_Kana%1").arg(k + 1));
        // A click on a kana button leaves the focus where it was, for instance in the list; the
        // Tab key still reaches the button.
        cmd_Kana[k]->setFocusPolicy(Qt::TabFocus);
        // k is captured by value, so each button keeps its own number after the loop has moved on.
        connect(cmd_Kana[k], &QPushButton::clicked, this, [this, k] { cmd_KanaClick(k + 1); });
    }
    cmd_KanaAll = new QPushButton(ToQString(u8"全て"), kanaPage);
    cmd_KanaAll->setObjectName(QStringLiteral("cmd_KanaAll"));
    connect(cmd_KanaAll, &QPushButton::clicked, this, [this] { cmd_KanaClick(0); });
    PageControl1->addTab(kanaPage, ToQString(u8"カナ"));

    auto* selPage = new QWidget;
    auto* sel = new QHBoxLayout(selPage);
    sel->setContentsMargins(6, 4, 6, 4);
    sel->setSpacing(4);
    cbo_SelName = new QComboBox(selPage);
    cbo_SelName->setObjectName(QStringLiteral("cbo_SelName"));
    cbo_SelName->addItem(ToQString(u8"（全項目）"));
    // （全項目） takes item 0, so field i of ExtractFieldNames is item i + 1: the first field is item 1
    // and the twentieth item 20.
    for (const std::string& f : ExtractFieldNames()) cbo_SelName->addItem(ToQString(f));
    // Connected only after the items are in. The first item added to an empty combo box makes it
    // current and sends currentIndexChanged, which would run the handler while txt_SelText and the
    // controls after it are still null.
    connect(cbo_SelName, &QComboBox::currentIndexChanged, this, [this] { cbo_SelNameChange(); });
    txt_SelText = new QLineEdit(selPage);
    txt_SelText->setObjectName(QStringLiteral("txt_SelText"));
    // The limit is in bytes, as every text of the program: 30 characters of kanji would make
    // a pattern longer than a condition's text can hold.
    CMySjisValidator::Attach(txt_SelText, CMyViewCondition::kMaxValueBytes);
    cbo_SelDiv2 = new QComboBox(selPage);
    cbo_SelDiv2->setObjectName(QStringLiteral("cbo_SelDiv2"));
    cbo_SelElse = new QComboBox(selPage);
    cbo_SelElse->setObjectName(QStringLiteral("cbo_SelElse"));
    cbo_SelElse->addItem(ToQString(u8"男"));
    cbo_SelElse->addItem(ToQString(u8"女"));
    cbo_SelKind = new QComboBox(selPage);
    cbo_SelKind->setObjectName(QStringLiteral("cbo_SelKind"));
    for (const char8_t* k : kSelKinds) cbo_SelKind->addItem(ToQString(k));
    chk_icmp = new QCheckBox(ToQString(u8"大文字小文字判断する"), selPage);
    chk_icmp->setObjectName(QStringLiteral("chk_icmp"));
    chk_SelAdd = new QCheckBox(ToQString(u8"追加抽出する"), selPage);
    chk_SelAdd->setObjectName(QStringLiteral("chk_SelAdd"));
    cmd_SelRun = new QPushButton(ToQString(u8"抽出"), selPage);
    cmd_SelRun->setObjectName(QStringLiteral("cmd_SelRun"));
    connect(cmd_SelRun, &QPushButton::clicked, this, &TfrmMain::cmd_SelRunClick);
    cmd_SelAll = new QPushButton(ToQString(u8"クリア"), selPage);
    cmd_SelAll->setObjectName(QStringLiteral("cmd_SelAll"));
    connect(cmd_SelAll, &QPushButton::clicked, this, &TfrmMain::cmd_SelAllClick);
    cbo_SelName->setFixedWidth(96);
    // The three value controls (the text, cbo_SelDiv2 and cbo_SelElse) share a width of 120. A box
    // layout gives hidden widgets no room, so showing one in place of another does not shift what
    // stands to the right.
    txt_SelText->setFixedWidth(120);
    cbo_SelDiv2->setFixedWidth(120);
    cbo_SelElse->setFixedWidth(120);
    cbo_SelKind->setFixedWidth(142);
    // A check box may by default grow beyond its hint; Fixed leaves the spare width to the stretch
    // at the end of the row.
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
    CMyEnterMovesFocus::Attach({cbo_SelName, txt_SelText, cbo_SelDiv2, cbo_SelElse, cbo_SelKind});
    PageControl1->addTab(selPage, ToQString(u8"詳細抽出"));

    auto* nenPage = new QWidget;
    auto* nen = new QHBoxLayout(nenPage);
    nen->setContentsMargins(6, 4, 6, 4);
    nen->setSpacing(4);
    cbo_NenView = new QComboBox(nenPage);
    cbo_NenView->setObjectName(QStringLiteral("cbo_NenView"));
    cbo_NenView->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The item index is the position in CMyNewYearViews::Captions(). There is no entry for "no
    // view" here; the クリア button goes back from one.
    for (const std::string& c : CMyNewYearViews::Captions()) cbo_NenView->addItem(ToQString(c));
    spn_NenYear = new QSpinBox(nenPage);
    spn_NenYear->setObjectName(QStringLiteral("spn_NenYear"));
    // The range begins one year after kFirstYear, so the year before the chosen one still lies
    // within the record's years.
    spn_NenYear->setRange(CMyNewYearRecord::kFirstYear + 1, CMyNewYearRecord::kLastYear);
    // The range has to be set first: a new spin box allows 0 to 99, and a year such as 2024 would
    // be cut to 99. A current year beyond kLastYear is held at kLastYear.
    spn_NenYear->setValue(CMyNewYearFields::CurrentYear());
    spn_NenYear->setSuffix(ToQString(u8"年"));
    cmd_NenRun = new QPushButton(ToQString(u8"表示"), nenPage);
    cmd_NenRun->setObjectName(QStringLiteral("cmd_NenRun"));
    connect(cmd_NenRun, &QPushButton::clicked, this, &TfrmMain::cmd_NenRunClick);
    // Does the same as cmd_SelAll on the 詳細抽出 page, through the same handler. The page owns the
    // button, and no member is kept for it.
    auto* nenAll = new QPushButton(ToQString(u8"クリア"), nenPage);
    connect(nenAll, &QPushButton::clicked, this, &TfrmMain::cmd_SelAllClick);
    nen->addWidget(cbo_NenView);
    nen->addWidget(spn_NenYear);
    nen->addWidget(cmd_NenRun);
    nen->addWidget(nenAll);
    nen->addStretch(1);
    PageControl1->addTab(nenPage, ToQString(u8"年賀状"));
    // The pages take all the width that is left, which keeps the zoom controls at the right edge.
    bottom->addWidget(pageHolder, 1);

    cmd_RituDown = new QToolButton(central);
    cmd_RituDown->setObjectName(QStringLiteral("cmd_RituDown"));
    cmd_RituDown->setArrowType(Qt::LeftArrow);
    cmd_RituDown->setAutoRaise(true);
    connect(cmd_RituDown, &QToolButton::clicked, this, [this] { cmd_RituClick(-1); });
    cbo_Ritu = new QComboBox(central);
    cbo_Ritu->setObjectName(QStringLiteral("cbo_Ritu"));
    // Items follow kZoomSteps, so the item index is also the index of the step. arg replaces only
    // %1 and the last % stays as text: 100 gives "100%".
    for (int p : kZoomSteps) cbo_Ritu->addItem(QStringLiteral("%1%").arg(p));
    // Connected after the loop for the same reason as cbo_SelName: the first item added would
    // otherwise already count as a change of zoom.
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

    // Fixed widths keep the panels in place when their texts change; a text too long for its panel
    // is cut off. The index is the panel number StatusText takes.
    const int panelWidths[3] = {90, 90, 50};
    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new QLabel(statusBar());
        StatusBar1[i]->setObjectName(QStringLiteral("StatusBar1_%1").arg(i));
        StatusBar1[i]->setFixedWidth(panelWidths[i]);
        StatusBar1[i]->setFrameShape(QFrame::Panel);
        StatusBar1[i]->setFrameShadow(QFrame::Sunken);
        // addWidget places the panels on the left, where a temporary status bar message covers
        // them while it is shown.
        statusBar()->addWidget(StatusBar1[i]);
    }
    statusBar()->setSizeGripEnabled(true);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnus_MarkOn = PopupMenu1->addAction(ToQString(u8"マーク(ON)"));
    // The tag is not a truth value: 0 sets the mark and 1 clears it.
    connect(mnus_MarkOn, &QAction::triggered, this, [this] { mnus_MarkClick(0); });
    mnus_MarkOff = PopupMenu1->addAction(ToQString(u8"マーク(OFF)"));
    connect(mnus_MarkOff, &QAction::triggered, this, [this] { mnus_MarkClick(1); });
    PopupMenu1->addSeparator();
    mnus_SortUp = PopupMenu1->addAction(ToQString(u8"昇順"));
    connect(mnus_SortUp, &QAction::triggered, this, [this] { mnus_SortClick(false); });
    mnus_SortDown = PopupMenu1->addAction(ToQString(u8"降順"));
    connect(mnus_SortDown, &QAction::triggered, this, [this] { mnus_SortClick(true); });
    PopupMenu1->addSeparator();
    mnus_Find = PopupMenu1->addAction(ToQString(u8"検索(&F)..."));
    connect(mnus_Find, &QAction::triggered, this, &TfrmMain::SearchClick);
}

// Builds the menu bar. The handlers look into peers_ when the item is chosen, not when the menu is
// built, so SetPeers may come later or replace the peers. Each call of a peer tests it first,
// because calling an empty std::function throws; disabling the item in UpdateCommandStates is only
// what the user sees of it.
void TfrmMain::CreateMenus() {
    // action is a reference to the member pointer, so the call itself fills in mnuFileNew and the
    // others, which UpdateCommandStates later uses without a null test. An item added by other
    // means must set its member too.
    auto item = [this](QMenu* menu, QAction*& action, const char* name, const char8_t* text,
                       auto handler) {
        action = menu->addAction(ToQString(text));
        action->setObjectName(QString::fromLatin1(name));
        // The window is the context of the connection, so the handler, which captures this, is
        // disconnected when the window is destroyed.
        connect(action, &QAction::triggered, this, handler);
    };
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(ToQString(u8"ファイル(&F)"));
    item(file, mnuFileNew, "mnuFileNew", u8"新規ユーザー作成(&N)...", [this] {
        if (peers_.newUser) peers_.newUser(*this, 0);
    });
    item(file, mnuFileRead, "mnuFileRead", u8"ユーザーを開く(&R)...", [this] {
        if (peers_.openUser) peers_.openUser(*this);
    });
    QMenu* back = file->addMenu(ToQString(u8"ユーザーバックアップ(&B)"));
    item(back, mnuFileBackBak, "mnuFileBackBak", u8"バックアップ(&B)...",
         [this] { mnuFileBackBakClick(); });
    // Restoring goes through the same peer as 新規ユーザー作成, told apart by tag 1, so the two items are
    // enabled and disabled together.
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
    // Closing the window rather than ending the application lets closeEvent run, and with it the
    // saving that comes before Closed.
    item(file, mnuFileExit, "mnuFileExit", u8"終了(&Q)", [this] { close(); });

    QMenu* edit = bar->addMenu(ToQString(u8"編集(&E)"));
    item(edit, mnuEditMark, "mnuEditMark", u8"一括マーク", [this] { MarkAllClick(); });
    mnuEditMark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    item(edit, mnuEditFind, "mnuEditFind", u8"検索(&F)...", [this] { SearchClick(); });
    // A disabled action does not answer its shortcut, so F3 does nothing while no search window is
    // set.
    mnuEditFind->setShortcut(QKeySequence(Qt::Key_F3));

    QMenu* sort = bar->addMenu(ToQString(u8"並び替え(&S)"));
    // sortActions, sortNames and kSortItems are read with one index, so entry i must mean the same
    // order in all three. A new sort order needs an entry at the same place in each; the loop runs
    // to the length of kSortItems, and the two local arrays must not be shorter than that.
    QAction** sortActions[] = {&mnuSortNo,       &mnuSortName,     &mnuSortKana,  &mnuSortTel,
                               &mnuSortYYYYMMDD, &mnuSortYubin,    &mnuSortMail,  &mnuSortDiv1,
                               &mnuSortDiv2,     &mnuSortDiv1Div2, &mnuSortDate1, &mnuSortDate2};
    const char* sortNames[] = {"mnuSortNo",       "mnuSortName",     "mnuSortKana",
                               "mnuSortTel",      "mnuSortYYYYMMDD", "mnuSortYubin",
                               "mnuSortMail",     "mnuSortDiv1",     "mnuSortDiv2",
                               "mnuSortDiv1Div2", "mnuSortDate1",    "mnuSortDate2"};
    for (size_t i = 0; i < std::size(kSortItems); ++i) {
        QAction* a = sort->addAction(ToQString(kSortItems[i].caption));
        a->setObjectName(QString::fromLatin1(sortNames[i]));
        a->setCheckable(true);
        // A hidden order still gets its action, so the positions in sortItems_ stay equal to those
        // in kSortItems.
        a->setVisible(!kSortItems[i].hidden);
        // The action carries its index in kSortItems, so a handler that is given only the action
        // can find its entry.
        a->setData(static_cast<int>(i));
        // Qt flips the tick of a checkable action before it sends triggered, so SortItemClick sees
        // the item in its new state, not the one the user clicked on.
        connect(a, &QAction::triggered, this, [this, a] { SortItemClick(a); });
        *sortActions[i] = a;
        sortItems_.push_back(a);
    }

    QMenu* mail = bar->addMenu(ToQString(u8"メール(&M)"));
    item(mail, mnuNetSend, "mnuNetSend", u8"メール一括送信...", [this] { mnuNetSendClick(); });
    item(mail, mnuNetSendList, "mnuNetSendList", u8"送信リスト...", [this] { MailLogClick(true); });
    item(mail, mnuNetMailCheck, "mnuNetMailCheck", u8"前回送信ログの確認...",
         [this] { MailLogClick(false); });
    mail->addSeparator();
    item(mail, mnuNetMailSet, "mnuNetMailSet", u8"メール送信設定...", [this] {
        // Opens the same options window as オプション, but at page 1 instead of page 0.
        if (peers_.options) peers_.options(*this, 1);
    });

    QMenu* nenga = bar->addMenu(ToQString(u8"年賀状(&Y)"));
    item(nenga, mnuNenCheck, "mnuNenCheck", u8"受取チェック...", [this] { mnuNenCheckClick(); });
    nenga->addSeparator();
    // Made without the item helper because choosing it runs nothing: the tick is itself the
    // setting, to be read with isChecked. It starts unticked.
    mnuNenRecordPdf = nenga->addAction(ToQString(u8"PDFへの印刷も送付として記録する"));
    mnuNenRecordPdf->setObjectName(QStringLiteral("mnuNenRecordPdf"));
    mnuNenRecordPdf->setCheckable(true);

    QMenu* opt = bar->addMenu(ToQString(u8"設定(&O)"));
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
        // Without the peer, or when the chooser returns false, the list stays as it is. Otherwise
        // the columns are rebuilt first, so that the refresh fills the new set.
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

    QMenu* help = bar->addMenu(ToQString(u8"ヘルプ(&H)"));
    item(help, mnuHelpHelp, "mnuHelpHelp", u8"ヘルプ(&H)...", [this] { mnuHelpHelpClick(); });
    item(help, mnuHelpAbout, "mnuHelpAbout", u8"バージョン情報(&V)...", [this] {
        if (peers_.about) peers_.about(*this);
    });
}

// Builds the tool bar with actions of its own, not those of the menus. 印刷, for example, exists as
// tcmd_Print and as mnuPrint, so a change of state or text has to be made on both.
void TfrmMain::CreateToolBar() {
    ToolBar1 = addToolBar(ToQString(u8"ツールバー"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A main window's own context menu offers to hide each tool bar; with this action disabled the
    // user cannot lose the bar that way.
    ToolBar1->toggleViewAction()->setEnabled(false);
    // Works as item does in CreateMenus: it fills the member through the reference and ties the
    // handler to the window.
    auto button = [this](QAction*& action, const char* name, const char8_t* text, auto handler) {
        action = ToolBar1->addAction(ToQString(text));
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

// Brings the commands in line with peers_. It must run after the menus, the tool bar and the
// pop-up menu are built, since it uses their actions without a null test, and again after peers_
// changes, since nothing else here follows a change. Commands that need no peer, such as 一括マーク,
// the sort orders, 受取チェック and 終了, are not touched and stay enabled. autoBackupDue and entryZoom do
// not appear because no command stands for them.
void TfrmMain::UpdateCommandStates() {
    // The test of a std::function for content is an explicit conversion, hence the cast.
    const bool entry = static_cast<bool>(peers_.showEntryForm);
    tcmd_New->setEnabled(entry);
    tcmd_Edit->setEnabled(entry);
    // search is a plain pointer to a window, not a function. The tool bar, the menu and the pop-up
    // menu each have a search command, and all three follow it.
    const bool search = peers_.search != nullptr;
    tcmd_Search->setEnabled(search);
    mnuEditFind->setEnabled(search);
    mnus_Find->setEnabled(search);
    // One peer serves both printing and preview, so four actions depend on it.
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
    // 送信リスト and 前回送信ログの確認 both show their file through showLog, so they share its state.
    mnuNetSendList->setEnabled(static_cast<bool>(peers_.showLog));
    mnuNetMailCheck->setEnabled(static_cast<bool>(peers_.showLog));
    mnuNetMailSet->setEnabled(static_cast<bool>(peers_.options));
    mnuOptionPublic->setEnabled(static_cast<bool>(peers_.options));
    mnuHelpAbout->setEnabled(static_cast<bool>(peers_.about));
    mnuFileRead->setEnabled(static_cast<bool>(peers_.openUser));
    mnuFileNew->setEnabled(static_cast<bool>(peers_.newUser));
    mnuFileBackRecaver->setEnabled(static_cast<bool>(peers_.newUser));
    // Depends on runBackup alone; whether an automatic backup is due has no bearing on the menu
    // item.
    mnuFileBackBak->setEnabled(static_cast<bool>(peers_.runBackup));
    mnuFileYubinInport->setEnabled(static_cast<bool>(peers_.postalImport));
    mnu_Inport->setEnabled(static_cast<bool>(peers_.csvImport));
    mnu_Export->setEnabled(static_cast<bool>(peers_.csvExport));
    N5->setEnabled(static_cast<bool>(peers_.majorCategories));
    N6->setEnabled(static_cast<bool>(peers_.minorCategories));
}
