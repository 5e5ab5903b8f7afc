// Print runs through a private CUPS queue that prints into a file: the calibration moves every
// item of a run on that queue by the user's offset while a PDF file of the same run stays exact;
// a queue that refuses the job is reported with the caption 注意; and the program itself —
// marks, 印刷, the layout list, the own print dialog — sends the marked recipients' New Year
// cards to the queue.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "CMyGlobal.h"
#include "CMyLayouts.h"
#include "CMyListPrint.h"
#include "CMyNewYearFields.h"
#include "CMyPrint.h"
#include "CMyPrintCalibration.h"
#include "CMyPrintContext.h"
#include "CMyPrintRun.h"
#include "CMyQueuePaper.h"
#include "CMyRenderJob.h"
#include "CPrn.h"
#include "DemoBook.h"
#include "NorvelaProgram.h"
#include "PrintFixtures.h"
#include "PrivateCups.h"
#include "TfrmMain.h"
#include "TfrmPrnDlg.h"
#include "TfrmPrnPos.h"
#include "TfrmPrnSelect.h"
#include "TfrmPrnSetup.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

void EnsureApp() {
    static int argc = 1;
    static char name[] = "cups_run_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

// Waits until the queue has no job left and its file holds something, then makes a PDF of it.
bool WaitForOutput(const std::string& queue, const std::string& ps, const std::string& pdf) {
    for (int i = 0; i < 600; ++i) {
        cups_job_t* jobs = nullptr;
        const int active = cupsGetJobs(&jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        std::error_code ec;
        if (active == 0 && fs::exists(ps, ec) && fs::file_size(ps, ec) > 0)
            return Shell("ps2pdf '" + ps + "' '" + pdf + "'") == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int PdfPages(const std::string& pdf) {
    for (int n = 1; n < 100; ++n)
        if (Shell("pdfinfo '" + pdf + "' | grep -q '^Pages: *" + std::to_string(n) + "$'") == 0)
            return n;
    return 0;
}

// Centre of the ink of page 1, in millimetres from the top-left corner.
QPointF InkCentre(const std::string& pdf, const std::string& prefix) {
    if (Shell("pdftoppm -r 200 -gray -png -f 1 -l 1 '" + pdf + "' '" + prefix + "'") != 0)
        return {};
    const QImage image(QString::fromStdString(prefix + "-1.png"));
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double ink = 255 - qGray(image.pixel(x, y));
            sx += ink * x;
            sy += ink * y;
            n += ink;
        }
    if (n == 0) return {};
    const double mm = 25.4 / 200;
    return {sx / n * mm, sy / n * mm};
}

class CupsRunTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists("/usr/sbin/cupsd")) GTEST_SKIP() << "CUPS is not installed";
        if (geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
        EnsureApp();
        cups_ = std::make_unique<PrivateCups>(dir_.File("cups"));
        ASSERT_TRUE(cups_->Running());
        fs::create_directories(out_);
        chmod(out_.c_str(), 0777);  // the file backend writes as the queue's user
        // A queue with a PPD (Qt offers no queue without one) whose jobs arrive in a file as
        // the PostScript the filters made of them.
        ASSERT_EQ(Shell("lpadmin -p RawQ -E -v file://" + spool_ +
                        " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
                  0)
            << cups_->ErrorLog();
    }
    void TearDown() override { cups_.reset(); }

    // A saved New Year card layout (a printer file is read only beside a layout file) whose
    // printer file names the queue and a postcard.
    void SaveLayoutFiles(const std::string& layoutPath, const std::string& path) {
        PrintLayout saved;
        SetBuiltInLayout(saved, 1);
        ASSERT_EQ(SaveLayoutFile(saved, layoutPath), 0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QStringLiteral("RawQ"));
        printer.setPageSize(QPageSize(QPageSize::Postcard));
        printer.setFullPage(true);
        ASSERT_EQ(CMyPrint::SavePrinterFile(path, CMyPrinterSettings::FromPrinter(printer)), 0);
    }

    TempDir dir_;
    std::string out_ = dir_.File("out");
    std::string spool_ = out_ + "/job.ps";
    std::string output_ = out_ + "/job.pdf";
    std::unique_ptr<PrivateCups> cups_;
    ScopedMessageRecorder messages_;
};

TEST_F(CupsRunTest, CalibrationMovesARunOnTheQueueAndNeverAPdfFile) {
    CMyDB db;
    MakeDemoBook(db);
    const std::string user = dir_.File("user");
    fs::create_directories(user);
    const std::string name = SJ(u8"年賀状");
    SaveLayoutFiles(LayoutFilePath(user, name), PrinterFilePath(user, name));
    CMyPrintCalibration calibration(dir_.File("KivUser.ini"));
    ASSERT_TRUE(calibration.SetOffset("RawQ", {20, 10}));  // 2.0 mm right, 1.0 mm down

    PrintLayout layout;
    CMyPrint print;
    print.SetNotice(ShowRequest);
    print.SetLayout(&layout);
    print.SetPrintKind(2);
    CPrn prn(&layout);
    prn.Notice = ShowRequest;
    CMyPrintRun run(prn, print, ShowRequest);
    prn.SetFolders(user, NORVELA_BIN_DIR);
    prn.SetTable(&db);
    run.PrinterOffset = [&](const std::string& q) { return calibration.Offset(q); };
    const std::string condition = CMyRenderJob::DefaultCondition();
    const std::string sort = CMyRenderJob::DefaultSortKeys();
    ASSERT_EQ(run.Print(nullptr, name, 1, condition, sort), CMyPrintRun::kPrinted)
        << messages_.recorder.LastTextUtf8();
    ASSERT_TRUE(WaitForOutput("RawQ", spool_, output_)) << cups_->ErrorLog();
    EXPECT_EQ(PdfPages(output_), 3);

    // The same run into a PDF file, with the calibration still in force, and the exact pages.
    const std::string direct = dir_.File("direct.pdf");
    print.SetPrinterOverride(CMyPrinterSettings::PdfFile(direct, 100, 148));
    ASSERT_EQ(run.Print(nullptr, name, 1, condition, sort), CMyPrintRun::kPrinted);
    RenderRequest request;
    request.userFolder = user;
    request.programFolder = NORVELA_BIN_DIR;
    request.layoutName = name;
    request.condition = condition;
    request.sortKeys = sort;
    request.pdfPath = dir_.File("exact.pdf");
    CMyRenderJob job;
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);

    const QPointF exact = InkCentre(request.pdfPath, dir_.File("e"));
    const QPointF file = InkCentre(direct, dir_.File("d"));
    const QPointF queued = InkCentre(output_, dir_.File("q"));
    ASSERT_GT(exact.x(), 10.0);
    EXPECT_NEAR(file.x(), exact.x(), 0.05);
    EXPECT_NEAR(file.y(), exact.y(), 0.05);
    // The queue's filters make its page whole points (283 x 419 pt) and fit the exact page
    // (283.46 x 419.53 pt) into it, 0.16 % smaller and centred: up to 0.2 mm at the ink.
    EXPECT_NEAR(queued.x() - exact.x(), 2.0, 0.25);
    EXPECT_NEAR(queued.y() - exact.y(), 1.0, 0.25);
}

TEST_F(CupsRunTest, AJobTheQueueRefusesIsReported) {
    CMyDB db;
    MakeDemoBook(db);
    const std::string user = dir_.File("user");
    fs::create_directories(user);
    const std::string name = SJ(u8"年賀状");
    SaveLayoutFiles(LayoutFilePath(user, name), PrinterFilePath(user, name));
    ASSERT_EQ(Shell("cupsreject RawQ"), 0);
    PrintLayout layout;
    CMyPrint print;
    print.SetNotice(ShowRequest);
    print.SetLayout(&layout);
    print.SetPrintKind(2);
    CPrn prn(&layout);
    prn.Notice = ShowRequest;
    CMyPrintRun run(prn, print, ShowRequest);
    prn.SetFolders(user, NORVELA_BIN_DIR);
    prn.SetTable(&db);
    EXPECT_EQ(run.Print(nullptr, name, 1, CMyRenderJob::DefaultCondition(),
                        CMyRenderJob::DefaultSortKeys()),
              CMyPrintRun::kJobFailed);
    ASSERT_FALSE(messages_.recorder.boxes.empty());
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), "注意");
    EXPECT_EQ(messages_.recorder.LastTextUtf8().rfind("印刷に失敗しました。\n", 0), 0u)
        << messages_.recorder.LastTextUtf8();
    EXPECT_NE(messages_.recorder.LastTextUtf8().find("RawQ"), std::string::npos);
    // Nothing was left behind for the queue either.
    EXPECT_FALSE(fs::exists(spool_));

    // The contact list on the same queue fails as well, never as pages printed.
    QPrinter queue(QPrinter::HighResolution);
    queue.setPrinterName(QStringLiteral("RawQ"));
    print.SetPrinterOverride(CMyPrinterSettings::FromPrinter(queue));
    CMyRec rec;
    rec.Bind(&db);
    rec.SetFilter("");
    messages_.recorder.Clear();
    EXPECT_EQ(CMyListPrint::Print(print, nullptr, rec, ShowRequest), -1);
    EXPECT_EQ(messages_.recorder.LastTextUtf8().rfind("印刷に失敗しました。\n", 0), 0u)
        << messages_.recorder.LastTextUtf8();
    EXPECT_FALSE(fs::exists(spool_));
}

