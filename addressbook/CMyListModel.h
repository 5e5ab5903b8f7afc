// CMyListModel: the grid model of the main list. It reads the rows of the main record set and
// the values of the table directly when the view asks for a cell, so a book of any size costs
// no more than the rows on screen; nothing is copied per cell.
//
// Rows: model row r is row r of the record set; the last model row (Count()) is the new-record
// row, "*" in the mark column and "(新規)" in column 1. Column 0 is the print mark ("●" when
// 印字区分 is "1"); column c shows the field of list column c - 1, nothing when the table has
// no such field. The record set and the table must outlive the model.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <string>
#include <vector>

#include "CMyRec.h"

class CMyGlobal;

class CMyListModel : public QAbstractTableModel {
  public:
    struct Column {
        std::string header;  // Shift-JIS
        int field = -1;      // field index in the table, or -1
        bool eraDate = false;
    };

    CMyListModel(CMyRec* rec, const CMyGlobal* global, QObject* parent = nullptr);

    // Installs the columns (header and field of each) and resets the view.
    void SetColumns(std::vector<Column> columns);
    const std::vector<Column>& Columns() const { return columns_; }
    // Maps the columns to the table's fields again (after a reload or a new field list) and
    // turns the era form of dates on or off. Call it between BeginReset and EndReset.
    void Remap(bool wareki);
    // Navy text while an extraction narrows the view.
    void SetExtracted(bool extracted) { extracted_ = extracted; }
    // Brackets a change of the record set's rows or of the table as a whole: the view asks for
    // nothing in between.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // One row's mark changed.
    void MarkChanged(int row);

    // What the cell shows, as Shift-JIS.
    std::string CellText(int row, int column) const;
    // The raw value behind a data cell (no date conversion), or null.
    const char* RawValue(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    CMyRec* rec_ = nullptr;
    const CMyGlobal* global_ = nullptr;
    std::vector<Column> columns_;
    int markField_ = -1;
    bool extracted_ = false;
};
