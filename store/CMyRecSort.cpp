// The sort of a record set: its keys (SetSort) and the procedure that orders the rows (Sort).
#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "CMyCondition.h"
#include "CMyRec.h"
#include "Collation.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

bool IsBlank(char c) {
    return c == ' ';
}

}  // namespace

int CMyRec::SetSort(const char* text, int sortNow) {
    for (auto& k : keys_) k = SortKey{};
    if (!text) text = "";
    const char* p = text;
    int count = 0;
    while (count < 10) {
        if (*p == ',') ++p;
        while (IsBlank(*p)) ++p;
        if (!*p) break;
        const char* name = p;
        size_t nlen = 0;
        while (p[nlen] && !IsBlank(p[nlen]) && p[nlen] != ',') nlen += CharLength(p + nlen);
        p += nlen;
        const int field = CMyCondition::FindField(table_, name, nlen);
        if (field < 0) return -6;
        SortKey key;
        key.field = field;
        while (IsBlank(*p)) ++p;
        if (*p && *p != ',' && *p != 'L' && *p != 'l') {
            const char w0 = *p;
            if (w0 == 'N' || w0 == 'n') {
                key.flags |= 2;
                const char w1 = p[1];
                if (w1 == 'D' || w1 == 'd') {
                    key.flags |= 1;
                } else if (w1 != 'U' && w1 != 'u') {
                    return -7;
                }
            } else if (w0 == 'D' || w0 == 'd') {
                key.flags |= 1;
            } else if (w0 != 'U' && w0 != 'u') {
                return -7;
            }
            while (*p && !IsBlank(*p) && *p != ',') ++p;
            while (IsBlank(*p)) ++p;
        }
        if (*p == 'L' || *p == 'l') {
            ++p;
            int64_t v = 0;
            int digits = 0;
            while (*p >= '0' && *p <= '9') {
                if (digits++ < 10) v = v * 10 + (*p - '0');
                ++p;
            }
            key.prefix = (v >= 0 && v <= 30) ? static_cast<int>(v) : 0;
        }
        while (*p && *p != ',') p += CharLength(p);
        keys_[count++] = key;
    }
    if (sortNow) Sort();
    return 0;
}

