#include "CMyRec.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string_view>
#include <unordered_map>

#include "Collation.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// One compiled condition, stored as a line of the condition list in this packed layout:
// kind (1), field or group end (int32), operator (2), value type (int32), number (int32),
// text (52, NUL-terminated when shorter; the list's own NUL ends a full one).
constexpr int kKindAt = 0;
constexpr int kFieldAt = 1;
constexpr int kOpAt = 5;
constexpr int kTypeAt = 7;
constexpr int kNumberAt = 11;
constexpr int kTextAt = 15;
constexpr int kTextSize = 52;
constexpr int kCondSize = kTextAt + kTextSize;
constexpr int kMaxGroups = 10;

struct Cond {
    char kind = 'o';
    int32_t field = 0;
    char op[2] = {0, 0};
    int32_t type = 0;
    int32_t number = 0;
    char text[kTextSize + 1] = {};
    int textLen = 0;
};

void Put32(char* p, int32_t v) {
    std::memcpy(p, &v, 4);
}
int32_t Get32(const char* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

bool Encode(CMyLine& list, const Cond& c) {
    char buf[kCondSize] = {};
    buf[kKindAt] = c.kind;
    Put32(buf + kFieldAt, c.field);
    buf[kOpAt] = c.op[0];
    buf[kOpAt + 1] = c.op[1];
    Put32(buf + kTypeAt, c.type);
    Put32(buf + kNumberAt, c.number);
    std::memcpy(buf + kTextAt, c.text, static_cast<size_t>(std::min(c.textLen, kTextSize)));
    return list.Add(buf, kCondSize) != 0;
}

bool Decode(const CMyLine& list, int index, Cond& c) {
    const char* p = list.Get(index);
    if (!p || list.Length(index) < kCondSize) return false;
    c.kind = p[kKindAt];
    c.field = Get32(p + kFieldAt);
    c.op[0] = p[kOpAt];
    c.op[1] = p[kOpAt + 1];
    c.type = Get32(p + kTypeAt);
    c.number = Get32(p + kNumberAt);
    // The list keeps a NUL after every line, so a text of the full 52 bytes still ends.
    const char* t = p + kTextAt;
    c.textLen = static_cast<int>(strnlen(t, kTextSize));
    std::memcpy(c.text, t, static_cast<size_t>(c.textLen));
    c.text[c.textLen] = '\0';
    return true;
}

bool IsBlank(char c) {
    return c == ' ';
}

// Decimal reading of a stored value as the number comparisons take it: leading blanks and a
// sign allowed, reading stops at the first non-digit, no digits is 0.
int64_t ReadNumber(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    int64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        if (v < (int64_t{1} << 40)) v = v * 10 + (*s - '0');
        ++s;
    }
    return neg ? -v : v;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// True when t holds an ASCII letter outside double-byte characters (kind 3 folds those).
bool HasFoldableLetter(const char* t, size_t tlen) {
    for (size_t j = 0; j < tlen; j += CharLength(t + j, tlen - j))
        if ((t[j] >= 'A' && t[j] <= 'Z') || (t[j] >= 'a' && t[j] <= 'z')) return true;
    return false;
}

// Kind 3: t searched at every character of v, A-Z folded, trail bytes compared exactly.
bool ContainsFolded(const char* v, size_t vlen, const char* t, size_t tlen) {
    if (tlen == 0) return false;
    // Without a letter to fold, the comparison is exact: let memmem find candidates and keep
    // the first that starts on a character boundary. Most values hold no match at all, and
    // "contains" over every field of a large book is what the extraction asks for most.
    if (!HasFoldableLetter(t, tlen)) {
        size_t boundary = 0;
        size_t from = 0;
        while (from + tlen <= vlen) {
            const void* hit = memmem(v + from, vlen - from, t, tlen);
            if (!hit) return false;
            const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - v);
            while (boundary < at) boundary += CharLength(v + boundary, vlen - boundary);
            if (boundary == at) return true;
            from = at + 1;
        }
        return false;
    }
    for (size_t i = 0; i + tlen <= vlen; i += CharLength(v + i, vlen - i)) {
        bool same = true;
        for (size_t j = 0; j < tlen;) {
            if (IsLeadByte(static_cast<unsigned char>(t[j])) && j + 1 < tlen) {
                if (v[i + j] != t[j] || v[i + j + 1] != t[j + 1]) {
                    same = false;
                    break;
                }
                j += 2;
            } else {
                if (FoldAscii(v[i + j]) != FoldAscii(t[j])) {
                    same = false;
                    break;
                }
                j += 1;
            }
        }
        if (same) return true;
    }
    return false;
}

