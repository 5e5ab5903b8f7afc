// A family's use of users and backups through the main window's menus, with the real windows
// of the program: each modal window is worked as a user does once it is on the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "CMyBackup.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyProfile.h"
#include "Clock.h"
#include "DemoBook.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "QtText.h"
#include "TestEnv.h"
#include "TfrmDataBack.h"
#include "TfrmMain.h"
#include "TfrmNew.h"
#include "TfrmUserSelect.h"

namespace fs = std::filesystem;

namespace {

QString QU(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Runs act on the next modal window once it is shown (from inside its exec); returns a flag
// that tells whether it ran.
std::shared_ptr<bool> OnNextModal(std::function<void(QWidget*)> act) {
    // Shared by the caller and the timer's lambda, so the flag stays valid whichever of them goes
    // first.
    auto ran = std::make_shared<bool>(false);
    // A direct child of qApp, which is how the fixture's destructor finds a watcher that never met
    // its window.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran] {
        // exec runs an event loop of its own, so the timer keeps ticking while the caller is still
        // blocked in the call that opened the window. Until a modal window is visible, each tick
        // just returns.
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // Stopped before act runs, because act may process events and a further tick would run it
        // a second time. The timer is deleted later, as it is still emitting the signal being
        // handled.
        timer->stop();
        timer->deleteLater();
        *ran = true;
        // The flag is already set here: it tells that a window was met, not that the checks inside
        // act passed.
        act(w);
    });
    timer->start();
    return ran;
}

