// The main window's list: start-up and shutdown, tabs, kana index, extraction, sorting, zoom.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <limits>
#include "CMyGaiji.h"
#include "CMyTabRows.h"

#include "FileSystem.h"
#include "MainWindowFixture.h"
#include "Sjis.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

// Opens the main window on a prepared user folder and checks what its list shows, what it stores
// when closed and how it starts again. Tests write the book, the category names or the settings
// first, then call Open, work the controls and compare the grid, the condition texts and the
// files. A restart is played by closing or resetting window_ and opening again, and stored
// settings are read back through a separate CMyGlobal. The derived fixtures for tabs, extraction
// and sorting add contacts picked so that each expected result differs from its neighbours.
class MainListTest : public MainWindowFixture {};

TEST_F(MainListTest, FirstStartOfANewUserShowsAnEmptyListAndWritesNoBook) {
    TfrmMain& w = Open();
    EXPECT_EQ(w.windowTitle().toStdString(), "Norvela");
    EXPECT_EQ(w.GridRowCount(), 1);  // the new-record row alone
    EXPECT_EQ(U8(w.CellText(1, 0)), "*");
    EXPECT_EQ(U8(w.CellText(1, 1)), Utf8(u8"(新規)"));
    EXPECT_EQ(Status(0), Utf8(u8"表示数：0"));
    EXPECT_EQ(w.griMain->model()->headerData(0, Qt::Horizontal).toString().toStdString(),
              Utf8(u8"印刷有無"));
    EXPECT_EQ(w.griMain->horizontalHeader()->sectionSize(0), 25);
    EXPECT_EQ(w.griMain->horizontalHeader()->sectionSize(1), 105);
    EXPECT_EQ(U8(w.SortText()), Utf8(u8"カナ, 名前"));
    EXPECT_TRUE(w.mnuSortKana->isChecked());
    EXPECT_EQ(w.cbo_SelName->currentText().toStdString(), Utf8(u8"（全項目）"));
    EXPECT_EQ(w.cbo_SelKind->currentText().toStdString(), Utf8(u8"一致する文字がある"));
    EXPECT_EQ(w.cbo_SelElse->currentText().toStdString(), Utf8(u8"男"));
    w.close();
    // Nothing was entered, so closing must not leave an empty book file behind.
    EXPECT_FALSE(std::filesystem::exists(UserFileUtf8("kiv.ndb")));
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

// A first start showed an empty grid and nothing about how to begin.
TEST_F(MainListTest, AnEmptyBookSaysHowToBeginUntilItHoldsAContact) {
    TfrmMain& empty = Open();
    ASSERT_NE(empty.lbl_Empty, nullptr);
    EXPECT_FALSE(empty.lbl_Empty->isHidden());
    EXPECT_THAT(empty.lbl_Empty->text().toStdString(),
                ::testing::HasSubstr(Utf8(u8"「新規登録」")));
    EXPECT_THAT(empty.lbl_Empty->text().toStdString(), ::testing::HasSubstr("vCard"));
    // The change goes through the book and not through a window command; the hint has to follow
    // the book all the same.
    empty.Book().ChangeTable([](CMyDB& t) {
        t.NewRecord();
        t.SetValueByName(SJ(u8"名前"), SJ(u8"青木"));
        t.SetValueByName(SJ(u8"宛名区分"), "0");
        return t.WriteRecord();
    });
    EXPECT_TRUE(empty.lbl_Empty->isHidden());
    // Destroys the first window before its file is written anew. The reference empty is dead from
    // here on.
    window_.reset();

    // A book with contacts, all of them outside the tab shown: no hint.
    WriteBook({{{BookField::kName, u8"差出人"}, {BookField::kSender, u8"1"}}});
    TfrmMain& senders = Open();
    EXPECT_TRUE(senders.lbl_Empty->isHidden());
    // The hint depends on the records in the whole book, not on the rows shown: the one sender hid
    // it although the open tab lists no senders, and clearing the book brings it back.
    senders.Book().ChangeTable([](CMyDB& t) { return t.ClearRecords(); });
    EXPECT_FALSE(senders.lbl_Empty->isHidden());
}

TEST_F(MainListTest, TitleNamesTheUserUnlessItIsTheMainUser) {
    const struct {
        const char8_t* user;
        const char8_t* title;
    } cases[] = {{u8"メインユーザー", u8"Norvela"}, {u8"山田", u8"Norvela（山田）"}};
    for (const auto& c : cases) {
        // The name is written in Shift_JIS and before Open, because the title is made when the
        // window starts. メインユーザー gives the bare program name; 山田 is put in full-width brackets
        // after it.
        WriteFileBytes(U8(global_->Path().DataFile("kiv.ini")),
                       "[USER]\r\nNAME=" + SJ(c.user) + "\r\n");
        TfrmMain& w = Open();
        EXPECT_EQ(w.windowTitle().toStdString(), Utf8(c.title));
        window_.reset();
    }
}

// A window rectangle edited into KivUser.ini stays on the screen (TOP=2147483647 overflowed).
TEST_F(MainListTest, StoredWindowRectangleIsKeptOnTheScreen) {
    TfrmMain& w = Open();
    // The virtual geometry spans all screens, so a window on a second monitor would count as
    // visible too.
    const QRect area = QGuiApplication::primaryScreen()->virtualGeometry();
    const int big = std::numeric_limits<int>::max();
    const int small = std::numeric_limits<int>::min();
    // Covers both ends of int, where adding a size to a position would overflow, as well as zero
    // and negative sizes. A size of 0 must still come out at least 100 wide.
    for (const auto& r : std::vector<std::array<int, 4>>{
             {0, big, 500, 400}, {big, big, big, big}, {small, small, 0, 0}, {-50, 10, 300, -7}}) {
        w.SetFormBounds(r[0], r[1], r[2], r[3]);
        EXPECT_TRUE(area.contains(w.geometry()))
            << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
        EXPECT_GE(w.geometry().width(), 100);
    }
}

TEST_F(MainListTest, ClosingSavesTheBookEvenWhenEveryRecordWasDeleted) {
    WriteBook({{{BookField::kName, u8"青木"}, {BookField::kKana, u8"ｱｵｷ"}}});
    TfrmMain& w = Open();
    ASSERT_EQ(w.Rec().Count(), 1);
    w.Rec().GoTo(0);
    // After this the book holds no records, like that of a new user, but here the close has to
    // write it: otherwise 青木 would be back at the next start. The field list is kept.
    w.Rec().Delete();
    w.close();
    CMyDB db;
    ASSERT_EQ(db.Load(UserFile("kiv.ndb")), 0);
    EXPECT_EQ(db.RecordCount(), 0);
    EXPECT_EQ(db.FieldCount(), 24);
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

// The program lends its book to the main window: the window lists that book and opens it from
// the user's file, and a replacement of the book after the window is gone reaches no window.
TEST_F(MainListTest, TheWindowIsAViewOfALentBookThatOutlivesIt) {
    WriteBook({{{BookField::kName, u8"青木"}}, {{BookField::kName, u8"井上"}}});
    // The order of declaration sets the lifetimes: the settings outlive the book, and the book
    // outlives the window in the inner block.
    CMyGlobal global(Program());
    CMyAddressBook book(global);
    {
        TfrmMain w(book);
        EXPECT_EQ(&w.Book(), &book);
        EXPECT_EQ(&w.Global(), &global);
        // The book was not loaded before the window was built, so the two records show that the
        // window's constructor reads the user's file.
        EXPECT_EQ(book.Rec().Count(), 2);
        EXPECT_EQ(w.GridRowCount(), 3);  // and the new-record row
        book.ClearRecords();
        EXPECT_EQ(w.GridRowCount(), 1);
    }
    // By now the window is destroyed. If the book still held a callback into it, replacing the
    // fields would call a dead object.
    book.SetStandardFields();
    EXPECT_EQ(book.RecordCount(), 0);
}

TEST_F(MainListTest, AFailedSaveAtExitIsReportedAndTheOldBookStays) {
    WriteBook({{{BookField::kName, u8"青木"}}});
    const std::string before = ReadFileBytes(UserFileUtf8("kiv.ndb"));
    TfrmMain& w = Open();
    w.Rec().GoTo(0);
    w.Rec().Delete();  // a change, so that the close has something to save
    // Installed after the book is loaded and changed, so that it is the save at exit that runs out
    // of its write budget. The file must still equal the bytes read before the window opened.
    ScopedFaultyFileSystem faulty;
    faulty.fs.writeBudget = 10;
    w.close();
    EXPECT_EQ(messages_.recorder.TextsUtf8().at(0), Utf8(u8"保存に失敗しました。"));
    EXPECT_EQ(messages_.recorder.boxes.at(0).caption, SJ(u8"注意"));
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv.ndb")), before);
}

TEST_F(MainListTest, AnUnreadableBookIsKeptAsideBeforeAnythingIsSavedOverIt) {
    WriteFileBytes(UserFileUtf8("kiv.ndb"), "this is no address book");
    TfrmMain& w = Open();
    // The window goes on with an empty standard book of 24 fields, while the unreadable bytes are
    // kept in kiv_ndb.err and the one message names that file.
    EXPECT_EQ(w.Table().FieldCount(), 24);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_NE(messages_.recorder.LastTextUtf8().find("kiv_ndb.err"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.err")), "this is no address book");
}

// A damaged length field ended the load with success: the contacts after it vanished without a
// word, and the save at exit made that final.
TEST_F(MainListTest, ADamagedBookOpensWhatIsBeforeTheDamageAndKeepsTheOriginal) {
    WriteBook({{{BookField::kName, u8"青木"}},
               {{BookField::kName, u8"井上"}},
               {{BookField::kName, u8"上田"}}});
    // A copy already there lets the test see whether opening a damaged book replaces it.
    WriteFileBytes(UserFileUtf8("kiv_ndb.bak"), "last month's copy");
    std::string damaged = ReadFileBytes(UserFileUtf8("kiv.ndb"));
    CMyDB whole;
    ASSERT_EQ(whole.Load(UserFile("kiv.ndb")), 0);
    // The offset at which the third record begins. Before it come 4 + 116 * 24 + 8 = 2796 bytes,
    // then for each of two records a length of 4 bytes, the data and one NUL: 2806 plus both
    // record lengths. The message below must name this same number.
    const size_t third = 4 + 116 * 24 + 8 + 2 * 4 + whole.RecordLength(0) + whole.RecordLength(1) +
                         2;  // each record: length, bytes, one NUL
    damaged.replace(third, 4, "\x00\x00\x01\x00");
    WriteFileBytes(UserFileUtf8("kiv.ndb"), damaged);

    TfrmMain& w = Open();
    // The order is left open, since these contacts have no readings to sort by.
    EXPECT_THAT(Names(), UnorderedElementsAre(Utf8(u8"青木"), Utf8(u8"井上")));
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"住所録（kiv.ndb）は ") + std::to_string(third) +
                  Utf8(u8" バイト目から先が壊れていました。その前の 2 件の宛名を読み込みました。"
                       u8"元のファイルは kiv_ndb.err として残しました。"));
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.err")), damaged);
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.bak")), "last month's copy")
        << "a damaged book is no monthly copy";
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv.ndb")), damaged) << "nothing written before exit";

    w.close();  // the user was told: the recovered contacts are the book now
    CMyDB back;
    ASSERT_EQ(back.Load(UserFile("kiv.ndb")), 0);
    EXPECT_EQ(back.RecordCount(), 2);
}

// The fixture's clock stands in June 2024. kiv_ndb.bak receives the book as the first lasting
// start of a month finds it, and in the next month the older copy moves on to kiv_ndb.bk1. The
// file is read into may before any window opens, as a close may rewrite it.
TEST_F(MainListTest, MonthlyCopiesAreMadeOncePerMonth) {
    WriteBook({{{BookField::kName, u8"五月"}}});
    const std::string may = ReadFileBytes(UserFileUtf8("kiv.ndb"));
    // June: a first start closed before its list was painted gives the copies up, and the
    // next start makes them.
    Open().close();
    EXPECT_FALSE(std::filesystem::exists(UserFileUtf8("kiv_ndb.bak")));
    {
        TfrmMain& w = Open();
        w.Book().FinishMonthlyCopies();  // as a start that lasts: the copies become whole
        w.close();
    }
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.bak")), may);

    WriteBook({{{BookField::kName, u8"六月"}}});
    Open().close();                                                   // June again: no copy
    // Read after the close, because this is the state the July start will find and copy.
    const std::string june = ReadFileBytes(UserFileUtf8("kiv.ndb"));  // as saved at exit
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.bak")), may);
    EXPECT_FALSE(std::filesystem::exists(UserFileUtf8("kiv_ndb.bk1")));

    // The clock moves on before Open. The July start then shifts the May book from bak to bk1 and
    // puts the June book in bak.
    SetFixedClock(2024, 7, 1);
    {
        TfrmMain& w = Open();
        w.Book().FinishMonthlyCopies();
        w.close();
    }
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.bak")), june);
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv_ndb.bk1")), may);
}

class TabsTest : public MainListTest {
  protected:
    // 佐藤 has no major category and so appears under the tab of all recipients alone; 差出 太郎 is a
    // sender and belongs to the last tab. With two categories the tabs are numbered 0 to 3.
    void SetUp() override {
        MainListTest::SetUp();
        WriteLines("kiv_ms01.nms", {u8"友人", u8"仕事"});
        WriteBook({
            {{BookField::kName, u8"青木"},
             {BookField::kKana, u8"ｱｵｷ"},
             {BookField::kMajor, u8"友人"}},
            {{BookField::kName, u8"加藤"},
             {BookField::kKana, u8"ｶﾄｳ"},
             {BookField::kMajor, u8"仕事"}},
            {{BookField::kName, u8"佐藤"}, {BookField::kKana, u8"ｻﾄｳ"}},
            {{BookField::kName, u8"差出 太郎"},
             {BookField::kKana, u8"ｻｼﾀﾞｼ"},
             {BookField::kSender, u8"1"}},
        });
    }
    std::vector<std::string> Tabs() {
        std::vector<std::string> out;
        for (int i = 0; i < W().tag_Main->count(); ++i) {
            out.push_back(W().tag_Main->tabText(i).toStdString());
        }
        return out;
    }
};

TEST_F(TabsTest, TabsComeFromTheMajorCategoriesAndSelectTheirRecords) {
    TfrmMain& w = Open();
    EXPECT_THAT(Tabs(), ElementsAre(Utf8(u8"[宛先（全て）]"), Utf8(u8"友人"), Utf8(u8"仕事"),
                                    Utf8(u8"[差出人]")));
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"青木"), Utf8(u8"加藤"), Utf8(u8"佐藤")));
    w.tag_Main->setCurrentIndex(2);
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"加藤")));
    EXPECT_EQ(Status(0), Utf8(u8"表示数：1"));
    w.tag_Main->setCurrentIndex(3);
    EXPECT_TRUE(w.SenderTabSelected());
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"差出 太郎")));
    // The condition for printing follows the tab: 宛名区分 is '1' for senders and '0' for recipients,
    // and a category tab adds its 大分類. The trailing space is part of the text.
    EXPECT_EQ(U8(w.PrintCondition()), Utf8(u8"印字区分='1' and 宛名区分='1' "));
}

