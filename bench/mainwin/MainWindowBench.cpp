// TfrmMain::RefreshList end to end over generated books of 10,000 and 100,000 contacts: the
// view condition, the record set's filter and sort, the model reset and one paint of the grid,
// for the actions a user takes (a tab, a kana button, a detail extraction, all records).
// The entry form over the same books: opening it on a record, saving a changed record and
// returning to the refreshed list, and renaming a category carried by a fifth of the book.
// The window runs on the offscreen platform, so the figure carries no X server.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include "CMyPostal.h"
#include "CMyTabRows.h"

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
        db.Save(global.Path().UserFile("kiv.ndb"));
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
    f = std::make_unique<TfrmInput>(w.Global(), *postal, w.Rec(), &w);
    TfrmInput::Hooks hooks;
    hooks.refreshList = [&w] { w.RefreshList(); };
    f->SetHooks(std::move(hooks));
    return *f;
}

void OpenOn(TfrmMain& w, TfrmInput& f, int row) {
    w.Global().EditIndex = row;
    w.Global().EditTab = 0;
    f.ShowForm();
    f.show();
    QApplication::processEvents();
}

void BM_EntryOpenRecord(benchmark::State& state) {
    TfrmMain& w = Window(static_cast<int>(state.range(0)));
    TfrmInput& f = Form(static_cast<int>(state.range(0)));
    int row = 0;
    for (auto _ : state) {
        OpenOn(w, f, row);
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
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenOn(w, f, w.Rec().Count() / 2);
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
    const std::string field = Sjis(u8"大分類");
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

#define SIZES Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_AllRecipients)->SIZES;
BENCHMARK(BM_RefreshListOnly)->SIZES;
BENCHMARK(BM_PaintOnly)->SIZES;
BENCHMARK(BM_CategoryTab)->SIZES;
BENCHMARK(BM_KanaButton)->SIZES;
BENCHMARK(BM_ExtractName)->SIZES;
BENCHMARK(BM_ExtractAllFields)->SIZES;
BENCHMARK(BM_EntryOpenRecord)->SIZES;
BENCHMARK(BM_EntrySaveAndRefresh)->SIZES;
BENCHMARK(BM_RenameCategory)->SIZES;

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char tmpl[] = "/tmp/norvela-bench-mainwin-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    g_root = tmpl;
    QApplication app(argc, argv);
    QFont font(QStringLiteral("IPAPGothic"));  // the program's own face, as at start-up
    font.setPixelSize(12);
    app.setFont(font);
    StderrMessageService messages;
    SetMessageService(&messages);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_forms.clear();
    g_windows.clear();
    SetMessageService(nullptr);
    std::filesystem::remove_all(g_root);
    return 0;
}
