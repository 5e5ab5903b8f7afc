/*
 * Answers a Qt view's questions about the list from the record set and its table. Remap settles
 * which table field stands behind each column; after that data asks CellText for the text, and
 * CellText gets the stored value through RawValue and turns it into a mark, an era date or plain
 * text. Row numbers are those of the record set, which is asked anew on each call, so a change of
 * its rows has to be bracketed by the reset calls.
 */
#include "CMyListModel.h"

#include "AddressBookFields.h"
#include "CMyGlobal.h"
#include "QtText.h"
#include "Sjis.h"

CMyListModel::CMyListModel(CMyRec* rec, const CMyGlobal* global, QObject* parent)
    : QAbstractTableModel(parent), rec_(rec), global_(global) {}

void CMyListModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void CMyListModel::Remap(bool wareki) {
    const CMyDB* table = rec_->Table();
    // Without a table every field becomes -1, and RawValue then gives null for the whole column.
    markField_ = table ? table->FieldIndex(FieldName(BookField::kPrint)) : -1;
    const std::string birthday = FieldName(BookField::kBirthday);
    for (size_t c = 0; c < columns_.size(); ++c) {
        Column& col = columns_[c];
        if (c == 0) {
            col.field = markField_;
            col.eraDate = false;
            continue;
        }
        // Data columns are found by their header text, so a header the table does not know leaves
        // the column empty.
        col.field = table ? table->ValueIndex(col.header) : -1;
        col.eraDate = wareki && col.header == birthday;
    }
}

void CMyListModel::MarkChanged(int row) {
    // Only column 0 is announced, because a changed mark alters no other cell of the row.
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

const char* CMyListModel::RawValue(int row, int column) const {
    if (row < 0 || row >= rec_->Count() || column < 0 ||
        column >= static_cast<int>(columns_.size())) {
        return nullptr;
    }
    const int field = columns_[static_cast<size_t>(column)].field;
    const CMyDB* table = rec_->Table();
    // The field number is the one Remap or SetColumns left here, so it must belong to the table
    // now bound.
    if (field < 0 || !table) return nullptr;
    return table->GetValue(field, rec_->RecordAt(row));
}

std::string CMyListModel::CellText(int row, int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
    // Tested before RawValue, which refuses this row: with 3 records, rows 0 to 2 are records and
    // row 3 is the new one.
    if (row == rec_->Count()) {
        if (column == 0) return "*";
        if (column == 1) return Sjis(u8"(新規)");
        return {};
    }
    const char* value = RawValue(row, column);
    if (!value) return {};
    if (column == 0) return std::string(value) == "1" ? Sjis(u8"●") : std::string();
    if (columns_[static_cast<size_t>(column)].eraDate && global_) {
        return global_->FormatDate(value, true);
    }
    return value;
}

int CMyListModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : rec_->Count() + 1;
}

int CMyListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CMyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return ToQString(CellText(index.row(), index.column()));
        case Qt::ForegroundRole:
            if (extracted_) return QColor(0, 0, 128);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == 0) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant CMyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
        return ToQString(columns_[static_cast<size_t>(section)].header);
    }
    return section + 1;
}