TEST_F(TabsTest, ManyTabsWrapIntoRowsWithTheSelectedRowNextToTheList) {
    // Fourteen wide captions cannot fit on one line of a 600-pixel window. The events are
    // processed after the resize so that the tab rows are laid out before they are measured.
    std::vector<const char8_t*> many(14, u8"取引先（東京）");
    WriteLines("kiv_ms01.nms", many);
    TfrmMain& w = Open();
    w.resize(600, 500);
    QCoreApplication::processEvents();
    ASSERT_GT(w.tag_Main->RowCount(), 1);
    // The lowest edge of all tabs, which is the edge of the row touching the list. It is computed
    // anew at each call because a selection rearranges the rows.
    auto bottom = [&w] {
        int b = 0;
        for (int i = 0; i < w.tag_Main->count(); ++i)
            b = std::max(b, w.tag_Main->tabRect(i).bottom());
        return b;
    };
    EXPECT_EQ(w.tag_Main->tabRect(0).bottom(), bottom());
    const int last = w.tag_Main->count() - 1;
    // Makes sure the last tab starts out in another row; if it were already at the bottom, the
    // click would prove nothing.
    ASSERT_LT(w.tag_Main->tabRect(last).bottom(), bottom());
    QTest::mouseClick(w.tag_Main, Qt::LeftButton, {}, w.tag_Main->tabRect(last).center());
    EXPECT_TRUE(w.SenderTabSelected());
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"差出 太郎")));
    EXPECT_EQ(w.tag_Main->tabRect(last).bottom(), bottom());
    EXPECT_LT(w.tag_Main->tabRect(0).bottom(), bottom());
}

