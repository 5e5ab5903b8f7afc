/*
 * Drives the search dialog against a small in-memory book and checks which row each search makes
 * current, what the caption says, and how many beeps and message boxes come of it. The fixture
 * fills a table, binds a view over it and hands view and grid to the dialog, which the tests then
 * work through its widgets. A row can carry three numbers: the record in the table, the row in the
 * view, and the grid row, which is the view row plus one for the header. They must not be mixed,
 * and the grid's row count has to be set again whenever the view's size changes.
 */
#include "CMyNewYearFields.h"
#include "TfrmSearch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <vector>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyRec.h"
#include "DialogTestEnv.h"
#include "ISearchHost.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

// Stands in for the main window's grid: `rows` data rows below the header, then the
// new-record row. It notes the record-set row (grid row - 1) of each row made current.
struct FakeGrid : ISearchHost {
    // Counts the header and the data rows but not the new-record row: 5 data rows give 6, so data
    // occupies grid rows 1 to 5 and a row number of 6 is already out of range.
    int GridRowCount() const override { return rows + 1; }
    // Grid row 2 is kept as 1, so the tests can compare directly with indexes into kContacts as
    // long as no filter is set.
    void SetGridRow(int gridRow) override {
        current = gridRow - 1;
        moves.push_back(current);
    }
    int rows = 0;
    // -1 means that no row has been made current yet.
    int current = -1;
    // Keeps the order of the moves too, so a test can tell one step from two, and an empty list
    // shows that the dialog never touched the grid.
    std::vector<int> moves;
};

// The texts are UTF-8 here and pass through SJ on their way into the table. Birthdays are given in
// the stored form yyyy/mm/dd.
struct Contact {
    const char8_t* name;
    const char8_t* prefecture;
    const char8_t* address;
    const char8_t* note;
    const char8_t* birthday;
};

// Rows in record order (no sort keys), so each record's row is its index here.
const Contact kContacts[] = {
    {u8"山田 太郎", u8"北海道", u8"札幌市中央区", u8"", u8"1970/04/01"},
    {u8"佐藤 花子", u8"東京都", u8"東京駅前ビル", u8"", u8"1989/01/08"},
    {u8"ABC商会", u8"大阪府", u8"大阪市北区", u8"東京支店あり", u8""},
    {u8"O'Brien", u8"神奈川県", u8"横浜市", u8"", u8""},
    {u8"abc", u8"東京都", u8"八王子市", u8"", u8""},
};

class SearchTest : public ::testing::Test {
  protected:
    // Widgets need a QApplication before the first of them is made. The members are already built
    // when this body runs, so global_ has its path before the folder is created.
    SearchTest() {
        EnsureApplication();
        std::filesystem::create_directories(home_.dir().File("prog"));
    }

    // A fatal failure inside Load makes googletest skip the test body, so no test runs on a
    // half-filled book.
    void SetUp() override { Load(db_, true); }

    // The address-book fields (or all but ＨＰ) with the contacts above.
    void Load(CMyDB& db, bool withAllFields) {
        CMyField fields;
        ASSERT_EQ(AddressBookFields(fields), 0);
        if (!withAllFields) {
            // The reduced list is built by copying the other fields over in their order, then
            // takes the place of the full one.
            CMyField fewer;
            for (int i = 0; i < fields.Count(); ++i) {
                if (fields.Get(i)->name != SJ(u8"ＨＰ")) fewer.Add(*fields.Get(i));
            }
            fields = fewer;
        }
        ASSERT_EQ(db.SetFields(fields), 0);
        for (const Contact& c : kContacts) {
            db.NewRecord();
            db.SetValueByName(SJ(u8"宛名区分"), "0");
            db.SetValueByName(SJ(u8"名前"), SJ(c.name));
            db.SetValueByName(SJ(u8"都道府県"), SJ(c.prefecture));
            db.SetValueByName(SJ(u8"住所１"), SJ(c.address));
            db.SetValueByName(SJ(u8"備考１"), SJ(c.note));
            db.SetValueByName(SJ(u8"生年月日"), SJ(c.birthday));
            ASSERT_EQ(db.WriteRecord(), 0);
        }
        // Comes after the records are written, because the row count below is taken from the view.
        // Calling Load again with another table moves rec_ over to that table.
        rec_.Bind(&db);
        ASSERT_EQ(rec_.SetFilter(""), 0);
        grid_.rows = rec_.Count();
    }

