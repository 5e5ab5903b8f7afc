#include "TfrmAddress.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CMyGlobal.h"
#include "CMyPostal.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

struct Geometry {
    int left, top, width, height;
};

// First bytes of the half-width kana that open each kana row; ワ takes ﾜ alone, so ｦ and ﾝ
// appear only under 全て.
constexpr unsigned char kRowStart[] = {0xB1, 0xB6, 0xBB, 0xC0, 0xC5, 0xCA, 0xCF, 0xD4, 0xD7, 0xDC};
constexpr unsigned char kRowEnd[] = {0xB6, 0xBB, 0xC0, 0xC5, 0xCA, 0xCF, 0xD4, 0xD7, 0xDC, 0xDD};

int32_t GetInt32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

std::string Cut(const std::string& text, size_t maxBytes) {
    return text.substr(0, FitLength(text, maxBytes));
}

}  // namespace

bool TfrmAddress::KanaPasses(int kanaRow, const char* reading) {
    if (kanaRow <= 0) return true;
    if (kanaRow > 10) return false;
    const auto b = static_cast<unsigned char>(reading[0]);
    return b >= kRowStart[kanaRow - 1] && b < kRowEnd[kanaRow - 1];
}

TfrmAddress::TfrmAddress(CMyPostal& postal, int zoom, QWidget* parent)
    : QDialog(parent), postal_(postal) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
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
    connect(griMain, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { griMainDblClick(); });
    // Closing by the title bar or Escape is a cancel as well.
    connect(this, &QDialog::rejected, this, [this] { chosen_ = false; });
    Layout(zoom);
    ClearGrid();
    UpdateLabels();
}

TfrmAddress::TfrmAddress(CMyGlobal& global, QWidget* parent)
    : TfrmAddress(global.Postal(), global.Ritu(), parent) {}

void TfrmAddress::Layout(int zoom) {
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
    lbl_Zyusyo->raise();
    griMain->verticalHeader()->setMinimumSectionSize(1);
    griMain->verticalHeader()->setDefaultSectionSize(s(16));
    griMain->horizontalHeader()->setFixedHeight(s(16));
    const int widths[] = {60, 195, 195};
    for (int c = 0; c < 3; ++c) griMain->setColumnWidth(c, s(widths[c]));
    setFixedSize(s(498), s(372));
}

void TfrmAddress::SetStart(int level, int prefecture, const std::string& prefectureName) {
    level_ = level == 1 ? 1 : 0;
    prefecture_ = prefecture;
    prefectureName_ = Cut(prefectureName, 24);
    kanaRow_ = 0;
    chosen_ = false;
}

void TfrmAddress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmAddress::FormActivate() {
    LoadCurrent();
    UpdateLabels();
}

void TfrmAddress::ClearGrid() {
    griMain->setRowCount(1);
    for (int c = 0; c < 3; ++c) griMain->setItem(0, c, new QTableWidgetItem());
    towns_.clear();
}

void TfrmAddress::SetRow(int row, const std::string& c0, const std::string& c1,
                         const std::string& c2) {
    const QBrush brush =
        kanaRow_ != 0 ? QBrush(QColor(0, 0, 128)) : palette().brush(QPalette::WindowText);
    const std::string* texts[] = {&c0, &c1, &c2};
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem(ToQString(*texts[c]));
        item->setForeground(brush);
        griMain->setItem(row, c, item);
    }
}

void TfrmAddress::FinishGrid(int rows) {
    if (rows == 0) {
        griMain->setRowCount(1);
        for (int c = 0; c < 3; ++c) griMain->setItem(0, c, new QTableWidgetItem());
    }
    griMain->setCurrentCell(0, 0);
}

std::string TfrmAddress::Part(int line, int part) const {
    const char* p = list_.Get(line);
    if (!p) return std::string();
    const int length = list_.Length(line);
    int start = 0;
    for (int k = 0; k < part; ++k) {
        const void* nul = std::memchr(p + start, '\0', static_cast<size_t>(length - start));
        if (!nul) return std::string();
        start = static_cast<int>(static_cast<const char*>(nul) - p) + 1;
        if (start > length) return std::string();
    }
    const void* end = std::memchr(p + start, '\0', static_cast<size_t>(length - start));
    const int stop = end ? static_cast<int>(static_cast<const char*>(end) - p) : length;
    return std::string(p + start, static_cast<size_t>(stop - start));
}

