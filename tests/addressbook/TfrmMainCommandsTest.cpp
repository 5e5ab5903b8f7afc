// The main window's commands: marks, the kana jump, emptying the book, mail checks, and the
// commands whose windows belong to other subsystems.
#include <QAction>
#include <QItemSelectionModel>
#include "CMyTabRows.h"

#include "FileSystem.h"
#include "MainWindowFixture.h"

namespace {

using ::testing::ElementsAre;

// Triggers the main window's actions and clicks its grid, then checks the rows shown, the stored
// values, the saved files and the recorded message boxes. Commands that need another window reach
// it through TfrmMain::Peers, whose callbacks here just note their arguments. The order matters: a
// test writes its book before Open, sets the peers before triggering a command that uses them, and
// queues an answer before the command that asks. Changes made in the window are read back from
// disk with a separate CMyDB, after a close or after the command that writes the file.
class MarksTest : public MainWindowFixture {
  protected:
    // The grid sorts by reading, so 小林 (ｺﾊﾞﾔｼ), written last, is shown in row 4 and 佐藤 (ｻﾄｳ) in
    // row 5. Row 6 is the new-record row. The one mark set from the start is that of 加藤 in row 2.
    void SetUp() override {
        MainWindowFixture::SetUp();
        WriteBook({
            {{BookField::kName, u8"青木"}, {BookField::kKana, u8"ｱｵｷ"}},
            {{BookField::kName, u8"加藤"}, {BookField::kKana, u8"ｶﾄｳ"}, {BookField::kPrint, u8"1"}},
            {{BookField::kName, u8"木村"}, {BookField::kKana, u8"ｷﾑﾗ"}},
            {{BookField::kName, u8"佐藤"}, {BookField::kKana, u8"ｻﾄｳ"}},
            {{BookField::kName, u8"小林"}, {BookField::kKana, u8"ｺﾊﾞﾔｼ"}},
        });
    }
    std::vector<std::string> Marks() { return Column(0); }
    const std::string dot = Utf8(u8"●");
};

TEST_F(MarksTest, AClickInTheMarkColumnTogglesTheRowsMark) {
    TfrmMain& w = Open();
    EXPECT_THAT(Marks(), ElementsAre("", dot, "", "", ""));
    Click(1, 0);
    EXPECT_EQ(Status(1), Utf8(u8"位置：1"));
    EXPECT_THAT(Marks(), ElementsAre(dot, dot, "", "", ""));
    EXPECT_EQ(StoredMark(1), "1");
    // Row 2 was marked in the book, so this click takes the other direction and clears it.
    Click(2, 0);
    EXPECT_EQ(StoredMark(2), "0");
    Click(3, 1);  // not the mark column: only the position
    EXPECT_EQ(Status(1), Utf8(u8"位置：3"));
    EXPECT_EQ(StoredMark(3), "0");
    Click(6, 0);  // the new-record row
    EXPECT_EQ(Status(1), Utf8(u8"位置：6"));
    EXPECT_THAT(Marks(), ElementsAre(dot, "", "", "", ""));
    EXPECT_EQ(U8(w.CellText(6, 0)), "*");
}

TEST_F(MarksTest, MarkOnAndOffTakeTheSelectedDataRowsOnly) {
    TfrmMain& w = Open();
    Click(4, 1);
    // The selection reaches row 6, which has no record behind it. The count of 5 checked below
    // shows that marking did not create one.
    Click(6, 1, Qt::ShiftModifier);  // rows 4, 5 and the new-record row
    w.mnus_MarkOn->trigger();
    EXPECT_THAT(Marks(), ElementsAre("", dot, "", dot, dot));
    EXPECT_EQ(w.Rec().Count(), 5);
    Click(2, 1);
    // Ctrl adds row 5 to row 2 without the rows between, so row 4 keeps the mark it got above.
    Click(5, 1, Qt::ControlModifier);
    w.mnus_MarkOff->trigger();
    EXPECT_THAT(Marks(), ElementsAre("", "", "", dot, ""));
    EXPECT_EQ(StoredMark(5), "0");
}

TEST_F(MarksTest, MarkAllUnmarksWhenEverythingIsMarkedAndMarksOtherwise) {
    TfrmMain& w = Open();
    // One of five rows is marked here, so the command marks all; the second run finds all five
    // marked and clears them. The toolbar button and the menu item act on the same state.
    w.tcmd_Mark->trigger();
    EXPECT_THAT(Marks(), ElementsAre(dot, dot, dot, dot, dot));
    w.mnuEditMark->trigger();
    EXPECT_THAT(Marks(), ElementsAre("", "", "", "", ""));
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(StoredMark(row), "0");
    EXPECT_EQ(w.mnuEditMark->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
}

TEST_F(MarksTest, MarksReachTheFileAtTheNextSave) {
    TfrmMain& w = Open();
    Click(1, 0);
    w.close();
    // A second database reads the file itself, so the check does not lean on the window's memory.
    // Record 0 is 青木, the row clicked. 更新日 stays empty: a mark is not an edit of the contact.
    CMyDB db;
    ASSERT_EQ(db.Load(UserFile("kiv.ndb")), 0);
    EXPECT_EQ(std::string(db.GetValueByName(SJ(u8"印字区分"), 0)), "1");
    EXPECT_EQ(std::string(db.GetValueByName(SJ(u8"更新日"), 0)), "");
}

TEST_F(MarksTest, LetterKeysJumpToTheNextReadingOfTheirRowAndWrapAround) {
    TfrmMain& w = Open();
    w.griMain->setFocus();
    w.SetGridRow(1);
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {
        {Qt::Key_K, 2}, {Qt::Key_K, 3}, {Qt::Key_K, 4}, {Qt::Key_K, 2},  // wraps to the top
        {Qt::Key_S, 5}, {Qt::Key_W, 5},                                  // no ﾜ..ﾝ: stays
        {Qt::Key_B, 5},                                                  // not a kana row
    };
    // The row carries over from step to step, so the order of the table matters. From row 4 the
    // next K passes rows 5 and 1 and lands on row 2 again.
    for (const auto& s : steps) {
        QTest::keyClick(w.griMain, s.key);
        EXPECT_EQ(w.GridRow(), s.row) << s.key;
    }
}

// Readings imported from other programs are often hiragana or full-width katakana; the kana
// buttons list them in their rows, and the letter keys used to miss them.
TEST_F(MainWindowFixture, LetterKeysFindReadingsInHiraganaAndFullWidthKatakana) {
    WriteBook({
        {{BookField::kName, u8"青木"}, {BookField::kKana, u8"あおき"}},
        {{BookField::kName, u8"加藤"}, {BookField::kKana, u8"カトウ"}},
        {{BookField::kName, u8"小林"}, {BookField::kKana, u8"ｺﾊﾞﾔｼ"}},
        {{BookField::kName, u8"佐藤"}, {BookField::kKana, u8"さとう"}},
        {{BookField::kName, u8"渡辺"}, {BookField::kKana, u8"わたなべ"}},
        {{BookField::kName, u8"小川"}, {BookField::kKana, u8"ヲガワ"}},
    });
    TfrmMain& w = Open();
    w.griMain->setFocus();
    // Starting on the last data row makes the very first key, A, wrap round to row 1. The two
    // ﾜ-row readings then alternate: 5, 6, 5.
    w.SetGridRow(6);
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_A, 1}, {Qt::Key_K, 2}, {Qt::Key_K, 3}, {Qt::Key_S, 4},
                 {Qt::Key_W, 5}, {Qt::Key_W, 6}, {Qt::Key_W, 5}};
    for (const auto& s : steps) {
        QTest::keyClick(w.griMain, s.key);
        EXPECT_EQ(w.GridRow(), s.row) << s.key;
    }
}