TEST_F(TabsTest, WithoutCategoriesOnlyTheTwoFixedTabsRemain) {
    std::filesystem::remove(UserFileUtf8("kiv_ms01.nms"));
    Open();
    EXPECT_THAT(Tabs(), ElementsAre(Utf8(u8"[宛先（全て）]"), Utf8(u8"[差出人]")));
}

TEST_F(TabsTest, ACategoryWithAQuoteOrAnAmpersandWorksAsATab) {
    WriteLines("kiv_ms01.nms", {u8"R&D's"});
    WriteBook({{{BookField::kName, u8"青木"}, {BookField::kMajor, u8"R&D's"}},
               {{BookField::kName, u8"加藤"}}});
    TfrmMain& w = Open();
    // Qt reads a single ampersand in a caption as the mark of a shortcut letter, so the tab text
    // has to hold two. The value used for the selection keeps one.
    EXPECT_EQ(w.tag_Main->tabText(1).toStdString(), "R&&D's");  // shown as "R&D's"
    w.tag_Main->setCurrentIndex(1);
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"青木")));
    // The quote inside the value is doubled; a single one would end the text after R&D and break
    // the condition.
    EXPECT_EQ(U8(w.PrintCondition()), Utf8(u8"印字区分='1' and 宛名区分='0' and 大分類='R&D''s' "));
}

TEST_F(TabsTest, ChangingTabsClearsTheExtraction) {
    TfrmMain& w = Open();
    // Button 0 lists the ｱ row and so sets an extraction text. Without that check first, the empty
    // text after the tab change would say nothing.
    w.cmd_Kana[0]->click();
    EXPECT_FALSE(w.ExtractionText().empty());
    w.tag_Main->setCurrentIndex(1);
    EXPECT_TRUE(w.ExtractionText().empty());
    EXPECT_EQ(w.ExtractionCount(), 0);
}

