// Printer files (.prd), the settings blocks and the paper names.
#include <gtest/gtest.h>

#include <QPrinter>
#include <cstring>

#include "CMyPrint.h"
#include "Messages.h"
#include "PrintFixtures.h"
#include "PrintLayout.h"

namespace {

// Offsets in a .prd file need not be multiples of four (98, for example), so the bytes are copied
// out rather than read through a cast pointer. There is no bounds check: b must hold at least at +
// 4 bytes.
int32_t I32At(const std::string& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

class PrinterFileTest : public testing::Test {
  protected:
    // The members, print among them, are already constructed when this runs, so the CUPS setting
    // takes effect only for calls made from the test bodies.
    void SetUp() override {
        EnsureGuiApp();
        // No printer server: every queue is unknown here.
        setenv("CUPS_SERVER", dir.File("no-cups.sock").c_str(), 1);
        print.SetNotice(ShowRequest);
    }
    // The variable belongs to the whole process and would otherwise carry over into later tests,
    // pointing at a folder that is gone by then.
    void TearDown() override { unsetenv("CUPS_SERVER"); }
    // Members are destroyed in reverse order: print goes first, while the recorder and the folder
    // still exist.
    TempDir dir;
    ScopedMessageRecorder messages;
    CMyPrint print;
};

TEST_F(PrinterFileTest, PdfSettingsRoundTripThroughTheFile) {
    const std::string out = dir.File("out.pdf");
    // The size is in millimetres. 100 x 148 is what has to come out as paper 43 here and as
    // QPageSize::Postcard further down.
    const CMyPrinterSettings s = CMyPrinterSettings::PdfFile(out, 100, 148);
    EXPECT_EQ(s.DeviceName(), "PDF");
    EXPECT_EQ(s.Driver(), "cups");
    EXPECT_EQ(s.Device(), "PDF");
    EXPECT_EQ(s.Port(), out);
    EXPECT_EQ(s.PaperSize(), 43);  // a Japanese postcard
    EXPECT_EQ(s.Orientation(), 1);
    EXPECT_EQ(U8(CMyPrinterSettings::PaperName(s.PaperSize())), Utf8(u8"はがき"));

    const std::string path = dir.File("layout.prd");
    ASSERT_EQ(CMyPrint::SavePrinterFile(path, s), 0);
    const std::string b = ReadFileBytes(path);
    EXPECT_EQ(b.substr(0, 2), "PR");
    // The count leaves out the terminating NUL, which is stored all the same: 2 + 4 + 3 + 1 = 10
    // is where the next field starts.
    EXPECT_EQ(I32At(b, 2), 3);
    // The explicit length 4 keeps the NUL in the expected string; without it the literal would end
    // after "PDF".
    EXPECT_EQ(b.substr(6, 4), std::string("PDF\0", 4));
    EXPECT_EQ(I32At(b, 10), 84);
    EXPECT_EQ(I32At(b, 14), 84);       // the page-setup record's own size
    EXPECT_EQ(I32At(b, 14 + 16), 16);  // its flags
    // The page-setup record starts at 14 and takes 84 bytes, so the DevMode length stands at 98
    // and its bytes at 102.
    EXPECT_EQ(I32At(b, 98), static_cast<int>(s.DevMode.size()));
    EXPECT_EQ(b.substr(102, s.DevMode.size()), s.DevMode);
    // The names block follows DevMode with its own length in front. In its head, "cups" starts at
    // 8, "PDF" at 8 + 5 = 13 (0x0D) and the path at 13 + 4 = 17 (0x11), counting a NUL after each
    // name.
    EXPECT_EQ(I32At(b, 102 + s.DevMode.size()), static_cast<int>(s.DevNames.size()));
    // DEVNAMES: offsets of "cups", "PDF" and the path after the 8-byte head.
    EXPECT_EQ(s.DevNames.substr(0, 8), std::string("\x08\0\x0D\0\x11\0\0\0", 8));

    EXPECT_EQ(print.LoadPrinterFile(path), 0);
    EXPECT_EQ(print.LayoutSettings().DevMode, s.DevMode);
    EXPECT_EQ(print.LayoutSettings().DevNames, s.DevNames);
    EXPECT_EQ(print.CheckLayoutPrinter(), 1);  // a file needs no printer

    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(print.LayoutSettings().ApplyTo(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName().toStdString(), out);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Postcard);
    EXPECT_EQ(printer.resolution(), 1200);
    EXPECT_TRUE(printer.fullPage());
    // Reading the settings back from the configured printer must give the same bytes, so ApplyTo
    // and FromPrinter have to change together.
    EXPECT_EQ(CMyPrinterSettings::FromPrinter(printer).DevMode, s.DevMode);
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

TEST_F(PrinterFileTest, DamagedFilesAreRefusedWithTheirCode) {
    const std::string corpus = std::string(NORVELA_TEST_DATA) + "/fuzz/printer_corpus/";
    const struct {
        const char* file;
        int code;
    } cases[] = {
        {"notpr.prd", -2}, {"name255.prd", -3},  {"size80.prd", -4},
        {"cut.prd", -5},   {"bigblock.prd", -5},
    };
    for (const auto& c : cases) {
        // The recorder is shared by the loop; clearing it makes the count of one below belong to
        // this file alone.
        messages.recorder.Clear();
        EXPECT_EQ(print.LoadPrinterFile(corpus + c.file), c.code) << c.file;
        ASSERT_EQ(messages.recorder.boxes.size(), 1u) << c.file;
        // The return code is also shown to the user, so -2 ends the text with "(-2)". Changing a
        // code changes the message too.
        EXPECT_EQ(messages.recorder.LastTextUtf8(),
                  Utf8(u8"印刷設定エラー(") + std::to_string(c.code) + ")");
        EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
        // A refused file must not leave half-read settings behind for a later print.
        EXPECT_TRUE(print.LayoutSettings().Empty()) << c.file;
    }
    messages.recorder.Clear();
    // A file that cannot be found is reported by the code alone, unlike a damaged one, which also
    // shows a message.
    EXPECT_EQ(print.LoadPrinterFile(dir.File("missing.prd")), -1);
    EXPECT_TRUE(messages.recorder.boxes.empty());
    // With no settings loaded the answer is 0 and a message; 1 means the settings can be used, and
    // -1 that their printer is not available.
    EXPECT_EQ(print.CheckLayoutPrinter(), 0);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"プリンタ設定がされていません。"));
}

// A file written by the Windows program: its printer, paper and orientation are read; the
// printer is not on this machine, so the default printer's settings are used instead.
TEST_F(PrinterFileTest, WindowsFileIsReadForNamePaperAndOrientation) {
    ASSERT_EQ(
        print.LoadPrinterFile(std::string(NORVELA_TEST_DATA) + "/fuzz/printer_corpus/windows.prd"),
        0);
    const CMyPrinterSettings& s = print.LayoutSettings();
    EXPECT_EQ(s.DeviceName(), "Canon MG3600 series");
    EXPECT_EQ(s.Driver(), "winspool");
    EXPECT_EQ(s.Port(), "USB001");
    EXPECT_EQ(s.PaperSize(), 43);
    EXPECT_EQ(s.Orientation(), 2);
    EXPECT_EQ(print.CheckLayoutPrinter(), -1);
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"プリンタ設定に失敗しました。\n通常使うプリンタの設定を使用します。"));
    // With no printer at all, printing without a dialog fails with its message.
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    // Set after the built-in layout is filled in, so that filling it cannot undo the value.
    layout.HasPrinter = 1;
    print.SetLayout(&layout);
    messages.recorder.Clear();
    EXPECT_EQ(print.OpenWithoutDialog(nullptr, 0), nullptr);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷に失敗しました。"));
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), "Print");
    messages.recorder.Clear();
    // The failed open above left no context, and StartDocument has to notice that itself instead
    // of drawing into nothing.
    EXPECT_EQ(print.StartDocument("x"), 0);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"HDCが取得されてません。"));
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), "Print");
}

