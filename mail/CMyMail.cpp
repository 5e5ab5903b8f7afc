/*
 * Sends plain-text Japanese mail over SMTP, one recipient per message. The setters turn Shift-JIS
 * text into a form fit for mail and keep it; Connect or ConnectAuth then opens the socket, starts
 * TLS as the mode asks and logs in if wanted. Send writes envelope, headers and body, and can be
 * repeated on the same connection. Command and ReadReply carry the dialogue and leave the server's
 * answer in reply_ and replyCode_; a failure while connecting also puts a text in warning_. Zero
 * means success; a refusal while connecting closes the socket, one in Send leaves it open.
 */
#include "CMyMail.h"

#include <netdb.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CMyGaiji.h"
#include "CMyKana.h"
#include "CMyMD5.h"
#include "CMyMailHeader.h"
#include "Clock.h"
#include "JisX0208.h"
#include "Sjis.h"

namespace {

// Takes an unsigned char because plain char may be signed: a Shift-JIS byte such as 0x82 would
// then be negative and pass the test c < 0x20.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Going byte by byte cannot split a double-byte character, because Shift-JIS trail bytes start at
// 0x40 and leave out 0x7F. A CR or LF left in a name or subject would begin a new header line.
std::string WithoutControls(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!IsControl(static_cast<unsigned char>(c))) out += c;
    return out;
}

// For text that must be refused rather than altered: a host or address with a byte removed would
// be a different one, and a CR LF inside it would end the SMTP command early.
bool HasControl(std::string_view text) {
    for (char c : text)
        if (IsControl(static_cast<unsigned char>(c))) return true;
    return false;
}

// OPENSSL_cleanse is not optimised away as a plain memset may be. It has to run before clear(),
// which sets the size to 0 but need not erase the bytes.
void Wipe(std::string& s) {
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

// Text for a mail: half-width katakana widened, and the half-width punctuation too, since a
// mail declared 7-bit ISO-2022-JP has no room for the 8-bit half-width forms.
std::string MailText(std::string_view text, size_t limit) {
    std::string w = CMyKana::ToFullWidth(text, limit);
    std::string out;
    static const char* const kPunct[] = {"\x81\x42", "\x81\x75", "\x81\x76", "\x81\x41",
                                         "\x81\x45"};  // 。「」、・
    for (size_t i = 0; i < w.size();) {
        const unsigned char c = static_cast<unsigned char>(w[i]);
        // Pairs are tested first, so that a trail byte in 0xA1 to 0xA5 is not taken for half-width
        // punctuation: 0x83 0xA1 is copied whole. A lead byte at the very end has no partner and
        // is copied alone.
        if (IsLeadByte(c) && i + 1 < w.size()) {
            out.append(w, i, 2);
            i += 2;
        } else if (c >= 0xA1 && c <= 0xA5) {
            // The table follows the code order: 0xA1 takes entry 0 (。) and 0xA4 takes entry 3 (、).
            // One byte becomes two here, so the result can be longer than w.
            out += kPunct[c - 0xA1];
            ++i;
        } else {
            out += w[i];
            ++i;
        }
    }
    return out;
}

// Looks up the port the system's services database gives for "mail" over TCP, and falls back to
// 25. s_port is in network byte order, hence ntohs.
int ServicePort() {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r("mail", "tcp", &entry, buffer, sizeof buffer, &found) == 0 && found)
        return ntohs(static_cast<uint16_t>(found->s_port));
    return 25;
}

}  // namespace

CMyMail::CMyMail() = default;

CMyMail::~CMyMail() {
    // Closes without a QUIT, so destruction does not wait for a server's answer; call Disconnect
    // first for an orderly end.
    CloseSocket();
    Wipe(password_);
}

// ---- setters ----

