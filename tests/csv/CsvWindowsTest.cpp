// The two CSV dialogs, offscreen: typing, clicking, and what ends up in files and messages.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "CMyRec.h"
#include "CsvTestHost.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "TestEnv.h"
#include "TfrmCsvMap.h"
#include "TfrmExport.h"
#include "TfrmInport.h"

namespace {

// Made once and never destroyed: tearing it down at exit runs into the input devices QTest
// registered, which Qt has already half released by then.
QApplication& App() {
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so all
    // three are static. The name is a writable array because argv takes char*, not a string
    // literal.
    static int argc = 1;
    static char name[] = "csv_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// u8 literals have type char8_t, which QString::fromUtf8 is handed here as plain char, hence the
// cast. Expected texts in this file can so be written as readable UTF-8.
QString Q(const char8_t* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

// Double click on a row as the user does it: scrolled into view first.
void DoubleClickRow(QListWidget* list, int row) {
    // visualItemRect answers in viewport coordinates, so for a row scrolled out of view the point
    // would lie outside the viewport and the clicks would miss the item. The scroll has to come
    // before the rectangle is asked for.
    list->scrollToItem(list->item(row));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The system sends press, release, double click, release; the view wants the first press.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

// A check box spans the dialog's width; its click area is the box and its text.
void ClickCheckBox(QCheckBox* box) {
    // The default click point is the centre of the widget, which in a wide dialog can lie to the
    // right of the text, where a check box ignores the mouse. Six pixels from the left edge lands
    // on the box itself.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The texts in row order, so one comparison checks both which fields a list holds and how they are
// arranged.
QStringList Items(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Members are built in declaration order and destroyed in reverse: host and book come before the
// rows and the dialogs that refer to them. The dialogs are locals of each test body, so they are
// gone before any of these members.
class CsvWindows : public ::testing::Test {
  protected:
    CsvWindows() : host(dir) {
        // Qt needs the application object before the first widget exists. The tests make their
        // dialogs after this constructor has run, so this is early enough.
        App();
        SetAddressBookFields(book);
        // rows works on book through this pointer, so records a test adds later are picked up by
        // the next SetFilter without binding again.
        rows.Bind(&book);
    }
    TempDir dir;
    CsvTestHost host;
    CMyDB book;
    CMyRec rows;
    ScopedMessageRecorder messages;
};

// The file on disk is in.csv, while the remembered path "in" is completed to in.CSV. On a
// case-sensitive file system these are two names, so the import finds no file. The test thereby
// shows that completion adds the extension in capitals and does not look for other spellings.
TEST_F(CsvWindows, InportShowsRememberedPathAndWritesBackResolvedOne) {
    WriteFileBytes(dir.File("in.csv"), SJ(u8"名前\r\n山田\r\n"));
    host.SetRecentPath(1, dir.File("in"));  // remembered without an extension
    TfrmInport form(host, book);
    EXPECT_EQ(form.windowTitle(), Q(u8"Norvela（インポート）"));
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(dir.File("in").c_str()));

    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    EXPECT_EQ(form.LastResult(), CMyCsvImport::kNoFile);
    // The completed path goes back into the edit field although the import failed, so the user
    // sees the same name the message complains about.
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(dir.File("in.CSV").c_str()));
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"ファイルが見つかりません。\n") + dir.File("in.CSV"));
    EXPECT_EQ(book.RecordCount(), 0);
}

// One dialog goes through an empty path, a typed path, an unmappable path and closing, in that
// order. Later steps rely on earlier ones: the single record imported in the middle is the count
// the refused import must leave unchanged.
TEST_F(CsvWindows, InportTypedPathMessagesAndFocus) {
    WriteFileBytes(dir.File("in.CSV"), SJ(u8"名前,大分類\r\n山田,東京\r\n"));
    TfrmInport form(host.Global(), book);  // as the main window opens it
    // Both counters must end at exactly one: a second call would mean a double refresh of the main
    // window, and none would leave it showing old categories or rows.
    int tabs = 0, lists = 0;
    form.Import().setAddressBookFields = SetAddressBookFields;
    form.Import().categoriesChanged = [&] { ++tabs; };
    form.Import().listChanged = [&] { ++lists; };
    // Without showing the form first, the check at the end that Close hides it would hold
    // trivially.
    form.show();

    form.txt_Path->clear();
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"ファイルの場所を入力して下さい。"));
    EXPECT_EQ(form.focusWidget(), form.txt_Path);

