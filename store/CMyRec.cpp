// The record set: its rows, its cursor and the evaluation of compiled conditions over them. The
// language itself (compiler, codes, quoting) is CMyCondition; the sort is in CMyRecSort.cpp.
#include "CMyRec.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "CMyComputedFields.h"
#include "CMyCondition.h"
#include "Collation.h"
#include "SideBySide.h"
#include "Sjis.h"
#include "Slices.h"

namespace {

// Where text first occurs in bytes, or null. The last byte of a Japanese character is the
// one that rarely repeats nearby (its first byte is shared by hundreds of kanji), so the scan
// looks for it and checks the bytes before it.
const char* FindBytes(const char* bytes, size_t size, const std::string& text) {
    const size_t n = text.size();
    if (n == 0) return bytes;
    if (n > size) return nullptr;
    const char last = text[n - 1];
    const char* end = bytes + size;
    for (const char* p = bytes + n - 1; p < end;) {
        p = static_cast<const char*>(std::memchr(p, last, static_cast<size_t>(end - p)));
        if (!p) return nullptr;
        if (std::memcmp(p - (n - 1), text.data(), n - 1) == 0) return p - (n - 1);
        ++p;
    }
    return nullptr;
}

std::string DamagedRecordWarning() {
    return Sjis(u8"PG_Err:不正なデータが混入しています。");
}

}  // namespace

CMyRec::CMyRec() {
    rows_.reserve(100);
}

int CMyRec::Bind(CMyDB* table) {
    table_ = table;
    order_.reset();
    return 0;
}

int CMyRec::RecordAt(int row) const {
    if (row < 0 || row >= Count()) return -1;
    return rows_[static_cast<size_t>(row)];
}

int CMyRec::MakeSql(const char* text, CMyLine& list) {
    if (&list == &filter_) filterDirty_ = true;
    if (&list == &search_) searchDirty_ = true;
    return CMyCondition::Compile(table_, text, list);
}

void CMyRec::Prepare(const CMyLine& list, std::vector<Prepared>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        CMyCondition::Term c;
        Prepared p;
        if (CMyCondition::Decode(list, i, c)) {
            p.kind = c.kind;
            p.field = c.field;
            p.op0 = c.op[0];
            p.op1 = c.op[1];
            p.type = c.type;
            p.number = c.number;
            p.text = std::move(c.text);
            if (p.type == 0) AppendSortKey(p.key, p.text.data(), p.text.size(), true);
            // A computed value is not in the record's bytes, so no needle can rule it out.
            if (p.type == 0 && p.op0 == '=' && p.op1 == '3' && !p.text.empty() &&
                p.field < CMyComputedFields::kFirstIndex &&
                !CMyCondition::HasFoldableLetter(p.text.data(), p.text.size())) {
                int needle = 0;
                for (const Prepared& q : out)
                    if (q.needle >= needle) needle = q.needle + 1;
                for (const Prepared& q : out)
                    if (q.needle >= 0 && q.text == p.text) needle = q.needle;
                p.needle = needle;
            }
        } else {
            p.kind = 0;  // unreadable: evaluation reports the damage
        }
        out.push_back(std::move(p));
    }
}

const std::vector<CMyRec::Prepared>& CMyRec::PreparedFor(const CMyLine& list) {
    if (&list == &filter_) {
        if (filterDirty_) Prepare(filter_, filterPrep_);
        filterDirty_ = false;
        return filterPrep_;
    }
    if (&list == &search_) {
        if (searchDirty_) Prepare(search_, searchPrep_);
        searchDirty_ = false;
        return searchPrep_;
    }
    Prepare(list, otherPrep_);
    return otherPrep_;
}