TEST_F(MainListTest, EachKanaButtonListsItsRowOfReadings) {
    // Half-width readings write the voiced mark as a character of its own, so ｶﾞﾄｳ still begins
    // with ｶ and ﾊﾟｸ with ﾊ. Each contact is named after the kana under test to make a wrong row
    // easy to spot.
    WriteBook({
        {{BookField::kName, u8"ア"}, {BookField::kKana, u8"ｱｵｷ"}},
        {{BookField::kName, u8"ァ"}, {BookField::kKana, u8"ｧｲ"}},
        {{BookField::kName, u8"カ"}, {BookField::kKana, u8"ｶﾞﾄｳ"}},
        {{BookField::kName, u8"サ"}, {BookField::kKana, u8"ｿﾉ"}},
        {{BookField::kName, u8"タ"}, {BookField::kKana, u8"ﾀﾅｶ"}},
        {{BookField::kName, u8"ナ"}, {BookField::kKana, u8"ﾉﾉﾑﾗ"}},
        {{BookField::kName, u8"ハ"}, {BookField::kKana, u8"ﾊﾟｸ"}},
        {{BookField::kName, u8"マ"}, {BookField::kKana, u8"ﾓﾘ"}},
        {{BookField::kName, u8"ヤ"}, {BookField::kKana, u8"ﾖｼﾀﾞ"}},
        {{BookField::kName, u8"ラ"}, {BookField::kKana, u8"ﾛｯｶｸ"}},
        {{BookField::kName, u8"ワ"}, {BookField::kKana, u8"ﾜﾀﾞ"}},
        {{BookField::kName, u8"ヲ"}, {BookField::kKana, u8"ｦｶﾞﾜ"}},
        {{BookField::kName, u8"ン"}, {BookField::kKana, u8"ﾝ"}},
        {{BookField::kName, u8"ンゴ"}, {BookField::kKana, u8"ﾝｺﾞ"}},
    });
    TfrmMain& w = Open();
    const struct {
        int button;
        std::vector<std::string> names;
    } cases[] = {
        {1, {Utf8(u8"ア"), Utf8(u8"ァ")}},
        {2, {Utf8(u8"カ")}},
        {3, {Utf8(u8"サ")}},
        {4, {Utf8(u8"タ")}},
        {5, {Utf8(u8"ナ")}},
        {6, {Utf8(u8"ハ")}},
        {7, {Utf8(u8"マ")}},
        {8, {Utf8(u8"ヤ")}},
        {9, {Utf8(u8"ラ")}},
        {10, {Utf8(u8"ワ"), Utf8(u8"ヲ"), Utf8(u8"ン")}},  // ﾝｺﾞ lies above the bound ﾝ
    };
    for (const auto& c : cases) {
        // The table counts the buttons from 1, the array from 0.
        w.cmd_Kana[c.button - 1]->click();
        EXPECT_THAT(Names(), ::testing::UnorderedElementsAreArray(c.names)) << c.button;
    }
    // The upper bound is the single character ﾝ. A reading equal to it passes, while ﾝｺﾞ is longer
    // and compares greater, so it is listed by no button and returns with cmd_KanaAll among the
    // 14.
    EXPECT_EQ(U8(w.ExtractionText()), Utf8(u8" and カナ>='ﾜ' and カナ<='ﾝ'"));
    w.cmd_KanaAll->click();
    EXPECT_EQ(w.Rec().Count(), 14);
    EXPECT_TRUE(w.ExtractionText().empty());
}

class ExtractionTest : public MainListTest {
  protected:
    // 山 stands in a different field each time: the name of 山田, the address 青山 of 川口 and the note
    // 山歩きの会 of 森. The other three contacts do not hold it. The two O'Brien entries differ just in
    // their ending, which separates an exact match from a partial one.
    void SetUp() override {
        MainListTest::SetUp();
        WriteLines("kiv_ms02.nms", {u8"近所", u8"同僚"});
        WriteBook({
            {{BookField::kName, u8"山田 太郎"},
             {BookField::kKana, u8"ﾔﾏﾀﾞ"},
             {BookField::kSex, u8"男"}},
            {{BookField::kName, u8"O'Brien"},
             {BookField::kKana, u8"ｵﾌﾞﾗｲｴﾝ"},
             {BookField::kSex, u8"男"}},
            {{BookField::kName, u8"O'Brien Jr."},
             {BookField::kKana, u8"ｵﾌﾞﾗｲｴﾝ"},
             {BookField::kMinor, u8"近所"}},
            {{BookField::kName, u8"川口 花子"},
             {BookField::kAddress1, u8"青山１－２"},
             {BookField::kSex, u8"女"}},
            {{BookField::kName, u8"森 一郎"},
             {BookField::kNote2, u8"山歩きの会"},
             {BookField::kMinor, u8"同僚"}},
            {{BookField::kName, u8"林 次郎"}, {BookField::kMail, u8"Hayashi@example.jp"}},
        });
    }
    // Fills in the extraction controls as a user would and runs them. The field comes first
    // because choosing it decides which input is shown; this helper fills the text box and so
    // suits fields that take typed text. With add the new condition narrows the current list,
    // otherwise it starts afresh.
    void Extract(const char8_t* field, const char8_t* text, int kind, bool add = false,
                 bool icmp = false) {
        W().cbo_SelName->setCurrentText(QString::fromUtf8(reinterpret_cast<const char*>(field)));
        W().txt_SelText->setText(QString::fromUtf8(reinterpret_cast<const char*>(text)));
        W().cbo_SelKind->setCurrentIndex(kind);
        W().chk_SelAdd->setChecked(add);
        W().chk_icmp->setChecked(icmp);
        W().cmd_SelRun->click();
    }
};

TEST_F(ExtractionTest, AllFieldsWithAKanjiListsEveryRecordHoldingIt) {
    Open();
    Extract(u8"（全項目）", u8"山", 3);
    EXPECT_THAT(Names(),
                UnorderedElementsAre(Utf8(u8"山田 太郎"), Utf8(u8"川口 花子"), Utf8(u8"森 一郎")));
    // An extraction over all fields does not count as a step that further ones could be added to.
    EXPECT_EQ(W().ExtractionCount(), 0);
    // The model counts data rows from 0, so this is the name cell of grid row 1, expected in dark
    // blue after the extraction.
    EXPECT_EQ(W().griMain->model()
                  ->data(W().griMain->model()->index(0, 1), Qt::ForegroundRole)
                  .value<QColor>(),
              QColor(0, 0, 128));
}

