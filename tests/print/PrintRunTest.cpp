// Print runs over the printer object with a scripted print dialog, into PDF files read back with
// poppler: page ranges over postcards and label sheets, the preview's own print commands, the
// scales given back, and the calibration that PDF files never get.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <filesystem>
#include <regex>

#include "CMyListPrint.h"
#include "CMyNewYearBook.h"
#include "CMyNewYearFields.h"
#include "CMyNewYearRun.h"
#include "CMyPdfDC.h"
#include "CMyPrint.h"
#include "CMyPrintCalibration.h"
#include "CMyPrintRun.h"
#include "CMyRec.h"
#include "CPrn.h"
#include "FileSystem.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"

namespace {

// The own print dialog, answering with a page range.
class ScriptedDialogs : public IPrintDialogs {
  public:
    int OwnPrintDialog(QWidget*, PrintRecord& record, const std::string& title,
                       int currentPage) override {
        ++calls;
        lastTitle = title;
        lastCurrentPage = currentPage;
        lastSenderCaption = U8(record.senderCaption);
        offeredPaper = record.settings.PaperSize();
        if (!choose.Empty()) {
            record.settings = choose;
            return 2;
        }
        record.fromPage = from;
        record.toPage = to;
        return 1;
    }
    bool SystemPrintDialog(QWidget*, QPrinter&, PrintRecord&) override { return false; }
    bool PrintSetupDialog(QWidget*, QPrinter&) override { return false; }
    QString PdfFileName(QWidget*, const QString& suggested) override {
        ++pdfAsks;
        suggestedPdf = suggested;
        return pdfAnswer;
    }
    int from = 1, to = 9999, calls = 0, lastCurrentPage = -99;
    int pdfAsks = 0;
    QString suggestedPdf;
    QString pdfAnswer;  // the file a PDF job without one is given; "" cancels
    std::string lastTitle;
    std::string lastSenderCaption;  // UTF-8
    int offeredPaper = -1;          // the paper number the dialog opened with
    CMyPrinterSettings choose;      // set: chosen through プリンタ設定... (result 2)
};

class PrintRunTest : public testing::Test {
  protected:
    void SetUp() override {
        EnsureGuiApp();
        MakeAddressBook(db);
        std::filesystem::create_directories(user);
        print.SetLayout(&layout);
        print.SetNotice(ShowRequest);
        prn.Notice = ShowRequest;
        print.SetDialogs(&dialogs);
        print.SetPrintKind(0);
        prn.SetFolders(user, NORVELA_BIN_DIR);
        prn.SetTable(&db);
        print.SetPrinterOverride(CMyPrinterSettings::PdfFile(pdf, 210, 297));
        SetBuiltInLayout(layout, 2);
    }
    // Recipients R01..Rn, marked, in that order of reading.
    void AddRecords(int n) {
        for (int i = 1; i <= n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "R%02d", i);
            const std::u8string n8(reinterpret_cast<const char8_t*>(name));
            AddContact(db, {{BookField::kSender, u8"0"},
                            {BookField::kPrint, u8"1"},
                            {BookField::kName, n8},
                            {BookField::kKana, n8}});
        }
    }
    // A layout of kind whose name item is horizontal, so each page's name reads as one word.
    std::string SaveLayout(const char8_t* utf8, int kind) {
        PrintLayout l;
        SetBuiltInLayout(l, kind);
        l.Items[1].Enabled = 1;
        l.Items[1].Font.SetVertical(0);
        l.Items[1].Font.Width = 4000;
        EXPECT_EQ(SaveLayoutFile(l, LayoutFilePath(user, SJ(utf8))), 0);
        return SJ(utf8);
    }
    // The record names on each page of the PDF.
    std::vector<std::vector<std::string>> Pages() {
        std::vector<std::vector<std::string>> pages;
        for (const PdfWord& w : PdfWords(pdf)) {
            if (!std::regex_match(w.text, std::regex("R[0-9][0-9]"))) continue;
            if (static_cast<int>(pages.size()) < w.page) pages.resize(w.page);
            pages[w.page - 1].push_back(w.text);
        }
        return pages;
    }
    std::string Condition() { return SJ(u8"印字区分='1' and 宛名区分='0'"); }
    std::string Sort() { return SJ(u8"カナ, 名前"); }

