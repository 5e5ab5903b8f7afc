/*
 * Chooses between the data folder's and the program folder's postal files and looks codes up in
 * them. A lookup opens the index once, samples it, narrows the search with the samples, finishes
 * on one short read, and then follows the entry's offset into the record file. The open files, the
 * samples and the result buffers are shared by successive lookups, so changing the folder choice
 * must go through DropOpenFiles. ReadPostalAddress has to run before PostalAddressReading, which
 * looks into the buffer it filled.
 */
#include "CMyPostal.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ByteOrder.h"
#include "Sjis.h"

namespace {

constexpr size_t kMaxPath = 260;
// Once the search range is this small it is read in one piece: a few kilobytes cost less than
// the dozen seeks and reads the halving would still take.
constexpr int64_t kTailEntries = 340;
// One code in this many is kept from the open index, so a lookup reads one short range.
constexpr int64_t kSampleStep = 128;

// Byte order of the NUL-terminated 8-byte code field against the key; the order the import
// sorts the index in.
int CompareCode(const unsigned char* entry, const std::string& key) {
    // The limit of 8 keeps the comparison inside the field even when an entry has no NUL.
    return std::strncmp(reinterpret_cast<const char*>(entry), key.c_str(), 8);
}

}  // namespace

CMyPostal::CMyPostal(std::string dataFolder, std::string programFolder) {
    SetFolders(std::move(dataFolder), std::move(programFolder));
}

// The earlier choice of folder and set stays in force, so SelectPostalFolder or
// UseDataPostalFolder must follow to decide for the new folders.
void CMyPostal::SetFolders(std::string dataFolder, std::string programFolder) {
    dataFolder_ = std::move(dataFolder);
    programFolder_ = std::move(programFolder);
    DropOpenFiles();
}

void CMyPostal::DropOpenFiles() {
    indexFile_.reset();
    recordFile_.reset();
    // No sampled size is -1, so the next lookup samples the newly opened index.
    indexSize_ = -1;
    indexCount_ = 0;
    samples_.clear();
}

void CMyPostal::SampleIndex(IFile& file, int64_t size) {
    // Recorded before anything can fail, so an index that cannot be sampled is not tried again on
    // every lookup, only when its size changes.
    indexSize_ = size;
    indexCount_ = 0;
    samples_.clear();
    unsigned char head[4];
    if (!file.Seek(0) || file.Read(head, 4) != 4) return;
    const int64_t count = GetLe32(head);
    // The header's count must fit the file: 1000 entries need at least 4 + 12000 bytes.
    if (count <= 0 || 4 + 12 * count > size) return;
    std::string chunk(12 * 4096, '\0');
    int64_t entry = 0;
    while (entry < count) {
        const int64_t n = std::min<int64_t>(4096, count - entry);
        if (file.Read(chunk.data(), static_cast<size_t>(12 * n)) != 12 * n) {
            // Half a guide would bound the search wrongly, so a failed read leaves none at all.
            samples_.clear();
            return;
        }
        // Finds the first entry in this chunk whose number in the whole index is a multiple of the
        // step. As 4096 is itself a multiple of 128, i starts at 0 in each chunk; the formula
        // keeps the numbering right for other chunk sizes too.
        for (int64_t i = (kSampleStep - entry % kSampleStep) % kSampleStep; i < n; i += kSampleStep)
            samples_.append(chunk.data() + 12 * i, 8);
        entry += n;
    }
    indexCount_ = count;
}

std::string CMyPostal::DataSetName() const {
    if (dataFolder_.empty() || Fs().Exists(dataFolder_ + "yubin")) return "yubin";
    // Every file an import writes for every set, whatever prefectures it holds.
    for (const char* name : {"YubinS.dat", "YubinS.idx", "todo.dat"}) {
        if (!Fs().Exists(dataFolder_ + "yubin.old/" + name)) return "yubin";
    }
    return "yubin.old";
}

void CMyPostal::SelectPostalFolder() {
    useData_ = false;
    DropOpenFiles();
    dataSet_ = DataSetName();
    // With one folder missing, or both the same, there is nothing to compare and useData_ stays
    // false.
    if (dataFolder_.empty() || programFolder_.empty() || dataFolder_ == programFolder_) return;
    const std::string dataFile = dataFolder_ + dataSet_ + "/YubinS.dat";
    if (!Fs().OpenRead(dataFile)) return;
    int64_t dataTime = 0;
    if (!Fs().ModifiedTime(dataFile, dataTime)) return;
    const std::string programFile = programFolder_ + "yubin/YubinS.dat";
    int64_t programTime = 0;
    if (!Fs().OpenRead(programFile) || !Fs().ModifiedTime(programFile, programTime)) {
        useData_ = true;
        return;
    }
    // Equal times keep the program folder.
    useData_ = dataTime > programTime;
}

