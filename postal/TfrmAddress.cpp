/*
 * Runs a modal dialog that goes down three levels held in level_: prefectures (0), cities (1) and
 * towns (2). SetStart or SetChoices only set the state; the rows are read when the window is
 * shown, through LoadCurrent, which picks LoadList or LoadTowns. Those two fill areas_ or towns_
 * and the grid in the same order, so TakeRow can use the grid's current row as an index into them.
 * Taking a row goes one level down, or at the town level stores the result and accepts.
 * UpdateLabels must run after each load, because it derives captions, enabled buttons and the
 * count from the level and the grid.
 */
#include "TfrmAddress.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include "CMyPostal.h"
#include "CMyPostalAreas.h"
#include "CMyPostalImport.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// Pixels at 100 percent zoom; Layout scales them.
struct Geometry {
    int left, top, width, height;
};

// The texts are Shift-JIS, where a character can take two bytes, so FitLength picks the cut point
// instead of cutting at maxBytes directly.
std::string Cut(const std::string& text, size_t maxBytes) {
    return text.substr(0, FitLength(text, maxBytes));
}

}  // namespace

TfrmAddress::TfrmAddress(CMyPostal& postal, int zoom, QWidget* parent)
    : QDialog(parent), postal_(postal) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Qt makes buttons in a dialog auto-default, so without this Return pressed in the grid
        // could click one of them.
        b->setAutoDefault(false);
        return b;
    };
    cmd_Todo = button(ToQString(u8"都道府県"), "cmd_Todo");
    cmd_Sityo = button(ToQString(u8"市区町村"), "cmd_Sityo");
    cmd_all = button(ToQString(u8"全て"), "cmd_all");
    cmd_a = button(ToQString(u8"ア"), "cmd_a");
    cmd_k = button(ToQString(u8"カ"), "cmd_k");
    cmd_s = button(ToQString(u8"サ"), "cmd_s");
    cmd_t = button(ToQString(u8"タ"), "cmd_t");
    cmd_n = button(ToQString(u8"ナ"), "cmd_n");
    cmd_h = button(ToQString(u8"ハ"), "cmd_h");
    cmd_m = button(ToQString(u8"マ"), "cmd_m");
    cmd_y = button(ToQString(u8"ヤ"), "cmd_y");
    cmd_r = button(ToQString(u8"ラ"), "cmd_r");
    cmd_w = button(ToQString(u8"ワ"), "cmd_w");
    Bevel1 = new QFrame(this);
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    lbl_Zyusyo = new QLabel(this);
    lbl_Zyusyo->setObjectName(QStringLiteral("lbl_Zyusyo"));
    griMain = new QTableWidget(1, 3, this);
    griMain->setObjectName(QStringLiteral("griMain"));
    griMain->setHorizontalHeaderLabels(
        {ToQString(u8"郵便番号"), ToQString(u8"住所"), ToQString(u8"住所カナ")});
    griMain->verticalHeader()->hide();
    griMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    griMain->setSelectionMode(QAbstractItemView::SingleSelection);
    griMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbl_Kensu = new QLabel(ToQString(u8"件数："), this);
    lbl_Ken = new QLabel(this);
    lbl_Ken->setObjectName(QStringLiteral("lbl_Ken"));
    cmd_Ok = button(ToQString(u8"選択"), "cmd_Ok");
    cmd_Close = button(ToQString(u8"キャンセル(&C)"), "cmd_Close");

    // The position in this array is the kana row number handed to cmd_aClick and on to the
    // readers, so the order matters: cmd_all is 0, which means no narrowing, and cmd_s is 3.
    QPushButton* const kana[] = {cmd_all, cmd_a, cmd_k, cmd_s, cmd_t, cmd_n,
                                 cmd_h,   cmd_m, cmd_y, cmd_r, cmd_w};
    for (int tag = 0; tag <= 10; ++tag) {
        kana[tag]->setProperty("tag", tag);
        connect(kana[tag], &QPushButton::clicked, this, [this, tag] { cmd_aClick(tag); });
    }
    connect(cmd_Todo, &QPushButton::clicked, this, &TfrmAddress::cmd_TodoClick);
    connect(cmd_Sityo, &QPushButton::clicked, this, &TfrmAddress::cmd_SityoClick);
    connect(cmd_Ok, &QPushButton::clicked, this, &TfrmAddress::cmd_OkClick);
    connect(cmd_Close, &QPushButton::clicked, this, [this] {
        chosen_ = false;
        reject();
    });
    // The cell arguments can be ignored because the double click has already made its row the
    // current one, which is what TakeRow reads.
    connect(griMain, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { griMainDblClick(); });
    // Closing by the title bar or Escape is a cancel as well.
    connect(this, &QDialog::rejected, this, [this] { chosen_ = false; });
    Layout(zoom);
    ClearGrid();
    UpdateLabels();
}

