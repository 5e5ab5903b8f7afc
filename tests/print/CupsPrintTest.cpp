// A real print job through a private CUPS queue: the layout's printer file names the queue, the
// job goes through CUPS' filters to cups-pdf, and the PDF that arrives must have a page per
// record and the same picture as the direct PDF output.
//
// The fixture starts its own cupsd (its own ServerRoot, listening on a socket in a temporary
// folder, CUPS_SERVER pointing at it) and stops it afterwards. cups-pdf files a job by the
// passwd home of its owner; the job is sent under a user name that has no account, so it lands
// in cups-pdf's folder for anonymous jobs and never in anyone's home. The test removes its file.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "CMyListPrint.h"
#include "CMyPrint.h"
#include "CMyPrintRun.h"
#include "CMyRec.h"
#include "CMyRenderJob.h"
#include "CPrn.h"
#include "PrintFixtures.h"
#include "PrivateCups.h"

namespace {

namespace fs = std::filesystem;

const char* const kAnonymousFolder = "/var/spool/cups-pdf/ANONYMOUS";

int Shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Mean absolute difference of two grey pictures of (nearly) the same size, 0..255.
double MeanDifference(const QImage& a, const QImage& b) {
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    if (w == 0 || h == 0 || std::abs(a.width() - b.width()) > 2 ||
        std::abs(a.height() - b.height()) > 2)
        return 255;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (static_cast<double>(w) * h);
}

// The ink of every 2 mm square (at 100 dpi), so that anti-aliasing, the glyphs' rasterising
// after the trip through PostScript and a fraction of a point of centring do not count as a
// different picture, while a missing or moved text does.
QImage Soft(const QImage& image) {
    return image.scaled(image.width() / 8, image.height() / 8, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

// A private cupsd with one cups-pdf queue. The job's owner has no account, so cups-pdf files
// it with the anonymous jobs and never in anyone's home.
class CupsPrint : public testing::Test {
  protected:
    void StartQueue(const std::string& queue) {
        if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf"))
            GTEST_SKIP() << "CUPS or cups-pdf is not installed";
        // A private cupsd runs its backends as root; without root it cannot start them.
        if (geteuid() != 0) GTEST_SKIP() << "a private cupsd needs root";
        EnsureGuiApp();
        cups = std::make_unique<PrivateCups>(dir.File("cups"));
        ASSERT_TRUE(cups->Running());
        ASSERT_EQ(Shell("lpadmin -p " + queue +
                        " -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
                  0)
            << cups->ErrorLog();
        cupsSetUser("norvela-e2e-nobody");
    }
    // Moves the job titled title, once cups-pdf has written it whole, to local; false when it
    // never arrives.
    bool TakeArrived(const std::string& title, const std::string& local) {
        for (int i = 0; i < 600; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(kAnonymousFolder, ec)) {
                if (e.path().filename().string().rfind(title, 0) != 0) continue;
                // cups-pdf writes in place; wait until the file stops growing.
                const auto size = fs::file_size(e.path(), ec);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (fs::file_size(e.path(), ec) != size || size == 0) continue;
                fs::copy_file(e.path(), local);
                fs::remove(e.path());
                return true;
            }
        }
        return false;
    }
    TempDir dir;
    std::unique_ptr<PrivateCups> cups;
};

TEST_F(CupsPrint, JobThroughARealQueueArrivesAsTheSamePages) {
    StartQueue("NorvelaQ");
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string title = "norvela-e2e-" + std::to_string(getpid());

    CMyDB db;
    MakeDemoBook(db);
    const std::string user = dir.File("user");
    fs::create_directories(user);
    const std::string name = SJ(u8"年賀状");

    // A saved layout whose printer file names the queue and a postcard.
    {
        PrintLayout saved;
        SetBuiltInLayout(saved, 1);
        ASSERT_EQ(SaveLayoutFile(saved, LayoutFilePath(user, name)), 0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QStringLiteral("NorvelaQ"));
        printer.setPageSize(QPageSize(QPageSize::Postcard));
        printer.setFullPage(true);
        ASSERT_EQ(CMyPrint::SavePrinterFile(PrinterFilePath(user, name),
                                            CMyPrinterSettings::FromPrinter(printer)),
                  0);
    }

    ScopedMessageRecorder messages;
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
    prn.LoadSender();
    prn.Records.Bind(&db);
    prn.Records.SetSort(CMyRenderJob::DefaultSortKeys(), 1);
    ASSERT_EQ(prn.Records.SetFilter(CMyRenderJob::DefaultCondition()), 0);
    prn.LoadLayout(name, LayoutKind(name));
    SetDrawInFrame(layout, 1);
    ASSERT_EQ(layout.HasPrinter, 1);

    CMyPrinterDC* dc = print.OpenPrinter(nullptr, 0, name, 0);
    ASSERT_NE(dc, nullptr) << messages.recorder.LastTextUtf8();
    EXPECT_EQ(dc->Printer().printerName(), QStringLiteral("NorvelaQ"));
    EXPECT_EQ(print.Device(), "NorvelaQ");
    ASSERT_EQ(print.StartDocument(title), 1);
    prn.SwitchToDeviceScale(*dc);
    EXPECT_EQ(prn.DrawPages(*dc, print.FirstPage(), print.LastPage()), 3);
    print.EndDocument();
    prn.RestoreDesignScale();
    EXPECT_TRUE(messages.recorder.boxes.empty()) << messages.recorder.LastTextUtf8();

    // The same pages straight into a PDF.
    RenderRequest request;
    request.userFolder = user;
    request.programFolder = NORVELA_BIN_DIR;
    request.layoutName = name;
    request.condition = CMyRenderJob::DefaultCondition();
    request.sortKeys = CMyRenderJob::DefaultSortKeys();
    request.pdfPath = dir.File("direct.pdf");
    CMyRenderJob job;
    ASSERT_EQ(job.Run(db, request, ShowRequest, AskThroughMessages), 0);

    const std::string local = dir.File("arrived.pdf");
    ASSERT_TRUE(TakeArrived(title, local)) << cups->ErrorLog();

    if (const char* keep = std::getenv("NORVELA_KEEP_RENDER")) {
        fs::create_directories(keep);
        fs::copy_file(local, std::string(keep) + "/arrived.pdf",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(request.pdfPath, std::string(keep) + "/direct.pdf",
                      fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(Shell("pdfinfo '" + local + "' | grep -q '^Pages: *3$'"), 0);
    ASSERT_EQ(Shell("pdftoppm -r 100 -gray -png '" + local + "' '" + dir.File("a") + "'"), 0);
    ASSERT_EQ(Shell("pdftoppm -r 100 -gray -png '" + request.pdfPath + "' '" + dir.File("d") + "'"),
              0);
    for (int page = 1; page <= 3; ++page) {
        const QImage a(QString::fromStdString(dir.File("a-" + std::to_string(page) + ".png")));
        const QImage d(QString::fromStdString(dir.File("d-" + std::to_string(page) + ".png")));
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(d.isNull());
        EXPECT_NEAR(a.width(), d.width(), 2) << page;
        EXPECT_NEAR(a.height(), d.height(), 2) << page;
        // Measured against how far the page is from a blank one, so that a blank or shifted
        // page fails however little ink the card carries.
        QImage white(d.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        const double ink = MeanDifference(Soft(white), Soft(d));
        const double apart = MeanDifference(Soft(a), Soft(d));
        EXPECT_GT(ink, 1.0) << "page " << page;
        EXPECT_LT(apart, 0.2 * ink) << "page " << page << ": " << apart << " of " << ink;
        // The same picture shifted by a millimetre is told apart.
        const QImage shifted = d.copy(-4, 0, d.width(), d.height());
        const double moved = MeanDifference(Soft(shifted), Soft(d));
        EXPECT_GT(moved, 2 * apart) << "page " << page;
        std::printf("page %d: ink %.3f, arrived apart %.3f, moved 1 mm apart %.3f\n", page, ink,
                    apart, moved);
    }
}

// The contact list of 250 contacts through the queue: the job arrives whole, with the pages
// the queue's printable area takes.
TEST_F(CupsPrint, ListOf250ContactsArrivesWithItsPageCount) {
    StartQueue("NorvelaList");
    if (IsSkipped() || HasFatalFailure()) return;
    CMyDB db;
    MakeAddressBook(db);
    for (int i = 0; i < 250; ++i)
        AddContact(db, {{BookField::kName, u8"名簿　太郎"},
                        {BookField::kAddress1, u8"千代田区千代田１－１"}});
    CMyRec rec;
    rec.Bind(&db);
    ASSERT_EQ(rec.SetFilter(""), 0);

    ScopedMessageRecorder messages;
    const std::string title = "norvela-list-" + std::to_string(getpid());
    CMyPrinterDC probe;
    {
        QPrinter printer(QPrinterInfo::printerInfo(QStringLiteral("NorvelaList")),
                         QPrinter::HighResolution);
        ASSERT_TRUE(probe.Setup(CMyPrinterSettings::FromPrinter(printer)));
    }
    const int pages = CMyListPages::PageCount(250, CMyListPrint::AreaOf(probe).height);
    EXPECT_GE(pages, 4);
    ASSERT_EQ(CMyListPrint::PrintToQueue("NorvelaList", rec, 1, 9999, ShowRequest, title), pages)
        << messages.recorder.LastTextUtf8();
    EXPECT_TRUE(messages.recorder.boxes.empty()) << messages.recorder.LastTextUtf8();

    const std::string local = dir.File("list.pdf");
    ASSERT_TRUE(TakeArrived(title, local)) << cups->ErrorLog();
    EXPECT_EQ(Shell("pdfinfo '" + local + "' | grep -q '^Pages: *" + std::to_string(pages) + "$'"),
              0);
}

// cups-pdf names its queue PDF, the name the program gives a PDF file: the queue stays a queue
// through its settings (a layout's printer file), while a file stays a file even where Qt
// would take a nameless one for the default queue.
TEST_F(CupsPrint, AQueueNamedPdfIsNotTakenForAFile) {
    StartQueue("PDF");
    if (IsSkipped() || HasFatalFailure()) return;
    QPrinter chosen(QPrinterInfo::printerInfo(QStringLiteral("PDF")), QPrinter::HighResolution);
    ASSERT_EQ(chosen.outputFormat(), QPrinter::NativeFormat);
    const CMyPrinterSettings queue = CMyPrinterSettings::FromPrinter(chosen);
    EXPECT_FALSE(queue.ToFile());
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(queue.ApplyTo(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    EXPECT_EQ(printer.printerName(), QStringLiteral("PDF"));
    EXPECT_TRUE(CMyPrinterSettings::PdfFile(dir.File("x.pdf"), 100, 148).ToFile());
    // A file not yet named is asked for when the job starts, never sent to a queue.
    const CMyPrinterSettings unnamed = CMyPrinterSettings::PdfFile("", 100, 148);
    EXPECT_TRUE(unnamed.ToFile());
    QPrinter file(QPrinter::HighResolution);
    ASSERT_TRUE(unnamed.ApplyTo(file));
    EXPECT_EQ(file.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(file.outputFileName(), QString());
}

}  // namespace