    // Enter in the path moves on and imports nothing.
    QTest::keyClicks(form.txt_Path, QString::fromUtf8(dir.File("in").c_str()));
    // The message about the empty path is still recorded, so it is cleared before the key press.
    // Otherwise the check for no boxes would see the old one.
    messages.recorder.Clear();
    QTest::keyClick(form.txt_Path, Qt::Key_Return);
    EXPECT_TRUE(messages.recorder.boxes.empty());
    EXPECT_NE(form.focusWidget(), form.txt_Path);

    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(dir.File("in.CSV").c_str()));
    ASSERT_EQ(book.RecordCount(), 1);
    EXPECT_EQ(ValueU8(book, u8"名前", 0), Utf8(u8"山田"));
    // 東京 is a 大分類 value from the file, and the import writes it to the category list as a
    // Shift-JIS line ending in CR LF. This new category is also why categoriesChanged is expected
    // to fire.
    EXPECT_EQ(U8(ReadFileBytes(U8(host.UserFile("kiv_ms01.nms")))), Utf8(u8"東京\r\n"));
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"正常にインポートされました。"));
    // Slot 1 holds the import path and slot 2, used by the export tests, the export path. What is
    // remembered is the completed name, not the "in" that was typed.
    EXPECT_EQ(host.GetRecentPath(1), dir.File("in.CSV"));

    // A character Shift-JIS cannot carry is refused, not replaced.
    messages.recorder.Clear();
    // No such file exists, yet the one message names the code point U+1F600 and not a missing
    // file: the path is refused before any lookup. Replacing the character instead would make the
    // import look for a different file.
    form.txt_Path->setText(QString::fromUtf8(dir.File("😀.csv").c_str()));
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    ASSERT_EQ(messages.recorder.boxes.size(), 1u);
    EXPECT_NE(messages.recorder.LastTextUtf8().find("U+1F600"), std::string::npos);
    EXPECT_EQ(book.RecordCount(), 1);

    QTest::mouseClick(form.cmd_Close, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CsvWindows, InportFileButtonTakesChosenFile) {
    WriteFileBytes(dir.File("pick.CSV"), SJ(u8"名前\r\nA\r\n"));
    TfrmInport form(host, book);
    form.txt_Path->setText(QString::fromUtf8(dir.File("old.CSV").c_str()));
    // The click below blocks in the file dialog's own event loop, so the answer must be queued
    // first. The timer fires inside that loop, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        // The dialog opens in the folder of the path in the edit field, even though old.CSV itself
        // does not exist.
        EXPECT_EQ(form.OpenDialog1->directory().absolutePath(),
                  QString::fromUtf8(dir.path().c_str()));
        form.OpenDialog1->selectFile(QString::fromUtf8(dir.File("pick.CSV").c_str()));
        // QFileDialog::accept is protected but public in QDialog, so the call goes through the
        // base class. It is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(form.OpenDialog1)->accept();
    });
    QTest::mouseClick(form.cmd_FileName, Qt::LeftButton);
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(dir.File("pick.CSV").c_str()));
}

// Adds two records whose book order (山田, 鈴木) is the reverse of their カナ order (ｽｽﾞｷ before ﾔﾏﾀﾞ).
// The order of lines in an exported file then tells whether the sorted rows or the book itself was
// written.
class CsvExportWindow : public CsvWindows {
  protected:
    CsvExportWindow() {
        for (const char8_t* name : {u8"山田", u8"鈴木"}) {
            book.NewRecord();
            book.SetValueByName(SJ(u8"名前"), SJ(name));
            // Comparing against a string_view compares the characters. Two plain pointers to equal
            // literals need not be equal.
            book.SetValueByName(SJ(u8"カナ"),
                                SJ(name == std::u8string_view(u8"山田") ? u8"ﾔﾏﾀﾞ" : u8"ｽｽﾞｷ"));
            book.WriteRecord();
        }
        // The sort key is set before the empty filter, which selects every record, so the rows
        // come out filled and already in カナ order.
        rows.SetSort(SJ(u8"カナ"), 0);
        rows.SetFilter("");
    }
};

// The widgets Tab visits in a window, from the one that has the focus first, as many as
// count.
std::vector<QWidget*> Tabs(QWidget* window, size_t count) {
    // The walk ends when the chain returns to the window or enough widgets are found. The first
    // limit prevents an endless loop if too few take the Tab key; the returned vector is then
    // shorter and the comparison fails.
    std::vector<QWidget*> seen;
    for (QWidget* w = window->nextInFocusChain(); w != window && seen.size() < count;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) seen.push_back(w);
    return seen;
}

