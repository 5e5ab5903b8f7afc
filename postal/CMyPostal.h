// CMyPostal: which postal folder the lookups read, and the lookups themselves.
//
// Postal files may come installed beside the program (program folder "yubin") and be
// superseded by an import into the data folder; SelectPostalFolder decides between the two by
// the age of their YubinS.dat. While the data folder's "yubin" is missing (an import killed
// between its two renames) a whole "yubin.old" beside it stands in for it. FindPostalCode searches
// YubinS.idx in place (binary search with seeks, the index is never loaded) and ReadPostalAddress
// reads one record of YubinS.dat. The layouts are in docs/format/postal.md.
//
// What a caller may rely on:
// - folders are Shift-JIS paths that end with '/' (as the data and program folders do);
// - FindPostalCode returns a pointer to this object's entry buffer, or null; ReadPostalAddress
//   returns this object's address buffer (never null, "" on failure). Each lookup overwrites
//   them, so copy what you need before the next one;
// - missing or damaged postal files give "none" or "" without any message; a path that would
//   be too long leaves "ファイル名が長すぎます。" in TakeWarning for the caller to show (the
//   windows as a box, norvela-cli on stderr), once however many paths it refused;
// - the index and record files are kept open between lookups, with every 128th code of the
//   index as a guide for the search (checked against the file's size on every lookup);
//   SelectPostalFolder and UseDataPostalFolder drop them, so call one of them after an import
//   has replaced the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem.h"

// One entry of YubinS.idx: 7 digits and a NUL, then the record's offset in YubinS.dat.
struct PostalIndexEntry {
    char code[8] = {};
    int32_t offset = 0;
};
static_assert(sizeof(PostalIndexEntry) == 12, "PostalIndexEntry must match the file layout");

// One row of the postal data, as a lookup gives it (Shift-JIS).
struct PostalAddress {
    std::string code;         // "ddd-dddd"
    std::string address;      // the record's address: "%s %s%s" of prefecture, city, town
    std::string prefecture;   // the address before its first space ("" when none stands early)
    std::string cityAndTown;  // the rest: city and town, which the record does not part
    std::string reading;      // the record's reading, in the address's form
};

class CMyPostal {
  public:
    static constexpr int kAddressBufferSize = 512;

    CMyPostal() = default;
    CMyPostal(std::string dataFolder, std::string programFolder);
    CMyPostal(const CMyPostal&) = delete;
    CMyPostal& operator=(const CMyPostal&) = delete;

    void SetFolders(std::string dataFolder, std::string programFolder);
    const std::string& DataFolder() const { return dataFolder_; }
    const std::string& ProgramFolder() const { return programFolder_; }

    // Data folder's files when its YubinS.dat is strictly newer than the program folder's (or
    // the program folder has none); the program folder's otherwise.
    void SelectPostalFolder();
    void UseDataPostalFolder();
    bool UsesDataFolder() const { return useData_; }

    // Chosen folder + "yubin" (or "yubin.old", see above) (+ "/" + name when name is not
    // empty).
    std::string PostalFilePath(const std::string& name) const;
    // The warning (Shift-JIS, caption "注意") the paths built since the last call left, and ""
    // when there is none; it is cleared.
    std::string TakeWarning();

    // Whether the chosen folder holds postal files to look in (an index and its records, not
    // empty); without them every lookup finds nothing and the browser is empty.
    bool HasPostalData() const;

    // text: three digits, '-', four digits. Null when the code is not in the index.
    const PostalIndexEntry* FindPostalCode(const std::string& text);
    // The record at offset: address "%s %s%s" NUL reading NUL; "" on any failure.
    const char* ReadPostalAddress(int32_t offset);
    // The reading that follows the address of the last ReadPostalAddress ("" when none).
    const char* PostalAddressReading() const;
    // Every row of a code (taken as FindPostalCode takes it), in index order: one a town area
    // the code stands for — 929-1406 is 石坂, 下石 and 散田, and a few codes span two cities.
    // Empty when the code is not found; a row whose record cannot be read is left out.
    std::vector<PostalAddress> LookupAll(const std::string& text);

  private:
    void DropOpenFiles();
    // "yubin", or "yubin.old" when only that set of the data folder is there and whole.
    std::string DataSetName() const;
    IFile* OpenCached(std::unique_ptr<IFile>& file, const char* name);
    void SampleIndex(IFile& file, int64_t size);

    std::string dataFolder_;
    std::string programFolder_;
    bool useData_ = false;
    std::string dataSet_ = "yubin";
    // Left by PostalFilePath, which the const lookups of the area lists call too.
    mutable std::string warning_;
    PostalIndexEntry entry_;
    // Where the last FindPostalCode found its entry, and the index's entry count then.
    int64_t foundAt_ = -1;
    int64_t foundCount_ = 0;
    // Two bytes more than the record part read, so that a record without its NULs still ends.
    char address_[kAddressBufferSize + 2] = {};
    std::unique_ptr<IFile> indexFile_;
    std::unique_ptr<IFile> recordFile_;
    // Guide to the open index: its size when sampled, its entry count and the code of every
    // kSampleStep-th entry (8 bytes each). Empty when the index is not whole (a count beyond
    // its entries); the search then halves the file alone.
    int64_t indexSize_ = -1;
    int64_t indexCount_ = 0;
    std::string samples_;
};
