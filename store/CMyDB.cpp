#include "CMyDB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>

#include <sys/mman.h>

#include "ByteOrder.h"
#include "CMyComputedFields.h"
#include "Collation.h"
#include "FileSystem.h"
#include "Sjis.h"

namespace {

// Field names are compared as the Windows program did, by the locale-aware comparison
// ignoring case, bounded by their fixed size.
bool SameName(const char* a, size_t alen, const char* b) {
    return CompareTextIgnoreCase(a, alen, b, std::strlen(b)) == 0;
}

size_t BoundedLength(const char* s, size_t max) {
    const void* nul = std::memchr(s, '\0', max);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s) : max;
}

}  // namespace

FieldDef MakeFieldDef(const std::string& name, int size, int type) {
    FieldDef d;
    const size_t n = FitLength(name, sizeof d.name - 1);
    std::memcpy(d.name, name.data(), n);
    d.size = size;
    d.type = type;
    return d;
}

int CMyField::Add(const FieldDef& def) {
    if (def.type != 0 && def.type != 1) return 400;
    if (def.size < 0 || (def.type == 0 && def.size > 255) || (def.type == 1 && def.size > 9))
        return 401;
    if (def.flag != 0 && def.flag != 1) return 402;
    const size_t nameLen = BoundedLength(def.name, sizeof def.name);
    for (int i = 0; i < Count(); ++i) {
        if (SameName(def.name, nameLen, Get(i)->name)) return 200;
    }
    FieldDef copy = def;
    copy.name[sizeof copy.name - 1] = '\0';
    copy.alias[sizeof copy.alias - 1] = '\0';
    copy.extra = 0;
    try {
        list_.push_back(copy);
    } catch (const std::bad_alloc&) {
        return 51;
    }
    return 0;
}

const FieldDef* CMyField::Get(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &list_[static_cast<size_t>(index)];
}

CMyDB::CMyDB() = default;

CMyDB::~CMyDB() {
    ReleaseFields();
}

void CMyDB::DropSortKeys() const {
    keys_.clear();
}

void CMyDB::DropSortKeys(int record) const {
    for (auto& keys : keys_)
        if (keys) keys->Forget(record);
}

CMyFieldKeys& CMyDB::KeysOf(int field) const {
    if (keys_.size() < static_cast<size_t>(fieldCount_))
        keys_.resize(static_cast<size_t>(fieldCount_));
    auto& keys = keys_[static_cast<size_t>(field)];
    if (!keys) keys = std::make_unique<CMyFieldKeys>();
    keys->Grow(RecordCount());
    return *keys;
}

const char* CMyDB::SortKey(int field, int record) const {
    if (field < 0 || field >= fieldCount_) return nullptr;
    const char* value = GetValue(field, record);
    if (!value) return nullptr;
    return KeysOf(field).Key(record, value);
}

void CMyDB::MakeSortKeys(const std::vector<int>& fields) const {
    std::vector<int> stored;
    std::vector<CMyFieldKeys*> keys;
    for (const int f : fields) {
        if (f < 0 || f >= fieldCount_ || std::find(stored.begin(), stored.end(), f) != stored.end())
            continue;
        stored.push_back(f);
        keys.push_back(&KeysOf(f));
    }
    if (keys.empty()) return;
    CMyFieldKeys::MakeAll(keys, RecordCount(),
                          [&](size_t i, int record) { return GetValue(stored[i], record); });
}

void CMyDB::RecordsChanged() {
    recordsStamp_ = ++stamp_;
    changed_ = true;
    orders_.clear();  // none can be used any more
}

std::shared_ptr<const CMyDB::SortOrder> CMyDB::FindOrder(const std::vector<int>& keys) const {
    for (const auto& o : orders_)
        if (o->keys == keys) return o;
    return nullptr;
}