TEST_F(CsvExportWindow, BothDialogsKeepTheirTabOrder) {
    TfrmExport out(host, rows);
    // The expected vector also supplies the count, so a widget added to the dialog must be
    // inserted here at its place. One added after the last entry would go unnoticed.
    const std::vector<QWidget*> exportOrder{
        out.lst_From,     out.lst_To,       out.cmd_Right, out.cmd_Left,
        out.cmd_RightAll, out.cmd_LeftAll,  out.cmd_Up,    out.cmd_Down,
        out.rdo_Shown,    out.rdo_All,      out.chk_Field, out.chk_Utf8,
        out.txt_Path,     out.cmd_FileName, out.cmd_Ok,    out.cmd_Close};
    EXPECT_EQ(Tabs(&out, exportOrder.size()), exportOrder);
    CMyDB other;
    TfrmInport in(host, other);
    const std::vector<QWidget*> importOrder{in.txt_Path, in.cmd_FileName, in.cbo_Encoding,
                                            in.cmd_Inport, in.cmd_Close};
    EXPECT_EQ(Tabs(&in, importOrder.size()), importOrder);
}

TEST_F(CsvExportWindow, StartsWithEveryFieldAndRememberedPath) {
    // The path has to be remembered before the form is made, because the form fills its edit field
    // when it is constructed.
    host.SetRecentPath(2, dir.File("last.CSV"));
    TfrmExport form(host, rows);
    EXPECT_EQ(form.windowTitle(), Q(u8"Norvela（エクスポート）"));
    EXPECT_EQ(form.lst_From->count(), 0);
    // The count is asserted, not just expected, since item(0) and item(23) return null in a
    // shorter list and the next lines would dereference it.
    ASSERT_EQ(form.lst_To->count(), 24);
    EXPECT_EQ(form.lst_To->item(0)->text(), Q(u8"宛名区分"));
    EXPECT_EQ(form.lst_To->item(23)->text(), Q(u8"登録日"));
    EXPECT_TRUE(form.chk_Field->isChecked());
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(dir.File("last.CSV").c_str()));
}