TEST_F(PrinterFileTest, WideDevModeAndBadOffsets) {
    const std::string corpus = std::string(NORVELA_TEST_DATA) + "/fuzz/printer_corpus/";
    ASSERT_EQ(print.LoadPrinterFile(corpus + "wide.prd"), 0);
    EXPECT_EQ(print.LayoutSettings().DeviceName(), "Q");
    // Bad offsets inside the names block do not make the load fail, unlike damage to the file's
    // own structure: a name that lies outside the block reads as empty and the others are kept.
    ASSERT_EQ(print.LoadPrinterFile(corpus + "badoffsets.prd"), 0);
    EXPECT_EQ(print.LayoutSettings().Driver(), "");
    EXPECT_EQ(print.LayoutSettings().Device(), "");
    EXPECT_EQ(print.LayoutSettings().Port(), "b");  // the one offset inside the block
    EXPECT_EQ(print.LayoutSettings().PaperSize(), 0);
}

// A number without a name of its own, 0 included, is put into the general text: 70 gives
// "その他用紙(#70)".
TEST(PaperName, TableAndOthers) {
    const struct {
        int number;
        const char8_t* name;
    } cases[] = {
        {43, u8"はがき"},          {81, u8"はがき横"},
        {70, u8"その他用紙(#70)"}, {9, u8"A4シート(210×297mm)"},
        {74, u8"封筒　長形４号"},  {0, u8"その他用紙(#0)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(CMyPrinterSettings::PaperName(c.number)), Utf8(c.name)) << c.number;
}

TEST_F(PrinterFileTest, StartDocumentFailureShowsTheReasonAndDropsTheContext) {
    // A PDF in a folder that does not exist cannot be started.
    print.SetLayoutSettings(
        CMyPrinterSettings::PdfFile(dir.File("no/such/folder/x.pdf"), 100, 148));
    PrintLayout layout;
    SetBuiltInLayout(layout, 2);
    layout.HasPrinter = 1;
    print.SetLayout(&layout);
    // Opening succeeds although the folder is missing; the failure comes up only when the document
    // is started.
    ASSERT_NE(print.OpenWithoutDialog(nullptr, 0), nullptr);
    EXPECT_EQ(print.FirstPage(), 1);
    // Without a dialog nobody chooses pages, so the range is the open-ended 1 to 9999.
    EXPECT_EQ(print.LastPage(), 9999);
    EXPECT_EQ(print.StartDocument(SJ(u8"宛名印刷")), 0);
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), "StartDoc");
    EXPECT_EQ(messages.recorder.boxes.back().icon, MsgIcon::Error);
    // After a failed start the caller has to open the printer again before another StartDocument.
    EXPECT_EQ(print.DeviceContext(), nullptr);
}

}  // namespace

