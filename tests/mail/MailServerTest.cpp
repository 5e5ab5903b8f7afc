// The SMTP client and norvela-cli against a real server (aiosmtpd): authentication modes,
// STARTTLS and TLS, certificate checks, and what the server's email package decodes.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "AiosmtpdServer.h"
#include "CMyGaiji.h"
#include "CMyKana.h"
#include "CMyMail.h"
#include "MailCases.h"
#include "Messages.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// The certificates are made once for the suite: one for 127.0.0.1 and localhost, and one for
// another name.
TempDir* g_certs = nullptr;
// These four helpers read g_certs, so they may be called only between SetUpTestSuite and
// TearDownTestSuite; outside that span the pointer is null.
std::string Cert() {
    return g_certs->File("cert.pem");
}
std::string Key() {
    return g_certs->File("key.pem");
}
std::string OtherCert() {
    return g_certs->File("other.pem");
}
std::string OtherKey() {
    return g_certs->File("other-key.pem");
}

// Each line tries a different rule: a period at the start needs dot transparency, half-width kana
// must come out widened, and the empty line must survive. The fourth has 25 full-width characters,
// which at a width of 20 (two columns each) split into 10, 10 and 5.
const char8_t* const kBody[] = {
    u8"お世話になります。",
    u8".から始まる行",
    u8"ﾃｽﾄです",
    u8"あいうえおかきくけこさしすせそたちつてとなにぬねの",
    u8"",
    u8"以上",
};
// As the reader sees it with a line width of 20: the long line cut into three pieces.
const char8_t kDecodedBody[] =
    u8"お世話になります。\n"
    u8".から始まる行\n"
    u8"テストです\n"
    u8"あいうえおかきくけこ\n"
    u8"さしすせそたちつてと\n"
    u8"なにぬねの\n"
    u8"\n"
    u8"以上\n";

// Returns the value of the first line that starts with the name. The added line break lets a field
// on the very first line match too. It also shifts positions by one, hence the -1: in "auth: none"
// the key has 7 characters and is found at 0, so the value starts at 6. A missing field gives a
// marker text instead of an empty string, so a comparison with "" still fails when the field is
// not there.
std::string Field(const std::string& decoded, const std::string& name) {
    const std::string key = "\n" + name + ": ";
    const size_t at = ("\n" + decoded).find(key);
    if (at == std::string::npos) return "<missing " + name + ">";
    const size_t start = at + key.size() - 1;
    return decoded.substr(start, decoded.find('\n', start) - start);
}

// Every value of a field that may come more than once ("address To").
std::vector<std::string> Fields(const std::string& decoded, const std::string& name) {
    std::vector<std::string> values;
    const std::string key = "\n" + name + ": ";
    // Cut off before the body, so that a body line looking like "address To: ..." is not counted
    // as a field. Here the line break stays in the searched text, so the offsets need no
    // correction as they do in Field.
    const std::string text = "\n" + decoded.substr(0, decoded.find("\nbody:\n"));
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t start = at + key.size();
        values.push_back(text.substr(start, text.find('\n', start) - start));
    }
    return values;
}

