/*
 * Interns field values: each distinct byte string is collated once per field and gets one key and
 * one id. A value's hash picks a shard, whose table either finds the value or copies it and its
 * new key into chunk memory; the record then holds just the key pointer and the id. Key does this
 * for one record and MakeAll for many, and both go through Shard::Find, so they share the same
 * keys. Grow must come before Key, and Forget before a rewritten record is asked for again,
 * because a record that has a key is not compared with its value.
 */
#include "CMyFieldKeys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "Collation.h"
#include "SideBySide.h"
#include "Slices.h"

namespace {

size_t HashOf(const char* value, size_t length) {
    return std::hash<std::string_view>{}(std::string_view(value, length));
}

}  // namespace

// Only the last chunk is tried, and what is left of it is given up when the bytes don't fit. When
// the chunks vector grows it moves the owning pointers, not the bytes, so addresses handed out
// earlier stay good.
const char* CMyFieldKeys::Shard::Keep(const char* bytes, size_t size) {
    if (chunks.empty() || chunks.back().size - chunks.back().used < size) {
        // Chunks grow with the shard, so a small book's keys take little memory.
        const size_t last = chunks.empty() ? 0 : chunks.back().size;
        Chunk c;
        // Sizes run 4096, 8192, 16384 and so on up to 1 MB; a larger request gets a chunk of
        // exactly its own size.
        c.size = std::max(size, std::clamp<size_t>(last * 2, 4096, 1 << 20));
        c.bytes.reset(new char[c.size]);
        chunks.push_back(std::move(c));
    }
    Chunk& c = chunks.back();
    char* at = c.bytes.get() + c.used;
    if (size > 0) std::memcpy(at, bytes, size);
    c.used += size;
    return at;
}

// Compares the value's bytes, not its key, so two values that collate alike still get separate
// keys and ids. The returned reference points into places and dies when a later call grows the
// table, so callers copy what they need at once.
const CMyFieldKeys::Place& CMyFieldKeys::Shard::Find(size_t hash, const char* value, size_t length,
                                                     size_t shard) {
    if (places.empty()) places.resize(16);
    const auto placeOf = [](const std::vector<Place>& in, size_t h, const char* v, size_t n) {
        // The low hash bits choose the place while ShardOf takes the top ones, so values sharing a
        // shard still spread over its table.
        const size_t mask = in.size() - 1;
        size_t at = h & mask;
        while (in[at].value &&
               !(in[at].hash == h && in[at].length == n && std::memcmp(in[at].value, v, n) == 0))
            at = (at + 1) & mask;
        return at;
    };
    size_t at = placeOf(places, hash, value, length);
    if (places[at].value) return places[at];
    // One buffer per thread, reused between calls, since MakeAll runs Find on several shards at
    // the same time.
    thread_local std::string key;
    key.clear();
    AppendSortKey(key, value, length, true);
    Place made;
    made.hash = hash;
    made.length = length;
    made.key = Keep(key.data(), key.size());
    // An empty value still gets a non-null address here, which matters because a null value marks
    // a free place.
    made.value = Keep(value, length);
    // The low three bits hold the shard, the rest the position in keys: position 5 in shard 3
    // gives 5 * 8 + 3 = 43.
    made.id = static_cast<uint32_t>(keys.size() << kShardBits | shard);
    keys.push_back(made.key);
    places[at] = made;
    // At least half the places stay free, so a probe always meets a free one and ends. With 16
    // places the ninth value doubles the table, and its own place must then be looked up again.
    if (++used * 2 > places.size()) {
        std::vector<Place> grown(places.size() * 2);
        for (const Place& p : places)
            if (p.value) grown[placeOf(grown, p.hash, p.value, p.length)] = p;
        places.swap(grown);
        at = placeOf(places, hash, value, length);
    }
    return places[at];
}

// Never shrinks, and keeps keyOf_ and idOf_ the same length.
void CMyFieldKeys::Grow(int count) {
    if (count <= 0 || keyOf_.size() >= static_cast<size_t>(count)) return;
    keyOf_.resize(static_cast<size_t>(count), nullptr);
    idOf_.resize(static_cast<size_t>(count), kNoId);
}

