// The composer and the send window offscreen, against a real SMTP server: a whole merge from
// the send button to the automatic files, cancel during a rest, the field menu, the close
// question and the log viewer. Every message box must come up on the window thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "AddressBookFields.h"
#include "AiosmtpdServer.h"
#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyMailFile.h"
#include "CMyMailJob.h"
#include "CMyRec.h"
#include "Clock.h"
#include "Messages.h"
#include "Sjis.h"
#include "TestEnv.h"
#include "TfrmLog.h"
#include "TfrmMailNew.h"
#include "TfrmMailSend.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "mail_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A recorder that also counts boxes raised off the window thread.
struct WindowThreadRecorder : RecordingMessageService {
    MsgResult Show(const MessageBoxRequest& request) override {
        if (QThread::currentThread() != App().thread()) ++offThread;
        return RecordingMessageService::Show(request);
    }
    int offThread = 0;
};

QString Q(const char8_t* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

class MailWindows : public testing::Test {
  protected:
    void SetUp() override {
        App();
        previous = SetMessageService(&rec);
        SetFixedClock(2027, 1, 1, 0, 0, 1);
        SetAddressBookFields(book);
        rows.Bind(&book);
        global.SetMailHost("127.0.0.1");
        global.SetMailTimeout(10);
        send = std::make_unique<TfrmMailSend>();
        form = std::make_unique<TfrmMailNew>(global, *send);
        form->SetSender(SJ(u8"差出 太郎"), "taro@example.jp");
        form->SetRecipients(&rows);
    }
    void TearDown() override {
        form.reset();
        send.reset();
        ClearFixedClock();
        SetMessageService(previous);
    }
    void Serve() {
        server = std::make_unique<AiosmtpdServer>(AiosmtpdServer::kPlain, "", "");
        ASSERT_NE(server->port(), 0);
        global.SetMailPortNo(server->port());
    }
    void AddMany(int n) {
        for (int i = 0; i < n; ++i) {
            book.NewRecord();
            book.SetValueByName(SJ(u8"名前"), SJ(u8"宛先") + std::to_string(i));
            char address[32];
            std::snprintf(address, sizeof address, "w%03d@example.jp", i);
            book.SetValueByName(SJ(u8"メール"), address);
            book.SetValueByName(SJ(u8"敬称"), SJ(u8"様"));
            if (i == 0) book.SetValueByName(SJ(u8"備考１"), std::string(100, 'x'));
            book.WriteRecord();
        }
        rows.SetSort(SJ(u8"メール,カナ"), 0);
        rows.SetFilter("");
    }
    // Runs fn on the window thread as soon as the send window's label reads text.
    void WhenLabelReads(const char8_t* text, std::function<void()> fn) {
        auto* timer = new QTimer(send.get());
        QObject::connect(timer, &QTimer::timeout, send.get(), [this, timer, text, fn] {
            if (send->lbl_Msg->text() == Q(text)) {
                timer->stop();
                fn();
            }
        });
        timer->start(5);
    }

    WindowThreadRecorder rec;
    IMessageService* previous = nullptr;
    ScopedTestHome home;
    CMyGlobal global{home.dir().File("prog/")};
    CMyDB book;
    CMyRec rows;
    std::unique_ptr<AiosmtpdServer> server;
    std::unique_ptr<TfrmMailSend> send;
    std::unique_ptr<TfrmMailNew> form;
};

TEST_F(MailWindows, SendsTwoHundredFiftyMailsFromTheComposerAndKeepsItsFiles) {
    Serve();
    AddMany(250);
    // The first recipient's remark overflows its line (AddMany): the job's message comes on
    // the window thread.
    send->SetJobClock([n = uint32_t{0}]() mutable { return n += 30000; }, CMyMailJob::kRestMs);
    form->show();
    EXPECT_EQ(form->windowTitle(), Q(u8"メール送信(送信数: 250通)"));
    form->txt_Title->setText(Q(u8"新年のご挨拶"));
    form->txt_Memo->setPlainText(
        Q(u8"%名前%%敬称%\n謹んで新春のお慶びを申し上げます。\n"
          u8"%備考１%%備考１%%備考１%%備考１%%備考１%%備考１%"
          u8"%備考１%%備考１%%備考１%%備考１%%備考１%"));
    EXPECT_TRUE(form->Modified());
    rec.Answer(MsgResult::Yes);  // the long line will be wrapped
    rec.Answer(MsgResult::Yes);
    int progressMax = 0;
    WhenLabelReads(u8"休憩中・・・", [&] { progressMax = send->ProgressBar1->maximum(); });
    form->cmd_Send->click();

    EXPECT_EQ(form->LastSendResult(), CMyMailJob::kComplete);
    EXPECT_EQ(progressMax, 250);
    EXPECT_EQ(send->JobResult(), 0);
    EXPECT_FALSE(send->isVisible());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(rec.offThread, 0) << "a box was shown from the worker";
    const std::vector<std::string> texts = rec.TextsUtf8();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], Utf8(u8"送信します。よろしいですか？"));
    EXPECT_EQ(texts[2], Utf8(u8"文字数がオーバーしました。"));
    EXPECT_EQ(texts[3], Utf8(u8"送信を完了しました。"));
    ASSERT_EQ(server->Count(), 250);
    EXPECT_NE(server->Decoded(2).find(Utf8(u8"宛先1様\n謹んで")), std::string::npos);

    const std::string folder = U8(form->Composer().MailFolder());
    const std::string sent = ReadFileBytes(folder + "/PrevMail.mlt");
    EXPECT_EQ(sent.substr(0, 20), SJ(u8"ML\t1\t新年のご挨拶\t0\t\r\n").substr(0, 20));
    EXPECT_EQ(ReadFileBytes(folder + "/Sd20270101000001.mlb"), sent);
    EXPECT_EQ(ReadFileBytes(folder + "/FormMail.mlt"), sent);
    EXPECT_TRUE(std::filesystem::exists(folder + "/list.log"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/mail.log"));

    // The viewer shows the send list.
    TfrmLog log;
    ASSERT_TRUE(log.LoadFile(form->Composer().MailFolder() + "/mail.log"));
    EXPECT_TRUE(log.txt_Memo->isReadOnly());
    EXPECT_EQ(log.txt_Memo->toPlainText(),
              Q(u8"2027/01/01 00:00:01\t新年のご挨拶\t\t\t250通を送信しました。\n"));
    EXPECT_FALSE(log.LoadFile(form->Composer().MailFolder() + "/none.log"));

    // A line longer than the window wraps inside it; nothing lies past its edge.
    const std::string longLog = form->Composer().MailFolder() + "/long.log";
    WriteFileBytes(longLog,
                   SJ(u8"宛先\ta@example.jp\t") + std::string(400, 'x') + SJ(u8"終わり\r\n"));
    ASSERT_TRUE(log.LoadFile(longLog));
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    EXPECT_EQ(log.txt_Memo->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(log.txt_Memo->document()->firstBlock().layout()->lineCount(), 1);
}

TEST_F(MailWindows, TheComposerSaysWhomTheMailComesFrom) {
    EXPECT_EQ(form->lbl_Sender->text(), Q(u8"差出人: 差出 太郎"));
}

TEST_F(MailWindows, CancelDuringARestStopsAtOnce) {
    Serve();
    AddMany(120);
    send->SetJobClock(nullptr, 3600 * 1000);
    form->txt_Memo->setPlainText(Q(u8"%名前%様"));
    rec.Answer(MsgResult::Yes);
    WhenLabelReads(u8"休憩中・・・", [this] { send->cmd_Cancel->click(); });
    form->cmd_Send->click();
    EXPECT_EQ(form->LastSendResult(), CMyMailJob::kCanceled);
    EXPECT_EQ(rec.LastTextUtf8(), Utf8(u8"処理を中断しました。"));
    EXPECT_EQ(server->Count(), 100);
    EXPECT_EQ(send->lbl_Count->text(), QStringLiteral("100 / 120"));
    EXPECT_EQ(rec.offThread, 0);
}

// The program's close on a signal: CancelAndJoin on the window thread ends a resting job at
// once, with its logs written, without handling events while it waits (the thread's queued end
// once ran under it and left it a thread that was gone).
TEST_F(MailWindows, CancelAndJoinEndsARunningJob) {
    Serve();
    AddMany(101);
    send->SetJobClock(nullptr, 3600 * 1000);
    form->txt_Memo->setPlainText(Q(u8"%名前%様"));
    rec.Answer(MsgResult::Yes);
    bool runningBefore = false;
    WhenLabelReads(u8"休憩中・・・", [&] {
        runningBefore = send->Running();
        send->CancelAndJoin();
        EXPECT_FALSE(send->Running());
    });
    form->cmd_Send->click();
    EXPECT_TRUE(runningBefore);
    EXPECT_EQ(form->LastSendResult(), CMyMailJob::kCanceled);
    EXPECT_EQ(server->Count(), 100);
    const std::string list = ReadFileBytes(U8(form->Composer().MailFolder()) + "/list.log");
    EXPECT_NE(list.find(SJ(u8"100通送信して処理を中断しました。")), std::string::npos);
}

// The worker never waits for the window: with the window thread held, handling no events (as
// CancelAndJoin holds it), the job still delivers every mail, and the labels catch up after.
TEST_F(MailWindows, JobGoesOnWhileTheWindowThreadIsHeld) {
    Serve();
    AddMany(20);
    form->txt_Memo->setPlainText(Q(u8"%名前%様"));
    rec.Answer(MsgResult::Yes);
    int deliveredWhileHeld = -1;
    WhenLabelReads(u8"メール送信中・・・", [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server->Count() < 20 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        deliveredWhileHeld = server->Count();
    });
    form->cmd_Send->click();
    EXPECT_EQ(deliveredWhileHeld, 20);
    EXPECT_EQ(form->LastSendResult(), CMyMailJob::kComplete);
    EXPECT_EQ(send->lbl_Count->text(), QStringLiteral("20 / 20"));
}

TEST_F(MailWindows, FieldMenuInsertsEveryFieldAndTheMinorCategoryItemPasses) {
    const QList<QAction*> items = form->mnuField->actions();
    ASSERT_EQ(items.size(), 18);
    EXPECT_EQ(items[15]->text(), Q(u8"小分類１"));
    for (QAction* a : items) a->trigger();
    const QString body = form->txt_Memo->toPlainText();
    EXPECT_TRUE(body.startsWith(Q(u8"%名前%%カナ%%敬称%")));
    EXPECT_TRUE(body.contains(Q(u8"%大分類%%小分類%%備考１%%備考２%"))) << body.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), Q(u8"%備考２%"));
    // Every inserted placeholder names a field: the check lets the mail through to the first
    // question (the line is longer than the line width).
    AddMany(1);
    rec.Answer(MsgResult::No);
    form->cmd_Send->click();
    EXPECT_EQ(rec.TextsUtf8(),
              std::vector<std::string>{
                  Utf8(u8"指定文字数で折返しが発生します。\n送信してよろしいですか？")});
}