int CMyMail::SetLineWidth(int width) {
    // The width is held to 10 to 255 columns; the lower bound leaves room for a two-byte character
    // in every piece WireForm cuts. The body is dropped because its lines may hold pieces cut at
    // the old width, so set the width before the body lines.
    lineWidth_ = width < 10 ? 10 : width > 255 ? 255 : width;
    body_.clear();
    return 0;
}

int CMyMail::SetHost(const std::string& host) {
    // Cleared before the test, so a refused host leaves none at all and Open answers -50 instead
    // of using the previous server.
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
    // The old password is wiped before the length test; after a refusal none is stored.
    Wipe(password_);
    if (password.size() >= 60) return -1;
    password_ = password;
    return 0;
}

int CMyMail::SetPort(int port) {
    // A port of -1 makes Open ask ServicePort.
    port_ = port;
    return 0;
}

int CMyMail::SetTimeout(int seconds) {
    // In ReadReply this is the time for one whole reply; zero or less means no limit.
    timeout_ = seconds;
    return 0;
}

int CMyMail::SetPriority(int priority) {
    priority_ = priority;
    return 0;
}

int CMyMail::SetTlsMode(int mode) {
    // The range test relies on kTlsAuto being the lowest mode and kTlsNever the highest. A refused
    // mode leaves the current one in force.
    if (mode < kTlsAuto || mode > kTlsNever) return -1;
    tlsMode_ = mode;
    return 0;
}

int CMyMail::SetCaFile(const std::string& path) {
    caFile_ = path;
    connection_.ForgetTrustStore();  // the trust store is read when the context is made
    return 0;
}

namespace {
// Shared by SetFrom and SetTo. An address of 255 bytes or more clears both outputs, while a name
// over 80 bytes is refused with the address already stored. Control bytes in the address are kept
// here and rejected by CheckAddress when Send runs.
int SetParty(const std::string& address, const std::string& name, std::string& addressOut,
             std::string& nameOut) {
    if (address.size() >= 255) {
        addressOut.clear();
        nameOut.clear();
        return -1;
    }
    addressOut = address;
    nameOut.clear();
    if (name.size() > 80) return -1;
    nameOut = WithJisX0208Codes(MailText(WithoutControls(name), 1000));
    return 0;
}
}  // namespace

int CMyMail::SetFrom(const std::string& address, const std::string& name) {
    return SetParty(address, name, fromAddress_, fromName_);
}

int CMyMail::SetTo(const std::string& address, const std::string& name) {
    return SetParty(address, name, toAddress_, toName_);
}

int CMyMail::SetSubject(const std::string& text) {
    if (text.size() > 80) {
        subject_.clear();
        return -1;
    }
    subjectText_ = WithoutControls(text);
    // The 80-byte limit applies to the text as given; widening can make the stored subject longer.
    // An empty subject_ is sent as "No Title".
    subject_ = WithJisX0208Codes(MailText(subjectText_, 1000));
    return 0;
}

int CMyMail::SetBodyLine(int index, const std::string& text) {
    if (index < 0) return -1;
    std::string line = MailText(text, 1000);
    // Widening can turn one byte into two, so the line is cut again to 1000 bytes, about what
    // ToIso2022Jp takes from one line.
    line.resize(FitLength(line, 1000));
    // Lines may be set in any order: index 3 on an empty body makes four entries, and those not
    // yet set go out as empty lines.
    if (static_cast<size_t>(index) >= body_.size()) body_.resize(static_cast<size_t>(index) + 1);
    BodyLine& b = body_[static_cast<size_t>(index)];
    b.text = WithJisX0208Codes(line);
    b.jis = IsJisX0208Text(b.text);
    // Both cached wire forms belong to the old text. Without resetting the flags WireForm would
    // return them for the new one.
    b.iso.clear();
    b.utf8.clear();
    b.isoReady = b.utf8Ready = false;
    return 0;
}

int CMyMail::SetCharset(int mode) {
    if (mode != kCharsetAuto && mode != kCharsetUtf8) return -1;
    charset_ = mode;
    return 0;
}

