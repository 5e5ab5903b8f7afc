// TfrmMain::RefreshList end to end over generated books of 10,000, 100,000 and 1,000,000
// contacts: the view condition, the record set's filter and sort, the model reset and one
// paint of the grid, for the actions a user takes (a tab, a kana button, a detail extraction,
// all records), each beside its peer (BM_Peer…: Qt's model/view over a plain vector of the
// same rows, sorted by collation keys made beforehand), measured in the same run.
// The entry form over the same books: opening it on a record, saving a changed record and
// returning to the refreshed list, and renaming a category carried by a fifth of the book.
// The window runs on the offscreen platform, so the figure carries no X server. The run ends
// with a table of each action beside its peer and the limit of a user's wait.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QFont>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "AddressBookFields.h"
#include "CMyPostal.h"
#include "CMyPrintContext.h"
#include "CMyTabRows.h"
#include "CPrn.h"
#include "Clock.h"
#include "Collation.h"
#include "FileSystem.h"
#include "MedianReporter.h"
#include "QtText.h"
#include "ScratchFolder.h"
#include "TfrmPreview.h"

#include "BookGenerator.h"
#include "CMyCategoryList.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "Messages.h"
#include "Sjis.h"
#include "TfrmInput.h"
#include "TfrmMain.h"

namespace {

std::string g_root;
std::map<int, std::unique_ptr<TfrmMain>> g_windows;  // released before the application
std::map<int, std::unique_ptr<TfrmInput>> g_forms;
std::map<int, std::string> g_books;  // the book file of each size

// One window per book size, opened once over a book written to a scratch user folder.
TfrmMain& Window(int n) {
    auto& w = g_windows[n];
    if (w) return *w;
    const std::string home = g_root + "/" + std::to_string(n);
    std::filesystem::create_directories(home + "/prog");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    {
        CMyGlobal global(home + "/prog/");
        global.ReadSettings(true);
        CMyDB db;
        FillTable(db, GenerateBook(n));
        g_books[n] = global.Path().UserFile("kiv.ndb");
        db.Save(g_books[n]);
        CMyLine majors(1024);
        for (const char8_t* m : {u8"友人", u8"親戚", u8"会社", u8"取引先", u8"学校"}) {
            const std::string s = Sjis(m);
            majors.Add(s.data(), static_cast<int>(s.size()));
        }
        majors.WriteLines(global.Path().UserFile("kiv_ms01.nms"));
    }
    w = std::make_unique<TfrmMain>(home + "/prog/");
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    return *w;
}

void Paint(TfrmMain& w) {
    w.griMain->viewport()->repaint();
}

void BM_AllRecipients(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        w.cmd_KanaAll->click();
        Paint(w);
    }
    state.counters["rows"] = w.Rec().Count();
}

// The same without painting: what the record set and the model cost alone.
void BM_RefreshListOnly(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    for (auto _ : state) w.RefreshList();
    state.counters["rows"] = w.Rec().Count();
}

void BM_PaintOnly(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    for (auto _ : state) Paint(w);
}

void BM_CategoryTab(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    int tab = 1;
    for (auto _ : state) {
        w.tag_Main->setCurrentIndex(tab);  // 友人, 親戚, ... in turn
        tab = tab % 5 + 1;
        Paint(w);
    }
    state.counters["rows"] = w.Rec().Count();
    w.tag_Main->setCurrentIndex(0);
}

void BM_KanaButton(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        w.cmd_Kana[k]->click();
        k = (k + 1) % 10;
        Paint(w);
    }
    state.counters["rows"] = w.Rec().Count();
}

void BM_ExtractAllFields(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    w.cbo_SelName->setCurrentIndex(0);  // （全項目）
    w.cbo_SelKind->setCurrentIndex(3);  // 一致する文字がある
    w.txt_SelText->setText(QString::fromUtf8(reinterpret_cast<const char*>(u8"山")));
    for (auto _ : state) {
        w.cmd_SelRun->click();
        Paint(w);
    }
    state.counters["rows"] = w.Rec().Count();
    w.cmd_SelAll->click();
}

