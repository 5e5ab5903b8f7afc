// The main window's behaviour: start-up and saving, the list and its view condition (held by
// CMyViewCondition), sorting, zoom, the grid's mouse and keys, marks and the commands. The
// controls, menus and tool bar are made in TfrmMainCreate.cpp.
#include "TfrmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "AddressBookFields.h"
#include "CMyColumnZoom.h"
#include "CMyComputedFields.h"
#include "CMyListModel.h"
#include "CMyNewYearFields.h"
#include "CMyNewYearViews.h"
#include "CMySender.h"
#include "CMySjisValidator.h"
#include "CMyTabRows.h"
#include "Clock.h"
#include "FileSystem.h"
#include "MailFolder.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TfrmMainTables.h"
#include "TfrmReceiveCheck.h"

namespace {

QString TabText(const std::string& sjis) {
    QString text = ToQString(sjis);
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));  // not a mnemonic
    return text;
}

std::string Number(const char8_t* label, int n) {
    return Sjis(label) + std::to_string(n);
}

}  // namespace

using mainwindow::kSortItems;
using mainwindow::kZoomSteps;

// ---- Construction --------------------------------------------------------------------------

namespace {
std::unique_ptr<CMyGlobal> MakeGlobal(const std::string& programFolder) {
    auto global = programFolder.empty() ? std::make_unique<CMyGlobal>()
                                        : std::make_unique<CMyGlobal>(programFolder);
    global->SetReport(ShowRequest);
    return global;
}
}  // namespace

TfrmMain::TfrmMain(const std::string& programFolder, QWidget* parent)
    : TfrmMain(nullptr, MakeGlobal(programFolder), parent) {}

TfrmMain::TfrmMain(CMyAddressBook& book, QWidget* parent) : TfrmMain(&book, nullptr, parent) {}

TfrmMain::TfrmMain(CMyAddressBook* lent, std::unique_ptr<CMyGlobal> own, QWidget* parent)
    : QMainWindow(parent),
      ownGlobal_(std::move(own)),
      ownBook_(lent ? nullptr : std::make_unique<CMyAddressBook>(*ownGlobal_)),
      global_(lent ? &lent->Global() : ownGlobal_.get()),
      book_(lent ? lent : ownBook_.get()),
      table_(book_->Table()),
      rec_(book_->Rec()) {
    setObjectName(QStringLiteral("frmMain"));
    setMinimumSize(100, 100);
    resize(980, 640);  // until the window's place has been stored
    model_ = new CMyListModel(&rec_, global_, this);
    bookListener_ =
        book_->AddListener([this](CMyAddressBook::Change change) { BookChange(change); });
    CreateControls();
    CreateMenus();
    CreateToolBar();
    UpdateCommandStates();
    Startup();
}

TfrmMain::~TfrmMain() {
    book_->RemoveListener(bookListener_);
    // The grid still asks its model for rows while the window's children are hidden and
    // deleted, after the book is gone.
    griMain->setModel(nullptr);
}

const std::vector<std::string>& TfrmMain::ExtractFieldNames() {
    return CMyNewYearFields::OfferedFieldNames();
}

void TfrmMain::SetPeers(Peers peers) {
    peers_ = std::move(peers);
    UpdateCommandStates();
}

// The creation handler: the process-wide objects, the settings, the book, then the view.
void TfrmMain::Startup() {
    view_.ClearExtraction();
    global_->ReadSettings(true);
    BuildColumns();
    // Before the book: a zoom resizes every row of the grid, which costs nothing while the
    // list is empty and tens of milliseconds over a million rows.
    SelectZoomAtStart();

    // The user hears of a damaged book before anything can be saved over it.
    // The list is filtered and sorted below, once the tabs are known.
    const CMyAddressBook::OpenResult opened = book_->Open(CMyAddressBook::Rows::kLeftEmpty);
    if (opened.load.code == 51) ShowWarning(CMyLine::MemoryWarning());
    ShowRequest(opened.message);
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
    book_->PrepareMonthlyCopies(Now());  // the copying starts once the list is painted
    global_->PlaceForm(0, this);
    SetSortText(FieldList({BookField::kKana, BookField::kName}, ", "));
    mnuSortKana->setChecked(true);
    if (global_->Full()) setWindowState(windowState() | Qt::WindowMaximized);
    RefreshList();
    // The grid starts on its first row, as a grid always has a current cell.
    if (GridRow() == 0) SetGridRow(1);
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
    griMain->horizontalHeader()->resizeSection(0, MarkColumnWidth(ritu));
}

