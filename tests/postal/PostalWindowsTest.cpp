// The import window and the address browser, offscreen: typing, clicking, and what the
// controls, the files and the recorded messages show afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "CMyGlobal.h"
#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "FileSystem.h"
#include "Messages.h"
#include "PostalFixtures.h"
#include "QtText.h"
#include "TestEnv.h"
#include "TfrmAddress.h"
#include "TfrmYubinInport.h"

namespace {

// Widgets need a QApplication, so it is made before the first test and deleted after the last one,
// while the test framework is still running, and not during static destruction.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "postal_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

  private:
    QApplication* app_ = nullptr;
};
// Initialising this constant registers the environment before main runs the tests. The framework
// takes ownership of the object and deletes it; the pointer is not used again.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// u8 literals consist of char8_t, so their bytes are viewed as char for fromUtf8.
QString Q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Nothing is imported here: the documents folder exists but data/yubin does not. A test can
// therefore tell from the presence of that folder whether the window has written anything.
class PostalWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(docs); }
    // Stands in for the program's settings: the remembered path is the member recent, read and
    // written through the two callbacks. They capture this, so a form made from the context must
    // not outlive the fixture.
    TfrmYubinInport::Context Context() {
        TfrmYubinInport::Context c;
        c.documentFolder = docs;
        c.dataFolder = data;
        c.downloadPage = kPostalDownloadPage;
        c.recentPath = [this] { return recent; };
        c.setRecentPath = [this](const std::string& p) { recent = p; };
        return c;
    }

    // dir comes first because the paths below are built from it, and postal comes last because it
    // takes data.
    TempDir dir;
    ScopedMessageRecorder messages;
    std::string docs = dir.path() + "/docs";
    std::string data = dir.path() + "/data/";
    std::string recent = "/old/KEN_ALL.CSV";
    CMyPostal postal{data, dir.path() + "/program/"};
};

TEST_F(PostalWindowTest, BareNameIsImportedFromTheDocumentsFolder) {
    // The file has its extension in capitals because the window adds ".CSV" to a bare name, and a
    // file system that tells case apart would not find "13TOKYO.csv".
    WriteFileBytes(docs + "/13TOKYO.CSV", Csv(TwoPrefectures()));
    TfrmYubinInport form(postal, Context());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Norvela"));
    EXPECT_EQ(form.txt_Path->text(), QStringLiteral("/old/KEN_ALL.CSV"));
    EXPECT_EQ(form.txt_Post->text(), QString::fromLatin1(kPostalDownloadPage));

    // The field starts with the remembered path, which would otherwise be mixed with the typed
    // text.
    form.txt_Path->clear();
    QTest::keyClicks(form.txt_Path, QStringLiteral("13TOKYO"));
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);

    const std::string full = docs + "/13TOKYO.CSV";
    // The field shows the path that was really used: the documents folder in front and the
    // extension behind.
    EXPECT_EQ(form.txt_Path->text(), QString::fromUtf8(full.c_str()));
    ASSERT_EQ(messages.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"正常にインポートされました。"));
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"住所録"));
    EXPECT_EQ(messages.recorder.waitDepth, 0);
    EXPECT_EQ(recent, full);
    // The test never turns postal to the data folder, so the form must have done it after the
    // import.
    EXPECT_TRUE(postal.UsesDataFolder());
    EXPECT_NE(postal.FindPostalCode("100-0001"), nullptr);
}

TEST_F(PostalWindowTest, FailuresAreWarningsAndNothingIsRemembered) {
    WriteFileBytes(docs + "/empty.csv", "");
    // "nothere" gets the folder and ".CSV" added, and the message names that full path.
    // "empty.csv" keeps its own extension. The emoji is reported as an unusable character, not as
    // a missing file.
    struct Case {
        QString text;
        const char8_t* message;
        std::string named;  // the path the message names, after it
    } cases[] = {
        {QStringLiteral("nothere"), u8"郵便番号データが見つかりません。\n", docs + "/nothere.CSV"},
        {QStringLiteral("empty.csv"), u8"データがありません。", ""},
        {Q(u8"😀.csv"), u8"郵便番号データの場所に使用できない文字が含まれています。", ""},
    };
    TfrmYubinInport form(postal, Context());
    for (const Case& c : cases) {
        // Clearing the recorder lets the count of one box below speak for this case alone.
        messages.recorder.Clear();
        form.txt_Path->setText(c.text);
        QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
        ASSERT_EQ(messages.recorder.boxes.size(), 1u);
        EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(c.message) + c.named);
        EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
        EXPECT_EQ(messages.recorder.boxes[0].icon, MsgIcon::Warning);
    }
    // After three failures the remembered path is still the old one, and not even the folder for
    // the postal files has been made.
    EXPECT_EQ(recent, "/old/KEN_ALL.CSV");
    EXPECT_FALSE(std::filesystem::exists(data + "yubin"));
}

