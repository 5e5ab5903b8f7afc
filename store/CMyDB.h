// FieldDef, CMyField and CMyDB: the table of the record store and its .ndb file.
//
// A table has N named fields (text or digits, each with a maximum size in bytes) and a list
// of records kept encoded exactly as the file stores them (docs/format/ndb.md). One
// current-record buffer, a value per field, is the way every record is read and written.
//
// Result codes: 0 success; 50 no such field / empty field list; 51 memory; 100 value too long;
// 101 not digits; 200 duplicate field name; 201 no such record; 202 negative field index;
// 300 file cannot be opened or written; 302 file ends inside the field definitions; 303 the
// records break off (kNdbDamaged); 304 the field list does not load whole (kNdbFieldsRefused);
// 400 bad type; 401 size too large; 402 bad flag; -1 (WriteRecord) record missing or deleted.
//
// A damaged file never loads as success: after 302, 303 or 304 DamageOffset says at which byte
// of the file the damage starts. After 303 every record before that byte is loaded and
// readable; after 302 and 304 the table has no fields and no records, so that no column can
// ever be read under another field's name.
//
// Pointers from GetValue and RecordBytes stay valid until that record is replaced or the
// records are cleared or reloaded. The table shows no message itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CMyFieldKeys.h"
#include "CMyLine.h"

// The 116-byte field definition, the same in memory and in the file.
struct FieldDef {
    char name[31] = {};   // NUL-terminated, at most 30 bytes of Shift-JIS
    char alias[49] = {};  // second name accepted by conditions and sort keys; empty as created
    int32_t type = 0;     // 0 text, 1 digits
    int32_t size = 0;     // maximum value length in bytes
    int32_t flag = 0;     // 0 or 1
    char reserved[20] = {};
    int32_t extra = 0;  // written as 0, ignored when read
};
static_assert(sizeof(FieldDef) == 116, "FieldDef must match the file layout");

// A zeroed definition with name (cut at 30 bytes on a character boundary), size and type.
FieldDef MakeFieldDef(const std::string& name, int size, int type = 0);

enum : unsigned char { kRecordDeleted = 0x80, kRecordSelected = 0x01 };

// Load results for a damaged file (beside the table's other codes above).
enum : int {
    kNdbEndsInFields = 302,
    kNdbDamaged = 303,
    kNdbFieldsRefused = 304,
};

class CMyField {
  public:
    void Clear() { list_.clear(); }
    int Add(const FieldDef& def);
    int Count() const { return static_cast<int>(list_.size()); }
    // The definition, or null when index is out of range.
    const FieldDef* Get(int index) const;

  private:
    // Kept as an array of definitions rather than a string list: the definitions hold 32-bit
    // members, which must stay aligned to be read.
    std::vector<FieldDef> list_;
};

class CMyDB {
  public:
    CMyDB();
    ~CMyDB();
    CMyDB(const CMyDB&) = delete;
    CMyDB& operator=(const CMyDB&) = delete;

    // 50 empty list, 51 no memory, or a list whose longest record would not fit the 16-bit
    // offsets of the record layout (65,536 bytes or more).
    int SetFields(const CMyField& fields);
    // Adds fields after the last one, every record (and the current buffer) holding an empty
    // value in each; the records and the buffer keep what they hold. 200 when a name is taken
    // already, 51 when memory ran out or the records would grow past the 16-bit offsets; the
    // table is then as it was.
    int AppendFields(const CMyField& more);
    int FieldCount() const { return fieldCount_; }
    const FieldDef* FieldDefs() const { return fields_; }
    // Index of the field named name (ignoring case), or -1. The alias is not consulted.
    int FieldIndex(const char* name) const;
    int FieldIndex(const std::string& name) const { return FieldIndex(name.c_str()); }
    // What a reader of values asks for: the stored field named name, else the computed field
    // of that name (an index from CMyComputedFields::kFirstIndex), else -1. GetValue reads both.
    int ValueIndex(const char* name) const;
    int ValueIndex(const std::string& name) const { return ValueIndex(name.c_str()); }

    int RecordCount() const { return records_.Count(); }
    // The encoded record (flag byte first), or null.
    const char* RecordBytes(int record) const { return records_.Get(record); }
    int RecordLength(int record) const { return records_.Length(record); }
    // Sets or clears bits of a record's flag byte (the record set marks its selection);
    // false when the record does not exist.
    bool SetRecordFlag(int record, unsigned char bits, bool on);

    int NewRecord();
    int ReadRecord(int record);
    int SetValue(int field, const char* text);
    int SetValue(int field, const std::string& text) { return SetValue(field, text.c_str()); }
    int SetValueByName(const char* name, const char* text);
    int SetValueByName(const std::string& name, const std::string& text) {
        return SetValueByName(name.c_str(), text.c_str());
    }
    // The current buffer's value of a field; the empty text when out of range.
    const char* BufferValue(int field) const { return buffer_.GetText(field); }
    // The record the buffer was read from, or -1 for a new record.
    int CurrentRecord() const { return current_; }
    int WriteRecord();
    // The stored value, or for a computed field's index its value; null when the record or
    // the field does not exist.
    const char* GetValue(int field, int record) const;
    // By ValueIndex: computed fields included.
    const char* GetValueByName(const char* name, int record) const;
    const char* GetValueByName(const std::string& name, int record) const {
        return GetValueByName(name.c_str(), record);
    }
    int DeleteRecord(int record);
    int ClearRecords();