// Each test gets a program folder, an empty backup folder and a clock standing at 1 April 2026, so
// that dates in set lists and folder names can be compared as fixed text. The helpers that work a
// dialog install their watcher first and then trigger the menu action, which returns once the
// dialog is closed.
class UserFlowTest : public ::testing::Test {
  protected:
    UserFlowTest() {
        SetFixedClock(2026, 4, 1);
        fs::create_directories(home_.dir().File("prog"));
        backup_ = home_.dir().File("backup");
        fs::create_directories(backup_);
    }
    ~UserFlowTest() override {
        // A window a test expected and never saw leaves its watcher behind: it must not act
        // on the next test's windows with this test's state.
        qDeleteAll(qApp->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
        ClearFixedClock();
    }

    // Creates the windows without showing them. A test that needs a book or settings on disk
    // writes them before this call, and one that changes settings in memory does so between this
    // call and show().
    TfrmMain& Start() {
        program_.CreateWindows(home_.dir().File("prog/"));
        return *program_.Main();
    }
    static std::string Title(TfrmMain& w) { return w.windowTitle().toStdString(); }
    // 名前 of every record of a book file; {"<unreadable>"} when it does not load.
    static std::vector<std::string> Names(const std::string& book) {
        CMyDB db;
        if (db.Load(book) != 0 || db.FieldCount() == 0) return {"<unreadable>"};
        std::vector<std::string> out;
        for (int r = 0; r < db.RecordCount(); ++r)
            out.push_back(U8(db.GetValueByName(SJ(u8"名前"), r)));
        return out;
    }
    // Reads the table the window holds in memory, whereas the overload above reads what has been
    // saved to a file.
    static std::vector<std::string> Names(TfrmMain& w) {
        std::vector<std::string> out;
        for (int r = 0; r < w.Table().RecordCount(); ++r)
            out.push_back(U8(w.Table().GetValueByName(SJ(u8"名前"), r)));
        return out;
    }

    // Without copyFrom this makes an empty user; with it, the restore menu is used and the same
    // dialog also gets the path of the book to copy. Capturing by reference works because the
    // dialog is handled inside trigger(), while the arguments still exist.
    void NewUser(TfrmMain& w, const char8_t* name, const std::string& copyFrom = {}) {
        auto ran = OnNextModal([&](QWidget* dialog) {
            auto* d = qobject_cast<TfrmNew*>(dialog);
            ASSERT_NE(d, nullptr);
            d->txt_User->setText(QU(name));
            if (!copyFrom.empty()) d->txt_CopyPath->setText(QString::fromStdString(copyFrom));
            QTest::mouseClick(d->cmd_Ok, Qt::LeftButton);
        });
        (copyFrom.empty() ? w.mnuFileNew : w.mnuFileBackRecaver)->trigger();
        EXPECT_TRUE(*ran);
    }
    // Row 0 is the main user; the users made by a test follow from row 1 in the order they were
    // created.
    void OpenUser(TfrmMain& w, int row) {
        auto ran = OnNextModal([&](QWidget* dialog) {
            auto* d = qobject_cast<TfrmUserSelect*>(dialog);
            ASSERT_NE(d, nullptr);
            d->lst_List->setCurrentRow(row);
            QTest::mouseClick(d->cmd_Ok, Qt::LeftButton);
        });
        w.mnuFileRead->trigger();
        EXPECT_TRUE(*ran);
    }
    // Accepts the dialog as it comes up, so the folder and the number of sets must be in the
    // global settings beforehand.
    void Backup(TfrmMain& w) {
        auto ran = OnNextModal([&](QWidget* dialog) {
            auto* d = qobject_cast<TfrmDataBack*>(dialog);
            ASSERT_NE(d, nullptr);
            QTest::mouseClick(d->cmd_Ok, Qt::LeftButton);
        });
        w.mnuFileBackBak->trigger();
        EXPECT_TRUE(*ran);
    }

    // The order matters: members are destroyed from the last to the first, so program_ goes while
    // the message recorder and the scratch home are still there for it.
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    std::string backup_;
    NorvelaProgram program_;
};

// Switches between users and compares the books after each switch, so that a book saved under the
// wrong user or not saved at all shows up. The second user's backup then becomes the third user's
// book.
TEST_F(UserFlowTest, TwoUsersBackupsAndARestoreIntoAThird) {
    {
        // The demo book is written to disk in a scope of its own, so this CMyGlobal is gone before
        // the program makes its windows and loads the book.
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
    }
    TfrmMain& w = Start();
    // Kept to compare with each later return to the main user.
    const auto mainBook = Names(w);
    ASSERT_FALSE(mainBook.empty());
    w.show();

    NewUser(w, u8"次郎");
    EXPECT_EQ(Title(w), "Norvela（次郎）");
    EXPECT_EQ(w.Table().RecordCount(), 0);
    // A new user's book has its fields from the start, only no records.
    EXPECT_EQ(w.Table().FieldCount(), 24);
    // A contact of the second user.
    w.Book().ChangeTable([](CMyDB& t) {
        t.NewRecord();
        t.SetValueByName(SJ(u8"名前"), SJ(u8"次郎の友達"));
        t.SetValueByName(SJ(u8"宛名区分"), "0");
        return t.WriteRecord();
    });
    // The record went straight into the table, so the list has to be told to show it.
    w.RefreshList();

    OpenUser(w, 0);
    EXPECT_EQ(Title(w), "Norvela");
    EXPECT_EQ(Names(w), mainBook);
    // The contact existed only in the changed table until the switch to the main user, so finding
    // it again shows that leaving a user saves the book.
    OpenUser(w, 1);
    EXPECT_EQ(Title(w), "Norvela（次郎）");
    EXPECT_EQ(Names(w), std::vector<std::string>{"次郎の友達"});
    EXPECT_EQ(w.Rec().Count(), 1);
    // The list of the opened book stands on its first contact, which 編集 then shows.
    EXPECT_EQ(w.GridRow(), 1);
    EXPECT_EQ(w.StatusBar1[1]->text(), QU(u8"位置：1"));

    w.Global().SetHBackOn(1);
    w.Global().SetHBackPath(backup_);
    // Two sets are kept and three backups made: 1 April goes to SV1, 2 April to SV2, and 3 April
    // to SV1 again over the first. That is why SV3 must not exist.
    w.Global().SetHBackSu(2);
    for (int i = 0; i < 3; ++i) {
        SetFixedClock(2026, 4, 1 + i);
        Backup(w);
    }
    const std::string sets = backup_ + "/" + U8(SJ(u8"次郎"));
    EXPECT_TRUE(fs::exists(sets + "/SV1/kiv.ndb"));
    EXPECT_TRUE(fs::exists(sets + "/SV2/kiv.ndb"));
    EXPECT_FALSE(fs::exists(sets + "/SV3"));
    // The list is ordered by set number, not by date, so the newest backup stands first here only
    // because it reused SV1.
    EXPECT_EQ(U8(ReadFileBytes(U8(w.Global().Path().UserFile("back.ls2")))),
              "1:保存日：2026/04/03\r\n2:保存日：2026/04/02\r\n");
    // Stands at 1 again, the set the third backup wrote.
    EXPECT_EQ(w.Global().HBackSuCu(), 1);
    // Each backup says where its set went (the third one wrote SV1 again).
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"バックアップが完了しました。\n") + sets + "/SV1");
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"住所録"));

    NewUser(w, u8"三郎", sets + "/SV1/kiv.ndb");  // the copying window runs by itself
    EXPECT_EQ(Title(w), "Norvela（三郎）");
    EXPECT_EQ(Names(w), std::vector<std::string>{"次郎の友達"});
    EXPECT_EQ(w.Rec().Count(), 1);
    // The restore brings over the contacts only; the backup counter and date start from zero for
    // the new user.
    EXPECT_EQ(w.Global().HBackSuCu(), 0);
    EXPECT_EQ(w.Global().HBackYmd(), 0);
    EXPECT_TRUE(messages_.recorder.TextsUtf8().size() >= 3);  // only the questions
    for (const auto& box : messages_.recorder.boxes) {
        // and the backups' notes of where each set went
        if (box.icon == MsgIcon::Information) continue;
        EXPECT_EQ(box.buttons, MsgButtons::YesNo);
    }

    // Back to the main user: every book is where it belongs.
    OpenUser(w, 0);
    EXPECT_EQ(Names(w), mainBook);
    w.close();
    CMyProfile ini;
    ASSERT_TRUE(ini.Load(w.Global().Path().DataFile("kiv.ini")));
    // The user opened last is the one remembered in kiv.ini.
    EXPECT_EQ(U8(ini.GetString("USER", "NAME")), "メインユーザー");
    // The main user is not in this list; the others stand in order of creation, in Shift-JIS with
    // CRLF.
    EXPECT_EQ(ReadFileBytes(U8(w.Global().Path().DataFile("userlist.dat"))),
              SJ(u8"次郎") + "\r\n" + SJ(u8"三郎") + "\r\n");
}

