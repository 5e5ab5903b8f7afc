// Printing: a print run of 1,000 New Year cards into a PDF file (CPrn::Print, the run of
// norvela-cli print --pdf) against its peer, a plain QPdfWriter loop drawing the same texts in
// the same fonts on pages of the same size and resolution; the same pages drawn by the render
// job (norvela-cli render --pdf); and turning a page of the preview at 200 % (the page drawn again
// at that size and painted). Windows run on the offscreen platform. The process's allocator is
// set as the drawing commands set it, for every side alike.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BookGenerator.h"
#include "CMyDB.h"
#include "CMyFontFace.h"
#include "CMyGlobal.h"
#include "CMyPdfDocument.h"
#include "CMyPrint.h"
#include "CMyPrintContext.h"
#include "CMyPrintRun.h"
#include "CMyRenderJob.h"
#include "CPrn.h"
#include "MedianReporter.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "ScratchFolder.h"
#include "Sjis.h"
#include "TfrmPreview.h"

namespace {

std::string g_root;
CMyDB g_db;

// 1,000 marked recipients and one marked sender.
void MakeBook() {
    std::vector<std::vector<std::string>> rows = GenerateBook(1001);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i][0] = i == 0 ? "1" : "0";  // 宛名区分
        rows[i][1] = "1";                 // 印字区分
    }
    FillTable(g_db, rows);
}

constexpr int kDpi = 1200;
double g_printKB = 0, g_peerKB = 0;

// One text of a card as the peer draws it: at the item's reference point, in its face and size.
struct PeerText {
    QFont font;
    QPointF at;
    QString text;
};
std::vector<std::vector<PeerText>> g_cards;

// Bytes a page without the embedded fonts (each font program is written once per document, so
// it says nothing about a page): the file less every stream that is a font program. A stream's
// length is written in its dictionary or, as Qt writes it, as an object of its own.
double KBPerPage(const std::string& path, int pages) {
    QFile file(ToQString(path));
    if (!file.open(QIODevice::ReadOnly) || pages <= 0) return 0;
    const QByteArray pdf = file.readAll();
    const QString text = QString::fromLatin1(pdf);
    static const QRegularExpression fontDictionary(QStringLiteral(R"(<<[^>]*/Length1[^>]*>>)"));
    static const QRegularExpression length(QStringLiteral(R"(/Length (\d+)( 0 R)?\s)"));
    qint64 fonts = 0;
    for (auto d = fontDictionary.globalMatch(text); d.hasNext();) {
        const QRegularExpressionMatch l = length.match(d.next().captured(0));
        if (!l.hasMatch()) continue;
        if (l.captured(2).isEmpty()) {
            fonts += l.captured(1).toLongLong();
            continue;
        }
        const QRegularExpression object(QStringLiteral("\n") + l.captured(1) +
                                        QStringLiteral(R"( 0 obj\s+(\d+))"));
        fonts += object.match(text).captured(1).toLongLong();
    }
    return static_cast<double>(pdf.size() - fonts) / 1024.0 / pages;
}

void CollectCards(CPrn& prn, const PrintLayout& layout) {
    g_cards.clear();
    const double scale = kDpi / 2540.0;
    std::string text;
    for (prn.Records.GoTo(0); prn.Records.Eof() == 0; prn.Records.Next()) {
        std::vector<PeerText> card;
        for (int i = 0; i < kLayoutItemCount; ++i) {
            const LayoutItem& item = layout.Items[i];
            if (item.Enabled != 1 || !prn.ItemText(i, text) || text.empty()) continue;
            const CMyObjFont& f = item.Font;
            QFont font = CMyFontFace::MakeFont(f.LogFont, 100);
            font.setPixelSize(static_cast<int>(CMyFontFace::EmSize(f.LogFont, f.FontSize) * scale));
            const double left = f.Vertical == 1 ? f.Left - 2.0 * f.Width : f.Left;
            card.push_back(
                {font, QPointF(left * scale, (f.Top + f.Height) * scale), ToQString(text)});
        }
        g_cards.push_back(std::move(card));
    }
}