// What a reader sees of a text given to the client: half-width kana widened, the ends trimmed.
std::string Seen(const char8_t* text) {
    // Only the ASCII space is trimmed. A text of nothing but spaces becomes empty: the first erase
    // removes everything, then npos + 1 wraps to 0 and the second erase has nothing left to do.
    std::string s = U8(CMyKana::ToFullWidth(SJ(text), 1000));
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Everything after the first body marker, whose length is the 7 added here. Without a marker the
// result is empty, the same as for an empty body, so the tests check separately that a message
// arrived.
std::string BodyOf(const std::string& decoded) {
    const size_t at = decoded.find("\nbody:\n");
    return at == std::string::npos ? std::string() : decoded.substr(at + 7);
}

// The certificates are shared by the suite, while the recorder, server and client are new for each
// test. Tests call Serve first and then change the settings they are about, because Serve sets
// nearly all of them again.
class RealServer : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        g_certs = new TempDir;
        ASSERT_TRUE(MakeCertificate(Cert(), Key(), "DNS:localhost,IP:127.0.0.1"));
        ASSERT_TRUE(MakeCertificate(OtherCert(), OtherKey(), "DNS:elsewhere.test"));
    }
    static void TearDownTestSuite() {
        delete g_certs;
        g_certs = nullptr;
    }

    // Starts a server with the chosen certificate and points the client at it, trusting that same
    // certificate. With otherCert the chain is therefore accepted and only the host name is wrong.
    void Serve(AiosmtpdServer::Mode mode, bool otherCert = false) {
        server = std::make_unique<AiosmtpdServer>(mode, otherCert ? OtherCert() : Cert(),
                                                  otherCert ? OtherKey() : Key());
        // A fatal assertion leaves only the function it stands in: the calling test goes on after
        // a failed start. It also requires Serve to return void.
        ASSERT_NE(server->port(), 0) << "the test server did not start";
        mail.SetHost("127.0.0.1");
        mail.SetPort(server->port());
        mail.SetTimeout(10);
        mail.SetCaFile(otherCert ? OtherCert() : Cert());
        mail.SetAuthUser("user");
        mail.SetAuthPassword("secret");
        // Has to come before the body lines below, since setting the width empties the body.
        mail.SetLineWidth(20);
        mail.SetFrom("taro@example.jp", SJ(u8"山田 太郎"));
        mail.SetTo("hanako@example.jp", SJ(u8"佐藤 花子"));
        mail.SetSubject(SJ(u8"会議のお知らせ（第２回） ご確認を"));
        mail.SetPriority(1);
        for (int i = 0; i < 6; ++i) mail.SetBodyLine(i, SJ(kBody[i]));
    }

    // Members are destroyed in reverse order: the client goes first, then the server, and the
    // recorder last, so it is still there while the other two shut down.
    ScopedMessageRecorder rec;
    std::unique_ptr<AiosmtpdServer> server;
    CMyMail mail;
};