TEST_F(CupsRunTest, TheProgramPrintsTheMarkedNewYearCardsToTheQueue) {
    ScopedTestHome home;
    fs::create_directories(home.dir().File("prog"));
    int expected = 0;
    {
        CMyGlobal global(home.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
        SaveLayoutFiles(CMyLayouts::LayoutFile(global, SJ(u8"年賀状")),
                        CMyLayouts::PrinterFile(global, SJ(u8"年賀状")));
    }
    NorvelaProgram program;
    program.CreateWindows(home.dir().File("prog/"));
    TfrmMain* main = program.Main();
    main->show();
    // The user clears every recipient's mark (the sender stays marked) and marks the first four
    // rows of the list.
    auto marked = [&] {
        CMyRec rec;
        rec.Bind(&main->Table());
        // A filter that matches nothing says so by its code; the count is what matters here.
        rec.SetFilter(SJ(u8"印字区分='1' and 宛名区分='0'"));
        return rec.Count();
    };
    main->MarkAllClick();
    if (marked() != 0) main->MarkAllClick();
    ASSERT_EQ(marked(), 0);
    main->griMain->selectRow(0);
    for (int row = 1; row < 4; ++row)
        main->griMain->selectionModel()->select(
            main->griMain->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    main->mnus_MarkClick(0);
    {
        CMyRec recipients;
        recipients.Bind(&main->Table());
        ASSERT_EQ(recipients.SetFilter(main->PrintCondition()), 0);
        expected = recipients.Count();
        ASSERT_GE(expected, 3);
    }
    // The user picks 年賀状 in the layout list and prints from the own print dialog.
    bool chose = false, printed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* select = dynamic_cast<TfrmPrnSelect*>(modal)) {
            EXPECT_FALSE(select->cmd_New->isEnabled());
            const auto found =
                select->lst_List->findItems(QString::fromUtf8("年賀状"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            select->lst_List->setCurrentItem(found.front());
            chose = true;
            select->cmd_Ok->click();
        } else if (auto* dialog = dynamic_cast<TfrmPrnDlg*>(modal)) {
            EXPECT_EQ(dialog->txt_DevName->text(), QStringLiteral("RawQ"));
            printed = true;
            dialog->cmd_Run->click();
        }
    });
    driver.start(20);
    main->tcmd_Print->trigger();
    driver.stop();
    EXPECT_TRUE(chose);
    EXPECT_TRUE(printed);
    // The one question after a run on paper, answered with its default はい: the printed
    // contacts are recorded as sent for the coming New Year.
    const int year = CMyNewYearFields::CurrentYear();
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u) << messages_.recorder.LastTextUtf8();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"印刷した") + std::to_string(expected) +
                                                     Utf8(u8"件の宛名に") + std::to_string(year) +
                                                     Utf8(u8"年の年賀状送付を記録しますか？"));
    {
        CMyRec sent;
        sent.Bind(&main->Table());
        ASSERT_EQ(sent.SetFilter(CMyNewYearFields::Name(CMyNewYearRecord::kSent, year) + "='1'"),
                  0);
        EXPECT_EQ(sent.Count(), expected);
    }
    ASSERT_TRUE(WaitForOutput("RawQ", spool_, output_)) << cups_->ErrorLog();
    EXPECT_EQ(PdfPages(output_), expected);
    main->close();
}

