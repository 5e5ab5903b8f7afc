#include "RankSort.h"

#include <algorithm>
#include <vector>

#include "SideBySide.h"
#include "Slices.h"

namespace {

inline uint32_t RankOf(uint64_t item) {
    return static_cast<uint32_t>(item >> 32);
}

// One partition of [lo, hi] around the rank pivot, leaving i and j where the classic scan
// leaves them. The scan from the left stops at every item not below the pivot, the scan from
// the right at every item not above it, and the k-th stop of one is swapped with the k-th
// stop of the other until they cross. Far from the crossing the stops are found a block at a
// time without branching on the comparison (a branch there is mispredicted half the time),
// and paired in the same order, so the swaps are exactly the classic ones. Near the crossing
// the classic loop takes over from the same state.
void Partition(uint64_t* rows, int lo, int hi, uint32_t pivot, int& iOut, int& jOut) {
    // A range of rows that all tie (a name repeated) stops both scans at every row, which
    // the classic loop does at no cost to prediction: when both its ends tie with the pivot
    // (its middle row), the range is most likely such a one, and the classic loop takes it.
    int i = lo;
    int j = hi;
    if (RankOf(rows[lo]) != pivot || RankOf(rows[hi]) != pivot) {
        constexpr int kBlock = 64;
        uint8_t left[kBlock];
        uint8_t right[kBlock];
        int leftCount = 0, leftNext = 0, rightCount = 0, rightNext = 0;
        int leftBase = lo;   // the buffered left block starts here
        int rightBase = hi;  // the buffered right block ends here (offsets count down)
        int leftEnd = lo;    // first item no left block has looked at
        int rightEnd = hi;   // last item no right block has looked at
        while (rightEnd - leftEnd + 1 >= 2 * kBlock) {
            if (leftNext == leftCount) {
                leftBase = leftEnd;
                leftCount = leftNext = 0;
                for (int k = 0; k < kBlock; ++k) {
                    left[leftCount] = static_cast<uint8_t>(k);
                    leftCount += RankOf(rows[leftBase + k]) >= pivot;
                }
                leftEnd += kBlock;
            }
            if (rightNext == rightCount) {
                rightBase = rightEnd;
                rightCount = rightNext = 0;
                for (int k = 0; k < kBlock; ++k) {
                    right[rightCount] = static_cast<uint8_t>(k);
                    rightCount += RankOf(rows[rightBase - k]) <= pivot;
                }
                rightEnd -= kBlock;
            }
            const int pairs = std::min(leftCount - leftNext, rightCount - rightNext);
            for (int p = 0; p < pairs; ++p)
                std::swap(rows[leftBase + left[leftNext + p]],
                          rows[rightBase - right[rightNext + p]]);
            leftNext += pairs;
            rightNext += pairs;
        }
        // The classic scan resumes at the next stop not yet swapped, or past the blocks looked at:
        // every item it skips there is one it would have passed over itself.
        i = leftNext < leftCount ? leftBase + left[leftNext] : leftEnd;
        j = rightNext < rightCount ? rightBase - right[rightNext] : rightEnd;
    }
    for (;;) {
        while (i < hi && RankOf(rows[i]) < pivot) ++i;
        while (j > lo && RankOf(rows[j]) > pivot) --j;
        if (i >= j) break;
        std::swap(rows[i], rows[j]);
        ++i;
        --j;
    }
    iOut = i;
    jOut = j;
}

// The partition phase from one range on, as the loop reaches it: popped says it came off the
// stack, which partitions a range of 11 rows too, where the side the loop goes on with must
// have 12. Each range's rows end as they would wherever the loop takes the range up, since no
// range touches another's rows.
void PartitionFrom(uint64_t* rows, int lo, int hi, bool popped) {
    // A stack of at most 32 pending ranges: the larger side is pushed and the smaller taken
    // on, so the stack never holds more than log2 of the rows.
    struct Range {
        int lo, hi;
    };
    Range stack[32];
    int depth = 0;
    for (;;) {
        if (!popped && hi - lo <= 10) {
            if (depth == 0) break;
            --depth;
            lo = stack[depth].lo;
            hi = stack[depth].hi;
            popped = true;
            continue;
        }
        popped = false;
        int i = lo;
        int j = hi;
        Partition(rows, lo, hi, RankOf(rows[(lo + hi) / 2]), i, j);
        bool full = false;
        if (i - lo > hi - j) {
            if (i - lo > 10) {
                stack[depth++] = {lo, i - 1};
                full = depth == 32;
            }
            lo = j + 1;
        } else {
            if (hi - j > 10) {
                stack[depth++] = {j + 1, hi};
                full = depth == 32;
            }
            hi = i - 1;
        }
        if (full) break;
    }
}

// A range the partition phase has yet to take up, and how it reaches it.
struct Pending {
    int lo, hi;
    bool popped;
};

// One partition of a pending range, as the loop makes it, and the ranges it leaves pending.
void SplitOnce(uint64_t* rows, const Pending& range, std::vector<Pending>& out) {
    const int lo = range.lo;
    const int hi = range.hi;
    if (!range.popped && hi - lo <= 10) return;
    int i = lo;
    int j = hi;
    Partition(rows, lo, hi, RankOf(rows[(lo + hi) / 2]), i, j);
    if (i - lo > hi - j) {
        if (i - lo > 10) out.push_back({lo, i - 1, true});
        out.push_back({j + 1, hi, false});
    } else {
        if (hi - j > 10) out.push_back({j + 1, hi, true});
        out.push_back({lo, i - 1, false});
    }
}

}  // namespace

void SortByRank(uint64_t* rows, int count, uint32_t ranks) {
    // Partition phase: ranges of more than 11 rows. Over many rows the first partitions are
    // made a level at a time, the ranges of a level side by side, and the ranges left are then
    // taken side by side to their end.
    const size_t threads = PassThreads();
    if (count < (1 << 16) || threads < 2) {
        PartitionFrom(rows, 0, count - 1, false);
    } else {
        std::vector<Pending> pending{{0, count - 1, false}};
        // A few levels: a range that splits badly is left whole to one thread.
        for (int depth = 0; depth < 8 && pending.size() < threads * 4; ++depth) {
            std::vector<std::vector<Pending>> next(pending.size());
            SideBySide(pending.size(), threads,
                       [&](size_t r) { SplitOnce(rows, pending[r], next[r]); });
            std::vector<Pending> level;
            for (const auto& part : next) level.insert(level.end(), part.begin(), part.end());
            if (level.empty()) break;
            pending.swap(level);
        }
        SideBySide(pending.size(), threads, [&](size_t r) {
            PartitionFrom(rows, pending[r].lo, pending[r].hi, pending[r].popped);
        });
    }
    // Insertion phase over all rows: row k moves to the front past every preceding row that
    // does not compare below it, so it comes to rest in front of all its equals that came
    // before it, and no later step changes the order of rows already placed. Equal rows
    // therefore end in the reverse of the order the partition left them in, and the whole
    // phase is a stable sort by rank of the rows taken from the back: a counting sort, where
    // moving rows one by one costs the square of the number of equals.
    std::vector<uint32_t> start(static_cast<size_t>(ranks) + 1, 0);
    for (int k = 0; k < count; ++k) ++start[RankOf(rows[k]) + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<uint64_t> placed(static_cast<size_t>(count));
    for (int k = count - 1; k >= 0; --k) placed[start[RankOf(rows[k])]++] = rows[k];
    std::copy(placed.begin(), placed.end(), rows);
}