// ---- Address book ---------------------------------------------------------------------------

void TfrmMain::BookChange(CMyAddressBook::Change change) {
    if (change == CMyAddressBook::Change::kAboutToChange) {
        model_->BeginReset();
        return;
    }
    model_->Remap(global_->Wareki());
    model_->EndReset();
    ShowWarnings(rec_.Warnings());
    ShowEmptyHint();
}

void TfrmMain::ShowEmptyHint() {
    if (lbl_Empty) lbl_Empty->setVisible(table_.RecordCount() == 0);
}

void TfrmMain::SaveState() {
    // Copies not yet whole are given up, and the month they were due for is saved as not done.
    book_->AbandonMonthlyCopies();
    ShowRequest(book_->SaveBook().message);
    // The widths at 100 %: stored zoomed, they would shrink a pixel at every zoom and back.
    const int columns = std::min(global_->ListColumns().Count(), model_->columnCount() - 1);
    for (int i = 0; i < columns; ++i) {
        SetListColumnWidth(i, CMyColumnZoom::Stored(griMain->horizontalHeader()->sectionSize(i + 1),
                                                    global_->Ritu(), ListColumnWidth(i)));
    }
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    global_->SetFormRect(0, r.left(), r.top(), r.width(), r.height());
    // Settings that could not be written would silently come back changed at the next start.
    if (global_->WriteSettings() != 0) ShowWarning(Sjis(u8"設定の保存に失敗しました。"));
}

void TfrmMain::ShowTitle() {
    const std::string& user = global_->Path().UserName();
    if (user.empty() || user == Sjis(u8"メインユーザー")) {
        setWindowTitle(QStringLiteral("Norvela"));
    } else {
        setWindowTitle(QStringLiteral("Norvela") + ToQString(u8"（") + ToQString(user) +
                       ToQString(u8"）"));
    }
}

void TfrmMain::AfterUserChange() {
    BuildTabs();
    FillMinorCategories();
    ShowTitle();
    view_.ClearExtraction();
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
    // A window that starts minimized paints no list: its copies start a little later anyway.
    QTimer::singleShot(5000, this, [this] { book_->StartMonthlyCopies(); });
    if (global_->Ritu() > 100 && peers_.entryZoom) peers_.entryZoom(global_->Ritu());
    if (global_->HBackOn() == 1 && peers_.autoBackupDue && peers_.runBackup &&
        peers_.autoBackupDue(*this)) {
        // The backup window is centred on the main window, which is on the screen only once
        // this event has returned.
        QTimer::singleShot(0, this, [this] { peers_.runBackup(*this, global_->HBackPath()); });
    }
}

void TfrmMain::SetFormBounds(int left, int top, int width, int height) {
    // The place comes from KivUser.ini, which anyone may edit (TOP=2147483647 overflowed the
    // rectangle): the window is kept on the screens, at least 100 pixels each way.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const int w = std::clamp(width, 100, std::max(100, area.width()));
    const int h = std::clamp(height, 100, std::max(100, area.height()));
    const auto place = [](int value, int start, int length, int size) {
        const int64_t last = static_cast<int64_t>(start) + std::max(0, length - size);
        return static_cast<int>(std::clamp<int64_t>(value, start, last));
    };
    setGeometry(place(left, area.left(), area.width(), w), place(top, area.top(), area.height(), h),
                w, h);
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
    columns.push_back({Sjis(u8"印刷有無"), -1, false});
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
    const int ritu = global_->Ritu();
    header->resizeSection(0, MarkColumnWidth(ritu));
    for (int i = 0; i < list.Count(); ++i) {
        header->resizeSection(i + 1, CMyColumnZoom::Shown(ListColumnWidth(i), ritu));
    }
    griMain->horizontalScrollBar()->setValue(0);
}

