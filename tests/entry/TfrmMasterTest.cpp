// The category editor offscreen: adding, inserting, renaming through the contacts, moving,
// deleting, the questions, and the list file written when it closes.
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

#include "CMyTabRows.h"

#include "EntryFormFixture.h"
#include "FileSystem.h"
#include "TfrmMaster.h"

namespace {

// Shared by all the tests below: it owns one TfrmMaster, opened on a list file of the test user.
// M() dereferences that pointer, so OpenMaster has to run before M(), Enter, Select or Rows.
class MasterTest : public EntryFormFixture {
  protected:
    // The recorder is cleared only after the window is active, so Texts() and the beep count start
    // from the test's own first action.
    TfrmMaster& OpenMaster(const char* file = "kiv_ms01.nms") {
        master_ = std::make_unique<TfrmMaster>(W().Table(), UserFile(file), SJ(u8"大分類"),
                                               SJ(u8"大分類"), &W());
        master_->show();
        QApplication::setActiveWindow(master_.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(master_.get()));
        messages_.recorder.Clear();
        return *master_;
    }
    TfrmMaster& M() { return *master_; }
    // Clears the box before typing, because after a double click it already holds the old name:
    // typing 関東 over 東京 must give 関東, not a mix of both. Whether this adds or renames depends on
    // the mode the editor is in.
    void Enter(const char8_t* name) {
        M().txt_Data->setFocus();
        M().txt_Data->clear();
        TypeText(M().txt_Data, QString::fromUtf8(reinterpret_cast<const char*>(name)));
        M().cmd_InputClick();
    }
    void Select(int row) { M().lst_List->setCurrentRow(row); }
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (const std::string& s : M().Items()) out.push_back(U8(s));
        return out;
    }
    // Raw bytes of the list file, to be compared with SJ() text and its \r\n, whereas Rows() is
    // compared with UTF-8.
    std::string File(const char* name = "kiv_ms01.nms") {
        return ReadFileBytes(UserFileUtf8(name));
    }
    void TearDown() override {
        // The editor was built on W() and its table, so it goes before the base class takes the
        // form down.
        master_.reset();
        EntryFormFixture::TearDown();
    }
    std::unique_ptr<TfrmMaster> master_;
};

TEST_F(MasterTest, MissingListStartsEmptyAndOneNameWritesOneLine) {
    WriteBook({});
    Open();
    // Removed after Open() and before the editor is built, so it is the editor that meets the
    // missing file.
    std::filesystem::remove(UserFileUtf8("kiv_ms01.nms"));
    OpenMaster();
    EXPECT_EQ(M().lst_List->count(), 0);
    EXPECT_EQ(M().windowTitle().toStdString(), Utf8(u8"大分類の編集"));
    M().cmd_InputClick();  // nothing typed
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"項目名を入力して下さい。")});
    EXPECT_TRUE(M().txt_Data->hasFocus());
    Enter(u8"友人");
    EXPECT_TRUE(M().txt_Data->text().isEmpty());
    M().cmd_Close->click();
    EXPECT_FALSE(M().isVisible());
    EXPECT_EQ(File(), SJ(u8"友人\r\n"));
}

TEST_F(MasterTest, InsertBeforeTheSelectedRowAndRefuseDuplicates) {
    OpenForm({});
    OpenMaster();
    // Row 1 is 大阪, so the new name takes index 1 and pushes 大阪 to 2.
    Select(1);
    Enter(u8"関東");
    EXPECT_EQ(Rows(), (std::vector<std::string>{Utf8(u8"東京"), Utf8(u8"関東"), Utf8(u8"大阪"),
                                                Utf8(u8"名古屋")}));
    // Selecting the row that already bears the name doesn't excuse the duplicate while adding; the
    // count stays at 4.
    Select(0);
    Enter(u8"東京");
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"既に登録されている項目名です。")});
    EXPECT_EQ(M().lst_List->count(), 4);
}

