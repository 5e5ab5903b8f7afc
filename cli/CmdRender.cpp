// norvela-cli render: draws the address pages of one of the current user's layouts into a PDF
// or into page pictures, exactly as a print run draws them, for the records the main window's
// first tab would print (or those of --where), in its start-up order (or that of --sort).
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "CMyAddressBook.h"
#include "CMyGlobal.h"
#include "CMyRenderJob.h"
#include "CMyReplyCard.h"
#include "CPrn.h"
#include "CliCommands.h"
#include "Collation.h"
#include "Messages.h"
#include "Sjis.h"

// Returns 2 for arguments that cannot be used or an unknown layout, 1 when the address book cannot
// be read or the job fails, and 0 once the pages are written. The arguments are checked before the
// settings and the book are read.
int CmdRender(const CliArgs& args) {
    CliReadGaijiTable();  // names with 外字 print as their characters
    bool hasLayout = false, hasPdf = false, hasPng = false, hasWhere = false, hasSort = false;
    const std::string layout = CliOption(args, "layout", "", &hasLayout);
    const std::string pdf = CliOption(args, "pdf", "", &hasPdf);
    const std::string png = CliOption(args, "png-dir", "", &hasPng);
    const std::string where = CliOption(args, "where", "", &hasWhere);
    const std::string sort = CliOption(args, "sort", "", &hasSort);
    const std::string dpi = CliOption(args, "dpi", "300");
    bool hasSide = false;
    const std::string side = CliOption(args, "side", "", &hasSide);
    // Equal flags mean that both targets or neither were given; exactly one of them must be
    // chosen.
    if (!hasLayout || hasPdf == hasPng || (hasSide && CMyReplyCard::SideOfWord(side) < 0)) {
        std::fprintf(stderr,
                     "usage: norvela-cli render --layout NAME [--where CONDITION] [--sort KEYS] "
                     "[--side outgoing|reply] (--pdf FILE | --png-dir DIR [--dpi N] [--screen])\n");
        return 2;
    }
    RenderRequest request;
    if (hasSide) request.cardSide = CMyReplyCard::SideOfWord(side);
    if (!CliToSjis(layout, request.layoutName, "the layout name")) return 2;
    if (hasWhere && !CliToSjisText(where, request.condition, "the condition")) return 2;
    if (hasSort && !CliToSjis(sort, request.sortKeys, "the sort keys")) return 2;
    if (hasPdf && !CliToSjis(pdf, request.pdfPath, "the PDF path")) return 2;
    if (hasPng && !CliToSjis(png, request.pngFolder, "the picture folder")) return 2;
    // The defaults depend on whether the option was given, not on its text, so an empty --where is
    // not replaced by the default condition.
    if (!hasWhere) request.condition = CMyRenderJob::DefaultCondition();
    if (!hasSort) request.sortKeys = CMyRenderJob::DefaultSortKeys();
    char* end = nullptr;
    const long resolution = std::strtol(dpi.c_str(), &end, 10);
    // An empty text or one without digits leaves end at the start, and "300x" leaves it at the x.
    // The range is checked while the value is still a long, so the cast to int cannot cut it. A
    // bad --dpi also stops a --pdf run.
    if (end == dpi.c_str() || *end != '\0' || resolution < 10 || resolution > 2400) {
        std::fprintf(stderr, "norvela-cli render: --dpi takes a number from 10 to 2400\n");
        return 2;
    }
    request.dpi = static_cast<int>(resolution);
    request.screen = CliFlag(args, "screen");

    // Declared before the job so that it is destroyed after it: Qt drawing needs the application
    // object to be alive.
    const auto app = CliGuiApplication();

    CMyGlobal global;
    global.SetReport(ShowRequest);
    global.ReadSettings(true);
    CMyLine& names = global.LayoutNames();
    bool known = false;
    // Exact names are tried over the whole list first. With layouts "Card" and "card", asking for
    // "card" must find the second, which a single pass ignoring case would miss.
    for (int i = 0; i < names.Count() && !known; ++i)
        known = request.layoutName == names.GetText(i);
    for (int i = 0; i < names.Count() && !known; ++i) {
        if (CompareTextIgnoreCase(names.GetText(i), request.layoutName.c_str()) == 0) {
            // From here on the job gets the stored spelling, not the typed one.
            request.layoutName = names.GetText(i);
            known = true;
        }
    }
    if (!known) {
        std::fprintf(stderr, "norvela-cli render: the user has no layout named %s; layouts:\n",
                     layout.c_str());
        for (int i = 0; i < names.Count(); ++i)
            std::fprintf(stderr, "  %s\n", ToUtf8(names.GetText(i)).c_str());
        return 2;
    }
    request.userFolder = global.Path().UserFolder();
    request.programFolder = global.Path().ProgramFolder();
    request.dataFolder = global.Path().DataFolder();

    CMyAddressBook book(global);
    if (!CliReadWholeBook(book, "render")) return 1;
    CMyRenderJob job;
    const int rc = job.Run(book.Table(), request, ShowRequest, AskThroughMessages);
    // Reported before the result is tested, so overflows collected by a failed run are shown too.
    CliReportOverflows("render", job.Overflows());
    if (rc != 0) return 1;
    std::printf("%d page%s written to %s\n", job.Pages(), job.Pages() == 1 ? "" : "s",
                hasPdf ? pdf.c_str() : png.c_str());
    return 0;
}
