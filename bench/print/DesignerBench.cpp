// Dragging an item in the layout designer: 200 mouse moves over the New Year card, each with
// the page repainted at once, at device pixel ratio 1 and (in a second run of this program
// with QT_SCALE_FACTOR=2) 2. The figure is the time of one move, repaint included; the peer is
// one full redraw of the page (what every other change costs), measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyPrintContext.h"
#include "MedianReporter.h"
#include "ScratchFolder.h"
#include "TfrmPreSet.h"

namespace {

struct Designer {
    std::unique_ptr<CMyGlobal> global;
    CMyDB db;
    std::unique_ptr<CMyPrintContext> printing;
    std::unique_ptr<TfrmPreSet> window;
};
Designer* g_designer = nullptr;
std::string g_root;

Designer& Open() {
    if (g_designer) return *g_designer;
    const std::string& root = g_root;
    std::filesystem::create_directories(root + "/prog");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    g_designer = new Designer;
    g_designer->global = std::make_unique<CMyGlobal>(root + "/prog/");
    g_designer->global->ReadSettings(true);
    g_designer->printing = std::make_unique<CMyPrintContext>(*g_designer->global, &g_designer->db,
                                                             ShowRequest, AskThroughMessages);
    g_designer->window = std::make_unique<TfrmPreSet>(*g_designer->printing);
    g_designer->window->SetLayoutIndex(0);
    g_designer->window->SetLayoutKind(1);
    g_designer->window->Open();
    g_designer->window->resize(900, 700);
    g_designer->window->show();
    QApplication::processEvents();
    return *g_designer;
}

void BM_DragMove(benchmark::State& state) {
    Designer& d = Open();
    TfrmPreSet& w = *d.window;
    w.lst_Koumoku->setCurrentRow(1);
    const PreSetFrame f = w.Designer().FrameOf(1);
    const QPoint from((f.left + f.right) / 2, (f.top + f.bottom) / 2);
    QWidget* page = w.Page();
    for (auto _ : state) {
        w.PageMouseDown(Qt::LeftButton, from);
        for (int i = 0; i < 200; ++i) {
            w.PageMouseMove(from + QPoint(i % 40, i / 5), true);
            page->repaint();
        }
        state.PauseTiming();
        w.PageMouseUp(from);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // items_per_second is moves a second; one move takes its inverse.
    state.SetLabel("dpr " + std::to_string(page->devicePixelRatioF()));
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    Designer& d = Open();
    TfrmPreSet& w = *d.window;
    for (auto _ : state) {
        w.PageKey(Qt::Key_Right, false);
        w.Page()->repaint();
    }
    state.SetLabel("dpr " + std::to_string(w.Page()->devicePixelRatioF()));
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = std::getenv("NORVELA_BENCH_DPR2") != nullptr;
    // The arguments as given, before the benchmark library takes its own out of them, so that
    // the second run measures the same thing.
    std::vector<std::string> given(argv, argv + argc);
    const ScratchFolder scratch("norvela-bench-designer");
    if (!scratch.Made()) return 1;
    g_root = scratch.Path();
    int status = 0;
    {
        QApplication app(argc, argv);
        benchmark::Initialize(&argc, argv);
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double move = reporter.Ms("BM_DragMove") / 200;
        const double redraw = reporter.Ms("BM_FullRedraw");
        if (move > 0 && redraw > 0)
            std::printf(
                "\none move of a drag at dpr %s: %.3f ms, a full redraw %.3f ms, ratio %.2f\n",
                child ? "2" : "1", move, redraw, move / redraw);
        benchmark::Shutdown();
        if (g_designer) {
            g_designer->window.reset();
            delete g_designer;
        }
    }
    if (!child) {
        // The same at device pixel ratio 2, in a fresh process with the same arguments.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("NORVELA_BENCH_DPR2", "1", 1);
            setenv("QT_SCALE_FACTOR", "2", 1);
            std::vector<char*> args;
            for (std::string& a : given) args.push_back(a.data());
            args.push_back(nullptr);
            execv("/proc/self/exe", args.data());
            _exit(127);
        }
        int wstatus = 0;
        status = pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) &&
                         WEXITSTATUS(wstatus) == 0
                     ? 0
                     : 1;
    }
    return status;
}
