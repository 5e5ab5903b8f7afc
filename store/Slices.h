// Passes over a large book split into slices of records that a few threads take side by side.
#pragma once

#include <cstddef>
#include <vector>

// The threads such a pass may use: the machine's cores, at most 8.
size_t PassThreads();

// The bounds of the slices of [0, count): slice s is [bounds[s], bounds[s + 1]). One slice
// when count is too small for threads to gain anything, else a few per thread, so that a
// thread slowed by other work on the machine leaves its share to the others.
std::vector<size_t> SliceBounds(size_t count);
