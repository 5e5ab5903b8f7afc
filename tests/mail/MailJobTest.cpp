// The mail merge job against a real SMTP server (aiosmtpd): pacing with its rests, cancel,
// the refused and duplicate recipients, the logs, personalisation and the resume of a job
// that stopped part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include "AddressBookFields.h"
#include "AiosmtpdServer.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "CMyMail.h"
#include "CMyMailJob.h"
#include "CMyMailLog.h"
#include "CMyMailTemplate.h"
#include "CMyRec.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// Runs the job as norvela-cli does: its question through the message service, its warnings
// shown once it has returned.
int RunShown(CMyMailJob& job) {
    const int result = job.Run(AskThroughMessages);
    ShowWarnings(job.Warnings());
    return result;
}

std::string Field(const std::string& decoded, const std::string& name) {
    const std::string key = "\n" + name + ": ";
    const size_t at = ("\n" + decoded).find(key);
    if (at == std::string::npos) return "<missing " + name + ">";
    const size_t start = at + key.size() - 1;
    return decoded.substr(start, decoded.find('\n', start) - start);
}

std::vector<std::string> Lines(const std::string& sjisFile) {
    std::vector<std::string> out;
    const std::string text = U8(sjisFile);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Records what the window would show.
struct Host : CMyMailJob::IHost {
    void SetMessage(const std::string& text) override {
        messages.push_back(U8(text));
        if (onMessage) onMessage(U8(text));
    }
    void SetProgress(int done, int total) override {
        last = done;
        this->total = total;
    }
    std::vector<std::string> messages;
    std::function<void(const std::string&)> onMessage;
    int last = 0;
    int total = 0;
};

class MailJob : public testing::Test {
  protected:
    void SetUp() override {
        SetFixedClock(2026, 12, 24, 9, 30, 15);
        ASSERT_EQ(SetAddressBookFields(book), 0);
        rows.Bind(&book);
    }
    void TearDown() override { ClearFixedClock(); }

    void Serve(const std::vector<std::string>& extra = {}) {
        server = std::make_unique<AiosmtpdServer>(AiosmtpdServer::kPlain, "", "", "user", "secret",
                                                  extra);
        ASSERT_NE(server->port(), 0) << "the test server did not start";
    }
    void Add(const std::string& name, const std::string& address, const std::string& kana = "") {
        book.NewRecord();
        book.SetValueByName(SJ(u8"カナ"), kana);
        book.SetValueByName(SJ(u8"名前"), name);
        book.SetValueByName(SJ(u8"メール"), address);
        book.SetValueByName(SJ(u8"敬称"), SJ(u8"様"));
        book.WriteRecord();
    }
    void AddMany(int n) {
        for (int i = 0; i < n; ++i) {
            char address[32];
            std::snprintf(address, sizeof address, "r%03d@example.jp", i);
            Add(SJ(u8"山田") + std::to_string(i), address);
        }
    }
    // A connected mail with two fixed lines and one personalised line between them.
    int Prepare(const std::string& subject = SJ(u8"年賀のご挨拶")) {
        rows.SetSort(SJ(u8"メール,カナ"), 0);
        rows.SetFilter("");
        mail = std::make_unique<CMyMail>();
        mail->SetHost("127.0.0.1");
        mail->SetPort(server->port());
        mail->SetTimeout(10);
        mail->SetFrom("taro@example.jp", SJ(u8"差出 太郎"));
        mail->SetSubject(subject);
        mail->SetBodyLine(0, SJ(u8"あけましておめでとうございます。"));
        mail->SetBodyLine(1, SJ(u8"%名前%%敬称%、100%%の感謝を"));
        mail->SetBodyLine(2, SJ(u8"本年もよろしく"));
        templates.Clear();
        CMyMailTemplate::AddPair(templates, 1, SJ(u8"%名前%%敬称%、100%%の感謝を"));
        const int rc = mail->Connect();
        job = std::make_unique<CMyMailJob>();
        job->SetMailObject(mail.get());
        job->SetTemplateList(&templates);
        job->SetRecipients(&rows);
        job->SetMailFolder(folder.File("mail"));
        job->SetHost(&host);
        // Every reading of the clock moves it 25 s on: a 60 s rest is over after three.
        job->SetClock([this] { return fakeMs += 25000; });
        return rc;
    }
    std::string Log(const char* name) {
        return ReadFileBytes(folder.File(std::string("mail/") + name));
    }

    ScopedMessageRecorder rec;
    TempDir folder;
    CMyDB book;
    CMyRec rows;
    CMyLine templates;
    std::unique_ptr<AiosmtpdServer> server;
    std::unique_ptr<CMyMail> mail;
    std::unique_ptr<CMyMailJob> job;
    Host host;
    uint32_t fakeMs = 0;
};

TEST_F(MailJob, TwoHundredFiftyRecipientsRestTwiceEachTimeOnANewConnection) {
    Serve();
    AddMany(250);
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kComplete);
    EXPECT_EQ(job->Sent(), 250);
    EXPECT_EQ(host.last, 250);
    EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), Utf8(u8"休憩中・・・")), 2);
    ASSERT_EQ(server->Count(), 250);
    // The rests fall after the 100th and the 200th mail: three connections in all.
    std::set<std::string> peers;
    std::vector<std::string> peerOf(251);
    for (int n = 1; n <= 250; ++n) {
        peerOf[n] = Field(server->Decoded(n), "peer");
        peers.insert(peerOf[n]);
    }
    EXPECT_EQ(peers.size(), 3u);
    EXPECT_EQ(peerOf[1], peerOf[100]);
    EXPECT_NE(peerOf[100], peerOf[101]);
    EXPECT_EQ(peerOf[101], peerOf[200]);
    EXPECT_NE(peerOf[200], peerOf[201]);
    // Each mail carries its recipient's own line, read back by Python's email package.
    const std::string first = server->Decoded(1);
    EXPECT_EQ(Field(first, "rcpt_tos"), "r000@example.jp");
    EXPECT_NE(first.find(Utf8(
                  u8"あけましておめでとうございます。\n山田0様、100%の感謝を\n本年もよろしく")),
              std::string::npos)
        << first;
    EXPECT_NE(server->Decoded(250).find(Utf8(u8"山田249様、")), std::string::npos);
    EXPECT_EQ(Field(server->Decoded(250), "header To"), Utf8(u8"山田249 <r249@example.jp>"));

    const std::vector<std::string> list = Lines(Log("list.log"));
    ASSERT_EQ(list.size(), 253u);  // heading, 250 lines, summary, empty line
    EXPECT_EQ(list[0], Utf8(u8"■2026年12月24日 09:30:15 　『年賀のご挨拶』■"));
    EXPECT_EQ(list[1], Utf8(u8"山田0\tr000@example.jp"));
    EXPECT_EQ(list[251], Utf8(u8"250通を送信しました。"));
    EXPECT_EQ(list[252], "");
    EXPECT_EQ(Lines(Log("mail.log"))[0],
              Utf8(u8"2026/12/24 09:30:15\t年賀のご挨拶\t\t\t250通を送信しました。"));
    EXPECT_EQ(Log("list202612.log"), Log("list.log"));
    EXPECT_TRUE(rec.recorder.boxes.empty()) << rec.recorder.LastTextUtf8();
}