void TfrmAddress::Layout(int zoom) {
    // Zoom below 100 counts as 100. Scaling is in whole pixels and drops the fraction: at 150 a
    // width of 81 becomes 12150 / 100 = 121.
    const int z = zoom > 100 ? zoom : 100;
    auto s = [z](int v) { return v * z / 100; };
    const struct {
        QWidget* widget;
        Geometry g;
    } items[] = {
        {cmd_Todo, {8, 8, 81, 25}},      {cmd_Sityo, {88, 8, 81, 25}},
        {cmd_all, {392, 8, 97, 25}},     {cmd_a, {8, 40, 49, 25}},
        {cmd_k, {56, 40, 49, 25}},       {cmd_s, {104, 40, 49, 25}},
        {cmd_t, {152, 40, 49, 25}},      {cmd_n, {200, 40, 49, 25}},
        {cmd_h, {248, 40, 49, 25}},      {cmd_m, {296, 40, 49, 25}},
        {cmd_y, {344, 40, 49, 25}},      {cmd_r, {392, 40, 49, 25}},
        {cmd_w, {440, 40, 49, 25}},      {Bevel1, {8, 72, 481, 25}},
        {lbl_Zyusyo, {16, 78, 433, 12}}, {griMain, {8, 104, 481, 225}},
        {lbl_Kensu, {8, 336, 30, 12}},   {lbl_Ken, {40, 336, 41, 12}},
        {cmd_Ok, {280, 336, 97, 28}},    {cmd_Close, {392, 336, 97, 28}},
    };
    QFont font = this->font();
    font.setPixelSize(s(12));
    for (const auto& item : items) {
        item.widget->setGeometry(s(item.g.left), s(item.g.top), s(item.g.width), s(item.g.height));
        item.widget->setFont(font);
    }
    // The label lies within Bevel1's rectangle (top 78, inside 72 to 97), so it has to stay in
    // front of the frame whatever the creation order.
    lbl_Zyusyo->raise();
    // The minimum is lowered first, since the style's own minimum could otherwise keep the rows
    // taller than 16 pixels.
    griMain->verticalHeader()->setMinimumSectionSize(1);
    griMain->verticalHeader()->setDefaultSectionSize(s(16));
    griMain->horizontalHeader()->setFixedHeight(s(16));
    // The columns sum to 450 of the grid's 481, which leaves 31 for the frame and a vertical
    // scroll bar.
    const int widths[] = {60, 195, 195};
    for (int c = 0; c < 3; ++c) griMain->setColumnWidth(c, s(widths[c]));
    setFixedSize(s(498), s(372));
}

// Loads nothing, so it has to be called before the window is shown. Any level other than 1 becomes
// 0; the town level is reached only through SetChoices or by taking a city.
void TfrmAddress::SetStart(int level, int prefecture, const std::string& prefectureName) {
    level_ = level == 1 ? 1 : 0;
    prefecture_ = prefecture;
    prefectureName_ = Cut(prefectureName, 24);
    kanaRow_ = 0;
    chosen_ = false;
}

void TfrmAddress::SetChoices(const std::vector<PostalAddress>& rows) {
    choices_ = rows;
    chosenChoice_ = -1;
    const std::string prefecture = rows.empty() ? std::string() : rows.front().prefecture;
    const int number = CMyPostalImport::PrefectureNumber(prefecture);
    // SetStart also resets the kana row and chosen_. It can only give level 0 or 1, so the town
    // level is set after it. With an unknown prefecture the number stays -1, which keeps cmd_Sityo
    // disabled in UpdateLabels.
    SetStart(number >= 0 ? 1 : 0, number, number >= 0 ? prefecture : std::string());
    level_ = 2;
    // The city is part of the town text for these rows, so a city left from an earlier walk must
    // not appear in the label or in ChosenCity.
    cityName_.clear();
}