    // Sets all four inputs, so no choice is left over from an earlier search in the same dialog.
    void Choose(TfrmSearch& w, const char8_t* field, const char8_t* text, int kind,
                bool matchCase = false) {
        w.cbo_Name->setCurrentIndex(w.cbo_Name->findText(QU(field)));
        // findText gives -1 for a name the list doesn't hold. The assertion leaves only this
        // function, so the calling test still runs on after a failure.
        ASSERT_GE(w.cbo_Name->currentIndex(), 0);
        TypeInto(w.txt_Data, QU(text));
        w.cbo_Kind->setCurrentIndex(kind);
        w.chk_icmp->setChecked(matchCase);
    }
    static QString Caption(const TfrmSearch& w) { return w.windowTitle(); }
    static void Down(TfrmSearch& w) { QTest::mouseClick(w.cmd_DownFind, Qt::LeftButton); }
    static void Up(TfrmSearch& w) { QTest::mouseClick(w.cmd_UpFind, Qt::LeftButton); }

    // Must stay ahead of global_, which takes its path from it: members are built in the order of
    // declaration and destroyed in reverse.
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    CMyGlobal global_{home_.dir().File("prog/")};
    CMyDB db_;
    CMyRec rec_;
    FakeGrid grid_;
};

TEST_F(SearchTest, OpensWithAllFieldsAndContainsAndTheFieldList) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    EXPECT_EQ(Caption(w), QU(u8"検索"));
    // The 20 fields of every book, then 連名１ … 差出人名, which a book gains when first used,
    // then the New Year record of the coming New Year.
    ASSERT_EQ(w.cbo_Name->count(), 34);
    // The entry's text ends in a year, so the expected text is put together from CurrentYear() and
    // the test holds in whatever year it runs. The whole list is 1 entry for all fields, 20
    // fields, 9 from 連名１ to 差出人名 and 4 for the New Year: 34.
    EXPECT_EQ(w.cbo_Name->itemText(31),
              QU(u8"受取") + QString::number(CMyNewYearFields::CurrentYear()));
    EXPECT_EQ(w.cbo_Name->currentText(), QU(u8"（全項目）"));
    EXPECT_EQ(w.cbo_Name->itemText(1), QU(u8"名前"));
    EXPECT_EQ(w.cbo_Name->itemText(20), QU(u8"登録日"));
    EXPECT_EQ(w.cbo_Name->itemText(21), QU(u8"連名１"));
    EXPECT_EQ(w.cbo_Name->itemText(29), QU(u8"差出人名"));
    ASSERT_EQ(w.cbo_Kind->count(), 4);
    EXPECT_EQ(w.cbo_Kind->currentText(), QU(u8"一致する文字がある"));
    EXPECT_FALSE(w.chk_icmp->isChecked());
    EXPECT_EQ(w.cmd_UpFind->text(), QU(u8"上へ検索(&U)"));
    EXPECT_EQ(w.cmd_DownFind->text(), QU(u8"下へ検索(&D)"));
    EXPECT_EQ(w.cmd_Close->text(), QU(u8"閉じる(&C)"));
    // Counts the 20 ordinary fields alone, without the entry for all fields, the 連名 group and the
    // New Year entries.
    EXPECT_EQ(AddressBookSearchFields().size(), 20u);
}

TEST_F(SearchTest, DownStepsThroughMatchesThenReportsNoneThenStartsOver) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"都道府県", u8"東京", TfrmSearch::kContains);
    Down(w);
    Down(w);
    // Only 都道府県 is searched, so record 2 is passed over although its note holds 東京.
    EXPECT_EQ(grid_.moves, (std::vector<int>{1, 4}));
    EXPECT_EQ(Caption(w), QU(u8"検索"));
    EXPECT_EQ(messages_.recorder.beeps, 0);

    Down(w);  // past the last match
    EXPECT_EQ(messages_.recorder.beeps, 1);
    EXPECT_EQ(Caption(w), QU(u8"検索(検索対象なし)"));
    // The view loses its position while the grid still shows row 4, so after a failed search the
    // two no longer agree.
    EXPECT_EQ(rec_.Position(), -1);
    EXPECT_EQ(grid_.current, 4) << "a failed search leaves the grid where it was";

    Down(w);  // no row is current: from the first row again
    EXPECT_EQ(grid_.current, 1);
    EXPECT_EQ(Caption(w), QU(u8"検索"));
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

TEST_F(SearchTest, UpStartsFromTheLastRowAndStepsBackwards) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"都道府県", u8"東京", TfrmSearch::kContains);
    // With no row current, an upward search begins at the end, so it meets row 4 before row 1.
    Up(w);
    Up(w);
    EXPECT_EQ(grid_.moves, (std::vector<int>{4, 1}));
    Up(w);
    EXPECT_EQ(Caption(w), QU(u8"検索(検索対象なし)"));
    EXPECT_EQ(messages_.recorder.beeps, 1);
}

