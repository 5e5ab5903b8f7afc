// CMyLine: the ordered list of byte strings on which every list, table and line file rests.
//
// Each line is a run of bytes with an explicit length (it may hold NUL bytes) and is always
// followed by a NUL, so it can also be read as a zero-terminated Shift-JIS text. Lines live in
// a few pool blocks of at least the minimum block size; each keeps 10 spare bytes so that a
// slightly longer value replaces it in place.
//
// What a caller may rely on:
// - a pointer from Get / GetText / GetEntry stays valid until that line is replaced, deleted
//   or the list is cleared or destroyed; operations on other lines never move it;
// - GetText never returns null;
// - indexes are 0-based and a negative index is a missing line;
// - the readers never read or write outside their buffers, whatever the file holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CMyLineEntry {
    char* data = nullptr;  // null for a filler line that never received data
    int length = 0;        // bytes, the NUL after them not counted
    int reserved = 0;      // bytes set aside for the line (length + 10 when it was placed)
    int block = -1;        // pool block holding the line
};

class CMyLine {
  public:
    explicit CMyLine(int minimumBlockSize = 2048);
    ~CMyLine();
    CMyLine(const CMyLine&) = delete;
    CMyLine& operator=(const CMyLine&) = delete;

    // The warning (Shift-JIS, caption "注意") for memory that ran out, as every caller that
    // tells the user of it shows it.
    static std::string MemoryWarning();

    void Clear();
    // Exchanges the lines (and their memory) of the two lists.
    void Swap(CMyLine& other) noexcept;
    int Count() const { return count_; }
    // 1, or 0 when memory ran out (a list whose line table could not grow is emptied: the
    // caller reports it, with MemoryWarning where the user is told).
    int Add(const char* bytes, int length);
    int Set(int index, const char* bytes, int length);
    // Set with the text up to its first byte below 0x20 other than TAB.
    int SetText(int index, const char* text);
    int SetText(int index, const std::string& text) { return SetText(index, text.c_str()); }
    void Delete(int index);
    // The line's bytes, or null when missing or a filler that never received data.
    const char* Get(int index) const;
    // The line as a text; the empty text when missing or empty.
    const char* GetText(int index) const;
    // The entry, or null when index is not below the count.
    const CMyLineEntry* GetEntry(int index) const;
    // Length of the line in bytes, 0 when missing.
    int Length(int index) const;
    // Loading a large file without copying it line by line: AdoptBlock takes over memory from
    // std::malloc as one pool block (freed with the list; on failure freed at once) and gives
    // its number or -1; AddInBlock appends a line that lies at offset in that block and is
    // followed there by a NUL the caller has written. Replacing such a line moves it out.
    int AdoptBlock(char* memory, size_t size);
    int AddInBlock(int block, size_t offset, int length);
    // Room for this many lines without growing the line table again; false when memory ran out.
    bool Reserve(int lines);

    // The line's bytes for in-place changes of existing bytes (the flag byte of a record);
    // null when missing. The length must not change through it.
    char* GetWritable(int index);

    // Plain CR LF line file: number of lines ended by CR (or by the 1024-byte split), -1 cannot
    // open, -2 memory ran out. A last line without CR is kept but not counted.
    int ReadLines(const std::string& path);
    // The line count, or -1 when the file cannot be written; the file is replaced atomically,
    // so a failed write leaves the earlier file as it was.
    int WriteLines(const std::string& path) const;
    // "LI" list file: 0, -1 cannot open, -2 memory ran out, -3 not an LI list file.
    int ReadList(const std::string& path);
    int WriteList(const std::string& path) const;

  private:
    struct Block {
        char* memory = nullptr;
        size_t size = 0;
        size_t used = 0;
        int lines = 0;
    };

    bool AddBlock(int size);
    void ReleaseLine(int block);
    bool GrowLines(int needed);
    void DropAll();

    int minimumBlockSize_ = 2048;
    std::vector<Block> blocks_;
    std::vector<CMyLineEntry> lines_;
    int count_ = 0;
    static const char kEmpty[1];
};