// Each show reloads the list, which is how the state set beforehand reaches the grid.
void TfrmAddress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmAddress::FormActivate() {
    LoadCurrent();
    UpdateLabels();
}

// Leaves one row of empty items rather than no rows: UpdateLabels reads an empty first cell as a
// count of 0. The grid owns the items and deletes those it replaces.
void TfrmAddress::ClearGrid() {
    griMain->setRowCount(1);
    for (int c = 0; c < 3; ++c) griMain->setItem(0, c, new QTableWidgetItem());
    towns_.clear();
}

void TfrmAddress::SetRow(int row, const std::string& c0, const std::string& c1,
                         const std::string& c2) {
    // Rows narrowed by a kana button are drawn in navy, the full list in the normal text colour.
    const QBrush brush =
        kanaRow_ != 0 ? QBrush(QColor(0, 0, 128)) : palette().brush(QPalette::WindowText);
    const std::string* texts[] = {&c0, &c1, &c2};
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem(ToQString(*texts[c]));
        item->setForeground(brush);
        griMain->setItem(row, c, item);
    }
}

// Call it with the number of rows filled. For 0 it restores the single empty row; in both cases
// the first row becomes current, so OK has a row to act on.
void TfrmAddress::FinishGrid(int rows) {
    if (rows == 0) {
        griMain->setRowCount(1);
        for (int c = 0; c < 3; ++c) griMain->setItem(0, c, new QTableWidgetItem());
    }
    griMain->setCurrentCell(0, 0);
}

bool TfrmAddress::LoadList() {
    const CMyPostalAreas areas(postal_);
    const bool read = level_ == 0 ? areas.ReadPrefectures(kanaRow_, areas_)
                                  : areas.ReadCities(prefecture_, kanaRow_, areas_);
    ShowRequest(WarningRequest(postal_.TakeWarning()));
    ClearGrid();
    if (!read) {
        FinishGrid(0);
        return false;
    }
    const int n = static_cast<int>(areas_.size());
    griMain->setRowCount(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
        const CMyPostalAreas::Area& area = areas_[static_cast<size_t>(i)];
        // The first column must not be empty here: UpdateLabels looks at this cell to tell a
        // filled list from the empty row.
        SetRow(i, std::string(" --- "), area.name, area.reading);
    }
    FinishGrid(n);
    return true;
}

// The grid is emptied before reading, so an early return leaves the empty row and not the previous
// list. While choices_ has rows they are the source and the postal files are not read; otherwise
// prefecture_ and city_ select the towns.
bool TfrmAddress::LoadTowns() {
    ClearGrid();
    FinishGrid(0);
    if (!choices_.empty()) {
        CMyPostalAreas::ChoiceTowns(choices_, kanaRow_, towns_, choiceOfRow_);
    } else {
        const CMyPostalAreas::TownsResult result =
            CMyPostalAreas(postal_).ReadTowns(prefecture_, city_, kanaRow_, towns_);
        ShowRequest(WarningRequest(postal_.TakeWarning()));
        if (result == CMyPostalAreas::TownsResult::kNoCity) Messages().Beep();
        if (result != CMyPostalAreas::TownsResult::kRead) return false;
    }
    const int n = static_cast<int>(towns_.size());
    griMain->setRowCount(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
        const CMyPostalAreas::Town& town = towns_[static_cast<size_t>(i)];
        SetRow(i, town.code, town.name, town.reading);
    }
    FinishGrid(n);
    return true;
}

void TfrmAddress::LoadCurrent() {
    if (level_ == 2) {
        LoadTowns();
    } else {
        LoadList();
    }
}