TEST_F(SearchTest, AnyChangeOrShowingAgainRestartsTheSearch) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"都道府県", u8"東京都", TfrmSearch::kContains);
    Down(w);
    Down(w);
    ASSERT_EQ(grid_.current, 4);

    // Same text, another kind: from the first row, not onwards from row 4.
    w.cbo_Kind->setCurrentIndex(TfrmSearch::kExact);
    // Changed() is 1 from a change of input until the next search, which then starts from the
    // beginning and sets it back to 0.
    EXPECT_EQ(w.Changed(), 1);
    Down(w);
    EXPECT_EQ(grid_.current, 1);
    EXPECT_EQ(w.Changed(), 0);

    // Row 1 is current here. Going on from it would reach row 4, so finding row 1 again shows that
    // the case option restarts the search as well.
    w.chk_icmp->setChecked(true);
    Down(w);
    EXPECT_EQ(grid_.current, 1);

    Down(w);
    ASSERT_EQ(grid_.current, 4);
    // Closing only hides the dialog, and the same object is shown again. Going on from row 4 would
    // find nothing, so row 1 afterwards proves a fresh start.
    w.cmd_Close->click();
    EXPECT_FALSE(w.isVisible());
    w.ShowSearch();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Caption(w), QU(u8"検索"));
    Down(w);
    EXPECT_EQ(grid_.current, 1);
}

TEST_F(SearchTest, AllFieldsNamesTheFirstMatchingFieldInTheCaption) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"（全項目）", u8"東京", TfrmSearch::kContains);
    Down(w);  // 都道府県 東京都 and 住所１ 東京駅前ビル: the field list names 都道府県 first
    EXPECT_EQ(grid_.current, 1);
    EXPECT_EQ(Caption(w), QU(u8"検索(該当項目(都道府県)）"));
    Down(w);  // only 備考１ holds it
    EXPECT_EQ(grid_.current, 2);
    EXPECT_EQ(Caption(w), QU(u8"検索(該当項目(備考１)）"));

    // A single field never names one.
    Choose(w, u8"備考１", u8"東京", TfrmSearch::kContains);
    // Row 2 is already current, so finding it once more also shows that the new choice of field
    // started from the top.
    Down(w);
    EXPECT_EQ(grid_.current, 2);
    EXPECT_EQ(Caption(w), QU(u8"検索"));
}

// A book that holds the 連名 fields is searched in them and in 差出人名 too, and the caption
// names the one that matched.
TEST_F(SearchTest, AllFieldsReachesTheJointNamesAndTheSender) {
    // Asking for the one field adds the whole group: 連名３ and 差出人名 are set below without being
    // asked for.
    ASSERT_EQ(EnsureBookField(db_, BookField::kJoint1), 0);
    // ReadRecord comes first so that WriteRecord replaces that record instead of adding another.
    // The assertions leave only the lambda, not the test.
    auto set = [&](int record, const char8_t* field, const char8_t* value) {
        ASSERT_EQ(db_.ReadRecord(record), 0);
        ASSERT_EQ(db_.SetValueByName(SJ(field), SJ(value)), 0);
        ASSERT_EQ(db_.WriteRecord(), 0);
    };
    set(3, u8"連名３", u8"健太");
    set(4, u8"差出人名", u8"鈴木　健");
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"（全項目）", u8"健", TfrmSearch::kContains);
    Down(w);
    EXPECT_EQ(grid_.current, 3);
    EXPECT_EQ(Caption(w), QU(u8"検索(該当項目(連名３)）"));
    Down(w);
    EXPECT_EQ(grid_.current, 4);
    EXPECT_EQ(Caption(w), QU(u8"検索(該当項目(差出人名)）"));
}

