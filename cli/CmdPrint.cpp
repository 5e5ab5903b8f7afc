// norvela-cli print: one print run of a layout of the current user, the same run as the main
// window's 印刷 without its windows (no print dialog): to the printer the layout's printer file
// names (else the default printer), to a CUPS queue (--printer) or into a PDF file (--pdf), for
// the records the main window's first tab would print (or those of --where) in its start-up
// order (or that of --sort), optionally only pages A to B.
#include <QGuiApplication>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "CMyAddressBook.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyLabelStart.h"
#include "CMyNewYearBook.h"
#include "CMyPostal.h"
#include "CMyPrint.h"
#include "CMyPrintCalibration.h"
#include "CMyPrintRun.h"
#include "CMyRenderJob.h"
#include "CMyReplyCard.h"
#include "CPrn.h"
#include "CliCommands.h"
#include "Collation.h"
#include "FileSystem.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// "A-B" or "A" (1..9999, A <= B).
bool ParsePages(const std::string& text, int& first, int& last) {
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    long b = a;
    if (end == text.c_str()) return false;
    if (*end == '-') {
        const char* start = end + 1;
        b = std::strtol(start, &end, 10);
        if (end == start) return false;
    }
    if (*end != '\0' || a < 1 || b < a || b > 9999) return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}

}  // namespace

