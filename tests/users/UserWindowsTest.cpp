// The user windows and the copying window, offscreen: typed and clicked as a user does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "BookFixture.h"
#include "CMyBackup.h"
#include "CMyGlobal.h"
#include "DialogTestEnv.h"
#include "IOpenBook.h"
#include "Messages.h"
#include "TestEnv.h"
#include "TfrmDataBack.h"
#include "TfrmNew.h"
#include "TfrmUserSelect.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Each test gets a fresh fixture, so user names, settings and files left by one test do not reach
// the next. Members are destroyed in reverse order: book_ goes before the table_ it refers to, and
// home_ goes last, after everything that works with paths inside it.
class UserWindowsTest : public ::testing::Test {
  protected:
    // The members are already built when this body runs. global_ starts empty and is filled here
    // because its program folder has to be created first.
    UserWindowsTest() {
        EnsureApplication();
        fs::create_directories(home_.dir().File("prog"));
        global_ = std::make_unique<CMyGlobal>(home_.dir().File("prog/"));
        global_->SetReport(ShowRequest);  // as the program does
        global_->ReadSettings(true);
    }
    // Kanji go in through SJ, as with the main user's folder below. The result goes raw to the
    // book helpers, but through U8 to ReadFileBytes, WriteFileBytes and std::filesystem.
    std::string Data(const std::string& name) const { return global_->Path().DataFile(name); }

    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    std::unique_ptr<CMyGlobal> global_;
    CMyDB table_;
    CMyTableBook book_{table_, [](CMyDB& db) { FillSmallBook(db, {}); }};
};

TEST_F(UserWindowsTest, NewUserNameRefusesWhatCannotBeTyped) {
    TfrmNew d(*global_, book_);
    d.show();
    EXPECT_EQ(d.windowTitle(), QU(u8"新規ユーザー作成"));
    // Space, ampersand, caret and hyphen are dropped with a beep; kanji, '_' and digits pass.
    TypeInto(d.txt_User, QU(u8"a b&c^d-e_1漢字"));
    EXPECT_EQ(d.txt_User->text(), QU(u8"abcde_1漢字"));
    EXPECT_EQ(messages_.recorder.beeps, 4);
    QTest::keyClick(d.txt_User, Qt::Key_Backspace);
    EXPECT_EQ(d.txt_User->text(), QU(u8"abcde_1漢"));
    // At most 30 bytes.
    TypeInto(d.txt_User, QString(40, QLatin1Char('x')));
    EXPECT_EQ(d.txt_User->text().size(), 30);
}

TEST_F(UserWindowsTest, NewUserModesShowTheCopySource) {
    {
        // Without SetMode the window offers no copy source. The inner scope destroys this window
        // before the second one is built.
        TfrmNew d(*global_, book_);
        d.show();
        EXPECT_FALSE(d.chk_Copy->isVisible());
        EXPECT_FALSE(d.chk_Copy->isChecked());
        EXPECT_FALSE(d.txt_CopyPath->isVisible());
    }
    TfrmNew d(*global_, book_);
    d.SetMode(1);
    d.show();
    EXPECT_TRUE(d.chk_Copy->isVisible());
    EXPECT_TRUE(d.chk_Copy->isChecked());
    EXPECT_TRUE(d.txt_CopyPath->isEnabled());
    // The box starts ticked in mode 1, so this one click unticks it and must disable both the path
    // field and its button.
    QTest::mouseClick(d.chk_Copy, Qt::LeftButton);
    EXPECT_FALSE(d.txt_CopyPath->isEnabled());
    EXPECT_FALSE(d.cmd_CopyPath->isEnabled());
}

