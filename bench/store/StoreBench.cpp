// The record store against SQLite (in memory, the same 24 columns held as UTF-8, SQLite's own
// text form, ordered by ICU's "ja" collator registered as a SQLite collation and called
// directly on the UTF-8 bytes), over generated books of 10,000, 100,000 and 1,000,000 records.
// Prints Google Benchmark's table, then one line per operation with the ratio
// norvela / sqlite (below 1: faster than SQLite); with --benchmark_repetitions the ratios are
// of the medians. "SortRefresh" repeats a sort whose order the record set keeps, against SQLite
// walking an index on that order; it is shown beside "SortRefreshCold", the first sort after
// loading, which makes every key, against SQLite sorting without an index.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unicode/ucol.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BookGenerator.h"
#include "CMyDB.h"
#include "CMyRec.h"
#include "Collation.h"
#include "MedianReporter.h"
#include "Messages.h"
#include "Sjis.h"

extern char** environ;

namespace {

std::string TempPath(const char* name) {
    return "/tmp/norvela-bench-" + std::to_string(::getpid()) + "-" + name;
}

struct Fixture {
    explicit Fixture(int n) : rows(GenerateBook(n)) {
        FillTable(db, rows);
        ndbPath = TempPath(("book" + std::to_string(n) + ".ndb").c_str());
        db.Save(ndbPath);
        OpenSqlite();
    }
    ~Fixture() {
        sqlite3_close(sql);
        std::remove(ndbPath.c_str());
        std::remove(sqlPath.c_str());
    }

    static UCollator* Ja() {
        static UCollator* c = [] {
            UErrorCode status = U_ZERO_ERROR;
            UCollator* made = ucol_open("ja", &status);
            if (U_FAILURE(status)) return static_cast<UCollator*>(nullptr);
            // The attributes the program's own collator is set to, so that both sides ask
            // ICU for the same work.
            ucol_setAttribute(made, UCOL_NORMALIZATION_MODE, UCOL_OFF, &status);
            ucol_setAttribute(made, UCOL_STRENGTH, UCOL_TERTIARY, &status);
            return made;
        }();
        return c;
    }

    static int Collate(void*, int alen, const void* a, int blen, const void* b) {
        UErrorCode status = U_ZERO_ERROR;
        return ucol_strcollUTF8(Ja(), static_cast<const char*>(a), alen,
                                static_cast<const char*>(b), blen, &status);
    }

    static void Register(sqlite3* db) {
        sqlite3_create_collation(db, "JA", SQLITE_UTF8, nullptr, Collate);
    }

    void OpenSqlite() {
        sqlite3_open(":memory:", &sql);
        Register(sql);
        std::string create = "CREATE TABLE t(";
        for (int i = 0; i < 24; ++i) create += (i ? ",c" : "c") + std::to_string(i) + " TEXT";
        create += ")";
        sqlite3_exec(sql, create.c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(sql, "BEGIN", nullptr, nullptr, nullptr);
        std::string ins = "INSERT INTO t VALUES(";
        for (int i = 0; i < 24; ++i) ins += i ? ",?" : "?";
        ins += ")";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(sql, ins.c_str(), -1, &st, nullptr);
        for (const auto& row : rows) {
            for (int i = 0; i < 24; ++i) {
                const std::string text = ToUtf8(row[static_cast<size_t>(i)]);
                sqlite3_bind_text(st, i + 1, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(sql, "COMMIT", nullptr, nullptr, nullptr);
        sqlPath = TempPath(("book" + std::to_string(rows.size()) + ".sqlite").c_str());
        std::remove(sqlPath.c_str());
        Backup(sql, sqlPath, true);
    }

    // Copies between the in-memory table and a file: SQLite's own load and save.
    static void Backup(sqlite3* mem, const std::string& path, bool toFile) {
        sqlite3* file = nullptr;
        sqlite3_open(path.c_str(), &file);
        sqlite3* from = toFile ? mem : file;
        sqlite3* to = toFile ? file : mem;
        sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        sqlite3_close(file);
    }

    int Query(const std::string& q) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(sql, q.c_str(), static_cast<int>(q.size()), &st, nullptr);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
            ++n;
        }
        sqlite3_finalize(st);
        return n;
    }

    std::vector<std::vector<std::string>> rows;
    CMyDB db;
    std::string ndbPath;
    std::string sqlPath;
    sqlite3* sql = nullptr;
};

Fixture& Get(int n) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[n];
    if (!f) f = std::make_unique<Fixture>(n);
    return *f;
}

const std::string& KanaFilter() {
    static const std::string s = Sjis(u8"宛名区分='0'  and カナ>='ｱ' and カナ<'ｶ'");
    return s;
}

const std::string& SqlKanaFilter() {
    static const std::string s =
        "SELECT rowid FROM t WHERE c0='0' AND c3 >= 'ｱ' COLLATE JA "
        "AND c3 < 'ｶ' COLLATE JA";
    return s;
}

std::string SearchAll() {
    const auto fields = BookFields();
    std::string s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) s += " or ";
        s += fields[i].first + "='*" + Sjis(u8"山") + "*'";
    }
    return s;
}