// A PDF's first page size in points, as pdfinfo reports it.
QSizeF PdfPageSize(const std::string& pdf) {
    std::string info;
    if (FILE* p = popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p)) info.append(buffer, n);
        pclose(p);
    }
    const size_t at = info.find("Page size:");
    double w = 0, h = 0;
    if (at == std::string::npos ||
        std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h) != 2)
        return {};
    return {w, h};
}

// A layout without a printer file asks the default queue for the paper of its own size, by the
// queue's name for it, and never prints on the queue's default paper (A4 here).
TEST_F(CupsRunTest, ALayoutWithoutAPrinterFilePrintsOnThePaperOfItsSize) {
    ASSERT_EQ(Shell("lpadmin -p JpQ -E -v file:///dev/null -P '" NORVELA_PRINT_TEST_DIR
                    "/JapanesePapers.ppd'"),
              0)
        << cups_->ErrorLog();
    bool turned = true;
    EXPECT_EQ(CMyQueuePaper::ForSize(QStringLiteral("JpQ"), 100, 148, &turned).key(),
              QStringLiteral("Hagaki"));
    EXPECT_FALSE(turned);
    EXPECT_EQ(CMyQueuePaper::ForSize(QStringLiteral("JpQ"), 235.4, 119.6, &turned).key(),
              QStringLiteral("Chou3"));
    EXPECT_TRUE(turned);
    // A size the queue does not list is asked for as that size, not by a name of its list.
    const QSizeF odd =
        CMyQueuePaper::ForSize(QStringLiteral("JpQ"), 90, 90, &turned).size(QPageSize::Millimeter);
    EXPECT_NEAR(odd.width(), 90, 0.01);
    EXPECT_NEAR(odd.height(), 90, 0.01);

    CMyDB db;
    MakeDemoBook(db);
    const std::string user = dir_.File("user");
    fs::create_directories(user);
    PrintLayout layout;
    CMyPrint print;
    print.SetNotice(ShowRequest);
    print.SetLayout(&layout);
    print.SetPrintKind(2);
    CPrn prn(&layout);
    prn.Notice = ShowRequest;
    CMyPrintRun run(prn, print, ShowRequest);
    prn.SetFolders(user, NORVELA_BIN_DIR);
    prn.SetTable(&db);
    const std::string name = SJ(u8"年賀状");  // no layout file, no printer file

    ASSERT_EQ(Shell("lpadmin -d JpQ"), 0);
    prn.LoadLayout(name, 1);
    ASSERT_EQ(layout.HasPrinter, 0);
    CMyPrinterDC* dc = print.OpenPrinter(nullptr, 0, "t", 0);
    ASSERT_NE(dc, nullptr) << messages_.recorder.LastTextUtf8();
    EXPECT_EQ(dc->Printer().pageLayout().pageSize().key(), QStringLiteral("Hagaki"));
    print.EndDocument();

    ASSERT_EQ(Shell("lpadmin -d RawQ"), 0);
    ASSERT_EQ(run.Print(nullptr, name, 1, CMyRenderJob::DefaultCondition(),
                        CMyRenderJob::DefaultSortKeys()),
              CMyPrintRun::kPrinted)
        << messages_.recorder.LastTextUtf8();
    ASSERT_TRUE(WaitForOutput("RawQ", spool_, output_)) << cups_->ErrorLog();
    const QSizeF page = PdfPageSize(output_);
    EXPECT_NEAR(page.width(), 100 / 25.4 * 72, 1.5);
    EXPECT_NEAR(page.height(), 148 / 25.4 * 72, 1.5);
}