    TempDir dir;
    std::string user = dir.File("user");
    std::string pdf = dir.File("out.pdf");
    ScopedMessageRecorder messages;
    CMyDB db;
    PrintLayout layout;
    CMyPrint print;
    CPrn prn{&layout};
    CMyPrintRun run{prn, print, ShowRequest};
    ScriptedDialogs dialogs;
};

using Names = std::vector<std::vector<std::string>>;

TEST_F(PrintRunTest, RangeOverPostcardsPrintsThoseRecordsOnly) {
    AddRecords(5);
    const std::string name = SaveLayout(u8"はがき", 2);
    const double scaleX = layout.Items[0].Font.ScaleX, scaleY = layout.Items[7].Font.ScaleY;
    dialogs.from = 2;
    dialogs.to = 3;
    ASSERT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kPrinted)
        << messages.recorder.LastTextUtf8();
    EXPECT_EQ(dialogs.lastTitle, name);
    EXPECT_EQ(dialogs.lastCurrentPage, 0);
    EXPECT_EQ(run.PagesPrinted(), 2);
    EXPECT_EQ(Pages(), (Names{{"R02"}, {"R03"}}));
    // The design scales are back for the preview, the designer and the next run.
    for (const LayoutItem& item : layout.Items) {
        EXPECT_EQ(item.Font.ScaleX, scaleX);
        EXPECT_EQ(item.Font.ScaleY, scaleY);
    }
}

// Two marked senders, the second first by reading: every run takes the first in the book, and
// the dialog names it; a layout without sender items names none.
TEST_F(PrintRunTest, TheSenderIsTheSameInEveryRunAndTheDialogNamesIt) {
    AddContact(db, {{BookField::kSender, u8"1"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"見本　太郎"},
                    {BookField::kKana, u8"ﾐﾎﾝ ﾀﾛｳ"}});
    AddContact(db, {{BookField::kSender, u8"1"},
                    {BookField::kPrint, u8"1"},
                    {BookField::kName, u8"青木　花子"},
                    {BookField::kKana, u8"ｱｵｷ ﾊﾅｺ"}});
    AddRecords(1);
    const std::string name = SJ(u8"普通はがき(１)");
    const std::string condition = SJ(u8"印字区分='1' and 宛名区分='0'");
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(run.Print(nullptr, name, 2, condition, SJ(u8"カナ")), CMyPrintRun::kPrinted);
        EXPECT_EQ(U8(prn.Sender().Name), Utf8(u8"見本　太郎"));
        EXPECT_EQ(dialogs.lastSenderCaption, Utf8(u8"差出人: 見本　太郎"));
    }
    for (int item = CPrn::kFirstSenderItem; item <= CPrn::kLastSenderItem; ++item)
        layout.Items[item].Enabled = 0;
    EXPECT_EQ(prn.SenderCaption(), "");
}

// A paper chosen through プリンタ設定... becomes the layout's printer file (a built-in layout
// never saved gets its defaults saved beside it), and the next run's dialog opens on it.
TEST_F(PrintRunTest, APaperChosenInTheDialogIsKeptForTheLayout) {
    AddRecords(2);
    const std::string name = SJ(u8"年賀状");
    const std::string printerFile = PrinterFilePath(user, name);
    ASSERT_FALSE(Fs().Exists(LayoutFilePath(user, name)));
    print.SetPrinterOverride(CMyPrinterSettings());
    dialogs.choose = CMyPrinterSettings::PdfFile(pdf, 148, 210);  // A5
    ASSERT_EQ(run.Print(nullptr, name, 1, SJ(u8"印字区分='1'"), SJ(u8"カナ")),
              CMyPrintRun::kPrinted)
        << messages.recorder.LastTextUtf8();
    ASSERT_TRUE(Fs().Exists(printerFile));
    EXPECT_TRUE(Fs().Exists(LayoutFilePath(user, name)));
    EXPECT_EQ(run.PagesPrinted(), 2);

    dialogs.choose = CMyPrinterSettings();
    ASSERT_EQ(run.Print(nullptr, name, 1, SJ(u8"印字区分='1'"), SJ(u8"カナ")),
              CMyPrintRun::kPrinted);
    EXPECT_EQ(dialogs.offeredPaper, 11);
    EXPECT_EQ(layout.HasPrinter, 1);
}