std::string SqlSearchAll() {
    std::string s = "SELECT rowid FROM t WHERE ";
    for (int i = 0; i < 24; ++i) {
        if (i) s += " OR ";
        s += "instr(c" + std::to_string(i) + ",'山')>0";
    }
    return s;
}

void NorvelaLoad(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMyDB db;
        db.Load(f.ndbPath);
        benchmark::DoNotOptimize(db.RecordCount());
    }
}
// The floor of a load: the file read into fresh memory, nothing parsed.
bool ReadWholeFile(const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(size)]);
    benchmark::DoNotOptimize(std::fread(bytes.get(), 1, static_cast<size_t>(size), in));
    std::fclose(in);
    return true;
}
void ReadFileLoad(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!ReadWholeFile(f.ndbPath)) break;
    }
}
// The same into memory of 2 MiB pages, as the store reads a large book: the floor of the load
// as the store does it, for a comparison of like with like.
void ReadFileLargePagesLoad(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    constexpr size_t kLargePage = size_t{2} << 20;
    for (auto _ : state) {
        FILE* in = std::fopen(f.ndbPath.c_str(), "rb");
        if (!in) break;
        std::fseek(in, 0, SEEK_END);
        const auto size = static_cast<size_t>(std::ftell(in));
        std::fseek(in, 0, SEEK_SET);
        const size_t whole = (size + kLargePage) / kLargePage * kLargePage;
        char* bytes = static_cast<char*>(std::aligned_alloc(kLargePage, whole));
        if (!bytes) break;
        ::madvise(bytes, whole, MADV_HUGEPAGE);
        benchmark::DoNotOptimize(std::fread(bytes, 1, size, in));
        std::fclose(in);
        std::free(bytes);
    }
}
// The same two in a process of their own, as a start-up meets them: the first load of a
// process asks the kernel for fresh memory, which a load repeated in one process finds again.
// The child times its own work, so the figure carries no process start.
double TimedChild(const std::string& what, const std::string& path) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string self = "/proc/self/exe";
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(what.c_str()),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buf[64];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return 0;
    return std::atof(text.c_str());
}
void FreshProcess(benchmark::State& state, const char* what) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const double ms = TimedChild(what, f.ndbPath);
        if (ms <= 0) {
            state.SkipWithError("the child failed");
            break;
        }
        state.SetIterationTime(ms / 1e3);
    }
}
void NorvelaLoadFresh(benchmark::State& state) {
    FreshProcess(state, "--load-once");
}
void ReadFileFresh(benchmark::State& state) {
    FreshProcess(state, "--read-once");
}
// The child's side: one load or one read of the file, its time in milliseconds on stdout.
int RunOnce(const std::string& what, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    if (what == "--load-once") {
        CMyDB db;
        if (db.Load(path) != 0) return 1;
        benchmark::DoNotOptimize(db.RecordCount());
    } else {
        if (!ReadWholeFile(path)) return 1;
    }
    std::printf("%.6f\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
    return 0;
}
void SqliteLoad(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sqlite3* mem = nullptr;
        sqlite3_open(":memory:", &mem);
        Fixture::Backup(mem, f.sqlPath, false);
        sqlite3_close(mem);
    }
}
void NorvelaSave(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    // Two files in turn: a save to the file the table was last saved to, unchanged since,
    // writes nothing, and the figure is the cost of writing the book.
    const std::string paths[2] = {TempPath("save-a.ndb"), TempPath("save-b.ndb")};
    int turn = 0;
    for (auto _ : state) f.db.Save(paths[turn++ & 1]);
    for (const auto& p : paths) std::remove(p.c_str());
}
// The save at the close of a book unchanged since it was saved: the file is left as it is.
void NorvelaSaveUnchanged(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    const std::string path = TempPath("unchanged.ndb");
    f.db.Save(path);
    for (auto _ : state) benchmark::DoNotOptimize(f.db.Save(path));
    std::remove(path.c_str());
}
void SqliteSave(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    const std::string path = TempPath("save.sqlite");
    for (auto _ : state) {
        std::remove(path.c_str());
        Fixture::Backup(f.sql, path, true);
    }
    std::remove(path.c_str());
}
void NorvelaFilter(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    CMyRec rec;
    rec.Bind(&f.db);
    for (auto _ : state) {
        rec.SetFilter(KanaFilter());
        benchmark::DoNotOptimize(rec.Count());
    }
}
void SqliteFilter(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(f.Query(SqlKanaFilter()));
}
void NorvelaSortRefresh(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    CMyRec rec;
    rec.Bind(&f.db);
    rec.SetFilter("");
    for (auto _ : state) {
        rec.SetSort(Sjis(u8"カナ, 名前"), 0);
        rec.Refresh();
        benchmark::DoNotOptimize(rec.RecordAt(0));
    }
}
// The first sort after loading, before any collation key of the book has been made.
void NorvelaSortRefreshCold(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        CMyDB db;
        db.Load(f.ndbPath);
        CMyRec rec;
        rec.Bind(&db);
        state.ResumeTiming();
        rec.SetSort(Sjis(u8"カナ, 名前"), 0);
        rec.Refresh();
        benchmark::DoNotOptimize(rec.RecordAt(0));
    }
}
void SqliteSortRefreshCold(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.Query("SELECT rowid FROM t ORDER BY c3 COLLATE JA, c2 COLLATE JA"));
}
// SQLite's way of keeping an order: an index on it, made before the timing, walked by the
// query instead of a sort.
void SqliteSortRefresh(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    sqlite3_exec(f.sql, "CREATE INDEX kept ON t(c3 COLLATE JA, c2 COLLATE JA)", nullptr, nullptr,
                 nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            f.Query("SELECT rowid FROM t ORDER BY c3 COLLATE JA, c2 COLLATE JA"));
    sqlite3_exec(f.sql, "DROP INDEX kept", nullptr, nullptr, nullptr);
}
void NorvelaSearch(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    CMyRec rec;
    rec.Bind(&f.db);
    rec.SetFilter("");
    const std::string cond = SearchAll();
    for (auto _ : state) {
        int found = 0;
        for (int r = rec.Search(cond, true); r >= 0; r = rec.SearchNext()) ++found;
        benchmark::DoNotOptimize(found);
    }
}
void SqliteSearch(benchmark::State& state) {
    Fixture& f = Get(static_cast<int>(state.range(0)));
    const std::string q = SqlSearchAll();
    for (auto _ : state) benchmark::DoNotOptimize(f.Query(q));
}

}  // namespace