TEST_F(MailJob, TheBatchSizeSetsWhereTheRestsFall) {
    Serve();
    AddMany(7);
    const struct {
        int batch;
        int rests;
    } cases[] = {{3, 2}, {7, 0}, {0, 0}, {1, 6}};
    for (const auto& c : cases) {
        ASSERT_EQ(Prepare(), 0);
        job->SetBatchSize(c.batch);
        job->SetRestLength(CMyMailJob::RestMs(5));
        host.messages.clear();
        EXPECT_EQ(RunShown(*job), CMyMailJob::kComplete) << c.batch;
        EXPECT_EQ(std::count(host.messages.begin(), host.messages.end(), Utf8(u8"休憩中・・・")),
                  c.rests)
            << c.batch;
    }
    // Seconds outside a day's rest are held to it; nothing rests a negative time.
    EXPECT_EQ(CMyMailJob::RestMs(-1), 0);
    EXPECT_EQ(CMyMailJob::RestMs(90000), 86400 * 1000);
}

TEST_F(MailJob, CancelDuringARestEndsAtOnce) {
    Serve();
    AddMany(150);
    ASSERT_EQ(Prepare(), 0);
    job->SetRestLength(3600 * 1000);  // an hour: only the cancel can end it
    host.onMessage = [this](const std::string& text) {
        if (text == Utf8(u8"休憩中・・・")) {
            // From another thread, as the window's button does.
            std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                job->Cancel();
            }).detach();
        }
    };
    job->SetClock(nullptr);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kCanceled);
    EXPECT_EQ(server->Count(), 100);
    const std::vector<std::string> list = Lines(Log("list.log"));
    EXPECT_EQ(list[101], Utf8(u8"100通送信して処理を中断しました。"));
    EXPECT_EQ(Lines(Log("mail.log"))[0],
              Utf8(u8"2026/12/24 09:30:15\t年賀のご挨拶\t\t\t100通送信して処理を中断しました。"));
}

