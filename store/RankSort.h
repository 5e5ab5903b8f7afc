// The procedure a record set's rows are sorted by, on (rank << 32 | payload) items: a
// partition pass over ranges of more than 11 items, then a pass that settles every item. Rows
// with equal ranks come out in the order this exact procedure leaves them in, which users of
// the list have come to rely on, so any faster form must make the very same moves.
#pragma once

#include <cstdint>

// Sorts count items by their upper 32 bits (each below ranks) as the procedure does.
void SortByRank(uint64_t* items, int count, uint32_t ranks);
