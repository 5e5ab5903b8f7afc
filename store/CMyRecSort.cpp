// The sort of a record set: its keys (SetSort) and the procedure that orders the rows (Sort).
#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "CMyCondition.h"
#include "CMyRec.h"
#include "Collation.h"
#include "RankSort.h"
#include "SideBySide.h"
#include "Sjis.h"
#include "Slices.h"

namespace {

bool IsBlank(char c) {
    return c == ' ';
}

}  // namespace

int CMyRec::SetSort(const char* text, int sortNow) {
    if (sortNow) warnings_.clear();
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

namespace {

// Positions 0..n-1 ordered by key[p] (each below range), keeping the order of equal keys as
// they come in from: a counting sort.
void OrderBy(const std::vector<uint32_t>& key, uint32_t range, const std::vector<uint32_t>& from,
             std::vector<uint32_t>& to) {
    std::vector<uint32_t> start(static_cast<size_t>(range) + 1, 0);
    for (uint32_t p : from) ++start[key[p] + 1];
    for (size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    to.resize(from.size());
    for (uint32_t p : from) to[start[key[p]]++] = p;
}

// Sorts v by less: slices sorted side by side, then merged a pair at a time, also side by
// side. Equal items may come out in any order.
template <class Less>
void SortSideBySide(std::vector<uint32_t>& v, Less less) {
    const size_t threads = PassThreads();
    if (v.size() < (size_t{1} << 16) || threads < 2) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    std::vector<size_t> bounds;
    for (size_t s = 0; s <= threads; ++s) bounds.push_back(v.size() * s / threads);
    SideBySide(threads, threads, [&](size_t s) {
        std::sort(v.begin() + static_cast<ptrdiff_t>(bounds[s]),
                  v.begin() + static_cast<ptrdiff_t>(bounds[s + 1]), less);
    });
    std::vector<uint32_t> merged(v.size());
    while (bounds.size() > 2) {
        std::vector<size_t> next;
        const size_t pairs = (bounds.size() - 1) / 2;
        SideBySide((bounds.size()) / 2, threads, [&](size_t p) {
            const auto at = [&](size_t b) { return static_cast<ptrdiff_t>(bounds[b]); };
            if (p < pairs) {
                std::merge(v.begin() + at(2 * p), v.begin() + at(2 * p + 1),
                           v.begin() + at(2 * p + 1), v.begin() + at(2 * p + 2),
                           merged.begin() + at(2 * p), less);
            } else {  // an odd slice out moves over as it is
                std::copy(v.begin() + at(2 * p), v.begin() + at(2 * p + 1),
                          merged.begin() + at(2 * p));
            }
        });
        for (size_t b = 0; b < bounds.size(); b += 2) next.push_back(bounds[b]);
        if (next.back() != v.size()) next.push_back(v.size());
        bounds.swap(next);
        v.swap(merged);
    }
}

}  // namespace

// The ranks of every record's value of a stored text field, cut at no prefix: the keys are
// made for the whole field at once, side by side, and each record's key is found by its id,
// so ranking costs no lookup per record.
uint32_t CMyRec::RankWholeField(int field, std::vector<uint32_t>& keyRank) const {
    const CMyFieldKeys* made = table_->SortKeys(field);
    const size_t n = keyRank.size();
    // A record without a value ranks as the empty text, below every key, as the sort of a
    // list of records has it.
    const uint32_t none = made ? made->IdRange() : 0;
    constexpr uint32_t kUnused = UINT32_MAX;
    std::vector<uint32_t> idRank(static_cast<size_t>(none) + 1, kUnused);
    for (size_t p = 0; p < n; ++p) {
        uint32_t id = made ? made->Id(static_cast<int>(p)) : CMyFieldKeys::kNoId;
        if (id == CMyFieldKeys::kNoId) id = none;
        keyRank[p] = id;
        idRank[id] = 0;
    }
    std::vector<uint32_t> used;
    for (uint32_t id = 0; id <= none; ++id)
        if (idRank[id] != kUnused) used.push_back(id);
    const auto keyOf = [&](uint32_t id) { return id == none ? "" : made->KeyOfId(id); };
    SortSideBySide(used,
                   [&](uint32_t x, uint32_t y) { return std::strcmp(keyOf(x), keyOf(y)) < 0; });
    uint32_t distinctCount = 0;
    for (size_t r = 0; r < used.size(); ++r) {
        if (r > 0 && std::strcmp(keyOf(used[r]), keyOf(used[r - 1])) != 0) ++distinctCount;
        idRank[used[r]] = distinctCount;
    }
    if (!used.empty()) ++distinctCount;
    for (size_t p = 0; p < n; ++p) keyRank[p] = idRank[keyRank[p]];
    return distinctCount;
}

uint32_t CMyRec::RankRecords(const int* records, size_t n, int nkeys, std::vector<uint32_t>& rank,
                             bool whole) const {
    // Each key is turned into a rank per position first: text keys rank their distinct
    // collation keys (the table keeps one key per distinct value, so most duplicates are
    // found by address; equal keys at different addresses, such as values differing only in
    // case or cut keys, still rank equal because ranks are given by comparing the keys),
    // numeric keys rank their numbers. The keys are then folded into one rank from the last
    // to the first by two counting sorts each, so the whole costs no comparison of rows.
    rank.assign(n, 0);
    uint32_t ranks = n > 0 ? 1 : 0;
    std::vector<uint32_t> keyRank(n);
    std::vector<uint32_t> all(n);
    for (size_t p = 0; p < n; ++p) all[p] = static_cast<uint32_t>(p);
    std::vector<uint32_t> byKey;
    std::vector<uint32_t> byBoth;
    std::vector<uint32_t> folded(n);
    if (whole) table_->MakeSortKeys(WholeKeyFields(nkeys));
    for (int k = nkeys - 1; k >= 0; --k) {
        const SortKey& key = keys_[k];
        uint32_t distinctCount = 0;
        if (key.flags & 2) {
            std::vector<std::pair<int64_t, uint32_t>> numbers(n);
            for (size_t p = 0; p < n; ++p) {
                const char* v = table_->GetValue(key.field, records[p]);
                if (!v) v = "";
                size_t len = std::strlen(v);
                if (key.prefix > 0 && len > static_cast<size_t>(key.prefix))
                    len = static_cast<size_t>(key.prefix);
                numbers[p] = {CMyCondition::ReadNumber(std::string(v, len).c_str()),
                              static_cast<uint32_t>(p)};
            }
            std::sort(numbers.begin(), numbers.end());
            for (size_t i = 0; i < n; ++i) {
                if (i > 0 && numbers[i].first != numbers[i - 1].first) ++distinctCount;
                keyRank[numbers[i].second] = distinctCount;
            }
            if (n > 0) ++distinctCount;
        } else if (whole && key.prefix == 0 && key.field < table_->FieldCount()) {
            distinctCount = RankWholeField(key.field, keyRank);
        } else {
            std::deque<std::string> cutKeys;  // keys of cut values, which the table does not keep
            std::unordered_map<const char*, uint32_t> ids;
            ids.reserve(n / 4 + 16);
            std::vector<std::string_view> distinct;
            for (size_t p = 0; p < n; ++p) {
                const char* v = table_->GetValue(key.field, records[p]);
                if (!v) v = "";
                const char* text = nullptr;
                if (key.prefix > 0 && strnlen(v, static_cast<size_t>(key.prefix) + 1) >
                                          static_cast<size_t>(key.prefix)) {
                    cutKeys.emplace_back();
                    AppendSortKey(cutKeys.back(), v, static_cast<size_t>(key.prefix), true);
                    text = cutKeys.back().c_str();
                } else {
                    text = table_->SortKey(key.field, records[p]);
                    if (!text) text = "";
                }
                auto [it, added] = ids.try_emplace(text, static_cast<uint32_t>(distinct.size()));
                if (added) distinct.push_back(text);
                keyRank[p] = it->second;
            }
            std::vector<uint32_t> order(distinct.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
            std::sort(order.begin(), order.end(),
                      [&](uint32_t x, uint32_t y) { return distinct[x] < distinct[y]; });
            std::vector<uint32_t> idRank(distinct.size());
            for (size_t r = 0; r < order.size(); ++r) {
                if (r > 0 && distinct[order[r]] != distinct[order[r - 1]]) ++distinctCount;
                idRank[order[r]] = distinctCount;
            }
            if (!order.empty()) ++distinctCount;
            for (size_t p = 0; p < n; ++p) keyRank[p] = idRank[keyRank[p]];
        }
        if (key.flags & 1)
            for (uint32_t& r : keyRank) r = distinctCount - 1 - r;
        if (k == nkeys - 1) {
            rank.swap(keyRank);
            ranks = distinctCount;
            continue;
        }
        // Fold: the pairs of this key's rank and the ranks so far, numbered in the order of
        // this key first. When the pairs that could arise are few, each pair's number is its
        // place among the pairs that do; else the rows are ordered by the ranks so far, then
        // stably by this key, and the pairs numbered in that order.
        const uint64_t pairs = uint64_t{distinctCount} * ranks;
        if (pairs <= std::max<uint64_t>(4 * uint64_t{n}, uint64_t{1} << 20)) {
            std::vector<uint32_t> number(static_cast<size_t>(pairs), 0);
            const auto pairOf = [&](size_t p) {
                return static_cast<size_t>(uint64_t{keyRank[p]} * ranks + rank[p]);
            };
            for (size_t p = 0; p < n; ++p) number[pairOf(p)] = 1;
            uint32_t next = 0;
            for (uint32_t& x : number) x = x ? next++ : 0;
            for (size_t p = 0; p < n; ++p) folded[p] = number[pairOf(p)];
            rank.swap(folded);
            ranks = next;
            continue;
        }
        OrderBy(rank, ranks, all, byKey);
        OrderBy(keyRank, distinctCount, byKey, byBoth);
        uint32_t next = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = byBoth[i];
            if (i > 0) {
                const uint32_t q = byBoth[i - 1];
                if (keyRank[p] != keyRank[q] || rank[p] != rank[q]) ++next;
            }
            folded[p] = next;
        }
        rank.swap(folded);
        ranks = n > 0 ? next + 1 : 0;
    }
    return ranks;
}

std::vector<int> CMyRec::WholeKeyFields(int nkeys) const {
    std::vector<int> fields;
    for (int k = 0; k < nkeys; ++k)
        if (!(keys_[k].flags & 2) && keys_[k].prefix == 0) fields.push_back(keys_[k].field);
    return fields;
}

std::vector<int> CMyRec::FieldsToRank() {
    int nkeys = 0;
    while (nkeys < 10 && keys_[nkeys].field >= 0) ++nkeys;
    if (!table_ || nkeys == 0 || OrderFresh(nkeys)) return {};
    return WholeKeyFields(nkeys);
}

std::vector<int> CMyRec::KeySignature(int nkeys) const {
    std::vector<int> keys;
    for (int k = 0; k < nkeys; ++k) {
        keys.push_back(keys_[k].field);
        keys.push_back(keys_[k].flags);
        keys.push_back(keys_[k].prefix);
    }
    return keys;
}

bool CMyRec::Fresh(const CMyDB::SortOrder& order, int nkeys) const {
    if (order.rank.size() != static_cast<size_t>(table_->RecordCount())) return false;
    if (table_->RecordsStamp() > order.stamp) return false;
    for (int k = 0; k < nkeys; ++k)
        if (table_->FieldStamp(keys_[k].field) > order.stamp) return false;
    return true;
}

bool CMyRec::OrderFresh(int nkeys) {
    const std::vector<int> keys = KeySignature(nkeys);
    if (order_ && order_->keys == keys && Fresh(*order_, nkeys)) return true;
    // Another record set on the table may have made it already.
    std::shared_ptr<const CMyDB::SortOrder> kept = table_->FindOrder(keys);
    if (kept && Fresh(*kept, nkeys)) {
        order_ = std::move(kept);
        return true;
    }
    return false;
}

void CMyRec::MakeOrder(int nkeys) {
    const int total = table_->RecordCount();
    std::vector<int> all(static_cast<size_t>(total));
    for (int r = 0; r < total; ++r) all[static_cast<size_t>(r)] = r;
    auto order = std::make_shared<CMyDB::SortOrder>();
    order->keys = KeySignature(nkeys);
    order->ranks = RankRecords(all.data(), all.size(), nkeys, order->rank, true);
    std::vector<uint32_t> positions(all.size());
    for (size_t p = 0; p < positions.size(); ++p) positions[p] = static_cast<uint32_t>(p);
    std::vector<uint32_t> sorted;
    OrderBy(order->rank, order->ranks, positions, sorted);
    order->records.assign(sorted.begin(), sorted.end());
    order->stamp = table_->RecordsStamp();
    for (int k = 0; k < nkeys; ++k)
        order->stamp = std::max(order->stamp, table_->FieldStamp(keys_[k].field));
    table_->KeepOrder(order);
    order_ = std::move(order);
}

void CMyRec::Sort() {
    if (!table_ || keys_[0].field < 0 || rows_.size() < 2) return;
    int nkeys = 0;
    while (nkeys < 11 && keys_[nkeys].field >= 0) ++nkeys;
    if (nkeys > 10) {
        warnings_.push_back(Sjis(u8"PG:ソート数をオーバーしました。"));
        return;
    }
    for (int k = 0; k < nkeys; ++k) {
        if (keys_[k].field >= table_->FieldCount()) {
            warnings_.push_back(Sjis(u8"PG:ソート番号がフィールド数をオーバーしました。"));
            return;
        }
    }

    // A view of a good part of the table is taken from the table's whole order, made once
    // per key list: a filter then costs one pass and no sort. When no two rows of the view
    // compare equal, any correct sort gives the same rows in the same order, so that pass is
    // the result. Rows with equal keys must come out as the procedure below leaves them,
    // which depends on the rows around them: then the procedure runs over the ranks, which
    // compare exactly as the rows do.
    const size_t n = rows_.size();
    const auto total = static_cast<size_t>(table_->RecordCount());
    std::vector<uint32_t> slotRank;
    const std::vector<uint32_t>* rank = nullptr;
    uint32_t ranks = 0;
    const bool fresh = OrderFresh(nkeys);
    if (fresh || n * 4 >= total) {
        if (!fresh) MakeOrder(nkeys);
        const CMyDB::SortOrder& order = *order_;
        rank = &order.rank;
        ranks = order.ranks;
        std::vector<int> sorted;
        sorted.reserve(n);
        if (n * 16 < total) {
            sorted = rows_;
            std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
                return (*rank)[static_cast<size_t>(a)] < (*rank)[static_cast<size_t>(b)];
            });
        } else {
            std::vector<unsigned char> in(total, 0);
            for (int r : rows_) in[static_cast<size_t>(r)] = 1;
            for (int r : order.records)
                if (in[static_cast<size_t>(r)]) sorted.push_back(r);
        }
        bool ties = false;
        for (size_t i = 1; i < sorted.size() && !ties; ++i)
            ties = (*rank)[static_cast<size_t>(sorted[i])] ==
                   (*rank)[static_cast<size_t>(sorted[i - 1])];
        if (!ties && sorted.size() == n) {
            rows_.swap(sorted);
            return;
        }
    } else {
        ranks = RankRecords(rows_.data(), n, nkeys, slotRank, false);
    }

    // The procedure runs on (rank, row slot) pairs in the rows' present order; it only ever
    // looks at comparisons, so the outcome is the same as on the rows themselves.
    std::vector<uint64_t> items(n);
    for (size_t s = 0; s < n; ++s) {
        const uint64_t r = rank ? (*rank)[static_cast<size_t>(rows_[s])] : slotRank[s];
        items[s] = (r << 32) | s;
    }
    SortByRank(items.data(), static_cast<int>(n), ranks);
    std::vector<int> sorted(n);
    for (size_t s = 0; s < n; ++s) sorted[s] = rows_[static_cast<size_t>(items[s] & 0xFFFFFFFFu)];
    rows_.swap(sorted);
}
