// The composer's checks, questions and automatic files, and the mail files, through the
// window-free composer (the window and norvela-cli share it).
#include <gtest/gtest.h>

#include <cctype>

#include <filesystem>
#include <memory>

#include "AddressBookFields.h"
#include "AiosmtpdServer.h"
#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyMail.h"
#include "CMyMailComposer.h"
#include "CMyMailFile.h"
#include "CMyMailJob.h"
#include "CMyRec.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

// Each literal becomes one body line without a line end. The subject defaults to 件名, so a test
// that passes none still gets a subject that is not empty.
MailDocument Doc(std::initializer_list<const char8_t*> lines, const char8_t* subject = u8"件名") {
    MailDocument d;
    d.subject = SJ(subject);
    for (const char8_t* l : lines) d.body.push_back(SJ(l));
    return d;
}

// The members are wired to each other by address: rows is bound to book and the composer holds a
// pointer to rows. A test therefore changes the recipients through book and rows and never has to
// hand them to the composer again.
class Composer : public testing::Test {
  protected:
    void SetUp() override {
        // The automatic copy of a sent mail takes its name from this time: 2026-01-01 07:08:09
        // gives Sd20260101070809.mlb, which SendWritesBothAutomaticFilesAndReports looks for.
        SetFixedClock(2026, 1, 1, 7, 8, 9);
        SetAddressBookFields(book);
        rows.Bind(&book);
        global.SetMailHost("127.0.0.1");
        // The width that decides the line-wrap question. Changing it shifts the kana and 512-byte
        // cases below.
        global.SetMailTurn(40);
        global.SetMailTimeout(10);
        composer.SetSender(SJ(u8"差出 太郎"), "taro@example.jp");
        composer.SetRecipients(&rows);
        // The composer calls this only when it gets as far as sending, so jobs tells a refusal
        // beforehand from a run that began. The lambda captures this, so it must not outlive the
        // fixture.
        composer.SetRunJob([this](CMyMail& mail, const CMyLine& templates, CMyRec& recipients) {
            ++jobs;
            CMyMailJob job;
            job.SetMailObject(&mail);
            job.SetTemplateList(&templates);
            job.SetRecipients(&recipients);
            // Read when the job runs, so the job writes to the same folder the tests ask the
            // composer for.
            job.SetMailFolder(composer.MailFolder());
            // As norvela-cli runs it: the question through the messages, the warnings after.
            const int result = job.Run(AskThroughMessages);
            ShowWarnings(job.Warnings());
            return result;
        });
    }
    // The fixed clock is state outside the fixture and would otherwise carry over into later
    // tests.
    void TearDown() override { ClearFixedClock(); }
    void Add(const char8_t* name, const char* address) {
        book.NewRecord();
        book.SetValueByName(SJ(u8"名前"), SJ(name));
        book.SetValueByName(SJ(u8"メール"), address);
        book.SetValueByName(SJ(u8"敬称"), SJ(u8"様"));
        book.WriteRecord();
        // Set after WriteRecord, when the new record is in the book. Tests that fill a record by
        // hand end with the same call.
        rows.SetFilter("");
    }
    // The port is known only once the server object exists, so it is copied into global
    // afterwards. A test that expects mail to arrive calls this before Send.
    void Serve() {
        server = std::make_unique<AiosmtpdServer>(AiosmtpdServer::kPlain, "", "");
        ASSERT_NE(server->port(), 0);
        global.SetMailPortNo(server->port());
    }

    // Declaration order matters here: global is built from home's directory and composer from
    // global, so each must come after what it uses. Destruction runs the other way round.
    ScopedTestHome home;
    ScopedMessageRecorder rec;
    CMyGlobal global{home.dir().File("prog/")};
    CMyDB book;
    CMyRec rows;
    CMyMailComposer composer{global};
    std::unique_ptr<AiosmtpdServer> server;
    int jobs = 0;

    // As the composer window and norvela-cli send: questions and notices through the messages.
    int Send(const MailDocument& d, const ConfirmFn& confirm) {
        // Notices are shown after the composer returns, so in the recorder they follow the
        // questions. When there is a notice, the last recorded text is that notice, not a
        // question.
        const int rc = composer.Send(d, confirm);
        for (const MessageBoxRequest& notice : composer.Notices()) ShowRequest(notice);
        return rc;
    }
};