bool ContainsExact(const char* v, size_t vlen, const char* t, size_t tlen) {
    if (tlen == 0 || tlen > vlen) return false;
    return memmem(v, vlen, t, tlen) != nullptr;
}

bool TextMatches(int kind, const char* v, const char* t, size_t tlen) {
    const size_t vlen = std::strlen(v);
    switch (kind) {
        case 0:
            return CompareTextIgnoreCase(v, vlen, t, tlen) == 0;
        case 4:
            return CompareText(v, vlen, t, tlen) == 0;
        case 1:
            return vlen >= tlen && CompareTextIgnoreCase(v, tlen, t, tlen) == 0;
        case 5:
            return vlen >= tlen && CompareText(v, tlen, t, tlen) == 0;
        case 2:
            return vlen >= tlen && CompareTextIgnoreCase(v + vlen - tlen, tlen, t, tlen) == 0;
        case 6:
            return vlen >= tlen && CompareText(v + vlen - tlen, tlen, t, tlen) == 0;
        case 3:
            return ContainsFolded(v, vlen, t, tlen);
        case 7:
            return ContainsExact(v, vlen, t, tlen);
        default:
            return false;
    }
}

// Field named name (len bytes) by name or non-empty alias, ignoring case; -1 when none.
int FindField(const CMyDB* table, const char* name, size_t len) {
    if (!table) return -1;
    const FieldDef* defs = table->FieldDefs();
    for (int i = 0; i < table->FieldCount(); ++i) {
        if (CompareTextIgnoreCase(name, len, defs[i].name, strnlen(defs[i].name, 31)) == 0)
            return i;
        const size_t alen = strnlen(defs[i].alias, 49);
        if (alen > 0 && CompareTextIgnoreCase(name, len, defs[i].alias, alen) == 0) return i;
    }
    return -1;
}

}  // namespace

CMyRec::CMyRec() {
    rows_.reserve(100);
}

int CMyRec::Bind(CMyDB* table) {
    table_ = table;
    return 0;
}

int CMyRec::RecordAt(int row) const {
    if (row < 0 || row >= Count()) return -1;
    return rows_[static_cast<size_t>(row)];
}

