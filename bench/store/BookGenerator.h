// Generated address books for the benchmarks: realistic Japanese names with half-width
// readings, prefectures, addresses, postal codes and categories, in a fixed pseudo-random
// order so every run measures the same data.
#pragma once

#include <string>
#include <vector>

#include "CMyDB.h"

// The 24 address-book fields (name, size), Shift-JIS names.
std::vector<std::pair<std::string, int>> BookFields();
// count records of 24 values each, Shift-JIS.
std::vector<std::vector<std::string>> GenerateBook(int count, unsigned seed = 20261222);
// Fills a table with the fields and the records.
void FillTable(CMyDB& db, const std::vector<std::vector<std::string>>& rows);