// No answer is queued for these cases, and the whole list of texts is compared, so a question put
// before the refusal would fail the test.
TEST_F(Composer, BodyCheckRefusesBeforeAnyQuestion) {
    Add(u8"山田", "yamada@example.jp");
    // The unknown field is found behind a known one on a later line, as with 住所. In the third case
    // 受取2027 passes and only 受取27 is named, so the form with four digits is accepted and the one
    // with two is not.
    const struct {
        MailDocument doc;
        std::string message;
    } cases[] = {
        {Doc({u8"%名%さん"}), Utf8(u8"フィールド(名）は存在しません。")},
        {Doc({u8"ok", u8"%名前% %住所%"}), Utf8(u8"フィールド(住所）は存在しません。")},
        {Doc({u8"%受取2027% %受取27%"}), Utf8(u8"フィールド(受取27）は存在しません。")},
        {[] {
             // Pushed as raw bytes, one past the longest line the check accepts; the next test
             // shows that 512 bytes pass.
             MailDocument d = Doc({});
             d.body.push_back(std::string(513, 'a'));
             return d;
         }(),
         Utf8(u8"桁数が長すぎます。")},
    };
    for (const auto& c : cases) {
        rec.recorder.Clear();
        EXPECT_EQ(Send(c.doc, AskThroughMessages), CMyMailComposer::kNotSent);
        EXPECT_EQ(rec.recorder.TextsUtf8(), std::vector<std::string>{c.message});
    }
    // Without server or recipients nothing is checked further.
    rec.recorder.Clear();
    global.SetMailHost("");
    EXPECT_EQ(Send(Doc({u8"a"}), AskThroughMessages), CMyMailComposer::kNotSent);
    EXPECT_EQ(rec.recorder.LastTextUtf8(), Utf8(u8"送信(SMTP)サーバーが設定されていません。"));
    // Restored first, or the missing server would be reported again instead of the missing
    // recipients.
    global.SetMailHost("127.0.0.1");
    // The book still holds 山田. It is the filter that leaves no recipients.
    rows.SetFilter(SJ(u8"名前='誰もいない'"));
    EXPECT_EQ(Send(Doc({u8"a"}), AskThroughMessages), CMyMailComposer::kNotSent);
    EXPECT_EQ(rec.recorder.LastTextUtf8(), Utf8(u8"データがありません。"));
    EXPECT_EQ(jobs, 0);
}

// Also covers the doubled percent sign: 100%% gets through the field check and is not taken for a
// field name.
TEST_F(Composer, AnsweringNoStopsAtEachQuestion) {
    Add(u8"山田", "yamada@example.jp");
    // A 512-byte line passes the check but passes the line width: two questions.
    MailDocument d = Doc({u8"%名前%様 100%%"});
    d.body.push_back(std::string(512, 'a'));
    // A No to the width question ends the send there, so the question whether to send is never
    // put.
    rec.recorder.Answer(MsgResult::No);
    EXPECT_EQ(Send(d, AskThroughMessages), CMyMailComposer::kNotSent);
    EXPECT_EQ(rec.recorder.TextsUtf8(),
              std::vector<std::string>{
                  Utf8(u8"指定文字数で折返しが発生します。\n送信してよろしいですか？")});
    rec.recorder.Clear();
    // The answers are used in the order the questions come: Yes to the width, No to sending.
    rec.recorder.Answer(MsgResult::Yes);
    rec.recorder.Answer(MsgResult::No);
    EXPECT_EQ(Send(d, AskThroughMessages), CMyMailComposer::kNotSent);
    ASSERT_EQ(rec.recorder.boxes.size(), 2u);
    EXPECT_EQ(ToUtf8(rec.recorder.boxes[1].text), Utf8(u8"送信します。よろしいですか？"));
    EXPECT_EQ(rec.recorder.boxes[1].icon, MsgIcon::Question);
    // The previous-mail file must not appear until the user has agreed to send.
    EXPECT_FALSE(std::filesystem::exists(U8(composer.PrevMailPath())));

    // The composer puts its questions to the caller: without a confirm it asks nobody and
    // sends nothing.
    rec.recorder.Clear();
    EXPECT_EQ(composer.Send(d, {}), CMyMailComposer::kNotSent);
    EXPECT_TRUE(rec.recorder.boxes.empty());
    EXPECT_EQ(jobs, 0);
}

