/*
 * Stores byte strings in malloc'd pool blocks and keeps a table of entries that point into them.
 * Set does the placing: it overwrites a line where it lies if the new bytes fit, otherwise it
 * takes space from the last block, or from a new one, and releases the old place. Space given up
 * inside a block is not used again; a block goes back as a whole once its line count falls to
 * zero. The file readers clear the list and append through Add, while the writers build the whole
 * output in memory before writing it.
 */
#include "CMyLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ByteOrder.h"
#include "FileSystem.h"
#include "Sjis.h"

const char CMyLine::kEmpty[1] = {'\0'};

namespace {
// Includes the closing NUL, so a newly placed line has nine bytes to spare beyond it.
constexpr int kSpare = 10;
constexpr int kTableStep = 10;
// Both the read size of ReadLines and the longest line it stores in one piece.
constexpr int kChunk = 1024;
}  // namespace

CMyLine::CMyLine(int minimumBlockSize)
    : minimumBlockSize_(minimumBlockSize > 0 ? minimumBlockSize : 2048) {
    blocks_.reserve(kTableStep);
    lines_.reserve(kTableStep);
    AddBlock(minimumBlockSize_);
}

CMyLine::~CMyLine() {
    DropAll();
}

void CMyLine::DropAll() {
    // Blocks that ReleaseLine has already freed hold null here, which free ignores.
    for (Block& b : blocks_) std::free(b.memory);
    blocks_.clear();
    lines_.clear();
    count_ = 0;
}

void CMyLine::Clear() {
    DropAll();
    // Set takes blocks_.back() without asking whether there is one, so an emptied list needs a
    // first block before lines can be added.
    AddBlock(minimumBlockSize_);
}

