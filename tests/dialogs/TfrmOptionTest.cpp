/*
 * The tests open the options dialog over a settings object, work its controls with simulated mouse
 * and keyboard input, and check what reaches the settings. The dialog takes its values from that
 * object when it is built and writes them back when OK is accepted; a refused OK or a cancel must
 * leave them alone. The object outlives the dialogs of a test, so what one dialog wrote is the
 * starting state of the next. Message boxes go to a recorder, whose texts and count show whether
 * an input was refused aloud or corrected silently.
 */
#include "TfrmOption.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "CMyGlobal.h"
#include "DialogTestEnv.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

// Each test gets its own home folder and settings, so no value carries over between tests. The
// members are built in the order they are declared: global_ calls program(), which reads home_, so
// home_ must stay above it.
class OptionTest : public ::testing::Test {
  protected:
    OptionTest() {
        EnsureApplication();
        // This body runs after the members are built, so global_ is constructed before the prog
        // folder exists.
        std::filesystem::create_directories(home_.dir().File("prog"));
    }

    std::string program() const { return home_.dir().File("prog/"); }
    static void Ok(TfrmOption& d) { QTest::mouseClick(d.cmd_Ok, Qt::LeftButton); }
    // Clicks a check box or radio button on its indicator, as a user does.
    static void Click(QAbstractButton* b) {
        // The point lies 6 pixels from the left edge at half height, where the indicator is drawn;
        // the middle of a wide box could miss it. A disabled button ignores the click, which the
        // test of a book beside the program relies on.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }

    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    CMyGlobal global_{program()};
};

// The values set here mostly differ from those of a fresh settings object: Wareki starts true,
// Full false, the port 25 and the turn 80, as the cancel test shows. A control that was never
// filled from the settings would therefore be caught.
TEST_F(OptionTest, ShowsTheSettings) {
    global_.SetWareki(false);
    global_.SetFurigana(true);
    global_.SetFull(true);
    global_.SetPrintKind(2);
    global_.SetMailHost("smtp.example.jp");
    global_.SetMailPortNo(587);
    global_.SetMailTimeout(30);
    global_.SetMailTurn(72);
    global_.SetMailSmtp(1);
    global_.SetMailUser("taro");
    global_.SetMailPassword("secret");
    global_.SetMailTls(1);
    global_.SetMailCharset(1);
    global_.SetHBackOn(1);
    global_.SetHBackPath(SJ(u8"/home/taro/バックアップ"));

    TfrmOption d(global_);
    EXPECT_EQ(d.windowTitle(), QU(u8"オプション"));
    EXPECT_EQ(d.pgc_Option->currentWidget(), d.tab_General);
    EXPECT_EQ(d.pgc_Option->tabText(0), QU(u8"一般"));
    EXPECT_EQ(d.pgc_Option->tabText(1), QU(u8"メール"));
    // These are lower bounds only, so a layout that needs more room still passes.
    EXPECT_GE(d.width(), 424);
    EXPECT_GE(d.height(), 329);
    EXPECT_FALSE(d.chk_Wareki->isChecked());
    EXPECT_TRUE(d.chk_Furigana->isChecked());
    EXPECT_TRUE(d.chk_Full->isChecked());
    EXPECT_EQ(d.cbo_PrintKind->currentText(), QU(u8"ダイアログなし"));
    EXPECT_EQ(d.txt_Host->text(), QStringLiteral("smtp.example.jp"));
    EXPECT_EQ(d.txt_MailPortNo->text(), QStringLiteral("587"));
    EXPECT_EQ(d.txt_MailTimeOut->text(), QStringLiteral("30"));
    EXPECT_EQ(d.txt_MailTurn->text(), QStringLiteral("72"));
    EXPECT_EQ(d.cbo_MailTls->currentIndex(), 1);
    EXPECT_EQ(d.lbl_MailCharset->text(), QU(u8"文字コード"));
    EXPECT_EQ(d.cbo_MailCharset->currentText(), QU(u8"常にUTF-8"));
    EXPECT_TRUE(d.chk_MailSMTP->isChecked());
    EXPECT_TRUE(d.rdo_MailSMTPLogin->isChecked());
    EXPECT_TRUE(d.grp_MailSMTP->isEnabled());
    EXPECT_TRUE(d.txt_MailUser->isEnabled());
    EXPECT_EQ(d.txt_MailUser->text(), QStringLiteral("taro"));
    EXPECT_EQ(d.txt_MailPassword->text(), QStringLiteral("secret"));
    // Password mode hides the characters on the screen only; text() still returns the real ones,
    // which is why the comparison above works.
    EXPECT_EQ(d.txt_MailPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d.chk_HBackOn->isChecked());
    EXPECT_TRUE(d.txt_HBackPath->isEnabled());
    EXPECT_EQ(d.txt_HBackPath->text(), QU(u8"/home/taro/バックアップ"));

    d.ShowMailPage();
    EXPECT_EQ(d.pgc_Option->currentWidget(), d.tab_Mail);
}

// A stored number beyond the end of a list selects item 0, and OK then replaces the bad number: a
// print kind of 7 comes back as 0. The authentication kind differs, as 5 selects CRAM-MD5 and
// comes back as 2.
TEST_F(OptionTest, ValuesOutOfRangeShowTheFirstItemAndOkWritesIt) {
    global_.SetPrintKind(7);
    global_.SetMailTls(9);
    global_.SetMailCharset(9);
    global_.SetMailSmtp(5);  // any value but 1 is CRAM-MD5
    TfrmOption d(global_);
    EXPECT_EQ(d.cbo_PrintKind->currentIndex(), 0);
    EXPECT_EQ(d.cbo_PrintKind->currentText(), QU(u8"独自印刷ダイアログ"));
    EXPECT_EQ(d.cbo_MailTls->currentIndex(), 0);
    EXPECT_EQ(d.cbo_MailCharset->currentText(), QU(u8"自動"));
    EXPECT_TRUE(d.rdo_MailSMTPCram->isChecked());
    Ok(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(global_.PrintKind(), 0);
    EXPECT_EQ(global_.MailTls(), 0);
    EXPECT_EQ(global_.MailCharset(), 0);
    EXPECT_EQ(global_.MailSmtp(), 2);
}

// The three fields are read by different rules. The port and the timeout must be numbers as a
// whole: "2a" gives port -1 and "1 " gives timeout 60. The turn takes leading digits and is held
// between 10 and 255: "12abc" gives 12, "5" gives 10, "300" gives 255, and "abc" falls to 10.
TEST_F(OptionTest, NumberFieldsThatHoldNoNumberGiveTheirFallbacks) {
    const struct {
        const char* port;
        const char* timeout;
        const char* turn;
        int portNo, timeoutSec, turnCols;
    } cases[] = {
        {"587", "30", "72", 587, 30, 72},
        {"2a", "x", "5", -1, 60, 10},
        {"25", "120", "300", 25, 120, 255},
        {"-1", "0", "12abc", -1, 0, 12},
        {"999", "999", "99999999999999", 999, 999, 255},
        {"2525", "60", "72", 2525, 60, 72},  // four and five digits: once cut to three
        {"65535", "60", "72", 65535, 60, 72},
        {" 25", "1 ", "abc", 25, 60, 10},
        {"", "", "", -1, 60, 10},  // last: the next opening shows its port
    };
    // The cases share global_, so each dialog opens with the numbers of the case before, and
    // TypeInto clears them first. The order matters at the end, where the last case leaves the
    // port at -1 for the checks after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + "|" + c.timeout + "|" + c.turn);
        TfrmOption d(global_);
        d.ShowMailPage();
        TypeInto(d.txt_MailPortNo, QString::fromLatin1(c.port));
        TypeInto(d.txt_MailTimeOut, QString::fromLatin1(c.timeout));
        TypeInto(d.txt_MailTurn, QString::fromLatin1(c.turn));
        Ok(d);
        // A dialog that was not accepted writes nothing, so without this stop the checks below
        // would compare the settings of the previous case.
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(global_.MailPortNo(), c.portNo);
        EXPECT_EQ(global_.MailTimeout(), c.timeoutSec);
        EXPECT_EQ(global_.MailTurn(), c.turnCols);
    }
    // Text that is no number is replaced without a word; only a number outside the port range,
    // tried further down, brings up a message.
    EXPECT_TRUE(messages_.recorder.boxes.empty());

    // -1 shows as an empty port field.
    TfrmOption again(global_);
    EXPECT_EQ(again.txt_MailPortNo->text(), QString());

    // A number that is no port is refused, and the setting stays.
    for (const char* bad : {"0", "65536", "99999"}) {
        TfrmOption d(global_);
        d.ShowMailPage();
        TypeInto(d.txt_MailPortNo, QString::fromLatin1(bad));
        Ok(d);
        EXPECT_NE(d.result(), QDialog::Accepted) << bad;
        EXPECT_EQ(messages_.recorder.LastTextUtf8(),
                  Utf8(u8"ポート番号は1～65535の範囲で入力して下さい。"));
        // The port is still -1 from the last case above, so a refused value that was written all
        // the same would show here.
        EXPECT_EQ(global_.MailPortNo(), -1) << bad;
    }
}

// A fresh settings object holds 100 and 60. Text without a number gives these same values, while a
// negative number counts as a number and is raised to 0, so "" and "-5" end differently. The case
// "0", "0" comes just before the empty one, which proves that the fallback is the fixed 100 and 60
// and not the value stored last.
TEST_F(OptionTest, MailPacingShowsItsSettingsAndTakesWholeNumbers) {
    TfrmOption shown(global_);
    EXPECT_EQ(shown.txt_MailBatch->text(), QStringLiteral("100"));
    EXPECT_EQ(shown.txt_MailRest->text(), QStringLiteral("60"));
    const struct {
        const char* batch;
        const char* rest;
        int batchN, restSec;
    } cases[] = {{"20", "300", 20, 300}, {"0", "0", 0, 0}, {"", "x", 100, 60}, {"-5", "-1", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.batch) + "|" + c.rest);
        TfrmOption d(global_);
        d.ShowMailPage();
        TypeInto(d.txt_MailBatch, QString::fromLatin1(c.batch));
        TypeInto(d.txt_MailRest, QString::fromLatin1(c.rest));
        Ok(d);
        ASSERT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(global_.MailBatch(), c.batchN);
        EXPECT_EQ(global_.MailRest(), c.restSec);
    }
}