TEST_F(MailJob, DuplicateAndEmptyAddressesAreLoggedAndTheJobGoesOn) {
    Serve();
    Add(SJ(u8"空欄"), "");
    Add(SJ(u8"一郎の別名"), "a@example.jp", SJ(u8"ｲﾁﾛｳﾍﾞﾂ"));
    Add(SJ(u8"一郎"), "a@example.jp", SJ(u8"ｲﾁﾛｳ"));
    Add(SJ(u8"次郎"), "b@example.jp");
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kFailed);
    EXPECT_EQ(server->Count(), 2);
    const std::vector<std::string> list = Lines(Log("list.log"));
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(list[1], Utf8(u8"空欄\t\t宛先アドレスが未入力です。(-155)"));
    EXPECT_EQ(list[2], Utf8(u8"一郎\ta@example.jp"));
    EXPECT_EQ(list[3], Utf8(u8"一郎の別名\ta@example.jp\tメールアドレスが重複しています。"));
    EXPECT_EQ(list[4], Utf8(u8"次郎\tb@example.jp"));
    EXPECT_EQ(list[5], Utf8(u8"送信に失敗しました。4通中 2通を送信しました。"));
}

TEST_F(MailJob, RefusedRecipientsAreLoggedAndTheJobGoesOn) {
    // 550 and 451 refuse one recipient, not the connection: every resume would stop there
    // again, and nobody after them would ever be mailed.
    Serve({"--refuse-rcpt", "b@example.jp", "--defer-rcpt", "c@example.jp"});
    Add(SJ(u8"一郎"), "a@example.jp");
    Add(SJ(u8"次郎"), "b@example.jp");
    Add(SJ(u8"三郎"), "c@example.jp");
    Add(SJ(u8"四郎"), "d@example.jp");
    ASSERT_EQ(Prepare(SJ(u8"一回目")), 0);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kFailed);
    EXPECT_EQ(server->Count(), 2);
    const std::string firstList = Log("list.log");
    const std::vector<std::string> list = Lines(firstList);
    ASSERT_GE(list.size(), 6u);
    EXPECT_EQ(list[2], Utf8(u8"次郎\tb@example.jp\t550 5.1.1 <b@example.jp>: "
                            u8"Recipient address rejected(-102)"));
    EXPECT_EQ(list[3],
              Utf8(u8"三郎\tc@example.jp\t451 4.7.1 <c@example.jp>: Try again later(-102)"));
    EXPECT_EQ(list[4], Utf8(u8"四郎\td@example.jp"));
    EXPECT_EQ(list[5], Utf8(u8"送信に失敗しました。4通中 2通を送信しました。"));
    EXPECT_EQ(Field(server->Decoded(2), "rcpt_tos"), "d@example.jp");

    // A second job in the same month: the month file holds both details, mail.log the newest
    // first. No resume is offered for another subject.
    SetFixedClock(2026, 12, 25, 8, 0, 0);
    ASSERT_EQ(Prepare(SJ(u8"二回目")), 0);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kFailed);
    EXPECT_TRUE(rec.recorder.boxes.empty()) << rec.recorder.LastTextUtf8();
    EXPECT_EQ(Log("list202612.log"), firstList + Log("list.log"));
    const std::vector<std::string> mailLog = Lines(Log("mail.log"));
    ASSERT_EQ(mailLog.size(), 2u);
    EXPECT_EQ(mailLog[0].substr(0, 20), "2026/12/25 08:00:00\t");
    EXPECT_EQ(mailLog[1].substr(0, 20), "2026/12/24 09:30:15\t");
    EXPECT_FALSE(std::filesystem::exists(folder.File("mail/mail.tmp")));
}

