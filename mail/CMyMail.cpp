#include "CMyMail.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CMyMD5.h"
#include "Clock.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

constexpr size_t kReplyTextLimit = 1023;
// A server that never ends its line or its reply must not make the client hoard memory; what
// lies beyond these limits is read and dropped.
constexpr size_t kLineLimit = 4096;
constexpr size_t kLinesLimit = 200;

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!IsControl(static_cast<unsigned char>(c))) out += c;
    return out;
}

bool HasControl(std::string_view text) {
    for (char c : text)
        if (IsControl(static_cast<unsigned char>(c))) return true;
    return false;
}

void Wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

// Text for a mail: half-width katakana widened, and the half-width punctuation too, since a
// mail declared 7-bit ISO-2022-JP has no room for the 8-bit half-width forms.
std::string MailText(std::string_view text, size_t limit) {
    std::string w = CMyMail::WidenKana(text, limit);
    std::string out;
    static const char* const kPunct[] = {"\x81\x42", "\x81\x75", "\x81\x76", "\x81\x41",
                                         "\x81\x45"};  // 。「」、・
    for (size_t i = 0; i < w.size();) {
        const unsigned char c = static_cast<unsigned char>(w[i]);
        if (IsLeadByte(c) && i + 1 < w.size()) {
            out.append(w, i, 2);
            i += 2;
        } else if (c >= 0xA1 && c <= 0xA5) {
            out += kPunct[c - 0xA1];
            ++i;
        } else {
            out += w[i];
            ++i;
        }
    }
    return out;
}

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