TEST_F(MarksTest, EmptyingTheBookKeepsTheOldBookInBk2) {
    TfrmMain& w = Open();
    Click(1, 0);  // an unsaved change belongs in the safety copy too
    // The answer has to be queued first, because the box is answered while trigger is still
    // running.
    messages_.recorder.Answer(MsgResult::No);
    w.mnu_FileClear->trigger();
    EXPECT_EQ(w.Rec().Count(), 5);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    const MessageBoxRequest& q = messages_.recorder.boxes[0];
    EXPECT_EQ(U8(q.text), Utf8(u8"全ての宛名の内容が削除されます。よろしいですか？"));
    EXPECT_EQ(U8(q.caption), Utf8(u8"確認"));
    EXPECT_EQ(q.icon, MsgIcon::Warning);
    EXPECT_EQ(q.defaultButton, MsgResult::No);

    messages_.recorder.Answer(MsgResult::Yes);
    w.mnu_FileClear->trigger();
    EXPECT_EQ(w.Rec().Count(), 0);
    EXPECT_EQ(Status(0), Utf8(u8"表示数：0"));
    // The old book must hold the mark set by the unsaved click, which shows that the copy is taken
    // from the current state. The new file has no records but keeps its 24 field definitions.
    CMyDB old, now;
    ASSERT_EQ(old.Load(UserFile("kiv_ndb.bk2")), 0);
    EXPECT_EQ(old.RecordCount(), 5);
    EXPECT_EQ(std::string(old.GetValueByName(SJ(u8"印字区分"), 0)), "1");
    ASSERT_EQ(now.Load(UserFile("kiv.ndb")), 0);
    EXPECT_EQ(now.RecordCount(), 0);
    EXPECT_EQ(now.FieldCount(), 24);

    // Emptying an empty book leaves the safety copy alone.
    messages_.recorder.Answer(MsgResult::Yes);
    // A copy made now would replace the five saved contacts with an empty book, and the user's way
    // back would be gone.
    w.mnu_FileClear->trigger();
    ASSERT_EQ(old.Load(UserFile("kiv_ndb.bk2")), 0);
    EXPECT_EQ(old.RecordCount(), 5);
}