// The window asks, with No as the default, before a far smaller set replaces the installed one.
TEST_F(PostalWindowTest, ShrunkenSetIsAskedAboutAndNoKeepsTheInstalledOne) {
    WriteFileBytes(docs + "/all.csv", Csv(TwoPrefectures()));
    WriteFileBytes(docs + "/one.csv", Csv({TwoPrefectures()[1]}));
    TfrmYubinInport form(postal, Context());
    // The first import installs the seven rows that the question later compares with; its own
    // messages are dropped by Clear() in the loop.
    form.txt_Path->setText(QStringLiteral("all.csv"));
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    // No has to come first. It leaves the seven rows installed, so the second round meets the same
    // question, and Yes then replaces them.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        messages.recorder.Clear();
        // The answer is set before the click because the question comes up and must be answered
        // while the click is still being handled.
        messages.recorder.Answer(answer);
        form.txt_Path->setText(QStringLiteral("one.csv"));
        QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
        ASSERT_GE(messages.recorder.boxes.size(), 1u);
        const MessageBoxRequest& asked = messages.recorder.boxes[0];
        EXPECT_EQ(
            U8(asked.text),
            Utf8(u8"現在の郵便番号データ（7件）より少ない 1件のデータです。置き換えますか？"));
        EXPECT_EQ(asked.defaultButton, MsgResult::No);
        // After No the question is the only box. After Yes the result of the import follows it,
        // which makes two.
        EXPECT_EQ(messages.recorder.boxes.size(), answer == MsgResult::No ? 1u : 2u);
        // The one-row file does not hold this code, so finding it means that the old set is still
        // in place.
        EXPECT_EQ(postal.FindPostalCode("530-0001") != nullptr, answer == MsgResult::No);
        EXPECT_EQ(messages.recorder.waitDepth, 0);
    }
}

TEST_F(PostalWindowTest, EnterInThePathMovesOnAndImportsNothing) {
    WriteFileBytes(docs + "/ken.csv", Csv(TwoPrefectures()));
    TfrmYubinInport form(postal, Context());
    form.show();
    form.activateWindow();
    // QApplication::focusWidget() only reports a widget of the active window, so the focus check
    // below needs the window to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txt_Path->setFocus();
    form.txt_Path->setText(QStringLiteral("ken.csv"));
    QTest::keyClick(form.txt_Path, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.cmd_FileName);
    EXPECT_TRUE(messages.recorder.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(data + "yubin"));
    // Return in a dialog can press a default button or accept the dialog; a result of 0 shows that
    // it was not accepted.
    EXPECT_EQ(form.result(), 0);
}

TEST_F(PostalWindowTest, FileButtonStartsInTheFolderOfThePath) {
    TfrmYubinInport form(postal, Context());
    QString askedFolder;
    // Replaces the file dialog, which would wait for a user, and records the folder it would have
    // opened in.
    form.chooseFile = [&](const QString& folder) {
        askedFolder = folder;
        return QStringLiteral("/chosen/ken_all.csv");
    };
    QTest::mouseClick(form.cmd_FileName, Qt::LeftButton);
    EXPECT_EQ(askedFolder, QStringLiteral("/old"));
    EXPECT_EQ(form.txt_Path->text(), QStringLiteral("/chosen/ken_all.csv"));

    // A bare name has no folder part, so the dialog is expected to start in the documents folder.
    form.txt_Path->setText(QStringLiteral("bare"));
    form.chooseFile = [&](const QString& folder) {
        askedFolder = folder;
        return QString();  // cancelled: the path stays
    };
    QTest::mouseClick(form.cmd_FileName, Qt::LeftButton);
    EXPECT_EQ(askedFolder, QString::fromUtf8(docs.c_str()));
    EXPECT_EQ(form.txt_Path->text(), QStringLiteral("bare"));

    QString opened;
    // Catches the address so that the click on the link starts no web browser.
    form.openUrl = [&](const QString& url) { opened = url; };
    QTest::mouseClick(form.txt_Post, Qt::LeftButton);
    EXPECT_EQ(opened, QString::fromLatin1(kPostalDownloadPage));
}