// The PDF printer of the setup dialog names no file: every job asks for one, offered in the
// documents folder under the job's name, and the layout keeps the printer, never the file (the
// next job would overwrite it unasked). A cancelled choice prints nothing and says nothing;
// with nobody to ask, the run says why in Japanese instead of Qt's "No file name specified".
TEST_F(PrintRunTest, APdfPrinterWithoutAFileAsksEveryJobForOne) {
    AddRecords(2);
    const std::string name = SaveLayout(u8"はがき", 2);
    print.SetPrinterOverride(CMyPrinterSettings());
    dialogs.choose = CMyPrinterSettings::PdfFile("", 100, 148);
    dialogs.pdfAnswer = QString::fromStdString(pdf);
    ASSERT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kPrinted)
        << messages.recorder.LastTextUtf8();
    EXPECT_EQ(dialogs.pdfAsks, 1);
    EXPECT_EQ(dialogs.suggestedPdf,
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                  QString::fromUtf8("/はがき.pdf"));
    EXPECT_EQ(Pages(), (Names{{"R01"}, {"R02"}}));
    EXPECT_EQ(print.LayoutSettings().DeviceName(), "PDF");
    EXPECT_EQ(print.LayoutSettings().Port(), "");

    std::filesystem::remove(pdf);
    dialogs.choose = CMyPrinterSettings();
    dialogs.pdfAnswer.clear();
    const size_t boxes = messages.recorder.boxes.size();
    EXPECT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kNotOpened);
    EXPECT_EQ(dialogs.pdfAsks, 2);
    EXPECT_EQ(messages.recorder.boxes.size(), boxes);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    print.SetDialogs(nullptr);
    EXPECT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kNotOpened);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), "PDFファイル名が指定されていません。");
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(PrintRunPdfName, TheSuggestedFileIsTheJobsNameInTheFolder) {
    EXPECT_EQ(CMyPrint::SuggestedPdfFile(QStringLiteral("/d"), SJ(u8"一覧印刷")),
              QString::fromUtf8("/d/一覧印刷.pdf"));
    for (const std::string& unfit : {std::string(), std::string(" "), SJ(u8"a/b"), SJ(u8"..")})
        EXPECT_EQ(CMyPrint::SuggestedPdfFile(QStringLiteral("/d"), unfit),
                  QString::fromUtf8("/d/宛名印刷.pdf"))
            << unfit;
}

