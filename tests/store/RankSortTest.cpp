// The block-wise partition against the procedure written out swap by swap: equal ranks must
// end in the very same order, whatever the mix of ties, sizes and presorted runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RankSort.h"
#include "SortProcedure.h"

namespace {

std::vector<uint64_t> Reference(std::vector<uint64_t> rows, bool quickInsertion = false) {
    const auto rank = [](uint64_t v) { return v >> 32; };
    return SortAsDefined(
        std::move(rows),
        [&](uint64_t a, uint64_t b) {
            return rank(a) < rank(b) ? -1 : (rank(a) > rank(b) ? 1 : 0);
        },
        quickInsertion);
}

}  // namespace

TEST(RankSort, MakesTheSameMovesAsTheProcedure) {
    std::mt19937 random(25);
    const struct {
        const char* shape;
        uint32_t ranks;  // ranks are drawn below this
        int sorted;      // 0 random, 1 ascending runs, -1 descending
    } shapes[] = {
        {"all equal", 1, 0},
        {"two ranks", 2, 0},
        {"few ranks", 7, 0},
        {"many ties", 300, 0},
        {"nearly distinct", 100000, 0},
        {"ascending", 50, 1},
        {"descending", 50, -1},
    };
    // Sizes around the block of 64 and the two blocks the block scan needs.
    const int sizes[] = {0, 1, 11, 12, 127, 128, 129, 130, 255, 256, 257, 1000, 5000};
    for (const auto& s : shapes) {
        for (const int n : sizes) {
            std::vector<uint64_t> rows(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                uint64_t rank = std::uniform_int_distribution<uint32_t>(0, s.ranks - 1)(random);
                if (s.sorted != 0) rank = static_cast<uint64_t>(s.sorted > 0 ? k : n - k) / 8;
                rows[static_cast<size_t>(k)] = rank << 32 | static_cast<uint32_t>(k);
            }
            uint32_t ranks = 0;
            for (const uint64_t v : rows)
                ranks = std::max(ranks, static_cast<uint32_t>(v >> 32) + 1);
            std::vector<uint64_t> got = rows;
            SortByRank(got.data(), n, ranks);
            ASSERT_EQ(got, Reference(rows)) << s.shape << ", " << n << " rows";
        }
    }
}

// Over many rows the first partitions are made level by level and the ranges left sorted side
// by side: the moves must stay those of the one loop.
TEST(RankSort, ManyRowsSortedSideBySideMakeTheSameMoves) {
    std::mt19937 random(26);
    const struct {
        const char* shape;
        uint32_t ranks;
        bool ascending;
    } shapes[] = {
        {"all equal", 1, false},    {"few ranks", 5, false},
        {"many ties", 3000, false}, {"nearly distinct", 1000000, false},
        {"ascending", 0, true},
    };
    for (const auto& s : shapes) {
        for (const int n : {70000, 300001}) {
            std::vector<uint64_t> rows(static_cast<size_t>(n));
            uint32_t ranks = 0;
            for (int k = 0; k < n; ++k) {
                const uint32_t rank =
                    s.ascending ? static_cast<uint32_t>(k / 3)
                                : std::uniform_int_distribution<uint32_t>(0, s.ranks - 1)(random);
                ranks = std::max(ranks, rank + 1);
                rows[static_cast<size_t>(k)] = uint64_t{rank} << 32 | static_cast<uint32_t>(k);
            }
            std::vector<uint64_t> got = rows;
            SortByRank(got.data(), n, ranks);
            ASSERT_EQ(got, Reference(rows, true)) << s.shape << ", " << n << " rows";
        }
    }
}