// The mail pieces ask a queue for its own paper of their size, turned where the queue lists it
// standing the other way: the 洋形 envelopes, used lying (Qt takes a DoublePostcard as 200 x 148
// already).
TEST_F(CupsRunTest, MailPiecesGetTheQueuesOwnPapers) {
    ASSERT_EQ(Shell("lpadmin -p MailQ -E -v file:///dev/null -P '" NORVELA_PRINT_TEST_DIR
                    "/MailPieces.ppd'"),
              0)
        << cups_->ErrorLog();
    const struct {
        int kind;
        const char* paper;
    } cases[] = {{15, "DoublePostcard"}, {16, "EnvKaku2"}, {17, "EnvYou2"}, {18, "EnvYou4"}};
    for (const auto& c : cases) {
        PrintLayout layout;
        SetBuiltInLayout(layout, c.kind);
        bool turned = false;
        const QPageSize paper =
            CMyQueuePaper::ForSize(QStringLiteral("MailQ"), layout.PaperWidth / 100.0,
                                   layout.PaperHeight / 100.0, &turned);
        EXPECT_EQ(paper.key().toStdString(), c.paper) << c.kind;
        QSizeF mm = paper.size(QPageSize::Millimeter);
        if (turned) mm.transpose();
        EXPECT_NEAR(mm.width(), layout.PaperWidth / 100.0, 1) << c.kind;
        EXPECT_NEAR(mm.height(), layout.PaperHeight / 100.0, 1) << c.kind;
        EXPECT_EQ(turned, c.kind == 17 || c.kind == 18) << c.kind;
    }
}

