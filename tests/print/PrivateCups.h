// A private CUPS daemon for the print tests: its own ServerRoot and spool in a temporary folder,
// listening on a socket there, with CUPS_SERVER (and libcups) pointed at it for the life of the
// object, stopped and forgotten afterwards. Needs root (cupsd runs its backends as root or lp).
// File device URIs are allowed, so a queue can print into a file of the test.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TestEnv.h"

extern char** environ;

class PrivateCups {
  public:
    explicit PrivateCups(const std::string& root) : root_(root) {
        for (const char* d : {"etc/ppd", "spool", "tmp", "cache", "state", "log"})
            std::filesystem::create_directories(root_ + "/" + d);
        // The filters' user must reach the folders below through the temporary folder.
        chmod(std::filesystem::path(root_).parent_path().c_str(), 0755);
        chmod(root_.c_str(), 0755);
        // The filters run as an unprivileged user and must be able to write here.
        chmod((root_ + "/spool").c_str(), 01777);
        chmod((root_ + "/tmp").c_str(), 01777);
        socket_ = root_ + "/cups.sock";
        WriteFileBytes(root_ + "/etc/cupsd.conf",
                       "Listen " + socket_ +
                           "\nLogLevel info\nWebInterface No\nBrowsing No\n"
                           "BrowseLocalProtocols none\nDefaultAuthType None\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                           "    Allow all\n  </Limit>\n</Policy>\n");
        WriteFileBytes(root_ + "/etc/cups-files.conf",
                       "ServerRoot " + root_ + "/etc\nRequestRoot " + root_ + "/spool\nTempDir " +
                           root_ + "/tmp\nCacheDir " + root_ + "/cache\nStateDir " + root_ +
                           "/state\nErrorLog " + root_ + "/log/error_log\nAccessLog " + root_ +
                           "/log/access_log\nPageLog " + root_ +
                           "/log/page_log\nPrintcap /dev/null\nSystemGroup root\nFileDevice Yes\n");
        const std::string conf = root_ + "/etc/cupsd.conf";
        const std::string files = root_ + "/etc/cups-files.conf";
        const char* argv[] = {"/usr/sbin/cupsd", "-f",   "-c", conf.c_str(), "-s",
                              files.c_str(),     nullptr};
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        for (int i = 0; i < 100 && pid_ > 0 && !std::filesystem::exists(socket_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        cupsSetServer(socket_.c_str());
    }
    ~PrivateCups() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    bool Running() const { return pid_ > 0 && std::filesystem::exists(socket_); }
    std::string ErrorLog() const { return ReadFileBytes(root_ + "/log/error_log"); }

  private:
    std::string root_;
    std::string socket_;
    pid_t pid_ = -1;
};