void BM_ExtractName(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    w.cbo_SelName->setCurrentIndex(1);  // 名前
    w.cbo_SelKind->setCurrentIndex(1);  // 先頭文字が一致
    w.txt_SelText->setText(QString::fromUtf8(reinterpret_cast<const char*>(u8"佐藤")));
    for (auto _ : state) {
        w.cmd_SelRun->click();
        Paint(w);
    }
    state.counters["rows"] = w.Rec().Count();
    w.cmd_SelAll->click();
}

// The entry form of a window, made as the program makes it at start-up.
TfrmInput& Form(int n) {
    auto& f = g_forms[n];
    if (f) return *f;
    TfrmMain& w = Window(n);
    static std::map<int, std::unique_ptr<CMyPostal>> postals;
    auto& postal = postals[n];
    postal = std::make_unique<CMyPostal>(w.Global().Path().DataFolder(),
                                         w.Global().Path().ProgramFolder());
    f = std::make_unique<TfrmInput>(w.Book(), *postal, &w);
    TfrmInput::Hooks hooks;
    hooks.refreshList = [&w] { w.RefreshList(); };
    f->SetHooks(std::move(hooks));
    return *f;
}

void OpenOn(TfrmInput& f, int row) {
    f.ShowForm(row, 0);
    f.show();
    QApplication::processEvents();
}

void BM_EntryOpenRecord(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    TfrmInput& f = Form(static_cast<int>(state.range(0)));
    int row = 0;
    for (auto _ : state) {
        OpenOn(f, row);
        state.PauseTiming();
        f.hide();
        row = (row + 7919) % w.Rec().Count();
        state.ResumeTiming();
    }
}

// 登録 on a changed record: the save, the form closing and the main list refreshed.
void BM_EntrySaveAndRefresh(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    TfrmInput& f = Form(static_cast<int>(state.range(0)));
    w.cmd_KanaAll->click();  // the whole list, as its peer shows
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenOn(f, w.Rec().Count() / 2);
        f.txt_Bikou2->setText(QString::number(++round));
        state.ResumeTiming();
        f.cmd_Input->click();
        Paint(w);
    }
    state.counters["rows"] = w.Rec().Count();
}

// Every fifth contact carries the category renamed: 20,000 of 100,000.
void BM_RenameCategory(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    CMyDB& table = w.Table();
    const std::string& field = FieldName(BookField::kMajor);
    std::string from = Sjis(u8"特選"), to = Sjis(u8"特選２");
    const int index = table.FieldIndex(field);
    for (int r = 0; r < table.RecordCount(); r += 5) {
        table.ReadRecord(r);
        table.SetValue(index, from);
        table.WriteRecord();
    }
    int changed = 0;
    for (auto _ : state) {
        changed = CMyCategoryList::Rename(table, field, from, to);
        std::swap(from, to);
    }
    state.counters["contacts"] = changed;
}

// The peer: Qt's model/view over a plain vector of the same rows, as a developer would write
// it without the record store. Each action filters the vector into a list of row numbers and
// sorts that list by reading and name with ICU collation keys made once when the rows were
// loaded, then resets the model and paints, like the window.
struct PeerRow {
    char sender = '0';
    std::string major, name, kana, zip, address1, address2, phone;
    std::string kanaKey, nameKey;
    std::vector<std::string> all;  // the 24 values, for the entry form's peer
};

class PeerModel : public QAbstractTableModel {
  public:
    std::vector<PeerRow> rows;
    std::vector<uint32_t> view;
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(view.size()) + 1;
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        if (static_cast<size_t>(index.row()) >= view.size()) return {};
        const PeerRow& r = rows[view[static_cast<size_t>(index.row())]];
        const std::string* cells[] = {&r.name, &r.name,     &r.kana,    &r.phone,
                                      &r.zip,  &r.address1, &r.address2};
        return ToQString(*cells[index.column()]);
    }
    void Show(const std::function<bool(const PeerRow&)>& keep) {
        beginResetModel();
        view.clear();
        for (uint32_t i = 0; i < rows.size(); ++i)
            if (keep(rows[i])) view.push_back(i);
        std::sort(view.begin(), view.end(), [this](uint32_t a, uint32_t b) {
            const PeerRow& x = rows[a];
            const PeerRow& y = rows[b];
            if (const int d = x.kanaKey.compare(y.kanaKey)) return d < 0;
            return x.nameKey < y.nameKey;
        });
        endResetModel();
    }
};