// A printer file that names the paper otherwise than the queue ("Postcard" where the queue
// lists "Hagaki") still gets the queue's own paper of that size, never its default A4.
TEST_F(CupsRunTest, AJobAsksTheQueueForItsOwnPaperOfThePageSize) {
    ASSERT_EQ(Shell("lpadmin -p JpQ -E -v file://" + spool_ +
                    " -P '" NORVELA_PRINT_TEST_DIR "/JapanesePapers.ppd'"),
              0)
        << cups_->ErrorLog();
    CMyDB db;
    MakeDemoBook(db);
    const std::string user = dir_.File("user");
    fs::create_directories(user);
    const std::string name = SJ(u8"年賀状");
    PrintLayout saved;
    SetBuiltInLayout(saved, 1);
    ASSERT_EQ(SaveLayoutFile(saved, LayoutFilePath(user, name)), 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("JpQ"));
    printer.setPageSize(QPageSize(QPageSize::Postcard));
    printer.setFullPage(true);
    ASSERT_EQ(CMyPrint::SavePrinterFile(PrinterFilePath(user, name),
                                        CMyPrinterSettings::FromPrinter(printer)),
              0);
    PrintLayout layout;
    CMyPrint print;
    print.SetNotice(ShowRequest);
    print.SetLayout(&layout);
    print.SetPrintKind(2);
    CPrn prn(&layout);
    prn.Notice = ShowRequest;
    CMyPrintRun run(prn, print, ShowRequest);
    prn.SetFolders(user, NORVELA_BIN_DIR);
    prn.SetTable(&db);
    ASSERT_EQ(run.Print(nullptr, name, 1, CMyRenderJob::DefaultCondition(),
                        CMyRenderJob::DefaultSortKeys()),
              CMyPrintRun::kPrinted)
        << messages_.recorder.LastTextUtf8();
    ASSERT_TRUE(WaitForOutput("JpQ", spool_, output_)) << cups_->ErrorLog();
    // The queue's Hagaki, as its PPD measures it.
    const QSizeF page = PdfPageSize(output_);
    EXPECT_NEAR(page.width(), 283, 0.5);
    EXPECT_NEAR(page.height(), 420, 0.5);
}