// Measures the line after the widening SetBodyLine applies, so a half-width 。 counts 2 columns,
// not 1.
size_t CMyMail::MailWidth(std::string_view line) {
    // In Shift-JIS a character's bytes are its columns: a full-width one 2, a half-width one 1.
    return MailText(line, 1000).size();
}

// ---- the connection ----

void CMyMail::CloseSocket() {
    connection_.Close();
    // Bytes left over from this connection must not be read as the greeting or a reply of the next
    // one.
    replies_.DropPending();
}

// Ends a failed connection attempt and hands code back, so callers can return its result directly.
// It leaves reply_ and replyCode_ as they were.
int CMyMail::Fail(int code, const std::string& text) {
    CloseSocket();
    warning_ = text;
    return code;
}

// The caller supplies the CR LF. A failed write returns 0, which differs from every code the
// callers compare with, so they need no separate test for a lost connection.
int CMyMail::Command(std::string_view line) {
    if (!connection_.Write(line)) {
        CloseSocket();
        reply_ = Sjis(u8"送信(SMTP)サーバーとの接続が切れました。");
        replyCode_ = 0;
        return 0;
    }
    return ReadReply();
}

int CMyMail::ReadReply() {
    const bool limited = timeout_ > 0;
    // The deadline is fixed once for the whole reply, so a server that sends a few bytes at a time
    // cannot extend it. When limited is false the value is only a placeholder.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limited ? timeout_ : 0);
    reply_.clear();
    replyCode_ = 0;
    if (!connection_.IsOpen()) {
        reply_ = Sjis(u8"送信(SMTP)サーバーとの接続が切れました。");
        return replyCode_;
    }
    // If Begin() already reports a complete reply, the loop is skipped and nothing is read from
    // the socket.
    bool complete = replies_.Begin();
    while (!complete) {
        char buffer[1024];
        const int64_t n = connection_.Read(buffer, sizeof buffer, limited, deadline);
        if (n == CMySmtpConnection::kTimedOut) {
            CloseSocket();
            reply_ = Sjis(u8"999 タイムオーバー");
            // A timeout closes the socket, because an answer arriving late would be taken for the
            // reply to the next command.
            replyCode_ = 999;
            return replyCode_;
        }
        if (n == 0) {
            // The server hung up inside a reply: what came is the reply, without a code.
            replies_.EndOfStream();
            CloseSocket();
            reply_ = replies_.Text();
            if (reply_.empty()) reply_ = Sjis(u8"送信(SMTP)サーバーとの接続が切れました。");
            return replyCode_ = 0;
        }
        complete = replies_.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    }
    reply_ = replies_.Text();
    replyCode_ = replies_.Code();
    return replyCode_;
}

int CMyMail::StartTls() {
    // Plain bytes that came after the STARTTLS answer are the network's, not the server's.
    replies_.DropPending();
    std::string text;
    const int rc = connection_.StartTls(host_, caFile_, text);
    if (rc == 0) return 0;
    // Only a failed handshake replaces reply_; for other failures the text goes to warning_ alone.
    if (rc == CMySmtpConnection::kTlsHandshakeFailed) reply_ = text;
    return Fail(-23, text);
}

int CMyMail::Open(int authMode) {
    // Ends any earlier session first, so Open can be called again at any time. With a connection
    // open this overwrites reply_ with the answer to QUIT.
    Disconnect();
    warning_.clear();
    if (host_.empty()) {
        warning_ = Sjis(u8"送信(SMTP)サーバーが設定されていません。");
        return -50;
    }
    const int port = port_ == -1 ? ServicePort() : port_;
    const int rc = connection_.Open(host_, port, timeout_);
    // The mode is remembered even when the server refused the connection, so that Reconnect can
    // repeat the same kind of login later.
    if (rc == 0 || rc == CMySmtpConnection::kRefused) authMode_ = authMode;
    if (rc == CMySmtpConnection::kNotResolved) {
        warning_ = Sjis(u8"送信(SMTP)サーバーが見つかりません。");
        return rc;
    }
    if (rc != 0) {
        warning_ = rc == CMySmtpConnection::kRefused ? Sjis(u8"サーバーソケットに接続失敗。")
                                                     : Sjis(u8"ソケットのオープンに失敗しました。");
        return rc;
    }
    // With implicit TLS the handshake comes before the greeting, so it must be done before
    // ReadReply. Automatic mode chooses this for port 465 only.
    if (tlsMode_ == kTlsImplicit || (tlsMode_ == kTlsAuto && port == 465)) {
        if (const int tls = StartTls(); tls != 0) return tls;
    }
    if (ReadReply() != 220) return Fail(-20, reply_);
    return 0;
}