// The settings go through three states: CRAM-MD5 with a login, then none (0) with user and
// password emptied, then LOGIN (1) with a new pair. The second dialog opens on what the first one
// wrote.
TEST_F(OptionTest, SmtpAuthenticationControlsFollowTheBoxAndUntickingForgetsTheLogin) {
    global_.SetMailSmtp(2);
    global_.SetMailUser("taro");
    global_.SetMailPassword("secret");
    TfrmOption d(global_);
    d.ShowMailPage();
    d.show();
    ASSERT_TRUE(d.rdo_MailSMTPCram->isChecked());

    // LOGIN is picked just before the box is unticked, so the next dialog can show that this
    // choice was not kept: it opens with CRAM-MD5 marked.
    Click(d.rdo_MailSMTPLogin);
    Click(d.chk_MailSMTP);
    EXPECT_FALSE(d.chk_MailSMTP->isChecked());
    // The casts give the braced list one element type, without which the loop could not deduce it.
    for (QWidget* w :
         {static_cast<QWidget*>(d.grp_MailSMTP), static_cast<QWidget*>(d.rdo_MailSMTPLogin),
          static_cast<QWidget*>(d.rdo_MailSMTPCram), static_cast<QWidget*>(d.txt_MailUser),
          static_cast<QWidget*>(d.txt_MailPassword)}) {
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    }
    Ok(d);
    EXPECT_EQ(global_.MailSmtp(), 0);
    EXPECT_EQ(global_.MailUser(), "");
    EXPECT_EQ(global_.MailPassword(), "");

    TfrmOption login(global_);
    login.show();
    EXPECT_FALSE(login.txt_MailUser->isEnabled());
    Click(login.chk_MailSMTP);
    EXPECT_TRUE(login.txt_MailUser->isEnabled());
    EXPECT_TRUE(login.rdo_MailSMTPCram->isChecked()) << "CRAM-MD5 is the default";
    Click(login.rdo_MailSMTPLogin);
    TypeInto(login.txt_MailUser, QStringLiteral("hanako"));
    TypeInto(login.txt_MailPassword, QStringLiteral("pw"));
    // The list index is the stored number itself, so item 3 is saved as 3.
    login.cbo_MailTls->setCurrentIndex(3);
    login.cbo_MailCharset->setCurrentIndex(1);
    Ok(login);
    EXPECT_EQ(global_.MailSmtp(), 1);
    EXPECT_EQ(global_.MailUser(), "hanako");
    EXPECT_EQ(global_.MailPassword(), "pw");
    EXPECT_EQ(global_.MailTls(), 3);
    EXPECT_EQ(global_.MailCharset(), 1);
}