TEST_F(SearchTest, KindsAndTheCaseOption) {
    // Rows 2 (ABC商会) and 4 (abc) tell the kinds apart. Ignoring case, "abc" as a beginning stops
    // at row 2, while an exact match passes it and finds row 4. 商 is found nowhere as an ending,
    // because that name ends in 会. The quote is searched for as an ordinary character.
    const struct {
        const char8_t* text;
        int kind;
        bool matchCase;
        int row;  // -1: nothing found
    } cases[] = {
        {u8"ABC", TfrmSearch::kExact, false, 4},
        {u8"ABC", TfrmSearch::kExact, true, -1},  // differs from "abc" only in case
        {u8"abc", TfrmSearch::kExact, true, 4},
        {u8"abc", TfrmSearch::kStartsWith, false, 2},
        {u8"ABC", TfrmSearch::kStartsWith, true, 2},
        {u8"abc", TfrmSearch::kStartsWith, true, 4},
        {u8"商会", TfrmSearch::kEndsWith, false, 2},
        {u8"商", TfrmSearch::kEndsWith, false, -1},
        {u8"bc", TfrmSearch::kContains, false, 2},
        {u8"BC", TfrmSearch::kContains, true, 2},
        {u8"bc", TfrmSearch::kContains, true, 4},
        {u8"O'Brien", TfrmSearch::kExact, false, 3},
        {u8"'", TfrmSearch::kContains, false, 3},
    };
    // One dialog serves all the cases. Each differs from the one before in text, kind or case
    // option, and that change makes its search start from the first row.
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(SJ(c.text)) + " kind " + std::to_string(c.kind) +
                     (c.matchCase ? " case" : ""));
        // A failed search leaves the grid alone, so without this reset a case that expects -1
        // would see the row of the case before it.
        grid_.current = -1;
        Choose(w, u8"名前", c.text, c.kind, c.matchCase);
        Down(w);
        EXPECT_EQ(grid_.current, c.row);
        EXPECT_EQ(Caption(w), c.row < 0 ? QU(u8"検索(検索対象なし)") : QU(u8"検索"));
    }
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

TEST_F(SearchTest, BirthdayTakesAnEraDate) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    // Heisei 1 is 1989, so this has to match the stored 1989/01/08 of record 1 even though the
    // search is for an exact match.
    Choose(w, u8"生年月日", u8"H1/01/08", TfrmSearch::kExact);
    Down(w);
    EXPECT_EQ(grid_.current, 1);
}

TEST_F(SearchTest, SearchesOnlyTheViewAndSkipsRecordsDeletedSinceTheLastRefresh) {
    ASSERT_EQ(rec_.SetFilter(SJ(u8"都道府県='東京都'")), 0);  // records 1 and 4
    grid_.rows = rec_.Count();
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"（全項目）", u8"abc", TfrmSearch::kContains);
    Down(w);
    EXPECT_EQ(grid_.current, 1) << "row 1 of the view, not record 2 (ABC商会) of the book";
    EXPECT_EQ(rec_.CurrentRecord(), 4);
    EXPECT_EQ(Caption(w), QU(u8"検索(該当項目(名前)）"));
    EXPECT_EQ(rec_.Count(), 2) << "the view stays as it was";

    // The view isn't refreshed after this and still has a row for record 4, which the search must
    // pass over by itself.
    ASSERT_EQ(db_.DeleteRecord(4), 1);
    grid_.moves.clear();
    // The shorter text restarts the search and would have matched the deleted record's name, abc,
    // so an empty result can only come from skipping it.
    w.txt_Data->setText(QU(u8"ab"));
    Down(w);
    EXPECT_TRUE(grid_.moves.empty());
    EXPECT_EQ(Caption(w), QU(u8"検索(検索対象なし)"));
}

TEST_F(SearchTest, MissingInputOnlyBeeps) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    // Nothing has been typed yet. Such a press doesn't count as a search: the caption stays plain
    // and Changed() stays 1.
    Down(w);
    Up(w);
    EXPECT_EQ(messages_.recorder.beeps, 2);
    EXPECT_TRUE(messages_.recorder.boxes.empty());
    EXPECT_TRUE(grid_.moves.empty());
    EXPECT_EQ(Caption(w), QU(u8"検索"));
    EXPECT_EQ(w.Changed(), 1);
}

TEST_F(SearchTest, AFieldTheBookLacksIsReportedAndAllFieldsFailsToCompile) {
    CMyDB fewer;
    Load(fewer, false);
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    // The dialog offers ＨＰ even though this book lacks it, so the lack shows only when the search
    // is started.
    Choose(w, u8"ＨＰ", u8"x", TfrmSearch::kContains);
    Down(w);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"『ＨＰ』は検索できません。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    // A single missing field is told by the box alone, with no beep and the plain caption. The
    // search over all fields below gives box, beep and changed caption together.
    EXPECT_EQ(messages_.recorder.beeps, 0);
    EXPECT_EQ(Caption(w), QU(u8"検索"));

    // This search covers ＨＰ too, so its condition can't be built on this book. Missing 連名 fields
    // do no such harm: the other tests search all fields in books without them.
    Choose(w, u8"（全項目）", u8"東京", TfrmSearch::kContains);
    Down(w);
    ASSERT_EQ(messages_.recorder.boxes.size(), 2u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"検索条件の作成に失敗しました。"));
    EXPECT_EQ(messages_.recorder.beeps, 1);
    EXPECT_EQ(Caption(w), QU(u8"検索(検索対象なし)"));
    EXPECT_TRUE(grid_.moves.empty());
}