void CMyDB::KeepOrder(std::shared_ptr<const SortOrder> order) const {
    constexpr size_t kKept = 3;
    for (auto it = orders_.begin(); it != orders_.end(); ++it) {
        if ((*it)->keys == order->keys) {
            orders_.erase(it);
            break;
        }
    }
    orders_.insert(orders_.begin(), std::move(order));
    if (orders_.size() > kKept) orders_.resize(kKept);
}

void CMyDB::Synced(const std::string& path) const {
    changed_ = true;
    syncedPath_.clear();
    int64_t time = 0;
    auto file = Fs().OpenRead(path);
    if (!file || !Fs().ModifiedTime(path, time)) return;
    syncedSize_ = file->Size();
    syncedTime_ = time;
    if (syncedSize_ < 0) return;
    syncedPath_ = path;
    changed_ = false;
}

bool CMyDB::StillSynced(const std::string& path) const {
    if (changed_ || syncedPath_.empty() || path != syncedPath_) return false;
    int64_t time = 0;
    auto file = Fs().OpenRead(path);
    return file && Fs().ModifiedTime(path, time) && time == syncedTime_ &&
           file->Size() == syncedSize_;
}

uint64_t CMyDB::FieldStamp(int field) const {
    if (field < 0 || static_cast<size_t>(field) >= fieldStamps_.size()) return recordsStamp_;
    return std::max(recordsStamp_, fieldStamps_[static_cast<size_t>(field)]);
}

void CMyDB::ReleaseFields() {
    RecordsChanged();
    fieldStamps_.clear();
    DropSortKeys();
    delete[] fields_;
    fields_ = nullptr;
    fieldCount_ = 0;
    computedSource_ = -2;
    fieldIndexOf_.clear();
}

int CMyDB::SetFields(const CMyField& fields) {
    const int n = fields.Count();
    if (n <= 0) return 50;
    size_t longest = 1;
    for (int i = 0; i < n; ++i) longest += 2 + static_cast<size_t>(fields.Get(i)->size) + 1;
    if (longest >= 65536) return 51;
    FieldDef* defs = new (std::nothrow) FieldDef[static_cast<size_t>(n)];
    if (!defs) return 51;
    for (int i = 0; i < n; ++i) defs[i] = *fields.Get(i);
    const size_t work = longest + 24;
    ReleaseFields();
    fields_ = defs;
    fieldCount_ = n;
    records_.Clear();
    buffer_.Clear();
    for (int i = 0; i < n; ++i) buffer_.Set(i, "", 0);
    current_ = -1;
    work_.assign(work, '\0');
    return 0;
}