TEST_F(OptionTest, TheBackupFolderIsChosenWithItsBrowseButton) {
    global_.SetHBackPath("/old/sets");
    TfrmOption d(global_);
    std::vector<QString> started;
    QString answer = QStringLiteral("/media/usb/sets");
    // This function takes the place of the folder window, so no real one opens and blocks the
    // test. It captures by reference: it records the folder it is asked to start in and returns
    // whatever answer holds at the time of the click.
    d.chooseFolder = [&](const QString& start) {
        started.push_back(start);
        return answer;
    };
    d.show();
    EXPECT_FALSE(d.cmd_HBackPath->isEnabled());  // with the backup off, as the folder is
    Click(d.chk_HBackOn);
    ASSERT_TRUE(d.cmd_HBackPath->isEnabled());
    QTest::mouseClick(d.cmd_HBackPath, Qt::LeftButton);
    // This must be checked before the second click, which adds another entry to the list.
    EXPECT_EQ(started, std::vector<QString>{QStringLiteral("/old/sets")});
    EXPECT_EQ(d.txt_HBackPath->text(), answer);
    answer.clear();  // cancelled: the folder stays
    QTest::mouseClick(d.cmd_HBackPath, Qt::LeftButton);
    EXPECT_EQ(d.txt_HBackPath->text(), QStringLiteral("/media/usb/sets"));
    Ok(d);
    EXPECT_EQ(global_.HBackPath(), "/media/usb/sets");
}