TEST_F(MailWindows, CloseAsksWhenModifiedAndKeepsTheTextOnlyWhenThereIsSome) {
    const std::string formMail = U8(form->Composer().FormMailPath());
    form->show();
    form->cmd_Close->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(formMail)) << "an empty body leaves no FormMail.mlt";

    form->show();
    form->txt_Memo->setPlainText(Q(u8"書きかけ"));
    form->cmd_Close->click();  // No is the default answer
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(rec.LastTextUtf8(), Utf8(u8"更新があります。破棄しますか？"));
    EXPECT_EQ(rec.boxes.back().defaultButton, MsgResult::No);
    rec.Answer(MsgResult::Yes);
    form->cmd_Close->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadFileBytes(formMail), SJ(u8"ML\t1\t\t0\t\r\n書きかけ\r\n"));

    // The text at the last close comes back; the last sent mail does not exist yet.
    TfrmMailNew again(global, *send);
    again.mnuFileFormLoad->trigger();
    EXPECT_EQ(again.txt_Memo->toPlainText(), Q(u8"書きかけ"));
    EXPECT_FALSE(again.Modified());
    again.mnuFilePrevLoad->trigger();
    EXPECT_EQ(rec.LastTextUtf8(), Utf8(u8"前回送信したメールが存在しません。"));
}