int CMyMail::Identify(bool extended) {
    // A required STARTTLS forces EHLO even for a plain Connect, since HELO brings no list of
    // extensions in which STARTTLS could be offered.
    const bool mustStartTls = !connection_.IsEncrypted() && tlsMode_ == kTlsRequireStartTls;
    if (!extended && !mustStartTls) {
        if (Command("HELO " + host_ + "\r\n") != 250) return Fail(-21, reply_);
        return 0;
    }
    if (Command("EHLO " + host_ + "\r\n") != 250) return Fail(-21, reply_);
    if (connection_.IsEncrypted() || tlsMode_ == kTlsNever) return 0;
    if (!replies_.Offers("STARTTLS")) {
        // Without an offer, automatic mode goes on unencrypted and returns 0; only
        // kTlsRequireStartTls ends the connection with -22.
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
        // The challenge is copied out before the next Command, whose reply would replace the
        // argument.
        const std::string challenge = base64_.Base64Decode(replies_.Argument());
        CMyMD5 md5;
        const unsigned char* digest =
            md5.HmacMd5(challenge.data(), challenge.size(), password_.data(), password_.size());
        // The CRAM-MD5 answer is the user name, a space and the digest as 32 lower-case hex
        // digits, all encoded in Base64 as one line.
        std::string response = user_ + " ";
        char hex[3];
        for (size_t i = 0; i < CMyMD5::kDigestLength; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", digest[i]);
            response += hex;
        }
        // Adding CR LF makes a copy of the encoder's buffer, so the text exists in both places and
        // both are wiped, whether or not the server accepted it.
        std::string line = base64_.Base64Encode(response) + "\r\n";
        const int code = Command(line);
        Wipe(response);
        Wipe(line);
        base64_.Clear();
        if (code != 235) return Fail(-21, reply_);
        return 0;
    }
    // Every mode other than 2 uses AUTH LOGIN: the server answers 334 twice, and the user name and
    // password follow as separate Base64 lines.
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
    // Repeats the login kind that Open last recorded, with the current settings.
    return authMode_ <= 0 ? Connect() : ConnectAuth(authMode_);
}

void CMyMail::Disconnect() {
    if (connection_.IsOpen()) {
        // The answer to QUIT is awaited, for as long as the timeout allows, and its code is
        // ignored. It replaces reply_, so read an earlier refusal before disconnecting.
        if (connection_.Write("QUIT\r\n")) ReadReply();
        connection_.Shutdown();
    }
    CloseSocket();
}

// ---- sending ----

