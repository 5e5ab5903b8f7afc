// The start of norvela-cli for commands that do not draw (version, count and list on a small
// book),
// against a process that links SQLite and prints its version and against grep, each started
// the same way many times in turn in the same run; the figures are medians.
//
//   bench_cli [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"

extern char** environ;

namespace {

double RunOnce(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// The commands' medians, run in turn (one of each, again and again), so that a busy moment
// of the machine falls on all of them alike.
std::vector<double> Medians(const std::vector<std::vector<std::string>>& commands, int runs) {
    std::vector<std::vector<double>> times(commands.size());
    for (int i = 0; i < runs; ++i)
        for (size_t c = 0; c < commands.size(); ++c) times[c].push_back(RunOnce(commands[c]));
    std::vector<double> medians;
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 101;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
    const ScratchFolder scratch("norvela-bench-cli");
    if (!scratch.Made()) return 1;
    const std::string& dir = scratch.Path();
    // A small table file: the field count, the reserved words and the end mark.
    const std::string book = dir + "/kiv.ndb";
    if (FILE* f = std::fopen(book.c_str(), "wb")) {
        const unsigned char empty[16] = {};
        std::fwrite(empty, 1, sizeof empty, f);
        std::fclose(f);
    }
    const std::vector<double> m = Medians({{NORVELA_CLI, "version"},
                                           {NORVELA_CLI, "count", "--file", book},
                                           {NORVELA_CLI, "list", "--file", book},
                                           {CLI_PEER},
                                           {"/usr/bin/grep", "-q", "x", book}},
                                          runs);
    const double version = m[0], count = m[1], list = m[2], peer = m[3], grep = m[4];
    std::printf("medians of %d starts\n", runs);
    std::printf(
        "norvela-cli version:            %7.2f ms  %5.2f x the SQLite process, %5.2f x grep\n",
        version * 1e3, version / peer, version / grep);
    std::printf(
        "norvela-cli count (small book): %7.2f ms  %5.2f x the SQLite process, %5.2f x grep\n",
        count * 1e3, count / peer, count / grep);
    std::printf(
        "norvela-cli list (small book):  %7.2f ms  %5.2f x the SQLite process, %5.2f x grep\n",
        list * 1e3, list / peer, list / grep);
    std::printf("peer: a process linking SQLite: %7.2f ms\n", peer * 1e3);
    std::printf("peer: grep:                     %7.2f ms\n", grep * 1e3);
    return 0;
}