struct Peer {
    PeerModel model;
    QTableView table;
    std::vector<std::string> majors;
    std::string bounds[11];
};
std::map<int, std::unique_ptr<Peer>> g_peers;

Peer& PeerOf(int n) {
    auto& p = g_peers[n];
    if (p) return *p;
    p = std::make_unique<Peer>();
    const auto key = [](const std::string& s) {
        std::string k;
        AppendSortKey(k, s.data(), s.size(), true);
        return k;
    };
    for (auto& row : GenerateBook(n)) {
        PeerRow r;
        r.all = row;
        r.sender = row[0].empty() ? '0' : row[0][0];
        r.name = std::move(row[2]);
        r.kana = std::move(row[3]);
        r.zip = std::move(row[7]);
        r.address1 = std::move(row[9]);
        r.address2 = std::move(row[10]);
        r.phone = std::move(row[11]);
        r.major = std::move(row[16]);
        r.kanaKey = key(r.kana);
        r.nameKey = key(r.name);
        p->model.rows.push_back(std::move(r));
    }
    for (const char8_t* m : {u8"友人", u8"親戚", u8"会社", u8"取引先", u8"学校"})
        p->majors.push_back(Sjis(m));
    const char8_t* bounds[] = {u8"ｱ", u8"ｶ", u8"ｻ", u8"ﾀ", u8"ﾅ", u8"ﾊ",
                               u8"ﾏ", u8"ﾔ", u8"ﾗ", u8"ﾜ", u8"ﾝ"};
    for (int i = 0; i < 11; ++i) p->bounds[i] = key(Sjis(bounds[i]));
    p->table.setModel(&p->model);
    p->table.resize(1200, 600);
    p->table.show();
    QApplication::processEvents();
    return *p;
}

void BM_PeerAllRecipients(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        p.model.Show([](const PeerRow& r) { return r.sender == '0'; });
        p.table.viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(p.model.view.size());
}