bool TfrmMain::SenderTabSelected() const {
    return view_.SenderTab();
}

void TfrmMain::RefreshList() {
    WaitCursor wait;
    model_->SetExtracted(!view_.Extraction().empty());
    const std::string condition = view_.Condition();
    const int keepRow = griMain->currentIndex().isValid() ? griMain->currentIndex().row() : -1;

    model_->BeginReset();
    const int rc = rec_.SetFilter(condition);
    model_->Remap(global_->Wareki());
    model_->EndReset();
    ShowWarnings(rec_.Warnings());
    if (rc < 0) {
        ShowWarning(Sjis(u8"条件作成に失敗しました(") + std::to_string(rc) + ")");
    }
    StatusBar1[0]->setText(ToQString(Number(u8"表示数：", rec_.Count())));
    ShowEmptyHint();
    if (keepRow >= 0) {
        const int row = std::min(keepRow, model_->rowCount() - 1);
        griMain->setCurrentIndex(model_->index(row, 0));
    }
    UpdatePositionPanel();
}

std::string TfrmMain::PrintCondition() const {
    return view_.PrintCondition();
}

void TfrmMain::BuildTabs() {
    const QSignalBlocker block(tag_Main);
    while (tag_Main->count() > 2) tag_Main->removeTab(1);
    std::vector<std::string> captions;
    CMyLine lines(1024);
    if (lines.ReadLines(global_->Path().UserFile("kiv_ms01.nms")) >= 0) {
        for (int i = 0; i < lines.Count(); ++i) {
            captions.emplace_back(lines.GetText(i));
            tag_Main->insertTab(i + 1, TabText(captions.back()));
        }
    }
    view_.SetTabs(std::move(captions));
    tag_Main->setCurrentIndex(0);
}

void TfrmMain::FillMinorCategories() {
    const QSignalBlocker block(cbo_SelDiv2);
    cbo_SelDiv2->clear();
    minorCategories_.clear();
    CMyLine lines(1024);
    if (lines.ReadLines(global_->Path().UserFile("kiv_ms02.nms")) >= 0) {
        for (int i = 0; i < lines.Count(); ++i) {
            minorCategories_.emplace_back(lines.GetText(i));
            cbo_SelDiv2->addItem(ToQString(minorCategories_.back()));
        }
    }
    cbo_SelDiv2->setCurrentIndex(-1);
}

void TfrmMain::tag_MainChange(int index) {
    view_.SelectTab(index);
    RefreshList();
}

void TfrmMain::cmd_KanaClick(int tag) {
    view_.SelectKanaRow(tag);
    RefreshList();
}

void TfrmMain::cbo_SelNameChange() {
    const std::string field =
        cbo_SelName->currentIndex() > 0
            ? ExtractFieldNames()[static_cast<size_t>(cbo_SelName->currentIndex() - 1)]
            : std::string();
    const bool minor = field == FieldName(BookField::kMinor);
    const bool sex = field == FieldName(BookField::kSex);
    cbo_SelDiv2->setVisible(minor);
    cbo_SelElse->setVisible(sex);
    txt_SelText->setVisible(!minor && !sex);
}

