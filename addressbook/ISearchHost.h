// ISearchHost: what the search window asks of the main window. The search moves the current
// row of the main record set itself; the host only shows that row in its grid.
#pragma once

class ISearchHost {
  public:
    virtual ~ISearchHost() = default;
    // The number of record-set rows the grid shows now (the count of its last refresh, without
    // the header and the new-record row). A match at or beyond it is not shown: the grid is
    // behind the record set and its row for the match would be another record, or none.
    virtual int GridDataRows() const = 0;
    // Makes the grid row that shows record-set row `row` the current one and scrolls it into
    // view; row is always below GridDataRows().
    virtual void SetGridRow(int row) = 0;
};
