// CMyRenderJob: draws the address pages of a layout for a set of records into files — one PDF
// with a page per record (a sheet per page on label layouts), or one PNG picture per page —
// the way a print run draws them: the layout made current by CPrn::LoadLayout, the marked
// sender loaded, the records filtered and sorted (on a 年賀状 layout without the households in
// mourning), every item switched to the device's scale for the run and given back its design
// scale afterwards. Texts that do not fit their items even condensed are drawn cut and listed
// in Overflows().
//
// With Screen set, the pictures are drawn as the preview shows a page instead: at the design
// scale, on white, with the background picture.
//
// Run returns 0 and the pages drawn, or a negative code after telling why through the caller's
// notice function: -1 nothing matches, -2 the output cannot be written (a full disk, or a
// name taken by something that is not a regular file: a device, a FIFO, a folder), -3 the
// address book cannot be read, -4 an existing file was not to be replaced, -5 a page cannot be
// drawn (a paper of no size, or a picture of more memory than a picture may take). An existing file
// (the PDF, a page picture) is replaced only when the caller's confirm answers the question
// "既にファイルが存在します。上書きしてよろしいですか？" Yes (in norvela-cli: --yes).
#pragma once

#include <string>
#include <vector>

#include "CPrn.h"
#include "Messages.h"

class CMyDB;

struct RenderRequest {
    std::string userFolder;     // holds the layout and printer files (Shift-JIS path)
    std::string programFolder;  // holds the background pictures
    std::string dataFolder;     // holds the postal dictionary ("": no customer barcodes)
    std::string layoutName;     // Shift-JIS
    std::string condition;      // a condition text; the records a print run takes by default
    std::string sortKeys;       // sort keys, as the main window's sort menu gives them
    std::string pdfPath;        // one of pdfPath and pngFolder
    std::string pngFolder;
    int dpi = 300;        // resolution of the PNG pictures
    bool screen = false;  // PNG pictures as the preview draws them
    int cardSide = 0;     // the face of a 往復はがき (CMyReplyCard::Side); 0 the whole card
};

class CMyRenderJob {
  public:
    // The records the first tab of the main window marks for printing, in its start-up order.
    static std::string DefaultCondition();
    static std::string DefaultSortKeys();

    // table: the address book (not owned). The run's messages go to tell as they arise (the
    // senders not found before the pages, then an error that ends it); confirm asks before a
    // file is replaced.
    int Run(CMyDB& table, const RenderRequest& request, const NoticeFn& tell,
            const ConfirmFn& confirm);
    int Pages() const { return pages_; }
    // The records of the last run whose text is cut at an item's box (drawn all the same).
    const std::vector<TextOverflow>& Overflows() const { return overflows_; }

  private:
    int pages_ = 0;
    std::vector<TextOverflow> overflows_;
};