TEST_F(MarksTest, WithoutASafetyCopyNothingIsDeleted) {
    TfrmMain& w = Open();
    // Put in place after Open, so that start-up still runs on the working file system and the
    // failure meets the safety copy. The user has agreed to the deletion, yet all five records
    // must stay.
    ScopedFaultyFileSystem faulty;
    faulty.fs.failCreate = true;
    messages_.recorder.Answer(MsgResult::Yes);
    w.mnu_FileClear->trigger();
    EXPECT_EQ(w.Rec().Count(), 5);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"控え（kiv_ndb.bk2）を作成できなかったため、削除を中止しました。"));
}

TEST_F(MarksTest, CommandsOfWindowsNotYetThereAreDisabled) {
    TfrmMain& w = Open();
    // No peers have been set in this test, so each action here has no window to open and must be
    // greyed out. The object name in the message tells which one failed.
    for (QAction* a : {w.tcmd_New,
                       w.tcmd_Edit,
                       w.tcmd_Search,
                       w.tcmd_Print,
                       w.tcmd_Preview,
                       w.tcmd_PreSet,
                       w.mnuFileNew,
                       w.mnuFileRead,
                       w.mnuFileBackBak,
                       w.mnuFileBackRecaver,
                       w.mnuFileYubinInport,
                       w.mnu_Inport,
                       w.mnu_Export,
                       w.mnuFilePrint,
                       w.mnuNetSend,
                       w.mnuNetSendList,
                       w.mnuNetMailSet,
                       w.N5,
                       w.N6,
                       w.mnuNewPrn,
                       w.mnuHyo,
                       w.mnuOptionPublic,
                       w.mnuHelpAbout}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    }
    // These are handled by the main window itself and need no peer. Help stays enabled even
    // without a manual; it reports the failure when used.
    for (QAction* a :
         {w.tcmd_Mark, w.tcmd_Quit, w.mnu_FileClear, w.mnuEditMark, w.mnuFileExit, w.mnuHelpHelp}) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    w.mnuHelpHelp->trigger();  // no manual beside the program
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"実行に失敗しました。"));
}