TEST_F(RealServer, DeliversJapaneseMailInEveryAuthenticationAndTlsMode) {
    const struct {
        const char* name;
        AiosmtpdServer::Mode server;
        int tls;
        int auth;
        const char* seenAuth;
        const char* seenTls;
    } cases[] = {
        {"plain, no authentication", AiosmtpdServer::kPlain, CMyMail::kTlsAuto, 0, "none", "no"},
        {"plain, LOGIN", AiosmtpdServer::kPlain, CMyMail::kTlsAuto, 1, "LOGIN", "no"},
        {"plain, CRAM-MD5", AiosmtpdServer::kPlain, CMyMail::kTlsAuto, 2, "CRAM-MD5", "no"},
        // The server refuses AUTH before TLS, so these pass only if the client started it.
        {"STARTTLS, LOGIN", AiosmtpdServer::kStartTls, CMyMail::kTlsAuto, 1, "LOGIN", "yes"},
        {"STARTTLS, CRAM-MD5", AiosmtpdServer::kStartTls, CMyMail::kTlsAuto, 2, "CRAM-MD5", "yes"},
        {"STARTTLS required, no authentication", AiosmtpdServer::kStartTls,
         CMyMail::kTlsRequireStartTls, 0, "none", "yes"},
        {"TLS from the first byte, LOGIN", AiosmtpdServer::kImplicitTls, CMyMail::kTlsImplicit, 1,
         "LOGIN", "yes"},
        {"STARTTLS on offer, never encrypt, no authentication", AiosmtpdServer::kStartTls,
         CMyMail::kTlsNever, 0, "none", "no"},
    };
    // One client object goes through all the cases, so each round sets the TLS mode again and
    // Serve restores the rest. Encryption is checked from both ends: the client's own view here,
    // and what the server noted in its "tls" field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.server);
        mail.SetTlsMode(c.tls);
        // Authentication 0 means a connection without AUTH; 1 asks for LOGIN and 2 for CRAM-MD5,
        // as the server's "auth" field confirms.
        ASSERT_EQ(c.auth == 0 ? mail.Connect() : mail.ConnectAuth(c.auth), 0)
            << U8(mail.ReplyText()) << U8(mail.Warning());
        EXPECT_EQ(mail.IsEncrypted(), std::string(c.seenTls) == "yes");
        ASSERT_EQ(mail.Send(), 0) << U8(mail.ReplyText());
        mail.Disconnect();
        // Messages are counted from 1, and each case has a fresh server, so its only message is
        // number 1.
        const std::string got = server->Decoded(1);
        ASSERT_FALSE(got.empty()) << "no message arrived";
        EXPECT_EQ(Field(got, "auth"), c.seenAuth);
        EXPECT_EQ(Field(got, "tls"), c.seenTls);
        EXPECT_EQ(Field(got, "mail_from"), "taro@example.jp");
        EXPECT_EQ(Field(got, "rcpt_tos"), "hanako@example.jp");
        EXPECT_EQ(Field(got, "header From"), Utf8(u8"山田 太郎 <taro@example.jp>"));
        EXPECT_EQ(Field(got, "header To"), Utf8(u8"佐藤 花子 <hanako@example.jp>"));
        EXPECT_EQ(Field(got, "header Subject"), Utf8(u8"会議のお知らせ（第２回） ご確認を"));
        EXPECT_EQ(Field(got, "header X-Priority"), "1 (High)");
        EXPECT_EQ(Field(got, "header Content-Type"), "text/plain; charset=\"iso-2022-jp\"");
        EXPECT_EQ(BodyOf(got), Utf8(kDecodedBody));
        // ESC $ B is the ISO-2022-JP switch to two-byte characters, so this finds the line that
        // begins with a period. Exactly one period must stand before it: none would mean the
        // client did not double it, two that the doubling was left in.
        EXPECT_NE(server->Raw(1).find("\r\n.\x1b$B"), std::string::npos)
            << "the doubled period is taken off again by the server";
        EXPECT_TRUE(rec.recorder.boxes.empty()) << U8(mail.Warning());
        // Stops this server before the next round. Assigning a new one in Serve would construct it
        // while the old one was still running.
        server.reset();
    }
}

// Python's email package (policy=default) parses every name into the one address it belongs to
// and gives back every character of names, subjects and bodies.
TEST_F(RealServer, EveryMessageReadsBackInPythonsEmailPackage) {
    // All the cases go over a single connection and are read only after it is closed, so message i
    // + 1 belongs to case i. That holds only because every Send is asserted to succeed.
    Serve(AiosmtpdServer::kPlain);
    ASSERT_EQ(mail.Connect(), 0) << U8(mail.Warning());
    mail.SetPriority(3);
    const std::vector<MailCase>& cases = MailCases();
    for (const MailCase& c : cases) {
        mail.SetLineWidth(kCaseLineWidth);  // empties the body
        ASSERT_EQ(mail.SetFrom("taro@example.jp", SJ(c.fromName)), 0) << c.what;
        ASSERT_EQ(mail.SetTo("hanako@example.jp", SJ(c.toName)), 0) << c.what;
        ASSERT_EQ(mail.SetSubject(SJ(c.subject)), 0) << c.what;
        for (size_t l = 0; l < c.body.size(); ++l)
            mail.SetBodyLine(static_cast<int>(l), SJ(c.body[l]));
        ASSERT_EQ(mail.Send(), 0) << c.what << U8(mail.ReplyText());
    }
    mail.Disconnect();
    for (size_t i = 0; i < cases.size(); ++i) {
        const MailCase& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string got = server->Decoded(static_cast<int>(i + 1));
        ASSERT_FALSE(got.empty()) << "no message arrived";
        // The whole list is compared, not just the first entry: a name whose comma or bracket
        // split it into two addresses would give two elements and fail.
        EXPECT_EQ(Fields(got, "address From"),
                  std::vector<std::string>{Seen(c.fromName) + "|taro@example.jp"});
        EXPECT_EQ(Fields(got, "address To"),
                  std::vector<std::string>{Seen(c.toName) + "|hanako@example.jp"});
        // A case may state what the reader should see; where it leaves that null, the expected
        // text is worked out from the input by Seen. The body below follows the same rule.
        EXPECT_EQ(Field(got, "header Subject"),
                  c.readSubject ? Utf8(c.readSubject) : Seen(c.subject));
        std::string body;
        for (const char8_t* line : c.body) body += Seen(line) + "\n";
        EXPECT_EQ(BodyOf(got), c.readBody ? Utf8(c.readBody) : body);
        // Python's parser notes malformed input as defects instead of raising an error, so they
        // have to be asked for. An empty value passes only if the field itself is present.
        EXPECT_EQ(Field(got, "defects"), "") << server->Raw(static_cast<int>(i + 1));
    }
}

