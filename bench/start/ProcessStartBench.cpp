// Start-up as a user meets it: a fresh process that does what norvela's main does (the
// application, the lock, the windows, the book loaded and its first list), timed from the
// moment it is started to the end of the first paint of the list, over generated books of
// 100,000 and 1,000,000 contacts; then the close of that window (the book unchanged) to the
// end of the process's windows. The peer is a fresh Qt process that reads the same file into
// fresh memory and paints a table view of as many rows, the floor of any program showing that
// list. Program and peer start in turn, so a busy moment of the machine falls on both alike;
// the figures are medians. Each run also starts the program once more with its monthly safety
// copies due (the first start of a month), against the same peer.
//
//   bench_start [--runs N] [--contacts N]
//
// The processes run on the offscreen platform; a message the program would show in a box goes
// to stderr instead, so nothing waits for an answer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BookGenerator.h"
#include "CMyApplication.h"
#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "CMyPath.h"
#include "Clock.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "ProgramLock.h"
#include "ScratchFolder.h"
#include "Sjis.h"
#include "StaleTemporaryFiles.h"
#include "TfrmMain.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// steady_clock is the system's monotonic clock, so a child's reading compares with the
// parent's.
double NowMs() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// Calls done once after the first paint of target has ended: the paint event is seen on its
// way in, and the call queued behind it runs when the paint is over.
class FirstPaint : public QObject {
  public:
    FirstPaint(QWidget* target, std::function<void()> done)
        : target_(target), done_(std::move(done)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && watched == target_ && event->type() == QEvent::Paint) {
            seen_ = true;
            QTimer::singleShot(0, this, done_);
        }
        return false;
    }

  private:
    QWidget* target_;
    std::function<void()> done_;
    bool seen_ = false;
};

// The program's side, as app/main.cpp starts it. Prints "painted MS" and "closed MS".
int ProgramChild(int argc, char** argv) {
    CMyApplication app(argc, argv);
    NorvelaProgram::SetupApplication(app);
    StderrMessageService messages;
    SetMessageService(&messages);
    const CMyPath folders;
    if (!folders.DataFolderUsable() || NorvelaProgram::TakeInstance(folders.DataFolder()) != 0)
        return 1;
    RemoveStaleTemporaryFiles(folders.DataFolder());
    if (!Gaiji().Load(folders.DataFolder() + CMyGaiji::kFileName)) ShowWarning(Gaiji().Error());
    double closing = 0;
    {
        NorvelaProgram program;
        program.CreateWindows();
        TfrmMain* main = program.Main();
        FirstPaint watch(main->griMain->viewport(), [&] {
            // The rows the paint showed: a window painted before its list is filled has not
            // started yet.
            std::printf("painted %.6f rows %d\n", NowMs(), main->griMain->model()->rowCount());
            closing = NowMs();
            main->close();
        });
        if (program.Run(app) != 0) return 1;
    }
    std::printf("closed %.6f\n", NowMs() - closing);
    ProgramLock::Release();
    SetMessageService(nullptr);
    return 0;
}

class RowsModel : public QAbstractTableModel {
  public:
    explicit RowsModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        return QString::number(index.row());
    }

  private:
    int rows_;
};

// The peer's side. Prints "painted MS".
int PeerChild(int argc, char** argv, const std::string& path, int rows) {
    QApplication app(argc, argv);
    std::vector<char> bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        std::fseek(in, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        if (got != bytes.size()) return 1;
    } else {
        return 1;
    }
    RowsModel model(rows);
    QTableView table;
    table.setModel(&model);
    table.resize(1200, 800);
    FirstPaint watch(table.viewport(), [&] {
        std::printf("painted %.6f rows %d\n", NowMs(), model.rowCount(QModelIndex()));
        app.quit();
    });
    table.show();
    app.exec();
    return 0;
}

struct Child {
    bool ok = false;
    double startMs = 0;  // started to painted
    double closeMs = 0;
    int rows = 0;  // the rows of the list when it was first painted
};