TEST_F(CsvExportWindow, ButtonsArrangeFieldsAndExportWritesThem) {
    TfrmExport form(host.Global(), rows);
    form.show();
    // The double clicks further down need real row rectangles, which exist once the window is on
    // screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::mouseClick(form.cmd_LeftAll, Qt::LeftButton);
    EXPECT_EQ(form.lst_To->count(), 0);
    EXPECT_EQ(form.lst_From->count(), 24);

    // Nothing selected: beeps.
    QTest::mouseClick(form.cmd_Right, Qt::LeftButton);
    // Each of the two clicks gives one beep, so a total of 2 shows that both directions handle an
    // empty selection.
    QTest::mouseClick(form.cmd_Left, Qt::LeftButton);
    EXPECT_EQ(messages.recorder.beeps, 2);

    // Rows count from 0. Taking カナ at 3 first leaves 名前 at 2. With both gone, everything behind
    // them moves up by two, so 住所１, originally at row 9, is found at row 7.
    form.lst_From->setCurrentRow(3);  // カナ
    QTest::mouseClick(form.cmd_Right, Qt::LeftButton);
    form.lst_From->setCurrentRow(2);  // 名前
    QTest::mouseClick(form.cmd_Right, Qt::LeftButton);
    DoubleClickRow(form.lst_From, 7);  // 住所１ (名前 and カナ have gone)
    // Fields are appended in the order they were moved, not in the order of the book: カナ was taken
    // first and therefore stands first.
    EXPECT_EQ(Items(form.lst_To), (QStringList{Q(u8"カナ"), Q(u8"名前"), Q(u8"住所１")}));

    // First up / last down beep and change nothing.
    messages.recorder.beeps = 0;
    form.lst_To->setCurrentRow(0);
    QTest::mouseClick(form.cmd_Up, Qt::LeftButton);
    form.lst_To->setCurrentRow(2);
    QTest::mouseClick(form.cmd_Down, Qt::LeftButton);
    EXPECT_EQ(messages.recorder.beeps, 2);
    form.lst_To->setCurrentRow(1);
    // Moving row 1 up swaps it with row 0. The selection follows the field, so the user can keep
    // clicking to move it further.
    QTest::mouseClick(form.cmd_Up, Qt::LeftButton);
    EXPECT_EQ(Items(form.lst_To), (QStringList{Q(u8"名前"), Q(u8"カナ"), Q(u8"住所１")}));
    EXPECT_EQ(form.lst_To->currentRow(), 0) << "the moved field stays selected";

    // Double click in the exported list sends the field back to the end of the other.
    DoubleClickRow(form.lst_To, 2);
    EXPECT_EQ(Items(form.lst_To), (QStringList{Q(u8"名前"), Q(u8"カナ")}));
    EXPECT_EQ(form.lst_From->item(form.lst_From->count() - 1)->text(), Q(u8"住所１"));

    // A bare name without folder or extension: the export puts it in the documents folder and adds
    // .CSV, and the edit field then shows the full result.
    form.txt_Path->setText(QStringLiteral("list"));
    QTest::mouseClick(form.cmd_Ok, Qt::LeftButton);
    ASSERT_EQ(form.LastResult(), CMyCsvExport::kExported) << messages.recorder.LastTextUtf8();
    const std::string out = host.docs + "/list.CSV";
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(out.c_str()));
    // The header follows the arranged field order and the data lines the カナ sort of the shown
    // rows, so 鈴木 comes before 山田. The file holds Shift-JIS, which U8 turns into UTF-8 for the
    // comparison.
    EXPECT_EQ(U8(ReadFileBytes(out)),
              Utf8(u8"\"名前\",\"カナ\"\r\n\"鈴木\",\"ｽｽﾞｷ\"\r\n\"山田\",\"ﾔﾏﾀﾞ\"\r\n"));

    // Header off, answer the overwrite question with Yes.
    ClickCheckBox(form.chk_Field);
    ASSERT_FALSE(form.chk_Field->isChecked());
    // list.CSV exists from the first export, so this run meets the overwrite question as well. The
    // answers are queued before the click because the boxes are answered while it is being
    // handled.
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    QTest::mouseClick(form.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(U8(ReadFileBytes(out)), Utf8(u8"\"鈴木\",\"ｽｽﾞｷ\"\r\n\"山田\",\"ﾔﾏﾀﾞ\"\r\n"));
    EXPECT_EQ(host.GetRecentPath(2), out);

    // The path is still filled in from before, so the missing fields alone cause this message. The
    // next step reverses it, with all fields present and the path empty.
    QTest::mouseClick(form.cmd_LeftAll, Qt::LeftButton);
    QTest::mouseClick(form.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"転送項目を選択して下さい。"));
    EXPECT_EQ(form.focusWidget(), form.lst_To);
    QTest::mouseClick(form.cmd_RightAll, Qt::LeftButton);
    EXPECT_EQ(form.lst_To->count(), 24);
    form.txt_Path->clear();
    QTest::mouseClick(form.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"保存する場所を入力して下さい。"));
    EXPECT_EQ(form.focusWidget(), form.txt_Path);
}

// 「全ての宛名（差出人を含む）」 writes every contact of the book in its own order, the sender the
// shown rows leave out included; the shown rows stay a choice.
TEST_F(CsvExportWindow, AllContactsBringTheSendersTheShownRowsLeaveOut) {
    // 宛名区分 1 marks this record as a sender. It is added last, so it must also come last when the
    // whole book is written.
    book.NewRecord();
    book.SetValueByName(SJ(u8"宛名区分"), "1");
    book.SetValueByName(SJ(u8"名前"), SJ(u8"差出"));
    book.WriteRecord();
    rows.SetFilter(SJ(u8"名前='山田'"));  // the tab shows one recipient
    TfrmExport form(host, rows);
    EXPECT_TRUE(form.rdo_Shown->isChecked());
    form.SetAllContacts(true);
    EXPECT_TRUE(form.rdo_All->isChecked());
    EXPECT_EQ(form.rdo_All->text(), Q(u8"全ての宛名（差出人を含む）"));
    // The handlers are called directly because this form is never shown and the test is about the
    // rows that get written, not about the mouse.
    form.cmd_LeftAllClick();
    form.lst_From->setCurrentRow(2);  // 名前
    form.cmd_RightClick();
    const std::string out = dir.File("all.CSV");
    form.txt_Path->setText(QString::fromUtf8(out.c_str()));
    form.cmd_OkClick();
    ASSERT_EQ(form.LastResult(), CMyCsvExport::kExported) << messages.recorder.LastTextUtf8();
    // Neither the filter (山田 alone) nor the カナ sort (鈴木 first) of the shown rows applies here:
    // three records appear in the order they were added.
    EXPECT_EQ(U8(ReadFileBytes(out)), Utf8(u8"\"名前\"\r\n\"山田\"\r\n\"鈴木\"\r\n\"差出\"\r\n"));

    form.SetAllContacts(false);
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);  // over the earlier file
    form.cmd_OkClick();
    // Back to the shown rows, the file has one record left. Nothing of the longer earlier file
    // remains behind it.
    EXPECT_EQ(U8(ReadFileBytes(out)), Utf8(u8"\"名前\"\r\n\"山田\"\r\n"));
}

