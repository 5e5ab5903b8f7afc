// norvela-cli mail test: one message through the program's own SMTP client, so a server and
// its settings can be tried without the windows. The password comes from the environment,
// never from the command line, where other users of the machine could read it.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "AddressBookFields.h"
#include "CMyAddressBook.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyMail.h"
#include "CMyMailComposer.h"
#include "CMyMailFile.h"
#include "CMyMailJob.h"
#include "CMyRec.h"
#include "CMySender.h"
#include "CliCommands.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Takes its own copy and strips line ends from the tail alone, so "250 OK\r\n" becomes "250 OK"
// and breaks inside a longer reply stay. Text made only of line ends comes back empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Works from its options alone and opens no address book. Exit code 2 means an option, the
// password or the body file was refused, all before any connection; 1 means connecting or sending
// failed; 0 means both returned 0.
int MailTest(const CliArgs& args) {
    std::string host, from, to, fromName, toName, subject, body, user;
    if (!CliToSjis(CliOption(args, "host"), host, "--host") ||
        !CliToSjis(CliOption(args, "from"), from, "--from") ||
        !CliToSjis(CliOption(args, "to"), to, "--to") ||
        !CliToSjisText(CliOption(args, "from-name"), fromName, "--from-name") ||
        !CliToSjisText(CliOption(args, "to-name"), toName, "--to-name") ||
        !CliToSjisText(CliOption(args, "subject"), subject, "--subject") ||
        !CliToSjis(CliOption(args, "user"), user, "--user"))
        return 2;
    const std::string auth = CliOption(args, "auth", "none");
    // The number is handed to ConnectAuth as it stands, and 0 takes the plain Connect path. An
    // unknown word becomes -1 here, as it does for --tls and --charset, so that one test below
    // refuses all three.
    const int mode = auth == "none" ? 0 : auth == "login" ? 1 : auth == "cram-md5" ? 2 : -1;
    const std::string tls = CliOption(args, "tls", "auto");
    const int tlsMode = tls == "auto"       ? CMyMail::kTlsAuto
                        : tls == "starttls" ? CMyMail::kTlsRequireStartTls
                        : tls == "tls"      ? CMyMail::kTlsImplicit
                        : tls == "none"     ? CMyMail::kTlsNever
                                            : -1;
    const std::string charset = CliOption(args, "charset", "auto");
    const int charsetMode = charset == "auto"    ? CMyMail::kCharsetAuto
                            : charset == "utf-8" ? CMyMail::kCharsetUtf8
                                                 : -1;
    if (host.empty() || mode < 0 || tlsMode < 0 || charsetMode < 0) {
        std::fprintf(stderr,
                     "norvela-cli mail test: --host is required; --auth is none, login or "
                     "cram-md5; --tls is auto, starttls, tls or none; --charset is auto or "
                     "utf-8\n");
        return 2;
    }
    // atoi took "abc" and "-1" as no limit at all: a silent server then held the command for
    // ever.
    const std::string timeoutText = CliOption(args, "timeout", "30");
    // Digits only, and at most four, so atoi below cannot overflow or stop halfway. "30s", "-1"
    // and an empty value fail here and become -1; "9999" passes here and is refused by the 3600
    // limit.
    const bool timeoutIsNumber = !timeoutText.empty() && timeoutText.size() <= 4 &&
                                 timeoutText.find_first_not_of("0123456789") == std::string::npos;
    const int timeout = timeoutIsNumber ? std::atoi(timeoutText.c_str()) : -1;
    if (timeout < 0 || timeout > 3600) {
        std::fprintf(stderr,
                     "norvela-cli mail test: --timeout is a number of seconds from 0 to 3600, "
                     "not '%s'\n",
                     timeoutText.c_str());
        return 2;
    }
    CMyMail mail;
    mail.SetTlsMode(tlsMode);
    mail.SetCharset(charsetMode);
    mail.SetTimeout(timeout);
    mail.SetPort(std::atoi(CliOption(args, "port", "25").c_str()));
    mail.SetPriority(std::atoi(CliOption(args, "priority", "3").c_str()));
    mail.SetLineWidth(std::atoi(CliOption(args, "width", "80").c_str()));
    std::string caFile;
    if (!CliToSjis(CliOption(args, "ca-file"), caFile, "--ca-file")) return 2;
    mail.SetCaFile(caFile);
    // A nonzero result from a setter is a refusal. The chain stops at the first one, so the
    // message covers all these values without saying which was refused.
    if (mail.SetHost(host) != 0 || mail.SetAuthUser(user) != 0 || mail.SetSubject(subject) != 0 ||
        mail.SetFrom(from, fromName) != 0 || mail.SetTo(to, toName) != 0) {
        std::fprintf(stderr,
                     "norvela-cli mail test: a value is too long or holds a control character "
                     "(host and user below 60 bytes, names and subject at most 80)\n");
        return 2;
    }
    // The environment is read only when a login was asked for. A variable that is set but empty
    // passes the null test and goes on to SetAuthPassword.
    if (mode > 0) {
        const char* password = std::getenv("NORVELA_SMTP_PASSWORD");
        if (!password) {
            std::fprintf(stderr, "norvela-cli mail test: set NORVELA_SMTP_PASSWORD for --auth\n");
            return 2;
        }
        if (mail.SetAuthPassword(password) != 0) {
            std::fprintf(stderr, "norvela-cli mail test: the password is 60 bytes or more\n");
            return 2;
        }
    }
    const std::string bodyFile = CliOption(args, "body-file");
    if (!bodyFile.empty()) {
        std::string path, utf8;
        if (!CliToSjis(bodyFile, path, "--body-file")) return 2;
        if (!ReadWholeFile(path, utf8)) {
            std::fprintf(stderr, "norvela-cli mail test: cannot read %s\n", bodyFile.c_str());
            return 2;
        }
        // The body is converted whole, before it is cut into lines. Cutting Shift-JIS at '\n' is
        // sound because the second byte of a two-byte character is never below 0x40.
        if (!CliToSjisText(utf8, body, "the body file")) return 2;
    }
    int index = 0;
    // Blank lines inside the body keep their index, but a final line break adds no line:
    // "a\r\n\r\nb\n" gives "a", "" and "b". An empty body sets no line at all.
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        mail.SetBodyLine(index++, line);
        start = end + 1;
    }

    // rc keeps the first failure: Send runs only after a connection that returned 0. The warning
    // is passed on in either case.
    int rc = mode == 0 ? mail.Connect() : mail.ConnectAuth(mode);
    ShowRequest(WarningRequest(mail.Warning()));
    if (rc == 0) rc = mail.Send();
    // Printed on failure too, since the server's reply is then what explains the code. The reply
    // and the encryption state are read before Disconnect.
    std::printf("result: %d\nencrypted: %s\nreply: %s\n", rc, mail.IsEncrypted() ? "yes" : "no",
                ToUtf8(Trimmed(mail.ReplyText())).c_str());
    mail.Disconnect();
    return rc == 0 ? 0 : 1;
}

