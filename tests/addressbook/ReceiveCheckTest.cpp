// 受取チェック driven from the keyboard over the main list, and the ready views of the New Year
// record in the extraction.
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "CMyNewYearBook.h"
#include "CMyRec.h"
#include "CMyReceiveCheck.h"
#include "MainWindowFixture.h"
#include "Sjis.h"
#include "TfrmReceiveCheck.h"

namespace {

class ReceiveCheckTest : public MainWindowFixture {
  protected:
    // Key presses carrying each character, as a keyboard without an input method sends them.
    static void TypeText(QWidget* target, const char8_t* utf8) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8));
        for (const uint code : text.toUcs4()) {
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
            QApplication::sendEvent(target, &press);
        }
    }
    std::string Value(const char8_t* name, const char8_t* field) {
        for (int r = 0; r < W().Table().RecordCount(); ++r)
            if (U8(W().Table().GetValueByName(SJ(u8"名前"), r)) == Utf8(name))
                return U8(W().Table().GetValueByName(SJ(field), r));
        return "(none)";
    }
    std::string CurrentName() { return U8(W().CellText(W().GridRow(), 1)); }
};

TEST_F(ReceiveCheckTest, KeysTickReceivedAndMourningAndBackspaceTakesTheLastBack) {
    WriteBook({{{BookField::kName, u8"佐藤　健"}, {BookField::kKana, u8"ｻﾄｳ ｹﾝ"}},
               {{BookField::kName, u8"鈴木　一郎"}, {BookField::kKana, u8"ｽｽﾞｷ ｲﾁﾛｳ"}},
               {{BookField::kName, u8"高橋　誠"}, {BookField::kKana, u8"ﾀｶﾊｼ ﾏｺﾄ"}},
               {{BookField::kName, u8"田中　花子"}, {BookField::kKana, u8"ﾀﾅｶ ﾊﾅｺ"}}});
    Open();
    W().mnuNenCheck->trigger();
    TfrmReceiveCheck* check = W().ReceiveCheck();
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->spn_Year->value(), 2024);  // the clock stands in June 2024
    QLineEdit* find = check->txt_Find;

    TypeText(find, u8"すずき");  // hiragana finds the half-width reading
    EXPECT_EQ(check->lbl_Found->text(), QString::fromUtf8(Utf8(u8"鈴木　一郎（ｽｽﾞｷ ｲﾁﾛｳ）")));
    EXPECT_EQ(CurrentName(), Utf8(u8"鈴木　一郎"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_TRUE(find->text().isEmpty());
    EXPECT_EQ(check->lbl_Found->text(), QString::fromUtf8(Utf8(u8"鈴木　一郎：受を記録しました")));

    TypeText(find, u8"たか");
    EXPECT_EQ(CurrentName(), Utf8(u8"高橋　誠"));
    QTest::keyClick(find, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(check->lbl_Found->text(), QString::fromUtf8(Utf8(u8"高橋　誠：喪中を記録しました")));

    TypeText(find, u8"佐藤");  // a name where no reading fits
    EXPECT_EQ(CurrentName(), Utf8(u8"佐藤　健"));
    QTest::keyClick(find, Qt::Key_Enter);
    EXPECT_EQ(check->lbl_Count->text(), QString::fromUtf8(Utf8(u8"チェックした件数：3件")));
    EXPECT_EQ(Value(u8"鈴木　一郎", u8"受取2024"), "1");
    EXPECT_EQ(Value(u8"高橋　誠", u8"喪中2024"), "1");
    EXPECT_EQ(Value(u8"高橋　誠", u8"受取2024"), "0");
    EXPECT_EQ(Value(u8"佐藤　健", u8"受取2024"), "1");
    EXPECT_EQ(Value(u8"田中　花子", u8"年賀状記録"), "");

    // Backspace in the empty field takes back the last tick only, and the record is as it was.
    QTest::keyClick(find, Qt::Key_Backspace);
    EXPECT_EQ(check->lbl_Count->text(), QString::fromUtf8(Utf8(u8"チェックした件数：2件")));
    EXPECT_EQ(check->lbl_Found->text(),
              QString::fromUtf8(Utf8(u8"佐藤　健：記録を取り消しました")));
    EXPECT_EQ(Value(u8"佐藤　健", u8"年賀状記録"), "");
    EXPECT_EQ(Value(u8"鈴木　一郎", u8"年賀状記録"), "2024:R");

    // Nobody fits: Enter changes nothing and beeps; a second tick of a mark there is no tick.
    const int beeps = messages_.recorder.beeps;
    TypeText(find, u8"ﾜﾀﾅﾍﾞ");
    EXPECT_EQ(check->lbl_Found->text(), QString::fromUtf8(Utf8(u8"見つかりません")));
    QTest::keyClick(find, Qt::Key_Return);
    find->clear();
    TypeText(find, u8"スズキ");
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(messages_.recorder.beeps, beeps + 2);
    EXPECT_EQ(check->Check().Count(), 2);

    // The ready views show the replies due and the mourning households in one step.
    W().cbo_NenView->setCurrentIndex(0);
    W().spn_NenYear->setValue(2024);
    W().cmd_NenRun->click();
    EXPECT_EQ(Names(), (std::vector<std::string>{Utf8(u8"鈴木　一郎")}));
    W().cbo_NenView->setCurrentIndex(1);
    W().cmd_NenRun->click();
    EXPECT_EQ(Names(), (std::vector<std::string>{Utf8(u8"高橋　誠")}));
    check->close();
}

// A reading is found however the book writes it: half-width as the program keeps it, or
// full-width katakana and hiragana as a file may bring it; a name is found when no reading fits.
TEST(ReceiveCheckFind, FindsAReadingHoweverItIsWritten) {
    CMyDB db;
    SetAddressBookFields(db);
    for (const auto& [name, kana] : std::vector<std::pair<const char8_t*, const char8_t*>>{
             {u8"高橋　誠", u8"ﾀｶﾊｼ ﾏｺﾄ"},
             {u8"佐藤　健", u8"サトウ　ケン"},
             {u8"鈴木　一郎", u8"すずき いちろう"},
             {u8"伊藤　美咲", u8""}}) {
        db.NewRecord();
        db.SetValueByName(SJ(u8"名前"), SJ(name));
        db.SetValueByName(SJ(u8"カナ"), SJ(kana));
        db.WriteRecord();
    }
    CMyRec view;
    view.Bind(&db);
    view.SetFilter("");
    CMyReceiveCheck check(view, 2027);
    const struct {
        const char8_t* typed;
        int record;
    } cases[] = {{u8"たか", 0},   {u8"ﾀｶﾊｼ ﾏ", 0}, {u8"さとう", 1}, {u8"サトウ ケ", 1},
                 {u8"すずき", 2}, {u8"ｽｽﾞｷ", 2},   {u8"伊藤", 3},   {u8"わた", -1}};
    for (const auto& c : cases) {
        const int row = check.Find(SJ(c.typed));
        EXPECT_EQ(row < 0 ? -1 : view.RecordAt(row), c.record) << Utf8(c.typed);
    }
}

// Backspace gives back the text the record had, byte for byte, unless something recorded a
// card for that contact after the tick (a print run from the main window beside the check):
// then only the ticked mark goes and the card recorded meanwhile stays.
TEST(ReceiveCheckUndo, KeepsWhatWasRecordedAfterTheTick) {
    CMyDB db;
    SetAddressBookFields(db);
    EnsureBookField(db, BookField::kNewYearRecord);
    const int field = db.FieldIndex(FieldName(BookField::kNewYearRecord));
    for (const char* text : {"2026:S/", "2026:S"}) {
        db.NewRecord();
        db.SetValue(field, text);
        db.WriteRecord();
    }
    CMyRec view;
    view.Bind(&db);
    view.SetFilter("");
    CMyReceiveCheck check(view, 2027);
    std::string message;
    ASSERT_TRUE(check.Tick(0, CMyNewYearRecord::kReceived, message));
    EXPECT_EQ(std::string(db.GetValue(field, 0)), "2026:S/R");
    ASSERT_TRUE(check.Undo());
    EXPECT_EQ(std::string(db.GetValue(field, 0)), "2026:S/");

    ASSERT_TRUE(check.Tick(1, CMyNewYearRecord::kMourning, message));
    ASSERT_EQ(CMyNewYearBook::Mark(db, {1}, 2027, CMyNewYearRecord::kKanchu, true).changed, 1);
    ASSERT_TRUE(check.Undo());
    EXPECT_EQ(std::string(db.GetValue(field, 1)), "2026:S/K");
    EXPECT_EQ(check.Count(), 0);
    EXPECT_FALSE(check.Undo());
}

// A sender not in the book is added through the entry form and stands found, so Enter ticks
// that card; a form closed without a new contact leaves nobody found.
TEST_F(ReceiveCheckTest, ANewContactStandsReadyToTick) {
    WriteBook({{{BookField::kName, u8"佐藤　健"}, {BookField::kKana, u8"ｻﾄｳ ｹﾝ"}}});
    Open();
    bool add = true;
    TfrmReceiveCheck::Hooks hooks;
    hooks.showRow = [this](int row) { W().SetGridRow(row + 1); };
    hooks.refreshList = [this] { W().RefreshList(); };
    hooks.newContact = [&] {  // as the entry form saves one
        if (!add) return;
        CMyDB& db = W().Table();
        db.NewRecord();
        db.SetValueByName(SJ(u8"宛名区分"), "0");
        db.SetValueByName(SJ(u8"名前"), SJ(u8"佐藤　花"));
        db.WriteRecord();
        W().RefreshList();
    };
    TfrmReceiveCheck check(W().Rec(), 2025, std::move(hooks), &W());
    check.cmd_New->click();
    EXPECT_EQ(check.lbl_Found->text(), QString::fromUtf8(Utf8(u8"佐藤　花（新規）")));
    EXPECT_EQ(CurrentName(), Utf8(u8"佐藤　花"));
    QTest::keyClick(check.txt_Find, Qt::Key_Return);
    EXPECT_EQ(Value(u8"佐藤　花", u8"受取2025"), "1");
    EXPECT_EQ(Value(u8"佐藤　健", u8"受取2025"), "0");

    add = false;
    const int beeps = messages_.recorder.beeps;
    check.cmd_New->click();
    QTest::keyClick(check.txt_Find, Qt::Key_Return);
    EXPECT_EQ(messages_.recorder.beeps, beeps + 1);
    EXPECT_EQ(check.Check().Count(), 1);
}

}  // namespace