TEST_F(MailWindows, ProgramEndingWhileComposingKeepsTheText) {
    QTimer::singleShot(0, [this] {
        form->txt_Memo->setPlainText(Q(u8"書きかけ"));
        QCoreApplication::exit(0);  // as a quit signal ends the program's loops
    });
    form->exec();
    EXPECT_TRUE(rec.boxes.empty()) << "nobody is asked";
    EXPECT_EQ(ReadFileBytes(U8(form->Composer().FormMailPath())),
              SJ(u8"ML\t1\t\t0\t\r\n書きかけ\r\n"));
}

TEST_F(MailWindows, BodyRefusesWhatShiftJisCannotCarry) {
    form->txt_Memo->setPlainText(Q(u8"よい"));
    form->txt_Memo->insertPlainText(Q(u8"😀"));
    EXPECT_EQ(form->txt_Memo->toPlainText(), Q(u8"よい"));
    EXPECT_NE(rec.LastTextUtf8().find("U+1F600"), std::string::npos) << rec.LastTextUtf8();
    form->txt_Memo->setPlainText(QString(32001, QLatin1Char('a')));
    EXPECT_EQ(form->txt_Memo->toPlainText(), Q(u8"よい"));
    EXPECT_EQ(rec.LastTextUtf8(), Utf8(u8"文字数がオーバーしました。"));
    // A paste past the limit, once dropped without a word.
    rec.boxes.clear();
    QGuiApplication::clipboard()->setText(QString(31997, QLatin1Char('b')));
    form->txt_Memo->moveCursor(QTextCursor::End);
    form->txt_Memo->paste();
    EXPECT_EQ(form->txt_Memo->toPlainText(), Q(u8"よい"));
    EXPECT_EQ(rec.TextsUtf8(), std::vector<std::string>{Utf8(u8"文字数がオーバーしました。")});
    // What fits goes in.
    rec.boxes.clear();
    QGuiApplication::clipboard()->setText(QString(31996, QLatin1Char('b')));
    form->txt_Memo->paste();
    EXPECT_EQ(form->txt_Memo->toPlainText().size(), 31998);
    EXPECT_TRUE(rec.boxes.empty());
}