TEST_F(UserWindowsTest, NewUserRefusalPutsTheFocusBackIntoTheName) {
    TfrmNew d(*global_, book_);
    d.show();
    // setText sends no key events, so the slash gets past the filter on typed keys and is only
    // refused when OK is pressed.
    d.txt_User->setText(QStringLiteral("a/b"));  // pasted
    // Focus is moved off the name first; otherwise the focus check below could pass without the
    // window doing anything.
    d.cmd_Ok->setFocus();
    QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"使用出来ない文字(/)が使われました。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    EXPECT_EQ(d.focusWidget(), d.txt_User);
    EXPECT_EQ(d.Result(), 0);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(UserWindowsTest, NewUserIsCreatedAndCurrent) {
    // M1 exists only in the open table at this point. Finding it later in the main user's kiv.ndb
    // shows that the open book was saved before the new user became current.
    FillSmallBook(table_, {"M1"});
    TfrmNew d(*global_, book_);
    d.show();
    TypeInto(d.txt_User, QU(u8"次郎"));
    QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(d.Result(), 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(U8(global_->Path().UserName()), Utf8(u8"次郎"));
    EXPECT_THAT(BookNames(Data(SJ(u8"メインユーザー/kiv.ndb"))), ElementsAre("M1"));
    EXPECT_EQ(ReadFileBytes(U8(Data("userlist.dat"))), SJ(u8"次郎") + "\r\n");
}

TEST_F(UserWindowsTest, RestoreModeChoosesTheBackupBookFromTheBackupFolder) {
    const std::string set = home_.dir().File("backup/taro/SV1");
    fs::create_directories(set);
    ASSERT_TRUE(WriteSmallBook(set + "/kiv.ndb", {"R1"}));
    global_->SetHBackOn(1);
    global_->SetHBackPath(home_.dir().File("backup"));
    TfrmNew d(*global_, book_);
    d.SetMode(1);
    QString startedIn;
    // Stands in for the file dialog, which would otherwise wait for a person. It records the
    // folder the window asks to start in and answers with the book of the set.
    d.chooseFile = [&](const QString& start) {
        startedIn = start;
        return QString::fromStdString(set + "/kiv.ndb");
    };
    d.show();
    QTest::mouseClick(d.cmd_CopyPath, Qt::LeftButton);
    EXPECT_EQ(startedIn.toStdString(), home_.dir().File("backup"));
    EXPECT_EQ(d.txt_CopyPath->text().toStdString(), set + "/kiv.ndb");

    TypeInto(d.txt_User, QStringLiteral("hanako"));
    QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
    // 2 reports a new user with a copy source, where the plain creation above gives 1.
    // SourceFolder is the chosen path without its file name: ".../SV1/kiv.ndb" gives ".../SV1/".
    EXPECT_EQ(d.Result(), 2);
    EXPECT_EQ(d.SourceFolder(), set + "/");
}

TEST_F(UserWindowsTest, UserSelectOpensAndDeletes) {
    WriteFileBytes(U8(Data("userlist.dat")), "bob\r\nann\r\n");
    fs::create_directories(U8(Data("bob")));
    ASSERT_TRUE(WriteSmallBook(Data("bob/kiv.ndb"), {"B1"}));
    {
        TfrmUserSelect d(*global_, book_);
        d.show();
        // Two names in the file give three rows: the main user at row 0, then bob at 1 and ann at
        // 2, in file order.
        ASSERT_EQ(d.lst_List->count(), 3);
        EXPECT_EQ(d.lst_List->item(0)->text(), QU(u8"（メインユーザー）"));
        EXPECT_EQ(d.lst_List->item(2)->text(), QStringLiteral("ann"));
        // No row has been chosen yet, so OK only shows a message and the window stays usable for
        // the next step.
        QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"ユーザーを選択してください。"));

        d.lst_List->setCurrentRow(1);
        QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
        EXPECT_TRUE(d.Result());
        EXPECT_TRUE(d.BookFound());
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(global_->Path().UserName(), "bob");
    // The book was read into the fixture's own table_, which book_ refers to, so it outlives the
    // window.
    EXPECT_THAT(NamesOf(table_), ElementsAre("B1"));

    TfrmUserSelect d(*global_, book_);
    d.show();
    d.lst_List->setCurrentRow(1);
    QTest::mouseClick(d.cmd_Del, Qt::LeftButton);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"開いているユーザーは削除できません。"));
    // ann has a line in the list but no folder. Deleting her still removes both the row and the
    // line, and the file is already rewritten before the window closes.
    d.lst_List->setCurrentRow(2);
    QTest::mouseClick(d.cmd_Del, Qt::LeftButton);
    ASSERT_EQ(d.lst_List->count(), 2);
    EXPECT_EQ(ReadFileBytes(U8(Data("userlist.dat"))), "bob\r\n");
    QTest::mouseClick(d.cmd_Cancel, Qt::LeftButton);
    EXPECT_FALSE(d.Result());
}

