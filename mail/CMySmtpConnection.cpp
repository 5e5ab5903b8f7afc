/*
 * Carries bytes between the client and one server socket, in plain or through OpenSSL. Open tries
 * the resolved addresses and keeps the first socket that connects; StartTls then lays a TLS
 * session over that same socket, and from there Write and Read choose their path by whether ssl_
 * is set. Waiting is bounded in two ways: the socket's own time-outs cover sends and the
 * handshake, while Read polls against a deadline first. OpenSSL's error queue is shared by the
 * whole thread, so failing paths empty it to keep old errors out of later results.
 */
#include "CMySmtpConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "Sjis.h"

namespace {

// A BIO on the connection's socket that never raises SIGPIPE: the client lives in a desktop
// program, which a server hanging up must not end.
int SocketOf(BIO* b) {
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(b)));
}

int BioWrite(BIO* b, const char* data, int length) {
    BIO_clear_retry_flags(b);
    const ssize_t n = send(SocketOf(b), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) BIO_set_retry_write(b);
    return static_cast<int>(n);
}

int BioRead(BIO* b, char* data, int length) {
    BIO_clear_retry_flags(b);
    const ssize_t n = recv(SocketOf(b), data, static_cast<size_t>(length), 0);
    if (n < 0 && errno == EINTR) BIO_set_retry_read(b);
    return static_cast<int>(n);
}

// The handshake flushes its BIO and takes any answer but a positive one as failure, so flush must
// give 1 although nothing is buffered here.
long BioCtrl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* SocketMethod() {
    // Built once, at the first call, and shared by all connections; it is never freed.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "mail socket");
        if (m) {
            BIO_meth_set_write(m, BioWrite);
            BIO_meth_set_read(m, BioRead);
            BIO_meth_set_ctrl(m, BioCtrl);
        }
        return m;
    }();
    return method;
}

// Connects within timeoutSeconds (0: the system's own limit).
bool ConnectWithin(int fd, const addrinfo* ai, int timeoutSeconds) {
    const int flags = fcntl(fd, F_GETFL, 0);
    // Non-blocking mode makes connect return at once with EINPROGRESS, so that poll can bound the
    // wait.
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        do {
            rc = poll(&p, 1, timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1);
        } while (rc < 0 && errno == EINTR);
        // Being writable only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded. A time-out (poll gives 0) ends as -1 too.
        int error = 0;
        socklen_t len = sizeof error;
        rc = (rc == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
                 ? 0
                 : -1;
    }
    // Later sends and the handshake rely on a blocking socket, with the time-outs Open sets on it.
    fcntl(fd, F_SETFL, flags);
    return rc == 0;
}

std::string OpenSslReason() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (e == 0) return "connection closed or timed out during the handshake";
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    return text;
}

}  // namespace

CMySmtpConnection::~CMySmtpConnection() {
    // The session goes before the context it was made from.
    Close();
    if (ctx_) SSL_CTX_free(ctx_);
}