TEST_F(CsvExportWindow, WriteFailureIsReportedNotSuccess) {
    TfrmExport form(host, rows);
    const std::string out = dir.File("out.CSV");
    form.txt_Path->setText(QString::fromUtf8(out.c_str()));
    {
        ScopedFaultyFileSystem faulty;
        // The budget is far too small for a header of 24 fields, so writing breaks off in the
        // middle of the export and not before it starts.
        faulty.fs.writeBudget = 10;
        QTest::mouseClick(form.cmd_Ok, Qt::LeftButton);
    }
    EXPECT_EQ(form.LastResult(), CMyCsvExport::kWriteFailed);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"ファイルの書き込みに失敗しました。"));
    // A failed export leaves no partial file under the chosen name. This is checked after the
    // block, when the ordinary file system is back in place.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// A LibreOffice sheet (UTF-8, LF, its own words) goes through the mapping step: the columns
// are mapped, the preview shows the rows as stored, a change shows at once, the mapping is
// saved under a name, and the import stores what the preview showed.
TEST_F(CsvWindows, ForeignHeaderOpensTheMappingStepWithPreview) {
    WriteFileBytes(
        dir.File("lo.csv"),
        Utf8(u8"氏名,フリガナ,郵便番号,住所,電話番号,メモ\n"
             u8"山田 太郎,やまだ たろう,100-0001,東京都千代田区千代田1-1,03-1234-5678,x\n"
             u8"鈴木 花子,すずき はなこ,530-0001,大阪府大阪市北区,090-1111-2222,y\n"));
    TfrmInport form(host, book);
    form.txt_Path->setText(QString::fromUtf8(dir.File("lo.csv").c_str()));
    bool shown = false;
    // This hook stands in for showing the mapping dialog. The code it returns decides, as a real
    // dialog's would, whether the import goes on or stops.
    form.showMapping = [&](TfrmCsvMap& step) {
        shown = true;
        EXPECT_EQ(step.windowTitle(), Q(u8"Norvela（項目の対応）"));
        EXPECT_EQ(step.lbl_Column.size(), 6u);
        EXPECT_EQ(step.cbo_Target[3]->currentText(), Q(u8"住所（都道府県＋住所１）"));
        EXPECT_EQ(step.cbo_Target[5]->currentText(), Q(u8"備考２"));
        auto header = [&](int c) { return step.gri_Preview->horizontalHeaderItem(c)->text(); };
        auto cell = [&](int r, const char8_t* field) {
            for (int c = 0; c < step.gri_Preview->columnCount(); ++c)
                if (header(c) == Q(field)) return step.gri_Preview->item(r, c)->text();
            return QStringLiteral("<none>");
        };
        EXPECT_EQ(step.gri_Preview->rowCount(), 2);
        EXPECT_EQ(cell(0, u8"カナ"), Q(u8"ﾔﾏﾀﾞ ﾀﾛｳ"));
        EXPECT_EQ(cell(0, u8"都道府県"), Q(u8"東京都"));
        // The single 住所 column is split at the prefecture: 東京都千代田区千代田1-1 becomes 東京都 and
        // 千代田区千代田1-1.
        EXPECT_EQ(cell(0, u8"住所１"), Q(u8"千代田区千代田1-1"));
        EXPECT_EQ(cell(1, u8"都道府県"), Q(u8"大阪府"));
        // The phone column of the second row is a mobile number: the user moves the column.
        step.cbo_Target[4]->setFocus();
        step.cbo_Target[4]->setCurrentIndex(step.cbo_Target[4]->findText(Q(u8"携帯番号")));
        EXPECT_EQ(cell(1, u8"携帯番号"), QStringLiteral("090-1111-2222"));
        // Column 4 was the sole source of 電話番号, so moving it takes the field out of the preview
        // for both rows, not just for the one with the mobile number.
        EXPECT_EQ(cell(0, u8"電話番号"), QStringLiteral("<none>"));
        QTest::mouseClick(step.cmd_Save, Qt::LeftButton);
        EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"保存する名前を入力して下さい。"));
        QTest::keyClicks(step.txt_SaveName, QStringLiteral("lo"));
        QTest::mouseClick(step.cmd_Save, Qt::LeftButton);
        // Entry 0 of the list is not a saved mapping, so the first one saved is at index 1. The
        // second run below picks it by that index.
        EXPECT_EQ(step.cbo_Saved->findText(QStringLiteral("lo")), 1);
        QTest::mouseClick(step.cmd_Ok, Qt::LeftButton);
        return step.result();
    };
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    // The expectations inside the hook count for nothing if it never ran, so this is asserted
    // before the results are looked at.
    ASSERT_TRUE(shown);
    EXPECT_EQ(form.LastResult(), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(book.RecordCount(), 2);
    EXPECT_EQ(ValueU8(book, u8"カナ", 1), Utf8(u8"ｽｽﾞｷ ﾊﾅｺ"));
    EXPECT_EQ(ValueU8(book, u8"携帯番号", 1), "090-1111-2222");
    EXPECT_EQ(ValueU8(book, u8"備考２", 0), "x");
    EXPECT_EQ(ValueU8(book, u8"住所１", 1), Utf8(u8"大阪市北区"));
    // After the run the automatic entry names the encoding it detected, here UTF-8.
    EXPECT_EQ(form.cbo_Encoding->itemText(0), Q(u8"自動判定（UTF-8）"));

    // The saved mapping is offered the next time and chosen again.
    form.showMapping = [&](TfrmCsvMap& step) {
        step.cbo_Saved->setCurrentIndex(1);
        // The suggestion for this column was 電話番号. Finding 携帯番号 shows that the user's correction
        // was part of what was saved.
        EXPECT_EQ(step.cbo_Target[4]->currentText(), Q(u8"携帯番号"));
        QTest::mouseClick(step.cmd_Cancel, Qt::LeftButton);
        return step.result();
    };
    messages.recorder.Clear();
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    EXPECT_TRUE(messages.recorder.boxes.empty());  // cancelled: not even the question
    EXPECT_EQ(book.RecordCount(), 2);
}

