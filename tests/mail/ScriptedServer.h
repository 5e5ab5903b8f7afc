// A scripted SMTP peer on a loopback socket, for what a real server rarely does: odd
// greetings, replies split over packets, silence, refusals. It accepts one connection and
// plays its steps in order on a thread of its own, recording every byte the client sends.
// Every wait is bounded, and the destructor ends the thread, so no test can hang on it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer {
  public:
    struct Step {
        enum Kind { Send, Line, Data, Pause, Close } kind = Send;
        std::string bytes;  // Send: what to write
        int ms = 0;         // Pause: how long
    };
    static Step Reply(std::string bytes) { return {Step::Send, std::move(bytes), 0}; }
    static Step ExpectLine() { return {Step::Line, {}, 0}; }  // one command line
    static Step ExpectData() { return {Step::Data, {}, 0}; }  // up to CR LF . CR LF
    static Step Pause(int ms) { return {Step::Pause, {}, ms}; }
    static Step Hangup() { return {Step::Close, {}, 0}; }

    // After the last step the server answers QUIT with 221 and closes. It listens on
    // 127.0.0.1, or on ::1 when ipv6 is set.
    explicit ScriptedServer(std::vector<Step> steps, bool ipv6 = false);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    // Every byte received so far, and the command lines one by one (without CR LF).
    std::string Received();
    std::vector<std::string> Lines();
    // What the client sent between DATA's 354 and the final ".", as on the wire.
    std::string DataOf(int message = 0);

  private:
    void Run();
    bool ReadUntil(const std::string& end, std::string& out);

    std::vector<Step> steps_;
    int listen_ = -1;
    int conn_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string received_;
    std::string buffer_;
    std::vector<std::string> lines_;
    std::vector<std::string> data_;
    std::thread thread_;
};