void CMyRec::Sort() {
    if (!table_ || keys_[0].field < 0 || rows_.size() < 2) return;
    int nkeys = 0;
    while (nkeys < 11 && keys_[nkeys].field >= 0) ++nkeys;
    if (nkeys > 10) {
        ShowWarning(Sjis(u8"PG:ソート数をオーバーしました。"));
        return;
    }
    for (int k = 0; k < nkeys; ++k) {
        if (keys_[k].field >= table_->FieldCount()) {
            ShowWarning(Sjis(u8"PG:ソート番号がフィールド数をオーバーしました。"));
            return;
        }
    }

    // Each row's key values are turned once into collation keys (text) or integers
    // (numeric); comparing two rows is then a byte comparison, which gives exactly the
    // outcome of the locale-aware comparison but costs no collation work per pair. The
    // procedure runs on row slots (0..n-1) and the record numbers are put in place at the end;
    // it only ever looks at comparisons, so the outcome is the same.
    const size_t n = rows_.size();
    const size_t nk = static_cast<size_t>(nkeys);
    std::vector<const char*> keyOf(n * nk, nullptr);
    std::vector<uint64_t> head(n * nk, 0);  // rank of the text key, or the number
    std::deque<std::string> prefixKeys;     // keys of cut values, which the table does not keep
    for (size_t s = 0; s < n; ++s) {
        const int rec = rows_[s];
        for (size_t k = 0; k < nk; ++k) {
            const char* v = table_->GetValue(keys_[k].field, rec);
            if (!v) v = "";
            size_t len = std::strlen(v);
            const bool cut = keys_[k].prefix > 0 && len > static_cast<size_t>(keys_[k].prefix);
            if (cut) len = static_cast<size_t>(keys_[k].prefix);
            const size_t at = s * nk + k;
            if (keys_[k].flags & 2) {
                const std::string part(v, len);
                // Offset so that unsigned order is numeric order.
                head[at] = static_cast<uint64_t>(CMyCondition::ReadNumber(part.c_str())) ^
                           (uint64_t{1} << 63);
                continue;
            }
            const char* key = nullptr;
            if (cut) {
                prefixKeys.emplace_back();
                AppendSortKey(prefixKeys.back(), v, len, true);
                key = prefixKeys.back().c_str();
            } else {
                key = table_->SortKey(keys_[k].field, rec);
            }
            keyOf[at] = key ? key : "";
        }
    }
    // Each text key's distinct values are ranked once (a book repeats many readings and
    // names), so that the procedure below compares integers; ranks order exactly as the keys.
    for (size_t k = 0; k < nk; ++k) {
        if (keys_[k].flags & 2) continue;
        // Keys from the table are shared among equal values, so most duplicates are found by
        // address; equal keys at different addresses (values differing only in case, or cut
        // keys) still rank equal below, because ranks are given by comparing the keys.
        std::unordered_map<const char*, uint32_t> ids;
        ids.reserve(n);
        std::vector<std::string_view> distinct;
        std::vector<uint32_t> idOf(n);
        for (size_t s = 0; s < n; ++s) {
            const char* key = keyOf[s * nk + k];
            auto [it, added] = ids.try_emplace(key, static_cast<uint32_t>(distinct.size()));
            if (added) distinct.push_back(key);
            idOf[s] = it->second;
        }
        std::vector<uint32_t> order(distinct.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
        std::sort(order.begin(), order.end(),
                  [&](uint32_t x, uint32_t y) { return distinct[x] < distinct[y]; });
        std::vector<uint64_t> rank(distinct.size());
        uint64_t next = 0;
        for (size_t r = 0; r < order.size(); ++r) {
            if (r > 0 && distinct[order[r]] != distinct[order[r - 1]]) ++next;
            rank[order[r]] = next;
        }
        for (size_t s = 0; s < n; ++s) head[s * nk + k] = rank[idOf[s]];
    }
    auto cmp = [&](int sa, int sb) -> int {
        const size_t a = static_cast<size_t>(sa) * nk;
        const size_t b = static_cast<size_t>(sb) * nk;
        for (size_t k = 0; k < nk; ++k) {
            const uint64_t x = head[a + k];
            const uint64_t y = head[b + k];
            if (x != y) {
                const int d = x < y ? -1 : 1;
                return (keys_[k].flags & 1) ? -d : d;
            }
        }
        return 0;
    };

    std::vector<int> slots(n);
    for (size_t s = 0; s < n; ++s) slots[s] = static_cast<int>(s);
    int* rows = slots.data();
    const int count = static_cast<int>(n);
    // Partition phase: ranges of more than 11 rows, a stack of at most 32 pending ranges.
    struct Range {
        int lo, hi;
    };
    Range stack[32];
    int depth = 0;
    int lo = 0;
    int hi = count - 1;
    bool popped = false;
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
        const int pivot = rows[(lo + hi) / 2];
        int i = lo;
        int j = hi;
        for (;;) {
            while (i < hi && cmp(rows[i], pivot) < 0) ++i;
            while (j > lo && cmp(rows[j], pivot) > 0) --j;
            if (i >= j) break;
            std::swap(rows[i], rows[j]);
            ++i;
            --j;
        }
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
    // Insertion phase over all rows: row k moves to the front past every preceding row that
    // does not compare below it. The rows before k are in order by then, so it comes to rest
    // just after the last row below it: found by binary search instead of swap by swap, which
    // matters when many rows share a key.
    for (int k = 1; k < count; ++k) {
        const int row = rows[k];
        if (cmp(rows[k - 1], row) < 0) continue;
        int first = 0;
        int last = k - 1;  // rows[last] does not compare below row
        while (first < last) {
            const int mid = first + (last - first) / 2;
            if (cmp(rows[mid], row) < 0) {
                first = mid + 1;
            } else {
                last = mid;
            }
        }
        std::memmove(rows + first + 1, rows + first, static_cast<size_t>(k - first) * sizeof(int));
        rows[first] = row;
    }
    std::vector<int> sorted(n);
    for (size_t s = 0; s < n; ++s) sorted[s] = rows_[static_cast<size_t>(rows[s])];
    rows_.swap(sorted);
}
