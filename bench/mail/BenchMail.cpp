// The mail merge job for N recipients (default 10,000) with a 30-line body of which three lines
// hold placeholders, against a loopback aiosmtpd server that accepts everything, rests off;
// measured against a raw Python smtplib client sending the same messages to the same server in
// the same run. Prints the time per message of both, their ratio, and the job's own CPU time
// (personalising, encoding, logging: the part that is not waiting for the server).
//
//   bench_mail [--recipients N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyLine.h"
#include "CMyMail.h"
#include "CMyMailJob.h"
#include "CMyMailTemplate.h"
#include "CMyRec.h"
#include "Messages.h"
#include "ScratchFolder.h"
#include "Sjis.h"

// posix_spawn takes the child's environment as an argument, so the two Python processes are handed
// this process's own.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// User and system CPU seconds of the calling thread: user time is the job's own work
// (personalising, encoding, logs), system time mostly the loopback network stack.
void ThreadCpu(double& user, double& system) {
    // RUSAGE_THREAD counts the calling thread alone, so both readings must be taken on the thread
    // that runs the job. The Python processes never enter the figure.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    user = static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6;
    system = static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6;
}

// Starts the program at the path argv[0], without a PATH search, and returns its process id or -1.
// A negative in or out leaves that stream inherited. The caller still owns both descriptors and
// has to close its copies.
pid_t Spawn(const std::vector<std::string>& argv, int in, int out) {
    std::vector<char*> args;
    // The pointers borrow from argv's strings, which outlive the spawn call; the list must end in
    // a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The duplicate made by dup2 loses the close-on-exec flag, so the child keeps 0 and 1 while
    // the original pipe ends vanish at exec.
    if (in >= 0) posix_spawn_file_actions_adddup2(&fa, in, 0);
    if (out >= 0) posix_spawn_file_actions_adddup2(&fa, out, 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// Gathers output until end of file, a read error, the 600 s deadline or, if asked, the first
// newline. It returns whatever has arrived in each case, so callers judge success from the text.
// In first-line mode, bytes after the newline may be included, since a read takes up to 256.
std::string ReadAll(int fd, bool firstLineOnly) {
    std::string s;
    const auto deadline = Clock::now() + std::chrono::seconds(600);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms timeout brings the loop back to its deadline test even when the child stays
        // silent. A closed pipe counts as ready, and the read then returns 0 and ends the loop.
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        s.append(buf, static_cast<size_t>(n));
        if (firstLineOnly && s.find('\n') != std::string::npos) break;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int n = 10000;
    // Stopping one short of the last argument guarantees that argv[i + 1] exists.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--recipients") == 0) n = std::atoi(argv[i + 1]);
    const ScratchFolder scratch("norvela-bench-mail");
    if (!scratch.Made()) return 1;
    const std::string& dir = scratch.Path();

    int in[2], out[2];
    // Without O_CLOEXEC the server would inherit in[1], the write end of its own stdin, and would
    // never see that stream end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return 1;
    const pid_t server = Spawn({"/usr/bin/python3", NORVELA_SOURCE_DIR "/tests/mail/smtp_server.py",
                                "--outdir", dir, "--count-only"},
                               in[0], out[1]);
    // The parent drops the child's ends. If out[1] stayed open here, a server that died early
    // would give no end of file, and ReadAll would wait out its whole deadline.
    close(in[0]);
    close(out[1]);
    const std::string portLine = ReadAll(out[0], true);
    close(out[0]);
    if (server <= 0 || portLine.rfind("PORT ", 0) != 0) {
        std::fprintf(stderr, "bench_mail: the aiosmtpd server did not start\n");
        return 1;
    }
    // Skips the five characters of "PORT "; atoi stops at the newline, so "PORT 8025\n" gives
    // 8025.
    const int port = std::atoi(portLine.c_str() + 5);

    // The book and the mail.
    CMyDB book;
    SetAddressBookFields(book);
    std::string recipients;
    for (int i = 0; i < n; ++i) {
        char address[40];
        std::snprintf(address, sizeof address, "r%05d@example.jp", i);
        const std::string name = Sjis(u8"山田 太郎") + std::to_string(i);
        book.NewRecord();
        book.SetValueByName(FieldName(BookField::kName), name);
        book.SetValueByName(FieldName(BookField::kMail), address);
        book.SetValueByName(FieldName(BookField::kHonorific), Sjis(u8"様"));
        book.SetValueByName(FieldName(BookField::kAddress1), Sjis(u8"東京都千代田区千代田1-1"));
        book.SetValueByName(FieldName(BookField::kNote1), Sjis(u8"昨年は大変お世話になりました"));
        book.WriteRecord();
        // The peer's copy of the list is UTF-8, one name, tab and address per line, built here so
        // that both clients get the same recipients.
        recipients += ToUtf8(name) + "\t" + address + "\n";
    }
    CMyRec rows;
    rows.Bind(&book);
    rows.SetSort(Sjis(u8"メール,カナ"), 0);
    rows.SetFilter("");
    std::vector<std::string> body;
    for (int i = 0; i < 30; ++i) {
        if (i == 0)
            body.push_back(Sjis(u8"%名前%%敬称%"));
        else if (i == 2)
            body.push_back(Sjis(u8"ご住所: %住所１%"));
        else if (i == 4)
            body.push_back(Sjis(u8"%備考１%。本年もよろしくお願いいたします（100%%）。"));
        else
            body.push_back(
                Sjis(u8"謹んで新春のお慶びを申し上げます。皆様のご健康をお祈りします。") +
                std::to_string(i));
    }
    std::string bodyUtf8;
    // Newlines go between lines, none after the last. The placeholders are still unfilled in this
    // text.
    for (size_t i = 0; i < body.size(); ++i) bodyUtf8 += (i ? "\n" : "") + ToUtf8(body[i]);
    CMyLine templates;
    CMyMail mail;
    mail.SetLineWidth(255);
    for (size_t i = 0; i < body.size(); ++i) {
        mail.SetBodyLine(static_cast<int>(i), body[i]);
        if (CMyMailTemplate::HasPlaceholder(body[i]))
            CMyMailTemplate::AddPair(templates, static_cast<int>(i), body[i]);
    }
    mail.SetHost("127.0.0.1");
    mail.SetPort(port);
    mail.SetTimeout(30);
    mail.SetFrom("sender@example.jp", Sjis(u8"差出 太郎"));
    mail.SetSubject(Sjis(u8"年賀のご挨拶"));
    StderrMessageService quiet;
    SetMessageService(&quiet);

    // The clock starts before Connect, so the wall time per message includes a share of the
    // connection's set-up.
    const auto start = Clock::now();
    double user0 = 0, sys0 = 0;
    ThreadCpu(user0, sys0);
    int result = -1;
    if (mail.Connect() == 0) {
        CMyMailJob job;
        job.SetMailObject(&mail);
        job.SetTemplateList(&templates);
        job.SetRecipients(&rows);
        job.SetMailFolder(dir + "/mail");
        job.SetBatchSize(0);
        // A fresh mail folder holds no stopped job, so there is nothing to resume.
        result = job.Run([](const MessageBoxRequest&) { return false; });
    }
    double user1 = 0, sys1 = 0;
    ThreadCpu(user1, sys1);
    const double jobCpu = user1 - user0;
    const double jobSys = sys1 - sys0;
    const double jobWall = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != CMyMailJob::kComplete) {
        std::fprintf(stderr, "bench_mail: the job ended with %d\n", result);
        return 1;
    }

    // The peer, same server, same messages.
    const std::string recipientsFile = dir + "/recipients.txt";
    const std::string bodyFile = dir + "/body.txt";
    // Both files are written after the job's clock has stopped, and closed before the peer starts,
    // so that buffered text is on disk when it reads them.
    FILE* f = std::fopen(recipientsFile.c_str(), "w");
    std::fputs(recipients.c_str(), f);
    std::fclose(f);
    f = std::fopen(bodyFile.c_str(), "w");
    std::fputs(bodyUtf8.c_str(), f);
    std::fclose(f);
    int pout[2];
    if (pipe2(pout, O_CLOEXEC) != 0) return 1;
    const pid_t peer =
        Spawn({"/usr/bin/python3", NORVELA_SOURCE_DIR "/bench/mail/smtplib_client.py",
               std::to_string(port), recipientsFile, bodyFile},
              -1, pout[1]);
    // With this write end closed, the peer's exit brings the end of file that ReadAll waits for.
    close(pout[1]);
    const std::string peerOut = ReadAll(pout[0], false);
    close(pout[0]);
    int status = 0;
    // Waiting comes after the output is drained, so the peer cannot block on a full pipe.
    waitpid(peer, &status, 0);
    close(in[1]);  // the server ends with its stdin
    waitpid(server, &status, 0);
    // The server was given this folder as its output directory, so it is removed only once the
    // server has ended.
    std::filesystem::remove_all(dir);
    // The peer's output must begin with its seconds; empty or non-numeric text gives 0 and is
    // reported as a failure.
    const double peerWall = std::atof(peerOut.c_str());
    if (peerWall <= 0) {
        std::fprintf(stderr, "bench_mail: the smtplib client failed\n");
        return 1;
    }
    std::printf("recipients                   %d (30-line body, 3 personalised lines, rests off)\n",
                n);
    // Seconds become milliseconds per message: 12.5 s for 10,000 recipients prints 1.250 ms.
    std::printf("job per message              %.3f ms (%.2f s in all)\n", jobWall * 1000 / n,
                jobWall);
    std::printf("smtplib per message          %.3f ms (%.2f s in all)\n", peerWall * 1000 / n,
                peerWall);
    std::printf("ratio job / smtplib          %.2f\n", jobWall / peerWall);
    std::printf(
        "job's own CPU time           %.3f s (%.1f us per message; plus %.3f s in the "
        "kernel's network stack)\n",
        jobCpu, jobCpu * 1e6 / n, jobSys);
    return 0;
}
