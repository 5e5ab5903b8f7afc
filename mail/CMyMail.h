// CMyMail: a small SMTP client that sends plain-text Japanese mail over one connection, in
// ISO-2022-JP when every character is in JIS X 0208 and in UTF-8 otherwise: connect (without
// authentication, AUTH LOGIN or AUTH CRAM-MD5), send any number of messages that share sender,
// subject and most of the body, disconnect with QUIT. It speaks the protocol (the dialogue and the
// message); the bytes travel over a CMySmtpConnection and its replies are read by a CMySmtpReply.
//
// What a caller may rely on:
// - every operation returns an integer result (0 success) and shows no message; the connect
//   operations leave their warning (caption "注意") in Warning() on failure, for the caller to
//   show, and leave the object disconnected; Send leaves its explanation in ReplyText();
// - a reply is read to its final line (multi-line replies, replies split over packets), within
//   the time-out; a time-out gives the reply text "999 タイムオーバー" and reply code 999, and
//   closes the connection, since the server's state is then unknown;
// - the password is used only inside AUTH and only after TLS is up when the server offers it
//   (TLS mode Auto); it is wiped from memory when replaced and when the object goes away;
// - texts are Shift-JIS; ReplyText() is the reply as received (at most 1023 bytes);
// - one object is used by one thread at a time.
//
// Result codes of Connect, ConnectAuth, Reconnect and Send:
//     0 success                            -1 (send) not connected
//    -2 host name not resolved             -3 no socket
//    -4 connection refused                 -20 greeting was not 220
//   -21 HELO, EHLO, STARTTLS or an AUTH step not answered as expected (or a time-out)
//   -22 TLS mode RequireStartTls and the server offers no STARTTLS
//   -23 TLS could not be started: handshake failed or the certificate did not verify
//   -50 no host set
//  -150, -151 sender address empty, invalid  -155, -156 recipient address empty, invalid
//  -101 MAIL FROM not answered 250           -102 RCPT TO not answered 250
//  -103 DATA not answered 354                -104 end of data not answered 250
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CMyBase64.h"
#include "CMyLine.h"
#include "CMySmtpConnection.h"
#include "CMySmtpReply.h"

class CMyMail {
  public:
    // When the connection is encrypted ([MAIL] TLS).
    enum TlsMode {
        kTlsAuto = 0,             // TLS from the first byte on port 465; elsewhere STARTTLS
                                  // before AUTH when the server offers it, plain otherwise
        kTlsRequireStartTls = 1,  // STARTTLS always; refuse to go on without it
        kTlsImplicit = 2,         // TLS from the first byte whatever the port
        kTlsNever = 3,            // never encrypt
    };

    CMyMail();
    ~CMyMail();
    CMyMail(const CMyMail&) = delete;
    CMyMail& operator=(const CMyMail&) = delete;

    // Setters return 0, or -1 when the value is refused.
    // Clamped to 10..255; empties the body.
    int SetLineWidth(int width);
    // Texts of 60 bytes or more are refused and leave the member empty; so is a host name
    // holding a control byte, since it goes into the HELO line.
    int SetHost(const std::string& host);
    int SetAuthUser(const std::string& user);
    int SetAuthPassword(const std::string& password);
    // -1: the system's "mail" service port, or 25.
    int SetPort(int port);
    // Seconds to wait for each reply (and for the connection and TLS handshake); 0 waits
    // without limit.
    int SetTimeout(int seconds);
    // 1 high, 3 normal.
    int SetPriority(int priority);
    // One of TlsMode; anything else is refused and the mode stays.
    int SetTlsMode(int mode);
    // A PEM file of certificates trusted besides the system store (empty: none); a program
    // path, Shift-JIS like every other.
    int SetCaFile(const std::string& path);

    // An address of 255 bytes or more is refused and empties address and phrase; a name longer
    // than 80 bytes is refused and leaves the phrase empty. Control bytes are dropped from the
    // name and half-width katakana widened before it is encoded.
    int SetFrom(const std::string& address, const std::string& name);
    int SetTo(const std::string& address, const std::string& name);
    // Longer than 80 bytes is refused and empties the encoded subject (the subject text stays).
    int SetSubject(const std::string& text);
    // Prepares body line index, replacing an earlier one: half-width katakana widened, cut at
    // 1000 bytes; it is wrapped at the line width and converted once, at the first Send after
    // it was set.
    int SetBodyLine(int index, const std::string& text);
    int BodyLineCount() const { return static_cast<int>(body_.size()); }
    // [MAIL] CHARSET: kCharsetAuto sends ISO-2022-JP when every character of the message is in
    // JIS X 0208 and UTF-8 otherwise; kCharsetUtf8 always UTF-8. Anything else is refused.
    enum Charset { kCharsetAuto = 0, kCharsetUtf8 = 1 };
    int SetCharset(int mode);
    // The columns a line takes in a mail (half-width kana are widened there), which the line
    // width counts.
    static size_t MailWidth(std::string_view line);

    int Connect();
    // mode 1 AUTH LOGIN, 2 AUTH CRAM-MD5 (any mode other than 2 logs in with LOGIN).
    int ConnectAuth(int mode);
    // Repeats the last connection with its authentication mode (none before the first one).
    int Reconnect();
    // One message to the current recipient. A refused step leaves the connection open; a
    // refused recipient (-102) also resets the transaction, so the next Send can follow.
    int Send();
    // QUIT and close, when connected.
    void Disconnect();

    bool IsConnected() const { return connection_.IsOpen(); }
    bool IsEncrypted() const { return connection_.IsEncrypted(); }
    const std::string& ReplyText() const { return reply_; }
    // The warning of the last Connect, ConnectAuth or Reconnect (Shift-JIS); "" after one that
    // connected.
    const std::string& Warning() const { return warning_; }
    int ReplyCode() const { return replyCode_; }
    const std::string& SubjectText() const { return subjectText_; }
    int AuthMode() const { return authMode_; }

  private:
    int Open(int authMode);
    int Identify(bool extended);
    int StartTls();
    int Fail(int code, const std::string& text);
    void CloseSocket();
    int Command(std::string_view line);
    int ReadReply();
    int CheckAddress(const std::string& address, const std::string& label);
    std::string DateLine() const;
    std::string MessageIdLine() const;
    // A body line: the Shift-JIS text prepared for mail and, once sent, its wire forms.
    struct BodyLine {
        std::string text;  // kana widened, JIS X 0208 codes where they exist, at most 1000 bytes
        bool jis = true;   // every character in JIS X 0208
        bool isoReady = false, utf8Ready = false;
        std::string iso;   // the pieces in ISO-2022-JP, leading dots doubled, CR LF each
        std::string utf8;  // the pieces in UTF-8, CR LF each
    };
    // The line's pieces in the wire form of the charset, converted once.
    const std::string& WireForm(BodyLine& line, bool utf8);
    bool NeedsUtf8() const;

    int lineWidth_ = 80;
    std::string host_;
    std::string user_;
    std::string password_;
    int port_ = -1;
    int timeout_ = 0;
    std::string fromAddress_;
    std::string fromName_;  // names and subject prepared for the mail (MailText)
    std::string toAddress_;
    std::string toName_;
    std::string subject_;
    std::string subjectText_;
    int priority_ = 3;
    std::vector<BodyLine> body_;
    int charset_ = kCharsetAuto;
    int tlsMode_ = kTlsAuto;
    std::string caFile_;

    CMySmtpConnection connection_;
    CMySmtpReply replies_;
    int authMode_ = -1;
    std::string reply_;
    int replyCode_ = 0;
    std::string warning_;
    CMyBase64 base64_;
};