int CMyRec::EvalRange(const std::vector<Prepared>& list, int begin, int end, int record,
                      int& noted) {
    bool chain = true;
    int i = begin;
    while (i < end) {
        const Prepared& c = list[static_cast<size_t>(i)];
        if (c.kind == 0) return -1;
        const bool orJoined = c.kind == 'o' || c.kind == '(';
        if (orJoined) {
            if (i != begin && chain) break;
            chain = true;
        }
        bool term = false;
        if (c.kind == '(' || c.kind == '{') {
            // A group's end always lies after its start inside this range; a list that says
            // otherwise was not made by the compiler and ends the group at the range's end.
            const int groupEnd = (c.field > i && c.field <= end) ? c.field : end;
            const int r = EvalRange(list, i + 1, groupEnd, record, noted);
            if (r < 0) return -1;
            term = r == 1;
            i = groupEnd;
        } else {
            const int held = TermHolds(c, record);
            if (held < 0) return -1;
            term = held == 1;
            if (term && noted < 0) noted = c.field;
            ++i;
        }
        if (!term) chain = false;
    }
    if (chain && matched_ < 0) matched_ = noted;
    return chain ? 1 : 0;
}

int CMyRec::TermHolds(const Prepared& c, int record) {
    // A needle missing from the record rules the term out before its value is looked up
    // (an extraction over every field asks this of twenty terms per record).
    if (c.needle >= 0 && c.field < table_->FieldCount() && !RecordHas(c, record))
        return table_->RecordBytes(record) ? 0 : -1;
    const char* v = table_->GetValue(c.field, record);
    if (!v) return -1;
    int64_t d = 0;
    const char o0 = c.op0;
    const char o1 = c.op1;
    if (c.type == 1) {
        d = CMyCondition::ReadNumber(v) - c.number;
    } else if (o0 == '=' && o1 >= '1' && o1 <= '7') {
        // A needle's bytes must be in this value too: most values of a record lack them.
        const bool possible = c.needle < 0 || FindBytes(v, std::strlen(v), c.text) != nullptr;
        d = possible && TextMatches(c, v) ? 0 : 1;
    } else if (c.field >= CMyComputedFields::kFirstIndex) {
        // Computed values are a few static texts: each is compared once, by address.
        int slot = c.seen[0] == v ? 0 : c.seen[1] == v ? 1 : -1;
        if (slot < 0) {
            slot = c.seen[0] ? 1 : 0;
            c.seen[slot] = v;
            c.seenD[slot] = CompareTextIgnoreCase(v, std::strlen(v), c.text.data(), c.text.size());
        }
        d = c.seenD[slot];
    } else {
        // Equal keys mean the comparison ignoring case finds the texts equal, and key
        // order is its order: the stored value's key is made once and kept.
        const char* vk = table_->SortKey(c.field, record);
        d = std::strcmp(vk ? vk : "", c.key.c_str());
    }
    bool term = (o0 == '=' || o1 == '=') && d == 0;
    if (o0 == '<' && o1 == '>') {
        term = term || d != 0;
    } else if (o0 == '<') {
        term = term || d < 0;
    }
    if (o0 == '>') term = term || d > 0;
    return term ? 1 : 0;
}

bool CMyRec::TextMatches(const Prepared& c, const char* v) {
    constexpr size_t kMaxOutcomes = 1 << 14;
    const int kind = c.op1 - '0';
    const size_t tlen = c.text.size();
    const size_t vlen = std::strlen(v);
    std::string_view decides(v, vlen);
    if (kind == 1 || kind == 5 || kind == 2 || kind == 6) {
        if (vlen < tlen) return false;
        decides = (kind == 1 || kind == 5) ? decides.substr(0, tlen) : decides.substr(vlen - tlen);
    } else if (kind != 0 && kind != 4) {
        return CMyCondition::TextMatches(kind, v, c.text.data(), tlen);
    }
    // The same bytes are the same text under any of these comparisons.
    if (decides == c.text) return true;
    thread_local std::string key;
    key.assign(decides);
    if (const auto it = c.outcomes.find(key); it != c.outcomes.end()) return it->second;
    const bool match = CMyCondition::TextMatches(kind, v, c.text.data(), tlen);
    if (c.outcomes.size() < kMaxOutcomes) c.outcomes.emplace(key, match);
    return match;
}

