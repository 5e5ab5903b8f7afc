// Opening the entry form on a contact of a book of 100,000 whose every contact carries 30 years
// of New Year record (1998 to 2027, so the grid has thirty rows to fill and the record a full
// text to read), against the same form opened on the same contacts of the same book without
// the record field: the difference is what the record's grid costs. Each form belongs to a
// main window over its book, made as the program makes it. Prints Google Benchmark's table,
// then the pair with its ratio (record / plain); with --benchmark_repetitions the ratio is of
// the medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "AddressBookFields.h"
#include "BookGenerator.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyNewYearRecord.h"
#include "CMyPostal.h"
#include "MedianReporter.h"
#include "Messages.h"
#include "ScratchFolder.h"
#include "TfrmInput.h"
#include "TfrmMain.h"

namespace {

constexpr int kContacts = 100000;

std::string g_root;

struct Opened {
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<CMyPostal> postal;
    std::unique_ptr<TfrmInput> form;
};
std::map<bool, Opened> g_opened;  // by: the book carries the record

void AddRecords(CMyDB& db) {
    EnsureBookField(db, BookField::kNewYearRecord);
    const int field = db.FieldIndex(FieldName(BookField::kNewYearRecord));
    std::mt19937 rng(2027);
    for (int r = 0; r < db.RecordCount(); ++r) {
        CMyNewYearRecord value;
        for (int year = 1998; year <= 2027; ++year) {
            const unsigned roll = rng() % 20;
            value.Set(year, roll < 12 ? 3u : roll < 15 ? 1u : roll < 18 ? 2u : 4u | 8u, true);
        }
        db.ReadRecord(r);
        db.SetValue(field, value.Text());
        db.WriteRecord();
    }
}

Opened& Open(bool withRecord) {
    Opened& o = g_opened[withRecord];
    if (o.form) return o;
    const std::string home = g_root + (withRecord ? "/record" : "/plain");
    std::filesystem::create_directories(home + "/prog");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    {
        CMyGlobal global(home + "/prog/");
        global.ReadSettings(true);
        CMyDB db;
        FillTable(db, GenerateBook(kContacts));
        if (withRecord) AddRecords(db);
        db.Save(global.Path().UserFile("kiv.ndb"));
    }
    o.window = std::make_unique<TfrmMain>(home + "/prog/");
    o.window->resize(1200, 800);
    o.window->show();
    QApplication::processEvents();
    o.postal = std::make_unique<CMyPostal>(o.window->Global().Path().DataFolder(),
                                           o.window->Global().Path().ProgramFolder());
    o.form = std::make_unique<TfrmInput>(o.window->Book(), *o.postal, o.window.get());
    TfrmInput::Hooks hooks;
    TfrmMain* w = o.window.get();
    hooks.refreshList = [w] { w->RefreshList(); };
    o.form->SetHooks(std::move(hooks));
    return o;
}

void Run(benchmark::State& state, bool withRecord) {
    Opened& o = Open(withRecord);
    int row = 0;
    for (auto _ : state) {
        o.form->ShowForm(row, 0);
        o.form->show();
        QApplication::processEvents();
        state.PauseTiming();
        o.form->hide();
        row = (row + 7919) % o.window->Rec().Count();
        state.ResumeTiming();
    }
}

void BM_EntryOpenWithRecord(benchmark::State& s) {
    Run(s, true);
}
void BM_EntryOpenPlain(benchmark::State& s) {
    Run(s, false);
}

}  // namespace

BENCHMARK(BM_EntryOpenWithRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryOpenPlain)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const ScratchFolder scratch("norvela-bench-newyear-entry");
    if (!scratch.Made()) return 1;
    g_root = scratch.Path();
    QApplication app(argc, argv);
    QFont font(QStringLiteral("IPAPGothic"));  // the program's own face, as at start-up
    font.setPixelSize(12);
    app.setFont(font);
    static RecordingMessageService quiet;
    SetMessageService(&quiet);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double a = reporter.Ms("BM_EntryOpenWithRecord");
    const double b = reporter.Ms("BM_EntryOpenPlain");
    if (a > 0 && b > 0)
        std::printf("\n%-40s %10s %10s %7s\n%-40s %10.2f %10.2f %7.2f\n",
                    "entry form open (100,000 contacts)", "record ms", "plain ms", "ratio",
                    "30 years of record / no record field", a, b, a / b);
    benchmark::Shutdown();
    g_opened.clear();
    SetMessageService(nullptr);
    return 0;
}