const char* CMyFieldKeys::Key(int record, const char* value) {
    const auto r = static_cast<size_t>(record);
    if (keyOf_[r]) return keyOf_[r];
    const size_t length = std::strlen(value);
    const size_t hash = HashOf(value, length);
    const size_t shard = ShardOf(hash);
    const Place& p = shards_[shard].Find(hash, value, length, shard);
    keyOf_[r] = p.key;
    idOf_[r] = p.id;
    ++made_;
    return p.key;
}

// Shards fill unevenly, so the range has gaps: if the fullest shard has 3 keys the result is 24,
// just above the highest possible id, 2 * 8 + 7 = 23.
uint32_t CMyFieldKeys::IdRange() const {
    size_t most = 0;
    for (const Shard& s : shards_) most = std::max(most, s.keys.size());
    return static_cast<uint32_t>(most << kShardBits);
}

// Undoes the packing done in Find: 43 gives shard 3, position 5. An id falling in a gap of a less
// filled shard gives null.
const char* CMyFieldKeys::KeyOfId(uint32_t id) const {
    const std::vector<const char*>& keys = shards_[id & (kShards - 1)].keys;
    const size_t at = id >> kShardBits;
    return at < keys.size() ? keys[at] : nullptr;
}

// Only the record's link is dropped. The value stays in its shard, so a record given the same
// value again gets the same key and id, and IdRange does not go down.
void CMyFieldKeys::Forget(int record) {
    if (record < 0 || static_cast<size_t>(record) >= keyOf_.size()) return;
    if (keyOf_[static_cast<size_t>(record)]) --made_;
    keyOf_[static_cast<size_t>(record)] = nullptr;
    idOf_[static_cast<size_t>(record)] = kNoId;
}