// Once a book holds the 連名 fields, "（全項目）" looks in them and in 差出人名 as well.
TEST_F(ExtractionTest, AllFieldsReachesTheJointNamesOfABookThatHoldsThem) {
    CMyDB db;
    Fill(db, {});
    // One call for kJoint1 is enough: the loop below asserts that kJoint2 and its honorific can be
    // set as well.
    ASSERT_EQ(EnsureBookField(db, BookField::kJoint1), 0);
    Contact withFields[] = {
        {{BookField::kName, u8"山田 太郎"},
         {BookField::kJoint2, u8"花子"},
         {BookField::kJoint2Honorific, u8"様"}},
        {{BookField::kName, u8"林 次郎"}, {BookField::kSenderName, u8"鈴木 一郎"}},
        {{BookField::kName, u8"森 一郎"}},
    };
    for (const Contact& c : withFields) {
        // The records are written by hand here, so the sender and print fields are filled
        // explicitly; 宛名区分 has to be "0" for a contact to appear among the recipients.
        db.NewRecord();
        db.SetValueByName(FieldName(BookField::kSender), "0");
        db.SetValueByName(FieldName(BookField::kPrint), "0");
        for (const auto& [field, value] : c)
            ASSERT_EQ(db.SetValueByName(FieldName(field), SJ(value)), 0);
        ASSERT_EQ(db.WriteRecord(), 0);
    }
    ASSERT_EQ(db.Save(UserFile("kiv.ndb")), 0);
    Open();
    Extract(u8"（全項目）", u8"花子", 3);
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"山田 太郎")));
    Extract(u8"（全項目）", u8"鈴木", 3);
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"林 次郎")));
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

// A book from before 連名 goes through the every-field extraction and a refused 連名 one and
// leaves the window as the same bytes: nothing adds the fields but a 連名 typed.
TEST_F(ExtractionTest, ABookWithoutJointNamesLeavesTheWindowAsItCame) {
    const std::string before = ReadFileBytes(UserFileUtf8("kiv.ndb"));
    Open();
    Extract(u8"（全項目）", u8"山", 3);
    EXPECT_EQ(Names().size(), 3u);
    // The book has no such field, so the extraction is refused. Adding the field in order to
    // search it would change the file that is compared at the end.
    Extract(u8"連名１", u8"花子", 0);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"『連名１』は検索できません。"));
    W().close();
    EXPECT_EQ(ReadFileBytes(UserFileUtf8("kiv.ndb")), before);
}

// 𠮷 typed into the extraction lists the contact whose name holds its 外字 code, and not one whose
// bytes only happen to hold the code's two bytes across two characters.
TEST_F(ExtractionTest, TheMappedCharacterOfA外字FindsItsCode) {
    const std::string table = home_.dir().File("gaiji.tbl");
    ASSERT_TRUE(Gaiji().Load(table));
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    CMyDB db;
    Fill(db, {{{BookField::kName, u8"山田 太郎"}}});
    // The first name is the bytes 88 F0 40: one two-byte character, 88 F0, followed by @. F0 40
    // occurs in it at byte 1, across two characters, and must not match. The second name really
    // begins with the code F0 40.
    for (const std::string& name : {std::string("\x88\xF0@"), "\xF0\x40" + SJ(u8"田 一郎")}) {
        db.NewRecord();
        db.SetValueByName(SJ(u8"宛名区分"), "0");
        ASSERT_EQ(db.SetValueByName(SJ(u8"名前"), name), 0);
        ASSERT_EQ(db.WriteRecord(), 0);
    }
    ASSERT_EQ(db.Save(UserFile("kiv.ndb")), 0);
    Open();
    Extract(u8"名前", u8"𠮷", 3);
    const std::vector<std::string> contains = Names();
    Extract(u8"名前", u8"𠮷田 一郎", 0);
    const std::vector<std::string> exact = Names();
    // The table is shared with the window, so both results are taken before it is emptied, and it
    // is emptied before the checks so that later tests do not inherit the mapping.
    Gaiji().Clear();
    const std::string yoshida = U8("\xF0\x40" + SJ(u8"田 一郎"));  // the cells' bytes
    EXPECT_THAT(contains, ElementsAre(yoshida));
    EXPECT_THAT(exact, ElementsAre(yoshida));
    EXPECT_TRUE(messages_.recorder.boxes.empty()) << messages_.recorder.LastTextUtf8();
}

TEST_F(ExtractionTest, ANameWithAnApostropheMatchesExactly) {
    Open();
    Extract(u8"名前", u8"O'Brien", 0);
    EXPECT_THAT(Names(), ElementsAre("O'Brien"));
    // The apostrophe is doubled inside the quoted text. With kind 0 the whole field has to be
    // equal, so O'Brien Jr. is left out.
    EXPECT_EQ(U8(W().ExtractionText()), Utf8(u8" and 名前= 'O''Brien'"));
}

TEST_F(ExtractionTest, KindsAndCaseOption) {
    Open();
    const struct {
        const char8_t* field;
        const char8_t* text;
        int kind;
        bool icmp;
        std::vector<std::string> names;
    } cases[] = {
        {u8"名前", u8"O'", 1, false, {"O'Brien", "O'Brien Jr."}},
        {u8"名前", u8"Jr.", 2, false, {"O'Brien Jr."}},
        {u8"メール", u8"hayashi", 3, false, {Utf8(u8"林 次郎")}},
        {u8"メール", u8"hayashi", 3, true, {}},
        {u8"メール", u8"Hayashi", 3, true, {Utf8(u8"林 次郎")}},
    };
    for (const auto& c : cases) {
        Extract(c.field, c.text, c.kind, false, c.icmp);
        EXPECT_THAT(Names(), ::testing::UnorderedElementsAreArray(c.names)) << U8(SJ(c.text));
    }
}

