// CMyFieldKeys: the collation keys (AppendSortKey, case ignored) of one field's values, which
// the table (CMyDB) keeps per field so that repeated filters and sorts over a large book compare
// keys instead of collating.
//
// Equal values share one key and one id, and different values never share either, so a key's
// address and an id both stand for the value's bytes. Ids are small numbers below IdRange(),
// which a sort uses as array indices instead of looking keys up. Keys and ids stay valid until
// Forget(record) or the object is destroyed; a key's bytes never move.
//
// MakeAll makes the keys of many records at once on a few threads; every other call, and
// MakeAll itself, must come from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMyFieldKeys {
  public:
    static constexpr uint32_t kNoId = UINT32_MAX;

    // Room for records 0..count-1; records already known keep their keys.
    void Grow(int count);
    // The key of the record's stored value (value: its bytes up to NUL), made now when the
    // record has none yet. The record must be below the count given to Grow.
    const char* Key(int record, const char* value);
    // The key made for the record, or null when none is made (none is made here).
    const char* Made(int record) const {
        return record >= 0 && static_cast<size_t>(record) < keyOf_.size()
                   ? keyOf_[static_cast<size_t>(record)]
                   : nullptr;
    }
    // The id of the record's key, or kNoId when none is made.
    uint32_t Id(int record) const {
        return record >= 0 && static_cast<size_t>(record) < idOf_.size()
                   ? idOf_[static_cast<size_t>(record)]
                   : kNoId;
    }
    // Every id given so far is below this.
    uint32_t IdRange() const;
    // The key of an id given so far.
    const char* KeyOfId(uint32_t id) const;
    // Makes the key of every record 0..count-1 that has none, in each of several fields at
    // once: value(i, record) gives the record's stored value in the field of fields[i] (null:
    // the record has none, and gets no key). Many records are taken on a few threads, each
    // record read once for all the fields. The keys are those Key would make; the ids may be
    // numbered otherwise. value is called from several threads at once.
    static void MakeAll(const std::vector<CMyFieldKeys*>& fields, int count,
                        const std::function<const char*(size_t field, int record)>& value);
    // The record is about to be written: its key is made afresh when next asked for.
    void Forget(int record);

  private:
    // The values live in shards chosen by their hash, each with its own table and memory, so
    // that MakeAll gives each thread whole shards and no two threads ever touch one shard.
    static constexpr int kShardBits = 3;
    static constexpr size_t kShards = size_t{1} << kShardBits;
    struct Place {
        size_t hash = 0;
        const char* value = nullptr;  // null: a free place
        size_t length = 0;
        const char* key = nullptr;
        uint32_t id = kNoId;
    };
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t used = 0;
        size_t size = 0;
    };
    struct Shard {
        std::vector<Place> places;  // a power of two in size, at most half used
        size_t used = 0;
        std::vector<const char*> keys;  // by the shard's own number of the id
        std::vector<Chunk> chunks;
        // The place of the value, made (with its key) when the shard has none.
        const Place& Find(size_t hash, const char* value, size_t length, size_t shard);
        const char* Keep(const char* bytes, size_t size);
    };
    static size_t ShardOf(size_t hash) { return hash >> (sizeof(size_t) * 8 - kShardBits); }

    Shard shards_[kShards];
    std::vector<const char*> keyOf_;  // by record: its key, or null
    std::vector<uint32_t> idOf_;      // by record: its key's id, or kNoId
    size_t made_ = 0;                 // records with a key
};
