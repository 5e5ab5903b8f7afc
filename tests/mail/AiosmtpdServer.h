// A real SMTP server for a test: smtp_server.py (aiosmtpd under Debian's /usr/bin/python3) on
// 127.0.0.1 and a free port, with AUTH LOGIN and CRAM-MD5 and, when asked, STARTTLS or TLS
// from the first byte. The destructor stops it (stdin closed, then SIGKILL after a bounded
// wait), so no server outlives its test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "TestEnv.h"

class AiosmtpdServer {
  public:
    enum Mode { kPlain, kStartTls, kImplicitTls };
    AiosmtpdServer(Mode mode, const std::string& certFile, const std::string& keyFile,
                   const std::string& user = "user", const std::string& password = "secret",
                   const std::vector<std::string>& extraArgs = {});
    ~AiosmtpdServer();
    AiosmtpdServer(const AiosmtpdServer&) = delete;
    AiosmtpdServer& operator=(const AiosmtpdServer&) = delete;

    // 0 when the server did not come up.
    int port() const { return port_; }
    // What the server's email package decoded from message n (1-based), UTF-8, with CR
    // removed; empty when it did not arrive within the wait.
    std::string Decoded(int n, int waitMs = 10000) const;
    // The message as the server stored it (dot transparency undone).
    std::string Raw(int n) const;
    // How many messages arrived so far.
    int Count() const;

  private:
    TempDir out_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

// A throw-away certificate and key made by `openssl req`, valid for the given subjectAltName.
bool MakeCertificate(const std::string& cert, const std::string& key, const std::string& san);

// Runs a program with extra environment entries ("NAME=value"), collects its stdout and stderr
// and waits at most waitMs; -1 when it could not start or was killed for taking too long.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               std::string& out, std::string& err, int waitMs = 30000);