// One dialog goes through three attempts: an empty folder and one of 81 bytes are refused, and one
// of 80 bytes is accepted. After each refusal it stays open and can be corrected.
TEST_F(OptionTest, BackupFolderIsCheckedOnlyWhenTheBackupIsOn) {
    TfrmOption d(global_);
    d.show();
    EXPECT_FALSE(d.chk_HBackOn->isChecked());
    EXPECT_FALSE(d.txt_HBackPath->isEnabled());
    EXPECT_FALSE(d.lbl_BackPath->isEnabled());
    Click(d.chk_HBackOn);
    EXPECT_TRUE(d.txt_HBackPath->isEnabled());
    // This changes a setting that has nothing to do with the backup. It must still be true after
    // the refused OK and false after the accepted one, which shows that the folder is checked
    // before anything is written.
    d.chk_Wareki->setChecked(!global_.Wareki());

    Ok(d);  // empty folder
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"保存先フォルダを入力してください。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    EXPECT_EQ(global_.HBackOn(), 0) << "nothing changed";
    EXPECT_TRUE(global_.Wareki());

    // A stored folder longer than may be typed.
    d.txt_HBackPath->setText(QString(81, QLatin1Char('d')));
    // At 81 bytes the text is one over the limit. It was put in with setText because typing cannot
    // get that far.
    Ok(d);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"保存先フォルダの文字数が多すぎます。"));

    // Typing stops at 80 bytes (40 full-width characters).
    TypeInto(d.txt_HBackPath, QString(41, QChar(0x30D5)));
    // The limit counts Shift-JIS bytes, not characters: U+30D5 takes two there, so 40 of them make
    // exactly 80 and the 41st is dropped.
    EXPECT_EQ(d.txt_HBackPath->text(), QString(40, QChar(0x30D5)));
    Ok(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(global_.HBackOn(), 1);
    EXPECT_EQ(
        global_.HBackPath(),
        SJ(u8"フフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフフ"));
    EXPECT_FALSE(global_.Wareki());
    // Only the two refused attempts brought up a box; the character dropped while typing did not.
    EXPECT_EQ(messages_.recorder.boxes.size(), 2u);
}

