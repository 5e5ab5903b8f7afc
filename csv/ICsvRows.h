// ICsvRows: rows to be imported into the address book, column by column under the names of
// the book's fields: a CSV file of the program's own header as it was read, or the rows that
// a column mapping or a vCard file produced. Cells are Shift-JIS; the pointers stay valid as
// long as the object.
#pragma once

#include <string>

class ICsvRows {
  public:
    virtual ~ICsvRows() = default;
    virtual int FieldCount() const = 0;
    virtual const char* FieldName(int column) const = 0;
    virtual int RowCount() const = 0;
    // Never null for a row and column in range.
    virtual const char* Cell(int row, int column) const = 0;
    // Where the user finds the row, Shift-JIS: "3行目" (line 3 of the file) or "2件目".
    virtual std::string Where(int row) const = 0;
};