void CMySmtpConnection::ForgetTrustStore() {
    if (ctx_) {
        // A session still running keeps its own reference to the context, so this does not disturb
        // it.
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
}

void CMySmtpConnection::Close() {
    if (ssl_) {
        // This also frees the BIO, which the session owns. The BIO has no destroy step that closes
        // the descriptor, so close is still needed below.
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
}

int CMySmtpConnection::Open(const std::string& host, int port, int timeoutSeconds) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list)
        return kNotResolved;
    // Every address of the host in turn: "localhost" may give ::1 first while the server
    // listens on 127.0.0.1 only.
    bool anySocket = false;
    // The time-out applies to each address anew: three silent addresses at 10 seconds each can
    // take 30 seconds.
    for (addrinfo* ai = list; ai && socket_ < 0; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        anySocket = true;
        if (ConnectWithin(fd, ai, timeoutSeconds)) {
            socket_ = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(list);
    // kRefused covers every failed connect, time-outs included; kNoSocket means that not even one
    // socket could be made.
    if (socket_ < 0) return anySocket ? kRefused : kNoSocket;
    if (timeoutSeconds > 0) {
        // Bounds every send and the TLS handshake, which wait outside Read.
        timeval tv{timeoutSeconds, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    return 0;
}

int CMySmtpConnection::StartTls(const std::string& host, const std::string& caFile,
                                std::string& text) {
    // caFile is read only while the context is being built. A later call with another file keeps
    // the old trust store unless ForgetTrustStore came between.
    if (!ctx_) {
        ctx_ = SSL_CTX_new(TLS_client_method());
        if (!ctx_) {
            text = Sjis(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n") + OpenSslReason();
            return kTlsSetupFailed;
        }
        SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx_);
        if (!caFile.empty() &&
            SSL_CTX_load_verify_locations(ctx_, ToUtf8(caFile).c_str(), nullptr) != 1) {
            const std::string why = OpenSslReason();
            // Were the context kept, the next call would skip this block and go on without the CA
            // file.
            SSL_CTX_free(ctx_);
            ctx_ = nullptr;
            text = Sjis(u8"証明書ファイルを読み込めません: ") + caFile + "\n" + why;
            return kTlsSetupFailed;
        }
        // A client context does not insist on a valid certificate by default; with this the
        // handshake itself fails on a bad one.
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    }
    ssl_ = SSL_new(ctx_);
    BIO* bio = SocketMethod() ? BIO_new(SocketMethod()) : nullptr;
    if (!ssl_ || !bio) {
        // The session takes ownership of the BIO only at SSL_set_bio, so until then it must be
        // freed by hand.
        if (bio) BIO_free(bio);
        text = Sjis(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n") + OpenSslReason();
        return kTlsSetupFailed;
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket_)));
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio);
    in6_addr ip6{};
    in_addr ip4{};
    if (inet_pton(AF_INET, host.c_str(), &ip4) == 1 ||
        inet_pton(AF_INET6, host.c_str(), &ip6) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, host.c_str());
        SSL_set1_host(ssl_, host.c_str());
    }
    if (SSL_connect(ssl_) != 1) {
        // Tells a rejected certificate from other handshake failures, so that the user reads the
        // reason that applies.
        const long verify = SSL_get_verify_result(ssl_);
        if (verify != X509_V_OK) {
            text = Sjis(u8"送信(SMTP)サーバーの証明書を確認できません。\n理由: ") +
                   X509_verify_cert_error_string(verify);
            ERR_clear_error();
        } else {
            text = Sjis(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n") + OpenSslReason();
        }
        return kTlsHandshakeFailed;
    }
    return 0;
}

bool CMySmtpConnection::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = 0;
        if (ssl_) {
            size_t written = 0;
            n = SSL_write_ex(ssl_, bytes.data(), bytes.size(), &written) == 1
                    ? static_cast<ssize_t>(written)
                    : -1;
            if (n < 0) ERR_clear_error();
        } else {
            n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
        }
        if (n <= 0) return false;
        // One call may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int64_t CMySmtpConnection::Read(char* buffer, size_t size, bool limited, Deadline deadline) {
    if (socket_ < 0) return 0;
    for (;;) {
        // Bytes TLS has already decrypted are not seen by poll.
        if (!(ssl_ && SSL_pending(ssl_) > 0)) {
            int waitMs = -1;
            if (limited) {
                // Worked out again on every turn, so a signal that interrupts poll does not extend
                // the deadline. Less than one millisecond left counts as none.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      deadline - std::chrono::steady_clock::now())
                                      .count();
                if (left <= 0) return kTimedOut;
                waitMs = static_cast<int>(left);
            }
            pollfd p{socket_, POLLIN, 0};
            const int rc = poll(&p, 1, waitMs);
            if (rc < 0 && errno == EINTR) continue;
            if (rc <= 0) return kTimedOut;
        }
        ssize_t n = 0;
        // SSL_read_ex can fail without a system call; an old EAGAIN left in errno would then pass
        // for a time-out below.
        errno = 0;
        if (ssl_) {
            size_t got = 0;
            if (SSL_read_ex(ssl_, buffer, size, &got) == 1) {
                n = static_cast<ssize_t>(got);
            } else {
                // close_notify is an orderly end; anything else is an error or the time-out.
                n = SSL_get_error(ssl_, 0) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
                ERR_clear_error();
            }
        } else {
            n = recv(socket_, buffer, size, 0);
            if (n < 0 && errno == EINTR) continue;
        }
        // Poll may report data when only part of a TLS record has come; the wait for the remainder
        // is ended by the socket's receive time-out, which shows up here.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kTimedOut;
        return n < 0 ? 0 : static_cast<int64_t>(n);
    }
}

void CMySmtpConnection::Shutdown() {
    // Called once, this sends our close_notify without waiting for the server's; the socket stays
    // open until Close.
    if (ssl_) SSL_shutdown(ssl_);
    ERR_clear_error();
}