void BM_PeerCategoryTab(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    size_t tab = 0;
    for (auto _ : state) {
        const std::string& major = p.majors[tab];
        p.model.Show([&](const PeerRow& r) { return r.sender == '0' && r.major == major; });
        tab = (tab + 1) % p.majors.size();
        p.table.viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(p.model.view.size());
}

void BM_PeerKanaButton(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    int k = 0;
    for (auto _ : state) {
        const std::string& lo = p.bounds[k];
        const std::string& hi = p.bounds[k + 1];
        const bool last = k == 9;
        p.model.Show([&](const PeerRow& r) {
            return r.sender == '0' && r.kanaKey >= lo && (last ? r.kanaKey <= hi : r.kanaKey < hi);
        });
        k = (k + 1) % 10;
        p.table.viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(p.model.view.size());
}

// Whether Shift-JIS text holds needle starting at one of its characters (never inside one).
bool SjisContains(const std::string& text, const std::string& needle) {
    if (needle.size() > text.size()) return false;
    for (size_t i = 0; i + needle.size() <= text.size();) {
        if (text.compare(i, needle.size(), needle) == 0) return true;
        const auto lead = static_cast<unsigned char>(text[i]);
        i += (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    }
    return false;
}

// 抽出 of the peer: the recipients whose name begins with the text, and those with the text in
// any of their 24 values, as the window's two extractions.
void BM_PeerExtractName(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    const std::string text = Sjis(u8"佐藤");
    for (auto _ : state) {
        p.model.Show([&](const PeerRow& r) { return r.sender == '0' && r.name.starts_with(text); });
        p.table.viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(p.model.view.size());
}

void BM_PeerExtractAllFields(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    const std::string text = Sjis(u8"山");
    for (auto _ : state) {
        p.model.Show([&](const PeerRow& r) {
            if (r.sender != '0') return false;
            for (const std::string& value : r.all)
                if (SjisContains(value, text)) return true;
            return false;
        });
        p.table.viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(p.model.view.size());
}

// The entry form's peer: the same 24 values of a row in line edits bound to the vector through
// Qt's QDataWidgetMapper, opened on a row, and saved back with the list shown again, as the
// form's 登録 returns to the refreshed list.
class PeerFormModel : public QAbstractTableModel {
  public:
    explicit PeerFormModel(Peer& peer) : peer_(peer) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(peer_.model.rows.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 24; }
    QVariant data(const QModelIndex& index, int role) const override {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid()) return {};
        return ToQString(Row(index).all[static_cast<size_t>(index.column())]);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) return false;
        PeerRow& r = Row(index);
        std::string& cell = r.all[static_cast<size_t>(index.column())];
        std::string text;
        if (!FromQString(value.toString(), text)) return false;
        if (text == cell) return true;
        cell = text;
        // Of the sorted fields the keys are made again, as the list sorts by them.
        if (index.column() == 2) {
            r.name = text;
            r.nameKey.clear();
            AppendSortKey(r.nameKey, r.name.data(), r.name.size(), true);
        } else if (index.column() == 3) {
            r.kana = text;
            r.kanaKey.clear();
            AppendSortKey(r.kanaKey, r.kana.data(), r.kana.size(), true);
        }
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    }

  private:
    PeerRow& Row(const QModelIndex& index) const {
        return peer_.model.rows[static_cast<size_t>(index.row())];
    }
    Peer& peer_;
};

struct PeerForm {
    explicit PeerForm(Peer& peer) : model(peer) {
        auto* layout = new QFormLayout(&widget);
        mapper.setModel(&model);
        mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
        for (int c = 0; c < 24; ++c) {
            auto* edit = new QLineEdit;
            layout->addRow(QString::number(c), edit);
            mapper.addMapping(edit, c);
            edits.push_back(edit);
        }
    }
    PeerFormModel model;
    QDataWidgetMapper mapper;
    QWidget widget;
    std::vector<QLineEdit*> edits;
};
std::map<int, std::unique_ptr<PeerForm>> g_peerForms;

PeerForm& PeerFormOf(int n) {
    auto& f = g_peerForms[n];
    if (!f) f = std::make_unique<PeerForm>(PeerOf(n));
    return *f;
}

void PeerOpenOn(PeerForm& f, int row) {
    f.mapper.setCurrentIndex(row);
    f.widget.show();
    QApplication::processEvents();
}

void BM_PeerEntryOpenRecord(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    PeerForm& f = PeerFormOf(static_cast<int>(state.range(0)));
    int row = 0;
    const int count = static_cast<int>(p.model.rows.size());
    for (auto _ : state) {
        PeerOpenOn(f, row);
        state.PauseTiming();
        f.widget.hide();
        row = (row + 7919) % count;
        state.ResumeTiming();
    }
}

void BM_PeerEntrySaveAndRefresh(benchmark::State& state) {
    Peer& p = PeerOf(static_cast<int>(state.range(0)));
    PeerForm& f = PeerFormOf(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PeerOpenOn(f, static_cast<int>(p.model.rows.size()) / 2);
        f.edits[20]->setText(QString::number(++round));  // 備考２
        state.ResumeTiming();
        f.mapper.submit();
        f.widget.hide();
        p.model.Show([](const PeerRow& r) { return r.sender == '0'; });
        p.table.viewport()->repaint();
    }
    state.counters["rows"] = static_cast<double>(p.model.view.size());
}

// Opening the preview from the window (プレビュー, the layout chosen): the run's contacts
// filtered and sorted over the whole book as the list shows them, the layout loaded and the
// first page drawn and painted. The layouts are the program's own, beside the benchmark.
void BM_OpenPreview(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    CMyGlobal global(std::string(NORVELA_BIN_DIR) + "/");
    global.ReadSettings(true);
    CMyPrintContext printing(global, &w.Table(), ShowRequest, AskThroughMessages);
    CPrn& prn = printing.Renderer();
    const std::string layout = Sjis(u8"年賀状");
    int records = 0;
    for (auto _ : state) {
        if (!prn.PrepareRun(layout, 1, w.PrintCondition(), w.SortText())) {
            state.SkipWithError("no preview");
            break;
        }
        auto window = std::make_unique<TfrmPreview>(printing, layout);
        window->resize(800, 1000);
        window->show();
        QApplication::processEvents();
        window->repaint();
        records = prn.Records.Count();
        state.PauseTiming();
        window->close();
        window.reset();
        // Back to the list as the user left it: its filter marks the records it shows again,
        // so every opening re-marks the run's records as the first one does. The list's paint
        // after the preview has gone is no part of the next opening.
        w.RefreshList();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cards"] = records;
}

// Start-up over the book on disk: the window made as the program makes it (settings, the
// book loaded, the first list with its sort order made), shown and painted; then its close,
// reported as a counter. The peer reads the same file into fresh memory and shows Qt's table
// view over the rows already sorted, the least any program showing that list must do.
std::string BookPathOf(int n) {
    Window(n);
    return g_books[n];
}

// The month of the last safety copies, as the window's close writes it: 0 makes the next
// start the first of a month, which copies the book beside the start.
void SetCopiedMonth(int n, int ym) {
    CMyGlobal global(g_root + "/" + std::to_string(n) + "/prog/");
    global.ReadSettings(true);
    global.SetBackYm(ym);
    global.WriteSettings();
}

void StartUp(benchmark::State& state, bool firstOfMonth) {
    const int n = static_cast<int>(state.range(0));
    Window(n);  // writes the book once
    const std::string home = g_root + "/" + std::to_string(n);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    const LocalDateTime now = Now();
    double closeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetCopiedMonth(n, firstOfMonth ? 0 : now.year * 100 + now.month);
        state.ResumeTiming();
        auto w = std::make_unique<TfrmMain>(home + "/prog/");
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        Paint(*w);
        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        w->close();
        w.reset();
        closeMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.ResumeTiming();
    }
    state.counters["close_ms"] = closeMs / static_cast<double>(state.iterations());
}

// Every start but the first of a month.
void BM_StartUp(benchmark::State& state) {
    StartUp(state, false);
}

// The first start of a month: the same, while the book's safety copies are made beside it;
// a close straight after waits for what is left of them.
void BM_StartUpFirstOfMonth(benchmark::State& state) {
    StartUp(state, true);
}

// makeKeys: the peer also makes the collation keys of every row and sorts the list, as a
// program must the first time it shows a book in reading order; without it the figure is the
// floor, the rows' order already known.
void PeerStartUp(benchmark::State& state, bool makeKeys) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = BookPathOf(n);
    Peer& p = PeerOf(n);
    p.model.Show([](const PeerRow& r) { return r.sender == '0'; });
    for (auto _ : state) {
        // The program's own file layer: the path is Shift-JIS, the file system's name UTF-8.
        std::unique_ptr<IFile> f = Fs().OpenRead(path);
        if (!f) {
            state.SkipWithError("book not readable");
            break;
        }
        std::vector<char> bytes(static_cast<size_t>(f->Size()));
        const int64_t got = f->Read(bytes.data(), bytes.size());
        f->Close();
        benchmark::DoNotOptimize(got);
        if (makeKeys) {
            for (PeerRow& r : p.model.rows) {
                r.kanaKey.clear();
                AppendSortKey(r.kanaKey, r.kana.data(), r.kana.size(), true);
                r.nameKey.clear();
                AppendSortKey(r.nameKey, r.name.data(), r.name.size(), true);
            }
            p.model.Show([](const PeerRow& r) { return r.sender == '0'; });
        }
        QTableView table;
        table.setModel(&p.model);
        table.resize(1200, 800);
        table.show();
        QApplication::processEvents();
        table.viewport()->repaint();
    }
}

void BM_PeerStartUp(benchmark::State& state) {
    PeerStartUp(state, false);
}

void BM_PeerStartUpMakingKeys(benchmark::State& state) {
    PeerStartUp(state, true);
}

#define SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_AllRecipients)->SIZES;
BENCHMARK(BM_PeerAllRecipients)->SIZES;
BENCHMARK(BM_RefreshListOnly)->SIZES;
BENCHMARK(BM_PaintOnly)->SIZES;
BENCHMARK(BM_CategoryTab)->SIZES;
BENCHMARK(BM_PeerCategoryTab)->SIZES;
BENCHMARK(BM_KanaButton)->SIZES;
BENCHMARK(BM_PeerKanaButton)->SIZES;
BENCHMARK(BM_ExtractName)->SIZES;
BENCHMARK(BM_PeerExtractName)->SIZES;
BENCHMARK(BM_ExtractAllFields)->SIZES;
BENCHMARK(BM_PeerExtractAllFields)->SIZES;
BENCHMARK(BM_EntryOpenRecord)->SIZES;
BENCHMARK(BM_PeerEntryOpenRecord)->SIZES;
BENCHMARK(BM_EntrySaveAndRefresh)->SIZES;
BENCHMARK(BM_PeerEntrySaveAndRefresh)->SIZES;
BENCHMARK(BM_RenameCategory)->SIZES;
BENCHMARK(BM_OpenPreview)->SIZES;
BENCHMARK(BM_StartUp)->SIZES;
BENCHMARK(BM_StartUpFirstOfMonth)->SIZES;
BENCHMARK(BM_PeerStartUp)->SIZES;
BENCHMARK(BM_PeerStartUpMakingKeys)->SIZES;

// One line per action and size: the window's time, its peer's and their ratio (below 1:
// faster than the peer), and the limit a user's wait is held to; with repetitions, of the
// medians.
void PrintSummary(const MedianReporter& reporter) {
    const struct {
        const char* label;
        const char* bench;
        const char* counter;  // the figure is this counter of bench, not its time
        const char* peer;
        double limitMs;
    } rows[] = {
        {"[宛先(全て)]", "BM_AllRecipients", nullptr, "BM_PeerAllRecipients", 100},
        {"a category tab", "BM_CategoryTab", nullptr, "BM_PeerCategoryTab", 100},
        {"a kana row button", "BM_KanaButton", nullptr, "BM_PeerKanaButton", 100},
        {"抽出, 名前 先頭一致", "BM_ExtractName", nullptr, "BM_PeerExtractName", 100},
        {"抽出, every field", "BM_ExtractAllFields", nullptr, "BM_PeerExtractAllFields", 100},
        {"entry form, open on a record", "BM_EntryOpenRecord", nullptr, "BM_PeerEntryOpenRecord",
         100},
        {"entry form, 登録 and the list", "BM_EntrySaveAndRefresh", nullptr,
         "BM_PeerEntrySaveAndRefresh", 100},
        {"opening the preview", "BM_OpenPreview", nullptr, nullptr, 100},
        {"start-up, peer's order known", "BM_StartUp", nullptr, "BM_PeerStartUp", 500},
        {"start-up, peer makes its keys", "BM_StartUp", nullptr, "BM_PeerStartUpMakingKeys", 500},
        {"start-up, first of a month", "BM_StartUpFirstOfMonth", nullptr, "BM_PeerStartUp", 500},
        {"close, book unchanged", "BM_StartUp", "close_ms", nullptr, 300},
    };
    std::printf("\n%-34s %9s %11s %11s %7s %9s  %s\n", "work", "contacts", "norvela ms", "peer ms",
                "ratio", "limit ms", "within");
    for (const auto& row : rows) {
        for (const int n : {10000, 100000, 1000000}) {
            const std::string size = "/" + std::to_string(n);
            const double ms = row.counter ? reporter.Counter(row.bench + size, row.counter)
                                          : reporter.Ms(row.bench + size);
            if (ms <= 0) continue;
            const double peer = row.peer ? reporter.Ms(row.peer + size) : 0;
            char peerText[32] = "-", ratioText[32] = "-";
            if (peer > 0) {
                std::snprintf(peerText, sizeof peerText, "%.2f", peer);
                std::snprintf(ratioText, sizeof ratioText, "%.2f", ms / peer);
            }
            // The labels are UTF-8: pad by characters, not bytes.
            const std::string label = row.label;
            const int chars = static_cast<int>(std::count_if(
                label.begin(), label.end(), [](char c) { return (c & 0xC0) != 0x80; }));
            const int wide = static_cast<int>(std::count_if(label.begin(), label.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xF0) == 0xE0;
            }));
            const int pad = std::max(0, 34 - chars - wide);
            std::printf("%s%*s %9d %11.2f %11s %7s %9.0f  %s\n", row.label, pad, "", n, ms,
                        peerText, ratioText, row.limitMs, ms < row.limitMs ? "yes" : "NO");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const ScratchFolder scratch("norvela-bench-mainwin");
    if (!scratch.Made()) return 1;
    g_root = scratch.Path();
    QApplication app(argc, argv);
    QFont font(QStringLiteral("IPAPGothic"));  // the program's own face, as at start-up
    font.setPixelSize(12);
    app.setFont(font);
    StderrMessageService messages;
    SetMessageService(&messages);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    benchmark::Shutdown();
    g_forms.clear();
    g_windows.clear();
    g_peerForms.clear();
    g_peers.clear();
    SetMessageService(nullptr);
    return 0;
}
