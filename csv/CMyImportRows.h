// CMyImportRows: rows held in memory under field names, as the column mapping of a foreign CSV
// and the vCard reader build them for the import (ICsvRows).
#pragma once

#include <string>
#include <vector>

#include "ICsvRows.h"

class CMyImportRows : public ICsvRows {
  public:
    // unit follows the row's number in messages: "行目" for lines of a file, "件目" for cards.
    explicit CMyImportRows(std::vector<std::string> fields, std::string unit);

    // A new row; number is the line of the file (or the card's number) the user sees.
    void AddRow(int number);
    // Sets a cell of the last row; a field not among the columns is ignored.
    void Set(const std::string& field, std::string value);
    // The value of the last row, "" when none.
    const std::string& Get(const std::string& field) const;
    // The column of a field, or -1.
    int ColumnOf(const std::string& field) const;

    int FieldCount() const override { return static_cast<int>(fields_.size()); }
    const char* FieldName(int column) const override;
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    const char* Cell(int row, int column) const override;
    std::string Where(int row) const override;
    const std::string& CellText(int row, int column) const;

  private:
    std::vector<std::string> fields_;
    std::string unit_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<int> numbers_;
};