long BioCtrl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* SocketMethod() {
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

int ServicePort() {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r("mail", "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found)
        return ntohs(static_cast<uint16_t>(found->s_port));
    return 25;
}

// Connects within timeoutSeconds (0: the system's own limit).
bool ConnectWithin(int fd, const addrinfo* ai, int timeoutSeconds) {
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        do {
            rc = poll(&p, 1, timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1);
        } while (rc < 0 && errno == EINTR);
        int error = 0;
        socklen_t len = sizeof error;
        rc = (rc == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
                 ? 0
                 : -1;
    }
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

CMyMail::CMyMail() = default;

CMyMail::~CMyMail() {
    CloseSocket();
    if (ctx_) SSL_CTX_free(ctx_);
    Wipe(password_);
}

// ---- setters ----

int CMyMail::SetLineWidth(int width) {
    lineWidth_ = width < 10 ? 10 : width > 255 ? 255 : width;
    body_.Clear();
    return 0;
}

int CMyMail::SetHost(const std::string& host) {
    host_.clear();
    if (host.size() >= 60 || HasControl(host)) return -1;
    host_ = host;
    return 0;
}

int CMyMail::SetAuthUser(const std::string& user) {
    user_.clear();
    if (user.size() >= 60) return -1;
    user_ = user;
    return 0;
}

int CMyMail::SetAuthPassword(const std::string& password) {
    Wipe(password_);
    if (password.size() >= 60) return -1;
    password_ = password;
    return 0;
}

int CMyMail::SetPort(int port) {
    port_ = port;
    return 0;
}

int CMyMail::SetTimeout(int seconds) {
    timeout_ = seconds;
    return 0;
}

int CMyMail::SetPriority(int priority) {
    priority_ = priority;
    return 0;
}

int CMyMail::SetTlsMode(int mode) {
    if (mode < kTlsAuto || mode > kTlsNever) return -1;
    tlsMode_ = mode;
    return 0;
}

int CMyMail::SetCaFile(const std::string& path) {
    caFile_ = path;
    if (ctx_) {  // the trust store is read when the context is made
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    return 0;
}

namespace {
int SetParty(const std::string& address, const std::string& name, std::string& addressOut,
             std::string& phraseOut, CMyBase64& base64) {
    if (address.size() >= 255) {
        addressOut.clear();
        phraseOut.clear();
        return -1;
    }
    addressOut = address;
    phraseOut.clear();
    if (name.size() > 80) return -1;
    const std::string clean = MailText(WithoutControls(name), 1000);
    if (!clean.empty()) phraseOut = base64.EncodeHeader(clean, true);
    return 0;
}
}  // namespace

int CMyMail::SetFrom(const std::string& address, const std::string& name) {
    return SetParty(address, name, fromAddress_, fromPhrase_, base64_);
}

int CMyMail::SetTo(const std::string& address, const std::string& name) {
    return SetParty(address, name, toAddress_, toPhrase_, base64_);
}

int CMyMail::SetSubject(const std::string& text) {
    if (text.size() > 80) {
        subject_.clear();
        return -1;
    }
    subjectText_ = WithoutControls(text);
    subject_ = subjectText_.empty() ? std::string()
                                    : base64_.EncodeHeader(MailText(subjectText_, 1000), true);
    return 0;
}

std::string CMyMail::WidenKana(std::string_view line, size_t limit) {
    // ｦ ｧ ｨ ｩ ｪ ｫ ｬ ｭ ｮ ｯ ｰ ｱ … ﾝ ﾞ ﾟ (0xA6-0xDF), as Shift-JIS of the full-width forms.
    static const unsigned short kWide[] = {
        0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362,
        0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350,
        0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365,
        0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377,
        0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
        0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
    static_assert(sizeof kWide / sizeof kWide[0] == 0xDF - 0xA6 + 1);
    // The voiced (ﾞ) and semi-voiced (ﾟ) forms Shift-JIS holds: ｶ-ｺ, ｻ-ｿ, ﾀ-ﾄ and ﾊ-ﾎ take ﾞ
    // as the next code, ﾊ-ﾎ take ﾟ as the one after, ｳﾞ is ヴ.
    auto voiced = [](unsigned char c, unsigned char mark) -> unsigned short {
        const unsigned short w = kWide[c - 0xA6];
        if (mark == 0xDE) {
            if (c == 0xB3) return 0x8394;
            if ((c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE)) return w + 1;
        } else if (c >= 0xCA && c <= 0xCE) {
            return w + 2;
        }
        return 0;
    };
    std::string out;
    for (size_t i = 0; i < line.size() && out.size() < limit;) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsLeadByte(c) && i + 1 < line.size()) {
            out.append(line.substr(i, 2));
            i += 2;
        } else if (c >= 0xA6 && c <= 0xDF) {
            unsigned short w = kWide[c - 0xA6];
            const unsigned char next =
                i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
            if ((next == 0xDE || next == 0xDF) && c < 0xDE) {
                if (const unsigned short v = voiced(c, next); v != 0) {
                    w = v;
                    ++i;  // the mark is part of this kana; a mark it cannot take stays a mark
                }
            }
            out += static_cast<char>(w >> 8);
            out += static_cast<char>(w & 0xFF);
            ++i;
        } else {
            out += static_cast<char>(c);
            ++i;
        }
    }
    return out;
}

int CMyMail::SetBodyLine(int index, const std::string& text) {
    if (index < 0) return -1;
    std::string line = MailText(text, 1000);
    line.resize(FitLength(line, 1000));
    // A line break inside a line would let the text end the DATA section early, so such a
    // line is always cut at send time, where every piece gets its own CR LF and dot check.
    const bool hasBreak = line.find_first_of("\r\n") != std::string::npos;
    std::string stored;
    if (line.size() > static_cast<size_t>(lineWidth_) || hasBreak) {
        stored = "1" + line;
    } else {
        stored = "0" + base64_.ToIso2022Jp(line);
    }
    return body_.Set(index, stored.data(), static_cast<int>(stored.size())) ? 0 : -1;
}

// ---- the connection ----

void CMyMail::CloseSocket() {
    if (ssl_) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (socket_ >= 0) {
        close(socket_);
        socket_ = -1;
    }
    started_ = false;
    pending_.clear();
}

int CMyMail::Fail(int code, const std::string& text) {
    CloseSocket();
    ShowWarning(text);
    return code;
}

bool CMyMail::WriteAll(std::string_view bytes) {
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
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int CMyMail::Command(std::string_view line) {
    if (!WriteAll(line)) {
        CloseSocket();
        reply_ = Sjis(u8"送信(SMTP)サーバーとの接続が切れました。");
        replyCode_ = 0;
        return 0;
    }
    return ReadReply();
}

// The reply text keeps at most kReplyTextLimit bytes, never half a double-byte character.
void CMyMail::AppendReply(const std::string& line) {
    if (reply_.size() >= kReplyTextLimit) return;
    reply_.append(line, 0, FitLength(line, kReplyTextLimit - reply_.size()));
}

int CMyMail::ReadReply() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(timeout_ > 0 ? timeout_ : 0);
    reply_.clear();
    replyLines_.clear();
    finalLine_.clear();
    replyCode_ = 0;
    if (socket_ < 0) {
        reply_ = Sjis(u8"送信(SMTP)サーバーとの接続が切れました。");
        return replyCode_;
    }
    std::string line;
    bool overlong = false;
    auto timeOver = [&] {
        CloseSocket();
        reply_ = Sjis(u8"999 タイムオーバー");
        replyCode_ = 999;
        return replyCode_;
    };
    for (;;) {
        // Take the complete lines already received.
        size_t start = 0;
        for (size_t lf; (lf = pending_.find('\n', start)) != std::string::npos; start = lf + 1) {
            std::string_view piece(pending_.data() + start, lf + 1 - start);
            if (!overlong) {
                const size_t room = kLineLimit - line.size();
                line.append(piece.substr(0, std::min(room, piece.size())));
            }
            overlong = false;
            AppendReply(line);
            std::string bare = line;
            while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
            line.clear();
            if (replyLines_.size() < kLinesLimit) replyLines_.push_back(bare);
            const bool more = bare.size() >= 4 &&
                              std::isdigit(static_cast<unsigned char>(bare[0])) &&
                              std::isdigit(static_cast<unsigned char>(bare[1])) &&
                              std::isdigit(static_cast<unsigned char>(bare[2])) && bare[3] == '-';
            if (!more) {
                finalLine_ = bare;
                long long code = 0;
                for (size_t i = 0;
                     i < bare.size() && i < 10 && std::isdigit(static_cast<unsigned char>(bare[i]));
                     ++i)
                    code = code * 10 + (bare[i] - '0');
                replyCode_ = code > INT_MAX ? INT_MAX : static_cast<int>(code);
                pending_.erase(0, lf + 1);
                return replyCode_;
            }
        }
        pending_.erase(0, start);
        if (!pending_.empty() && !overlong) {
            const size_t room = kLineLimit - line.size();
            line.append(pending_.substr(0, std::min(room, pending_.size())));
            if (line.size() >= kLineLimit) overlong = true;
            pending_.clear();
        } else {
            pending_.clear();
        }

        if (!(ssl_ && SSL_pending(ssl_) > 0)) {
            int waitMs = -1;
            if (timeout_ > 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                if (left <= 0) return timeOver();
                waitMs = static_cast<int>(left);
            }
            pollfd p{socket_, POLLIN, 0};
            const int rc = poll(&p, 1, waitMs);
            if (rc < 0 && errno == EINTR) continue;
            if (rc == 0) return timeOver();
            if (rc < 0) return timeOver();
        }
        char buffer[1024];
        ssize_t n = 0;
        errno = 0;
        if (ssl_) {
            size_t got = 0;
            if (SSL_read_ex(ssl_, buffer, sizeof buffer, &got) == 1) {
                n = static_cast<ssize_t>(got);
            } else {
                // close_notify is an orderly end; anything else is an error or the time-out.
                n = SSL_get_error(ssl_, 0) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
                ERR_clear_error();
            }
        } else {
            n = recv(socket_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return timeOver();
        if (n <= 0) {
            // The server hung up inside a reply: what came is the reply, without a code unless
            // its last line carried one.
            AppendReply(line);
            CloseSocket();
            if (reply_.empty()) reply_ = Sjis(u8"送信(SMTP)サーバーとの接続が切れました。");
            return replyCode_ = 0;
        }
        pending_.assign(buffer, static_cast<size_t>(n));
    }
}

bool CMyMail::Offers(const char* keyword) const {
    const size_t k = std::strlen(keyword);
    for (size_t i = 1; i < replyLines_.size(); ++i) {  // line 0 greets by name
        const std::string& l = replyLines_[i];
        if (l.size() >= 4 + k && strncasecmp(l.c_str() + 4, keyword, k) == 0 &&
            (l.size() == 4 + k || l[4 + k] == ' '))
            return true;
    }
    return false;
}

int CMyMail::StartTls() {
    if (!ctx_) {
        ctx_ = SSL_CTX_new(TLS_client_method());
        if (!ctx_)
            return Fail(-23, Sjis(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n") +
                                 OpenSslReason());
        SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx_);
        if (!caFile_.empty() &&
            SSL_CTX_load_verify_locations(ctx_, ToUtf8(caFile_).c_str(), nullptr) != 1) {
            const std::string why = OpenSslReason();
            SSL_CTX_free(ctx_);
            ctx_ = nullptr;
            return Fail(-23, Sjis(u8"証明書ファイルを読み込めません: ") + caFile_ + "\n" + why);
        }
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    }
    // Plain bytes that came after the STARTTLS answer are the network's, not the server's.
    pending_.clear();
    ssl_ = SSL_new(ctx_);
    BIO* bio = SocketMethod() ? BIO_new(SocketMethod()) : nullptr;
    if (!ssl_ || !bio) {
        if (bio) BIO_free(bio);
        return Fail(
            -23, Sjis(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n") + OpenSslReason());
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(socket_)));
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio);
    in6_addr ip6{};
    in_addr ip4{};
    if (inet_pton(AF_INET, host_.c_str(), &ip4) == 1 ||
        inet_pton(AF_INET6, host_.c_str(), &ip6) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), host_.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl_, host_.c_str());
        SSL_set1_host(ssl_, host_.c_str());
    }
    if (SSL_connect(ssl_) != 1) {
        const long verify = SSL_get_verify_result(ssl_);
        std::string text;
        if (verify != X509_V_OK) {
            text = Sjis(u8"送信(SMTP)サーバーの証明書を確認できません。\n理由: ") +
                   X509_verify_cert_error_string(verify);
            ERR_clear_error();
        } else {
            text = Sjis(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n") + OpenSslReason();
        }
        reply_ = text;
        return Fail(-23, text);
    }
    return 0;
}

int CMyMail::Open(int authMode) {
    Disconnect();
    if (host_.empty()) {
        ShowWarning(Sjis(u8"送信(SMTP)サーバーが設定されていません。"));
        return -50;
    }
    const int port = port_ == -1 ? ServicePort() : port_;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host_.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
        ShowWarning(Sjis(u8"送信(SMTP)サーバーが見つかりません。"));
        return -2;
    }
    // Every address of the host in turn: "localhost" may give ::1 first while the server
    // listens on 127.0.0.1 only.
    bool anySocket = false;
    for (addrinfo* ai = list; ai && socket_ < 0; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) continue;
        anySocket = true;
        started_ = true;
        authMode_ = authMode;
        if (ConnectWithin(fd, ai, timeout_)) {
            socket_ = fd;
        } else {
            close(fd);
        }
    }
    freeaddrinfo(list);
    if (socket_ < 0) {
        started_ = false;
        ShowWarning(anySocket ? Sjis(u8"サーバーソケットに接続失敗。")
                              : Sjis(u8"ソケットのオープンに失敗しました。"));
        return anySocket ? -4 : -3;
    }
    if (timeout_ > 0) {
        // Bounds every send and the TLS handshake, which wait outside ReadReply.
        timeval tv{timeout_, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    if (tlsMode_ == kTlsImplicit || (tlsMode_ == kTlsAuto && port == 465)) {
        const int rc = StartTls();
        if (rc != 0) return rc;
    }
    if (ReadReply() != 220) return Fail(-20, reply_);
    return 0;
}

int CMyMail::Identify(bool extended) {
    const bool mustStartTls = !ssl_ && tlsMode_ == kTlsRequireStartTls;
    if (!extended && !mustStartTls) {
        if (Command("HELO " + host_ + "\r\n") != 250) return Fail(-21, reply_);
        return 0;
    }
    if (Command("EHLO " + host_ + "\r\n") != 250) return Fail(-21, reply_);
    if (ssl_ || tlsMode_ == kTlsNever) return 0;
    if (!Offers("STARTTLS")) {
        if (!mustStartTls) return 0;
        const std::string text = Sjis(
            u8"送信(SMTP)サーバーが暗号化(STARTTLS)に対応していないため、接続を中止しました。");
        reply_ = text;
        return Fail(-22, text);
    }
    if (Command("STARTTLS\r\n") != 220) return Fail(-21, reply_);
    if (const int rc = StartTls(); rc != 0) return rc;
    // What the server said before TLS is not to be trusted; ask again.
    if (Command("EHLO " + host_ + "\r\n") != 250) return Fail(-21, reply_);
    return 0;
}

int CMyMail::Connect() {
    if (const int rc = Open(0); rc != 0) return rc;
    return Identify(false);
}

int CMyMail::ConnectAuth(int mode) {
    if (const int rc = Open(mode); rc != 0) return rc;
    if (const int rc = Identify(true); rc != 0) return rc;
    if (mode == 2) {
        if (Command("AUTH CRAM-MD5\r\n") != 334) return Fail(-21, reply_);
        size_t p = 0;
        while (p < finalLine_.size() && std::isdigit(static_cast<unsigned char>(finalLine_[p])))
            ++p;
        while (p < finalLine_.size() && finalLine_[p] == ' ') ++p;
        const std::string challenge = base64_.Base64Decode(std::string_view(finalLine_).substr(p));
        CMyMD5 md5;
        const unsigned char* digest =
            md5.HmacMd5(challenge.data(), challenge.size(), password_.data(), password_.size());
        std::string response = user_ + " ";
        char hex[3];
        for (size_t i = 0; i < CMyMD5::kDigestLength; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", digest[i]);
            response += hex;
        }
        std::string line = base64_.Base64Encode(response) + "\r\n";
        const int code = Command(line);
        Wipe(response);
        Wipe(line);
        base64_.Clear();
        if (code != 235) return Fail(-21, reply_);
        return 0;
    }
    if (Command("AUTH LOGIN\r\n") != 334) return Fail(-21, reply_);
    if (Command(base64_.Base64Encode(user_) + "\r\n") != 334) return Fail(-21, reply_);
    std::string line = base64_.Base64Encode(password_) + "\r\n";
    base64_.Clear();
    const int code = Command(line);
    Wipe(line);
    if (code != 235) return Fail(-21, reply_);
    return 0;
}

int CMyMail::Reconnect() {
    return authMode_ <= 0 ? Connect() : ConnectAuth(authMode_);
}

void CMyMail::Disconnect() {
    if (socket_ >= 0) {
        if (WriteAll("QUIT\r\n")) ReadReply();
        if (ssl_) SSL_shutdown(ssl_);
        ERR_clear_error();
    }
    CloseSocket();
}

// ---- sending ----

int CMyMail::CheckAddress(const std::string& address, const std::string& label) {
    if (address.empty()) {
        reply_ = label + Sjis(u8"アドレスが未入力です。");
        return 1;
    }
    bool invalid = address[0] == '@' || HasControl(address);
    int ats = 0, dots = 0;
    char last = address[0];
    for (size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        last = c;
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < address.size()) {
            ++i;
            continue;
        }
        if (c == '@') ++ats;
        if (c == '.' && ats > 0) ++dots;
    }
    if (ats != 1 || dots == 0 || last == '@' || last == '.') invalid = true;
    if (invalid) {
        reply_ = label + Sjis(u8"アドレスが不正です。");
        return 2;
    }
    return 0;
}

std::string CMyMail::DateLine() const {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const LocalDateTime now = Now();
    // The zone of the local clock, so that a machine set to another zone dates its mail right.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const long offset = tm.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char line[128];
    std::snprintf(line, sizeof line, "Date: %s, %d %s %d %02d:%02d:%02d %c%02ld%02ld\r\n",
                  kDays[now.dayOfWeek % 7], now.day, kMonths[(now.month + 11) % 12], now.year,
                  now.hour, now.minute, now.second, offset < 0 ? '-' : '+', absOffset / 60,
                  absOffset % 60);
    return line;
}

void CMyMail::SendBodyLine(std::string& out, std::string_view stored) {
    if (stored.empty()) {
        out += "\r\n";
        return;
    }
    std::string_view text = stored.substr(1);
    if (stored[0] == '0') {
        out.append(text);
        out += "\r\n";
        return;
    }
    const size_t width = static_cast<size_t>(lineWidth_);
    for (;;) {
        const size_t br = text.find_first_of("\r\n");
        std::string_view segment = text.substr(0, br);
        while (segment.size() > width) {
            const size_t n = FitLength(segment, width);
            out += base64_.ToIso2022Jp(segment.substr(0, n));
            out += "\r\n";
            segment.remove_prefix(n);
        }
        out += base64_.ToIso2022Jp(segment);
        out += "\r\n";
        if (br == std::string_view::npos) break;
        text.remove_prefix(
            br + ((text[br] == '\r' && br + 1 < text.size() && text[br + 1] == '\n') ? 2 : 1));
    }
}

int CMyMail::Send() {
    if (!IsConnected()) {
        reply_ = Sjis(u8"送信(SMTP)サーバーと接続されていません。");
        return -1;
    }
    if (const int r = CheckAddress(fromAddress_, Sjis(u8"送信元")); r != 0) return -149 - r;
    if (const int r = CheckAddress(toAddress_, Sjis(u8"宛先")); r != 0) return -154 - r;
    if (Command("MAIL FROM: <" + fromAddress_ + ">\r\n") != 250) return -101;
    if (Command("RCPT TO: <" + toAddress_ + ">\r\n") != 250) return -102;
    if (Command("DATA\r\n") != 354) return -103;

    std::string data;
    data += "X-Mailer: Kiv\r\n";
    data += "Content-Type: text/plain; charset=iso-2022-jp\r\n";
    data += "Content-Transfer-Encoding: 7bit\r\n";
    data += DateLine();
    data += fromPhrase_.empty() ? "From: " + fromAddress_ + "\r\n"
                                : "From: " + fromPhrase_ + " <" + fromAddress_ + ">\r\n";
    data += toPhrase_.empty() ? "To: " + toAddress_ + "\r\n"
                              : "To: " + toPhrase_ + " <" + toAddress_ + ">\r\n";
    if (priority_ == 1) data += "X-Priority: 1 (High)\r\n";
    data +=
        subject_.empty() ? std::string("Subject: No Title\r\n") : "Subject: " + subject_ + " \r\n";
    data += "\r\n";
    for (int i = 0; i < body_.Count(); ++i) {
        const char* bytes = body_.Get(i);
        SendBodyLine(data, bytes ? std::string_view(bytes, static_cast<size_t>(body_.Length(i)))
                                 : std::string_view());
    }
    data += ".\r\n";
    if (Command(data) != 250) return -104;
    return 0;
}