TEST_F(MarksTest, EntryFormIsOpenedWithTheRowAndTheTab) {
    TfrmMain& w = Open();
    std::vector<std::pair<int, int>> opened;
    TfrmMain::Peers peers;
    // The first number is the record's index in the view, the grid row less one: row 3 gives 2. It
    // is -1 for a new contact, and row 6, the new-record row, gives -1 as well.
    peers.showEntryForm = [&](TfrmMain&, int editIndex, int editTab) {
        opened.emplace_back(editIndex, editTab);
    };
    w.SetPeers(peers);
    EXPECT_TRUE(w.tcmd_New->isEnabled());
    w.tcmd_New->trigger();
    w.SetGridRow(3);
    w.tcmd_Edit->trigger();
    w.SetGridRow(6);
    w.tcmd_Edit->trigger();
    QTest::mouseDClick(w.griMain->viewport(), Qt::LeftButton, {}, CellCenter(2, 1));
    QTest::mouseDClick(w.griMain->viewport(), Qt::LeftButton, {}, CellCenter(2, 0));  // marks
    // The last tab is [差出人]; a new contact started there is passed on with tab -1 instead of 0.
    // The double click in the mark column above adds no entry, which leaves five in the list.
    w.tag_Main->setCurrentIndex(w.tag_Main->count() - 1);
    w.tcmd_New->trigger();
    EXPECT_THAT(opened, ElementsAre(std::pair(-1, 0), std::pair(2, 0), std::pair(-1, 0),
                                    std::pair(1, 0), std::pair(-1, -1)));
}

// Starts without a book of its own; the tests that need contacts or peers set them up themselves.
class MailChecksTest : public MainWindowFixture {};

TEST_F(MailChecksTest, MailNeedsAServerAMarkedSenderWithAnAddressAndRecipients) {
    // Each case passes the checks of the one before and stops at the next: server, marked sender,
    // sender's address, recipients. The third address holds a full-width ＠ and does not count as
    // an address; in the fourth, 青木 has an address but no mark.
    const struct {
        const char8_t* host;
        std::vector<Contact> book;
        const char8_t* message;  // null: the composer opens
    } cases[] = {
        {u8"", {}, u8"送信(SMTP)サーバーが設定されていません。"},
        {u8"smtp.example.jp",
         {{{BookField::kName, u8"差出人"},
           {BookField::kSender, u8"1"},
           {BookField::kMail, u8"me@example.jp"}}},
         u8"差出人を設定して下さい。"},
        {u8"smtp.example.jp",
         {{{BookField::kName, u8"差出人"},
           {BookField::kSender, u8"1"},
           {BookField::kPrint, u8"1"},
           {BookField::kMail, u8"me＠example.jp"}}},
         u8"差出人のメールアドレスを入力して下さい。"},
        {u8"smtp.example.jp",
         {{{BookField::kName, u8"差出人"},
           {BookField::kSender, u8"1"},
           {BookField::kPrint, u8"1"},
           {BookField::kMail, u8"me@example.jp"}},
          {{BookField::kName, u8"青木"}, {BookField::kMail, u8"a@example.jp"}}},
         u8"送信するメールがありません。"},
        {u8"smtp.example.jp",
         {{{BookField::kName, u8"差出人"},
           {BookField::kSender, u8"1"},
           {BookField::kPrint, u8"1"},
           {BookField::kMail, u8"me@example.jp"}},
          {{BookField::kName, u8"青木"},
           {BookField::kPrint, u8"1"},
           {BookField::kMail, u8"a@example.jp"}}},
         nullptr},
    };
    for (const auto& c : cases) {
        WriteBook(c.book);
        global_->SetMailHost(SJ(c.host));
        // The host is stored before the window opens, so that the new window starts with it.
        ASSERT_EQ(global_->WriteSettings(), 0);
        TfrmMain& w = Open();
        int composed = 0;
        TfrmMain::Peers peers;
        peers.mailComposer = [&](TfrmMain&, const std::string& name, const std::string& address,
                                 CMyRec& recipients) {
            ++composed;
            EXPECT_EQ(U8(name), Utf8(u8"差出人"));
            EXPECT_EQ(address, "me@example.jp");
            // The sender is marked too, but just 青木 counts as a recipient.
            EXPECT_EQ(recipients.Count(), 1);
        };
        w.SetPeers(peers);
        // The recorder outlives the rounds; without this the last case would still see the box of
        // an earlier one and fail.
        messages_.recorder.Clear();
        w.mnuNetSend->trigger();
        if (c.message) {
            EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(c.message));
            EXPECT_EQ(composed, 0);
        } else {
            EXPECT_TRUE(messages_.recorder.boxes.empty());
            EXPECT_EQ(composed, 1);
        }
        // The window has to be gone before the next round writes its own book to the same file.
        window_.reset();
    }
}