// A .vcf path takes the vCard route in both windows: out of one book, into another.
TEST_F(CsvWindows, VCardFilesGoThroughTheSameWindows) {
    book.NewRecord();
    book.SetValueByName(SJ(u8"名前"), SJ(u8"山田 太郎"));
    book.SetValueByName(SJ(u8"カナ"), SJ(u8"ﾔﾏﾀﾞ ﾀﾛｳ"));
    ASSERT_EQ(book.WriteRecord(), 0);
    ASSERT_EQ(rows.SetFilter(""), 0);
    // The export form still starts with its CSV settings; the .vcf extension of the path set next
    // is what switches the route.
    TfrmExport out(host, rows);
    out.txt_Path->setText(QString::fromUtf8(dir.File("all.vcf").c_str()));
    QTest::mouseClick(out.cmd_Ok, Qt::LeftButton);
    EXPECT_EQ(out.LastResult(), 0) << messages.recorder.LastTextUtf8();
    // The book holds the reading in half-width kana and the card carries it in full width. The
    // import below must turn it back into ﾔﾏﾀﾞ ﾀﾛｳ.
    EXPECT_NE(ReadFileBytes(dir.File("all.vcf")).find("SORT-STRING:ヤマダ タロウ"),
              std::string::npos);

    // A second, empty book, so that the one record counted at the end can have come from the card
    // alone.
    CMyDB other;
    SetAddressBookFields(other);
    TfrmInport in(host, other);
    in.txt_Path->setText(QString::fromUtf8(dir.File("all.vcf").c_str()));
    QTest::mouseClick(in.cmd_Inport, Qt::LeftButton);
    EXPECT_EQ(in.LastResult(), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(other.RecordCount(), 1);
    EXPECT_EQ(ValueU8(other, u8"カナ", 0), Utf8(u8"ﾔﾏﾀﾞ ﾀﾛｳ"));
}

}  // namespace