// The last backup is dated 25 March and the clock stands at 1 April, exactly 7 days later, so this
// also checks that the interval counts as passed on its last day.
TEST_F(UserFlowTest, TheAutomaticBackupIsOfferedOnceTheIntervalHasPassed) {
    {
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
        CMyProfile ini;
        // Loaded before the changes so that saving keeps the settings already in the file.
        ini.Load(global.Path().UserFile("KivUser.ini"));
        ini.SetInt("HBACK", "ON", 1);
        ini.SetString("HBACK", "PATH", backup_);
        ini.SetInt("HBACK", "YMD", 20260325);  // HINDO 7 by default
        ASSERT_TRUE(ini.Save(global.Path().UserFile("KivUser.ini")));
    }
    TfrmMain& w = Start();
    std::string offered;
    // Cancelling is part of the test: the path is noted, and the date and the backup folder must
    // then be unchanged.
    auto ran = OnNextModal([&](QWidget* dialog) {
        auto* d = qobject_cast<TfrmDataBack*>(dialog);
        ASSERT_NE(d, nullptr);
        offered = d->txt_Path->text().toStdString();
        QTest::mouseClick(d->cmd_Cancel, Qt::LeftButton);
    });
    w.show();
    // The offer comes from the event loop after show(), so the test waits for it, 5 seconds at
    // most.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *ran; }, 5000));
    EXPECT_EQ(offered, backup_);
    // Cancelled: it is offered again at the next start.
    EXPECT_EQ(w.Global().HBackYmd(), 20260325);
    EXPECT_FALSE(fs::exists(backup_ + "/" + U8(SJ(u8"メインユーザー"))));
}

// Backups are on but no earlier one is recorded, so nothing is offered and today's date becomes
// the start of the interval.
TEST_F(UserFlowTest, TheFirstStartOnlyStartsTheInterval) {
    TfrmMain& w = Start();
    w.Global().SetHBackOn(1);
    w.Global().SetHBackPath(backup_);
    // Should a window appear after all, it is closed, so the test fails on the flag instead of
    // hanging in the dialog.
    auto ran = OnNextModal([](QWidget* dialog) { dialog->close(); });
    w.show();
    // Time for about ten ticks of the watcher.
    QTest::qWait(50);
    EXPECT_FALSE(*ran);
    EXPECT_EQ(w.Global().HBackYmd(), 20260401);
}

