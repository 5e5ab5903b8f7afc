/*
 * Keeps imported rows as a table of strings addressed by field name and serves it through
 * ICsvRows. AddRow comes first, then Set and Get work on that last row; the readers address any
 * row by index. The row numbers are kept in a list parallel to the rows.
 */
#include "CMyImportRows.h"

namespace {
const std::string kEmpty;
}

CMyImportRows::CMyImportRows(std::vector<std::string> fields, std::string unit)
    : fields_(std::move(fields)), unit_(std::move(unit)) {}

void CMyImportRows::AddRow(int number) {
    // One empty string per field, so each row is as wide as the field list and the range checks
    // below hold for it.
    rows_.emplace_back(fields_.size());
    numbers_.push_back(number);
}

int CMyImportRows::ColumnOf(const std::string& field) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == field) return static_cast<int>(i);
    return -1;
}

void CMyImportRows::Set(const std::string& field, std::string value) {
    const int column = ColumnOf(field);
    if (column < 0 || rows_.empty()) return;
    rows_.back()[static_cast<size_t>(column)] = std::move(value);
}

const std::string& CMyImportRows::Get(const std::string& field) const {
    const int column = ColumnOf(field);
    if (column < 0 || rows_.empty()) return kEmpty;
    return rows_.back()[static_cast<size_t>(column)];
}

const char* CMyImportRows::FieldName(int column) const {
    if (column < 0 || column >= FieldCount()) return nullptr;
    return fields_[static_cast<size_t>(column)].c_str();
}

const std::string& CMyImportRows::CellText(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= FieldCount()) return kEmpty;
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

const char* CMyImportRows::Cell(int row, int column) const {
    // Null means outside the table; an empty cell gives "".
    if (row < 0 || row >= RowCount() || column < 0 || column >= FieldCount()) return nullptr;
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(column)].c_str();
}

std::string CMyImportRows::Where(int row) const {
    // row must be a valid index. Number 3 with unit "行目" gives "3行目".
    return std::to_string(numbers_[static_cast<size_t>(row)]) + unit_;
}