namespace {

// Dialogs that answer from a script.
struct ScriptedDialogs : IPrintDialogs {
    // 1 stands for 印刷 pressed, 0 for a cancelled dialog.
    int ownResult = 1;
    int from = 1, to = 9999;
    bool systemOk = true, pageNumbers = false;
    PrintRecord seen;
    std::string title;
    int currentPage = 0;
    int OwnPrintDialog(QWidget*, PrintRecord& r, const std::string& t, int page) override {
        // Copied before the answers are written, so seen holds what CMyPrint passed in, not what
        // the script returned.
        seen = r;
        title = t;
        currentPage = page;
        r.fromPage = from;
        r.toPage = to;
        return ownResult;
    }
    bool SystemPrintDialog(QWidget*, QPrinter&, PrintRecord& r) override {
        seen = r;
        // The range is filled in even when pageNumbers is false, which lets a test show that
        // CMyPrint then ignores it.
        r.pageNumbersChosen = pageNumbers;
        r.fromPage = from;
        r.toPage = to;
        return systemOk;
    }
    bool PrintSetupDialog(QWidget*, QPrinter&) override { return true; }
};

TEST_F(PrinterFileTest, OpeningThroughTheDialogsSetsThePageRange) {
    PrintLayout layout;
    SetBuiltInLayout(layout, 1);
    layout.HasPrinter = 1;
    const std::string out = dir.File("job.pdf");
    print.SetLayoutSettings(CMyPrinterSettings::PdfFile(out, 100, 148));
    print.SetLayout(&layout);
    ScriptedDialogs dialogs;
    print.SetDialogs(&dialogs);
    print.SetStartPage(1);

    dialogs.from = 2;
    dialogs.to = 3;
    // No print kind has been set yet, and the title checked below is recorded only by
    // OwnPrintDialog, so this goes through the program's own dialog.
    CMyPrinterDC* dc = print.OpenPrinter(nullptr, 0, SJ(u8"年賀状"), 0);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(U8(dialogs.title), Utf8(u8"年賀状"));
    EXPECT_EQ(dialogs.seen.fromPage, 1);  // the start page
    EXPECT_EQ(dialogs.seen.toPage, 0);
    EXPECT_EQ(dialogs.seen.settings.Port(), out);  // the layout's own printer
    EXPECT_EQ(print.FirstPage(), 2);
    EXPECT_EQ(print.LastPage(), 3);
    EXPECT_EQ(print.Device(), "PDF");
    EXPECT_EQ(dc->Printer().outputFileName().toStdString(), out);
    ASSERT_EQ(print.StartDocument(SJ(u8"宛名印刷")), 1);
    print.StartPage();
    print.EndPage();
    print.EndDocument();
    EXPECT_EQ(print.DeviceContext(), nullptr);
    // The file is read after EndDocument, which finishes the PDF and drops the context.
    EXPECT_GT(ReadFileBytes(out).size(), 100u);

    dialogs.ownResult = 0;
    EXPECT_EQ(print.OpenPrinter(nullptr, 0, "t", 0), nullptr);

    // The system's dialog without chosen page numbers prints everything.
    print.SetPrintKind(1);
    // The 5 must have no effect while pageNumbers is false: the range stays 1 to 99999. Once the
    // flag is set, the same 5 becomes the first page.
    dialogs.from = 5;
    ASSERT_NE(print.OpenPrinter(nullptr, 0, "t", 0), nullptr);
    EXPECT_EQ(print.FirstPage(), 1);
    EXPECT_EQ(print.LastPage(), 99999);
    EXPECT_EQ(dialogs.seen.maxPage, 10000);
    dialogs.pageNumbers = true;
    ASSERT_NE(print.OpenPrinter(nullptr, 0, "t", 0), nullptr);
    EXPECT_EQ(print.FirstPage(), 5);
    dialogs.systemOk = false;
    EXPECT_EQ(print.OpenPrinter(nullptr, 0, "t", 0), nullptr);

    // Without the layout's printer in force there is no printer at all here: printing
    // without a dialog, and 印刷 pressed in the own dialog, both say the job failed.
    layout.HasPrinter = 0;
    // print keeps the pointer given to SetLayout, so the change to HasPrinter reaches it without
    // another call. Kind 2 prints without a dialog, and kind 0 asks through the own dialog.
    for (const int kind : {2, 0}) {
        print.SetPrintKind(kind);
        dialogs.ownResult = 1;
        messages.recorder.Clear();
        EXPECT_EQ(print.OpenPrinter(nullptr, 0, "t", 0), nullptr) << kind;
        EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"印刷に失敗しました。")) << kind;
        EXPECT_EQ(messages.recorder.LastCaptionUtf8(), "Print") << kind;
    }
}

}  // namespace