bool CMyRec::RecordHas(const Prepared& c, int record) {
    const auto n = static_cast<size_t>(c.needle);
    if (recordHas_.size() <= n) recordHas_.resize(n + 1, -1);
    if (recordHas_[n] < 0) {
        const char* bytes = table_->RecordBytes(record);
        const auto len = static_cast<size_t>(table_->RecordLength(record));
        recordHas_[n] = bytes && FindBytes(bytes, len, c.text) != nullptr ? 1 : 0;
    }
    return recordHas_[n] == 1;
}

int CMyRec::Matches(const CMyLine& list, int record) {
    matched_ = -1;
    if (list.Count() == 0) return 1;
    int noted = -1;
    std::fill(recordHas_.begin(), recordHas_.end(), static_cast<signed char>(-1));
    const std::vector<Prepared>& prepared = PreparedFor(list);
    return EvalRange(prepared, 0, static_cast<int>(prepared.size()), record, noted);
}

int CMyRec::SetFilter(const char* text) {
    warnings_.clear();
    const int rc = MakeSql(text, filter_);
    if (rc != 0) {
        filter_.Clear();
        if (std::string warning = CMyCondition::Warning(rc); !warning.empty())
            warnings_.push_back(std::move(warning));
        return rc;
    }
    return Refresh();
}