// A name or text holding a 外字 code leaves in UTF-8 with the character the table maps it to;
// a code the table lacks leaves as 〓, as it shows.
TEST_F(RealServer, AMessageWith外字GoesOutInUtf8WithItsCharacter) {
    TempDir dir;
    // Gaiji() is one table shared by the whole process. It is loaded from a temporary folder here
    // and cleared again below.
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    // U+20BB7 is 𠮷, which lies outside the Basic Multilingual Plane. The code it receives, 0xF040,
    // is what the bytes F0 40 below stand for; F0 41 is never registered and so has to come out as
    // 〓.
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    Serve(AiosmtpdServer::kPlain);
    ASSERT_EQ(mail.Connect(), 0) << rec.recorder.LastTextUtf8();
    // Also drops the six lines Serve put in, so the line set below is the only one.
    mail.SetLineWidth(72);
    const std::string yoshi = "\xF0\x40";
    ASSERT_EQ(mail.SetTo("ichiro@example.jp", yoshi + SJ(u8"田 一郎")), 0);
    ASSERT_EQ(mail.SetSubject(yoshi + SJ(u8"田様へ")), 0);
    mail.SetBodyLine(0, yoshi + SJ(u8"田様、") + "\xF0\x41" + SJ(u8"もよろしく"));
    const int sent = mail.Send();
    mail.Disconnect();
    // Cleared before the result is asserted: a failed assertion returns at once and would leave
    // the registered character in the table for later tests.
    Gaiji().Clear();
    ASSERT_EQ(sent, 0) << U8(mail.ReplyText());
    const std::string got = server->Decoded(1);
    EXPECT_EQ(Fields(got, "address To"),
              std::vector<std::string>{Utf8(u8"𠮷田 一郎|ichiro@example.jp")});
    EXPECT_EQ(Field(got, "header Subject"), Utf8(u8"𠮷田様へ"));
    EXPECT_EQ(BodyOf(got).substr(0, BodyOf(got).find('\n')), Utf8(u8"𠮷田様、〓もよろしく"));
    EXPECT_EQ(Field(got, "defects"), "");
    // The other messages go out in ISO-2022-JP, which has no place for this character, so the
    // message has to change its charset.
    EXPECT_NE(server->Raw(1).find("charset=UTF-8"), std::string::npos);
}

// Settings stay in force from one Send to the next, so only the recipient, priority and first body
// line are changed for the second message. Numbering runs on across connections: the one sent
// after Reconnect is number 3.
TEST_F(RealServer, SeveralMessagesGoOverOneConnection) {
    Serve(AiosmtpdServer::kStartTls);
    ASSERT_EQ(mail.ConnectAuth(2), 0) << U8(mail.ReplyText());
    ASSERT_EQ(mail.Send(), 0) << U8(mail.ReplyText());
    mail.SetTo("jiro@example.jp", SJ(u8"鈴木 次郎"));
    mail.SetPriority(3);
    mail.SetBodyLine(0, SJ(u8"二通目です。"));
    ASSERT_EQ(mail.Send(), 0) << U8(mail.ReplyText());
    mail.Disconnect();
    const std::string second = server->Decoded(2);
    EXPECT_EQ(Field(second, "rcpt_tos"), "jiro@example.jp");
    EXPECT_EQ(Field(second, "header To"), Utf8(u8"鈴木 次郎 <jiro@example.jp>"));
    EXPECT_EQ(Field(second, "header X-Priority"), "") << "only priority 1 is marked";
    EXPECT_EQ(BodyOf(second).substr(0, BodyOf(second).find('\n')), Utf8(u8"二通目です。"));
    // Reconnect repeats the authenticated connection.
    ASSERT_EQ(mail.Reconnect(), 0) << U8(mail.ReplyText());
    EXPECT_TRUE(mail.IsEncrypted());
    ASSERT_EQ(mail.Send(), 0);
    mail.Disconnect();
    EXPECT_EQ(Field(server->Decoded(3), "auth"), "CRAM-MD5");
}