// The 80-byte limit does not touch a folder that was stored before: 7 bytes of "/media/" and 93
// more make 100, and they come back whole when OK is pressed without an edit. A maintainer who
// sets a maximum length on the field must keep this true.
TEST_F(OptionTest, BackupFolderIsStoredEvenWithTheBackupOffAndAStoredLongOneIsNotCut) {
    const std::string longPath = "/media/" + std::string(93, 'x');  // 100 bytes
    global_.SetHBackPath(longPath);
    {
        TfrmOption d(global_);
        EXPECT_EQ(d.txt_HBackPath->text().toStdString(), longPath);
        Ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(global_.HBackPath(), longPath);
    }
    TfrmOption d(global_);
    // The field is disabled while the backup is off, yet setText still works on it, and OK stores
    // the folder without turning the backup on.
    d.txt_HBackPath->setText(QStringLiteral("/mnt/usb"));
    Ok(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(global_.HBackOn(), 0);
    EXPECT_EQ(global_.HBackPath(), "/mnt/usb");
}

// The stored 1 is overruled: the box opens unticked and disabled, and OK writes 0 over it.
TEST_F(OptionTest, ABookBesideTheProgramKeepsTheBackupOff) {
    // An empty file is enough, so its presence counts and not its content. global_ is already
    // built here, which means the book is looked for later than that.
    WriteFileBytes(program() + "kiv.ndb", "");
    global_.SetHBackOn(1);
    global_.SetHBackPath("/mnt/usb");
    TfrmOption d(global_);
    d.show();
    EXPECT_FALSE(d.chk_HBackOn->isChecked());
    EXPECT_FALSE(d.chk_HBackOn->isEnabled());
    EXPECT_FALSE(d.txt_HBackPath->isEnabled());
    Click(d.chk_HBackOn);
    EXPECT_FALSE(d.chk_HBackOn->isChecked());
    Ok(d);
    EXPECT_EQ(global_.HBackOn(), 0);
}

// Both ways out run over the same settings, so the second pass also starts from what the first
// left. The expected values are those set here and, for the rest, the ones a fresh settings object
// holds, such as port 25 and turn 80.
TEST_F(OptionTest, CancelLeavesEverySettingAsBefore) {
    global_.SetMailHost("smtp.example.jp");
    global_.SetMailSmtp(2);
    global_.SetMailUser("taro");
    global_.SetMailPassword("secret");
    global_.SetHBackOn(1);
    global_.SetHBackPath("/mnt/usb");
    const std::string ini = U8(global_.Path().UserFile("KivUser.ini"));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "cancel button");
        TfrmOption d(global_);
        d.show();
        d.chk_Wareki->setChecked(false);
        d.chk_Full->setChecked(true);
        d.cbo_PrintKind->setCurrentIndex(1);
        d.cbo_MailTls->setCurrentIndex(2);
        d.chk_HBackOn->setChecked(false);
        TypeInto(d.txt_Host, QStringLiteral("other"));
        TypeInto(d.txt_MailPortNo, QStringLiteral("465"));
        TypeInto(d.txt_MailTurn, QStringLiteral("40"));
        d.chk_MailSMTP->setChecked(false);
        if (byEscape) {
            // The key goes to the dialog itself, where QDialog turns Escape into a reject, the
            // same result the button must give.
            QTest::keyClick(&d, Qt::Key_Escape);
        } else {
            QTest::mouseClick(d.cmd_Close, Qt::LeftButton);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_TRUE(global_.Wareki());
        EXPECT_FALSE(global_.Full());
        EXPECT_EQ(global_.PrintKind(), 0);
        EXPECT_EQ(global_.MailTls(), 0);
        EXPECT_EQ(global_.MailHost(), "smtp.example.jp");
        EXPECT_EQ(global_.MailPortNo(), 25);
        EXPECT_EQ(global_.MailTurn(), 80);
        EXPECT_EQ(global_.MailSmtp(), 2);
        EXPECT_EQ(global_.MailUser(), "taro");
        EXPECT_EQ(global_.MailPassword(), "secret");
        EXPECT_EQ(global_.HBackOn(), 1);
        EXPECT_EQ(global_.HBackPath(), "/mnt/usb");
    }
    // The dialog never writes the settings file itself.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

TEST_F(OptionTest, EnterMovesOnAndTextShiftJisCannotCarryIsRefused) {
    // With authentication on, the user field is enabled and can take the typing and the paste
    // below.
    global_.SetMailSmtp(2);
    TfrmOption d(global_);
    d.ShowMailPage();
    d.show();
    // QApplication::focusWidget() reports a widget only while a window of the application is
    // active, so the focus check below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txt_Host->setFocus();
    QTest::keyClick(d.txt_Host, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.txt_MailPortNo);
    EXPECT_TRUE(d.isVisible()) << "Enter does not press a button";
    EXPECT_FALSE(d.txt_Host->testAttribute(Qt::WA_InputMethodEnabled));
    // What ibus asks: the edit's own answer would be yes and "abc" would become "あbc".
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(d.txt_Host, &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());

    TypeInto(d.txt_MailUser, QStringLiteral("taro"));
    QGuiApplication::clipboard()->setText(QU(u8"花子🌸"));
    d.txt_MailUser->setFocus();
    QTest::keySequence(d.txt_MailUser, QKeySequence::Paste);
    // The message about the refused paste is queued, so it has to run before the boxes are
    // counted.
    Settle();
    // The paste is refused as a whole: 花子 alone would fit into Shift-JIS, but none of it is kept.
    EXPECT_EQ(d.txt_MailUser->text(), QStringLiteral("taro"));
    // The flower is two QChars, D83C and DF38, yet it must give a single message that names the
    // one code point U+1F338.
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"Shift-JISで表せない文字（U+1F338）は入力できません。"));
    Ok(d);
    EXPECT_EQ(global_.MailUser(), "taro");
}

}  // namespace