TEST_F(PrintRunTest, RangeOverALabelSheetPrintsItsTwelveRecords) {
    AddRecords(30);
    const std::string name = SaveLayout(u8"ラベル", 7);
    dialogs.from = dialogs.to = 2;
    ASSERT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kPrinted);
    EXPECT_EQ(run.PagesPrinted(), 1);
    std::vector<std::string> expected;
    for (int i = 13; i <= 24; ++i) expected.push_back("R" + std::to_string(i));
    const Names pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> got = pages[0];
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// The contacts recorded after a run are exactly those printed: a page range over postcards,
// a range over label sheets, and a first sheet started at a later label.
TEST_F(PrintRunTest, RecordingAfterARunMarksExactlyThePrintedContacts) {
    const struct {
        const char* label;
        int records, kind, from, to, startLabel;
        std::vector<int> printed;  // table records
    } cases[] = {
        {"postcards 2-3", 5, 2, 2, 3, 0, {1, 2}},
        {"labels sheet 2", 30, 7, 2, 2, 0, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {"labels from label 6", 30, 7, 1, 1, 5, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        db.ClearRecords();
        AddRecords(c.records);
        const std::string name = SaveLayout(c.kind == 2 ? u8"年賀はがき" : u8"年賀ラベル", c.kind);
        dialogs.from = c.from;
        dialogs.to = c.to;
        prn.ChooseStart = [&] {
            prn.SetStartLabel(c.startLabel);
            return true;
        };
        prn.NewYear = 2027;
        ASSERT_EQ(run.Print(nullptr, name, c.kind, Condition(), Sort()), CMyPrintRun::kPrinted)
            << c.label;
        EXPECT_EQ(prn.PrintedRecords, c.printed) << c.label;
        // Into a PDF nothing is asked unless the user ticked it; the question names the count
        // and the year.
        prn.RecordFileRuns = false;
        EXPECT_EQ(CMyNewYearRun::RecordAfterRun(prn, name, c.kind, nullptr), "");
        EXPECT_EQ(db.GetValueByName(SJ(u8"送付2027"), c.printed[0]), std::string("0"));
        prn.RecordFileRuns = true;
        std::string asked;
        const auto yes = [&](const MessageBoxRequest& q) {
            asked = U8(q.text);
            return q.defaultButton == MsgResult::Yes;
        };
        EXPECT_EQ(CMyNewYearRun::RecordAfterRun(prn, name, c.kind, yes), "");
        EXPECT_EQ(asked, Utf8(u8"印刷した") + std::to_string(c.printed.size()) +
                             Utf8(u8"件の宛名に2027年の年賀状送付を記録しますか？"));
        std::vector<int> sent;
        for (int r = 0; r < db.RecordCount(); ++r)
            if (std::string(db.GetValueByName(SJ(u8"送付2027"), r)) == "1") sent.push_back(r);
        EXPECT_EQ(sent, c.printed) << c.label;
    }
}

// A 喪中 notice for 2027 keeps the contact off the 2027 年賀状 run, not off the 2028 one, and
// not off an ordinary card, after which its 寒中見舞い can be recorded.
TEST_F(PrintRunTest, MourningSkipsOnlyTheNewYearCardsOfItsYear) {
    AddRecords(3);
    ASSERT_EQ(CMyNewYearBook::Mark(db, {1}, 2027, CMyNewYearRecord::kMourning, true).changed, 1);
    const std::string nenga = SaveLayout(u8"年賀状", 1);
    const std::string plain = SaveLayout(u8"はがき", 2);
    prn.NewYear = 2027;
    ASSERT_EQ(run.Print(nullptr, nenga, 1, Condition(), Sort()), CMyPrintRun::kPrinted);
    EXPECT_EQ(Pages(), (Names{{"R01"}, {"R03"}}));
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"喪中の1件を除きました。"));
    // Any layout whose name begins with 年賀 is a 年賀状 layout, whatever its kind.
    EXPECT_TRUE(CMyNewYearRun::IsNewYearLayout(SJ(u8"年賀ラベル"), 7));
    EXPECT_FALSE(CMyNewYearRun::IsNewYearLayout(SJ(u8"はがき"), 2));

    const size_t boxes = messages.recorder.boxes.size();
    prn.NewYear = 2028;
    ASSERT_EQ(run.Print(nullptr, nenga, 1, Condition(), Sort()), CMyPrintRun::kPrinted);
    EXPECT_EQ(Pages(), (Names{{"R01"}, {"R02"}, {"R03"}}));
    prn.NewYear = 2027;
    ASSERT_EQ(run.Print(nullptr, plain, 2, Condition(), Sort()), CMyPrintRun::kPrinted);
    EXPECT_EQ(Pages(), (Names{{"R01"}, {"R02"}, {"R03"}}));
    EXPECT_EQ(messages.recorder.boxes.size(), boxes);

    prn.RecordFileRuns = true;
    std::string asked;
    EXPECT_EQ(CMyNewYearRun::RecordAfterRun(prn, plain, 2,
                                            [&](const MessageBoxRequest& q) {
                                                asked = U8(q.text);
                                                return true;
                                            }),
              "");
    EXPECT_EQ(asked, Utf8(u8"喪中の1件の宛名に2027年の寒中見舞い送付を記録しますか？"));
    EXPECT_STREQ(db.GetValueByName(SJ(u8"寒中2027"), 1), "1");
    EXPECT_STREQ(db.GetValueByName(SJ(u8"寒中2027"), 0), "0");
    EXPECT_STREQ(db.GetValueByName(SJ(u8"送付2027"), 1), "0");
}

// A range past the last page (or backwards) would feed one blank card through the printer:
// the run says there is nothing to print and starts no document.
TEST_F(PrintRunTest, ARangeWithoutPagesStartsNoDocument) {
    AddRecords(3);
    const std::string name = SaveLayout(u8"はがき", 2);
    const struct { int from, to; } ranges[] = {{5, 9}, {3, 2}};
    for (const auto& r : ranges) {
        dialogs.from = r.from;
        dialogs.to = r.to;
        messages.recorder.Clear();
        EXPECT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kNoPages)
            << r.from;
        EXPECT_EQ(run.PagesPrinted(), 0);
        EXPECT_FALSE(std::filesystem::exists(pdf)) << r.from;
        EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷データがありません。"));
        EXPECT_EQ(print.DeviceContext(), nullptr);
    }
    dialogs.from = 3;
    dialogs.to = 9;
    ASSERT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kPrinted);
    EXPECT_EQ(Pages(), (Names{{"R03"}}));
}