// In the first case the server's certificate is right for the host but not trusted; in the second
// it is trusted but names only elsewhere.test. The reasons are OpenSSL's own texts for the
// verification errors. Both must end with -23, no connection and no message stored.
TEST_F(RealServer, CertificateThatFailsVerificationStopsTheConnection) {
    const struct {
        const char* name;
        bool otherCert;
        bool trust;
        const char* reason;
    } cases[] = {
        {"self-signed and not trusted", false, false, "self-signed certificate"},
        {"made out for another host", true, true, "IP address mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.recorder.Clear();
        Serve(AiosmtpdServer::kStartTls, c.otherCert);
        // Has to follow Serve, which sets the CA file to the server's certificate.
        if (!c.trust) mail.SetCaFile("");
        EXPECT_EQ(mail.ConnectAuth(1), -23);
        EXPECT_FALSE(mail.IsConnected());
        EXPECT_TRUE(rec.recorder.boxes.empty()) << "the caller shows the warning";
        EXPECT_EQ(U8(mail.Warning()),
                  Utf8(u8"送信(SMTP)サーバーの証明書を確認できません。\n理由: ") + c.reason);
        EXPECT_EQ(server->Count(), 0);
        server.reset();
    }
}

TEST_F(RealServer, PrivateCaNamedBySslCertFileIsTrusted) {
    Serve(AiosmtpdServer::kImplicitTls);
    mail.SetCaFile("");
    mail.SetTlsMode(CMyMail::kTlsImplicit);
    const char* old = std::getenv("SSL_CERT_FILE");
    // Copied because setenv may invalidate the pointer getenv returned. After that, old serves
    // only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("SSL_CERT_FILE", Cert().c_str(), 1);
    // The result is kept and asserted only after the environment is restored, so a failure does
    // not carry the changed variable into later tests.
    const int rc = mail.ConnectAuth(1);
    if (old)
        setenv("SSL_CERT_FILE", saved.c_str(), 1);
    else
        unsetenv("SSL_CERT_FILE");
    ASSERT_EQ(rc, 0) << U8(mail.Warning());
    EXPECT_TRUE(mail.IsEncrypted());
}

TEST_F(RealServer, PlainBytesAfterTheStartTlsAnswerAreNotTakenAsAReply) {
    // A man in the middle may append a reply of his own to the server's "220" for STARTTLS;
    // it must be thrown away, not read as the answer to the EHLO sent under TLS.
    signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is still 0, so the kernel picks a free one; getsockname writes it
    // back for the client to use. Listening starts before the thread does, so the client cannot
    // come too early.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    // A server written by hand, because the real one would not send the extra reply. The paths are
    // captured by value, so the thread does not touch g_certs.
    std::thread server([listener, cert = Cert(), key = Key()] {
        pollfd p{listener, POLLIN, 0};
        // This limit and the receive time-out below keep the thread from waiting for ever when the
        // client fails early; otherwise the join at the end would hang.
        if (poll(&p, 1, 5000) <= 0) return;
        const int c = accept(listener, nullptr, nullptr);
        timeval tv{5, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        char buf[1024];
        // MSG_NOSIGNAL protects only these plain sends. SSL_write takes no such flag, which is why
        // SIGPIPE is ignored for the process above.
        auto say = [c](const char* text) { send(c, text, std::strlen(text), MSG_NOSIGNAL); };
        say("220 ready\r\n");
        recv(c, buf, sizeof buf, 0);  // EHLO
        say("250-norvela-test\r\n250 STARTTLS\r\n");
        recv(c, buf, sizeof buf, 0);  // STARTTLS
        // Both replies go in one send, so that the extra one can already be waiting with the "220"
        // before the handshake begins.
        say("220 go ahead\r\n250 injected\r\n");
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM);
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, c);
        // The read waits for the EHLO sent under TLS; only then does the genuine answer follow.
        if (SSL_accept(ssl) == 1 && SSL_read(ssl, buf, sizeof buf) > 0) {
            const char reply[] = "250-norvela-test\r\n250 SIZE 1000\r\n";
            SSL_write(ssl, reply, sizeof reply - 1);
            SSL_read(ssl, buf, sizeof buf);  // QUIT, or the end
        }
        // SSL_set_fd leaves the socket with the caller, so SSL_free does not close it and the
        // close below is needed.
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        close(c);
    });
    mail.SetHost("127.0.0.1");
    mail.SetPort(ntohs(a.sin_port));
    mail.SetTimeout(5);
    mail.SetCaFile(Cert());
    mail.SetTlsMode(CMyMail::kTlsRequireStartTls);
    EXPECT_EQ(mail.Connect(), 0) << U8(mail.Warning());
    EXPECT_TRUE(mail.IsEncrypted());
    // Had the extra line been kept, the reply to EHLO would read "250 injected" here.
    EXPECT_EQ(mail.ReplyText(), "250-norvela-test\r\n250 SIZE 1000\r\n");
    // Disconnecting before the join ends the thread's last read, which would otherwise run into
    // its time-out.
    mail.Disconnect();
    server.join();
    close(listener);
}