// Half-width kana are widened in the mail, so they count two columns against the width: 21 of
// them pass a width of 40 where 40 ASCII letters do not.
TEST_F(Composer, LineWidthQuestionCountsTheColumnsOfTheMail) {
    Add(u8"山田", "yamada@example.jp");
    // With a width of 40, 21 kana make 42 columns and bring the question, while 19 make 38 and do
    // not. The letters count one column each and exactly fill the width, which is still allowed.
    const struct {
        const char8_t* line;
        bool asks;
    } cases[] = {
        {u8"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅ", true},
        {u8"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃ", false},
        {u8"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases) {
        rec.recorder.Clear();
        // No stops at whichever question comes first, so each case records exactly one box and its
        // text shows whether the width was questioned.
        rec.recorder.Answer(MsgResult::No);
        EXPECT_EQ(composer.Send(Doc({c.line}), AskThroughMessages), CMyMailComposer::kNotSent);
        ASSERT_EQ(rec.recorder.boxes.size(), 1u);
        EXPECT_EQ(rec.recorder.LastTextUtf8() ==
                      Utf8(u8"指定文字数で折返しが発生します。\n送信してよろしいですか？"),
                  c.asks)
            << Utf8(c.line);
    }
}

TEST_F(Composer, UserDefinedCharacterIsRefusedNamingTheRecipientAndField) {
    Add(u8"山田", "yamada@example.jp");
    // Filled by hand because Add does not set 備考１. 山田 comes first without the bad character, so
    // the message has to name the second recipient and not simply the first.
    book.NewRecord();
    book.SetValueByName(SJ(u8"名前"), SJ(u8"佐藤"));
    book.SetValueByName(SJ(u8"メール"), "sato@example.jp");
    // The bytes F0 40 are a user-defined Shift_JIS character, not registered here. The message
    // must show them in hex, since the character itself has no agreed form.
    book.SetValueByName(SJ(u8"備考１"), "x\xf0\x40y");
    book.WriteRecord();
    rows.SetFilter("");
    EXPECT_EQ(Send(Doc({u8"%備考１%"}), AskThroughMessages), CMyMailComposer::kNotSent);
    ASSERT_EQ(rec.recorder.boxes.size(), 1u);
    EXPECT_NE(rec.recorder.LastTextUtf8().find(Utf8(u8"宛先「佐藤」の備考１")), std::string::npos)
        << rec.recorder.LastTextUtf8();
    EXPECT_NE(rec.recorder.LastTextUtf8().find("F0 40"), std::string::npos);
}

// A registered 外字 in the subject, the body and a recipient's name goes out as its character,
// the message in UTF-8, as Python's email package reads it back.
TEST_F(Composer, RegisteredGaijiGoOutAsTheirCharacters) {
    ASSERT_TRUE(Gaiji().Load(home.dir().File("gaiji.tbl")));
    // The tests write this character as the bytes F0 40, so registration has to hand out exactly
    // that code. With another code the rest of the test would prove nothing.
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    Serve();
    book.NewRecord();
    // The registered character is part of a field value here, so it reaches the mail through %名前%,
    // while the subject and the second body line hold it directly.
    book.SetValueByName(SJ(u8"名前"), "\xF0\x40" + SJ(u8"田 一郎"));
    book.SetValueByName(SJ(u8"メール"), "ichiro@example.jp");
    book.SetValueByName(SJ(u8"敬称"), SJ(u8"様"));
    book.WriteRecord();
    rows.SetFilter("");
    MailDocument d = Doc({u8"%名前%%敬称%"}, u8"ご挨拶");
    d.subject = "\xF0\x40" + d.subject;
    d.body.push_back("\xF0\x40" + SJ(u8"の字で届きます。"));
    rec.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(Send(d, AskThroughMessages), CMyMailJob::kComplete) << rec.recorder.LastTextUtf8();
    // The table is reached through a function and outlives the fixture. It is cleared right after
    // the send, ahead of the ASSERT below that could leave the test early.
    Gaiji().Clear();
    ASSERT_EQ(server->Count(), 1);
    const std::string decoded = server->Decoded(1);
    EXPECT_NE(decoded.find("𠮷ご挨拶"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("\nbody:\n𠮷田 一郎様\n𠮷の字で届きます。"), std::string::npos)
        << decoded;
}

TEST_F(Composer, SendWritesBothAutomaticFilesAndReports) {
    Serve();
    Add(u8"山田", "yamada@example.jp");
    Add(u8"髙﨑", "takasaki@example.jp");
    MailDocument d = Doc({u8"%名前%%敬称%", u8"あけましておめでとうございます。"}, u8"年賀");
    rec.recorder.Answer(MsgResult::Yes);
    ASSERT_EQ(Send(d, AskThroughMessages), CMyMailJob::kComplete);
    EXPECT_EQ(rec.recorder.LastTextUtf8(), Utf8(u8"送信を完了しました。"));
    EXPECT_EQ(rec.recorder.LastCaptionUtf8(), Utf8(u8"メール送信"));
    ASSERT_EQ(server->Count(), 2);
    // The file keeps the template, with %名前% unreplaced, not the text any one recipient got. A
    // header line of fields parted by tabs comes first, then the body, each line ending in CRLF.
    const std::string prev = ReadFileBytes(U8(composer.PrevMailPath()));
    EXPECT_EQ(prev,
              SJ(u8"ML\t1\t年賀\t0\t\r\n%名前%%敬称%\r\nあけましておめでとうございます。\r\n"));
    EXPECT_EQ(ReadFileBytes(U8(composer.MailFolder() + "/Sd20260101070809.mlb")), prev);
    // 山田's mail holds JIS X 0208 alone and stays ISO-2022-JP; 髙﨑's goes out in UTF-8 and
    // reads back whole. Neither holds an 8-bit byte.
    int utf8 = 0;
    // The messages are told apart by their body, not by their number, so the test does not depend
    // on the order of delivery.
    for (int n = 1; n <= 2; ++n) {
        std::string decoded = server->Decoded(n);
        const bool takasaki = decoded.find(Utf8(u8"\nbody:\n髙﨑様\n")) != std::string::npos;
        // Lowered so that the charset is matched whatever its case. The cast to unsigned char is
        // needed because tolower is undefined for negative values other than EOF.
        for (char& c : decoded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool isUtf8 = decoded.find("charset=\"utf-8\"") != std::string::npos;
        EXPECT_EQ(isUtf8, takasaki) << decoded;
        utf8 += isUtf8;
        for (unsigned char c : server->Raw(n)) ASSERT_LT(c, 0x80);
    }
    // Without this count, a 髙﨑 body that came out wrong in both messages could pass the comparison
    // in the loop.
    EXPECT_EQ(utf8, 1);

    // Empty text means no error. The form mail has the same format as the previous mail, so the
    // same document gives the same bytes.
    EXPECT_EQ(composer.SaveFormMail(d).text, "");
    EXPECT_EQ(ReadFileBytes(U8(composer.FormMailPath())), prev);
}

TEST_F(Composer, FailedConnectionWritesNothing) {
    Add(u8"山田", "yamada@example.jp");
    global.SetMailPortNo(1);  // nothing listens there
    rec.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(Send(Doc({u8"a"}), AskThroughMessages), CMyMailComposer::kNotSent);
    EXPECT_EQ(rec.recorder.LastTextUtf8(), Utf8(u8"サーバーソケットに接続失敗。"));
    // The composer connects before it hands over to the job, so a failed connection shows up
    // without the callback being called.
    EXPECT_EQ(jobs, 0);
    EXPECT_FALSE(std::filesystem::exists(U8(composer.PrevMailPath())));
}

TEST_F(Composer, MailFolderWithoutRoomStopsBeforeConnecting) {
    Serve();
    Add(u8"山田", "yamada@example.jp");
    rec.recorder.Answer(MsgResult::Yes);
    // Set up after Serve and Add, so that the faulty file system affects only the send.
    ScopedFaultyFileSystem full;
    // Not one byte can be written, so creating list.log in the mail folder already fails.
    full.fs.writeBudget = 0;
    EXPECT_EQ(Send(Doc({u8"a"}), AskThroughMessages), CMyMailComposer::kNotSent);
    EXPECT_EQ(rec.recorder.LastTextUtf8(), Utf8(u8"ログファイル作成に失敗しました。\n") +
                                               U8(composer.MailFolder()) + "/list.log");
    EXPECT_EQ(jobs, 0);
    // The server is listening, so an empty count comes from the early stop and not from a missing
    // server.
    EXPECT_EQ(server->Count(), 0);
}

// No body line and a single empty line are treated alike. Both return the empty text of a success
// although no file is written, so that text alone does not prove a file exists.
TEST_F(Composer, EmptyBodyWritesNoFormMail) {
    EXPECT_EQ(composer.SaveFormMail(Doc({})).text, "");
    EXPECT_EQ(composer.SaveFormMail(Doc({u8""})).text, "");
    EXPECT_FALSE(std::filesystem::exists(U8(composer.FormMailPath())));
}

// ---- mail files ----

class MailFiles : public testing::Test {
  protected:
    ScopedMessageRecorder rec;
    TempDir dir;
    std::string message;  // of the last failed Load or Save, for the caller to show
    // Load and Save report through message and leave showing it to the caller. This checks after
    // every test that neither opened a box itself.
    void TearDown() override { EXPECT_TRUE(rec.recorder.boxes.empty()); }
};

TEST_F(MailFiles, SaveAndLoadByTheDialogsFilterIndex) {
    const MailDocument d = Doc({u8"一行目", u8"", u8"%名前%様"}, u8"お知らせ");
    // The path is passed by reference: with filter index 1 Save adds .mal to a bare name and
    // leaves the full name in the variable.
    std::string mal = dir.File("saved");
    ASSERT_EQ(CMyMailFile::Save(mal, 1, d, message), CMyMailFile::kOk);
    EXPECT_EQ(mal, dir.File("saved.mal"));
    MailDocument back;
    // Set to the opposite of what the file holds, so the check below shows that Load overwrites
    // it.
    back.highPriority = true;
    std::string again = dir.File("saved");
    ASSERT_EQ(CMyMailFile::Load(again, 1, back, message), CMyMailFile::kOk);
    EXPECT_EQ(back.subject, d.subject);
    EXPECT_FALSE(back.highPriority);
    EXPECT_EQ(back.body, d.body);

    // A text file holds the body alone; as a mail file it is refused, loaded as text it keeps
    // subject and priority.
    std::string txt = dir.File("plain");
    // Index 2 writes plain text without a header, so subject and priority are not in the file.
    ASSERT_EQ(CMyMailFile::Save(txt, 2, d, message), CMyMailFile::kOk);
    EXPECT_EQ(ReadFileBytes(txt), SJ(u8"一行目\r\n\r\n%名前%様\r\n"));
    MailDocument t;
    t.subject = "keep";
    // Index 1 expects a mail header, and the first line of this file is body text.
    EXPECT_EQ(CMyMailFile::Load(txt, 1, t, message), CMyMailFile::kFailed);
    EXPECT_EQ(ToUtf8(message), Utf8(u8"ファイルの種類が不正です。"));
    ASSERT_EQ(CMyMailFile::Load(txt, 3, t, message), CMyMailFile::kOk);
    EXPECT_EQ(t.subject, "keep");
    EXPECT_EQ(t.body, d.body);
}

TEST_F(MailFiles, DamagedHeadersAreRefusedOrReadAsThePartsSay) {
    // The first CRLF is looked for before the kind of file is checked, so text without one, or
    // with bare LF, is malformed, while XX with a proper line end is the wrong kind. A priority
    // field of 0 means normal; 2 or a missing field reads as high. The high column is compared
    // only for files that load.
    const struct {
        std::string bytes;
        int result;
        const char8_t* message;
        bool high;
    } cases[] = {
        {"ML\t1\tsubject\r\nbody\r\n", CMyMailFile::kOk, u8"", true},  // no fourth field
        {"ML\t1\tsubject\t0\t\r\nbody\r\n", CMyMailFile::kOk, u8"", false},
        {"ML\t1\tsubject\t2\t\r\nbody\r\n", CMyMailFile::kOk, u8"", true},
        {"no line end at all", CMyMailFile::kFailed, u8"不正な形式のファイルです。", false},
        {"ML\t1\tsubject\t0\nbody\n", CMyMailFile::kFailed, u8"不正な形式のファイルです。", false},
        {"XX\t1\tsubject\t0\t\r\n", CMyMailFile::kFailed, u8"ファイルの種類が不正です。", false},
        {"", CMyMailFile::kFailed, u8"不正な形式のファイルです。", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("case.mal");
        WriteFileBytes(path, c.bytes);
        MailDocument d;
        // Load may change the name it is given, so it gets a copy.
        std::string p = path;
        // Cleared so that a text left by the previous case cannot satisfy this one.
        message.clear();
        EXPECT_EQ(CMyMailFile::Load(p, 1, d, message), c.result) << c.bytes;
        if (c.result == CMyMailFile::kOk) {
            EXPECT_EQ(d.highPriority, c.high) << c.bytes;
            EXPECT_EQ(d.body, std::vector<std::string>{"body"});
        } else {
            EXPECT_EQ(ToUtf8(message), Utf8(c.message)) << c.bytes;
        }
    }
    std::string missing = dir.File("missing.mal");
    MailDocument d;
    EXPECT_EQ(CMyMailFile::Load(missing, 0, d, message), CMyMailFile::kFailed);
    EXPECT_EQ(ToUtf8(message), Utf8(u8"ファイルオープンに失敗しました。"));
}

// The limits hold to the byte: a body of 32000 bytes loads and one more is refused; a subject
// keeps 60 bytes and loses what passes them, never half a character.
TEST_F(MailFiles, BodyAndSubjectLimitsHoldToTheByte) {
    const std::string atLimit(CMyMailFile::kSubjectLimit, 's');
    // In the third case 59 letters and a two-byte あ make 61 bytes. Cutting at 60 would split the
    // character, so it is dropped whole and 59 bytes remain.
    const struct {
        std::string subject;
        size_t bodyBytes;  // after the header, line end included
        int result;
        std::string wantSubject;
    } cases[] = {
        {atLimit, CMyMailFile::kBodyLimit, CMyMailFile::kOk, atLimit},
        {atLimit + "t", CMyMailFile::kBodyLimit - 1, CMyMailFile::kOk, atLimit},
        {atLimit.substr(1) + SJ(u8"あ"), 2, CMyMailFile::kOk, atLimit.substr(1)},
        {"x", CMyMailFile::kBodyLimit + 1, CMyMailFile::kFailed, ""},
    };
    for (const auto& c : cases) {
        // bodyBytes counts the CRLF, so 32000 gives 31998 letters and the line end. The smallest
        // value is 2, which gives one empty line; anything less would wrap around in the
        // subtraction.
        const std::string body = std::string(c.bodyBytes - 2, 'a') + "\r\n";
        const std::string path = dir.File("limit.mal");
        WriteFileBytes(path, "ML\t1\t" + c.subject + "\t0\t\r\n" + body);
        MailDocument d;
        std::string p = path;
        message.clear();
        ASSERT_EQ(CMyMailFile::Load(p, 1, d, message), c.result) << c.bodyBytes;
        if (c.result == CMyMailFile::kOk) {
            EXPECT_EQ(d.subject, c.wantSubject);
            EXPECT_EQ(d.body, std::vector<std::string>{body.substr(0, c.bodyBytes - 2)});
        } else {
            EXPECT_EQ(ToUtf8(message), Utf8(u8"本文が32000バイトを超えるため読み込めません。"));
            // A refused file leaves the document without a partly read body.
            EXPECT_TRUE(d.body.empty());
        }
    }
}

TEST_F(MailFiles, FailedSaveSaysSoAndKeepsTheEarlierFile) {
    std::string path = dir.File("keep.mal");
    ASSERT_EQ(CMyMailFile::Save(path, 1, Doc({u8"earlier"}), message), CMyMailFile::kOk);
    const std::string before = ReadFileBytes(path);
    {
        // The block ends the fault before the file is read back.
        ScopedFaultyFileSystem faulty;
        // Five bytes let the write begin and then fail partway, the case in which overwriting in
        // place would have damaged the earlier file.
        faulty.fs.writeBudget = 5;
        EXPECT_EQ(CMyMailFile::Save(path, 1, Doc({u8"later and longer"}), message),
                  CMyMailFile::kFailed);
    }
    EXPECT_NE(ToUtf8(message).find(Utf8(u8"ファイルの保存に失敗しました。")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(path), before);
}

}  // namespace