TEST_F(UserFlowTest, ARecreatedUserStartsEmptyAndTheOldFilesAreSetAside) {
    TfrmMain& w = Start();
    w.show();
    NewUser(w, u8"ghost");
    w.Book().ChangeTable([](CMyDB& t) {
        t.NewRecord();
        t.SetValueByName(SJ(u8"名前"), "Old");
        t.SetValueByName(SJ(u8"宛名区分"), "0");
        return t.WriteRecord();
    });
    w.RefreshList();
    OpenUser(w, 0);  // ghost's book is written as the main user opens
    // One dialog takes both clicks: the user in row 1 is deleted, then Cancel leaves the window
    // without opening anyone.
    auto deleted = OnNextModal([](QWidget* dialog) {
        auto* d = qobject_cast<TfrmUserSelect*>(dialog);
        ASSERT_NE(d, nullptr);
        d->lst_List->setCurrentRow(1);
        QTest::mouseClick(d->cmd_Del, Qt::LeftButton);
        QTest::mouseClick(d->cmd_Cancel, Qt::LeftButton);
    });
    w.mnuFileRead->trigger();
    ASSERT_TRUE(*deleted);
    const std::string folder = U8(w.Global().Path().DataFile("ghost"));
    // Deleting a user leaves the folder and its book on disk, which is what the new user of the
    // same name runs into.
    ASSERT_EQ(Names(folder + "/kiv.ndb"), std::vector<std::string>{"Old"});

    // This time of day becomes the suffix of the folder set aside: 2026-04-02 09:30:05 gives
    // .20260402-093005.old.
    SetFixedClock(2026, 4, 2, 9, 30, 5);
    // Cleared first, so the texts checked below come from this creation alone. The two answers are
    // queued in the order the questions are asked.
    messages_.recorder.Clear();
    messages_.recorder.Answer(MsgResult::Yes);  // ユーザーを作成します。
    messages_.recorder.Answer(MsgResult::Yes);  // 既存データが存在します。…
    NewUser(w, u8"ghost");
    EXPECT_THAT(
        messages_.recorder.TextsUtf8(),
        ::testing::Contains(Utf8(u8"既存データが存在します。\n上書きしますがよろしいですか？")));
    EXPECT_EQ(Title(w), "Norvela（ghost）");
    EXPECT_EQ(w.Table().RecordCount(), 0);
    // Saved at once, and nothing of the old book is lost.
    EXPECT_TRUE(fs::exists(folder + "/kiv.ndb"));
    // An empty result also proves that the file loads and has fields, since a bad one would give
    // "<unreadable>".
    EXPECT_TRUE(Names(folder + "/kiv.ndb").empty());
    EXPECT_EQ(Names(folder + ".20260402-093005.old/kiv.ndb"), std::vector<std::string>{"Old"});
    w.close();

    // A second start from the same folders must open the recreated user with the empty book, not
    // the old one.
    NorvelaProgram again;
    again.CreateWindows(home_.dir().File("prog/"));
    EXPECT_EQ(Title(*again.Main()), "Norvela（ghost）");
    EXPECT_EQ(again.Main()->Table().RecordCount(), 0);
}

// Between naming the new user and copying the set, the main user's data could still be in memory.
// Closing the program at that moment must not write it into the new user's folder.
TEST_F(UserFlowTest, QuitBeforeARestoreCopiesLeavesThePreviousUsersBookOutOfTheNewUser) {
    {
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
    }
    TfrmMain& w = Start();
    w.show();
    // Serves as a marker: if it turns up in the new user's settings, they were written from the
    // main user's.
    w.Global().SetHBackOn(1);  // a setting of the main user's only
    const std::string set = backup_ + "/SV1/kiv.ndb";
    fs::create_directories(backup_ + "/SV1");
    // The set is made by hand from the main user's saved book, so no backup has to be run first.
    fs::copy_file(U8(w.Global().Path().UserFile("kiv.ndb")), set);
    // The session ends while the copying window waits to start.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // OnNextModal would act on the first modal window, which here is the one asking for the name.
    // This watcher passes over that one, left to NewUser, and waits for the copying window.
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
        if (!qobject_cast<TfrmDataBack*>(QApplication::activeModalWidget())) return;
        timer->stop();
        timer->deleteLater();
        program_.CloseWithoutQuestions();
    });
    timer->start();
    NewUser(w, u8"三郎", set);
    const std::string folder = U8(w.Global().Path().DataFile(SJ(u8"三郎")));
    CMyDB left;
    // Either no book yet or an empty one is right; a file that does not load fails the check too.
    EXPECT_TRUE(!fs::exists(folder + "/kiv.ndb") ||
                (left.Load(folder + "/kiv.ndb") == 0 && left.RecordCount() == 0))
        << "the main user's contacts were written as the new user's book";
    CMyProfile ini;
    // The settings file may not have been written yet, so it is checked only if it loads.
    if (ini.Load(w.Global().Path().DataFile(SJ(u8"三郎") + "/KivUser.ini"))) {
        EXPECT_EQ(ini.GetString("HBACK", "ON"), "0") << "the main user's settings were written";
    }
}

}  // namespace