// Each field may be listed only once: a second entry would put two threads on the same shard and
// count its records twice.
void CMyFieldKeys::MakeAll(const std::vector<CMyFieldKeys*>& fields, int count,
                           const std::function<const char*(size_t field, int record)>& value) {
    // Fields whose every record has its key are passed over without a look at the records.
    std::vector<size_t> wanted;
    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->Grow(count);
        // Records without a value never count as made, so a field that has such records is gone
        // through again on every call.
        if (fields[i]->made_ < static_cast<size_t>(std::max(count, 0))) wanted.push_back(i);
    }
    if (wanted.empty()) return;
    if (wanted.size() < fields.size()) {
        std::vector<CMyFieldKeys*> some;
        for (const size_t i : wanted) some.push_back(fields[i]);
        // The inner call numbers its fields by their place in some, so wanted[i] turns that back
        // into the caller's number. All of its fields are wanted, so it does not recurse again.
        MakeAll(some, count, [&](size_t i, int record) { return value(wanted[i], record); });
        return;
    }
    const std::vector<size_t> bounds = SliceBounds(static_cast<size_t>(std::max(count, 0)));
    const size_t threads = PassThreads();
    const size_t nf = fields.size();
    // Fewer than three bounds means fewer than two slices, so there is nothing to share out.
    if (bounds.size() < 3 || threads < 2) {
        for (int r = 0; r < count; ++r)
            for (size_t i = 0; i < nf; ++i) {
                if (fields[i]->keyOf_[static_cast<size_t>(r)]) continue;
                if (const char* v = value(i, r)) fields[i]->Key(r, v);
            }
        return;
    }
    // First each slice of the records finds its own distinct values of each field, while
    // the record's bytes are at hand; then each shard of a field takes the distinct values of
    // every slice that fall to it and collates those it does not know yet; last each slice
    // hands its records their keys. So each record is read once for all the fields, every
    // distinct value is collated once, and a book that repeats its readings and names does
    // most of the work in the first pass.
    struct Distinct {
        size_t hash;
        // Borrowed from the value callback, not copied, so the pointer must stay good until the
        // second pass has run.
        const char* value;
        size_t length;
    };
    struct Local {
        std::vector<Distinct> distinct;
        std::vector<uint32_t> table;  // indices into distinct, a power of two in size
        std::vector<std::pair<const char*, uint32_t>> found;  // by distinct value: key and id
        std::vector<uint32_t> of;  // by record of the slice: its distinct value
    };
    constexpr uint32_t kKnown = UINT32_MAX;     // had its key already
    // Also marks a free place in Local::table.
    constexpr uint32_t kNone = UINT32_MAX - 1;  // has no value
    const size_t slices = bounds.size() - 1;
    std::vector<Local> locals(slices * nf);  // [slice * nf + field]
    // This pass only reads the fields and writes only its own slice's locals, so it needs no lock.
    SideBySide(slices, threads, [&](size_t s) {
        const int first = static_cast<int>(bounds[s]);
        const int end = static_cast<int>(bounds[s + 1]);
        for (size_t i = 0; i < nf; ++i) {
            Local& l = locals[s * nf + i];
            l.table.assign(1024, kNone);
            l.of.resize(static_cast<size_t>(end - first));
        }
        for (int r = first; r < end; ++r) {
            const auto at = static_cast<size_t>(r);
            for (size_t i = 0; i < nf; ++i) {
                Local& l = locals[s * nf + i];
                uint32_t& out = l.of[static_cast<size_t>(r - first)];
                if (fields[i]->keyOf_[at]) {
                    out = kKnown;
                    continue;
                }
                const char* v = value(i, r);
                if (!v) {
                    out = kNone;
                    continue;
                }
                const size_t length = std::strlen(v);
                const size_t hash = HashOf(v, length);
                size_t mask = l.table.size() - 1;
                size_t place = hash & mask;
                for (;;) {
                    const uint32_t d = l.table[place];
                    if (d == kNone) break;
                    const Distinct& x = l.distinct[d];
                    if (x.hash == hash && x.length == length &&
                        std::memcmp(x.value, v, length) == 0)
                        break;
                    place = (place + 1) & mask;
                }
                if (l.table[place] != kNone) {
                    out = l.table[place];
                    continue;
                }
                out = l.table[place] = static_cast<uint32_t>(l.distinct.size());
                l.distinct.push_back({hash, v, length});
                // The 513th distinct value doubles the 1024 places. Entries are already known to
                // differ, so refilling looks only for a free place.
                if (l.distinct.size() * 2 > l.table.size()) {
                    std::vector<uint32_t> grown(l.table.size() * 2, kNone);
                    mask = grown.size() - 1;
                    for (uint32_t d = 0; d < l.distinct.size(); ++d) {
                        size_t p = l.distinct[d].hash & mask;
                        while (grown[p] != kNone) p = (p + 1) & mask;
                        grown[p] = d;
                    }
                    l.table.swap(grown);
                }
            }
        }
        for (size_t i = 0; i < nf; ++i) {
            Local& l = locals[s * nf + i];
            // Sized before the second pass, so that tasks of different shards can fill separate
            // elements of one vector without resizing it.
            l.found.resize(l.distinct.size());
            std::vector<uint32_t>().swap(l.table);
        }
    });
    // One task per field and shard: task 19 is field 2, shard 3. Slices are visited in order, so
    // the ids do not depend on thread timing.
    SideBySide(nf * kShards, threads, [&](size_t task) {
        const size_t i = task / kShards;
        const size_t shard = task % kShards;
        Shard& own = fields[i]->shards_[shard];
        for (size_t s = 0; s < slices; ++s) {
            Local& l = locals[s * nf + i];
            for (size_t d = 0; d < l.distinct.size(); ++d) {
                const Distinct& x = l.distinct[d];
                if (ShardOf(x.hash) != shard) continue;
                const Place& p = own.Find(x.hash, x.value, x.length, shard);
                l.found[d] = {p.key, p.id};
            }
        }
    });
    // made_ is shared by all slices of a field, so each slice counts apart and the calling thread
    // adds the counts up at the end.
    std::vector<size_t> madeIn(slices * nf, 0);
    SideBySide(slices, threads, [&](size_t s) {
        const auto first = bounds[s];
        const auto end = bounds[s + 1];
        for (size_t i = 0; i < nf; ++i) {
            const Local& l = locals[s * nf + i];
            CMyFieldKeys& f = *fields[i];
            size_t made = 0;
            for (size_t at = first; at < end; ++at) {
                const uint32_t d = l.of[at - first];
                // Known records were counted when their key was made, and those without a value
                // keep a null key and kNoId.
                if (d == kKnown || d == kNone) continue;
                f.keyOf_[at] = l.found[d].first;
                f.idOf_[at] = l.found[d].second;
                ++made;
            }
            madeIn[s * nf + i] = made;
        }
    });
    for (size_t s = 0; s < slices; ++s)
        for (size_t i = 0; i < nf; ++i) fields[i]->made_ += madeIn[s * nf + i];
}
