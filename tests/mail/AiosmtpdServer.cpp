/*
 * Runs a Python SMTP server and other helper programs as child processes for the mail tests. The
 * constructor starts the server, reads its port from the first line it prints, and keeps the write
 * end of its stdin open until the destructor closes it and waits for the exit. Messages come back
 * as numbered files in the output folder, which the accessors look up by name. Spawn and Reap do
 * the starting and the bounded waiting for both the server and RunProgram, which also collects a
 * program's output.
 */
#include "AiosmtpdServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Waits for the child at most waitMs, then kills it; true when it ended by itself.
bool Reap(pid_t pid, int waitMs, int* status) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // WNOHANG returns 0 while the child still runs. The check comes before the deadline test,
        // so even a waitMs of 0 looks once before killing.
        const pid_t r = waitpid(pid, status, WNOHANG);
        if (r == pid || r < 0) return r == pid;
        if (Clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    // SIGKILL can't be caught, so this wait ends soon; it collects the child so that no zombie is
    // left.
    waitpid(pid, status, 0);
    return false;
}

// Returns the pid, or -1 on failure. A negative descriptor leaves that stream inherited from the
// test. argv[0] must be a path, as posix_spawn does not search PATH.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            int inFd, int outFd, int errFd) {
    std::vector<std::string> envStore;
    // An extra entry replaces the inherited one of its name.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The '=' is kept in the name, so an extra PATH= replaces PATH= but not PATHEXT=.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& x : extraEnv) replaced = replaced || x.rfind(name, 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    for (const auto& e : extraEnv) envStore.push_back(e);
    // Holds pointers into envStore, so it is filled only once that vector has stopped growing.
    std::vector<char*> env, args;
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> argStore(argv);
    for (auto& a : argStore) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 copies don't carry close-on-exec, so the child keeps 0, 1 and 2 while the O_CLOEXEC
    // pipe ends vanish at exec.
    if (inFd >= 0) posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

AiosmtpdServer::AiosmtpdServer(Mode mode, const std::string& certFile, const std::string& keyFile,
                               const std::string& user, const std::string& password,
                               const std::vector<std::string>& extraArgs) {
    int in[2], out[2];
    // Without O_CLOEXEC the child would inherit the write end of its own stdin and never see it
    // close.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> argv = {
        "/usr/bin/python3", NORVELA_TEST_DATA "/smtp_server.py",
        "--outdir",         out_.path(),
        "--user",           user,
        "--password",       password,
        "--mode",           mode == kPlain ? "plain" : mode == kStartTls ? "starttls" : "implicit"};
    if (mode != kPlain) argv.insert(argv.end(), {"--cert", certFile, "--key", keyFile});
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    pid_ = Spawn(argv, {}, in[0], out[1], -1);
    close(in[0]);
    // The parent's copy must go, or read() below would never report end of file if the server died
    // early.
    close(out[1]);
    stdin_ = in[1];
    // "PORT n" on the first line, within a bounded wait.
    std::string line;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && line.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Polls in 100 ms slices so the deadline is checked even when the server prints nothing.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    // "PORT 2525\n" gives 2525: the prefix is 5 characters and atoi stops at the newline. Other
    // output leaves port_ as it was.
    if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

AiosmtpdServer::~AiosmtpdServer() {
    // Closing stdin comes first, as end of file is the only notice the server gets; after 5
    // seconds Reap kills it.
    if (stdin_ >= 0) close(stdin_);
    int status = 0;
    if (pid_ > 0) Reap(pid_, 5000, &status);
}

// Waits up to waitMs for message n and drops each CR, so "a\r\nb" returns as "a\nb". A message
// that never came gives an empty string.
std::string AiosmtpdServer::Decoded(int n, int waitMs) const {
    const std::string path = out_.File("msg-" + std::to_string(n) + ".txt");
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    while (!Exists(path) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!Exists(path)) return {};
    std::string text;
    for (char c : ReadFileBytes(path))
        if (c != '\r') text += c;
    return text;
}

// Keeps the bytes as they are and does not wait, so the message must already have arrived.
std::string AiosmtpdServer::Raw(int n) const {
    const std::string path = out_.File("msg-" + std::to_string(n) + ".eml");
    return Exists(path) ? ReadFileBytes(path) : std::string();
}

// Probes from msg-1 upward and stops at the first gap.
int AiosmtpdServer::Count() const {
    int n = 0;
    while (Exists(out_.File("msg-" + std::to_string(n + 1) + ".txt"))) ++n;
    return n;
}

// Makes a self-signed certificate valid for 2 days. san needs its type prefix, as in
// DNS:localhost. -nodes leaves the key unencrypted, so nothing prompts for a passphrase.
bool MakeCertificate(const std::string& cert, const std::string& key, const std::string& san) {
    std::string out, err;
    const int rc =
        RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                    "2", "-subj", "/CN=norvela-test", "-addext", "subjectAltName=" + san},
                   {}, out, err);
    if (rc != 0) ADD_FAILURE() << "openssl req failed: " << err;
    return rc == 0;
}

// Returns the exit code, or -1 when the program can't be started, runs past waitMs or dies from a
// signal.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string& out, std::string& err, int waitMs) {
    out.clear();
    err.clear();
    int o[2], e[2];
    if (pipe2(o, O_CLOEXEC) != 0) return -1;
    if (pipe2(e, O_CLOEXEC) != 0) {
        close(o[0]);
        close(o[1]);
        return -1;
    }
    // A program that reads stdin gets end of file at once instead of waiting on the terminal.
    const int devnull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = Spawn(argv, env, devnull, o[1], e[1]);
    close(devnull);
    close(o[1]);
    close(e[1]);
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    bool openOut = true, openErr = true;
    // Both pipes are drained in one loop; reading them in turn could deadlock once the child fills
    // the one not being read.
    while (pid > 0 && (openOut || openErr) && Clock::now() < deadline) {
        // poll ignores an entry with descriptor -1 and sets its revents to 0, so a finished stream
        // is skipped.
        pollfd p[2] = {{openOut ? o[0] : -1, POLLIN, 0}, {openErr ? e[0] : -1, POLLIN, 0}};
        if (poll(p, 2, 100) <= 0) continue;
        char buf[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n <= 0) {
                (i == 0 ? openOut : openErr) = false;
                continue;
            }
            (i == 0 ? out : err).append(buf, static_cast<size_t>(n));
        }
    }
    close(o[0]);
    close(e[0]);
    if (pid <= 0) return -1;
    int status = 0;
    // Reading and waiting share one limit: with waitMs 10000 and 3000 ms spent reading, Reap gets
    // 7000.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (!Reap(pid, left > 0 ? static_cast<int>(left) : 0, &status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
