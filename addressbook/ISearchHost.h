// ISearchHost: what the search window asks of the main window. The search moves the current
// row of the main record set itself; the host only shows that row in its grid.
//
// Grid rows are counted as the user sees them: grid row 1 shows record-set row 0, and the
// last grid row is the new-record row. TfrmMain's GridRowCount and SetGridRow have exactly
// these meanings, so the main window can implement this interface with them.
#pragma once

class ISearchHost {
  public:
    virtual ~ISearchHost() = default;
    // Grid rows below the header: the data rows of the last refresh and the new-record row.
    virtual int GridRowCount() const = 0;
    // Makes grid row `row` the current one and scrolls it into view. The search window only
    // asks for data rows (1 .. GridRowCount() - 1).
    virtual void SetGridRow(int row) = 0;
};