namespace {

TEST_F(PrinterFileTest, SetupLayoutPrinterWritesTheChosenPrinter) {
    struct SetupOnly : ScriptedDialogs {
        bool ok = true;
        bool PrintSetupDialog(QWidget*, QPrinter& printer) override {
            // The orientation is changed whether or not the dialog is accepted; ok alone decides
            // the answer.
            printer.setPageOrientation(QPageLayout::Landscape);
            return ok;
        }
    } dialogs;
    print.SetDialogs(&dialogs);
    const std::string path = dir.File("_tmp.prd");
    // Start from the layout's own file.
    ASSERT_EQ(
        CMyPrint::SavePrinterFile(path, CMyPrinterSettings::PdfFile(dir.File("a.pdf"), 100, 148)),
        0);
    EXPECT_EQ(print.SetupLayoutPrinter(nullptr, path, 1), 0);
    // Loading the file again shows that the choice was written to it: the orientation is now 2,
    // landscape, while the output path from the starting file is kept.
    ASSERT_EQ(print.LoadPrinterFile(path), 0);
    EXPECT_EQ(print.LayoutSettings().Orientation(), 2);
    EXPECT_EQ(print.LayoutSettings().Port(), dir.File("a.pdf"));
    dialogs.ok = false;
    // A cancelled dialog gives 1, which callers can tell from the -1 of a failure.
    EXPECT_EQ(print.SetupLayoutPrinter(nullptr, path, 1), 1);
    // The dialog has to be accepted again, or the cancel would hide the failure caused by the
    // missing folder.
    dialogs.ok = true;
    EXPECT_EQ(print.SetupLayoutPrinter(nullptr, dir.File("no/folder/x.prd"), 1), -1);
}

}  // namespace