TEST_F(MailJob, FailedReconnectionAfterARestStopsTheJob) {
    Serve();
    AddMany(101);
    ASSERT_EQ(Prepare(), 0);
    host.onMessage = [this](const std::string& text) {
        if (text == Utf8(u8"休憩中・・・")) server.reset();  // the server goes away meanwhile
    };
    EXPECT_EQ(RunShown(*job), CMyMailJob::kFailed);
    EXPECT_EQ(rec.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"サーバーソケットに接続失敗。")});
    const std::vector<std::string> list = Lines(Log("list.log"));
    ASSERT_EQ(list.size(), 104u);
    EXPECT_EQ(list[101], Utf8(u8"再接続に失敗しました。"));
    EXPECT_EQ(list[102], Utf8(u8"送信に失敗しました。101通中 100通を送信しました。"));
}

TEST_F(MailJob, ListLogThatCannotBeCreatedFailsTheJob) {
    Serve();
    Add(SJ(u8"一郎"), "a@example.jp");
    ASSERT_EQ(Prepare(), 0);
    ScopedFaultyFileSystem faulty;
    faulty.fs.failCreate = true;
    EXPECT_EQ(RunShown(*job), CMyMailJob::kFailed);
    EXPECT_EQ(rec.recorder.LastTextUtf8(), Utf8(u8"ログファイル作成に失敗しました。"));
    EXPECT_EQ(server->Count(), 0);
}

TEST_F(MailJob, ResumeAfterAnInterruptedSendMailsNobodyTwice) {
    Serve();
    AddMany(150);
    ASSERT_EQ(Prepare(), 0);
    host.onMessage = [this](const std::string& text) {
        if (text == Utf8(u8"休憩中・・・")) job->Cancel();
    };
    ASSERT_EQ(RunShown(*job), CMyMailJob::kCanceled);
    ASSERT_EQ(server->Count(), 100);

    host.onMessage = nullptr;
    ASSERT_EQ(Prepare(), 0);
    rec.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kComplete);
    EXPECT_EQ(rec.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"前回中断した送信の続きから送信しますか？")});
    ASSERT_EQ(server->Count(), 150);
    std::set<std::string> seen;
    for (int n = 1; n <= 150; ++n) seen.insert(Field(server->Decoded(n), "rcpt_tos"));
    EXPECT_EQ(seen.size(), 150u) << "an address was mailed twice";
    // The new list.log knows every delivery, so a third interruption could resume again.
    const std::vector<std::string> list = Lines(Log("list.log"));
    EXPECT_EQ(list[151], Utf8(u8"150通を送信しました。"));
    EXPECT_EQ(list[1], Utf8(u8"山田0\tr000@example.jp"));

    // A finished job offers no resume.
    rec.recorder.Clear();
    ASSERT_EQ(Prepare(), 0);
    EXPECT_EQ(RunShown(*job), CMyMailJob::kComplete);
    EXPECT_TRUE(rec.recorder.boxes.empty());
    EXPECT_EQ(server->Count(), 300);
}