int CMyDB::AppendFields(const CMyField& more) {
    const int added = more.Count();
    if (added <= 0) return 0;
    CMyField all;
    for (int i = 0; i < fieldCount_; ++i)
        if (all.Add(fields_[i]) != 0) return 51;
    for (int i = 0; i < added; ++i) {
        const int rc = all.Add(*more.Get(i));
        if (rc != 0) return rc;
    }
    const int n = all.Count();
    size_t longest = 1;
    for (int i = 0; i < n; ++i) longest += 2 + static_cast<size_t>(all.Get(i)->size) + 1;
    if (longest >= 65536) return 51;
    // Every record is encoded afresh before anything is replaced: the offsets grow by two bytes
    // a field, and a record that could not be re-encoded must leave the table as it was.
    CMyLine records(2048);
    std::string bytes;
    const int count = RecordCount();
    if (count > 0 && !records.Reserve(count)) return 51;
    for (int r = 0; r < count; ++r) {
        const char* old = records_.Get(r);
        bytes.assign(1 + 2 * static_cast<size_t>(n), '\0');
        bytes[0] = old && records_.Length(r) > 0 ? old[0] : static_cast<char>(kRecordDeleted);
        for (int f = 0; f < n; ++f) {
            const size_t at = bytes.size();
            bytes[1 + 2 * static_cast<size_t>(f)] = static_cast<char>(at & 0xFF);
            bytes[2 + 2 * static_cast<size_t>(f)] = static_cast<char>((at >> 8) & 0xFF);
            const char* v = f < fieldCount_ ? GetValue(f, r) : nullptr;
            if (v) bytes += v;
            bytes += '\0';
        }
        if (!records.Add(bytes.data(), static_cast<int>(bytes.size()))) return 51;
    }
    FieldDef* defs = new (std::nothrow) FieldDef[static_cast<size_t>(n)];
    if (!defs) return 51;
    for (int i = 0; i < n; ++i) defs[i] = *all.Get(i);
    const int oldCount = fieldCount_;
    std::vector<std::string> values;
    for (int i = 0; i < oldCount; ++i)
        values.emplace_back(buffer_.Get(i) ? buffer_.Get(i) : "",
                            static_cast<size_t>(buffer_.Length(i)));
    const int current = current_;
    const std::vector<uint64_t> stamps = fieldStamps_;
    ReleaseFields();
    fields_ = defs;
    fieldCount_ = n;
    fieldStamps_ = stamps;
    records_.Swap(records);
    buffer_.Clear();
    for (int i = 0; i < n; ++i) {
        const std::string* v = i < oldCount ? &values[static_cast<size_t>(i)] : nullptr;
        buffer_.Set(i, v ? v->data() : "", v ? static_cast<int>(v->size()) : 0);
    }
    current_ = current;
    if (work_.size() < longest + 24) work_.assign(longest + 24, '\0');
    return 0;
}

int CMyDB::FieldIndex(const char* name) const {
    if (!name) return -1;
    const size_t len = std::strlen(name);
    // Collating a name against every field costs microseconds, and printing asks for the same
    // few names for every item of every card (a field the book lacks, such as 差出人名 before
    // any 連名 was typed, the most often of all).
    const std::string_view asked(name, len);
    if (const auto found = fieldIndexOf_.find(asked); found != fieldIndexOf_.end())
        return found->second;
    int index = -1;
    for (int i = 0; i < fieldCount_ && index < 0; ++i) {
        if (SameName(name, len, fields_[i].name)) index = i;
    }
    // Names come from layouts, conditions and files as well as from the program: keep few.
    if (fieldIndexOf_.size() >= 256) fieldIndexOf_.clear();
    fieldIndexOf_.emplace(asked, index);
    return index;
}

int CMyDB::ValueIndex(const char* name) const {
    const int stored = FieldIndex(name);
    if (stored >= 0 || !name) return stored;
    const CMyComputedFields* computed = CMyComputedFields::Installed();
    const int id = computed ? computed->Find(name, std::strlen(name)) : -1;
    return id < 0 ? -1 : CMyComputedFields::kFirstIndex + id;
}

const char* CMyDB::ComputedValue(int field, int record) const {
    const CMyComputedFields* computed = CMyComputedFields::Installed();
    if (!computed || !records_.Get(record)) return nullptr;
    if (computedSource_ == -2) computedSource_ = FieldIndex(computed->SourceField());
    const char* source = computedSource_ >= 0 ? GetValue(computedSource_, record) : nullptr;
    return computed->Value(field - CMyComputedFields::kFirstIndex, source);
}

bool CMyDB::SetRecordFlag(int record, unsigned char bits, bool on) {
    char* p = records_.GetWritable(record);
    if (!p || records_.Length(record) < 1) return false;
    auto flag = static_cast<unsigned char>(p[0]);
    flag = on ? static_cast<unsigned char>(flag | bits) : static_cast<unsigned char>(flag & ~bits);
    p[0] = static_cast<char>(flag);
    return true;
}

int CMyDB::NewRecord() {
    for (int i = 0; i < fieldCount_; ++i) buffer_.Set(i, "", 0);
    current_ = -1;
    return 0;
}