int CMyRec::MakeSql(const char* text, CMyLine& list) {
    if (&list == &filter_) filterDirty_ = true;
    if (&list == &search_) searchDirty_ = true;
    list.Clear();
    if (!text) return 0;
    const char* p = text;
    int openGroups[kMaxGroups] = {};
    int open = 0;
    bool first = true;
    auto skip = [&] {
        while (IsBlank(*p)) ++p;
    };
    for (;;) {
        skip();
        if (!*p) break;
        char join = 'o';
        if (!first) {
            const char* w = p;
            size_t n = 0;
            while (p[n] && !IsBlank(p[n]) && n < 512) ++n;
            p += n;
            if (!*p) return -1;
            if (n == 3 && FoldAscii(w[0]) == 'a' && FoldAscii(w[1]) == 'n' &&
                FoldAscii(w[2]) == 'd') {
                join = 'a';
            } else if (n == 2 && FoldAscii(w[0]) == 'o' && FoldAscii(w[1]) == 'r') {
                join = 'o';
            } else {
                return -2;
            }
            skip();
            if (!*p) return -4;
        }
        first = false;
        if (*p == '(') {
            if (open >= kMaxGroups) return -20;
            Cond g;
            g.kind = join == 'a' ? '{' : '(';
            g.field = -1;  // end filled in at its ")"
            if (!Encode(list, g)) return -2;
            openGroups[open++] = list.Count() - 1;
            ++p;
            join = 'o';
            skip();
            if (!*p) return -4;
        }
        // Field name: up to a blank, the end or an operator byte; double-byte characters whole.
        const char* name = p;
        size_t nlen = 0;
        while (p[nlen] && !IsBlank(p[nlen]) && p[nlen] != '<' && p[nlen] != '=' && p[nlen] != '>') {
            nlen += CharLength(p + nlen);
        }
        p += nlen;
        if (!*p) return -5;
        const int field = FindField(table_, name, std::min<size_t>(nlen, 511));
        if (field < 0 || nlen > 511) return -6;
        skip();
        if (!*p) return -7;
        if (*p != '<' && *p != '=' && *p != '>') return -8;
        Cond c;
        c.kind = join;
        c.field = field;
        c.op[0] = *p++;
        const char second = *p;
        if (c.op[0] == '<') {
            if (second == '=' || second == '>') {
                c.op[1] = second;
                ++p;
            } else if (second == '<') {
                return -9;
            }
        } else if (c.op[0] == '=') {
            if (second == '=') {
                c.op[1] = '=';
                ++p;
            } else if (second == '<' || second == '>') {
                return -9;
            }
        } else {
            if (second == '=') {
                c.op[1] = '=';
                ++p;
            } else if (second == '>' || second == '<') {
                return -9;
            }
        }
        skip();
        if (!*p) return -10;
        const int type = table_->FieldDefs()[field].type;
        if (type == 0) {
            if (*p != '\'') return -13;
            ++p;
            int n = 0;
            for (;;) {
                if (!*p) return -13;
                if (*p == '\'') {
                    if (p[1] == '\'') {
                        if (n >= kTextSize) return -14;
                        c.text[n++] = '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                if (n >= kTextSize) return -14;
                c.text[n++] = *p++;
            }
            c.text[n] = '\0';
            c.textLen = n;
            c.type = 0;
            if (c.op[0] == '=' && (c.op[1] == 0 || c.op[1] == '=')) {
                int kind = 0;
                if (n >= 2) {
                    const bool head = c.text[0] == '*';
                    const bool tail = c.text[n - 1] == '*';
                    if (head && tail) {
                        kind = 3;
                        std::memmove(c.text, c.text + 1, static_cast<size_t>(n - 2));
                        c.textLen = n - 2;
                    } else if (tail) {
                        kind = 1;
                        c.textLen = n - 1;
                    } else if (head) {
                        kind = 2;
                        std::memmove(c.text, c.text + 1, static_cast<size_t>(n - 1));
                        c.textLen = n - 1;
                    }
                    c.text[c.textLen] = '\0';
                }
                if (c.op[1] == '=') kind += 4;
                c.op[1] = static_cast<char>('0' + kind);
            }
        } else if (type == 1) {
            const char* start = p;
            if (*p == '+' || *p == '-') ++p;
            int digits = 0;
            int64_t v = 0;
            while (*p && !IsBlank(*p)) {
                if (*p < '0' || *p > '9') return -15;
                if (++digits > 9) return -16;
                v = v * 10 + (*p - '0');
                ++p;
            }
            c.type = 1;
            c.number = static_cast<int32_t>(*start == '-' ? -v : v);
        } else {
            ShowWarning(Sjis(u8"PG(MakeSql):条件判定できないフィールドがセットされた"));
            return -17;
        }
        if (!Encode(list, c)) return -2;
        skip();
        if (*p == ')') {
            if (open == 0) return -21;
            const int g = openGroups[--open];
            char* gp = list.GetWritable(g);
            Put32(gp + kFieldAt, list.Count());
            ++p;
        }
    }
    if (open > 0) return -22;
    return 0;
}

void CMyRec::Prepare(const CMyLine& list, std::vector<Prepared>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        Cond c;
        Prepared p;
        if (Decode(list, i, c)) {
            p.kind = c.kind;
            p.field = c.field;
            p.op0 = c.op[0];
            p.op1 = c.op[1];
            p.type = c.type;
            p.number = c.number;
            p.text.assign(c.text, static_cast<size_t>(c.textLen));
            if (p.type == 0) AppendSortKey(p.key, p.text.data(), p.text.size(), true);
            if (p.type == 0 && p.op0 == '=' && p.op1 == '3' && !p.text.empty() &&
                !HasFoldableLetter(p.text.data(), p.text.size())) {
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
            const char* v = table_->GetValue(c.field, record);
            if (!v) return -1;
            int64_t d = 0;
            const char o0 = c.op0;
            const char o1 = c.op1;
            if (c.type == 1) {
                d = ReadNumber(v) - c.number;
            } else if (c.needle >= 0 && !RecordHas(c, record)) {
                d = 1;
            } else if (o0 == '=' && o1 >= '1' && o1 <= '7') {
                d = TextMatches(o1 - '0', v, c.text.data(), c.text.size()) ? 0 : 1;
            } else {
                // Equal keys mean the comparison ignoring case finds the texts equal, and key
                // order is its order: the stored value's key is made once and kept.
                const char* vk = table_->SortKey(c.field, record);
                d = std::strcmp(vk ? vk : "", c.key.c_str());
            }
            if ((o0 == '=' || o1 == '=') && d == 0) term = true;
            if (o0 == '<' && o1 == '>') {
                term = term || d != 0;
            } else if (o0 == '<') {
                term = term || d < 0;
            }
            if (o0 == '>') term = term || d > 0;
            if (term && noted < 0) noted = c.field;
            ++i;
        }
        if (!term) chain = false;
    }
    if (chain && matched_ < 0) matched_ = noted;
    return chain ? 1 : 0;
}

bool CMyRec::RecordHas(const Prepared& c, int record) {
    const auto n = static_cast<size_t>(c.needle);
    if (recordHas_.size() <= n) recordHas_.resize(n + 1, -1);
    if (recordHas_[n] < 0) {
        const char* bytes = table_->RecordBytes(record);
        const auto len = static_cast<size_t>(table_->RecordLength(record));
        recordHas_[n] =
            bytes && memmem(bytes, len, c.text.data(), c.text.size()) != nullptr ? 1 : 0;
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
    const int rc = MakeSql(text, filter_);
    if (rc != 0) {
        filter_.Clear();
        return rc;
    }
    return Refresh();
}

int CMyRec::Refresh() {
    eof_ = 1;
    rows_.clear();
    position_ = -1;
    if (!table_) return 202;
    const int n = table_->RecordCount();
    try {
        for (int r = 0; r < n; ++r) {
            const char* bytes = table_->RecordBytes(r);
            if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted)) continue;
            const int m = Matches(filter_, r);
            if (m < 0) {
                rows_.clear();
                ShowWarning(Sjis(u8"PG_Err:不正なデータが混入しています。"));
                return -1;
            }
            table_->SetRecordFlag(r, kRecordSelected, m == 1);
            if (m == 1) rows_.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        // The row array could not grow: the view is left empty rather than half-built.
        rows_.clear();
        rows_.shrink_to_fit();
        ShowWarning(Sjis(u8"メモリが足りません。"));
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
        const int field = FindField(table_, name, nlen);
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
                head[at] = static_cast<uint64_t>(ReadNumber(part.c_str())) ^ (uint64_t{1} << 63);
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
            ShowWarning(Sjis(u8"PG_Err:不正なデータが混入しています。"));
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
    position_ = -1;
    eof_ = 1;
    if (!table_) return -1;
    if (MakeSql(text, search_) != 0) {
        search_.Clear();
        ShowWarning(Sjis(u8"検索条件の作成に失敗しました。"));
        return -1;
    }
    return forward ? SearchFrom(0, 1) : SearchFrom(Count() - 1, -1);
}

int CMyRec::SearchNext() {
    if (!table_) return -1;
    const int start = (position_ >= 0 && position_ < Count()) ? position_ + 1 : 0;
    return SearchFrom(start, 1);
}

int CMyRec::SearchPrev() {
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