// The browser over a small imported set: Tokyo with two cities, Osaka with one.
class AddressBrowserTest : public ::testing::Test {
  protected:
    // Adds four towns of 千代田区 to the seven basic rows. Three have readings beginning with ﾜ, ｦ and
    // ﾝ, the end of the kana order, where sorting and filtering are easiest to get wrong. The
    // fourth is the placeholder that stands for the rest of the ward.
    void SetUp() override {
        std::vector<CsvRow> rows = TwoPrefectures();
        rows.push_back(
            {u8"1000011", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾜｶﾊﾞ", u8"東京都", u8"千代田区", u8"若葉"});
        rows.push_back(
            {u8"1000012", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ｦﾁ", u8"東京都", u8"千代田区", u8"遠地"});
        rows.push_back(
            {u8"1000013", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ﾝﾏ", u8"東京都", u8"千代田区", u8"馬"});
        rows.push_back({u8"1000000", u8"ﾄｳｷｮｳﾄ", u8"ﾁﾖﾀﾞｸ", u8"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ", u8"東京都",
                        u8"千代田区", u8"以下に掲載がない場合"});
        WriteFileBytes(dir.File("ken.csv"), Csv(rows));
        CMyPostalImport import;
        ASSERT_EQ(import.Run(dir.File("ken.csv"), data), kPostalImportOk);
        postal.UseDataPostalFolder();
    }
    // A missing item, an empty text and a text that cannot be converted all come back as the empty
    // string, so a check for "" does not tell them apart.
    std::string Cell(const TfrmAddress& f, int row, int col) {
        const QTableWidgetItem* item = f.griMain->item(row, col);
        std::string s;
        return item && FromQString(item->text(), s) ? U8(s) : "";
    }
    std::vector<std::string> Column(const TfrmAddress& f, int col) {
        std::vector<std::string> out;
        for (int r = 0; r < f.griMain->rowCount(); ++r) out.push_back(Cell(f, r, col));
        return out;
    }
    // Selects a row and presses the OK button. On the upper two levels this goes one level down;
    // on the town level it chooses the town and ends the dialog.
    void Take(TfrmAddress& f, int row) {
        f.griMain->setCurrentCell(row, 0);
        QTest::mouseClick(f.cmd_Ok, Qt::LeftButton);
    }

    TempDir dir;
    ScopedMessageRecorder messages;
    std::string data = dir.path() + "/data/";
    CMyPostal postal{data, dir.path() + "/program/"};
};

TEST_F(AddressBrowserTest, WalksFromPrefectureToTownAndReturnsIt) {
    TfrmAddress f(postal);
    f.SetStart(0, 0, "");
    f.show();
    EXPECT_EQ(f.windowTitle(), Q(u8"Norvela（都道府県）"));
    EXPECT_EQ(Column(f, 1), (std::vector<std::string>{Utf8(u8"東京都"), Utf8(u8"大阪府")}));
    EXPECT_EQ(Cell(f, 0, 0), " --- ");
    EXPECT_EQ(f.lbl_Ken->text(), QStringLiteral("2"));
    // The two buttons lead back to the prefectures and to the cities, so each becomes usable only
    // once the browser stands below that level.
    EXPECT_FALSE(f.cmd_Todo->isEnabled());
    EXPECT_FALSE(f.cmd_Sityo->isEnabled());
    EXPECT_EQ(f.cmd_Ok->text(), Q(u8"選択"));

    Take(f, 0);
    EXPECT_EQ(f.windowTitle(), Q(u8"Norvela（市町村）"));
    EXPECT_EQ(f.lbl_Zyusyo->text(), Q(u8"東京都"));
    EXPECT_EQ(Column(f, 1), (std::vector<std::string>{Utf8(u8"新宿区"), Utf8(u8"千代田区")}));
    EXPECT_TRUE(f.cmd_Todo->isEnabled());
    EXPECT_FALSE(f.cmd_Sityo->isEnabled());

    // Row 1 is 千代田区. Its towns follow their readings and not their codes, which is why 101-0021
    // stands before 100-0001 and the towns in ﾜ, ｦ and ﾝ come last.
    Take(f, 1);
    EXPECT_EQ(f.windowTitle(), Q(u8"Norvela（町域）"));
    EXPECT_EQ(f.lbl_Zyusyo->text(), Q(u8"東京都千代田区"));
    EXPECT_EQ(f.cmd_Ok->text(), Q(u8"決定"));
    EXPECT_TRUE(f.cmd_Sityo->isEnabled());
    // The placeholder row of the whole ward comes first with an empty town.
    EXPECT_EQ(Column(f, 0),
              (std::vector<std::string>{"100-0000", "100-0002", "101-0021", "100-0001", "100-0011",
                                        "100-0012", "100-0013"}));
    EXPECT_EQ(Cell(f, 0, 1), "");
    EXPECT_EQ(f.lbl_Ken->text(), QStringLiteral("7"));

    // The slot is called directly instead of sending a double click; it works on the current cell,
    // so that is set first. It must end the dialog just as the OK button does on this level.
    f.griMain->setCurrentCell(2, 0);
    f.griMainDblClick();
    EXPECT_TRUE(f.IsChosen());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(U8(f.ChosenCode()), "101-0021");
    EXPECT_EQ(U8(f.ChosenPrefecture()), Utf8(u8"東京都"));
    EXPECT_EQ(U8(f.ChosenCity()), Utf8(u8"千代田区"));
    EXPECT_EQ(U8(f.ChosenTown()), Utf8(u8"外神田"));
}

// The browser on the towns of one code: each row a town with its city, the one taken given
// back whole; from there the user may still walk to the prefecture's cities.
class AddressChoicesTest : public AddressBrowserTest {
  protected:
    // The base SetUp is not called, so only the shared codes are installed and no Tokyo or Osaka
    // rows can appear in the lists.
    void SetUp() override {
        WriteFileBytes(dir.File("shared.csv"), Csv(SharedCodes()));
        ASSERT_EQ(CMyPostalImport().Run(dir.File("shared.csv"), data), kPostalImportOk);
        postal.UseDataPostalFolder();
    }
};

TEST_F(AddressChoicesTest, TheTownsOfOneCodeAreOfferedAndTheOneTakenComesBack) {
    const std::vector<PostalAddress> rows = postal.LookupAll("929-1406");
    ASSERT_EQ(rows.size(), 3u);
    TfrmAddress f(postal);
    f.SetChoices(rows);
    f.show();
    EXPECT_EQ(f.windowTitle(), Q(u8"Norvela（町域）"));
    EXPECT_EQ(f.lbl_Zyusyo->text(), Q(u8"石川県"));
    EXPECT_EQ(f.lbl_Ken->text(), QStringLiteral("3"));
    EXPECT_EQ(Column(f, 0), (std::vector<std::string>(3, "929-1406")));
    std::vector<std::string> towns = Column(f, 1);
    // Sorted because the browser's own order is not what this check is about; for the same reason
    // the row to take is searched for by name below.
    std::sort(towns.begin(), towns.end());
    EXPECT_EQ(towns, (std::vector<std::string>{Utf8(u8"羽咋郡宝達志水町下石"),
                                               Utf8(u8"羽咋郡宝達志水町散田"),
                                               Utf8(u8"羽咋郡宝達志水町石坂")}));
    int row = 0;
    while (Cell(f, row, 1) != Utf8(u8"羽咋郡宝達志水町下石")) ++row;
    Take(f, row);
    ASSERT_TRUE(f.IsChosen());
    // ChosenChoice() is an index into the rows handed to SetChoices, not the row of the grid, so
    // it stays right when the browser shows them in another order.
    EXPECT_EQ(U8(rows[static_cast<size_t>(f.ChosenChoice())].cityAndTown),
              Utf8(u8"羽咋郡宝達志水町下石"));
    EXPECT_EQ(f.ChosenCode(), "929-1406");
    EXPECT_EQ(U8(f.ChosenPrefecture()), Utf8(u8"石川県"));
    // Only the joined text is compared, so this check does not fix where the city ends and the
    // town begins.
    EXPECT_EQ(U8(f.ChosenCity() + f.ChosenTown()), Utf8(u8"羽咋郡宝達志水町下石"));

    // 市区町村 leaves the code's towns for the prefecture's cities.
    TfrmAddress walk(postal);
    walk.SetChoices(rows);
    walk.show();
    ASSERT_TRUE(walk.cmd_Sityo->isEnabled());
    QTest::mouseClick(walk.cmd_Sityo, Qt::LeftButton);
    // The list holds the cities of 石川県 alone; the shared codes of 北海道 are in the same files but
    // must not show.
    EXPECT_EQ(Column(walk, 1), std::vector<std::string>{Utf8(u8"羽咋郡宝達志水町")});
    Take(walk, 0);
    EXPECT_EQ(walk.Level(), 2);
    // Once the city is entered, all its towns are listed, not just those of the code: three of
    // 929-1406 and one of 929-1405.
    EXPECT_EQ(walk.lbl_Ken->text(), QStringLiteral("4"));
}

TEST_F(AddressBrowserTest, KanaRowsFilterAndResetOnDescending) {
    TfrmAddress f(postal);
    // Starts on the cities of 東京都 without passing through the prefecture list.
    f.SetStart(1, 12, SJ(u8"東京都"));
    f.show();
    Take(f, 1);  // 千代田区
    ASSERT_EQ(f.Level(), 2);
    // The ﾜ button must give 若葉 alone. The towns read ｦﾁ and ﾝﾏ belong to no case but the full
    // list, so a filter that takes everything from ﾜ onwards would fail here.
    struct Case {
        QPushButton* button;
        std::vector<std::string> towns;
        const char* count;
    } cases[] = {
        {f.cmd_w, {Utf8(u8"若葉")}, "1"},
        {f.cmd_k, {Utf8(u8"皇居外苑")}, "1"},
        {f.cmd_n, {""}, "0"},  // no town under ナ: one empty row, count 0
        {f.cmd_all,
         {"", Utf8(u8"皇居外苑"), Utf8(u8"外神田"), Utf8(u8"千代田"), Utf8(u8"若葉"),
          Utf8(u8"遠地"), Utf8(u8"馬")},
         "7"},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_EQ(Column(f, 1), c.towns) << c.count;
        EXPECT_EQ(f.lbl_Ken->text(), QString::fromLatin1(c.count));
    }
    QTest::mouseClick(f.cmd_w, Qt::LeftButton);
    // Dark blue text marks a list that a kana row has narrowed; the last check of this test
    // expects the ordinary colour once the filter is gone.
    EXPECT_EQ(f.griMain->item(0, 1)->foreground().color(), QColor(0, 0, 128));
    // Taking the empty row of an empty list beeps.
    QTest::mouseClick(f.cmd_n, Qt::LeftButton);
    Take(f, 0);
    EXPECT_EQ(messages.recorder.beeps, 1);
    EXPECT_FALSE(f.IsChosen());

    // A filtered prefecture list; descending shows every city.
    QTest::mouseClick(f.cmd_Todo, Qt::LeftButton);
    EXPECT_EQ(f.Level(), 0);
    // The ﾀ row keeps 東京都, read ﾄｳｷｮｳﾄ, and hides 大阪府.
    QTest::mouseClick(f.cmd_t, Qt::LeftButton);
    EXPECT_EQ(Column(f, 1), (std::vector<std::string>{Utf8(u8"東京都")}));
    Take(f, 0);
    // Had the ﾀ row stayed on after descending, 新宿区, read with ｼ, would be missing from the
    // cities.
    EXPECT_EQ(f.KanaRow(), 0);
    EXPECT_EQ(Column(f, 1), (std::vector<std::string>{Utf8(u8"新宿区"), Utf8(u8"千代田区")}));
    EXPECT_EQ(f.griMain->item(0, 1)->foreground().color(),
              f.palette().brush(QPalette::WindowText).color());
}

TEST_F(AddressBrowserTest, CancelAfterChoosingGivesNothing) {
    TfrmAddress f(postal);
    f.SetStart(0, 0, "");
    f.show();
    // Two steps down, a prefecture and a city have been taken but no town, so closing now must not
    // count as a choice.
    Take(f, 0);
    Take(f, 0);
    ASSERT_EQ(f.Level(), 2);
    QTest::mouseClick(f.cmd_Close, Qt::LeftButton);
    EXPECT_FALSE(f.IsChosen());
    EXPECT_EQ(f.result(), QDialog::Rejected);

    TfrmAddress g(postal);
    g.SetStart(1, 12, SJ(u8"東京都"));
    g.show();
    Take(g, 0);
    // Escape goes to the dialog itself and must end the same way as the close button.
    QTest::keyClick(&g, Qt::Key_Escape);
    EXPECT_FALSE(g.IsChosen());
}

TEST_F(AddressBrowserTest, MissingFilesShowOneEmptyRow) {
    // The set was installed by SetUp and is removed before the browser is built, so its first list
    // already has nothing to read.
    std::filesystem::remove_all(data + "yubin");
    TfrmAddress f(postal);
    f.SetStart(0, 0, "");
    f.show();
    // The grid keeps one blank row while the label counts 0, so the count and not the number of
    // rows tells whether there is data. Taking that row only beeps and leaves the level as it was.
    EXPECT_EQ(f.griMain->rowCount(), 1);
    EXPECT_EQ(f.lbl_Ken->text(), QStringLiteral("0"));
    Take(f, 0);
    EXPECT_EQ(messages.recorder.beeps, 1);
    EXPECT_EQ(f.Level(), 0);
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

TEST_F(AddressBrowserTest, ZoomAboveHundredScalesTheLayout) {
    TfrmAddress normal(postal, 100);
    EXPECT_EQ(normal.size(), QSize(498, 372));
    EXPECT_EQ(normal.cmd_Ok->geometry(), QRect(280, 336, 97, 28));
    // At 150 percent 498 x 372 becomes 747 x 558. Fractions are cut off: the button's width of 97
    // gives 145.5 and ends as 145.
    TfrmAddress zoomed(postal, 150);
    EXPECT_EQ(zoomed.size(), QSize(747, 558));
    EXPECT_EQ(zoomed.cmd_Ok->geometry(), QRect(420, 504, 145, 42));
    EXPECT_EQ(zoomed.griMain->columnWidth(1), 292);
    EXPECT_EQ(zoomed.cmd_Ok->font().pixelSize(), 18);
    // A zoom below 100 is treated as 100, so the window does not shrink.
    TfrmAddress small(postal, 80);
    EXPECT_EQ(small.size(), QSize(498, 372));
}

// The program's import form takes folders, remembered path 3 and the download page from the
// settings object and turns the program's lookups to the imported files.
TEST(PostalWindowsWithSettings, FormsUseTheSettingsObject) {
    // Comes first so that the settings object and the folders it hands out belong to the test's
    // own home.
    ScopedTestHome home;
    ScopedMessageRecorder messages;
    const std::string program = home.dir().path() + "/program/";
    std::filesystem::create_directories(program);
    CMyGlobal global(program);
    // The data folder is made by the test, as the document folder is filled by it, before the form
    // and the lookups use either.
    ASSERT_TRUE(MakeDirectories(global.Path().DataFolder()));
    global.SetRecentPath(3, "/somewhere/KEN_ALL.CSV");
    global.SetPostalPage("https://example.jp/zip");
    WriteFileBytes(global.Path().DocumentFolder() + "/ken.csv", Csv(TwoPrefectures()));

    CMyPostal postal(global.Path().DataFolder(), global.Path().ProgramFolder());
    // No postal files exist yet in either folder, which leaves the program folder selected. The
    // switch to the data folder seen further down is therefore the form's work.
    postal.SelectPostalFolder();
    TfrmYubinInport form(global, postal);
    EXPECT_EQ(form.txt_Path->text(), QStringLiteral("/somewhere/KEN_ALL.CSV"));
    EXPECT_EQ(form.txt_Post->text(), QStringLiteral("https://example.jp/zip"));
    form.txt_Path->setText(QStringLiteral("ken.csv"));
    QTest::mouseClick(form.cmd_Inport, Qt::LeftButton);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"正常にインポートされました。"));
    // The full path is remembered in the settings, not the bare name that was entered.
    EXPECT_EQ(global.GetRecentPath(3), global.Path().DocumentFolder() + "/ken.csv");
    EXPECT_TRUE(postal.UsesDataFolder());
    EXPECT_NE(postal.FindPostalCode("100-0001"), nullptr);

    TfrmAddress browser(postal, 120);
    // 120 percent gives 597.6 x 446.4, cut off to 597 x 446. The browser shares postal with the
    // form, so it lists the two prefectures just imported.
    EXPECT_EQ(browser.size(), QSize(597, 446));
    browser.SetStart(0, 0, "");
    browser.show();
    EXPECT_EQ(browser.lbl_Ken->text(), QStringLiteral("2"));
}

}  // namespace