void CMyPostal::UseDataPostalFolder() {
    useData_ = true;
    DropOpenFiles();
    dataSet_ = DataSetName();
}

std::string CMyPostal::PostalFilePath(const std::string& name) const {
    const std::string& folder = useData_ ? dataFolder_ : programFolder_;
    // The 10 covers the longest set name, "yubin.old", and the slash: a folder of 239 bytes with
    // the 10-byte "YubinS.dat" gives 259 and passes, one of 240 gives 260 and is refused.
    if (folder.size() + name.size() + 10 >= kMaxPath) {
        warning_ = Sjis(u8"ファイル名が長すぎます。");
        return name.size() < kMaxPath ? name : std::string();
    }
    std::string path = folder + (folder == dataFolder_ ? dataSet_ : std::string("yubin"));
    if (!name.empty()) path += "/" + name;
    return path;
}

std::string CMyPostal::TakeWarning() {
    return std::exchange(warning_, std::string());
}

bool CMyPostal::HasPostalData() const {
    const std::string index = PostalFilePath("YubinS.idx");
    const std::string records = PostalFilePath("YubinS.dat");
    for (const std::string& path : {index, records}) {
        const auto file = path.empty() ? nullptr : Fs().OpenRead(path);
        if (!file || file->Size() <= 0) return false;
    }
    return true;
}

// The returned pointer belongs to the cache and dies with DropOpenFiles. A failed open leaves the
// slot null, so the next lookup tries again.
IFile* CMyPostal::OpenCached(std::unique_ptr<IFile>& file, const char* name) {
    if (!file) file = Fs().OpenRead(PostalFilePath(name));
    return file.get();
}