bool TfrmAddress::LoadList() {
    char name[32];
    if (level_ == 0) {
        std::snprintf(name, sizeof name, "todo.dat");
    } else {
        std::snprintf(name, sizeof name, "sityo%d.dat", prefecture_);
    }
    const std::string path = postal_.PostalFilePath(name);
    if (list_.ReadLines(path) < 0) {
        list_.Clear();
        ClearGrid();
        FinishGrid(0);
        return false;
    }
    if (kanaRow_ != 0) {
        for (int i = list_.Count() - 1; i >= 0; --i)
            if (!KanaPasses(kanaRow_, Part(i, 3).c_str())) list_.Delete(i);
    }
    ClearGrid();
    griMain->setRowCount(list_.Count() > 0 ? list_.Count() : 1);
    for (int i = 0; i < list_.Count(); ++i) SetRow(i, std::string(" --- "), Part(i, 2), Part(i, 3));
    FinishGrid(list_.Count());
    return true;
}

bool TfrmAddress::LoadTowns() {
    ClearGrid();
    FinishGrid(0);
    char name[32];
    std::snprintf(name, sizeof name, "tyo%d.idx", prefecture_);
    auto idx = Fs().OpenRead(postal_.PostalFilePath(name));
    if (!idx) return false;
    unsigned char entry[8];
    if (city_ < 1 || !idx->Seek(8 * static_cast<int64_t>(city_ - 1)) || idx->Read(entry, 8) != 8) {
        Messages().Beep();
        return false;
    }
    const int64_t offset = GetInt32(entry);
    const int64_t count = GetInt32(entry + 4);
    std::snprintf(name, sizeof name, "tyo%d.dat", prefecture_);
    std::string data;
    if (!ReadWholeFile(postal_.PostalFilePath(name), data)) return false;
    if (offset < 0 || offset > static_cast<int64_t>(data.size())) return false;
    // Three NUL-terminated texts per town; a triple cut off by the end of the file is dropped.
    size_t pos = static_cast<size_t>(offset);
    auto next = [&](std::string& out) {
        const size_t nul = data.find('\0', pos);
        if (nul == std::string::npos) return false;
        out.assign(data, pos, nul - pos);
        pos = nul + 1;
        return true;
    };
    std::vector<std::string> rows[3];
    std::string code, town, reading;
    for (int64_t i = 0; i < count; ++i) {
        if (!next(code) || !next(town) || !next(reading)) break;
        if (!KanaPasses(kanaRow_, reading.c_str())) continue;
        const std::string shown = code.size() > 3 ? code.substr(0, 3) + "-" + code.substr(3) : code;
        rows[0].push_back(shown);
        rows[1].push_back(town);
        rows[2].push_back(reading);
    }
    const int n = static_cast<int>(rows[0].size());
    griMain->setRowCount(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        SetRow(i, rows[0][k], rows[1][k], rows[2][k]);
        towns_.emplace_back(rows[0][k], rows[1][k]);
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

void TfrmAddress::TakeRow() {
    const int r = griMain->currentRow() < 0 ? 1 : griMain->currentRow() + 1;
    kanaRow_ = 0;
    if (level_ == 0 || level_ == 1) {
        if (r - 1 >= list_.Count()) {
            Messages().Beep();
        } else if (level_ == 0) {
            prefecture_ = std::atoi(Part(r - 1, 0).c_str());
            prefectureName_ = Cut(Part(r - 1, 2), 24);
            level_ = 1;
            LoadList();
        } else {
            city_ = std::atoi(Part(r - 1, 0).c_str());
            cityName_ = Cut(Part(r - 1, 2), 254);
            level_ = 2;
            LoadTowns();
        }
    } else if (r - 1 >= static_cast<int>(towns_.size()) ||
               towns_[static_cast<size_t>(r - 1)].first.empty()) {
        Messages().Beep();
    } else {
        code_ = towns_[static_cast<size_t>(r - 1)].first;
        townName_ = Cut(towns_[static_cast<size_t>(r - 1)].second, 254);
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

void TfrmAddress::cmd_aClick(int tag) {
    kanaRow_ = tag;
    LoadCurrent();
    UpdateLabels();
}

void TfrmAddress::cmd_TodoClick() {
    cmd_Sityo->setEnabled(false);
    level_ = 0;
    kanaRow_ = 0;
    LoadList();
    UpdateLabels();
}

void TfrmAddress::cmd_SityoClick() {
    level_ = 1;
    kanaRow_ = 0;
    LoadList();
    UpdateLabels();
}

void TfrmAddress::UpdateLabels() {
    static const char8_t* const captions[] = {u8"Norvela（都道府県）", u8"Norvela（市町村）",
                                              u8"Norvela（町域）"};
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
    cmd_Sityo->setEnabled(level_ == 2);
    const QTableWidgetItem* first = griMain->item(0, 0);
    const bool empty = !first || first->text().isEmpty();
    lbl_Ken->setText(empty ? QStringLiteral("0") : QString::number(griMain->rowCount()));
}
