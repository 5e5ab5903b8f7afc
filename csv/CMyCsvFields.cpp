/*
 * Keeps the table's field names divided between two lists. Single moves go through Take and append
 * at the end, while RightAll and LeftAll rebuild from all_, which restores table order and drops
 * any order the user made. Reset must come first, since all_ starts empty.
 */
#include "CMyCsvFields.h"

#include <utility>

void CMyCsvFields::Reset(const CMyDB& table) {
    std::vector<std::string> names;
    for (int i = 0; i < table.FieldCount(); ++i) names.emplace_back(table.FieldDefs()[i].name);
    Reset(names);
}

void CMyCsvFields::Reset(const std::vector<std::string>& tableOrder) {
    all_ = tableOrder;
    RightAll();
}

bool CMyCsvFields::Take(std::vector<std::string>& from, int index, std::vector<std::string>& to) {
    if (index < 0 || index >= static_cast<int>(from.size())) return false;
    to.push_back(std::move(from[static_cast<size_t>(index)]));
    from.erase(from.begin() + index);
    return true;
}

bool CMyCsvFields::MoveRight(int fromIndex) {
    return Take(from_, fromIndex, to_);
}

bool CMyCsvFields::MoveLeft(int toIndex) {
    return Take(to_, toIndex, from_);
}

void CMyCsvFields::RightAll() {
    to_ = all_;
    from_.clear();
}

void CMyCsvFields::LeftAll() {
    from_ = all_;
    to_.clear();
}

int CMyCsvFields::MoveUp(int toIndex) {
    if (toIndex < 1 || toIndex >= static_cast<int>(to_.size())) return -1;
    std::swap(to_[static_cast<size_t>(toIndex)], to_[static_cast<size_t>(toIndex) - 1]);
    return toIndex - 1;
}

int CMyCsvFields::MoveDown(int toIndex) {
    // Of three fields, index 2 gives 2 + 1 = 3, not below the size, so the last one stays put.
    if (toIndex < 0 || toIndex + 1 >= static_cast<int>(to_.size())) return -1;
    std::swap(to_[static_cast<size_t>(toIndex)], to_[static_cast<size_t>(toIndex) + 1]);
    return toIndex + 1;
}