int CMyRec::Refresh() {
    constexpr int kAhead = 8;
    warnings_.clear();
    eof_ = 1;
    rows_.clear();
    position_ = -1;
    if (!table_) return 202;
    const int n = table_->RecordCount();
    try {
        for (int r = RefreshChain(n) ? n : 0; r < n; ++r) {
            // A large book does not stay in the cache, and its records lie in blocks the
            // hardware does not follow: asking for records a few steps ahead keeps the pass
            // from waiting on memory at every record.
            if (r + kAhead < n) {
                const char* ahead = table_->RecordBytes(r + kAhead);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            const char* bytes = table_->RecordBytes(r);
            if (!bytes) continue;
            const auto flag = static_cast<unsigned char>(bytes[0]);
            if (flag & kRecordDeleted) continue;
            const int m = Matches(filter_, r);
            if (m < 0) {
                rows_.clear();
                warnings_.push_back(DamagedRecordWarning());
                return -1;
            }
            // Written only when it changes, so a refresh does not dirty every record.
            if (((flag & kRecordSelected) != 0) != (m == 1))
                table_->SetRecordFlag(r, kRecordSelected, m == 1);
            if (m == 1) rows_.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        // The row array could not grow: the view is left empty rather than half-built.
        rows_.clear();
        rows_.shrink_to_fit();
        warnings_.push_back(CMyLine::MemoryWarning());
        return -1;
    }
    Sort();
    if (!rows_.empty()) {
        position_ = 0;
        eof_ = 0;
        return 0;
    }
    return 202;
}

bool CMyRec::FieldsHolding(const std::vector<Prepared>& list, const std::vector<int>& needles,
                           int record, uint64_t& fields) const {
    // A record as this program writes it: its values one after the other in field order, each
    // ending in a NUL just before the next begins. Any other layout is left to the full
    // evaluation.
    const int count = table_->FieldCount();
    const char* bytes = table_->RecordBytes(record);
    const int length = table_->RecordLength(record);
    if (!bytes || count < 1 || count > 64 || length < 1 + 2 * count) return false;
    uint32_t offsets[64];
    for (int f = 0; f < count; ++f) {
        const auto* at = reinterpret_cast<const unsigned char*>(bytes + 1 + 2 * f);
        offsets[f] = at[0] | (uint32_t{at[1]} << 8);
        if (offsets[f] >= static_cast<uint32_t>(length)) return false;
        if (f == 0 ? offsets[f] < static_cast<uint32_t>(1 + 2 * count)
                   : offsets[f] <= offsets[f - 1] || bytes[offsets[f] - 1] != '\0')
            return false;
    }
    fields = 0;
    for (const int n : needles) {
        const std::string& text = list[static_cast<size_t>(n)].text;
        const char* end = bytes + length;
        for (const char* p =
                 FindBytes(bytes + offsets[0], static_cast<size_t>(end - bytes) - offsets[0], text);
             p; p = FindBytes(p + 1, static_cast<size_t>(end - p - 1), text)) {
            const auto at = static_cast<uint32_t>(p - bytes);
            const int f =
                static_cast<int>(std::upper_bound(offsets, offsets + count, at) - offsets) - 1;
            fields |= uint64_t{1} << f;
        }
    }
    return true;
}

bool CMyRec::RefreshChain(int count) {
    constexpr int kAhead = 32;
    const std::vector<Prepared>& list = PreparedFor(filter_);
    // The chain's links: a term, or a group (an extraction over every field is one) that is
    // evaluated as a whole. In a group of terms joined by "or", a term that needs bytes the
    // record does not hold cannot hold: on a record without any of them only the other terms
    // (the computed fields of an extraction over every field) are asked.
    struct Link {
        int at = 0;
        int end = 0;               // past the group's last term; at + 1 for a term
        std::vector<int> needles;  // a term of each needle of such a group
        std::vector<int> others;   // its terms without a needle
    };
    std::vector<Link> links;
    const int size = static_cast<int>(list.size());
    for (int i = 0; i < size;) {
        const Prepared& c = list[static_cast<size_t>(i)];
        if (c.kind == 0 || (i > 0 && (c.kind == 'o' || c.kind == '('))) return false;
        Link link{i, i + 1, {}, {}};
        if (c.kind == '(' || c.kind == '{') {
            if (c.field <= i + 1 || c.field > size) return false;
            link.end = c.field;
            for (int t = i + 1; t < link.end; ++t) {
                const Prepared& term = list[static_cast<size_t>(t)];
                if (term.kind != 'o') {
                    link.needles.clear();
                    break;
                }
                if (term.needle < 0) {
                    link.others.push_back(t);
                    continue;
                }
                bool known = false;
                for (const int n : link.needles)
                    known = known || list[static_cast<size_t>(n)].needle == term.needle;
                if (!known) link.needles.push_back(t);
            }
        } else if (c.field < 0 || c.field >= table_->FieldCount()) {
            return false;
        }
        links.push_back(std::move(link));
        i = links.back().end;
    }
    // A term on a field of the table reads -1 only on a record that is not there, which this
    // pass leaves out, so a record one term refused needs none of the later terms: the rows
    // and marks come out as from the pass record by record. Bit 0 of a record's entry is its
    // mark as it is, bit 1 the mark it gets.
    // The flags lie one a record all over the book, so this pass and the last one, which
    // writes the marks that change, wait on memory: slices of the book are taken side by side.
    std::vector<unsigned char> marks(static_cast<size_t>(count), 0);
    const std::vector<size_t> bounds = SliceBounds(static_cast<size_t>(count));
    const size_t slices = bounds.size() - 1;
    std::vector<std::vector<int>> sliceRows(slices);
    SideBySide(slices, PassThreads(), [&](size_t s) {
        const int end = static_cast<int>(bounds[s + 1]);
        std::vector<int>& out = sliceRows[s];
        out.reserve(bounds[s + 1] - bounds[s]);
        for (int r = static_cast<int>(bounds[s]); r < end; ++r) {
            if (r + kAhead < end) __builtin_prefetch(table_->RecordBytes(r + kAhead));
            const char* bytes = table_->RecordBytes(r);
            if (!bytes) continue;
            const auto flag = static_cast<unsigned char>(bytes[0]);
            if (flag & kRecordDeleted) continue;
            marks[static_cast<size_t>(r)] = (flag & kRecordSelected) ? 1 : 0;
            out.push_back(r);
        }
    });
    std::vector<int> rows;
    if (slices == 1) {
        rows.swap(sliceRows[0]);
    } else {
        size_t total = 0;
        for (const auto& part : sliceRows) total += part.size();
        rows.reserve(total);
        for (auto& part : sliceRows) {
            rows.insert(rows.end(), part.begin(), part.end());
            std::vector<int>().swap(part);
        }
    }
    const int last = rows.empty() ? -1 : rows.back();
    // A term's outcome depends on the value's bytes alone, for which the id of the value's
    // key stands once it is made: values repeat (a category, a reading), so most records are
    // settled by one look into the outcomes so far, by that id.
    for (const Link& link : links) {
        size_t kept = 0;
        if (link.end > link.at + 1) {
            for (const int r : rows) {
                std::fill(recordHas_.begin(), recordHas_.end(), static_cast<signed char>(-1));
                bool needed = link.needles.empty();
                for (const int n : link.needles)
                    needed = needed || RecordHas(list[static_cast<size_t>(n)], r);
                int held = 0;
                uint64_t holding = 0;
                if (needed && !link.needles.empty() &&
                    FieldsHolding(list, link.needles, r, holding)) {
                    // Only a field that holds a needle's bytes can satisfy that needle's terms.
                    for (int t = link.at + 1; t < link.end && held == 0; ++t) {
                        const Prepared& term = list[static_cast<size_t>(t)];
                        if (term.needle < 0 || term.field >= 64 ||
                            ((holding >> term.field) & 1) != 0)
                            held = TermHolds(term, r);
                    }
                } else if (needed) {
                    int noted = -1;
                    held = EvalRange(list, link.at + 1, link.end, r, noted);
                } else {
                    for (const int t : link.others) {
                        held = TermHolds(list[static_cast<size_t>(t)], r);
                        if (held != 0) break;
                    }
                }
                if (held < 0) return false;
                if (held == 1) rows[kept++] = r;
            }
            rows.resize(kept);
            continue;
        }
        const Prepared& c = list[static_cast<size_t>(link.at)];
        // A term that compares keys makes the key of every value it reads: over many rows
        // they are made for the whole field at once, side by side, with those the sort right
        // after will make, in the same reading of each record.
        if (rows.size() >= (size_t{1} << 16) && c.type != 1 &&
            !(c.op0 == '=' && c.op1 >= '1' && c.op1 <= '7') && c.field < table_->FieldCount()) {
            std::vector<int> fields = FieldsToRank();
            fields.push_back(c.field);
            table_->MakeSortKeys(fields);
        }
        const CMyFieldKeys* keys = table_->SortKeys(c.field);
        std::vector<signed char> outcome(keys ? keys->IdRange() : 0, -1);
        for (const int r : rows) {
            if (c.needle >= 0 && static_cast<size_t>(c.needle) < recordHas_.size())
                recordHas_[static_cast<size_t>(c.needle)] = -1;
            const uint32_t id = keys ? keys->Id(r) : CMyFieldKeys::kNoId;
            int held = 0;
            if (id < outcome.size() && outcome[id] >= 0) {
                held = outcome[id];
            } else {
                held = TermHolds(c, r);
                if (held < 0) return false;  // the pass record by record says where and how
                if (id < outcome.size()) outcome[id] = static_cast<signed char>(held);
            }
            if (held == 1) rows[kept++] = r;
        }
        rows.resize(kept);
    }
    for (const int r : rows) marks[static_cast<size_t>(r)] |= 2;
    // The marks that change lie scattered over the book: asked for ahead, their records are
    // fetched side by side instead of one after the other.
    SideBySide(slices, PassThreads(), [&](size_t s) {
        std::vector<int> changed;
        for (size_t r = bounds[s]; r < bounds[s + 1]; ++r) {
            const unsigned char m = marks[r];
            if ((m & 1) != (m >> 1)) changed.push_back(static_cast<int>(r));
        }
        for (size_t i = 0; i < changed.size(); ++i) {
            if (i + kAhead < changed.size())
                __builtin_prefetch(table_->RecordBytes(changed[i + kAhead]), 1);
            const int r = changed[i];
            table_->SetRecordFlag(r, kRecordSelected, (marks[static_cast<size_t>(r)] >> 1) != 0);
        }
    });
    rows_.swap(rows);
    // The field the last record's evaluation matched on, as the pass record by record leaves it.
    if (last >= 0) Matches(filter_, last);
    return true;
}

void CMyRec::Keep(const std::function<bool(int record)>& keep) {
    std::erase_if(rows_, [&](int record) { return !keep(record); });
    GoTo(rows_.empty() ? -1 : 0);
}

int CMyRec::GoTo(int row) {
    if (row < 0 || row >= Count()) {
        position_ = -1;
        eof_ = 1;
        return -1;
    }
    position_ = row;
    eof_ = 0;
    return row;
}

int CMyRec::Next() {
    if (position_ >= Count()) return 2;
    ++position_;
    if (position_ >= Count()) {
        eof_ = 1;
        return 1;
    }
    eof_ = 0;
    return 0;
}

int CMyRec::Prev() {
    if (position_ <= -1) return 2;
    --position_;
    if (position_ == -1) {
        eof_ = 1;
        return 1;
    }
    eof_ = 0;
    return 0;
}

int CMyRec::SearchFrom(int start, int step) {
    for (int row = start; row >= 0 && row < Count(); row += step) {
        const int rec = rows_[static_cast<size_t>(row)];
        const char* bytes = table_->RecordBytes(rec);
        if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted)) continue;
        const int m = Matches(search_, rec);
        if (m < 0) {
            warnings_.push_back(DamagedRecordWarning());
            position_ = -1;
            eof_ = 1;
            return -1;
        }
        if (m == 1) {
            position_ = row;
            eof_ = 0;
            return row;
        }
    }
    position_ = -1;
    eof_ = 1;
    return -1;
}