int CMyDB::ReadRecord(int record) {
    if (record < 0 || record >= RecordCount()) {
        NewRecord();
        return 201;
    }
    for (int i = 0; i < fieldCount_; ++i) {
        const char* v = GetValue(i, record);
        buffer_.Set(i, v ? v : "", v ? static_cast<int>(std::strlen(v)) : 0);
    }
    current_ = record;
    return 0;
}

int CMyDB::SetValue(int field, const char* text) {
    if (field < 0) return 202;
    if (field >= fieldCount_) return 50;
    if (!text) text = "";
    const size_t len = std::strlen(text);
    if (len > static_cast<size_t>(fields_[field].size)) return 100;
    if (fields_[field].type == 1) {
        for (size_t i = 0; i < len; ++i)
            if (text[i] < '0' || text[i] > '9') return 101;
    }
    buffer_.Set(field, text, static_cast<int>(len));
    return 0;
}

int CMyDB::SetValueByName(const char* name, const char* text) {
    const int f = FieldIndex(name);
    if (f < 0) return 50;
    return SetValue(f, text);
}

int CMyDB::WriteRecord() {
    if (current_ >= 0) {
        const char* old = records_.Get(current_);
        if (!old || records_.Length(current_) < 1 ||
            (static_cast<unsigned char>(old[0]) & kRecordDeleted))
            return -1;
    }
    // Encode into the work area: flag byte, N 16-bit offsets, the values each with one NUL.
    const size_t headerSize = 1 + 2 * static_cast<size_t>(fieldCount_);
    size_t needed = headerSize;
    for (int i = 0; i < fieldCount_; ++i) needed += static_cast<size_t>(buffer_.Length(i)) + 1;
    if (work_.size() < needed) work_.resize(needed);
    char* w = work_.data();
    w[0] = 0;
    size_t at = headerSize;
    for (int i = 0; i < fieldCount_; ++i) {
        w[1 + 2 * i] = static_cast<char>(at & 0xFF);
        w[2 + 2 * i] = static_cast<char>((at >> 8) & 0xFF);
        const int len = buffer_.Length(i);
        if (len > 0) std::memcpy(w + at, buffer_.Get(i), static_cast<size_t>(len));
        at += static_cast<size_t>(len);
        w[at++] = '\0';
    }
    changed_ = true;
    if (current_ >= 0) {
        DropSortKeys(current_);
        if (fieldStamps_.size() < static_cast<size_t>(fieldCount_))
            fieldStamps_.resize(static_cast<size_t>(fieldCount_), 0);
        for (int i = 0; i < fieldCount_; ++i) {
            const char* old = GetValue(i, current_);
            const size_t len = static_cast<size_t>(buffer_.Length(i));
            if (!old || std::strlen(old) != len || std::memcmp(old, buffer_.Get(i), len) != 0)
                fieldStamps_[static_cast<size_t>(i)] = ++stamp_;
        }
    } else {
        RecordsChanged();
    }
    const int ok = current_ < 0 ? records_.Add(w, static_cast<int>(at))
                                : records_.Set(current_, w, static_cast<int>(at));
    return ok ? 0 : 51;
}

const char* CMyDB::GetValue(int field, int record) const {
    if (field < 0 || field >= fieldCount_)
        return field >= CMyComputedFields::kFirstIndex ? ComputedValue(field, record) : nullptr;
    const char* r = records_.Get(record);
    if (!r) return nullptr;
    const int len = records_.Length(record);
    const size_t slot = 1 + 2 * static_cast<size_t>(field);
    // A record read from a damaged file may be shorter than its header says, or point past
    // its end: such a value reads as empty instead of outside the record.
    if (slot + 2 > static_cast<size_t>(len)) return "";
    const size_t off = static_cast<unsigned char>(r[slot]) |
                       (static_cast<size_t>(static_cast<unsigned char>(r[slot + 1])) << 8);
    if (off >= static_cast<size_t>(len)) return "";
    // The pool keeps a NUL after every line, so even a value without its own NUL ends there.
    return r + off;
}