TEST_F(RealServer, CaFileInAFolderWithAJapaneseNameIsRead) {
    TempDir dir;
    const std::string folder = dir.File(Utf8(u8"証明書"));
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    WriteFileBytes(folder + "/ca.pem", ReadFileBytes(Cert()));
    Serve(AiosmtpdServer::kImplicitTls);
    mail.SetTlsMode(CMyMail::kTlsImplicit);
    // The folder is created under its UTF-8 name, but the client is given the path in Shift_JIS,
    // so it has to convert it back before opening the file.
    mail.SetCaFile(SJ(reinterpret_cast<const char8_t*>(folder.c_str())) + "/ca.pem");
    ASSERT_EQ(mail.ConnectAuth(2), 0) << U8(mail.Warning());
    EXPECT_TRUE(mail.IsEncrypted());
}

TEST_F(RealServer, WrongPasswordIsRefusedWithTheServersReply) {
    Serve(AiosmtpdServer::kStartTls);
    mail.SetAuthPassword("wrong");
    // Both methods must give -21, and the second attempt reuses the client straight after the
    // first refusal. The warning is the server's reply unchanged, line end included.
    EXPECT_EQ(mail.ConnectAuth(2), -21);
    EXPECT_EQ(mail.Warning(), "535 5.7.8 Authentication credentials invalid\r\n");
    EXPECT_EQ(mail.ConnectAuth(1), -21);
    EXPECT_FALSE(mail.IsConnected());
}