// In the body as in the fields, a character Shift-JIS lacks is offered to the 外字 table.
TEST_F(MailWindows, BodyOffersToRegisterACharacterAs外字) {
    TempDir dir;
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    form->txt_Memo->setPlainText(Q(u8"よい"));
    form->txt_Memo->moveCursor(QTextCursor::End);
    rec.Answer(MsgResult::Yes);
    form->txt_Memo->insertPlainText(Q(u8"𠮷"));
    const unsigned code = Gaiji().CodeOf(0x20BB7);
    rec.Answer(MsgResult::No);
    form->txt_Memo->insertPlainText(Q(u8"鷗"));
    const std::string body = form->Document().body.empty() ? "" : form->Document().body[0];
    Gaiji().Clear();
    EXPECT_EQ(code, 0xF040u);
    EXPECT_EQ(form->txt_Memo->toPlainText(), Q(u8"よい𠮷")) << "いいえ refuses the change";
    EXPECT_EQ(body, SJ(u8"よい") + "\xF0\x40");
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes[0].caption, SJ(u8"確認"));
}

// A saved mail holding a code the table has no entry for (from another installation) shows
// it as 〓 and keeps it through edits at both ends of a long body and a save, as a field
// keeps it; sending refuses it.
TEST_F(MailWindows, AMailFileKeepsTheCodesTheTableHasNoEntryFor) {
    TempDir dir;
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    const std::string code = "\xF0\x40";
    MailDocument doc;
    doc.subject = code + SJ(u8"様へ");
    // Some 4,000 characters: too many to match whole against the text as shown.
    doc.body.assign(30, std::string(70, 'x'));
    doc.body.push_back(code + SJ(u8"田様"));
    doc.body.resize(61, std::string(70, 'y'));
    std::string message;
    std::string path = dir.File("kept.mal");
    ASSERT_EQ(CMyMailFile::Save(path, 1, doc, message), CMyMailFile::kOk);
    ASSERT_TRUE(form->LoadFrom(path, 1));
    EXPECT_EQ(form->txt_Title->text(), Q(u8"〓様へ"));
    EXPECT_EQ(form->txt_Memo->document()->findBlockByNumber(30).text(), Q(u8"〓田様"));
    form->txt_Title->end(false);
    form->txt_Title->insert(Q(u8"！"));
    form->txt_Memo->moveCursor(QTextCursor::Start);
    form->txt_Memo->insertPlainText(Q(u8"拝啓"));
    form->txt_Memo->moveCursor(QTextCursor::End);
    form->txt_Memo->insertPlainText(Q(u8"敬具"));
    std::string saved = dir.File("saved.mal");
    ASSERT_TRUE(form->SaveTo(saved, 1));
    MailDocument back;
    ASSERT_EQ(CMyMailFile::Load(saved, 1, back, message), CMyMailFile::kOk);
    AddMany(1);
    form->cmd_Send->click();
    Gaiji().Clear();
    EXPECT_EQ(back.subject, code + SJ(u8"様へ！"));
    doc.body.front().insert(0, SJ(u8"拝啓"));
    doc.body.back() += SJ(u8"敬具");
    EXPECT_EQ(back.body, doc.body);
    EXPECT_EQ(form->LastSendResult(), CMyMailComposer::kNotSent);
    EXPECT_NE(rec.LastTextUtf8().find(Utf8(u8"タイトルに、メールで送ることのできない外字")),
              std::string::npos)
        << rec.LastTextUtf8();
}

}  // namespace
