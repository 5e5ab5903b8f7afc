// The list's sort as it is defined, for checking faster sorts against: a partition pass over
// ranges of more than 10 rows with a stack of at most 32 pending ranges, then insertion, one
// move at a time. compare(a, b) orders two rows as strcmp does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

template <class Row, class Compare>
void PartitionAsDefined(std::vector<Row>& rows, const Compare& compare) {
    struct Range {
        int lo, hi;
    };
    std::vector<Range> stack;
    int lo = 0;
    int hi = static_cast<int>(rows.size()) - 1;
    bool popped = false;
    for (;;) {
        if (!popped && hi - lo <= 10) {
            if (stack.empty()) break;
            lo = stack.back().lo;
            hi = stack.back().hi;
            stack.pop_back();
            popped = true;
            continue;
        }
        popped = false;
        const Row pivot = rows[static_cast<size_t>((lo + hi) / 2)];
        int i = lo;
        int j = hi;
        for (;;) {
            while (i < hi && compare(rows[static_cast<size_t>(i)], pivot) < 0) ++i;
            while (j > lo && compare(rows[static_cast<size_t>(j)], pivot) > 0) --j;
            if (i >= j) break;
            std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
        if (i - lo > hi - j) {
            if (i - lo > 10) stack.push_back({lo, i - 1});
            lo = j + 1;
        } else {
            if (hi - j > 10) stack.push_back({j + 1, hi});
            hi = i - 1;
        }
        if (stack.size() == 32) break;
    }
}

// The insertion pass: a row passes every earlier row not below it. Over many tied rows the
// literal pass takes hours; there each row comes to rest before the equals it passed, so the
// rows end sorted, equals in the reverse of their order, which quick gives by a stable sort of
// the reversed rows.
template <class Row, class Compare>
void InsertAsDefined(std::vector<Row>& rows, const Compare& compare, bool quick = false) {
    if (quick) {
        std::reverse(rows.begin(), rows.end());
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const Row& a, const Row& b) { return compare(a, b) < 0; });
        return;
    }
    for (size_t k = 1; k < rows.size(); ++k)
        for (size_t m = k; m > 0 && compare(rows[m - 1], rows[m]) >= 0; --m)
            std::swap(rows[m - 1], rows[m]);
}

template <class Row, class Compare>
std::vector<Row> SortAsDefined(std::vector<Row> rows, const Compare& compare, bool quick = false) {
    PartitionAsDefined(rows, compare);
    InsertAsDefined(rows, compare, quick);
    return rows;
}