class DataBackTest : public UserWindowsTest {
  protected:
    // The base constructor has run, so global_ is ready. SetUser comes before UserFile because
    // that path follows the current user. EXPECT_TRUE is used since ASSERT macros return from the
    // function, which a constructor does not allow.
    DataBackTest() {
        global_->Path().SetUser("taro");
        EXPECT_TRUE(WriteSmallBook(global_->Path().UserFile("kiv.ndb"), {"A", "B"}));
        backup_ = home_.dir().File("backup");
        fs::create_directories(backup_);
    }
    std::string backup_;
};

TEST_F(DataBackTest, BackupAsksThenWritesTheNextSet) {
    {
        TfrmDataBack d(*global_);
        // Job 1 copies from the user's folder to the backup folder. Cancelling gives -1 and leaves
        // not even the user's folder behind.
        d.SetJob(1, global_->Path().UserFile(""), backup_);
        d.show();
        EXPECT_EQ(d.windowTitle(), QU(u8"バックアップ"));
        EXPECT_EQ(d.lbl_Msg->text(), QU(u8"バックアップします。よろしいですか？"));
        EXPECT_EQ(d.txt_Path->text().toStdString(), backup_);
        QTest::mouseClick(d.cmd_Cancel, Qt::LeftButton);
        EXPECT_EQ(d.LastResult(), -1);
        EXPECT_FALSE(fs::exists(backup_ + "/taro"));
    }
    TfrmDataBack d(*global_);
    d.SetJob(1, global_->Path().UserFile(""), backup_);
    d.show();
    QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(d.LastResult(), CMyBackup::kDone);
    // No set exists yet, so the first is number 1 and lands in SV1.
    EXPECT_EQ(d.SetNumber(), 1);
    EXPECT_FALSE(d.isVisible());
    EXPECT_THAT(BookNames(backup_ + "/taro/SV1/kiv.ndb"), ElementsAre("A", "B"));
    // The last file copied is what the path field shows.
    EXPECT_EQ(d.txt_Path->text().toStdString().rfind(backup_ + "/taro/SV1.new/", 0), 0u);
    EXPECT_EQ(global_->HBackSuCu(), 1);
}

TEST_F(DataBackTest, RestoreStartsByItselfWithItsButtonsHidden) {
    CMyBackup::Warnings warnings;
    // Makes taro's set SV1 without a window. Switching to jiro then gives the restore a different
    // target, so A and B can only reach jiro's book from the set.
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings), CMyBackup::kDone);
    global_->Path().SetUser("jiro");
    TfrmDataBack d(*global_);
    d.SetJob(0, backup_ + "/taro/SV1", global_->Path().UserFile(""));
    // The timer starts the copy, as nobody presses OK in job 0. A short interval keeps the test
    // quick.
    d.Timer1->setInterval(10);
    d.show();
    EXPECT_EQ(d.lbl_Msg->text(), QU(u8"コピー中です・・・"));
    EXPECT_FALSE(d.cmd_Ok->isVisible());
    EXPECT_FALSE(d.cmd_Cancel->isVisible());
    // Escape does not abandon the copy.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    // qWaitFor runs the event loop, which the timer needs in order to fire. It ends as soon as the
    // window closes itself, or fails after five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 5000));
    EXPECT_EQ(d.LastResult(), CMyBackup::kDone);
    EXPECT_THAT(BookNames(global_->Path().UserFile("kiv.ndb")), ElementsAre("A", "B"));
}

}  // namespace