void TfrmMain::cmd_SelRunClick() {
    const int nameIndex = cbo_SelName->currentIndex();
    if (nameIndex < 0) {
        ShowWarning(Sjis(u8"種類を選択して下さい。"));
        cbo_SelName->setFocus();
        return;
    }
    const bool all = nameIndex == 0;
    const std::string field =
        all ? std::string() : ExtractFieldNames()[static_cast<size_t>(nameIndex - 1)];
    std::string value;
    if (!txt_SelText->isHidden()) {
        if (txt_SelText->text().isEmpty()) {
            ShowWarning(Sjis(u8"抽出内容を入力して下さい。"));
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
        if (field == FieldName(BookField::kBirthday)) value = global_->EraToYear(value);
    } else {
        QComboBox* list = cbo_SelDiv2->isHidden() ? cbo_SelElse : cbo_SelDiv2;
        if (list->currentIndex() < 0) {
            ShowWarning(Sjis(u8"抽出内容を選択して下さい。"));
            list->setFocus();
            return;
        }
        if (list == cbo_SelDiv2) {
            value = minorCategories_[static_cast<size_t>(list->currentIndex())];
        } else {
            value = list->currentIndex() == 0 ? Sjis(u8"男") : Sjis(u8"女");
        }
    }
    const int kind = cbo_SelKind->currentIndex();
    if (kind < 0) {
        ShowWarning(Sjis(u8"種類を選択して下さい。"));
        cbo_SelKind->setFocus();
        return;
    }
    // A field this book has never used (連名１ before any 連名 was typed) is not in its table.
    BookField id{};
    if (!all && table_.FieldIndex(field) < 0 && FindBookField(field, id) &&
        !FieldInfo(id).inEveryBook) {
        ShowWarning(Sjis(u8"『") + field + Sjis(u8"』は検索できません。"));
        cbo_SelName->setFocus();
        return;
    }
    switch (view_.Extract(all ? std::string() : field, value,
                          static_cast<CMyViewCondition::MatchKind>(kind), chk_icmp->isChecked(),
                          chk_SelAdd->isChecked(), BookSearchFields(table_))) {
        case CMyViewCondition::kTooManyAdds:
            ShowWarning(Sjis(u8"追加抽出は３回までです。クリアして抽出して下さい。"));
            chk_SelAdd->setFocus();
            return;
        case CMyViewCondition::kAddOverAllFields:
            ShowWarning(Sjis(u8"全項目での追加抽出は出来ません。"));
            cbo_SelName->setFocus();
            return;
        default:
            break;
    }
    RefreshList();
}

void TfrmMain::cmd_NenRunClick() {
    const auto v = static_cast<CMyNewYearViews::View>(std::max(0, cbo_NenView->currentIndex()));
    view_.ExtractCondition(CMyNewYearViews::Condition(v, spn_NenYear->value()));
    RefreshList();
}

TfrmReceiveCheck* TfrmMain::ReceiveCheck() const {
    return receiveCheck_.data();
}

void TfrmMain::mnuNenCheckClick() {
    if (!receiveCheck_) {
        TfrmReceiveCheck::Hooks hooks;
        hooks.showRow = [this](int row) { SetGridRow(row + 1); };
        hooks.refreshList = [this] { RefreshList(); };
        hooks.newContact = [this] { NewClick(); };
        receiveCheck_ =
            new TfrmReceiveCheck(rec_, CMyNewYearFields::CurrentYear(), std::move(hooks), this);
        receiveCheck_->setAttribute(Qt::WA_DeleteOnClose);
        // In the list's lower right corner: the row it selects, near the top or in the middle,
        // stays in sight with its name and reading.
        receiveCheck_->adjustSize();
        const QRect list(griMain->viewport()->mapToGlobal(QPoint(0, 0)),
                         griMain->viewport()->size());
        // A list smaller than the window keeps the window's top left on the list instead.
        receiveCheck_->move(std::max(list.left(), list.right() - receiveCheck_->width() - 8),
                            std::max(list.top(), list.bottom() - receiveCheck_->height() - 8));
    }
    receiveCheck_->show();
    receiveCheck_->raise();
    receiveCheck_->activateWindow();
    receiveCheck_->txt_Find->setFocus();
}

void TfrmMain::cmd_SelAllClick() {
    view_.ClearExtraction();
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
    if (i >= 0 && i < static_cast<int>(std::size(kSortItems)))
        SetSortText(FieldList(kSortItems[i].keys));
    RefreshList();
}

void TfrmMain::PopupMenu1Popup() {
    const int column = griMain->horizontalHeader()->logicalIndexAt(lastMouse_.x());
    columnField_.clear();
    // Computed columns (受取2027 …) have no stored values to sort by.
    const int field = column >= 1 && column < model_->columnCount()
                          ? model_->Columns()[static_cast<size_t>(column)].field
                          : -1;
    if (field >= 0 && field < CMyComputedFields::kFirstIndex) {
        columnField_ = model_->Columns()[static_cast<size_t>(column)].header;
    }
    const bool sortable = !columnField_.empty();
    mnus_SortUp->setEnabled(sortable);
    mnus_SortDown->setEnabled(sortable);
    if (sortable) {
        mnus_SortUp->setText(ToQString(columnField_ + Sjis(u8"を並び替え(昇順)")));
        mnus_SortDown->setText(ToQString(columnField_ + Sjis(u8"を並び替え(降順)")));
    } else {
        mnus_SortUp->setText(ToQString(u8"昇順"));
        mnus_SortDown->setText(ToQString(u8"降順"));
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
    // Every column from its width at 100 %, which a column dragged at the old zoom takes
    // first; a width worked back from the zoomed one would lose a pixel at each round.
    QHeaderView* header = griMain->horizontalHeader();
    header->resizeSection(0, MarkColumnWidth(percent));
    const int columns = std::min(global_->ListColumns().Count(), header->count() - 1);
    for (int i = 0; i < columns; ++i) {
        const int stored =
            CMyColumnZoom::Stored(header->sectionSize(i + 1), old, ListColumnWidth(i));
        SetListColumnWidth(i, stored);
        header->resizeSection(i + 1, CMyColumnZoom::Shown(stored, percent));
    }
    global_->SetRitu(percent);
    ApplyZoom(percent);
    if (peers_.entryZoom) peers_.entryZoom(percent);
}

int TfrmMain::MarkColumnWidth(int percent) {
    return percent > 100 ? percent * 26 / 100 : 25;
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

bool TfrmMain::SelectRecord(int tableRecord) {
    for (int row = 0; row < rec_.Count(); ++row) {
        if (rec_.RecordAt(row) != tableRecord) continue;
        SetGridRow(row + 1);
        UpdatePositionPanel();
        return true;
    }
    return false;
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
    // The letters of the kana rows ア カ サ タ ナ ハ マ ヤ ラ ワ, in row order.
    static const int rowKeys[CMyViewCondition::kKanaRows] = {
        Qt::Key_A, Qt::Key_K, Qt::Key_S, Qt::Key_T, Qt::Key_N,
        Qt::Key_H, Qt::Key_M, Qt::Key_Y, Qt::Key_R, Qt::Key_W};
    int kanaRow = 0;
    for (int i = 0; i < CMyViewCondition::kKanaRows; ++i) {
        if (rowKeys[i] == key) kanaRow = i + 1;
    }
    // Other letters do nothing; they must not reach the view's own type-ahead search either.
    if (kanaRow == 0) return true;
    const int count = rec_.Count();
    const int current = GridRow();
    // A reading lands in the row whose kana button lists it, however it is written. The
    // table keeps the collation key of each stored value, so a long list is not collated anew.
    const int field = model_->columnCount() > 2 ? model_->Columns()[2].field : -1;
    auto hit = [&](int row) {
        const char* key = field >= 0 ? table_.SortKey(field, rec_.RecordAt(row - 1)) : nullptr;
        const int rowOfReading = key ? CMyViewCondition::KanaRowOfKey(key)
                                     : CMyViewCondition::KanaRowOf(CellText(row, 2));
        return rowOfReading == kanaRow;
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
            case QEvent::Paint:
                if (!copiesStarted_) {
                    // The monthly copies write half a gigabyte at a million contacts: begun
                    // during the start, they slowed the first list, so they wait for its
                    // paint (the call queued here runs once the paint is over).
                    copiesStarted_ = true;
                    QTimer::singleShot(0, this, [this] { book_->StartMonthlyCopies(); });
                }
                break;
            default:
                break;
        }
        return false;
    }
    if (watched == griMain && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        return griMainKeyDown(e->key(), e->modifiers());
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Marks ----------------------------------------------------------------------------------

bool TfrmMain::MarkRows(const std::vector<int>& gridRows, bool marked) {
    const std::string markField = FieldName(BookField::kPrint);
    for (int row : gridRows) {
        rec_.GoTo(row - 1);
        if (rec_.Fetch() != 0) {
            ShowWarning(Sjis(u8"印字区分の更新に失敗しました。"));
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
    const std::string markField = FieldName(BookField::kPrint);
    const bool marked = rec_.Search(FieldIs(BookField::kPrint, "0"), true) >= 0;
    ShowWarnings(rec_.Warnings());
    if (rec_.GoTo(0) < 0) return;
    while (!rec_.Eof()) {
        if (rec_.Fetch() != 0) {
            ShowWarning(Sjis(u8"印字区分の更新に失敗しました。"));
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
    peers_.showEntryForm(*this, -1, SenderTabSelected() ? -1 : tag_Main->currentIndex());
}

void TfrmMain::EditClick() {
    if (!peers_.showEntryForm) return;
    const int row = GridRow();
    const int editIndex = row == rec_.Count() + 1 ? -1 : rec_.GoTo(row - 1);
    peers_.showEntryForm(*this, editIndex, SenderTabSelected() ? -1 : tag_Main->currentIndex());
}

void TfrmMain::SearchClick() {
    if (!peers_.search) return;
    peers_.search->show();
    peers_.search->raise();
    peers_.search->activateWindow();
}

void TfrmMain::PrintClick(bool preview) {
    if (!peers_.printMarked) return;
    if (SenderTabSelected() &&
        !AskYesNo(Sjis(u8"差出人を宛名として印刷します。よろしいですか？"))) {
        return;
    }
    peers_.printMarked(*this, preview);
}

void TfrmMain::mnuNetSendClick() {
    if (!peers_.mailComposer) return;
    if (global_->MailHost().empty()) {
        ShowWarning(Sjis(u8"送信(SMTP)サーバーが設定されていません。"));
        return;
    }
    if (SenderTabSelected() &&
        !AskYesNo(Sjis(u8"差出人を宛名としてメールします。よろしいですか？"))) {
        return;
    }
    CMyRec recipients;
    const CMyAddressBook::MailStart start =
        book_->GatherMail(PrintCondition(), recipients, ShowRequest);
    if (start.code != 0) {
        ShowRequest(start.message);
        return;
    }
    peers_.mailComposer(*this, start.senderName, start.senderAddress, recipients);
}

void TfrmMain::MailLogClick(bool sendList) {
    if (!peers_.showLog) return;
    const std::string path =
        MailFolderIn(global_->Path().UserFile("")) + (sendList ? "/mail.log" : "/list.log");
    if (!CMyPath::FileExists(path)) {
        ShowWarning(sendList ? Sjis(u8"送信リストが見つかりません。")
                             : Sjis(u8"送信ログが見つかりません。"));
        return;
    }
    peers_.showLog(*this, path);
}

void TfrmMain::mnu_FileClearClick() {
    const CMyAddressBook::Result cleared = book_->Clear(AskThroughMessages);
    ShowRequest(cleared.message);
    if (cleared.code == CMyAddressBook::kNotConfirmed ||
        cleared.code == CMyAddressBook::kNoSafetyCopy)
        return;
    RefreshList();
}

void TfrmMain::mnuFileBackBakClick() {
    if (!peers_.runBackup) return;
    if (global_->HBackOn() == 0) {
        ShowWarning(Sjis(u8"バックアップの設定をしてください。"));
        return;
    }
    SaveState();
    peers_.runBackup(*this, global_->HBackPath());
}

void TfrmMain::mnuHelpHelpClick() {
    // The manual is HTML beside the program's other files; the desktop's browser shows it.
    const std::string path = global_->Path().ProgramFile("manual/index.html");
    if (!CMyPath::FileExists(path) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)))) {
        ShowWarning(Sjis(u8"実行に失敗しました。"));
    }
}