TEST_F(MailChecksTest, PrintingFromTheSendersTabAsksFirst) {
    TfrmMain& w = Open();
    std::vector<bool> runs;
    TfrmMain::Peers peers;
    peers.printMarked = [&](TfrmMain&, bool preview) { runs.push_back(preview); };
    w.SetPeers(peers);
    w.tcmd_Print->trigger();
    w.tag_Main->setCurrentIndex(w.tag_Main->count() - 1);
    // The No answer stops the preview, so it leaves no entry. What remains is the print from the
    // first tab (false) and the confirmed preview (true).
    messages_.recorder.Answer(MsgResult::No);
    w.tcmd_Preview->trigger();
    messages_.recorder.Answer(MsgResult::Yes);
    w.mnuPreview->trigger();
    EXPECT_THAT(runs, ElementsAre(false, true));
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"差出人を宛名として印刷します。よろしいですか？"));
}

TEST_F(MailChecksTest, MailLogsThatAreMissingAreReported) {
    TfrmMain& w = Open();
    std::vector<std::string> shown;
    TfrmMain::Peers peers;
    peers.showLog = [&](TfrmMain&, const std::string& path) { shown.push_back(path); };
    w.SetPeers(peers);
    w.mnuNetSendList->trigger();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"送信リストが見つかりません。"));
    w.mnuNetMailCheck->trigger();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"送信ログが見つかりません。"));
    std::filesystem::create_directories(UserFileUtf8("mail"));
    // With the file in place the same command passes its path to the peer and shows no further
    // message, so the list holds one path.
    WriteFileBytes(UserFileUtf8("mail/list.log"), "x");
    w.mnuNetMailCheck->trigger();
    EXPECT_THAT(shown, ElementsAre(UserFile("mail/list.log")));
}

TEST_F(MailChecksTest, ManualBackupNeedsTheBackupSetting) {
    TfrmMain& w = Open();
    std::vector<std::string> folders;
    TfrmMain::Peers peers;
    peers.runBackup = [&](TfrmMain&, const std::string& folder) { folders.push_back(folder); };
    w.SetPeers(peers);
    w.mnuFileBackBak->trigger();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"バックアップの設定をしてください。"));
    w.Global().SetHBackOn(1);
    // The folder need not exist, as the peer just records the name it is given.
    w.Global().SetHBackPath("/backup");
    w.mnuFileBackBak->trigger();
    EXPECT_THAT(folders, ElementsAre("/backup"));
    EXPECT_TRUE(std::filesystem::exists(UserFileUtf8("KivUser.ini")));  // state saved first
}

}  // namespace