// Job A stops after 8 of 12; a new contact that sorts first is refused by the server. Job B
// resumes and is stopped at each of its file steps in turn (as a kill would stop it), then job
// C resumes from whatever B left. Nobody A reached is mailed again, and in the end everybody
// has the mail; at most the one mail in flight at the stop goes out twice.
TEST_F(MailJob, ResumedJobStoppedAtAnyStepKeepsEveryEarlierDelivery) {
    Serve({"--refuse-rcpt", "a000@example.jp"});
    AddMany(12);
    ASSERT_EQ(Prepare(), 0);
    struct StopAt : Host {
        CMyMailJob* job = nullptr;
        void SetProgress(int done, int total) override {
            Host::SetProgress(done, total);
            if (done == 8) job->Cancel();
        }
    } stopAt;
    stopAt.job = job.get();
    job->SetHost(&stopAt);
    ASSERT_EQ(RunShown(*job), CMyMailJob::kCanceled);
    const std::string afterA = Log("list.log");
    std::set<std::string> byA;
    for (int n = 1; n <= server->Count(); ++n) byA.insert(Field(server->Decoded(n), "rcpt_tos"));
    ASSERT_EQ(byA.size(), 8u);
    Add(SJ(u8"新顔"), "a000@example.jp");

    bool finished = false;
    for (int k = 0; !finished && k < 60; ++k) {
        SCOPED_TRACE("stopped after step " + std::to_string(k));
        WriteFileBytes(folder.File("mail/list.log"), afterA);
        const int before = server->Count();
        rec.recorder.Clear();
        rec.recorder.Answer(MsgResult::Yes);
        ASSERT_EQ(Prepare(), 0);
        {
            ScopedFaultyFileSystem killed;
            killed.fs.stopAfterSteps = k;
            RunShown(*job);
            finished = killed.fs.steps < k;
        }
        rec.recorder.Clear();
        rec.recorder.Answer(MsgResult::Yes);
        ASSERT_EQ(Prepare(), 0);
        RunShown(*job);
        std::multiset<std::string> mailed;
        for (int n = before + 1; n <= server->Count(); ++n)
            mailed.insert(Field(server->Decoded(n), "rcpt_tos"));
        int twice = 0;
        for (const std::string& a : std::set<std::string>(mailed.begin(), mailed.end())) {
            EXPECT_EQ(byA.count(a), 0u) << a << " was mailed again";
            if (mailed.count(a) > 1) ++twice;
        }
        EXPECT_LE(twice, 1);
        EXPECT_EQ(byA.size() + std::set<std::string>(mailed.begin(), mailed.end()).size(), 12u);
    }
    EXPECT_TRUE(finished);
}

TEST_F(MailJob, FullMailFolderStopsBeforeTheNextMailAndSaysWhichFile) {
    Serve();
    AddMany(10);
    ASSERT_EQ(Prepare(), 0);
    ScopedFaultyFileSystem full;
    // Room for the heading and two sent lines, not for the third.
    full.fs.writeBudget =
        static_cast<int64_t>(CMyMailLog::Heading(Now(), mail->SubjectText()).size() +
                             2 * CMyMailLog::SentLine(SJ(u8"山田0"), "r000@example.jp").size());
    EXPECT_EQ(RunShown(*job), CMyMailJob::kFailed);
    EXPECT_EQ(server->Count(), 3);
    EXPECT_EQ(rec.recorder.LastTextUtf8(),
              Utf8(u8"ログファイルに書き込めません: ") + U8(folder.File("mail")) + "/list.log");
}

// What a name or an address holds cannot add a field or a line to list.log, and reading it
// back counts only true sent lines as deliveries.
TEST(MailLog, FieldsCannotForgeLinesAndOnlySentLinesCountAsDelivered) {
    TempDir folder;
    const std::string forged =
        SJ(u8"偽\r\n■2026年12月24日 09:30:15 　『件名』■\r\n5通を送信しました。");
    const std::string bcc = "r002@example.jp\r\nBcc: x@example.jp";
    EXPECT_EQ(CMyMailLog::SentLine(SJ(u8"山田\t太郎"), "a@example.jp"),
              SJ(u8"山田 太郎\ta@example.jp\r\n"));
    std::string text = CMyMailLog::Heading(Now(), SJ(u8"件名\r\n"));
    text += CMyMailLog::SentLine(SJ(u8"山田\t太郎"), "a@example.jp");
    text += CMyMailLog::SentLine(forged, "b@example.jp");
    text += CMyMailLog::RefusedLine(SJ(u8"三郎"), bcc, SJ(u8"宛先アドレスが不正です。"), -156);
    text += CMyMailLog::DuplicateLine(SJ(u8"四郎"), "b@example.jp");
    text += CMyMailLog::StopLine(SJ(u8"五郎"), "e@example.jp", "421 bye\r\n", -102);
    text += SJ(u8"六郎\t\r\n");                // no address
    text += SJ(u8"七郎\tg@example.jp h\r\n");  // not an address
    text += SJ(u8"八郎\th@example.jp");        // cut short by a stop
    WriteFileBytes(folder.File("list.log"), text);
    const CMyMailLog::Previous p = CMyMailLog(folder.path()).ReadPrevious();
    EXPECT_FALSE(p.finished);
    EXPECT_EQ(U8(p.subject), Utf8(u8"件名  "));
    std::vector<std::string> got;
    for (const CMyMailLog::Delivery& d : p.delivered) got.push_back(U8(d.name) + "|" + d.address);
    EXPECT_EQ(got, (std::vector<std::string>{Utf8(u8"山田 太郎|a@example.jp"),
                                             U8(CMyMailLog::Clean(forged)) + "|b@example.jp"}));
}