// List printing likewise: an empty list, or a range past its pages, sends no empty job.
TEST_F(PrintRunTest, AListWithoutPagesInTheRangeStartsNoDocument) {
    CMyRec rec;
    rec.Bind(&db);
    rec.SetFilter("");
    EXPECT_EQ(CMyListPrint::Print(print, nullptr, rec, ShowRequest), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷されるデータがありませんでした。"));
    AddRecords(3);
    rec.SetFilter("");
    dialogs.from = 2;
    dialogs.to = 9;
    messages.recorder.Clear();
    EXPECT_EQ(CMyListPrint::Print(print, nullptr, rec, ShowRequest), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷されるデータがありませんでした。"));
    EXPECT_EQ(rec.Eof(), 1);
    EXPECT_EQ(print.DeviceContext(), nullptr);
    dialogs.from = 1;
    EXPECT_EQ(CMyListPrint::Print(print, nullptr, rec, ShowRequest), 1);
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(PrintRunTest, PreviewPrintsTheShownPageWhateverTheDialogSays) {
    AddRecords(5);
    const std::string name = SaveLayout(u8"はがき", 2);
    ASSERT_TRUE(prn.PrepareRun(name, 2, Condition(), Sort()));
    EXPECT_EQ(prn.LayoutName, name);
    prn.Records.GoTo(1);
    EXPECT_EQ(run.PrintFromPreview(nullptr, 4), 1);
    EXPECT_EQ(dialogs.lastCurrentPage, -1);  // the dialog offers only 現在のページ
    EXPECT_EQ(Pages(), (Names{{"R04"}}));
    EXPECT_EQ(prn.Records.Position(), 1);
    dialogs.from = 4;
    dialogs.to = 9999;
    EXPECT_EQ(run.PrintFromPreview(nullptr, -1), 1);
    EXPECT_EQ(dialogs.lastCurrentPage, 0);
    EXPECT_EQ(Pages(), (Names{{"R04"}, {"R05"}}));
    EXPECT_EQ(prn.Records.Position(), 1);
}

TEST_F(PrintRunTest, NothingToPrintOpensNothing) {
    AddRecords(2);
    EXPECT_EQ(run.Print(nullptr, SaveLayout(u8"はがき", 2), 2, SJ(u8"名前='いない'"), Sort()),
              CMyPrintRun::kNoData);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), "印刷データがありません。");
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), "注意");
    EXPECT_EQ(dialogs.calls, 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The renderer, the run and the printer each tell their messages to the function their caller
// gave, in the order they arise, and none of them shows a box itself.
TEST_F(PrintRunTest, MessagesGoToTheCallersFunctionNotToTheMessageService) {
    AddRecords(2);
    std::vector<MessageBoxRequest> told;
    const NoticeFn keep = [&](const MessageBoxRequest& m) { told.push_back(m); };
    prn.Notice = keep;
    print.SetNotice(keep);
    CMyPrintRun quiet(prn, print, keep);
    const std::string name = SaveLayout(u8"はがき", 2);
    EXPECT_EQ(quiet.Print(nullptr, name, 2, SJ(u8"名前='いない'"), Sort()), CMyPrintRun::kNoData);
    quiet.SetPageLimit(5, 6);
    EXPECT_EQ(quiet.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kNoPages);
    quiet.SetPageLimit(0, 0);
    print.SetPrinterOverride(CMyPrinterSettings::PdfFile(dir.File("no/such/x.pdf"), 100, 148));
    EXPECT_EQ(quiet.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kNotStarted);
    ASSERT_EQ(told.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(U8(told[i].text), Utf8(u8"印刷データがありません。"));
        EXPECT_EQ(U8(told[i].caption), Utf8(u8"注意"));
    }
    EXPECT_EQ(told[2].caption, "StartDoc");
    EXPECT_EQ(told[2].icon, MsgIcon::Error);
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

TEST_F(PrintRunTest, RefusedDocumentStartStillGivesTheScalesBack) {
    AddRecords(2);
    print.SetPrinterOverride(CMyPrinterSettings::PdfFile(dir.File("no/such/x.pdf"), 100, 148));
    const double scale = layout.Items[5].Font.ScaleX;
    EXPECT_EQ(run.Print(nullptr, SaveLayout(u8"はがき", 2), 2, Condition(), Sort()),
              CMyPrintRun::kNotStarted);
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), "StartDoc");
    EXPECT_EQ(layout.Items[5].Font.ScaleX, scale);
}