TEST_F(RealServer, CliSendsOneMessageWithEachAuthentication) {
    TempDir dir;
    // The last line has six half-width characters, two of them separate voicing marks; widened,
    // each mark joins its kana and four characters remain, ガーデン.
    WriteFileBytes(dir.File("body.txt"), Utf8(u8"こんにちは。\n.ドットで始まる行\nｶﾞｰﾃﾞﾝ\n"));
    const struct {
        const char* auth;
        AiosmtpdServer::Mode server;
        const char* seenAuth;
        const char* seenTls;
    } cases[] = {
        {"none", AiosmtpdServer::kPlain, "none", "no"},
        {"login", AiosmtpdServer::kPlain, "LOGIN", "no"},
        {"cram-md5", AiosmtpdServer::kPlain, "CRAM-MD5", "no"},
        {"login", AiosmtpdServer::kStartTls, "LOGIN", "yes"},
        {"cram-md5", AiosmtpdServer::kStartTls, "CRAM-MD5", "yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.auth) + (c.server == AiosmtpdServer::kPlain ? "" : " STARTTLS"));
        // Built directly and not through Serve, since the command gets its settings from its
        // arguments. The password and the trusted certificate go in through the environment, and
        // no TLS option is given: the command has to take up STARTTLS by itself.
        server = std::make_unique<AiosmtpdServer>(c.server, Cert(), Key());
        ASSERT_NE(server->port(), 0);
        std::string out, err;
        const int rc =
            RunProgram({NORVELA_CLI,
                        "mail",
                        "test",
                        "--host",
                        "127.0.0.1",
                        "--port",
                        std::to_string(server->port()),
                        "--auth",
                        c.auth,
                        "--user",
                        "user",
                        "--from",
                        "taro@example.jp",
                        "--from-name",
                        Utf8(u8"山田 太郎"),
                        "--to",
                        "hanako@example.jp",
                        "--subject",
                        Utf8(u8"テスト送信"),
                        "--body-file",
                        dir.File("body.txt"),
                        "--timeout",
                        "10"},
                       {"NORVELA_SMTP_PASSWORD=secret", "SSL_CERT_FILE=" + Cert()}, out, err);
        EXPECT_EQ(rc, 0) << out << err;
        EXPECT_NE(out.find("result: 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("reply: 250 OK\n"), std::string::npos) << out;
        const std::string got = server->Decoded(1);
        EXPECT_EQ(Field(got, "auth"), c.seenAuth);
        EXPECT_EQ(Field(got, "tls"), c.seenTls);
        EXPECT_EQ(Field(got, "header Subject"), Utf8(u8"テスト送信"));
        EXPECT_EQ(BodyOf(got), Utf8(u8"こんにちは。\n.ドットで始まる行\nガーデン\n"));
        server.reset();
    }
}

TEST_F(RealServer, CliRefusesToTakeThePasswordFromNowhere) {
    std::string out, err;
    const int rc = RunProgram({NORVELA_CLI, "mail", "test", "--host", "127.0.0.1", "--auth",
                               "login", "--user", "u", "--from", "a@b.c", "--to", "d@e.f"},
                              {}, out, err);
    // Exit code 2 means the arguments were refused; a connection that fails gives 1, as the
    // time-out cases below show. The message must name the variable that was expected.
    EXPECT_EQ(rc, 2);
    EXPECT_NE(err.find("NORVELA_SMTP_PASSWORD"), std::string::npos) << err;
}

// "abc" and "-1" were taken as no time-out: a silent server held the command for ever.
TEST(CliMailTimeout, TimeOutThatIsNoNumberFromZeroTo3600IsRefused) {
    // The refused values cover text, a number just outside each end, an empty value, trailing
    // characters after a digit, and one too large for 32 bits. 0 and 3600 are the ends of the
    // range and still accepted.
    const struct {
        const char* value;
        int exitCode;
    } cases[] = {
        {"abc", 2},
        {"-1", 2},
        {"3601", 2},
        {"", 2},
        {"1e3", 2},
        {"99999999999", 2},
        // Accepted: the command goes on to connect, to a port where nothing listens.
        {"0", 1},
        {"3600", 1},
    };
    for (const auto& c : cases) {
        std::string out, err;
        const int rc = RunProgram({NORVELA_CLI, "mail", "test", "--host", "127.0.0.1", "--port",
                                   "1", "--timeout", c.value, "--from", "a@b.c", "--to", "d@e.f"},
                                  {}, out, err);
        EXPECT_EQ(rc, c.exitCode) << c.value << ": " << err;
        // The accepted values fail later for want of a listener, so only a refusal has to mention
        // the range.
        if (c.exitCode == 2) {
            EXPECT_NE(err.find("from 0 to 3600"), std::string::npos) << err;
        }
    }
}

}  // namespace