const char* CMyDB::GetValueByName(const char* name, int record) const {
    const int f = ValueIndex(name);
    if (f < 0) return nullptr;
    return GetValue(f, record);
}

int CMyDB::DeleteRecord(int record) {
    if (!SetRecordFlag(record, kRecordDeleted, true)) return 0;
    changed_ = true;
    return 1;
}

int CMyDB::ClearRecords() {
    RecordsChanged();
    DropSortKeys();
    records_.Clear();
    current_ = -1;
    return 0;
}

namespace {

// Reads a file through a small window that slides over it, so that loading a large book needs
// no buffer the size of the file (which the allocator would map and unmap on every load).
class FileWindow {
  public:
    explicit FileWindow(IFile& file) : file_(file) { buf_.resize(kSize); }

    // Makes at least n bytes available at Data(); false when the file ends first.
    bool Need(size_t n) {
        if (end_ - at_ >= n) return true;
        if (at_ > 0) {
            std::memmove(buf_.data(), buf_.data() + at_, end_ - at_);
            end_ -= at_;
            at_ = 0;
        }
        if (buf_.size() < n) buf_.resize(n);
        while (end_ < n) {
            const int64_t got = file_.Read(buf_.data() + end_, buf_.size() - end_);
            if (got <= 0) return false;
            end_ += static_cast<size_t>(got);
        }
        return true;
    }
    const unsigned char* Data() const {
        return reinterpret_cast<const unsigned char*>(buf_.data()) + at_;
    }
    void Skip(size_t n) {
        at_ += n;
        offset_ += static_cast<int64_t>(n);
    }
    // Bytes of the file consumed so far: the offset of Data().
    int64_t Offset() const { return offset_; }

  private:
    static constexpr size_t kSize = 64 * 1024;
    IFile& file_;
    std::string buf_;
    size_t at_ = 0;
    size_t end_ = 0;
    int64_t offset_ = 0;
};

// The whole file in one block, read at once: the records are then parsed where they lie
// instead of being copied into memory grown piece by piece.
class FileBytes {
  public:
    // Memory for a book, freed with std::free. A large book stays in memory as read, and
    // every list walks all of it: in pages of 2 MiB the walk is not held up looking up where
    // each small page lies (a million contacts span some 56,000 of them).
    static char* Allocate(size_t size) {
        constexpr size_t kLargePage = size_t{2} << 20;
#ifdef MADV_HUGEPAGE
        if (size >= 2 * kLargePage) {
            const size_t whole = (size + kLargePage - 1) / kLargePage * kLargePage;
            if (void* m = std::aligned_alloc(kLargePage, whole)) {
                ::madvise(m, whole, MADV_HUGEPAGE);  // a hint: without it, small pages
                return static_cast<char*>(m);
            }
        }
#endif
        return static_cast<char*>(std::malloc(size));
    }

    // Memory for the whole file, which is read as the parse asks for it: a few MiB ahead,
    // so that the parse finds the bytes still in the cache the read put them in, instead of
    // walking the book in memory a second time. False when the file's size is not known or
    // too large for one block; the caller then reads through a window.
    bool Open(IFile& file) {
        const int64_t size = file.Size();
        if (size < 0 || size > int64_t{1} << 40) return false;
        size_ = static_cast<size_t>(size);
        memory_ = Allocate(size_ + 1);
        if (!memory_) return false;
        memory_[size_] = '\0';
        file_ = &file;
        return true;
    }
    // Whether the file was read whole and ended where its size said, once the parse is done:
    // a file that changed while read is read again through a window.
    bool ReadWhole() {
        if (!Fetch(size_)) return false;
        char probe = 0;
        return file_->Read(&probe, 1) == 0;
    }
    ~FileBytes() {
        std::free(memory_);
    }
    // Hands the memory to the records; the reader then must not free it.
    char* Release() {
        char* m = memory_;
        memory_ = nullptr;
        return m;
    }
    size_t Size() const {
        return size_;
    }