TEST_F(PrintRunTest, PdfFilesAreNeverMovedByACalibration) {
    AddRecords(1);
    const std::string name = SaveLayout(u8"はがき", 2);
    ASSERT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kPrinted);
    const std::vector<PdfWord> exact = PdfWords(pdf);
    int asked = 0;
    run.PrinterOffset = [&](const std::string&) {
        ++asked;
        return PrintOffset{30, -20};
    };
    ASSERT_EQ(run.Print(nullptr, name, 2, Condition(), Sort()), CMyPrintRun::kPrinted);
    const std::vector<PdfWord> again = PdfWords(pdf);
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(again.size(), exact.size());
    ASSERT_FALSE(exact.empty());
    for (size_t i = 0; i < exact.size(); ++i) {
        EXPECT_NEAR(again[i].xMin, exact[i].xMin, 0.01) << exact[i].text;
        EXPECT_NEAR(again[i].yMin, exact[i].yMin, 0.01) << exact[i].text;
    }
}

TEST(PrintCalibration, OffsetsPerPrinterInTheUsersSettings) {
    TempDir dir;
    const std::string ini = dir.File("KivUser.ini");
    WriteFileBytes(ini, "[OPT]\r\nRITU=120\r\n");
    CMyPrintCalibration calibration(ini);
    EXPECT_EQ(calibration.Offset("NorvelaQ"), (PrintOffset{0, 0}));
    ASSERT_TRUE(calibration.SetOffset("NorvelaQ", {15, -7}));
    ASSERT_TRUE(calibration.SetOffset("odd=name;[x]", {-50, 50}));
    EXPECT_FALSE(calibration.SetOffset("NorvelaQ", {51, 0}));
    EXPECT_FALSE(calibration.SetOffset("", {1, 1}));
    EXPECT_EQ(calibration.Offset("NorvelaQ"), (PrintOffset{15, -7}));
    EXPECT_EQ(calibration.Offset("odd=name;[x]"), (PrintOffset{-50, 50}));
    EXPECT_EQ(calibration.Offset("Other"), (PrintOffset{0, 0}));
    const std::string text = ReadFileBytes(ini);
    EXPECT_NE(text.find("RITU=120\r\n"), std::string::npos);
    EXPECT_NE(text.find("[PRNPOS]\r\nNorvelaQ=+1.5,-0.7\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("odd%3Dname%3B%5Bx%5D=-5.0,+5.0"), std::string::npos) << text;
    // A value edited out of range by hand counts as none.
    WriteFileBytes(ini, "[PRNPOS]\r\nNorvelaQ=+9.0,0\r\n");
    EXPECT_EQ(calibration.Offset("NorvelaQ"), (PrintOffset{0, 0}));

    const struct {
        const char* text;
        bool ok;
        int tenths;
    } cases[] = {{"1.5", true, 15},   {"-0.3", true, -3}, {"+5", true, 50}, {"5.1", false, 0},
                 {"-5.0", true, -50}, {"0", true, 0},     {"", false, 0},   {"1.", true, 10},
                 {".5", true, 5},     {"1,5", false, 0},  {"x", false, 0},  {"1.55", false, 0}};
    for (const auto& c : cases) {
        int t = 99;
        EXPECT_EQ(CMyPrintCalibration::Parse(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.tenths) << c.text;
        }
    }
}

}  // namespace

namespace {

TEST(PrintCalibration, ThePageHasItsRulersFromThePapersEdge) {
    EnsureGuiApp();
    TempDir dir;
    const std::string pdf = dir.File("calibration.pdf");
    CMyPdfDC dc(pdf, 100, 148);
    ASSERT_TRUE(dc.StartDoc("calibration"));
    ASSERT_TRUE(dc.StartPage());
    CMyPrintCalibration::DrawPage(dc, 100, 148, "NorvelaQ", "2026/12/22");
    ASSERT_TRUE(dc.EndDoc());
    bool top20 = false, left30 = false, name = false, date = false;
    for (const PdfWord& w : PdfWords(pdf)) {
        const double cx = (w.xMin + w.xMax) / 2, cy = (w.yMin + w.yMax) / 2;
        if (w.text == "20" && cy < 8 && std::abs(cx - 20) < 0.5) top20 = true;
        if (w.text == "30" && cx < 10 && std::abs(cy - 30) < 0.7) left30 = true;
        name = name || w.text == "NorvelaQ";
        date = date || w.text == "2026/12/22";
    }
    EXPECT_TRUE(top20);
    EXPECT_TRUE(left30);
    EXPECT_TRUE(name);
    EXPECT_TRUE(date);
}

}  // namespace
