// The 47 prefectures as the book's 都道府県 holds them, and the split of an address written
// in one piece ("東京都千代田区…") into its prefecture and the rest.
#pragma once

#include <string>
#include <vector>

// Shift-JIS, in the order of the national codes (北海道 … 沖縄県).
const std::vector<std::string>& PrefectureNames();
// Length in bytes of the prefecture name that address starts with, or 0.
size_t LeadingPrefecture(const std::string& address);