// Shared by OK and the double click. r is 1-based, and no current row counts as the first: grid
// row 2 gives r = 3 and index 2. The bounds checks catch the empty row, which has no entry behind
// it, and beep.
void TfrmAddress::TakeRow() {
    const int r = griMain->currentRow() < 0 ? 1 : griMain->currentRow() + 1;
    // The next level starts with its full list, not narrowed by the kana row picked on this one.
    kanaRow_ = 0;
    if (level_ == 0 || level_ == 1) {
        if (r - 1 >= static_cast<int>(areas_.size())) {
            Messages().Beep();
        } else if (level_ == 0) {
            // area points into areas_, which LoadList refills, so its number and name are copied
            // before that call.
            const CMyPostalAreas::Area& area = areas_[static_cast<size_t>(r - 1)];
            prefecture_ = area.number;
            prefectureName_ = Cut(area.name, 24);
            level_ = 1;
            LoadList();
        } else {
            const CMyPostalAreas::Area& area = areas_[static_cast<size_t>(r - 1)];
            city_ = area.number;
            cityName_ = Cut(area.name, 254);
            level_ = 2;
            LoadTowns();
        }
    } else if (r - 1 >= static_cast<int>(towns_.size()) ||
               towns_[static_cast<size_t>(r - 1)].code.empty()) {
        Messages().Beep();
    } else {
        code_ = towns_[static_cast<size_t>(r - 1)].code;
        townName_ = Cut(towns_[static_cast<size_t>(r - 1)].name, 254);
        if (!choices_.empty()) {
            // The kana row may have hidden some choices, so the grid row is mapped back: if rows 1
            // and 4 of choices_ are shown, choiceOfRow_ is {1, 4} and grid row 1 gives choice 4.
            // The prefecture is then taken from that choice, as SetChoices only looked at the
            // first one.
            chosenChoice_ = choiceOfRow_[static_cast<size_t>(r - 1)];
            prefectureName_ = Cut(choices_[static_cast<size_t>(chosenChoice_)].prefecture, 24);
        }
        // Set before accept, which ends the modal call; accept does not emit rejected, so the
        // handler that clears chosen_ stays out of the way.
        chosen_ = true;
        UpdateLabels();
        accept();
        return;
    }
    UpdateLabels();
}

void TfrmAddress::cmd_OkClick() {
    TakeRow();
}

void TfrmAddress::griMainDblClick() {
    TakeRow();
}

// Reloads the same level with the new kana row; level, prefecture and city stay as they are.
void TfrmAddress::cmd_aClick(int tag) {
    kanaRow_ = tag;
    LoadCurrent();
    UpdateLabels();
}

void TfrmAddress::cmd_TodoClick() {
    // Dropping the choices makes LoadTowns read the postal files again once the user walks back
    // down to a city.
    choices_.clear();
    cmd_Sityo->setEnabled(false);
    level_ = 0;
    kanaRow_ = 0;
    LoadList();
    UpdateLabels();
}

// Goes back to the cities of the current prefecture_, so it relies on the number being valid;
// UpdateLabels enables the button only at the town level with a number of 0 or more.
void TfrmAddress::cmd_SityoClick() {
    choices_.clear();
    level_ = 1;
    kanaRow_ = 0;
    LoadList();
    UpdateLabels();
}

void TfrmAddress::UpdateLabels() {
    static const char8_t* const captions[] = {u8"Norvela（都道府県）", u8"Norvela（市町村）",
                                              u8"Norvela（町域）"};
    // level_ indexes captions directly and must stay within 0 to 2.
    setWindowTitle(ToQString(captions[level_]));
    if (level_ == 0) {
        lbl_Zyusyo->clear();
    } else if (level_ == 1) {
        lbl_Zyusyo->setText(ToQString(prefectureName_));
    } else {
        lbl_Zyusyo->setText(ToQString(prefectureName_ + cityName_));
    }
    cmd_Ok->setText(level_ == 2 ? ToQString(u8"決定") : ToQString(u8"選択"));
    if (level_ < 2) cmd_Ok->setFocus();
    cmd_Todo->setEnabled(level_ >= 1);
    cmd_Sityo->setEnabled(level_ == 2 && prefecture_ >= 0);
    const QTableWidgetItem* first = griMain->item(0, 0);
    // An empty list still has one grid row, so rowCount alone would show 1 where the count is 0.
    const bool empty = !first || first->text().isEmpty();
    lbl_Ken->setText(empty ? QStringLiteral("0") : QString::number(griMain->rowCount()));
}