TEST_F(MasterTest, RenameChangesTheContactsThatCarryTheName) {
    OpenForm({{{BookField::kName, u8"青木"}, {BookField::kMajor, u8"東京"}},
              {{BookField::kName, u8"伊藤"}, {BookField::kMajor, u8"東京支社"}},
              {{BookField::kName, u8"上田"}, {BookField::kMajor, u8"大阪"}}});
    OpenMaster();
    M().lst_ListDblClick(0);
    EXPECT_EQ(M().lbl_Kind->text().toStdString(), Utf8(u8"更　新"));
    EXPECT_EQ(M().txt_Data->text().toStdString(), Utf8(u8"東京"));
    M().cmd_InputClick();  // its own unchanged name: accepted, contacts untouched
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Stored(0, u8"大分類"), Utf8(u8"東京"));

    M().lst_ListDblClick(0);
    Enter(u8"大阪");  // the name of another row
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"既に登録されている項目名です。")});
    // No new double click is needed: the refused duplicate left the editor in rename mode, so this
    // still renames row 0.
    Enter(u8"関東");
    EXPECT_EQ(Stored(0, u8"大分類"), Utf8(u8"関東"));
    EXPECT_EQ(Stored(1, u8"大分類"), Utf8(u8"東京支社"));
    EXPECT_EQ(Stored(2, u8"大分類"), Utf8(u8"大阪"));
    EXPECT_EQ(Rows()[0], Utf8(u8"関東"));
    EXPECT_EQ(M().lbl_Kind->text().toStdString(), Utf8(u8"新　規"));
    // Neither the unchanged name nor the refused one is recorded; 東京 to 関東 is the single rename.
    ASSERT_EQ(M().GetRenames().size(), 1u);

    // After a double click, 新規 returns to adding: the next name renames nothing.
    M().lst_ListDblClick(1);
    M().cmd_NewClick();
    Enter(u8"九州");
    // The name is appended at the end and row 1 keeps 大阪, so neither the rename nor an insert
    // position survives cmd_NewClick.
    EXPECT_EQ(Rows().back(), Utf8(u8"九州"));
    EXPECT_EQ(Rows()[1], Utf8(u8"大阪"));
    EXPECT_EQ(Stored(2, u8"大分類"), Utf8(u8"大阪"));
}

TEST_F(MasterTest, MovesBeepAtTheEndsAndTabsFollowTheNewOrder) {
    OpenForm({});
    OpenMaster();
    M().cmd_UpClick(0);  // no row selected
    Select(0);
    M().cmd_UpClick(0);
    Select(2);
    M().cmd_UpClick(1);
    // One beep for each refused move: up with no row selected, up from row 0, down from row 2, the
    // last. Argument 0 moves up and 1 moves down.
    EXPECT_EQ(messages_.recorder.beeps, 3);
    EXPECT_FALSE(M().ListChanged);
    M().cmd_UpClick(0);  // 名古屋 up
    // The selection follows the moved name from row 2 to row 1, so repeated clicks keep moving the
    // same one.
    EXPECT_EQ(M().lst_List->currentRow(), 1);
    M().close();
    EXPECT_EQ(File(), SJ(u8"東京\r\n名古屋\r\n大阪\r\n"));
    W().BuildTabs();
    // Three names plus two other tabs. One of those comes before the names, so list row 1 is tab
    // 2.
    ASSERT_EQ(W().tag_Main->count(), 5);
    EXPECT_EQ(W().tag_Main->tabText(2).toStdString(), Utf8(u8"名古屋"));
}

// A name holding a code this installation's 外字 table lacks (shown 〓) is moved and renamed
// with its code intact, in the list file and in the contacts.
TEST_F(MasterTest, ACodeWithoutA外字EntryIsKeptThroughMovesAndRenames) {
    OpenForm({{{BookField::kName, u8"青木"}}});
    // The two raw bytes are one double-byte code, joined to the Shift-JIS for 組.
    const std::string team = "\xF0\x41" + SJ(u8"組");
    WriteFileBytes(UserFileUtf8("kiv_ms01.nms"), SJ(u8"東京\r\n") + team + "\r\n");
    // Writes the same bytes straight into record 0, so the rename has a contact to change.
    ASSERT_EQ(W().Table().ReadRecord(0), 0);
    ASSERT_EQ(W().Table().SetValueByName(SJ(u8"大分類"), team), 0);
    ASSERT_EQ(W().Table().WriteRecord(), 0);
    OpenMaster();
    Select(1);
    M().cmd_UpClick(0);
    M().lst_ListDblClick(0);
    EXPECT_EQ(M().txt_Data->text().toStdString(), Utf8(u8"〓組"));
    // Moves the cursor to the end without selecting, so 二 is appended. Enter() would clear the box
    // and with it the 〓 that stands for the code.
    M().txt_Data->end(false);
    TypeText(M().txt_Data, QString::fromUtf8(Utf8(u8"二").c_str()));
    M().cmd_InputClick();
    EXPECT_TRUE(Texts().empty());
    const char* stored = W().Table().GetValueByName(SJ(u8"大分類"), 0);
    // The null check matters because a std::string can't be built from a null pointer.
    EXPECT_EQ(std::string(stored ? stored : ""), team + SJ(u8"二"));
    M().close();
    EXPECT_EQ(File(), team + SJ(u8"二\r\n東京\r\n"));
}

