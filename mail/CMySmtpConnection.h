// CMySmtpConnection: the byte stream under the SMTP client: a TCP connection to a host (every
// address of the name in turn, within a time-out), TLS on it from the first byte or after
// STARTTLS, with the server's certificate checked against the host name, and reads that wait
// for bytes no longer than a deadline.
//
// What a caller may rely on: no operation shows a message or raises SIGPIPE; a failure leaves
// the connection as it was (Open: closed); Close may be called at any time and also frees the
// TLS session; the TLS context (the trust store) is made at the first StartTls and kept until
// ForgetTrustStore or destruction. One object is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ssl_ctx_st;
struct ssl_st;

class CMySmtpConnection {
  public:
    // Results of Open (the values CMyMail's connect operations return).
    static constexpr int kNotResolved = -2;
    static constexpr int kNoSocket = -3;
    static constexpr int kRefused = -4;
    // Results of StartTls besides 0.
    static constexpr int kTlsSetupFailed = 1;      // no context, or the CA file unreadable
    static constexpr int kTlsHandshakeFailed = 2;  // handshake or certificate check failed
    // Read's result when no byte came before the deadline.
    static constexpr int64_t kTimedOut = -1;

    using Deadline = std::chrono::steady_clock::time_point;

    CMySmtpConnection() = default;
    ~CMySmtpConnection();
    CMySmtpConnection(const CMySmtpConnection&) = delete;
    CMySmtpConnection& operator=(const CMySmtpConnection&) = delete;

    // Connects to host:port; timeoutSeconds (0: the system's own limits) also bounds every
    // later send, receive and handshake. 0, kNotResolved, kNoSocket or kRefused.
    int Open(const std::string& host, int port, int timeoutSeconds);
    // Starts TLS on the open connection, verifying the certificate for host (a name or an IP
    // address) against the system store and caFile (a program path; empty: none). 0, or
    // kTlsSetupFailed / kTlsHandshakeFailed with the reason (Shift-JIS) in text.
    int StartTls(const std::string& host, const std::string& caFile, std::string& text);
    // The trust store is read again at the next StartTls.
    void ForgetTrustStore();

    // Sends all bytes; false when the connection failed.
    bool Write(std::string_view bytes);
    // Receives up to size bytes, waiting until deadline (limited) or without limit: the number
    // received, 0 when the peer closed or the connection failed, or kTimedOut.
    int64_t Read(char* buffer, size_t size, bool limited, Deadline deadline);
    // Sends TLS close_notify, when encrypted.
    void Shutdown();
    void Close();

    bool IsOpen() const { return socket_ >= 0; }
    bool IsEncrypted() const { return ssl_ != nullptr; }

  private:
    int socket_ = -1;
    ssl_ctx_st* ctx_ = nullptr;
    ssl_st* ssl_ = nullptr;
};
