// norvela-cli list-print: the contact list printed as the main window's 一覧印刷 prints it, to a
// CUPS queue or a PDF file, for every contact (or those of --where), sorted as the main window
// starts (or by --sort).
#include <QGuiApplication>
#include <QPrinterInfo>
#include <cstdio>
#include <cstdlib>

#include "AddressBookFields.h"
#include "CMyAddressBook.h"
#include "CMyGlobal.h"
#include "CMyListPrint.h"
#include "CMyRec.h"
#include "CliCommands.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: norvela-cli [--yes] list-print [--printer QUEUE | --pdf FILE] "
                 "[--pages A-B] [--where CONDITION] [--sort KEYS]\n");
    return 2;
}

// "A-B", "A-" or "A"; false for anything else.
bool ParsePages(const std::string& text, int& first, int& last) {
    char* end = nullptr;
    const long a = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || a < 1 || a > 9999) return false;
    if (*end == '\0') {
        first = last = static_cast<int>(a);
        return true;
    }
    if (*end != '-') return false;
    const char* rest = end + 1;
    if (*rest == '\0') {
        first = static_cast<int>(a);
        last = 9999;
        return true;
    }
    const long b = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || b < a || b > 9999) return false;
    first = static_cast<int>(a);
    last = static_cast<int>(b);
    return true;
}
}  // namespace

int CmdListPrint(const CliArgs& args) {
    CliReadGaijiTable();  // names with 外字 print as their characters
    bool hasPdf = false, hasPrinter = false, hasWhere = false, hasSort = false, hasPages = false;
    const std::string pdf = CliOption(args, "pdf", "", &hasPdf);
    const std::string queue = CliOption(args, "printer", "", &hasPrinter);
    const std::string where = CliOption(args, "where", "", &hasWhere);
    const std::string sort = CliOption(args, "sort", "", &hasSort);
    const std::string pages = CliOption(args, "pages", "", &hasPages);
    if (hasPdf && hasPrinter) return Usage();
    int first = 1, last = 9999;
    if (hasPages && !ParsePages(pages, first, last)) {
        std::fprintf(stderr, "norvela-cli list-print: --pages takes A-B (1 to 9999, A <= B)\n");
        return 2;
    }
    std::string pdfPath, queueName, condition,
        keys = FieldList({BookField::kKana, BookField::kName}, ", ");
    if (hasPdf && !CliToSjis(pdf, pdfPath, "the PDF path")) return 2;
    if (hasPrinter && !CliToSjis(queue, queueName, "the printer name")) return 2;
    if (hasWhere && !CliToSjisText(where, condition, "the condition")) return 2;
    if (hasSort && !CliToSjis(sort, keys, "the sort keys")) return 2;

    const auto app = CliGuiApplication();

    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    CMyAddressBook book(global);
    if (!CliReadWholeBook(book, "list-print")) return 1;
    CMyRec& rec = book.Rec();
    if (const int src = rec.SetSort(keys, 0); src != 0) {
        std::fprintf(stderr, "norvela-cli list-print: sort keys refused (code %d)\n", src);
        return 2;
    }
    if (!CliConditionCompiles(book.Table(), condition)) return 2;
    // The condition compiles, so a negative result is the table's: a damaged record.
    const int frc = rec.SetFilter(condition);
    ShowWarnings(rec.Warnings());
    if (frc < 0) return 1;

    int printed = 0;
    if (hasPdf) {
        // A device or a FIFO would be replaced by a plain file: never written over.
        if (Fs().Exists(pdfPath) && !IsRegularFile(pdfPath)) {
            ShowWarning(Sjis(u8"ファイルではないため、書き込めません。") + "\n" + pdfPath);
            return 1;
        }
        // --yes answers the question; without it the default No keeps the file.
        if (Fs().Exists(pdfPath) &&
            ShowMessage(Sjis(u8"既にファイルが存在します。上書きしてよろしいですか？"),
                        Sjis(u8"注意"), MsgIcon::Warning, MsgButtons::YesNo,
                        MsgResult::No) != MsgResult::Yes)
            return 1;
        printed = CMyListPrint::PrintToPdf(pdfPath, rec, first, last, ShowRequest);
    } else {
        if (!hasPrinter) {
            FromQString(QPrinterInfo::defaultPrinterName(), queueName);
            if (queueName.empty()) {
                ShowWarning(Sjis(u8"プリンタが見つかりません。"));
                return 1;
            }
        }
        printed = CMyListPrint::PrintToQueue(queueName, rec, first, last, ShowRequest);
    }
    if (printed <= 0) return 1;
    std::printf("%d page%s printed to %s\n", printed, printed == 1 ? "" : "s",
                hasPdf ? pdf.c_str() : ToUtf8(queueName).c_str());
    return 0;
}