bool CMyLine::AddBlock(int size) {
    // The table grows before the malloc, so the push_back below cannot throw and leak the new
    // memory.
    if (blocks_.size() == blocks_.capacity()) {
        try {
            // Steps of 10, or doubling once the table is large: a book of 100,000 contacts
            // takes over 10,000 blocks, and growing by 10 would copy the table a thousand times.
            blocks_.reserve(std::max(blocks_.size() + kTableStep, blocks_.size() * 2));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    char* memory = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
    if (!memory) return false;
    Block b;
    b.memory = memory;
    b.size = static_cast<size_t>(size);
    blocks_.push_back(b);
    return true;
}

void CMyLine::ReleaseLine(int block) {
    if (block < 0 || block >= static_cast<int>(blocks_.size())) return;
    Block& b = blocks_[static_cast<size_t>(block)];
    if (b.lines > 0) --b.lines;
    // The first block and the current (last) block stay: new space keeps coming from there.
    if (b.lines == 0 && block != 0 && block != static_cast<int>(blocks_.size()) - 1) {
        std::free(b.memory);
        // The emptied block keeps its slot in blocks_: entries name their block by index, and
        // erasing it would shift the number of every later block.
        b.memory = nullptr;
        b.size = 0;
        b.used = 0;
    }
}

std::string CMyLine::MemoryWarning() {
    return Sjis(u8"メモリが足りません。");
}

bool CMyLine::GrowLines(int needed) {
    if (needed <= static_cast<int>(lines_.capacity())) return true;
    try {
        size_t cap = lines_.capacity();
        // Grows in steps of 10, but at least doubling so that a table of 100,000 records does
        // not copy its line table 10,000 times while loading.
        cap = std::max(cap + kTableStep, cap * 2);
        // A jump past the doubled size gets what it needs plus a step: with capacity 10, needing
        // 11 gives 20, while needing 50 gives 60.
        if (cap < static_cast<size_t>(needed)) cap = static_cast<size_t>(needed) + kTableStep;
        lines_.reserve(cap);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int CMyLine::AdoptBlock(char* memory, size_t size) {
    if (blocks_.size() == blocks_.capacity()) {
        try {
            blocks_.reserve(std::max(blocks_.size() + kTableStep, blocks_.size() * 2));
        } catch (const std::bad_alloc&) {
            std::free(memory);
            return -1;
        }
    }
    Block b;
    b.memory = memory;
    b.size = size;
    // A full block makes the next placement in Set open a new one, even though this block is now
    // the last.
    b.used = size;  // nothing else is placed in it
    blocks_.push_back(b);
    return static_cast<int>(blocks_.size()) - 1;
}

int CMyLine::AddInBlock(int block, size_t offset, int length) {
    if (block < 0 || block >= static_cast<int>(blocks_.size()) || length < 0) return 0;
    Block& b = blocks_[static_cast<size_t>(block)];
    // Keeps one byte for the NUL: in a block of 10 bytes, offset 4 takes a length of 5 (NUL at 9)
    // but not 6.
    if (offset + static_cast<size_t>(length) >= b.size) return 0;
    if (!GrowLines(count_ + 1)) {
        // This frees the adopted block too, so its number and b are dead from here on.
        Clear();
        return 0;
    }
    CMyLineEntry e;
    e.data = b.memory + offset;
    e.length = length;
    // Without spare bytes, Set reuses this place just for a value at least two bytes shorter;
    // anything longer goes to a pool block.
    e.reserved = length + 1;
    e.block = block;
    lines_.push_back(e);
    ++count_;
    ++b.lines;
    return 1;
}

bool CMyLine::Reserve(int lines) {
    if (lines <= static_cast<int>(lines_.capacity())) return true;
    try {
        lines_.reserve(static_cast<size_t>(lines));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CMyLine::Swap(CMyLine& other) noexcept {
    std::swap(minimumBlockSize_, other.minimumBlockSize_);
    // Blocks and entries must change hands together, since each entry's block number counts in its
    // own list's table. The bytes stay where they are.
    blocks_.swap(other.blocks_);
    lines_.swap(other.lines_);
    std::swap(count_, other.count_);
}

int CMyLine::Add(const char* bytes, int length) {
    return Set(count_, bytes, length);
}

int CMyLine::Set(int index, const char* bytes, int length) {
    if (index < 0 || length < 0) return 0;
    if (index >= count_) {
        if (!GrowLines(index + 1)) {
            Clear();
            return 0;
        }
        lines_.resize(static_cast<size_t>(index) + 1);
        count_ = index + 1;
    }
    CMyLineEntry& e = lines_[static_cast<size_t>(index)];
    // A line placed with 5 bytes has 15 reserved, so up to 12 bytes replace it in place. The
    // reservation stays as it was, so a shortened line can grow again. Fillers have null data and
    // are always placed anew.
    if (e.data && length + 2 < e.reserved) {
        // memmove: a caller may hand in bytes of this very line.
        if (length > 0) std::memmove(e.data, bytes, static_cast<size_t>(length));
        e.length = length;
        e.data[length] = '\0';
        return 1;
    }
    const int need = length + kSpare;
    Block* cur = &blocks_.back();
    if (cur->size < cur->used + static_cast<size_t>(need)) {
        // A line larger than the minimum gets a block of its own size: 5000 bytes ask for 5010.
        // What was left in the previous block stays unused.
        if (!AddBlock(std::max(need, minimumBlockSize_))) return 0;
        // Fetched again because AddBlock may have moved the block table.
        cur = &blocks_.back();
    }
    char* data = cur->memory + cur->used;
    cur->used += static_cast<size_t>(need);
    ++cur->lines;
    if (length > 0) std::memcpy(data, bytes, static_cast<size_t>(length));
    data[length] = '\0';
    const int oldBlock = e.data ? e.block : -1;
    e.data = data;
    e.length = length;
    e.reserved = need;
    e.block = static_cast<int>(blocks_.size()) - 1;
    // Released last, because bytes may point into the old block, which this call can free.
    if (oldBlock >= 0) ReleaseLine(oldBlock);
    return 1;
}

int CMyLine::SetText(int index, const char* text) {
    int n = 0;
    if (text) {
        while (true) {
            // Unsigned, since Shift-JIS bytes from 0x80 up would be negative in a signed char and
            // end the text. NUL, CR and LF all stop it: "ab\r\ncd" stores "ab".
            const auto c = static_cast<unsigned char>(text[n]);
            if (c < 0x20 && c != '\t') break;
            ++n;
        }
    }
    return Set(index, text ? text : kEmpty, n);
}

void CMyLine::Delete(int index) {
    if (index < 0 || index >= count_) return;
    // Copied, because erase moves the next entry into this slot and the block number is needed
    // afterwards.
    const CMyLineEntry e = lines_[static_cast<size_t>(index)];
    lines_.erase(lines_.begin() + index);
    --count_;
    if (e.data) ReleaseLine(e.block);
}

const char* CMyLine::Get(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return lines_[static_cast<size_t>(index)].data;
}

const char* CMyLine::GetText(int index) const {
    const char* p = Get(index);
    return p ? p : kEmpty;
}

const CMyLineEntry* CMyLine::GetEntry(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return &lines_[static_cast<size_t>(index)];
}

int CMyLine::Length(int index) const {
    if (index < 0 || index >= count_) return 0;
    return lines_[static_cast<size_t>(index)].length;
}

char* CMyLine::GetWritable(int index) {
    if (index < 0 || index >= count_) return nullptr;
    return lines_[static_cast<size_t>(index)].data;
}

int CMyLine::ReadLines(const std::string& path) {
    Clear();
    auto file = Fs().OpenRead(path);
    if (!file) return -1;
    char chunk[kChunk];
    char line[kChunk];
    int used = 0;
    int count = 0;
    for (;;) {
        const int64_t got = file->Read(chunk, kChunk);
        const int n = got > 0 ? static_cast<int>(got) : 0;
        for (int i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\r') {
                if (!Add(line, used)) return -2;
                ++count;
                used = 0;
                ++i;  // the byte after a CR is taken to be its LF, unseen
            } else if (c == '\n') {
                continue;
            } else {
                line[used++] = c;
                // A run of 2500 bytes becomes lines of 1024, 1024 and 452. After exactly 1024
                // bytes, the CR that follows adds an empty line.
                if (used == kChunk) {
                    if (!Add(line, used)) return -2;
                    ++count;
                    used = 0;
                }
            }
        }
        // A short read counts as the end of the file, and so does a failed one, which arrives here
        // as n = 0.
        if (n < kChunk) break;
    }
    if (used > 0 && !Add(line, used)) return -2;
    return count;
}

int CMyLine::WriteLines(const std::string& path) const {
    std::string out;
    size_t total = 0;
    // Two more bytes for each line's CR LF, so that out is allocated once.
    for (int i = 0; i < count_; ++i) total += static_cast<size_t>(Length(i)) + 2;
    out.reserve(total);
    for (int i = 0; i < count_; ++i) {
        const CMyLineEntry& e = lines_[static_cast<size_t>(i)];
        if (e.data) out.append(e.data, static_cast<size_t>(e.length));
        out.append("\r\n");
    }
    return WriteFileAtomic(path, out) ? count_ : -1;
}

namespace {}  // namespace

int CMyLine::ReadList(const std::string& path) {
    Clear();
    auto file = Fs().OpenRead(path);
    if (!file) return -1;
    unsigned char head[6];
    if (file->Read(head, 2) != 2 || head[0] != 'L' || head[1] != 'I') return -3;
    // These four bytes are skipped without a check of their value; a file that ends within them
    // reads as an empty list.
    if (file->Read(head, 4) != 4) return 0;
    const int64_t fileSize = file->Size();
    int64_t offset = 6;
    std::string entry;
    for (;;) {
        unsigned char lenBytes[4];
        if (file->Read(lenBytes, 4) != 4) break;
        offset += 4;
        const int32_t len = GetLe32(lenBytes);
        // The end mark. A file that breaks off earlier also returns 0, with the complete entries
        // before the break kept.
        if (len == -1) break;
        if (len == 0) {
            if (!Add(kEmpty, 0)) return -2;
            continue;
        }
        // A negative length or one beyond the end of the file cannot be a complete entry;
        // stopping here is what reading it would come to, without asking for the memory.
        if (len < 0 || (fileSize >= 0 && len > fileSize - offset)) break;
        entry.resize(static_cast<size_t>(len));
        // When the file size is unknown (negative), this short read is what stops an entry running
        // past the end.
        if (file->Read(entry.data(), static_cast<size_t>(len)) != len) break;
        offset += len;
        if (!Add(entry.data(), len)) return -2;
    }
    return 0;
}

int CMyLine::WriteList(const std::string& path) const {
    std::string out = "LI";
    PutLe32(out, 1);
    for (int i = 0; i < count_; ++i) {
        const CMyLineEntry& e = lines_[static_cast<size_t>(i)];
        // The length goes before the bytes, so NUL, CR and LF inside a line survive. A list
        // holding just "ab" takes 16 bytes: 6 of header, 4 + 2 for the line, 4 for the end mark. A
        // filler is written with length 0 and comes back as an empty line.
        PutLe32(out, e.length);
        if (e.data && e.length > 0) out.append(e.data, static_cast<size_t>(e.length));
    }
    PutLe32(out, -1);
    return WriteFileAtomic(path, out) ? count_ : -1;
}