BENCHMARK(NorvelaLoad)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileLoad)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileLargePagesLoad)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaLoadFresh)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFileFresh)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteLoad)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaSave)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaSaveUnchanged)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteSave)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaFilter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteFilter)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaSortRefresh)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteSortRefresh)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaSortRefreshCold)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteSortRefreshCold)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NorvelaSearch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteSearch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    static RecordingMessageService quiet;
    SetMessageService(&quiet);
    if (argc == 3 &&
        (std::strcmp(argv[1], "--load-once") == 0 || std::strcmp(argv[1], "--read-once") == 0))
        return RunOnce(argv[1], argv[2]);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-32s %8s %14s %14s %8s\n", "operation", "records", "norvela ms", "sqlite ms",
                "ratio");
    // Each operation of the store, the SQLite operation it is set against, and its label.
    const struct {
        const char* op;
        const char* peer;
        const char* label;
    } ops[] = {
        {"Load", "Load", "Load"},
        {"Save", "Save", "Save"},
        {"SaveUnchanged", "Save", "Save, book unchanged"},
        {"Filter", "Filter", "Filter"},
        {"SortRefresh", "SortRefresh", "SortRefresh (kept; SQLite index)"},
        {"SortRefreshCold", "SortRefreshCold", "SortRefreshCold (first sort)"},
        {"Search", "Search", "Search"},
    };
    for (const auto& [op, peer, label] : ops) {
        for (int n : {10000, 100000, 1000000}) {
            const std::string size = "/" + std::to_string(n);
            const double a = reporter.Ms("Norvela" + std::string(op) + size);
            const double b = reporter.Ms("Sqlite" + std::string(peer) + size);
            if (a <= 0 || b <= 0) continue;
            std::printf("%-32s %8d %14.2f %14.2f %8.2f\n", label, n, a, b, a / b);
        }
    }
    std::printf("\n%-32s %8s %14s %14s %8s\n", "operation", "records", "norvela ms", "file read ms",
                "ratio");
    for (int n : {10000, 100000, 1000000}) {
        const std::string suffix = "Load/" + std::to_string(n);
        const double a = reporter.Ms("Norvela" + suffix);
        const double b = reporter.Ms("ReadFile" + suffix);
        if (a <= 0 || b <= 0) continue;
        std::printf("%-32s %8d %14.2f %14.2f %8.2f\n", "Load (file into fresh memory)", n, a, b,
                    a / b);
        const double c = reporter.Ms("ReadFileLargePages" + suffix);
        if (c > 0)
            std::printf("%-32s %8d %14.2f %14.2f %8.2f\n", "Load (same, 2 MiB pages)", n, a, c,
                        a / c);
        const double fresh = reporter.Ms("NorvelaLoadFresh/" + std::to_string(n) + "/manual_time");
        const double freshRead = reporter.Ms("ReadFileFresh/" + std::to_string(n) + "/manual_time");
        if (fresh > 0 && freshRead > 0)
            std::printf("%-32s %8d %14.2f %14.2f %8.2f\n", "Load, each in a fresh process", n,
                        fresh, freshRead, fresh / freshRead);
    }
    benchmark::Shutdown();
    return 0;
}