int CMyMail::CheckAddress(const std::string& address, const std::string& label) {
    if (address.empty()) {
        reply_ = label + Sjis(u8"アドレスが未入力です。");
        return 1;
    }
    // The loop below starts at index 1, so an "@" in first place is caught here.
    bool invalid = address[0] == '@' || HasControl(address);
    int ats = 0, dots = 0;
    char last = address[0];
    for (size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        last = c;
        // The trail byte is stepped over, so it is not examined as a character of its own.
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
    // tm_gmtoff is in seconds, so this is minutes: 32400 gives 540 and prints +0900. The sign is
    // split off before dividing, so -210 prints -0330.
    const long offset = tm.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char line[128];
    std::snprintf(line, sizeof line, "Date: %s, %d %s %d %02d:%02d:%02d %c%02ld%02ld\r\n",
                  kDays[now.dayOfWeek % 7], now.day, kMonths[(now.month + 11) % 12], now.year,
                  now.hour, now.minute, now.second, offset < 0 ? '-' : '+', absOffset / 60,
                  absOffset % 60);
    return line;
}

std::string CMyMail::MessageIdLine() const {
    // The sender's domain names the id's origin; a domain that is not plain dot-atom text (an
    // international name in Shift-JIS) cannot stand in an id, so a reserved name does.
    std::string domain = fromAddress_.substr(fromAddress_.rfind('@') + 1);
    // A leading, trailing or doubled dot is refused because dot-atom text needs at least one
    // character on each side of a dot.
    bool plain = !domain.empty() && domain.front() != '.' && domain.back() != '.' &&
                 domain.find("..") == std::string::npos;
    for (char c : domain) {
        const bool atext =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("!#$%&'*+-/=?^_`{|}~.").find(c) != std::string_view::npos;
        if (!atext) plain = false;
    }
    if (!plain) domain = "norvela.invalid";
    unsigned char random[12] = {};
    if (RAND_bytes(random, sizeof random) != 1) {
        // Without the system's randomness the time, the process and a counter still make the
        // id unique on this machine.
        static std::atomic<uint64_t> counter{0};
        const uint64_t mix = (static_cast<uint64_t>(getpid()) << 32) ^ ++counter ^
                             static_cast<uint64_t>(std::time(nullptr));
        std::memcpy(random, &mix, sizeof mix);
    }
    const LocalDateTime now = Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d.", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    std::string id = stamp;
    static const char* const kHex = "0123456789abcdef";
    // Each byte gives two hex digits, high half first, so 12 bytes make 24 digits after the time
    // stamp.
    for (unsigned char b : random) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return "Message-ID: <" + id + "@" + domain + ">\r\n";
}

// Builds the form on first use and keeps it in the line, so sending the same body to another
// recipient does not convert it again. SetBodyLine and SetLineWidth discard it.
const std::string& CMyMail::WireForm(BodyLine& line, bool utf8) {
    std::string& out = utf8 ? line.utf8 : line.iso;
    bool& ready = utf8 ? line.utf8Ready : line.isoReady;
    if (ready) return out;
    // Pieces of at most the line width in the columns a reader sees (a full-width character
    // 2, a half-width one 1; in Shift-JIS its bytes), never inside a character. A line break
    // inside a line would let the text end the DATA section early, so the line is cut there
    // first and every piece gets its own CR LF (and, in ISO-2022-JP, its dot check).
    const size_t width = static_cast<size_t>(lineWidth_);
    std::string_view text = line.text;
    auto add = [&](std::string_view piece) {
        // A 外字 code is no JIS X 0208 character, so its message is in UTF-8 and the code
        // goes out as the character the table maps it to.
        out += utf8 ? Gaiji().ToUtf8(piece) : base64_.ToIso2022Jp(piece);
        out += "\r\n";
    };
    for (;;) {
        const size_t br = text.find_first_of("\r\n");
        std::string_view segment = text.substr(0, br);
        // The comparison is strict, so a text of exactly the width stays one piece. At width 10,
        // 25 ASCII bytes become 10, 10 and 5, and 20 become 10 and 10 with no empty line after
        // them.
        while (segment.size() > width) {
            const size_t n = FitLength(segment, width);
            add(segment.substr(0, n));
            segment.remove_prefix(n);
        }
        // Also adds an empty segment, which keeps blank lines in the body.
        add(segment);
        if (br == std::string_view::npos) break;
        // CR LF counts as one break and a lone CR or LF as one each, so "a\r\nb" gives two lines
        // and "a\n\nb" three.
        text.remove_prefix(
            br + ((text[br] == '\r' && br + 1 < text.size() && text[br + 1] == '\n') ? 2 : 1));
    }
    ready = true;
    return out;
}

// One character outside JIS X 0208 in either name, the subject or any body line is enough, because
// headers and body share one charset. For body lines the answer was stored by SetBodyLine.
bool CMyMail::NeedsUtf8() const {
    if (charset_ == kCharsetUtf8) return true;
    if (!IsJisX0208Text(fromName_) || !IsJisX0208Text(toName_) || !IsJisX0208Text(subject_))
        return true;
    for (const BodyLine& line : body_)
        if (!line.jis) return true;
    return false;
}

int CMyMail::Send() {
    if (!IsConnected()) {
        reply_ = Sjis(u8"送信(SMTP)サーバーと接続されていません。");
        return -1;
    }
    // The offsets keep the two addresses apart: the sender gives -150 when empty and -151 when
    // malformed, the recipient -155 and -156. Nothing has been sent at this point.
    if (const int r = CheckAddress(fromAddress_, Sjis(u8"送信元")); r != 0) return -149 - r;
    if (const int r = CheckAddress(toAddress_, Sjis(u8"宛先")); r != 0) return -154 - r;
    if (Command("MAIL FROM: <" + fromAddress_ + ">\r\n") != 250) return -101;
    if (Command("RCPT TO: <" + toAddress_ + ">\r\n") != 250) {
        // The transaction still holds its sender: reset it, so that the next recipient can
        // start anew on this connection. The refusal stays the reply.
        if (IsConnected()) {
            const std::string reply = reply_;
            const int code = replyCode_;
            Command("RSET\r\n");
            reply_ = reply;
            replyCode_ = code;
        }
        return -102;
    }
    // Headers and body may follow only after 354; before it the server would read them as
    // commands.
    if (Command("DATA\r\n") != 354) return -103;

    // ISO-2022-JP carries JIS X 0208 alone: a message that holds any other character (髙, ①,
    // ㈱ …) goes out whole in UTF-8, so that every reader reads every character.
    const bool utf8 = NeedsUtf8();
    const CMyMailHeader::Charset charset = utf8 ? CMyMailHeader::kUtf8 : CMyMailHeader::kIso2022Jp;
    std::string data;
    data += "X-Mailer: Kiv\r\n";
    data += "MIME-Version: 1.0\r\n";
    data += utf8 ? "Content-Type: text/plain; charset=UTF-8\r\n"
                   "Content-Transfer-Encoding: base64\r\n"
                 : "Content-Type: text/plain; charset=iso-2022-jp\r\n"
                   "Content-Transfer-Encoding: 7bit\r\n";
    data += DateLine();
    data += MessageIdLine();
    data += CMyMailHeader::Mailbox("From", fromName_, fromAddress_, charset);
    data += CMyMailHeader::Mailbox("To", toName_, toAddress_, charset);
    if (priority_ == 1) data += "X-Priority: 1 (High)\r\n";
    // A subject that is empty or holds only ASCII spaces counts as untitled.
    const bool untitled = subject_.find_first_not_of(' ') == std::string::npos;
    data += CMyMailHeader::Unstructured("Subject", untitled ? "No Title" : subject_, charset);
    data += "\r\n";
    if (utf8) {
        std::string text;
        for (BodyLine& line : body_) text += WireForm(line, true);
        // Base64 in lines of 76 (RFC 2045); no line of it can begin with a period.
        const std::string coded = base64_.Base64Encode(text);
        for (size_t at = 0; at < coded.size(); at += 76) {
            data.append(coded, at, 76);
            data += "\r\n";
        }
    } else {
        for (BodyLine& line : body_) data += WireForm(line, false);
    }
    // The closing period must stand on a line of its own. It does, since every body piece, every
    // Base64 line and the blank line after the headers end in CR LF.
    data += ".\r\n";
    if (Command(data) != 250) return -104;
    return 0;
}