    bool Need(size_t n) {
        return size_ - at_ >= n && (at_ + n <= got_ || Fetch(at_ + n));
    }
    const unsigned char* Data() const {
        return reinterpret_cast<const unsigned char*>(base_ ? base_ : memory_) + at_;
    }
    void Skip(size_t n) {
        at_ += n;
    }
    int64_t Offset() const {
        return static_cast<int64_t>(at_);
    }
    void Rebase(const char* base) {
        base_ = base;
    }

  private:
    // Reads up to at least end, a chunk at a time.
    bool Fetch(size_t end) {
        constexpr size_t kChunk = size_t{4} << 20;
        char* memory = const_cast<char*>(base_ ? base_ : memory_);
        while (got_ < end) {
            const int64_t n = file_->Read(memory + got_, std::min(size_ - got_, kChunk));
            if (n <= 0) return false;
            got_ += static_cast<size_t>(n);
        }
        return true;
    }

    IFile* file_ = nullptr;
    char* memory_ = nullptr;
    const char* base_ = nullptr;  // the memory once the records own it
    size_t size_ = 0;
    size_t got_ = 0;  // bytes read so far
    size_t at_ = 0;
};

}  // namespace

int CMyDB::Load(const std::string& path) {
    damageOffset_ = -1;
    auto file = Fs().OpenRead(path);
    if (!file) return 300;
    ReleaseFields();
    records_.Clear();
    buffer_.Clear();
    current_ = -1;
    work_.clear();

    int rc = 0;
    FileBytes whole;
    if (whole.Open(*file)) {
        rc = Parse(whole);
        // (A refused file has given its memory back, and is not read further.)
        if ((rc == 0 || rc == kNdbDamaged) && !whole.ReadWhole()) {
            // Read short or grown: the file changed while read, and is read again as it is now.
            ReleaseFields();
            records_.Clear();
            buffer_.Clear();
            work_.clear();
            damageOffset_ = -1;
            file->Seek(0);
            FileWindow in(*file);
            rc = Parse(in);
        }
    } else {
        file->Seek(0);
        FileWindow in(*file);
        rc = Parse(in);
    }
    file.reset();
    if (rc == 0) Synced(path);
    return rc;
}