// Starts command and reads its lines; a child that has not ended after two minutes is killed
// (a box waiting for an answer would otherwise hold the run for ever).
Child Run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    Child child;
    if (pipe2(out, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const double started = NowMs();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    const auto deadline = Clock::now() + std::chrono::minutes(2);
    while (spawned && Clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    if (!spawned) return child;
    int status = 0;
    // The output ends a moment before the process does.
    pid_t ended = 0;
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) usleep(1000);
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        std::fprintf(stderr, "bench_start: %s did not end and was stopped\n", argv[1]);
        return child;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_start: %s ended with %d\n", argv[1], status);
        return child;
    }
    const size_t painted = text.find("painted ");
    if (painted == std::string::npos) return child;
    child.startMs = std::atof(text.c_str() + painted + 8) - started;
    const size_t rows = text.find(" rows ", painted);
    child.rows = rows == std::string::npos ? 0 : std::atoi(text.c_str() + rows + 6);
    const size_t closed = text.find("closed ");
    if (closed != std::string::npos) child.closeMs = std::atof(text.c_str() + closed + 7);
    child.ok = true;
    return child;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A user folder under home holding a book of n contacts with its categories, its monthly
// safety copies already made this month (that start is the other case); the book's path as
// the file system names it (UTF-8).
std::string MakeHome(const std::string& home, int n) {
    for (const char* sub : {"", "/data", "/config", "/runtime"})
        std::filesystem::create_directories(home + sub);
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 1);
    CMyGlobal global(std::string(NORVELA_BIN_DIR) + "/");
    global.ReadSettings(true);
    CMyDB db;
    FillTable(db, GenerateBook(n));
    const std::string book = global.Path().UserFile("kiv.ndb");
    db.Save(book);
    CMyLine majors(1024);
    for (const char8_t* m : {u8"友人", u8"親戚", u8"会社", u8"取引先", u8"学校"}) {
        const std::string s = Sjis(m);
        majors.Add(s.data(), static_cast<int>(s.size()));
    }
    majors.WriteLines(global.Path().UserFile("kiv_ms01.nms"));
    const LocalDateTime now = Now();
    global.SetBackYm(now.year * 100 + now.month);
    global.WriteSettings();
    return ToUtf8(book);
}

// Notes the monthly copies as last made in ym, in the settings of the home MakeHome last made.
void NoteCopiesMonth(int ym) {
    CMyGlobal global(std::string(NORVELA_BIN_DIR) + "/");
    global.ReadSettings(true);
    global.SetBackYm(ym);
    global.WriteSettings();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc >= 2 && std::strcmp(argv[1], "--program-child") == 0) return ProgramChild(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--peer-child") == 0)
        return PeerChild(argc, argv, argv[2], std::atoi(argv[3]));
    int runs = 5;
    std::vector<int> sizes = {100000, 1000000};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--contacts") == 0)
            sizes = {std::max(1, std::atoi(argv[++i]))};
    }
    const ScratchFolder scratch("norvela-bench-start");
    if (!scratch.Made()) return 1;
    std::printf("%9s %-9s %12s %12s %7s %9s  %-6s %10s %9s  %s\n", "contacts", "start", "start ms",
                "peer ms", "ratio", "limit ms", "within", "close ms", "limit ms", "within");
    int status = 0;
    const LocalDateTime now = Now();
    const int thisMonth = now.year * 100 + now.month;
    const int lastMonth = now.month == 1 ? (now.year - 1) * 100 + 12 : thisMonth - 1;
    for (const int n : sizes) {
        const std::string book = MakeHome(scratch.Path() + "/" + std::to_string(n), n);
        std::vector<double> start, peer, closing, monthStart, monthClosing;
        for (int r = 0; r < runs; ++r) {
            NoteCopiesMonth(thisMonth);
            const Child program = Run({"/proc/self/exe", "--program-child"});
            const Child plain = Run({"/proc/self/exe", "--peer-child", book, std::to_string(n)});
            NoteCopiesMonth(lastMonth);
            const Child month = Run({"/proc/self/exe", "--program-child"});
            // The list shows the recipients, the peer every row: both near n.
            if (!program.ok || !plain.ok || !month.ok || program.rows < n / 2 ||
                month.rows < n / 2) {
                std::fprintf(stderr, "bench_start: a start of %d contacts failed\n", n);
                status = 1;
                break;
            }
            start.push_back(program.startMs);
            closing.push_back(program.closeMs);
            peer.push_back(plain.startMs);
            monthStart.push_back(month.startMs);
            monthClosing.push_back(month.closeMs);
        }
        if (start.empty()) continue;
        const double p = Median(peer);
        const auto row = [&](const char* what, const std::vector<double>& starts,
                             const std::vector<double>& closes) {
            const double s = Median(starts), c = Median(closes);
            std::printf("%9d %-9s %12.1f %12.1f %7.2f %9d  %-6s %10.1f %9d  %s\n", n, what, s, p,
                        s / p, 500, s < 500 ? "yes" : "NO", c, 300, c < 300 ? "yes" : "NO");
        };
        row("ordinary", start, closing);
        row("new month", monthStart, monthClosing);
    }
    std::printf("medians of %d starts each, every one a fresh process\n", runs);
    return status;
}