TEST_F(MasterTest, DeleteAsksAndLeavesTheContactsAlone) {
    OpenForm({{{BookField::kName, u8"青木"}, {BookField::kMajor, u8"大阪"}}});
    OpenMaster();
    Select(1);
    M().cmd_DelClick();  // No by default
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"削除します。よろしいですか？")});
    EXPECT_EQ(M().lst_List->count(), 3);
    // The answer is queued before the click, since the question is asked and answered inside
    // cmd_DelClick.
    messages_.recorder.Answer(MsgResult::Yes);
    M().cmd_DelClick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{Utf8(u8"東京"), Utf8(u8"名古屋")}));
    M().close();
    EXPECT_EQ(Stored(0, u8"大分類"), Utf8(u8"大阪"));
    // The entry form then shows the contact's category box empty.
    F().ReloadCategories();
    Show(0);
    // Index -1 means nothing is selected: 大阪 is still in the contact but no longer among the
    // choices.
    EXPECT_EQ(F().cbo_Div1->currentIndex(), -1);
}

TEST_F(MasterTest, UnsavedTextAsksBeforeClosingAndAFailedWriteKeepsTheFile) {
    OpenForm({});
    OpenMaster();
    M().txt_Data->setFocus();
    TypeText(M().txt_Data, QStringLiteral("x"));
    M().close();
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"データの更新があります。破棄しますか？")});
    // With no answer queued the question counts as No, so the close is refused and the text stays.
    EXPECT_TRUE(M().isVisible());

    // Replaces the stray x and registers the name, which leaves the box empty; the next close then
    // goes on to saving instead of asking again.
    Enter(u8"北陸");
    messages_.recorder.Clear();
    {
        ScopedFaultyFileSystem faulty;
        // Only the rename step fails, so the old list must survive whole, without 北陸.
        faulty.fs.failRename = true;
        M().close();
    }
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"データの保存に失敗しました。")});
    EXPECT_EQ(File(), SJ(u8"東京\r\n大阪\r\n名古屋\r\n"));
}

TEST_F(MasterTest, ProgramEndingWhileTheEditorIsOpenStillWritesTheChangedList) {
    OpenForm({{{BookField::kName, u8"青木"}, {BookField::kMajor, u8"東京"}}});
    // Queued before Edit(), which blocks in its own modal loop; the timer fires inside that loop,
    // where the editor is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TfrmMaster*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->lst_ListDblClick(0);
        editor->txt_Data->setText(QString::fromUtf8("関東"));
        editor->cmd_InputClick();
        // Ends the loops without closing the editor, so the list has to be written on the way out
        // of Edit().
        QCoreApplication::exit(0);  // as a quit signal ends the program's loops
    });
    TfrmMaster::Edit(W().Global(), W().Table(), 1, &W(), {});
    EXPECT_EQ(Stored(0, u8"大分類"), Utf8(u8"関東"));
    EXPECT_EQ(File(), SJ(u8"関東\r\n大阪\r\n名古屋\r\n"));
}

TEST_F(MasterTest, RenameFromTheEntryFormKeepsTheContactsCategory) {
    OpenForm({{{BookField::kName, u8"青木"}, {BookField::kMajor, u8"東京"}}});
    // Stands in for the modal editor when cmd_DbClick opens it. The returned renames let the form
    // follow the new name.
    F().GetHooks().editCategories = [this](int) {
        OpenMaster();
        M().lst_ListDblClick(0);
        Enter(u8"関東");
        M().close();
        F().ReloadCategories();
        return M().GetRenames();
    };
    Show(0);
    F().cmd_DbClick(1);
    EXPECT_EQ(Shown(F().cbo_Div1), Utf8(u8"関東"));
    // The rename came from the editor, not from typing in the form, so it must not count as an
    // unsaved edit.
    EXPECT_FALSE(F().Modified());
    F().cmd_InputClick();
    // Saving the form afterwards must not put the old 東京 back.
    EXPECT_EQ(Stored(0, u8"大分類"), Utf8(u8"関東"));
}

}  // namespace
