// The SMTP client against a scripted peer: the dialogue, reply reading, time-outs, result
// codes, header lines and body preparation as they reach the wire.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "CMyKana.h"
#include "CMyMail.h"
#include "Clock.h"
#include "MailCases.h"
#include "MailReader.h"
#include "Messages.h"
#include "ScriptedServer.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

using S = ScriptedServer;
using Steps = std::vector<S::Step>;
// ISO-2022-JP escapes: the first switches to two-byte JIS X 0208 codes, the second back to ASCII.
// Expected wire text in these tests sets them around each run of Japanese.
const std::string kIn = "\x1b$B";
const std::string kOut = "\x1b(B";

// Chains step lists in the order given, so a script reads like the dialogue it plays: greeting,
// HELO, then one block per message.
Steps Join(std::initializer_list<Steps> parts) {
    Steps all;
    for (const Steps& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Steps Greeting() {
    return {S::Reply("220 norvela-test ready\r\n")};
}
// The peer waits for the client's line before it answers, which keeps the reply from arriving
// ahead of its command.
Steps Helo() {
    return {S::ExpectLine(), S::Reply("250 hello\r\n")};
}
// One complete mail transaction as the peer sees it: MAIL FROM, RCPT TO, DATA answered by 354,
// then the message text up to its final period. A script needs one of these for each Send that is
// to succeed, because the steps are used up as they are played.
Steps Message() {
    return {S::ExpectLine(), S::Reply("250 sender ok\r\n"),
            S::ExpectLine(), S::Reply("250 recipient ok\r\n"),
            S::ExpectLine(), S::Reply("354 go ahead\r\n"),
            S::ExpectData(), S::Reply("250 queued\r\n")};
}

// Sets the time zone of the whole process for one scope and puts the former one back at its end,
// so a Date line can be compared without regard to the zone of the machine.
class ScopedTz {
  public:
    explicit ScopedTz(const char* tz) {
        // The old value is copied before setenv runs, since setenv may invalidate the pointer that
        // getenv returned. had_ tells a TZ that was unset from one that was set but empty, which
        // the destructor must restore differently.
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        // Changing the variable alone is not enough: the C library keeps the zone it last read
        // until tzset runs again.
        tzset();
    }

  private:
    std::string old_;
    bool had_ = false;
};

// The message with its Message-ID line taken out (it holds a random part), and that line.
std::string WithoutMessageId(std::string data, std::string* line = nullptr) {
    // The leading line break in the pattern makes it match at the start of a line, not inside
    // another field. Without a match the data comes back unchanged and line is not written.
    const size_t at = data.find("\r\nMessage-ID: ");
    if (at == std::string::npos) return data;
    // The search starts behind the line break at at, or it would find that same break and give an
    // empty line.
    const size_t end = data.find("\r\n", at + 2);
    if (line) *line = data.substr(at + 2, end - at - 2);
    // Removes the break before the field but leaves the one after it, so the neighbouring lines
    // stay separated by exactly one line break.
    data.erase(at, end - at);
    return data;
}

// Gives each test a client and a message recorder. The server is made by Start, or by the test
// itself, because its script differs from test to test.
class MailClient : public testing::Test {
  protected:
    // Starts a peer with the given script and points the client at it with valid addresses and
    // empty names. It may be called again within a test: the server is replaced and host, port,
    // time-out and addresses are set anew, so a test that wants another time-out must set it after
    // this call.
    void Start(Steps steps) {
        server = std::make_unique<ScriptedServer>(std::move(steps));
        ASSERT_NE(server->port(), 0);
        mail.SetHost("127.0.0.1");
        mail.SetPort(server->port());
        mail.SetTimeout(5);
        mail.SetFrom("taro@example.jp", "");
        mail.SetTo("hanako@example.jp", "");
    }
    // Runs even when an ASSERT ended the test early, so a fixed clock does not leak into the next
    // test.
    void TearDown() override { ClearFixedClock(); }

    ScopedMessageRecorder rec;
    std::unique_ptr<ScriptedServer> server;  // outlives the client, which closes first
    CMyMail mail;
};

// The dialogue goes on after a 220 greeting, also one of several lines, and stops with -20 after a
// refusal or a line without a code. The HELO steps are in the script of the refused cases too, but
// go unused there.
TEST_F(MailClient, GreetingDecidesWhetherTheDialogueGoesOn) {
    const struct {
        const char* greeting;
        int result;
    } cases[] = {
        {"554 no service here\r\n", -20},
        {"421 too busy\r\n", -20},
        {"hello\r\n", -20},
        {"220-first line\r\n220-second line\r\n220 ready\r\n", 0},
    };
    for (const auto& c : cases) {
        rec.recorder.Clear();
        Start(Join({{S::Reply(c.greeting)}, Helo()}));
        EXPECT_EQ(mail.Connect(), c.result) << c.greeting;
        EXPECT_EQ(mail.IsConnected(), c.result == 0);
        EXPECT_TRUE(rec.recorder.boxes.empty()) << "the caller shows the warning";
        if (c.result != 0) {
            EXPECT_EQ(mail.Warning(), c.greeting) << "the server's own reply is the warning";
        } else {
            EXPECT_EQ(mail.Warning(), "");
            EXPECT_EQ(server->Lines().at(0), "HELO 127.0.0.1");
        }
        // The same client serves the next case, so its connection is closed before Start replaces
        // the server behind it.
        mail.Disconnect();
    }
}

// The pauses let the pieces arrive as separate receives. The cuts fall at awkward places: inside
// the code of the greeting (22, then 0), inside the code of the last HELO line, and between a
// reply's text and its line end.
TEST_F(MailClient, RepliesSplitOverPacketsAreReadToTheirFinalLine) {
    Start({S::Reply("22"), S::Pause(100), S::Reply("0 ready\r\n"),  //
           S::ExpectLine(), S::Reply("250-first\r\n"), S::Pause(100), S::Reply("250-second\r\n25"),
           S::Pause(100), S::Reply("0 last\r\n"),  //
           S::ExpectLine(), S::Reply("250 sender"), S::Pause(100), S::Reply(" ok\r\n"),
           S::ExpectLine(), S::Reply("250 recipient ok\r\n"), S::ExpectLine(),
           S::Reply("354 go ahead\r\n"), S::ExpectData(), S::Reply("250 queued\r\n")});
    ASSERT_EQ(mail.Connect(), 0);
    // The text keeps the three lines of the HELO reply, joined from three packets. A hyphen after
    // the code announces more lines; the space in the third line ends the reply.
    EXPECT_EQ(mail.ReplyText(), "250-first\r\n250-second\r\n250 last\r\n");
    EXPECT_EQ(mail.ReplyCode(), 250);
    mail.SetBodyLine(0, "hello");
    EXPECT_EQ(mail.Send(), 0) << mail.ReplyText();
    EXPECT_EQ(mail.ReplyText(), "250 queued\r\n");
}

TEST_F(MailClient, ReachesAServerOnIpv6Loopback) {
    // Start is not used here because it would set the host to 127.0.0.1.
    server = std::make_unique<ScriptedServer>(Join({Greeting(), Helo()}), true);
    ASSERT_NE(server->port(), 0);
    mail.SetHost("::1");
    mail.SetPort(server->port());
    mail.SetTimeout(5);
    ASSERT_EQ(mail.Connect(), 0) << U8(mail.Warning());
    EXPECT_EQ(server->Lines().at(0), "HELO ::1");
}

// The EHLO reply comes in two packets, the second of which holds its final line. AUTH LOGIN must
// not go out before that line is read, or each later answer would be matched to the wrong command.
TEST_F(MailClient, RegressionMultiLineEhloDoesNotSpoilAuthLogin) {
    // One receive per command took the EHLO reply's second packet as the answer to AUTH LOGIN.
    Start(Join({Greeting(),
                {S::ExpectLine(), S::Reply("250-norvela-test\r\n250-AUTH LOGIN CRAM-MD5\r\n"),
                 S::Pause(100), S::Reply("250 8BITMIME\r\n"),  //
                 S::ExpectLine(), S::Reply("334 VXNlcm5hbWU6\r\n"), S::ExpectLine(),
                 S::Reply("334 UGFzc3dvcmQ6\r\n"), S::ExpectLine(),
                 S::Reply("235 2.7.0 Authentication successful\r\n")}}));
    mail.SetAuthUser("taro");
    mail.SetAuthPassword("p@ss");
    ASSERT_EQ(mail.ConnectAuth(1), 0) << mail.ReplyText();
    EXPECT_FALSE(mail.IsEncrypted()) << "no STARTTLS on offer: the local-network case";
    // The last two lines are Base64 of taro and p@ss. They answer the prompts of the server, which
    // are Base64 of Username: and Password:.
    const std::vector<std::string> want = {"EHLO 127.0.0.1", "AUTH LOGIN", "dGFybw==", "cEBzcw=="};
    EXPECT_EQ(server->Lines(), want);
    EXPECT_EQ(mail.AuthMode(), 1);
}

// The challenge stands behind two spaces after 334. The expected answer comes out only when
// neither space enters the decoded challenge, as HMAC-MD5 changes with any extra byte.
TEST_F(MailClient, CramMd5AnswersTheChallenge) {
    // The example exchange of RFC 2195.
    Start(Join(
        {Greeting(),
         {S::ExpectLine(), S::Reply("250-norvela-test\r\n250 AUTH CRAM-MD5\r\n"), S::ExpectLine(),
          S::Reply("334  PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\r\n"),
          S::ExpectLine(), S::Reply("235 ok\r\n")}}));
    mail.SetAuthUser("tim");
    mail.SetAuthPassword("tanstaaftanstaaf");
    ASSERT_EQ(mail.ConnectAuth(2), 0) << mail.ReplyText();
    ASSERT_EQ(server->Lines().size(), 3u);
    EXPECT_EQ(server->Lines()[1], "AUTH CRAM-MD5");
    // Base64 of the user name, a space and the keyed digest in lower-case hex: tim
    // b913a602c7eda7a495b4e6e7334d3890.
    EXPECT_EQ(server->Lines()[2], "dGltIGI5MTNhNjAyYzdlZGE3YTQ5NWI0ZTZlNzMzNGQzODkw");
}

// The refusal comes at the last step, after both the name and the password were taken. The result
// is -21, the connection is closed, and the server's reply becomes the warning.
TEST_F(MailClient, RefusedAuthenticationShowsTheReplyAndDisconnects) {
    Start(
        Join({Greeting(),
              {S::ExpectLine(), S::Reply("250 norvela-test\r\n"), S::ExpectLine(),
               S::Reply("334 VXNlcm5hbWU6\r\n"), S::ExpectLine(), S::Reply("334 UGFzc3dvcmQ6\r\n"),
               S::ExpectLine(), S::Reply("535 5.7.8 Authentication credentials invalid\r\n")}}));
    mail.SetAuthUser("taro");
    mail.SetAuthPassword("wrong");
    EXPECT_EQ(mail.ConnectAuth(1), -21);
    EXPECT_FALSE(mail.IsConnected());
    EXPECT_EQ(U8(mail.Warning()), "535 5.7.8 Authentication credentials invalid\r\n");
}

// The server offers AUTH LOGIN, so the client could go on without encryption. With STARTTLS
// required it must give up with -22 right after the EHLO reply, and the one recorded line proves
// that neither the name nor the password left the client.
TEST_F(MailClient, RequiredStartTlsMissingStopsBeforeThePasswordIsSent) {
    Start(
        Join({Greeting(), {S::ExpectLine(), S::Reply("250-norvela-test\r\n250 AUTH LOGIN\r\n")}}));
    mail.SetTlsMode(CMyMail::kTlsRequireStartTls);
    mail.SetAuthUser("taro");
    mail.SetAuthPassword("secret");
    EXPECT_EQ(mail.ConnectAuth(1), -22);
    EXPECT_FALSE(mail.IsConnected());
    EXPECT_EQ(
        U8(mail.Warning()),
        Utf8(u8"送信(SMTP)サーバーが暗号化(STARTTLS)に対応していないため、接続を中止しました。"));
    EXPECT_EQ(server->Lines(), std::vector<std::string>{"EHLO 127.0.0.1"}) << "no AUTH was sent";
}

// The peer falls silent at three points: before the greeting, after HELO and after the message
// text. Each gives its own result code, but the same reply text and the code 999.
TEST_F(MailClient, SilenceTimesOutWithTheTimeOverReply) {
    struct Case {
        const char* where;
        Steps steps;
        bool connectFails;
        int result;
    };
    const Case cases[] = {
        {"greeting", {S::Pause(4000)}, true, -20},
        {"HELO", Join({Greeting(), {S::ExpectLine(), S::Pause(4000)}}), true, -21},
        {"end of data",
         Join({Greeting(),
               Helo(),
               {S::ExpectLine(), S::Reply("250 ok\r\n"), S::ExpectLine(), S::Reply("250 ok\r\n"),
                S::ExpectLine(), S::Reply("354 go\r\n"), S::ExpectData(), S::Pause(4000)}}),
         false, -104},
    };
    for (const Case& c : cases) {
        rec.recorder.Clear();
        Start(c.steps);
        // Start has just set five seconds, so the shorter time-out must come after it. With one
        // second, the limit of 2.5 seconds below is met only if the client gives up by itself,
        // well before the peer's pause of four seconds ends.
        mail.SetTimeout(1);
        mail.SetBodyLine(0, "x");
        const auto start = std::chrono::steady_clock::now();
        int rc = mail.Connect();
        // In the third case Connect has to succeed and it is Send that times out. The clock
        // started before Connect, so the bound covers both calls.
        if (!c.connectFails) {
            ASSERT_EQ(rc, 0) << c.where;
            rc = mail.Send();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(rc, c.result) << c.where;
        EXPECT_EQ(U8(mail.ReplyText()), Utf8(u8"999 タイムオーバー")) << c.where;
        EXPECT_EQ(mail.ReplyCode(), 999);
        EXPECT_LT(took, std::chrono::milliseconds(2500)) << c.where;
        EXPECT_FALSE(mail.IsConnected()) << "a late reply must not answer the next command";
        if (c.connectFails) {
            EXPECT_EQ(U8(mail.Warning()), Utf8(u8"999 タイムオーバー"));
        }
        server.reset();
    }
}

// The peer agrees to STARTTLS and then never answers the handshake, so the time-out must also hold
// while TLS is being set up, not just while a reply is read. No TLS mode is set here: by default
// the client takes up STARTTLS when it is offered.
TEST_F(MailClient, SilenceDuringTheTlsHandshakeIsBoundedByTheTimeOut) {
    Start(Join({Greeting(),
                {S::ExpectLine(), S::Reply("250-norvela-test\r\n250 STARTTLS\r\n"), S::ExpectLine(),
                 S::Reply("220 go ahead\r\n"), S::Pause(4000)}}));
    mail.SetTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(mail.ConnectAuth(1), -23);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_EQ(server->Lines().at(1), "STARTTLS");
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // beginning of the warning. What follows the line break is left open.
    EXPECT_EQ(
        U8(mail.Warning()).rfind(Utf8(u8"送信(SMTP)サーバーとの暗号化(TLS)に失敗しました。\n"), 0),
        0u)
        << U8(mail.Warning());
}

// The script expects one line between the refused recipient and the next message, and answers it
// with 250. That line is the RSET that clears the sender already accepted.
TEST_F(MailClient, RefusedRecipientLeavesTheConnectionOpen) {
    Start(
        Join({Greeting(),
              Helo(),
              {S::ExpectLine(), S::Reply("250 ok\r\n"), S::ExpectLine(),
               S::Reply("550 5.1.1 no such user\r\n"), S::ExpectLine(), S::Reply("250 reset\r\n")},
              Message()}));
    mail.SetBodyLine(0, "x");
    ASSERT_EQ(mail.Connect(), 0);
    EXPECT_EQ(mail.Send(), -102);
    EXPECT_EQ(mail.ReplyText(), "550 5.1.1 no such user\r\n");
    EXPECT_TRUE(mail.IsConnected());
    EXPECT_TRUE(rec.recorder.boxes.empty()) << "Send shows nothing";
    EXPECT_EQ(mail.Send(), 0);
    const std::vector<std::string> lines = server->Lines();
    // The open transaction is reset, or the next MAIL FROM would be a nested one (503).
    EXPECT_EQ(lines[3], "RSET") << "no DATA after the refusal";
    EXPECT_EQ(lines[4], "MAIL FROM: <taro@example.jp>");
}

// No server is started at first: without a host Connect gives -50 before it tries any address, and
// Send without a connection gives -1.
TEST_F(MailClient, ConnectionFailuresGiveTheirCodeAndMessage) {
    EXPECT_EQ(mail.Connect(), -50);
    EXPECT_EQ(U8(mail.Warning()), Utf8(u8"送信(SMTP)サーバーが設定されていません。"));
    EXPECT_EQ(mail.Send(), -1);
    EXPECT_EQ(U8(mail.ReplyText()), Utf8(u8"送信(SMTP)サーバーと接続されていません。"));

    // A port nobody listens on: bound, then closed.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind lets the system choose a free one, and getsockname then tells
    // which. As the socket never listens and is closed again, a connection to that port is refused
    // at once.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    mail.SetHost("127.0.0.1");
    mail.SetPort(ntohs(a.sin_port));
    EXPECT_EQ(mail.ConnectAuth(1), -4);
    EXPECT_EQ(U8(mail.Warning()), Utf8(u8"サーバーソケットに接続失敗。"));
    EXPECT_EQ(mail.Reconnect(), -4) << "reconnects with the mode it was given";
    EXPECT_EQ(mail.AuthMode(), 1);
}

// The limits are tested on both sides where it matters: a host of 59 bytes is taken and one of 60
// refused, TLS mode 3 is taken and 4 refused.
TEST_F(MailClient, SettersRefuseOverlongValues) {
    EXPECT_EQ(mail.SetHost(std::string(59, 'h')), 0);
    EXPECT_EQ(mail.SetHost(std::string(60, 'h')), -1);
    EXPECT_EQ(mail.Connect(), -50) << "a refused host leaves the member empty";
    EXPECT_EQ(mail.SetHost("mail.example.jp\r\nMAIL FROM:<x@y.z>"), -1);
    EXPECT_EQ(mail.SetAuthUser(std::string(60, 'u')), -1);
    EXPECT_EQ(mail.SetAuthPassword(std::string(60, 'p')), -1);
    EXPECT_EQ(mail.SetTlsMode(4), -1);
    EXPECT_EQ(mail.SetTlsMode(3), 0);
    mail.SetBodyLine(4, "x");
    EXPECT_EQ(mail.BodyLineCount(), 5);
    EXPECT_EQ(mail.SetLineWidth(300), 0);
    EXPECT_EQ(mail.BodyLineCount(), 0) << "a new line width empties the body";
    EXPECT_EQ(mail.SetSubject(SJ(u8"件名")), 0);
    // The limit is 80 bytes. SubjectText still gives the earlier subject after the refusal, but
    // that is not what is sent: a message sent after a refused subject carries No Title, as a
    // later test shows.
    EXPECT_EQ(mail.SetSubject(std::string(81, 's')), -1);
    EXPECT_EQ(U8(mail.SubjectText()), Utf8(u8"件名")) << "a refused subject leaves the text";
}

TEST_F(MailClient, AddressesAreCheckedBeforeAnyCommand) {
    const struct {
        std::string address;
        int problem;  // 0 valid, 1 empty, 2 invalid
    } cases[] = {
        {"", 1},
        {"@example.jp", 2},
        {"taro@@example.jp", 2},
        {"ta@ro@example.jp", 2},
        {"taro@example", 2},
        {"ta.ro@example", 2},
        {"taro@example.jp.", 2},
        {"taro@example.", 2},
        {"taro@", 2},
        {"taro@example.jp\r\nRCPT TO:<x@y.z>", 2},
        {"taro@exa\tmple.jp", 2},
        {std::string(250, 't') + "@b.jp", 1},  // 255 bytes: refused by the setter, left empty
        {"taro@example.jp", 0},
        {"t\x81\x40ro@example.jp", 0},  // the second byte of the full-width space is 0x40 '@'
    };
    // The script answers a single command after HELO. That is enough because a refused address
    // must not cause any command, and the valid addresses stand at the end of the table.
    Start(Join({Greeting(), Helo(), {S::ExpectLine(), S::Reply("550 stop here\r\n")}}));
    ASSERT_EQ(mail.Connect(), 0);
    for (const auto& c : cases) {
        for (const bool sender : {true, false}) {
            // One side takes the address under test while the other gets a valid one, so the
            // result code can come from the tested side only.
            mail.SetFrom(sender ? c.address : "taro@example.jp", "");
            mail.SetTo(sender ? "hanako@example.jp" : c.address, "");
            const int rc = mail.Send();
            if (c.problem == 0) {
                // Sending cannot succeed with this script, so a valid address is recognised merely
                // by not giving the code for an invalid one.
                EXPECT_NE(rc, sender ? -151 : -156) << c.address;
                continue;
            }
            // Gives -150 for an empty sender and -151 for an invalid one, -155 and -156 for the
            // recipient. An invalid recipient, for example, is -154 - 2 = -156.
            EXPECT_EQ(rc, (sender ? -149 : -154) - c.problem) << c.address;
            const std::string label = sender ? Utf8(u8"送信元") : Utf8(u8"宛先");
            EXPECT_EQ(U8(mail.ReplyText()),
                      label + (c.problem == 1 ? Utf8(u8"アドレスが未入力です。")
                                              : Utf8(u8"アドレスが不正です。")))
                << c.address;
        }
    }
    const std::string wire = server->Received();
    EXPECT_EQ(wire.find("x@y.z"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("exa\tmple"), std::string::npos) << wire;
}

TEST_F(MailClient, MessageGoesOutWithItsHeaderLinesAndPreparedBody) {
    // In a TZ value the sign is reversed: JST-9 lies nine hours ahead of UTC, which the Date line
    // writes as +0900.
    ScopedTz tz("JST-9");
    SetFixedClock(2024, 3, 5, 9, 7, 3);
    Start(Join({Greeting(), Helo(), Message(), Message()}));
    mail.SetLineWidth(20);
    mail.SetFrom("taro@example.jp", SJ(u8"山田 太郎"));
    mail.SetTo("hanako@example.jp", SJ(u8"ﾔﾏﾀﾞ"));
    mail.SetSubject(SJ(u8"会議のお知らせ"));
    mail.SetPriority(1);
    const char8_t* body[] = {
        u8"こんにちは",
        u8".",
        u8".hidden. dots",
        u8"aaaaaaaaaaaaaaaaaaaa",   // exactly the width
        u8"aaaaaaaaaaaaaaaaaaaab",  // one more
        u8"a漢字漢字漢字漢字漢字",  // 21 bytes: the last kanji would straddle the width
        u8"xxxxxxxxxxxxxxxxxxxx.tail",
        u8"",
        u8"ｶﾞｰﾃﾞﾝ｡",
    };
    for (int i = 0; i < 9; ++i) mail.SetBodyLine(i, SJ(body[i]));
    ASSERT_EQ(mail.Connect(), 0);
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    // The body is wrapped at 20 bytes before periods are doubled, so .tail, which wrapping moves
    // to the start of a line, gains a second period. A kanji is never cut: in the 21-byte line the
    // break comes after 19 bytes, a and nine kanji, and the last kanji goes to a line of its own.
    const std::string want =
        "X-Mailer: Kiv\r\n"
        "MIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=iso-2022-jp\r\n"
        "Content-Transfer-Encoding: 7bit\r\n"
        "Date: Tue, 5 Mar 2024 09:07:03 +0900\r\n"
        "From: =?ISO-2022-JP?B?GyRCOzNFRBsoQiAbJEJCQE86GyhC?= <taro@example.jp>\r\n"
        "To: =?ISO-2022-JP?B?GyRCJWQlXiVAGyhC?= <hanako@example.jp>\r\n"  // ヤマダ
        "X-Priority: 1 (High)\r\n"
        "Subject: =?ISO-2022-JP?B?GyRCMnE1RCROJCpDTiRpJDsbKEI=?=\r\n"
        "\r\n" +
        kIn + "$3$s$K$A$O" + kOut + "\r\n" +
        "..\r\n"
        "..hidden. dots\r\n"
        "aaaaaaaaaaaaaaaaaaaa\r\n"
        "aaaaaaaaaaaaaaaaaaaa\r\n"
        "b\r\n"
        "a" +
        kIn + "4A;z4A;z4A;z4A;z4A" + kOut + "\r\n" + kIn + ";z" + kOut + "\r\n" +
        "xxxxxxxxxxxxxxxxxxxx\r\n"
        "..tail\r\n"
        "\r\n" +
        kIn + "%,!<%G%s!#" + kOut + "\r\n";  // ガーデン。
    std::string id;
    EXPECT_EQ(WithoutMessageId(server->DataOf(0), &id), want);
    EXPECT_THAT(id,
                testing::MatchesRegex(R"(Message-ID: <20240305090703\.[0-9a-f]{24}@example\.jp>)"));
    const std::vector<std::string> lines = server->Lines();
    EXPECT_EQ(lines[1], "MAIL FROM: <taro@example.jp>");
    EXPECT_EQ(lines[2], "RCPT TO: <hanako@example.jp>");
    EXPECT_EQ(lines[3], "DATA");

    // The next message on the same connection: normal priority, a subject that was refused, a
    // recipient without a name, a line width below the least.
    mail.SetPriority(3);
    EXPECT_EQ(mail.SetSubject(std::string(81, 's')), -1);
    EXPECT_EQ(mail.SetTo("jiro@example.jp", std::string(81, 'n')), -1) << "the address stays";
    // Also empties the body, so the nine lines of the first message are not sent again. The 11
    // bytes set next come out as ten and one, which shows that a width of 3 is raised to 10.
    mail.SetLineWidth(3);
    mail.SetBodyLine(0, "abcdefghijk");
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    const std::string second = server->DataOf(1);
    EXPECT_NE(
        second.find("\r\nTo: jiro@example.jp\r\nSubject: No Title\r\n\r\nabcdefghij\r\nk\r\n"),
        std::string::npos)
        << second;
    EXPECT_EQ(second.find("X-Priority"), std::string::npos);
}

// Control bytes are treated differently by place. In a name or subject they are dropped, which
// joins the text around them. In a body line a CR LF or a lone LF starts a new line, and a period
// standing alone there is doubled so that it cannot end the message.
TEST_F(MailClient, RegressionControlBytesCannotAddHeadersOrEndTheData) {
    Start(Join({Greeting(), Helo(), Message()}));
    mail.SetFrom("taro@example.jp", "Taro\r\nBcc: victim@example.org");
    mail.SetSubject("Hello\r\nBcc: victim@example.org");
    mail.SetBodyLine(0, "first\r\n.\r\nMAIL FROM: <evil@example.org>\nlast");
    ASSERT_EQ(mail.Connect(), 0);
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    const std::string data = server->DataOf(0);
    EXPECT_EQ(data.find("\r\nBcc:"), std::string::npos) << data;
    // With the line break gone, the name holds a colon and an at sign, and so goes out as a quoted
    // string.
    EXPECT_NE(data.find("From: \"TaroBcc: victim@example.org\" <taro@example.jp>\r\n"),
              std::string::npos);
    EXPECT_NE(data.find("Subject: HelloBcc: victim@example.org\r\n"), std::string::npos);
    EXPECT_NE(data.find("\r\n\r\nfirst\r\n..\r\nMAIL FROM: <evil@example.org>\r\nlast\r\n"),
              std::string::npos)
        << data;
    EXPECT_EQ(U8(mail.SubjectText()), "HelloBcc: victim@example.org");
}

// Both messages are sent at the same fixed local time, so the two Date lines may differ in their
// offset alone. The inner scopes restore the first zone before the second is set.
TEST_F(MailClient, DateCarriesTheZoneOfTheLocalClock) {
    SetFixedClock(2025, 12, 31, 23, 59, 58);
    Start(Join({Greeting(), Helo(), Message(), Message()}));
    mail.SetBodyLine(0, "x");
    ASSERT_EQ(mail.Connect(), 0);
    {
        ScopedTz tz("JST-9");
        ASSERT_EQ(mail.Send(), 0);
    }
    {
        ScopedTz tz("EST5");
        ASSERT_EQ(mail.Send(), 0);
    }
    EXPECT_NE(server->DataOf(0).find("\r\nDate: Wed, 31 Dec 2025 23:59:58 +0900\r\n"),
              std::string::npos);
    EXPECT_NE(server->DataOf(1).find("\r\nDate: Wed, 31 Dec 2025 23:59:58 -0500\r\n"),
              std::string::npos);
}

}  // namespace

namespace {

// What a reader sees of a text given to the client: half-width kana widened, the ends trimmed.
std::string Seen(const char8_t* text) {
    std::string s = U8(CMyKana::ToFullWidth(SJ(text), 1000));
    // For a text that is empty or all spaces both searches find nothing: the first erase then
    // empties the string, and the second starts at npos + 1, which is 0, and has nothing left to
    // remove. Full-width spaces are kept.
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Joins the findings into one string, so that a comparison with the empty string prints each
// problem when it fails.
std::string Listed(const std::vector<std::string>& problems) {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    return all;
}

}  // namespace

// Read the way a terminal mail program reads (addresses parsed before words are decoded, glibc's
// iconv), every name, address, subject and body line comes back exactly.
TEST_F(MailClient, EveryMessageReadsBackWithIconvAndPassesTheHeaderLint) {
    const std::vector<MailCase>& cases = MailCases();
    Steps steps = Join({Greeting(), Helo()});
    // The cases share one connection, so the script needs a full transaction for each of them, and
    // DataOf(i) below is the message of case i.
    for (size_t i = 0; i < cases.size(); ++i) steps = Join({steps, Message()});
    Start(steps);
    ASSERT_EQ(mail.Connect(), 0);
    for (size_t i = 0; i < cases.size(); ++i) {
        const MailCase& c = cases[i];
        SCOPED_TRACE(c.what);
        mail.SetLineWidth(kCaseLineWidth);  // empties the body
        ASSERT_EQ(mail.SetFrom("taro@example.jp", SJ(c.fromName)), 0);
        ASSERT_EQ(mail.SetTo("hanako@example.jp", SJ(c.toName)), 0);
        ASSERT_EQ(mail.SetSubject(SJ(c.subject)), 0);
        // What the reader should see when the case names no readBody: the given lines with their
        // kana widened and their ends trimmed, but not wrapped.
        std::string body;
        for (size_t l = 0; l < c.body.size(); ++l) {
            mail.SetBodyLine(static_cast<int>(l), SJ(c.body[l]));
            body += Seen(c.body[l]) + "\n";
        }
        ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
        // Takes back the doubling of leading periods, as a receiving server does, so that lint and
        // reader see the stored message.
        const std::string raw = Undotted(server->DataOf(static_cast<int>(i)));
        EXPECT_EQ(Listed(LintMail(raw)), "") << raw;
        const ReadMail read = ReadWithIconv(raw);
        EXPECT_EQ(read.error, "") << raw;
        EXPECT_EQ(read.from, std::vector<MailAddress>({{Seen(c.fromName), "taro@example.jp"}}))
            << raw;
        EXPECT_EQ(read.to, std::vector<MailAddress>({{Seen(c.toName), "hanako@example.jp"}}))
            << raw;
        EXPECT_EQ(read.subject, c.readSubject ? Utf8(c.readSubject) : Seen(c.subject));
        EXPECT_EQ(read.body, c.readBody ? Utf8(c.readBody) : body);
        EXPECT_EQ(read.contentType,
                  c.utf8 ? "text/plain; charset=UTF-8" : "text/plain; charset=iso-2022-jp");
        EXPECT_EQ(read.transferEncoding, c.utf8 ? "base64" : "7bit");
    }
}

// A message whose every character is in JIS X 0208 goes out as it always did, word for word and
// byte for byte; what is new is MIME-Version and Message-ID, and the Subject line no longer
// ends in a space.
TEST_F(MailClient, JisOnlyMessageKeepsItsBytes) {
    ScopedTz tz("JST-9");
    SetFixedClock(2024, 3, 5, 9, 7, 3);
    Start(Join({Greeting(), Helo(), Message()}));
    mail.SetLineWidth(20);
    mail.SetFrom("taro@example.jp", SJ(u8"山田 太郎"));
    mail.SetTo("hanako@example.jp", SJ(u8"ﾔﾏﾀﾞ ﾊﾅｺ"));
    mail.SetSubject(SJ(u8"会議のお知らせ"));
    mail.SetPriority(1);
    const char8_t* body[] = {
        u8"佐藤 花子 様",
        u8"",
        u8"いつもお世話になっております。第２回の会議を次のとおり開きます。",
        u8".から始まる行",
        u8"日時: 2025年4月1日（火） 10:00～12:00",
        u8"場所: 本社 ３階 会議室Ａ",
        u8"ｶﾞｰﾃﾞﾝﾌﾟﾚｲｽ｡",
        u8"aaaaaaaaaaaaaaaaaaaaaaaaa.",
        u8"〒100-0001 東京都千代田区",
        u8"以上",
    };
    for (int i = 0; i < 10; ++i) mail.SetBodyLine(i, SJ(body[i]));
    ASSERT_EQ(mail.Connect(), 0);
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    // The next steps turn the message back into its former shape for the byte comparison:
    // Message-ID and MIME-Version are taken out and the space at the end of the Subject line is
    // put back. Leading periods are still doubled here, so the stored file has to hold them that
    // way too.
    std::string sent = WithoutMessageId(server->DataOf(0));
    const std::string version = "MIME-Version: 1.0\r\n";
    ASSERT_NE(sent.find("\r\n" + version), std::string::npos);
    sent.erase(sent.find(version), version.size());
    const size_t subject = sent.find("\r\nSubject: ");
    // The search skips the line break in front of the field and finds the one that closes it. This
    // works because the short subject is not folded over a second line.
    sent.insert(sent.find("\r\n", subject + 2), " ");
    EXPECT_EQ(sent, ReadFileBytes(std::string(NORVELA_TEST_DATA) + "/data/jis-only.eml"));
}

// A name too long for one encoded word is split into several; a reader that follows the
// standard joins them again without the white space between them.
TEST_F(MailClient, NameLongerThanOneWordReadsBackWhole) {
    const char8_t* names[] = {
        u8"東京都千代田区丸の内株式会社佐藤商店経理部 佐藤 花子",
        u8"東京都千代田区丸の内株式会社佐藤商店経理部御中",
        u8"ABC Trading Co., Ltd. 東京本社 営業部 第一課 佐藤",
    };
    Steps steps = Join({Greeting(), Helo()});
    for (size_t i = 0; i < std::size(names); ++i) steps = Join({steps, Message()});
    Start(steps);
    // The body is set once and serves the three messages, as Send does not need it to be set
    // again.
    mail.SetBodyLine(0, "x");
    ASSERT_EQ(mail.Connect(), 0);
    for (size_t i = 0; i < std::size(names); ++i) {
        ASSERT_EQ(mail.SetTo("hanako@example.jp", SJ(names[i])), 0);
        ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
        const std::string raw = Undotted(server->DataOf(static_cast<int>(i)));
        EXPECT_EQ(Listed(LintMail(raw)), "") << raw;
        const ReadMail read = ReadWithIconv(raw);
        EXPECT_EQ(read.error, "") << raw;
        EXPECT_EQ(read.to, std::vector<MailAddress>({{Utf8(names[i]), "hanako@example.jp"}}))
            << raw;
    }
}

// 常にUTF-8 sends even a JIS-only message in UTF-8; in 自動 a character that code page 932 holds
// a second time outside JIS X 0208 (≒ at 87 90) goes out as its JIS X 0208 self.
TEST_F(MailClient, CharsetSettingAndJisX0208Duplicates) {
    Start(Join({Greeting(), Helo(), Message(), Message()}));
    EXPECT_EQ(mail.SetCharset(2), -1);
    mail.SetSubject(SJ(u8"会議"));
    // Written as raw bytes, because the test needs these very codes and not the JIS X 0208 ones,
    // 81 E0 and 81 E6, that stand for the same characters.
    mail.SetBodyLine(0, "\x87\x90 \xfa\x5b");  // ≒ ∵ in the NEC and IBM rows
    ASSERT_EQ(mail.Connect(), 0);
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    ASSERT_EQ(mail.SetCharset(CMyMail::kCharsetUtf8), 0);
    // Subject and body are not set again: the same text goes out a second time, now in UTF-8, and
    // must read back the same.
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    const struct {
        const char* type;
        const char* subject;
    } want[] = {
        {"text/plain; charset=iso-2022-jp", "Subject: =?ISO-2022-JP?B?GyRCMnE1RBsoQg==?=\r\n"},
        {"text/plain; charset=UTF-8", "Subject: =?UTF-8?B?5Lya6K2w?=\r\n"},
    };
    for (int i = 0; i < 2; ++i) {
        const std::string raw = Undotted(server->DataOf(i));
        EXPECT_EQ(Listed(LintMail(raw)), "") << raw;
        const ReadMail read = ReadWithIconv(raw);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.contentType, want[i].type);
        EXPECT_NE(raw.find(want[i].subject), std::string::npos) << raw;
        EXPECT_EQ(read.body, Utf8(u8"≒ ∵\n"));
    }
}

// No line on the wire passes 998 octets, whatever the width and the mix of scripts: escapes
// to and from JIS are not counted by the width.
TEST_F(MailClient, WireLinesStayWithin998Octets) {
    Start(Join({Greeting(), Helo(), Message(), Message()}));
    // Each pair of a and a kanji is 3 bytes here but 9 octets on the wire, since the kanji needs
    // an escape of 3 on either side. A line of 255 bytes holds 85 pairs and so becomes 765 octets;
    // the whole text of 990 bytes on one line would be 2970.
    mail.SetLineWidth(255);
    std::string mixed;
    while (mixed.size() < 990) mixed += SJ(u8"a漢");
    mail.SetBodyLine(0, mixed);
    ASSERT_EQ(mail.Connect(), 0);
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    // This character is not in JIS X 0208, so the second message goes out in UTF-8 with the long
    // line still in its body, and the limit is checked for that form as well.
    mail.SetBodyLine(1, SJ(u8"①"));
    ASSERT_EQ(mail.Send(), 0) << mail.ReplyText();
    for (int i = 0; i < 2; ++i) {
        const std::string raw = Undotted(server->DataOf(i));
        EXPECT_EQ(Listed(LintMail(raw)), "");
        EXPECT_EQ(ReadWithIconv(raw).error, "");
    }
}