TEST_F(ExtractionTest, ListFieldsOfferTheirChoices) {
    TfrmMain& w = Open();
    w.cbo_SelName->setCurrentText(QString::fromUtf8(reinterpret_cast<const char*>(u8"小分類")));
    EXPECT_FALSE(w.cbo_SelDiv2->isHidden());
    EXPECT_TRUE(w.txt_SelText->isHidden());
    // The two choices come from kiv_ms02.nms, written in SetUp: index 0 is 近所 and index 1 is 同僚.
    EXPECT_EQ(w.cbo_SelDiv2->count(), 2);
    // Nothing is chosen in the list yet; the message asks for a choice, where a text field would
    // ask for typing.
    w.cmd_SelRun->click();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"抽出内容を選択して下さい。"));
    w.cbo_SelDiv2->setCurrentIndex(1);
    w.cbo_SelKind->setCurrentIndex(0);
    w.cmd_SelRun->click();
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"森 一郎")));

    w.cbo_SelName->setCurrentText(QString::fromUtf8(reinterpret_cast<const char*>(u8"性別")));
    EXPECT_FALSE(w.cbo_SelElse->isHidden());
    // Index 1 is 女. The kind stays at 0, an exact match, from the step before.
    w.cbo_SelElse->setCurrentIndex(1);
    w.cmd_SelRun->click();
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"川口 花子")));
}

TEST_F(ExtractionTest, RefusalsLeaveTheViewAsItWas) {
    TfrmMain& w = Open();
    Extract(u8"名前", u8"", 3);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"抽出内容を入力して下さい。"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    EXPECT_EQ(w.Rec().Count(), 6);

    // The first extraction counts as a step too. O and ｵ both leave the two O'Brien entries, and
    // Jr narrows them to one, which makes three steps.
    Extract(u8"名前", u8"O", 1);
    Extract(u8"カナ", u8"ｵ", 1, true);
    Extract(u8"名前", u8"Jr", 3, true);
    EXPECT_EQ(w.ExtractionCount(), 3);
    EXPECT_THAT(Names(), ElementsAre("O'Brien Jr."));
    messages_.recorder.Clear();
    // This text would match the contact still listed, so it is the limit that refuses it. The
    // count stays at 3.
    Extract(u8"名前", u8"B", 3, true);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(),
              Utf8(u8"追加抽出は３回までです。クリアして抽出して下さい。"));
    EXPECT_EQ(w.ExtractionCount(), 3);

    w.cmd_SelAll->click();
    EXPECT_EQ(w.ExtractionCount(), 0);
    // Refused even though no step is in force after cmd_SelAll: all fields and adding do not go
    // together at all.
    Extract(u8"（全項目）", u8"山", 3, true);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"全項目での追加抽出は出来ません。"));
    EXPECT_EQ(w.Rec().Count(), 6);

    // With content typed and adding switched off, the kind is the one thing left unset, so this
    // message is the one that must appear.
    w.cbo_SelKind->setCurrentIndex(-1);
    w.cbo_SelName->setCurrentText(QStringLiteral("ZZ"));  // not an entry: stays as it was
    w.txt_SelText->setText(QStringLiteral("x"));
    w.chk_SelAdd->setChecked(false);
    w.cmd_SelRun->click();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"種類を選択して下さい。"));
}

TEST_F(ExtractionTest, TextThatShiftJisCannotCarryIsRefusedWhenTyped) {
    TfrmMain& w = Open();
    w.txt_SelText->setFocus();
    QTest::keyClicks(w.txt_SelText, QStringLiteral("ab"));
    // The event is built by hand so that the character arrives whole in one key press; in UTF-16
    // it takes two units.
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
    QApplication::sendEvent(w.txt_SelText, &emoji);
    EXPECT_EQ(w.txt_SelText->text().toStdString(), "ab");
    QCoreApplication::processEvents();  // the refusal is told once the edit is undone
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_NE(messages_.recorder.LastTextUtf8().find("U+1F600"), std::string::npos);
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
}

TEST_F(ExtractionTest, EnterInTheExtractionFieldsMovesToTheNextShownControl) {
    TfrmMain& w = Open();
    // The extraction controls lie on the second page, and Qt gives focus only to a visible control
    // in an active window; without both steps the hasFocus checks would fail.
    w.PageControl1->setCurrentIndex(1);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cbo_SelName->setFocus();
    QTest::keyClick(w.cbo_SelName, Qt::Key_Return);
    EXPECT_TRUE(w.txt_SelText->hasFocus());
    QTest::keyClicks(w.txt_SelText, QStringLiteral("a"));
    QTest::keyClick(w.txt_SelText, Qt::Key_Enter);
    EXPECT_TRUE(w.cbo_SelKind->hasFocus());  // the hidden lists are passed over
    EXPECT_EQ(w.txt_SelText->text(), QStringLiteral("a"));
    EXPECT_TRUE(w.ExtractionText().empty());  // Enter runs nothing
}

// 27 kanji fitted a limit of 30 characters and then failed as "条件作成に失敗しました(-14)".
TEST_F(ExtractionTest, TheExtractionTextIsLimitedTo30BytesSoLongKanjiTextsStillExtract) {
    TfrmMain& w = Open();
    w.txt_SelText->setFocus();
    const QString kanji = QString::fromUtf8(reinterpret_cast<const char*>(u8"山"));
    for (int i = 0; i < 27; ++i) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, kanji);
        QApplication::sendEvent(w.txt_SelText, &key);
    }
    // A kanji takes two bytes in Shift_JIS, so 15 of them fill the 30 bytes and the other 12 are
    // dropped. Even the one-byte letter typed next finds no room.
    EXPECT_EQ(w.txt_SelText->text(), kanji.repeated(15));
    QTest::keyClicks(w.txt_SelText, QStringLiteral("a"));
    EXPECT_EQ(w.txt_SelText->text(), kanji.repeated(15));
    w.cbo_SelKind->setCurrentIndex(3);
    w.cmd_SelRun->click();
    EXPECT_TRUE(messages_.recorder.boxes.empty()) << messages_.recorder.LastTextUtf8();
    EXPECT_FALSE(w.ExtractionText().empty());
    // No contact holds fifteen 山 in a row. An empty list without a message shows that the
    // condition was built and run.
    EXPECT_EQ(w.Rec().Count(), 0);
}