const PostalIndexEntry* CMyPostal::FindPostalCode(const std::string& text) {
    if (text.size() > 8) return nullptr;
    if (text.size() > 3 && text[3] != '-') return nullptr;
    std::string key = text;
    // "929-1406" becomes "9291406", the form the index holds.
    if (key.size() > 3) key.erase(3, 1);

    IFile* file = OpenCached(indexFile_, "YubinS.idx");
    if (!file) return nullptr;
    // The size tells a file copied over the open one; its guide is made afresh then.
    const int64_t size = file->Size();
    if (size != indexSize_) SampleIndex(*file, size);
    int64_t count = indexCount_;
    int64_t low = 0;
    int64_t high = count;
    if (!samples_.empty()) {
        // The first sampled code not below the key bounds the range: the codes before the
        // previous sample are all below it.
        const auto samples = static_cast<int64_t>(samples_.size() / 8);
        int64_t a = 0;
        int64_t b = samples;
        while (a < b) {
            const int64_t m = (a + b) / 2;
            if (CompareCode(reinterpret_cast<const unsigned char*>(samples_.data() + 8 * m), key) <
                0) {
                a = m + 1;
            } else {
                b = m;
            }
        }
        // Sample a - 1 is below the key, so the range starts just after its entry. With 300
        // entries the samples are entries 0, 128 and 256; a key between the first two gives a = 1
        // and the range 1 to 128.
        low = a == 0 ? 0 : (a - 1) * kSampleStep + 1;
        // The + 1 keeps sample a's own entry in the range, since it may be the match. If every
        // sample is below the key, the range runs to the end of the index.
        high = a < samples ? std::min(count, a * kSampleStep + 1) : count;
    } else {
        unsigned char head[4];
        if (!file->Seek(0) || file->Read(head, 4) != 4) {
            DropOpenFiles();
            return nullptr;
        }
        count = GetLe32(head);
        high = count;
    }
    unsigned char one[12];
    bool haveLow = false;
    while (low < high) {
        if (high - low <= kTailEntries) {
            // The rest of the halving, done on the range read at once.
            const int64_t base = low;
            const int64_t span = high - low;
            unsigned char tail[kTailEntries * 12];
            const auto bytes = static_cast<size_t>(span) * 12;
            if (!file->Seek(4 + 12 * base) ||
                file->Read(tail, bytes) != static_cast<int64_t>(bytes)) {
                DropOpenFiles();
                return nullptr;
            }
            while (low < high) {
                const int64_t mid = (low + high) / 2;
                if (CompareCode(&tail[static_cast<size_t>(mid - base) * 12], key) < 0) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            // When all entries read are below the key, low lands one past them and its entry is
            // not in tail. Without samples that can still be a valid entry: of 1000, halving at
            // 500 and 250 leaves 251 to 499, and the answer may be 500, which is read below.
            if (low < base + span) {
                std::memcpy(one, &tail[static_cast<size_t>(low - base) * 12], 12);
                haveLow = true;
            }
            break;
        }
        const int64_t mid = (low + high) / 2;
        if (!file->Seek(4 + 12 * mid) || file->Read(one, 12) != 12) {
            DropOpenFiles();
            return nullptr;
        }
        if (CompareCode(one, key) < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low >= count) return nullptr;
    if (!haveLow && (!file->Seek(4 + 12 * low) || file->Read(one, 12) != 12)) {
        DropOpenFiles();
        return nullptr;
    }
    // The entry buffer is overwritten even when the comparison below finds no match.
    std::memcpy(entry_.code, one, 8);
    entry_.offset = GetLe32(one + 8);
    if (CompareCode(one, key) != 0) return nullptr;
    // The search stops at the first entry not below the key, so among equal codes this is the
    // first, which LookupAll relies on.
    foundAt_ = low;
    foundCount_ = count;
    return &entry_;
}

std::vector<PostalAddress> CMyPostal::LookupAll(const std::string& text) {
    std::vector<PostalAddress> rows;
    const PostalIndexEntry* entry = FindPostalCode(text);
    if (entry == nullptr) return rows;
    const std::string key(entry->code, ::strnlen(entry->code, sizeof entry->code));
    std::vector<int32_t> offsets{entry->offset};
    // The entries of one code stand together in the sorted index, the found one first.
    if (IFile* file = indexFile_.get()) {
        unsigned char one[12];
        for (int64_t i = foundAt_ + 1; i < foundCount_; ++i) {
            // A failed read ends the run but keeps the offsets gathered so far.
            if (!file->Seek(4 + 12 * i) || file->Read(one, 12) != 12) break;
            if (CompareCode(one, key) != 0) break;
            offsets.push_back(GetLe32(one + 8));
        }
    }
    const std::string code = key.size() == 7 ? key.substr(0, 3) + "-" + key.substr(3) : key;
    for (const int32_t offset : offsets) {
        PostalAddress row;
        row.code = code;
        row.address = ReadPostalAddress(offset);
        if (row.address.empty()) continue;
        row.reading = PostalAddressReading();
        // The prefecture ends at the first space, as the entry form splits it.
        const size_t space = row.address.find(' ');
        // find gives npos when there is no space, which also fails the test, so the whole address
        // goes to cityAndTown. A space at byte 6 gives a six-byte prefecture and the rest from
        // byte 7.
        row.prefecture = space < 14 ? row.address.substr(0, space) : std::string();
        row.cityAndTown = space < 14 ? row.address.substr(space + 1) : row.address;
        rows.push_back(std::move(row));
    }
    return rows;
}

const char* CMyPostal::ReadPostalAddress(int32_t offset) {
    address_[0] = '\0';
    IFile* file = OpenCached(recordFile_, "YubinS.dat");
    if (!file) return address_;
    // Header and the longest record part the buffer takes, in one read.
    unsigned char buf[8 + kAddressBufferSize];
    if (offset < 0 || !file->Seek(offset)) return address_;
    const int64_t got = file->Read(buf, sizeof buf);
    if (got < 8) {
        // A read error drops the file so that the next call opens it afresh; a short read near the
        // end does not.
        if (got < 0) recordFile_.reset();
        return address_;
    }
    // The record's first four bytes give its length including the 8-byte header: 40 means 32 bytes
    // of text. A length that overfills the buffer or runs past the bytes read is refused.
    const int64_t n = static_cast<int64_t>(GetLe32(buf)) - 8;
    if (n < 0 || n >= kAddressBufferSize || got - 8 < n) return address_;
    std::memcpy(address_, buf + 8, static_cast<size_t>(n));
    address_[n] = '\0';
    // The second NUL gives an empty reading when the record's text holds no NUL of its own.
    address_[n + 1] = '\0';
    return address_;
}

const char* CMyPostal::PostalAddressReading() const {
    const size_t first = ::strnlen(address_, kAddressBufferSize);
    if (first >= kAddressBufferSize) return "";
    return address_ + first + 1;
}
