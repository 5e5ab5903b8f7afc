/*
 * Plays a fixed list of steps to one client over a loopback socket. The constructor listens before
 * it starts the thread, so a client can connect as soon as port() is nonzero. Run accepts, then
 * walks steps_, and its Line and Data steps read through ReadUntil from one buffer, so bytes that
 * come early wait for a later step. The test thread reads the recorded strings under mutex_ while
 * the worker fills them.
 */
#include "ScriptedServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {
constexpr int kWaitMs = 5000;
}

ScriptedServer::ScriptedServer(std::vector<Step> steps, bool ipv6) : steps_(std::move(steps)) {
    sockaddr_storage a{};
    socklen_t len = 0;
    if (ipv6) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
        a6->sin6_family = AF_INET6;
        a6->sin6_addr = in6addr_loopback;
        len = sizeof *a6;
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
        a4->sin_family = AF_INET;
        a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a4;
    }
    listen_ = socket(a.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address asks for port 0, so the system picks a free port and getsockname writes
    // it back into a.
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        listen(listen_, 1) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        port_ = 0;  // the test sees port 0 and fails to connect
        return;
    }
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
    thread_ = std::thread([this] { Run(); });
}

ScriptedServer::~ScriptedServer() {
    // Join comes before the closes because the worker still uses both descriptors until it ends.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (conn_ >= 0) close(conn_);
    if (listen_ >= 0) close(listen_);
}

std::string ScriptedServer::Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<std::string> ScriptedServer::Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::string ScriptedServer::DataOf(int message) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Messages count from 0; one not yet received gives an empty string.
    return message < static_cast<int>(data_.size()) ? data_[static_cast<size_t>(message)] : "";
}

// Takes the text before end and drops end itself: "NOOP\r\nQUIT\r\n" read to "\r\n" gives "NOOP"
// and leaves "QUIT\r\n" in buffer_. On stop, timeout, hangup or error it returns false and leaves
// out as it was.
bool ScriptedServer::ReadUntil(const std::string& end, std::string& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    for (;;) {
        const size_t at = buffer_.find(end);
        if (at != std::string::npos) {
            out = buffer_.substr(0, at);
            buffer_.erase(0, at + end.size());
            return true;
        }
        if (stop_ || std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{conn_, POLLIN, 0};
        // Waits in 50 ms slices so that stop_ and the deadline are looked at again.
        if (poll(&p, 1, 50) <= 0) continue;
        char chunk[4096];
        const ssize_t n = recv(conn_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        // Only received_ needs the lock; buffer_ is touched by the worker alone.
        std::lock_guard<std::mutex> lock(mutex_);
        received_.append(chunk, static_cast<size_t>(n));
    }
}

void ScriptedServer::Run() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        pollfd p{listen_, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            conn_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            break;
        }
    }
    if (conn_ < 0) return;
    for (const Step& s : steps_) {
        if (stop_) return;
        std::string text;
        switch (s.kind) {
            case Step::Send:
                // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and
                // end the test program.
                if (send(conn_, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL) < 0) return;
                break;
            case Step::Line:
                if (!ReadUntil("\r\n", text)) return;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    lines_.push_back(text);
                }
                break;
            case Step::Data:
                // The terminating "." line: CR LF . CR LF, the first CR LF ending the last line.
                if (!ReadUntil("\r\n.\r\n", text)) return;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Puts back the CR LF that ReadUntil took as part of the terminator:
                    // "Hi\r\n.\r\n" is kept as "Hi\r\n".
                    data_.push_back(text + "\r\n");
                }
                break;
            case Step::Pause:
                for (int waited = 0; waited < s.ms && !stop_; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                break;
            case Step::Close:
                // The descriptor stays open here; the destructor closes it.
                shutdown(conn_, SHUT_RDWR);
                return;
        }
    }
    std::string line;
    if (ReadUntil("\r\n", line)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        }
        if (line == "QUIT") send(conn_, "221 bye\r\n", 9, MSG_NOSIGNAL);
    }
    shutdown(conn_, SHUT_RDWR);
}