// Questions on stderr: a mail merge is never sent by a default answer, only with --yes.
class CliQuestions : public StderrMessageService {
  public:
    explicit CliQuestions(bool yes) : yes_(yes) {}
    // The base class prints the request and its answer is dropped; the answer comes from yes_.
    // Without it OkCancel also gets No, so a caller that waits for Ok or Yes does not go ahead.
    MsgResult Show(const MessageBoxRequest& request) override {
        StderrMessageService::Show(request);
        if (request.buttons == MsgButtons::Ok) return MsgResult::Ok;
        return yes_ ? (request.buttons == MsgButtons::OkCancel ? MsgResult::Ok : MsgResult::Yes)
                    : MsgResult::No;
    }

  private:
    bool yes_ = false;
};

// Progress goes to stderr, which leaves stdout to the result lines that a script may read.
class StderrProgress : public CMyMailJob::IHost {
  public:
    void SetMessage(const std::string& text) override {
        std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
    }
    void SetProgress(int done, int total) override {
        std::fprintf(stderr, "%d / %d\n", done, total);
    }
};

// SIGINT, SIGTERM and SIGHUP cancel the job (the logs are still written), through a thread
// that waits for them, since a cancel takes a lock that no signal handler may take.
class SignalCancel {
  public:
    // The signals are blocked before the thread starts, because a new thread inherits the mask;
    // they then stay pending until sigtimedwait takes them. The job is held by reference and must
    // outlive this object.
    explicit SignalCancel(CMyMailJob& job) {
        sigemptyset(&set_);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set_, s);
        pthread_sigmask(SIG_BLOCK, &set_, &old_);
        watcher_ = std::thread([this, &job] {
            // Waits in slices of 100 ms, so the loop notices done_ soon after it is set even if no
            // signal comes. It goes on after a cancel, so a second Ctrl-C calls Cancel again
            // instead of ending the process.
            const timespec slice{0, 100 * 1000 * 1000};
            while (!done_) {
                if (sigtimedwait(&set_, nullptr, &slice) > 0) job.Cancel();
            }
        });
    }
    // The order matters: the flag ends the loop, the join makes sure the watcher no longer touches
    // the job, and only then does the old mask return. A signal still pending at that point takes
    // its former effect.
    ~SignalCancel() {
        done_ = true;
        watcher_.join();
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }

  private:
    sigset_t set_{};
    sigset_t old_{};
    // Written by the thread that owns the object and read by the watcher, hence atomic.
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