// The peer: the texts of every card, each drawn at its point in its font, a page a card.
void DrawPeer(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(100, 148), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kDpi);
    QPainter painter(&writer);
    for (size_t c = 0; c < g_cards.size(); ++c) {
        if (c > 0) writer.newPage();
        for (const PeerText& t : g_cards[c]) {
            painter.setFont(t.font);
            painter.drawText(t.at, t.text);
        }
    }
    painter.end();
}

void PlainPdfWriter(benchmark::State& state) {
    const QString path = ToQString(g_root + "/peer.pdf");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        DrawPeer(path);
    }
    state.counters["pages"] = static_cast<double>(g_cards.size());
    g_peerKB = KBPerPage(g_root + "/peer.pdf", static_cast<int>(g_cards.size()));
    state.counters["KB/page"] = g_peerKB;
}

// The run of norvela-cli print --pdf of the 年賀状 layout into print.pdf.
struct PrintPdfRun {
    PrintLayout layout;
    CMyPrint print;
    CPrn prn{&layout};
    CMyPrintRun run{prn, print, ShowRequest};
    PrintPdfRun() {
        SetBuiltInLayout(layout, 2);
        SetDrawInFrame(layout, 1);
        print.SetLayout(&layout);
        print.SetPrintKind(2);
        print.SetPrinterOverride(CMyPrinterSettings::PdfFile(g_root + "/print.pdf", 100, 148));
        prn.SetFolders(g_root + "/user", NORVELA_BIN_DIR);
        prn.SetTable(&g_db);
    }
    bool Print() {
        return run.Print(nullptr, Sjis(u8"年賀状"), 1, CMyRenderJob::DefaultCondition(),
                         CMyRenderJob::DefaultSortKeys()) == CMyPrintRun::kPrinted;
    }
};

// replacing: the file is there already (print --yes over an earlier file), which the run keeps
// whole until the new one has reached the disk; otherwise a new file, like the peer's.
void RunPrintPdf(benchmark::State& state, bool replacing) {
    PrintPdfRun r;
    for (auto _ : state) {
        if (!replacing) {
            state.PauseTiming();
            std::filesystem::remove(g_root + "/print.pdf");  // as for render
            state.ResumeTiming();
        }
        if (!r.Print()) state.SkipWithError("print failed");
    }
    state.counters["pages"] = r.run.PagesPrinted();
    const double kb = KBPerPage(g_root + "/print.pdf", r.run.PagesPrinted());
    state.counters["KB/page"] = kb;
    if (replacing) return;
    g_printKB = kb;
    CollectCards(r.prn, r.layout);  // the peer's texts: what this run printed
}

void PrintPdf(benchmark::State& state) {
    RunPrintPdf(state, false);
}

void PrintPdfOverAFile(benchmark::State& state) {
    RunPrintPdf(state, true);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty()           ? 0
           : v.size() % 2 == 1 ? v[v.size() / 2]
                               : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double g_inTurnRatio = 0;

// The run and the peer in turn, each timed on its own, so that a change in the machine's load
// while the benchmark runs weighs on both alike: the ratio of the two series' medians. The
// time of an iteration is the pair's.
void PrintPdfInTurnWithThePeer(benchmark::State& state) {
    PrintPdfRun r;
    if (g_cards.empty()) {  // run alone: the peer's texts are those of a first run
        r.Print();
        CollectCards(r.prn, r.layout);
    }
    const QString peer = ToQString(g_root + "/peer.pdf");
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        std::filesystem::remove(g_root + "/print.pdf");
        QFile::remove(peer);
        const auto t0 = std::chrono::steady_clock::now();
        if (!r.Print()) state.SkipWithError("print failed");
        const auto t1 = std::chrono::steady_clock::now();
        DrawPeer(peer);
        const auto t2 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    g_inTurnRatio = Median(theirs) > 0 ? Median(ours) / Median(theirs) : 0;
    state.counters["ours ms"] = Median(ours);
    state.counters["peer ms"] = Median(theirs);
    state.counters["ratio"] = g_inTurnRatio;
}

void RenderPdf(benchmark::State& state) {
    RenderRequest request;
    request.userFolder = g_root + "/user";
    request.programFolder = NORVELA_BIN_DIR;
    request.layoutName = Sjis(u8"年賀状");
    request.condition = CMyRenderJob::DefaultCondition();
    request.sortKeys = CMyRenderJob::DefaultSortKeys();
    request.pdfPath = g_root + "/render.pdf";
    CMyRenderJob job;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(request.pdfPath);  // render asks before it replaces a file
        state.ResumeTiming();
        if (job.Run(g_db, request, ShowRequest, AskThroughMessages) != 0)
            state.SkipWithError("render failed");
    }
    state.counters["pages"] = job.Pages();
    state.counters["KB/page"] = KBPerPage(request.pdfPath, job.Pages());
}

