// The main window's fixed lists that both its construction (TfrmMainCreate.cpp) and its
// handlers (TfrmMain.cpp) read: the zoom steps of cbo_Ritu and the items of the sort menu.
// Internal to the main window.
#pragma once

#include <cstddef>
#include <vector>

#include "AddressBookFields.h"

namespace mainwindow {

inline constexpr int kZoomSteps[] = {100, 110, 120, 130, 140, 150, 160,
                                     170, 180, 190, 200, 220, 250};

struct SortItem {
    const char8_t* caption;
    std::vector<BookField> keys;  // the fields the item sorts by, in order
    bool hidden;
};
// In menu order; the action of item i carries i as its data.
inline const SortItem kSortItems[] = {
    {u8"（ソートなし）", {}, true},
    {u8"名前", {BookField::kName}, false},
    {u8"カナ", {BookField::kKana}, false},
    {u8"電話番号", {BookField::kPhone}, false},
    {u8"生年月日", {BookField::kBirthday}, false},
    {u8"郵便番号", {BookField::kPostalCode, BookField::kKana}, false},
    {u8"メール", {BookField::kMail, BookField::kKana}, false},
    {u8"大分類", {BookField::kMajor, BookField::kKana}, false},
    {u8"小分類", {BookField::kMinor, BookField::kKana}, false},
    {u8"大分類-小分類", {BookField::kMajor, BookField::kMinor, BookField::kKana}, false},
    {u8"登録日", {BookField::kRegistered, BookField::kKana}, false},
    {u8"更新日", {BookField::kUpdated, BookField::kKana}, false},
};

}  // namespace mainwindow
