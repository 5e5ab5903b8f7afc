// norvela-cli mail test: one message through the program's own SMTP client, so a server and
// its settings can be tried without the windows. The password comes from the environment,
// never from the command line, where other users of the machine could read it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CMyMail.h"
#include "CliCommands.h"
#include "FileSystem.h"
#include "Sjis.h"

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

int MailTest(const CliArgs& args) {
    std::string host, from, to, fromName, toName, subject, body, user;
    if (!CliToSjis(CliOption(args, "host"), host, "--host") ||
        !CliToSjis(CliOption(args, "from"), from, "--from") ||
        !CliToSjis(CliOption(args, "to"), to, "--to") ||
        !CliToSjis(CliOption(args, "from-name"), fromName, "--from-name") ||
        !CliToSjis(CliOption(args, "to-name"), toName, "--to-name") ||
        !CliToSjis(CliOption(args, "subject"), subject, "--subject") ||
        !CliToSjis(CliOption(args, "user"), user, "--user"))
        return 2;
    const std::string auth = CliOption(args, "auth", "none");
    const int mode = auth == "none" ? 0 : auth == "login" ? 1 : auth == "cram-md5" ? 2 : -1;
    const std::string tls = CliOption(args, "tls", "auto");
    const int tlsMode = tls == "auto"       ? CMyMail::kTlsAuto
                        : tls == "starttls" ? CMyMail::kTlsRequireStartTls
                        : tls == "tls"      ? CMyMail::kTlsImplicit
                        : tls == "none"     ? CMyMail::kTlsNever
                                            : -1;
    if (host.empty() || mode < 0 || tlsMode < 0) {
        std::fprintf(stderr,
                     "norvela-cli mail test: --host is required; --auth is none, login or "
                     "cram-md5; --tls is auto, starttls, tls or none\n");
        return 2;
    }
    // atoi took "abc" and "-1" as no limit at all: a silent server then held the command for
    // ever.
    const std::string timeoutText = CliOption(args, "timeout", "30");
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
    mail.SetTimeout(timeout);
    mail.SetPort(std::atoi(CliOption(args, "port", "25").c_str()));
    mail.SetPriority(std::atoi(CliOption(args, "priority", "3").c_str()));
    mail.SetLineWidth(std::atoi(CliOption(args, "width", "80").c_str()));
    std::string caFile;
    if (!CliToSjis(CliOption(args, "ca-file"), caFile, "--ca-file")) return 2;
    mail.SetCaFile(caFile);
    if (mail.SetHost(host) != 0 || mail.SetAuthUser(user) != 0 || mail.SetSubject(subject) != 0 ||
        mail.SetFrom(from, fromName) != 0 || mail.SetTo(to, toName) != 0) {
        std::fprintf(stderr,
                     "norvela-cli mail test: a value is too long or holds a control character "
                     "(host and user below 60 bytes, names and subject at most 80)\n");
        return 2;
    }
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
        if (!CliToSjis(utf8, body, "the body file")) return 2;
    }
    int index = 0;
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        mail.SetBodyLine(index++, line);
        start = end + 1;
    }

    int rc = mode == 0 ? mail.Connect() : mail.ConnectAuth(mode);
    if (rc == 0) rc = mail.Send();
    std::printf("result: %d\nencrypted: %s\nreply: %s\n", rc, mail.IsEncrypted() ? "yes" : "no",
                ToUtf8(Trimmed(mail.ReplyText())).c_str());
    mail.Disconnect();
    return rc == 0 ? 0 : 1;
}

}  // namespace

int CmdMail(const CliArgs& args) {
    if (!args.empty() && args[0] == "test") return MailTest(CliArgs(args.begin() + 1, args.end()));
    std::fprintf(stderr, "norvela-cli mail: the only subcommand is 'test'\n");
    return 2;
}