template <class Input>
int CMyDB::Parse(Input& in) {
    // Nothing of a damaged file is left half-installed: the caller sees no fields, no records.
    const auto refuse = [this](int code, int64_t at) {
        ReleaseFields();
        records_.Clear();
        buffer_.Clear();
        work_.clear();
        damageOffset_ = at;
        return code;
    };
    int32_t n = 0;
    if (in.Need(4)) {
        n = GetLe32(in.Data());
        in.Skip(4);
    } else if (in.Need(1)) {
        return refuse(kNdbEndsInFields, 0);
    } else {
        return 0;  // an empty file: a table with no fields
    }
    if (n < 0) return refuse(kNdbFieldsRefused, 0);
    CMyField fields;
    for (int32_t i = 0; i < n; ++i) {
        const int64_t at = in.Offset();
        if (!in.Need(sizeof(FieldDef))) return refuse(kNdbEndsInFields, at);
        FieldDef def;
        std::memcpy(&def, in.Data(), sizeof def);
        in.Skip(sizeof def);
        // A definition left out would move every later value under the wrong field's name,
        // and the next save would make that permanent.
        const int rc = fields.Add(def);
        if (rc == 51) return refuse(51, -1);
        if (rc != 0) return refuse(kNdbFieldsRefused, at);
    }
    if (n > 0 && SetFields(fields) != 0) return refuse(kNdbFieldsRefused, 4);
    // The longest record this field list allows, plus the slack the work area has always had.
    size_t workSize = 25;
    for (int i = 0; i < fieldCount_; ++i) workSize += 2 + static_cast<size_t>(fields_[i].size) + 1;
    const auto damaged = [this](int64_t at) {
        damageOffset_ = at;
        return kNdbDamaged;
    };
    if (!in.Need(8)) return damaged(in.Offset());  // the two reserved integers
    in.Skip(8);
    int block = -1;
    if constexpr (std::is_same_v<Input, FileBytes>) {
        // No record takes fewer bytes than its length word, flag, offsets, a NUL per value and
        // the file's NUL: room for that many lines is made once (only what is used is touched).
        const size_t smallest = 4 + 1 + 3 * static_cast<size_t>(fieldCount_) + 1;
        const size_t most = (in.Size() - static_cast<size_t>(in.Offset())) / smallest + 1;
        if (!records_.Reserve(static_cast<int>(std::min<size_t>(most, 1u << 30))))
            return refuse(51, -1);
        char* memory = in.Release();
        block = records_.AdoptBlock(memory, in.Size() + 1);
        if (block < 0) return refuse(51, -1);
        in.Rebase(memory);
    }
    for (;;) {
        const int64_t at = in.Offset();
        if (!in.Need(4)) return damaged(at);  // no end mark: the file was cut short
        const int32_t len = GetLe32(in.Data());
        in.Skip(4);
        if (len == 0) {
            // The end mark is the file's last word; anything after it means the mark itself is
            // a damaged length, with records behind it.
            if (in.Need(1)) return damaged(at);
            return 0;
        }
        // A stored record longer than the work area cannot come from a valid book, nor can a
        // negative length; a file that ends inside a record was cut short.
        if (len < 1 || static_cast<size_t>(len) > workSize) return damaged(at);
        if (!in.Need(static_cast<size_t>(len))) return damaged(at);
        if constexpr (std::is_same_v<Input, FileBytes>) {
            // The record's own last byte (its NUL in a sound file) ends the line in place.
            auto* bytes = const_cast<unsigned char*>(in.Data());
            // The records follow one another: asking for the bytes ahead keeps the pass from
            // waiting on memory at every record of a book larger than the cache.
            __builtin_prefetch(bytes + 1024);
            bytes[len - 1] = 0;
            if (!records_.AddInBlock(block, static_cast<size_t>(in.Offset()), len - 1))
                return refuse(51, -1);
        } else {
            if (!records_.Add(reinterpret_cast<const char*>(in.Data()), len - 1))
                return refuse(51, -1);
        }
        in.Skip(static_cast<size_t>(len));
    }
}

int CMyDB::Save(const std::string& path) const {
    if (StillSynced(path)) return 0;
    // Written through a buffer of its own rather than built whole first: the copy of a large
    // book would double the program's memory at every save.
    constexpr size_t kFlushAt = size_t{1} << 20;
    AtomicFile file(path);
    if (!file.Open()) return 300;
    std::string out;
    out.reserve(kFlushAt + 65536 + 16 + sizeof(FieldDef) * static_cast<size_t>(fieldCount_));
    const auto flush = [&] {
        const bool written = file.Write(out);
        out.clear();
        return written;
    };
    PutLe32(out, fieldCount_);
    for (int i = 0; i < fieldCount_; ++i) {
        FieldDef d = fields_[i];
        d.extra = 0;
        out.append(reinterpret_cast<const char*>(&d), sizeof d);
    }
    PutLe32(out, 0);
    PutLe32(out, 0);
    for (int r = 0; r < RecordCount(); ++r) {
        const char* rec = records_.Get(r);
        const int len = records_.Length(r);
        if (!rec || len < 1) continue;
        if (static_cast<unsigned char>(rec[0]) & kRecordDeleted) continue;
        PutLe32(out, len + 1);
        out.append(rec, static_cast<size_t>(len));
        out.push_back('\0');
        if (out.size() >= kFlushAt && !flush()) return 300;
    }
    PutLe32(out, 0);
    if (!flush() || !file.Commit()) return 300;
    Synced(path);
    return 0;
}
