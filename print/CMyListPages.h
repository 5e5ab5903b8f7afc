// CMyListPages: the pages of the contact list (一覧印刷) — name, postal code, address,
// telephone in a plain table, as many rows a page as fit, over the rows of a record set as the
// main window shows them (tab, extraction and sort), whatever their print marks — drawn on any
// device context. CMyListPrint puts them on a printer or into a PDF file.
//
// Page geometry is in 1/100 mm from the printable area's top-left corner: title, four headings
// and a rule, then rows 425 apart from 1300 on, while the next row stays above the printable
// height less four line heights. A text wider than its cell is condensed horizontally (down to
// 60 %) before it is cut at the cell's edge; every page carries "n / m" and the print date at
// its foot, inside the printable area.
//
// The record set's cursor is left at the end of the list. Page numbers count from 1; pages
// outside first..last are passed over without drawing.
#pragma once

#include <functional>

class CMyDC;
class CMyRec;

// Where the printable area lies on the device: its corner in device pixels from the painter's
// origin, and its size in 1/100 mm.
struct ListPageArea {
    int offsetX = 0;
    int offsetY = 0;
    int width = 21000;
    int height = 29700;
};

class CMyListPages {
  public:
    static constexpr int kFirstRowY = 1300;
    static constexpr int kRowHeight = 425;
    static constexpr int kLimitLines = 4;
    static constexpr int kMinCondense = 60;  // percent

    // Rows one page holds for a printable height (1/100 mm); at least one.
    static int RowsPerPage(int printableHeight);
    // Pages the rows of rec take.
    static int PageCount(int rows, int printableHeight);
    // Draws pages first..last of rec's rows on dc; startPage / endPage wrap each page drawn.
    // Returns the pages drawn.
    static int DrawPages(CMyDC& dc, const ListPageArea& area, CMyRec& rec, int first, int last,
                         const std::function<void()>& startPage,
                         const std::function<void()>& endPage);
};
