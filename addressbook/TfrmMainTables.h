// The main window's fixed lists that both its construction (TfrmMainCreate.cpp) and its
// handlers (TfrmMain.cpp) read: the zoom steps of cbo_Ritu and the items of the sort menu.
// Internal to the main window.
#pragma once

#include <cstddef>

namespace mainwindow {

inline constexpr int kZoomSteps[] = {100, 110, 120, 130, 140, 150, 160,
                                     170, 180, 190, 200, 220, 250};

struct SortItem {
    const char8_t* caption;
    const char8_t* keys;  // the sort text the item sets
    bool hidden;
};
// In menu order; the action of item i carries i as its data.
inline constexpr SortItem kSortItems[] = {
    {u8"（ソートなし）", u8"", true},     {u8"名前", u8"名前", false},
    {u8"カナ", u8"カナ", false},          {u8"電話番号", u8"電話番号", false},
    {u8"生年月日", u8"生年月日", false},  {u8"郵便番号", u8"郵便番号,カナ", false},
    {u8"メール", u8"メール,カナ", false}, {u8"大分類", u8"大分類,カナ", false},
    {u8"小分類", u8"小分類,カナ", false}, {u8"大分類-小分類", u8"大分類,小分類,カナ", false},
    {u8"登録日", u8"登録日,カナ", false}, {u8"更新日", u8"更新日,カナ", false},
};

}  // namespace mainwindow