// norvela-cli mail send: the marked recipients of the current user's book, with the sender the
// main window would find, through the [MAIL] settings; nothing goes out without --yes.
TEST(MailCli, SendsToTheMarkedRecipientsOnlyWithYes) {
    ScopedTestHome home;
    AiosmtpdServer server(AiosmtpdServer::kPlain, "", "");
    ASSERT_NE(server.port(), 0);
    CMyGlobal global;
    global.ReadSettings(true);
    global.SetMailHost("127.0.0.1");
    global.SetMailPortNo(server.port());
    global.SetMailTimeout(10);
    ASSERT_EQ(global.WriteSettings(), 0);
    CMyDB book;
    ASSERT_EQ(SetAddressBookFields(book), 0);
    const struct {
        const char8_t* name;
        const char* address;
        const char* sender;
        const char* marked;
    } people[] = {
        {u8"差出人", "me@example.jp", "1", "1"},
        {u8"甲", "a@example.jp", "0", "1"},
        {u8"乙", "b@example.jp", "0", "1"},
        {u8"丙", "c@example.jp", "0", "0"},
    };
    for (const auto& p : people) {
        book.NewRecord();
        book.SetValueByName(SJ(u8"名前"), SJ(p.name));
        book.SetValueByName(SJ(u8"メール"), p.address);
        book.SetValueByName(SJ(u8"宛名区分"), p.sender);
        book.SetValueByName(SJ(u8"印字区分"), p.marked);
        book.WriteRecord();
    }
    MakeDirectories(global.Path().UserFile(""));
    ASSERT_EQ(book.Save(global.Path().UserFile("kiv.ndb")), 0);
    TempDir dir;
    WriteFileBytes(dir.File("body.txt"), Utf8(u8"%名前%様\nよいお年を\n"));
    const std::vector<std::string> argv = {NORVELA_CLI,         "mail",         "send",
                                           "--subject",         Utf8(u8"挨拶"), "--body-file",
                                           dir.File("body.txt")};
    std::string out, err;
    EXPECT_EQ(RunProgram(argv, {}, out, err), 1) << err;
    EXPECT_EQ(out, "result: not sent\n");
    EXPECT_EQ(server.Count(), 0);

    std::vector<std::string> yes = argv;
    yes.push_back("--yes");
    EXPECT_EQ(RunProgram(yes, {}, out, err), 0) << err;
    EXPECT_EQ(out, "result: 0\nsent: 2\nrecipients: 2\n") << err;
    EXPECT_NE(err.find("2 / 2"), std::string::npos) << err;
    ASSERT_EQ(server.Count(), 2);
    EXPECT_EQ(Field(server.Decoded(1), "mail_from"), "me@example.jp");
    EXPECT_NE(server.Decoded(2).find(Utf8(u8"乙様\nよいお年を")), std::string::npos);
    EXPECT_EQ(Lines(ReadFileBytes(U8(global.Path().UserFile("mail/list.log"))))[3],
              Utf8(u8"2通を送信しました。"));

    // The program-wide form, --yes before the command, answers the question too.
    std::vector<std::string> yesFirst = argv;
    yesFirst.insert(yesFirst.begin() + 1, "--yes");
    EXPECT_EQ(RunProgram(yesFirst, {}, out, err), 0) << err;
    EXPECT_EQ(out, "result: 0\nsent: 2\nrecipients: 2\n") << err;
    EXPECT_EQ(server.Count(), 4);
}

}  // namespace