TEST_F(MainListTest, AConditionThatCannotBeBuiltIsReportedAndTheGridStays) {
    // A book from elsewhere without the field メール.
    CMyDB db;
    CMyField fields;
    fields.Add(MakeFieldDef(SJ(u8"宛名区分"), 1));
    fields.Add(MakeFieldDef(SJ(u8"印字区分"), 1));
    fields.Add(MakeFieldDef(SJ(u8"名前"), 30));
    fields.Add(MakeFieldDef(SJ(u8"カナ"), 30));
    // Just four fields are defined, yet the selection box still offers メール, so the failure comes
    // when the condition is built and not when the field is chosen.
    ASSERT_EQ(db.SetFields(fields), 0);
    db.NewRecord();
    db.SetValueByName(SJ(u8"宛名区分"), "0");
    db.SetValueByName(SJ(u8"名前"), SJ(u8"青木"));
    db.WriteRecord();
    ASSERT_EQ(db.Save(UserFile("kiv.ndb")), 0);
    TfrmMain& w = Open();
    ASSERT_EQ(w.Rec().Count(), 1);
    w.cbo_SelName->setCurrentText(QString::fromUtf8(reinterpret_cast<const char*>(u8"メール")));
    w.txt_SelText->setText(QStringLiteral("a"));
    w.cmd_SelRun->click();
    ASSERT_FALSE(messages_.recorder.boxes.empty());
    // Searching backwards from position 0 tests for a prefix; the number after the minus sign is
    // left open.
    EXPECT_EQ(messages_.recorder.LastTextUtf8().rfind(Utf8(u8"条件作成に失敗しました(-"), 0), 0u)
        << messages_.recorder.LastTextUtf8();
    EXPECT_THAT(Names(), ElementsAre(Utf8(u8"青木")));
    // Column 5 of the default layout is 住所１. A column whose field the book lacks shows an empty
    // cell.
    EXPECT_EQ(U8(w.CellText(1, 5)), "");  // 住所１ is not in this book
}

class SortTest : public MainListTest {
  protected:
    // Each key gives another order: readings ｱ, ｶ, ｻ give C, B, A; names give A, B, C; phone
    // numbers 1, 2, 3 give C, A, B.
    void SetUp() override {
        MainListTest::SetUp();
        WriteBook({
            {{BookField::kName, u8"B"}, {BookField::kKana, u8"ｶ"}, {BookField::kPhone, u8"3"}},
            {{BookField::kName, u8"C"}, {BookField::kKana, u8"ｱ"}, {BookField::kPhone, u8"1"}},
            {{BookField::kName, u8"A"}, {BookField::kKana, u8"ｻ"}, {BookField::kPhone, u8"2"}},
        });
    }
};

TEST_F(SortTest, SortMenuChecksOneItemAndSortsByItsKeys) {
    TfrmMain& w = Open();
    EXPECT_THAT(Names(), ElementsAre("C", "B", "A"));  // カナ, 名前
    EXPECT_FALSE(w.mnuSortNo->isVisible());
    w.mnuSortName->trigger();
    EXPECT_THAT(Names(), ElementsAre("A", "B", "C"));
    EXPECT_TRUE(w.mnuSortName->isChecked());
    EXPECT_FALSE(w.mnuSortKana->isChecked());
    w.mnuSortTel->trigger();
    EXPECT_THAT(Names(), ElementsAre("C", "A", "B"));
    EXPECT_EQ(U8(w.SortText()), Utf8(u8"電話番号"));
    w.mnuSortYubin->trigger();
    // None of these contacts has a postal code, so the keys are checked by their text and not by
    // the order of the rows.
    EXPECT_EQ(U8(w.SortText()), Utf8(u8"郵便番号,カナ"));
}

TEST_F(SortTest, ColumnSortFromThePopupMenu) {
    TfrmMain& w = Open();
    // Over the name column.
    w.griMainMouseMove(CellCenter(1, 1));
    w.PopupMenu1Popup();
    EXPECT_TRUE(w.mnus_SortUp->isEnabled());
    EXPECT_EQ(w.mnus_SortUp->text().toStdString(), Utf8(u8"名前を並び替え(昇順)"));
    EXPECT_EQ(w.mnus_SortDown->text().toStdString(), Utf8(u8"名前を並び替え(降順)"));
    w.mnus_SortDown->trigger();
    EXPECT_THAT(Names(), ElementsAre("C", "B", "A"));
    // By name downwards the rows stand as they did at the start, sorted by reading. It is this
    // text that shows the new sort is in force.
    EXPECT_EQ(U8(w.SortText()), Utf8(u8"名前 D"));
    for (QAction* a : {w.mnuSortKana, w.mnuSortName}) EXPECT_FALSE(a->isChecked());
    w.mnus_SortUp->trigger();
    EXPECT_THAT(Names(), ElementsAre("A", "B", "C"));

    // Over the mark column both items are disabled.
    w.griMainMouseMove(CellCenter(1, 0));
    w.PopupMenu1Popup();
    EXPECT_FALSE(w.mnus_SortUp->isEnabled());
    EXPECT_FALSE(w.mnus_SortDown->isEnabled());
}