int CmdPrint(const CliArgs& args) {
    CliReadGaijiTable();  // names with 外字 print as their characters
    bool hasLayout = false, hasPdf = false, hasPrinter = false, hasWhere = false, hasSort = false,
         hasPages = false, hasStart = false;
    const std::string startArg = CliOption(args, "start", "", &hasStart);
    LabelStart start;
    if (hasStart && !CMyLabelStart::Parse(startArg, start)) {
        std::fprintf(stderr, "norvela-cli print: --start takes ROW,COLUMN (from 1), not '%s'\n",
                     startArg.c_str());
        return 2;
    }
    const std::string layoutArg = CliOption(args, "layout", "", &hasLayout);
    const std::string pdf = CliOption(args, "pdf", "", &hasPdf);
    const std::string queue = CliOption(args, "printer", "", &hasPrinter);
    const std::string where = CliOption(args, "where", "", &hasWhere);
    const std::string sort = CliOption(args, "sort", "", &hasSort);
    const std::string pages = CliOption(args, "pages", "", &hasPages);
    bool hasSent = false, hasKanchu = false;
    const std::string sentArg = CliOption(args, "record-sent", "", &hasSent);
    const std::string kanchuArg = CliOption(args, "record-kanchu", "", &hasKanchu);
    int recordYear = 0;
    if (hasSent || hasKanchu) {
        const std::string& y = hasSent ? sentArg : kanchuArg;
        char* end = nullptr;
        const long v = std::strtol(y.c_str(), &end, 10);
        if (hasSent == hasKanchu || y.size() != 4 || *end != '\0' ||
            v < CMyNewYearRecord::kFirstYear) {
            std::fprintf(stderr,
                         "norvela-cli print: --record-sent or --record-kanchu takes one "
                         "four-digit year\n");
            return 2;
        }
        recordYear = static_cast<int>(v);
    }
    bool hasSide = false;
    const std::string side = CliOption(args, "side", "", &hasSide);
    int first = 0, last = 0;
    if (!hasLayout || (hasPdf && hasPrinter) || (hasPages && !ParsePages(pages, first, last)) ||
        (hasPdf && pdf.empty()) || (hasPrinter && queue.empty()) ||
        (hasSide && CMyReplyCard::SideOfWord(side) < 0)) {
        std::fprintf(
            stderr,
            "usage: norvela-cli print --layout NAME [--printer QUEUE | --pdf FILE] "
            "[--pages A-B] [--start ROW,COLUMN] [--side outgoing|reply] "
            "[--where CONDITION] [--sort KEYS] [--record-sent YEAR | --record-kanchu YEAR] "
            "[--yes]\n");
        return 2;
    }
    std::string name, condition = CMyRenderJob::DefaultCondition(),
                      sortKeys = CMyRenderJob::DefaultSortKeys(), pdfPath;
    if (!CliToSjis(layoutArg, name, "the layout name")) return 2;
    if (hasWhere && !CliToSjisText(where, condition, "the condition")) return 2;
    if (hasSort && !CliToSjis(sort, sortKeys, "the sort keys")) return 2;
    if (hasPdf && !CliToSjis(pdf, pdfPath, "the PDF path")) return 2;

    const auto app = CliGuiApplication();

    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    CMyLine& names = global.LayoutNames();
    int found = -1;
    for (int i = 0; i < names.Count() && found < 0; ++i)
        if (name == names.GetText(i)) found = i;
    for (int i = 0; i < names.Count() && found < 0; ++i)
        if (CompareTextIgnoreCase(names.GetText(i), name.c_str()) == 0) found = i;
    if (found < 0) {
        std::fprintf(stderr, "norvela-cli print: the user has no layout named %s; layouts:\n",
                     layoutArg.c_str());
        for (int i = 0; i < names.Count(); ++i)
            std::fprintf(stderr, "  %s\n", ToUtf8(names.GetText(i)).c_str());
        return 2;
    }
    name = names.GetText(found);
    if (hasPrinter && QPrinterInfo::printerInfo(QString::fromStdString(queue)).isNull()) {
        std::fprintf(stderr, "norvela-cli print: there is no printer queue %s\n", queue.c_str());
        return 2;
    }
    // As render: an existing file is replaced only when the question is answered Yes (--yes),
    // and what is not a regular file never.
    if (hasPdf && Fs().Exists(pdfPath)) {
        if (!IsRegularFile(pdfPath)) {
            ShowWarning(Sjis(u8"ファイルではないため、書き込めません。") + "\n" + pdfPath);
            return 1;
        }
        if (ShowMessage(Sjis(u8"既にファイルが存在します。上書きしてよろしいですか？"),
                        Sjis(u8"注意"), MsgIcon::Warning, MsgButtons::YesNo,
                        MsgResult::No) != MsgResult::Yes) {
            std::fprintf(stderr, "norvela-cli print: %s exists; --yes replaces it\n", pdf.c_str());
            return 1;
        }
    }

    // Recording writes the book: no other writer may work on it meanwhile.
    if (recordYear > 0 && !CliTakeProgramLock()) return 1;
    CMyAddressBook book(global);
    if (!CliReadWholeBook(book, "print")) return 1;
    CMyDB& db = book.Table();
    // A malformed condition is the user's typing, not an empty selection.
    if (!CliConditionCompiles(db, condition)) return 2;

    PrintLayout layout;
    SetBuiltInLayout(layout, 2);
    SetDrawInFrame(layout, 1);
    CMyPrint print;
    print.SetLayout(&layout);
    print.SetPrintKind(2);
    print.SetNotice(ShowRequest);
    CPrn prn(&layout);
    prn.Notice = ShowRequest;
    CMyPrintRun run(prn, print, ShowRequest);
    prn.SetFolders(global.Path().UserFolder(), global.Path().ProgramFolder());
    prn.SetTable(&db);
    CMyPostal postal(global.Path().DataFolder(), global.Path().ProgramFolder());
    postal.SelectPostalFolder();
    prn.Barcode.SetPostal(&postal);
    if (hasSide) prn.CardSide = CMyReplyCard::SideOfWord(side);
    run.PrinterOffset = [&global](const std::string& q) {
        return CMyPrintCalibration(global).Offset(q);
    };
    if (hasPages) run.SetPageLimit(first, last);
    prn.NewYear = recordYear;
    // Batch runs print and say which records were cut, instead of asking.
    prn.ConfirmOverflow = [](const std::vector<TextOverflow>& overflows) {
        CliReportOverflows("print", overflows);
        return true;
    };
    // A label sheet used in part: the run starts at that label (the layout's stored start
    // otherwise, as the windows remembered it).
    prn.ChooseStart = [&] {
        const PrintLayout& l = prn.Layout();
        const LabelStart s =
            hasStart ? start : CMyLabelStart(global).Get(prn.LayoutName, l.Rows(), l.Columns());
        if (s.row > l.Rows() || s.column > l.Columns()) {
            std::fprintf(stderr, "norvela-cli print: the sheet has %d rows of %d labels\n",
                         l.Rows(), l.Columns());
            return false;
        }
        prn.SetStartLabel(CMyLabelStart::Slot(s, l.Columns()));
        return true;
    };

    // The page the layout prints on, for a queue or a file given here.
    if (hasPdf || hasPrinter) {
        prn.LoadLayout(name, LayoutKind(name));
        const bool labels = layout.LabelSheet == 1;
        const double widthMm = (labels ? layout.SheetWidth : layout.PaperWidth) / 100.0;
        const double heightMm = (labels ? layout.SheetHeight : layout.PaperHeight) / 100.0;
        if (hasPdf) {
            // Written beside the file and renamed over it when the run ends: a failed run leaves
            // the old file.
            print.SetPrinterOverride(CMyPrinterSettings::PdfFile(pdfPath, widthMm, heightMm));
        } else {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(QString::fromStdString(queue));
            printer.setFullPage(true);
            printer.setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                                          QString(), QPageSize::FuzzyOrientationMatch));
            print.SetPrinterOverride(CMyPrinterSettings::FromPrinter(printer));
        }
    }

    const int rc = run.Print(nullptr, name, LayoutKind(name), condition, sortKeys);
    if (rc != CMyPrintRun::kPrinted || run.PagesPrinted() == 0) {
        // Pages beyond the run: nothing was printed, and an earlier file stays as it was.
        if (rc == CMyPrintRun::kPrinted || rc == CMyPrintRun::kNoPages) {
            const int total = prn.SheetCount();
            std::fprintf(stderr,
                         "norvela-cli print: pages %s print nothing; the run has %d page%s\n",
                         pages.c_str(), total, total == 1 ? "" : "s");
        }
        return 1;
    }
    const int n = run.PagesPrinted();
    if (recordYear > 0) {
        const auto mark = hasSent ? CMyNewYearRecord::kSent : CMyNewYearRecord::kKanchu;
        const CMyNewYearBook::Result marked =
            CMyNewYearBook::Mark(db, prn.PrintedRecords, recordYear, mark, true);
        if (!marked.message.empty()) ShowWarning(marked.message);
        if (marked.code != 0 || (marked.changed > 0 && !book.SaveBook().Ok())) {
            ShowWarning(Sjis(u8"データの保存に失敗しました。") + "\n" + book.BookPath());
            return 1;
        }
        std::printf("%d contact%s recorded for %d\n", marked.changed,
                    marked.changed == 1 ? "" : "s", recordYear);
    }
    if (hasPdf) {
        std::printf("%d page%s written to %s\n", n, n == 1 ? "" : "s", pdf.c_str());
    } else {
        std::printf("%d page%s sent to %s\n", n, n == 1 ? "" : "s", ToUtf8(print.Device()).c_str());
    }
    return 0;
}