void PreviewPageTurn200(benchmark::State& state) {
    CMyGlobal global(std::string(NORVELA_BIN_DIR) + "/");
    global.ReadSettings(true);
    CMyPrintContext printing(global, &g_db, ShowRequest, AskThroughMessages);
    CPrn& prn = printing.Renderer();
    if (!prn.PrepareRun(Sjis(u8"年賀状"), 1, CMyRenderJob::DefaultCondition(),
                        CMyRenderJob::DefaultSortKeys())) {
        state.SkipWithError("no preview");
        return;
    }
    TfrmPreview window(printing, Sjis(u8"年賀状"));
    window.resize(800, 1000);
    window.show();
    window.mnusSizeClick(200);
    QApplication::processEvents();
    for (auto _ : state) {
        if (prn.Records.Position() + 1 >= prn.Records.Count()) {
            state.PauseTiming();
            prn.Records.GoTo(0);
            state.ResumeTiming();
        }
        window.mnuNextClick();
        window.repaint();  // the paint the user waits for
    }
    state.counters["pixels"] = window.PageImage().width() * window.PageImage().height();
}

}  // namespace

BENCHMARK(PrintPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainPdfWriter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PrintPdfOverAFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PrintPdfInTurnWithThePeer)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();
BENCHMARK(RenderPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PreviewPageTurn200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const ScratchFolder scratch("norvela-bench-print");
    if (!scratch.Made()) return 1;
    g_root = scratch.Path();
    std::filesystem::create_directories(g_root + "/user");
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
        setenv(v, (g_root + "/home").c_str(), 1);
    // The allocator as the drawing commands set it, for both sides alike.
    CMyPdfDocument::KeepPageBuffers();
    QApplication app(argc, argv);
    static RecordingMessageService quiet;
    SetMessageService(&quiet);
    MakeBook();
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double p = reporter.Ms("PrintPdf/min_time:2.000");
    const double w = reporter.Ms("PlainPdfWriter/min_time:2.000");
    const double r = reporter.Ms("RenderPdf/min_time:2.000");
    const double o = reporter.Ms("PrintPdfOverAFile/min_time:2.000");
    if (p > 0 && w > 0 && g_peerKB > 0)
        std::printf(
            "\nprint --pdf of 1,000 cards against a plain QPdfWriter loop: time %.2f×, "
            "bytes a page %.2f×\n",
            p / w, g_printKB / g_peerKB);
    if (g_inTurnRatio > 0)
        std::printf("print --pdf and the loop in turn: time %.2f× (medians of each)\n",
                    g_inTurnRatio);
    if (o > 0 && w > 0)
        std::printf("print --pdf over an earlier file (synced before it replaces it): %.2f×\n",
                    o / w);
    if (p > 0 && r > 0)
        std::printf("print --pdf %.1f ms, render --pdf %.1f ms, ratio %.2f\n", p, r, p / r);
    SetMessageService(nullptr);
    return 0;
}