TEST_F(MainListTest, ZoomScalesTheLayoutAndReturnsWidthsWithinAPixel) {
    TfrmMain& w = Open();
    QHeaderView* header = w.griMain->horizontalHeader();
    std::vector<int> before;
    for (int c = 0; c < header->count(); ++c) before.push_back(header->sectionSize(c));

    w.cbo_Ritu->setCurrentText(QStringLiteral("150%"));
    EXPECT_EQ(w.Global().Ritu(), 150);
    // The widths are cut to whole pixels: 105 * 150 / 100 is 157.5 and becomes 157.
    EXPECT_EQ(header->sectionSize(1), 157);
    EXPECT_EQ(w.griMain->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_EQ(w.PageControl1->width(), 1117);
    EXPECT_EQ(w.cmd_Kana[9]->geometry().left(), 444);
    EXPECT_EQ(w.cmd_Kana[9]->width(), 49);
    EXPECT_EQ(w.cmd_KanaAll->geometry().left(), 516);
    EXPECT_EQ(w.griMain->font().pixelSize(), 18);
    EXPECT_EQ(w.griMain->horizontalHeader()->font().pixelSize(), 18);
    EXPECT_EQ(w.tag_Main->font().pixelSize(), 18);

    w.cbo_Ritu->setCurrentText(QStringLiteral("100%"));
    for (int c = 0; c < header->count(); ++c) {
        // Cutting twice can lose a pixel: 157 * 100 / 150 is 104, not 105. One pixel is therefore
        // allowed for.
        EXPECT_LE(std::abs(header->sectionSize(c) - before[static_cast<size_t>(c)]), 1) << c;
    }
    w.cmd_RituUp->click();
    EXPECT_EQ(w.cbo_Ritu->currentText().toStdString(), "110%");
    w.cmd_RituDown->click();
    w.cmd_RituDown->click();  // below the first entry: nothing
    EXPECT_EQ(w.cbo_Ritu->currentText().toStdString(), "100%");
    EXPECT_EQ(w.Global().Ritu(), 100);
}

// HyoList.dat keeps the widths at 100 %: 100 → 150 → restart → 100 gives every column its
// width to the pixel (郵便番号 65, not 64), and a column dragged at 150 % is kept as its width
// at 100 %.
TEST_F(MainListTest, AZoomRoundTripOverARestartKeepsEveryWidth) {
    std::vector<int> before;
    {
        TfrmMain& w = Open();
        QHeaderView* header = w.griMain->horizontalHeader();
        for (int c = 0; c < header->count(); ++c) before.push_back(header->sectionSize(c));
        w.cbo_Ritu->setCurrentText(QStringLiteral("150%"));
        // Stands for a column dragged by the user at 150 %; 120 * 100 / 150 gives the 80 expected
        // in the file.
        header->resizeSection(2, 120);
        w.close();
    }
    CMyGlobal stored(Program());
    stored.ReadSettings(true);
    ASSERT_EQ(stored.Ritu(), 150);
    // Reads a width from the first two bytes of an entry, low byte first, or gives -1 when there
    // is no such entry. The casts to unsigned char keep bytes from 128 upwards from turning
    // negative.
    auto width = [&](int i) {
        const char* bytes = stored.ListColumns().Get(i);
        return bytes ? static_cast<int>(static_cast<unsigned char>(bytes[0]) |
                                        static_cast<unsigned char>(bytes[1]) << 8)
                     : -1;
    };
    // The file leaves out the mark column, so entry i belongs to grid column i + 1. Working back
    // from the shown width would lose a pixel: 65 becomes 97 at 150 %, and 97 * 100 / 150 is 64.
    for (int i = 0; i + 1 < static_cast<int>(before.size()); ++i) {
        EXPECT_EQ(width(i), i == 1 ? 80 : before[static_cast<size_t>(i + 1)]) << i;
    }

    TfrmMain& w = Open();
    QHeaderView* header = w.griMain->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), before[1] * 150 / 100);
    EXPECT_EQ(header->sectionSize(2), 120);
    w.cbo_Ritu->setCurrentText(QStringLiteral("100%"));
    for (int c = 0; c < header->count(); ++c) {
        // Column 2 returns to the 80 that the drag came to, not to its width before the drag. The
        // others match exactly, without the pixel allowed within one session.
        EXPECT_EQ(header->sectionSize(c), c == 2 ? 80 : before[static_cast<size_t>(c)]) << c;
    }
}

TEST_F(MainListTest, AStoredZoomBetweenEntriesSelectsTheNextOneUp) {
    // 105 lies between the entries 100% and 110%. The box and the page take 110 (745 * 110 / 100 =
    // 819), while the stored setting stays at 105.
    global_->SetRitu(105);
    ASSERT_EQ(global_->WriteSettings(), 0);
    TfrmMain& w = Open();
    EXPECT_EQ(w.cbo_Ritu->currentText().toStdString(), "110%");
    EXPECT_EQ(w.PageControl1->width(), 745 * 110 / 100);
    EXPECT_EQ(w.Global().Ritu(), 105);
    EXPECT_EQ(w.griMain->horizontalHeader()->sectionSize(0), 105 * 26 / 100);
}

TEST_F(MainListTest, ColumnWidthsAndTheWindowPlaceAreStoredAtExit) {
    TfrmMain& w = Open();
    w.griMain->horizontalHeader()->resizeSection(2, 77);
    // A kana button fills the list anew. If that also rebuilt the columns with their stored
    // widths, the 77 would be lost.
    w.cmd_Kana[1]->click();  // a refresh keeps the widths the user set
    EXPECT_EQ(w.griMain->horizontalHeader()->sectionSize(2), 77);
    w.close();
    CMyGlobal again(Program());
    again.ReadSettings(true);
    // Entry 1 is grid column 2, because the mark column is not in the file.
    const char* second = again.ListColumns().Get(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(second[0]), 77);
    EXPECT_GT(again.GetFormRect(0).width, 0);
}

}  // namespace

namespace {

TEST_F(MainListTest, TheChosenColumnsAreShownAndBirthDatesTakeTheEraFormWhenAsked) {
    // Puts a list of two columns in the user's folder. With the mark column the grid then has
    // three, and 生年月日 is grid column 2.
    CMyLine columns(256);
    for (const auto& [name, width] :
         {std::pair(SJ(u8"名前"), 90), std::pair(SJ(u8"生年月日"), 80)}) {
        const std::string record = CMyGlobal::ListColumnRecord(name, width);
        columns.Add(record.data(), static_cast<int>(record.size()));
    }
    ASSERT_EQ(columns.WriteList(UserFile("HyoList.dat")), 2);
    WriteBook({{{BookField::kName, u8"青木"}, {BookField::kBirthday, u8"1989/01/08"}}});
    // 1989/01/08 is the first day of Heisei, so the era form is H01/01/08. With the option off the
    // date appears as the book stores it.
    for (const auto& [wareki, shown] :
         {std::pair(true, "H01/01/08"), std::pair(false, "1989/01/08")}) {
        // Read again in each round, so that global_ holds the column list from the file before
        // WriteSettings stores everything with the era option changed.
        global_->ReadSettings(true);
        global_->SetWareki(wareki);
        ASSERT_EQ(global_->WriteSettings(), 0);
        TfrmMain& w = Open();
        ASSERT_EQ(w.griMain->model()->columnCount(), 3);
        EXPECT_EQ(w.griMain->horizontalHeader()->sectionSize(2), 80);
        EXPECT_EQ(U8(w.CellText(1, 2)), shown);
        window_.reset();
    }
}

}  // namespace
