/*
 * Edits the choice of list columns as names only: Open fills the lists, the move methods shift
 * entries between from_ and to_, and Apply writes to_ back as column records. offered_ changes
 * only in Open, so AllRight and AllLeft can rebuild a full list from it whatever was moved before.
 */
#include "CMyColumnChooser.h"

#include <algorithm>
#include <cstring>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyLine.h"
#include "Sjis.h"

void CMyColumnChooser::Open(const CMyDB& table, const CMyLine& columns) {
    offered_.clear();
    from_.clear();
    to_.clear();
    for (int i = 0; i < columns.Count(); ++i) {
        const char* bytes = columns.Get(i);
        const int length = columns.Length(i);
        // The name follows the record's first 4 bytes, so a record no longer than that has none.
        // The name ends at the first zero byte, the record's end or 32 bytes: a 20-byte record
        // gives at most 16.
        if (!bytes || length <= 4) continue;
        const size_t n = std::min(length - 4, 32);
        to_.emplace_back(bytes + 4, strnlen(bytes + 4, n));
    }
    const FieldDef* defs = table.FieldDefs();
    for (int i = 2; defs && i < table.FieldCount(); ++i) {
        offered_.emplace_back(defs[i].name);
        // An exact comparison, as the list file stores the names.
        if (std::find(to_.begin(), to_.end(), offered_.back()) == to_.end())
            from_.push_back(offered_.back());
    }
}

void CMyColumnChooser::AllRight() {
    from_.clear();
    // Replaces the shown list instead of adding to it, so the order the user made is lost.
    to_ = offered_;
}

void CMyColumnChooser::AllLeft() {
    to_.clear();
    from_ = offered_;
}

bool CMyColumnChooser::Right(int fromRow) {
    if (fromRow < 0 || fromRow >= static_cast<int>(from_.size())) return false;
    to_.push_back(from_[static_cast<size_t>(fromRow)]);
    from_.erase(from_.begin() + fromRow);
    return true;
}

bool CMyColumnChooser::Left(int toRow) {
    if (toRow < 0 || toRow >= static_cast<int>(to_.size())) return false;
    // The entry goes to the end of from_, not back to its place in table order.
    from_.push_back(to_[static_cast<size_t>(toRow)]);
    to_.erase(to_.begin() + toRow);
    return true;
}

int CMyColumnChooser::Move(int toRow, bool up) {
    const int other = up ? toRow - 1 : toRow + 1;
    if (toRow < 0 || toRow >= static_cast<int>(to_.size()) || other < 0 ||
        other >= static_cast<int>(to_.size()))
        return -1;
    // Both rows are in range here: moving row 0 up would give other = -1, and has already
    // returned.
    std::swap(to_[static_cast<size_t>(toRow)], to_[static_cast<size_t>(other)]);
    return other;
}

int CMyColumnChooser::WidthOf(const std::string& field) {
    static const struct {
        BookField field;
        int width;
    } widths[] = {{BookField::kAddress1, 200}, {BookField::kPostalCode, 65},
                  {BookField::kSex, 25},       {BookField::kHonorific, 25},
                  {BookField::kMail, 150},     {BookField::kWeb, 200}};
    for (const auto& w : widths)
        if (field == FieldName(w.field)) return w.width;
    return 105;
}

bool CMyColumnChooser::Apply(CMyLine& columns) const {
    if (to_.empty()) return false;
    // Cleared only after the empty check, so a refusal leaves the caller's columns alone. Open
    // kept no widths, so each column gets the one from WidthOf.
    columns.Clear();
    for (const std::string& name : to_) {
        const std::string record = CMyGlobal::ListColumnRecord(name, WidthOf(name));
        columns.Add(record.data(), static_cast<int>(record.size()));
    }
    return true;
}