TEST_F(SearchTest, AMatchBeyondTheGridsRowsLeavesTheGridAlone) {
    // The grid was refreshed before row 4 came into the view: its grid row is the new-record
    // row now.
    grid_.rows = 4;
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"都道府県", u8"東京都", TfrmSearch::kExact);
    Down(w);
    Down(w);
    // With 4 data rows the grid counts 5 rows, 0 to 4. The match at view row 4 would need grid row
    // 5, so only the move to row 1 is made, while the view itself goes on to 4.
    EXPECT_EQ(grid_.moves, (std::vector<int>{1}));
    EXPECT_EQ(rec_.Position(), 4);
    EXPECT_EQ(Caption(w), QU(u8"検索"));
}

TEST_F(SearchTest, EnterInTheFieldsMovesOnWithoutSearching) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    // QApplication::focusWidget() is null unless one of the application's windows is active, so
    // the focus checks have to wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.txt_Data);
    TypeInto(w.txt_Data, QU(u8"東京"));
    QTest::keyClick(w.txt_Data, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.cbo_Kind);
    // Key_Enter is the key on the number pad and Key_Return the main one; either has to move the
    // focus on.
    QTest::keyClick(w.cbo_Kind, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), w.chk_icmp);
    EXPECT_TRUE(grid_.moves.empty());
    EXPECT_EQ(messages_.recorder.beeps, 0);
    EXPECT_EQ(w.txt_Data->text(), QU(u8"東京"));

    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// 𠮷 typed into the search finds the contact whose name holds its 外字 code, and not one whose
// bytes only happen to hold the code's two bytes across two characters (一 with trail F0, @).
TEST_F(SearchTest, TheMappedCharacterOfA外字FindsItsCode) {
    ASSERT_TRUE(Gaiji().Load(home_.dir().File("gaiji.tbl")));
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    // '@' is byte 0x40, so the first name is 88 F0 40 and holds F0 40 from its second byte, where
    // no character begins. The two names become records 5 and 6.
    for (const std::string& name : {std::string("\x88\xF0@"), "\xF0\x40" + SJ(u8"田 一郎")}) {
        db_.NewRecord();
        db_.SetValueByName(SJ(u8"宛名区分"), "0");
        db_.SetValueByName(SJ(u8"名前"), name);
        ASSERT_EQ(db_.WriteRecord(), 0);
    }
    // The view was built before these two records were written, so it and the grid's row count are
    // brought up to date.
    ASSERT_EQ(rec_.SetFilter(""), 0);
    grid_.rows = rec_.Count();
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    Choose(w, u8"名前", u8"𠮷", TfrmSearch::kContains);
    Down(w);
    Down(w);
    // The table behind Gaiji() is shared by the whole process, so it is emptied before the checks
    // to keep the code from later tests.
    Gaiji().Clear();
    EXPECT_EQ(grid_.moves, (std::vector<int>{6}));
    EXPECT_EQ(messages_.recorder.beeps, 1);
    EXPECT_TRUE(messages_.recorder.boxes.empty()) << messages_.recorder.LastTextUtf8();
}

TEST_F(SearchTest, TextShiftJisCannotCarryIsRefusedAndTheLimitIsInBytes) {
    TfrmSearch w(rec_, global_, grid_);
    w.ShowSearch();
    TypeInto(w.txt_Data, QU(u8"東京"));
    CommitInput(w.txt_Data, QU(u8"😀"));
    Settle();
    EXPECT_EQ(w.txt_Data->text(), QU(u8"東京"));
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"Shift-JISで表せない文字（U+1F600）は入力できません。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));

    // 50 bytes: 25 full-width characters, the 26th is refused; 50 half-width ones fit.
    TypeInto(w.txt_Data, QString(26, QChar(0x3042)));
    EXPECT_EQ(w.txt_Data->text(), QString(25, QChar(0x3042)));
    TypeInto(w.txt_Data, QString(51, QLatin1Char('a')));
    EXPECT_EQ(w.txt_Data->text(), QString(50, QLatin1Char('a')));
    Settle();
    // Text that is too long is cut without a message: the one box is still that of the refused
    // character.
    EXPECT_EQ(messages_.recorder.boxes.size(), 1u);
}

}  // namespace