// Options and the body file are checked first, with exit code 2, before the program lock, the
// settings and the book are touched. The composer then runs the job through the callback given to
// it below.
int MailSend(const CliArgs& args) {
    std::string subject, where, bodyPath;
    bool haveSubject = false, haveBody = false;
    const std::string subjectUtf8 = CliOption(args, "subject", "", &haveSubject);
    const std::string bodyUtf8 = CliOption(args, "body-file", "", &haveBody);
    if (!haveSubject || !haveBody) {
        std::fprintf(stderr,
                     "usage: norvela-cli mail send --subject S --body-file F [--where CONDITION]"
                     " [--batch N] [--rest SECONDS] [--yes]\n");
        return 2;
    }
    bool haveWhere = false;
    const std::string whereUtf8 = CliOption(args, "where", "", &haveWhere);
    if (!CliToSjisText(subjectUtf8, subject, "--subject") ||
        !CliToSjisText(whereUtf8, where, "--where") ||
        !CliToSjis(bodyUtf8, bodyPath, "--body-file"))
        return 2;
    std::string bodyBytes, body;
    if (!ReadWholeFile(bodyPath, bodyBytes)) {
        std::fprintf(stderr, "norvela-cli mail send: cannot read %s\n", bodyUtf8.c_str());
        return 2;
    }
    if (!CliToSjisText(bodyBytes, body, "the body file")) return 2;
    // Sizes are counted after conversion, in Shift-JIS bytes, so 30 two-byte characters already
    // fill a 60-byte subject.
    if (subject.size() > CMyMailFile::kSubjectLimit || body.size() > CMyMailFile::kBodyLimit) {
        std::fprintf(stderr,
                     "norvela-cli mail send: the subject is at most 60 bytes and the body at "
                     "most 32000 (Shift-JIS)\n");
        return 2;
    }
    // The rest after every batch, as オプション → メール sets it unless given here.
    int batch = -1;
    // -1 stands for "not given"; 0 cannot, since it is a value the user may choose.
    int rest = -1;
    for (const auto& [name, value] : {std::pair{"batch", &batch}, std::pair{"rest", &rest}}) {
        bool given = false;
        const std::string text = CliOption(args, name, "", &given);
        if (!given) continue;
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // Empty text needs its own test, because strtol returns 0 for it and leaves end on the
        // terminator. "10x" stops at the x, and a number too large for long is clamped to its
        // maximum and fails the limit.
        if (text.empty() || *end != '\0' || v < 0 ||
            v > (std::string(name) == "rest" ? 86400 : 1000000)) {
            std::fprintf(stderr,
                         "norvela-cli mail send: --%s takes a whole number from 0 (--batch 0 "
                         "never rests; --rest at most 86400 seconds)\n",
                         name);
            return 2;
        }
        *value = static_cast<int>(v);
    }
    if (!CliTakeProgramLock()) return 1;

    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    // Only a value still at -1 takes the setting, so this has to follow ReadSettings.
    if (batch < 0) batch = global.MailBatch();
    if (rest < 0) rest = global.MailRest();
    // The user's book as the program opens it, but never a damaged one: nobody is there to
    // hear of the damage before the send log is written beside it.
    CMyAddressBook book(global);
    if (book.Read().state != BookLoad::kWhole) {
        std::fprintf(stderr, "norvela-cli mail send: the address book %s cannot be read\n",
                     ToUtf8(book.BookPath()).c_str());
        return 1;
    }
    // The sender and the recipients, as the main window gathers them.
    CMyRec rows;
    // The default condition applies only when --where is absent; an empty --where is passed on as
    // an empty condition. The rows gathered here are the composer's recipients and the total
    // printed at the end.
    const CMyAddressBook::MailStart start = book.GatherMail(
        haveWhere ? where
                  : FieldIs(BookField::kPrint, "1") + " and " + FieldIs(BookField::kSender, "0"),
        rows, ShowRequest);
    if (start.code == CMyAddressBook::kNoSender || start.code == CMyAddressBook::kNoSenderAddress) {
        ShowRequest(start.message);
        return 1;
    }
    // Below -1 the condition itself was refused, which is a usage error with exit code 2. Exactly
    // -1 ends with 1, and 0 or more goes on.
    if (start.filter < -1) {
        std::fprintf(stderr, "norvela-cli mail send: condition refused (MakeSql code %d)\n",
                     start.filter);
        return 2;
    }
    if (start.filter == -1) return 1;
    const std::string& senderName = start.senderName;
    const std::string& senderAddress = start.senderAddress;

    MailDocument doc;
    doc.subject = subject;
    doc.body = CMyMailFile::SplitLines(body);
    // --yes may stand before the command too (norvela-cli --yes mail send), as for the others.
    const auto* outer = dynamic_cast<const StderrMessageService*>(&Messages());
    // The outer service has to be asked before it is replaced on the next line. The cast gives
    // null for another kind of service, and then only this command's own --yes counts.
    CliQuestions questions(CliFlag(args, "yes") || (outer && outer->AssumeYes()));
    IMessageService* previous = SetMessageService(&questions);
    CMyMailComposer composer(global);
    composer.SetSender(senderName, senderAddress);
    composer.SetRecipients(&rows);
    int sent = 0;
    // The callback holds locals by reference, so it must not outlive this function. Inside it,
    // cancel is declared after job and is therefore destroyed first, which stops the watcher while
    // the job still exists.
    composer.SetRunJob([&](CMyMail& mail, const CMyLine& templates, CMyRec& recipients) {
        StderrProgress progress;
        CMyMailJob job;
        job.SetMailObject(&mail);
        job.SetTemplateList(&templates);
        job.SetRecipients(&recipients);
        job.SetMailFolder(composer.MailFolder());
        job.SetHost(&progress);
        job.SetBatchSize(batch);
        job.SetRestLength(CMyMailJob::RestMs(rest));
        SignalCancel cancel(job);
        const int result = job.Run(AskThroughMessages);
        ShowWarnings(job.Warnings());
        // Copied out because the job ends with the callback. If the callback never runs, sent
        // stays 0.
        sent = job.Sent();
        return result;
    });
    const int rc = composer.Send(doc, AskThroughMessages);
    for (const MessageBoxRequest& notice : composer.Notices()) ShowRequest(notice);
    // questions is a local object, so the earlier service must be back before any return below.
    // The notices are shown first and still go through questions.
    SetMessageService(previous);
    if (rc == CMyMailComposer::kNotSent) {
        std::printf("result: not sent\n");
        return 1;
    }
    // sent can be lower than recipients when the job stops early; only kComplete gives exit code
    // 0.
    std::printf("result: %d\nsent: %d\nrecipients: %d\n", rc, sent, rows.Count());
    return rc == CMyMailJob::kComplete ? 0 : 1;
}

}  // namespace

// The subcommand word is cut off, so each handler sees only its own options. The empty test comes
// first because args[0] needs an element.
int CmdMail(const CliArgs& args) {
    CliReadGaijiTable();  // names with 外字 go out as their characters
    if (!args.empty() && args[0] == "test") return MailTest(CliArgs(args.begin() + 1, args.end()));
    if (!args.empty() && args[0] == "send") return MailSend(CliArgs(args.begin() + 1, args.end()));
    std::fprintf(stderr, "norvela-cli mail: the subcommands are 'test' and 'send'\n");
    return 2;
}