int CMyRec::Search(const char* text, bool forward) {
    warnings_.clear();
    position_ = -1;
    eof_ = 1;
    if (!table_) return -1;
    if (const int rc = MakeSql(text, search_); rc != 0) {
        search_.Clear();
        if (std::string warning = CMyCondition::Warning(rc); !warning.empty())
            warnings_.push_back(std::move(warning));
        warnings_.push_back(Sjis(u8"検索条件の作成に失敗しました。"));
        return -1;
    }
    return forward ? SearchFrom(0, 1) : SearchFrom(Count() - 1, -1);
}

int CMyRec::SearchNext() {
    warnings_.clear();
    if (!table_) return -1;
    const int start = (position_ >= 0 && position_ < Count()) ? position_ + 1 : 0;
    return SearchFrom(start, 1);
}

int CMyRec::SearchPrev() {
    warnings_.clear();
    if (!table_) return -1;
    const int start = (position_ >= 0 && position_ < Count()) ? position_ - 1 : Count() - 1;
    return SearchFrom(start, -1);
}

const FieldDef* CMyRec::MatchedField() const {
    if (!table_ || matched_ < 0 || matched_ >= table_->FieldCount()) return nullptr;
    return &table_->FieldDefs()[matched_];
}

int CMyRec::Fetch() {
    if (!table_) return 201;
    if (position_ < 0 || position_ >= Count()) {
        if (position_ >= Count()) position_ = -1;
        table_->NewRecord();
        return 201;
    }
    table_->ReadRecord(rows_[static_cast<size_t>(position_)]);
    return 0;
}

int CMyRec::NewRecord() {
    return table_ ? table_->NewRecord() : 0;
}

int CMyRec::SetValue(const char* name, const char* text) {
    return table_ ? table_->SetValueByName(name, text) : 50;
}

int CMyRec::Write() {
    return table_ ? table_->WriteRecord() : -1;
}

const char* CMyRec::GetValue(const char* name) const {
    if (!table_) return nullptr;
    const int rec = CurrentRecord();
    if (rec < 0) return nullptr;
    return table_->GetValueByName(name, rec);
}

const char* CMyRec::GetValueAt(int field) const {
    if (!table_) return nullptr;
    const int rec = CurrentRecord();
    if (rec < 0) return nullptr;
    return table_->GetValue(field, rec);
}

int CMyRec::Delete() {
    const int rec = CurrentRecord();
    if (rec < 0) return 0;
    const int row = position_;
    table_->DeleteRecord(rec);
    Refresh();
    GoTo(row);
    return 1;
}