// プリンタ設定... of the print dialog is a setup dialog of the queues and their papers.
TEST_F(CupsRunTest, ThePrinterSetupOffersTheQueuesAndTheirPapers) {
    ASSERT_EQ(Shell("lpadmin -p JpQ -E -v file:///dev/null -P '" NORVELA_PRINT_TEST_DIR
                    "/JapanesePapers.ppd'"),
              0)
        << cups_->ErrorLog();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("RawQ"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    TfrmPrnSetup dialog(printer);
    EXPECT_EQ(dialog.cbo_Printer->currentText(), QStringLiteral("RawQ"));
    EXPECT_GE(dialog.cbo_Printer->findText(QStringLiteral("JpQ")), 0);
    EXPECT_EQ(dialog.cbo_Paper->currentText(), QString::fromUtf8("A4シート(210×297mm)"));
    dialog.cbo_Printer->setCurrentIndex(dialog.cbo_Printer->findText(QStringLiteral("JpQ")));
    dialog.cbo_PrinterChange();
    ASSERT_EQ(dialog.cbo_Paper->count(), 3);
    const int hagaki = dialog.cbo_Paper->findText(QString::fromUtf8("はがき"));
    ASSERT_GE(hagaki, 0);
    dialog.cbo_Paper->setCurrentIndex(hagaki);
    dialog.cmd_OkClick();
    EXPECT_EQ(printer.printerName(), QStringLiteral("JpQ"));
    EXPECT_EQ(printer.pageLayout().pageSize().key(), QStringLiteral("Hagaki"));
}

// A PDF file is offered first beside the queues, even a queue called PDF (cups-pdf's name), and
// choosing it leaves a file to be named when the job prints.
TEST_F(CupsRunTest, ThePrinterSetupOffersAPdfFileBesideAQueueCalledPdf) {
    ASSERT_EQ(Shell("lpadmin -p PDF -E -v file:///dev/null -P "
                    "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
              0)
        << cups_->ErrorLog();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("PDF"));
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    TfrmPrnSetup onQueue(printer);
    EXPECT_EQ(onQueue.cbo_Printer->itemText(0), QStringLiteral("PDF"));
    EXPECT_GT(onQueue.cbo_Printer->currentIndex(), 0);
    EXPECT_EQ(onQueue.cbo_Printer->currentText(), QStringLiteral("PDF"));
    onQueue.cmd_OkClick();
    EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(printer.printerName(), QStringLiteral("PDF"));

    printer.setPrinterName(QStringLiteral("RawQ"));
    TfrmPrnSetup toFile(printer);
    EXPECT_EQ(toFile.cbo_Printer->currentText(), QStringLiteral("RawQ"));
    toFile.cbo_Printer->setCurrentIndex(0);
    toFile.cbo_PrinterChange();
    toFile.cbo_Paper->setCurrentIndex(toFile.cbo_Paper->findText(QString::fromUtf8("はがき")));
    toFile.cmd_OkClick();
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QString());
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Postcard);
    EXPECT_TRUE(CMyPrinterSettings::FromPrinter(printer).ToFile());
}

TEST_F(CupsRunTest, CalibrationDialogPrintsItsPageAndStoresTheOffset) {
    CMyPrintCalibration calibration(dir_.File("KivUser.ini"));
    ASSERT_TRUE(calibration.SetOffset("RawQ", {-3, 4}));
    TfrmPrnPos dialog(calibration);
    const int at = dialog.cbo_Printer->findText(QStringLiteral("RawQ"));
    ASSERT_GE(at, 0);
    dialog.cbo_Printer->setCurrentIndex(at);
    EXPECT_DOUBLE_EQ(dialog.txt_X->value(), -0.3);
    EXPECT_DOUBLE_EQ(dialog.txt_Y->value(), 0.4);
    EXPECT_DOUBLE_EQ(dialog.txt_X->maximum(), 5.0);
    dialog.cmd_PrintPageClick();
    EXPECT_TRUE(messages_.recorder.boxes.empty()) << messages_.recorder.LastTextUtf8();
    ASSERT_TRUE(WaitForOutput("RawQ", spool_, output_)) << cups_->ErrorLog();
    EXPECT_EQ(PdfPages(output_), 1);
    dialog.txt_X->setValue(1.5);
    dialog.txt_Y->setValue(-0.7);
    dialog.cmd_OkClick();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(calibration.Offset("RawQ"), (PrintOffset{15, -7}));
}

TEST_F(CupsRunTest, NorvelaCliPrintsToTheQueueItIsGiven) {
    ScopedTestHome home;  // the command's user folder, inherited through the environment
    auto cli = [&](const std::string& args) {
        return Shell(std::string("QT_QPA_PLATFORM=offscreen '") + NORVELA_CLI + "' " + args);
    };
    ASSERT_EQ(cli("demo"), 0);
    // 普通はがき(１) has no printer file: the queue given here prints it.
    ASSERT_EQ(cli("print --layout '普通はがき(１)' --printer RawQ --pages 2-3"), 0);
    ASSERT_TRUE(WaitForOutput("RawQ", spool_, output_)) << cups_->ErrorLog();
    EXPECT_EQ(PdfPages(output_), 2);
    ASSERT_EQ(Shell("cupsreject RawQ"), 0);
    EXPECT_NE(cli("print --layout '普通はがき(１)' --printer RawQ"), 0);
}

}  // namespace