    // The collation key (AppendSortKey, case ignored) of a stored value, made on first use and
    // kept until the record is written again or the records are cleared or reloaded, so that
    // repeated filters and sorts over a large book compare keys instead of collating. Null
    // when the value does not exist. The pointer stays valid until that record is written or
    // the table's records change as a whole. Equal values share one key (the same pointer),
    // and different values never do, so the pointer stands for the value's bytes.
    const char* SortKey(int field, int record) const;
    // The key SortKey has made for the value, or null when it has made none yet (none is made
    // here).
    const char* MadeSortKey(int field, int record) const {
        const CMyFieldKeys* keys = SortKeys(field);
        return keys ? keys->Made(record) : nullptr;
    }
    // Makes SortKey's key of every record's value of each stored field listed, all at once
    // and on a few threads when the table is large: the first sort or filter of a large book
    // reads each record once for its fields and collates the values side by side. Indices
    // that are no stored field are passed over.
    void MakeSortKeys(const std::vector<int>& fields) const;
    // The keys SortKey has made for a field's values, with their ids; null when it has made
    // none for that field.
    const CMyFieldKeys* SortKeys(int field) const {
        return field >= 0 && static_cast<size_t>(field) < keys_.size()
                   ? keys_[static_cast<size_t>(field)].get()
                   : nullptr;
    }

    // Change counters for the record sets that keep a sorted order of the whole table:
    // RecordsStamp moves on when records are added or the records change as a whole,
    // FieldStamp(field) when a written record changes that field's value. Both only grow.
    uint64_t RecordsStamp() const { return recordsStamp_; }
    uint64_t FieldStamp(int field) const;

    // The whole table in the order of one list of sort keys, as a record set made it
    // (CMyRec), kept here so that every record set on the table sorting by the same keys
    // uses it: the main list, the print preview, the list print. Whoever uses one checks its
    // stamp against RecordsStamp and the sorted fields' FieldStamp.
    struct SortOrder {
        std::vector<int> keys;       // field, flags and prefix of each key
        uint64_t stamp = 0;          // no stamp of the table was above this when it was made
        std::vector<uint32_t> rank;  // by record number: equal keys, equal rank
        uint32_t ranks = 0;          // ranks given
        std::vector<int> records;    // every record, in rank order
    };
    // The order last kept for these keys, or null. A few orders are kept, the newest first.
    std::shared_ptr<const SortOrder> FindOrder(const std::vector<int>& keys) const;
    void KeepOrder(std::shared_ptr<const SortOrder> order) const;

    // 0, 300 (cannot open; the table is untouched), 302, 303, 304, or 51 when memory for the
    // records ran out (the table is then empty, as a partial book must not be saved).
    int Load(const std::string& path);
    // Byte offset in the file where the damage found by the last Load starts, or -1 when that
    // load found none.
    int64_t DamageOffset() const { return damageOffset_; }
    // Writes beside the file and renames over it: a failure (300) leaves the old file whole.
    // When nothing was written, deleted or cleared since this table loaded the same file
    // whole or last saved it there, and the file still has the size and time it had then,
    // its bytes would come out the same and it is left as it is (the selection marks of the
    // last filter are the one thing such a file may keep from before: each filter sets them
    // afresh for every record).
    int Save(const std::string& path) const;
    // Whether a change since the last load or save is waiting to be saved.
    bool Changed() const { return changed_; }

  private:
    void ReleaseFields();
    void RecordsChanged();
    template <class Input>
    int Parse(Input& in);
    void DropSortKeys() const;
    void DropSortKeys(int record) const;

    // The sort keys of each field, made on first use.
    mutable std::vector<std::unique_ptr<CMyFieldKeys>> keys_;
    CMyFieldKeys& KeysOf(int field) const;

    void Synced(const std::string& path) const;
    bool StillSynced(const std::string& path) const;

    // What Save may skip: set by every change of the records, cleared by a whole load or a
    // save, with the file's path, size and time as they were then.
    mutable std::vector<std::shared_ptr<const SortOrder>> orders_;
    mutable bool changed_ = true;
    mutable std::string syncedPath_;
    mutable int64_t syncedSize_ = -1;
    mutable int64_t syncedTime_ = 0;

    uint64_t stamp_ = 0;  // the last stamp handed out
    uint64_t recordsStamp_ = 0;
    std::vector<uint64_t> fieldStamps_;

    const char* ComputedValue(int field, int record) const;

    int fieldCount_ = 0;
    FieldDef* fields_ = nullptr;
    mutable int computedSource_ = -2;  // the computed fields' source; -2 not looked up yet
    // FieldIndex's answers (-1 included) for the names asked so far, until the fields change.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> fieldIndexOf_;
    CMyLine records_{2048};
    CMyLine buffer_{2048};
    int current_ = -1;
    int64_t damageOffset_ = -1;
    std::string work_;  // the record work area, sized once per field list
};
