#include "CMyCSV.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

#include "FileSystem.h"
#include "Sjis.h"

namespace {

const char kEmptyCell[1] = {'\0'};
// NUL bytes after every line, so a field's end always lies inside the buffer.
constexpr size_t kLinePadding = 10;

// Beyond this many cells (lines times columns) a file is treated as running out of memory:
// whoever takes it in walks every cell, and a header of a million commas over many lines is
// no address book.
constexpr size_t kMaxCells = size_t{1} << 27;

}  // namespace

void CMyCSV::Release() {
    lines_.clear();
    lines_.shrink_to_fit();
    bytes_.clear();
    bytes_.shrink_to_fit();
    cells_.clear();
    cells_.shrink_to_fit();
    lineStart_.clear();
    lineStart_.shrink_to_fit();
    fieldCount_ = 0;
    released_ = 0;
    badLine_ = 0;
    badColumn_ = 0;
}

// All lines share one buffer, which grows by doubling: one allocation per file rather than per
// line, and a file of one enormous line is read in linear time.
void CMyCSV::EndLine(size_t offset) {
    Line line;
    line.offset = offset;
    line.length = bytes_.size() - offset;
    bytes_.insert(bytes_.end(), kLinePadding, '\0');
    lines_.push_back(line);
}

void CMyCSV::StoreLine(const std::string& bytes) {
    const size_t offset = bytes_.size();
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    EndLine(offset);
}

int CMyCSV::Load(const std::string& path, bool hasHeader) {
    Release();
    hasHeader_ = hasHeader;
    std::unique_ptr<IFile> file = Fs().OpenRead(path);
    if (!file) return 1;
    try {
        const int64_t size = file->Size();
        if (size > 0)
            bytes_.reserve(static_cast<size_t>(size) + static_cast<size_t>(size) / 8 + 1024);
        if (!hasHeader) StoreLine(std::string());
        LineReader reader{bytes_.size()};
        char chunk[1024];
        for (;;) {
            const int64_t got = file->Read(chunk, sizeof chunk);
            if (got == 0) break;
            if (got < 0) {  // half a file must not pass for the whole one
                file->Close();
                Release();
                return 1;
            }
            Feed(reader, std::string_view(chunk, static_cast<size_t>(got)));
        }
        file->Close();
        return Finish(reader);
    } catch (const std::bad_alloc&) {
        file->Close();
        Release();
        return 3;
    }
}

int CMyCSV::LoadText(std::string_view text, bool hasHeader) {
    Release();
    hasHeader_ = hasHeader;
    try {
        bytes_.reserve(text.size() + text.size() / 8 + 1024);
        if (!hasHeader) StoreLine(std::string());
        LineReader reader{bytes_.size()};
        Feed(reader, text);
        return Finish(reader);
    } catch (const std::bad_alloc&) {
        Release();
        return 3;
    }
}

// CR LF, LF and CR each end a line: Windows programs write the first, LibreOffice and most
// Unix tools the second, old Macintosh exports the third.
void CMyCSV::Feed(LineReader& reader, std::string_view chunk) {
    for (const char c : chunk) {
        if (reader.skipLf) {
            reader.skipLf = false;
            if (c == '\n') continue;
        }
        if (c == '\r' || c == '\n') {
            EndLine(reader.lineAt);
            reader.lineAt = bytes_.size();
            reader.skipLf = c == '\r';
        } else {
            bytes_.push_back(c);
        }
    }
}

int CMyCSV::Finish(const LineReader& reader) {
    if (bytes_.size() > reader.lineAt) EndLine(reader.lineAt);
    if (lines_.size() < 2) {
        Release();
        return 2;
    }
    Parse();
    return 0;
}

void CMyCSV::Parse() {
    Line& header = lines_[0];
    const Line& counted = header.length > 0 ? header : lines_[1];
    size_t n = 1;
    for (size_t i = 0; i < counted.length; ++i)
        if (bytes_[counted.offset + i] == separator_) ++n;
    if (lines_.size() > kMaxCells / n) throw std::bad_alloc();

    if (header.length == 0) {
        std::string names = "FIELD1";
        for (size_t i = 2; i <= n; ++i) {
            names += separator_;
            names += "FIELD";
            names += std::to_string(i);
        }
        StoreLine(names);
        lines_[0] = lines_.back();
        lines_.pop_back();
    }

    fieldCount_ = static_cast<int>(n);
    // Only the fields a line holds are kept (a line has at most one per comma and one more),
    // so the table grows with the file, not with lines times columns.
    if (bytes_.size() > UINT32_MAX) throw std::bad_alloc();
    cells_.clear();
    // Reserved once at the most the file can hold (n fields a line, and no more fields than
    // separators and lines): growing by doubling would hold the old table beside the new one
    // at its largest step. What is not filled is never touched and is given back below.
    cells_.reserve(std::min(lines_.size() * n, bytes_.size() + lines_.size()));
    lineStart_.assign(lines_.size() + 1, 0);
    for (size_t l = 0; l < lines_.size(); ++l) {
        lineStart_[l] = cells_.size();
        if (badLine_ == 0) CheckLine(l);
        Split(lines_[l]);
    }
    lineStart_[lines_.size()] = cells_.size();
    cells_.shrink_to_fit();
}

// Looks at the line's bytes before Split closes up its quotes, so the column is counted as
// Split counts it. Columns only grow along a line: the first bad byte decides.
void CMyCSV::CheckLine(size_t index) {
    const Line& line = lines_[index];
    const std::string_view bytes(bytes_.data() + line.offset, line.length);
    const size_t bad = std::min(FindNonSjis(bytes), bytes.find('\0'));
    if (bad == std::string_view::npos) return;
    int column = 0;
    bool quoted = false;
    for (size_t i = 0; i < bad; ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < bad && bytes[i + 1] == '"') {
                    ++i;
                } else {
                    quoted = false;
                }
            }
        } else if (c == separator_) {
            ++column;
        } else if (c == '"') {
            quoted = true;
        }
    }
    if (column >= fieldCount_) return;  // beyond the last column nothing is read
    badLine_ = static_cast<int>(index) + (hasHeader_ ? 1 : 0);
    badColumn_ = column + 1;
}

bool CMyCSV::FindUnusableChar(int& line, int& column) const {
    line = badLine_;
    column = badColumn_;
    return badLine_ > 0;
}

// Cuts one line into at most fieldCount_ fields in place, appended to cells_. The write position
// never passes the read position, so closing up removed quotes overwrites only bytes already read;
// the NUL after the last field lands at most on the line's end, inside the 10 spare bytes.
void CMyCSV::Split(Line& line) {
    char* const begin = bytes_.data() + line.offset;
    const char* p = begin;
    const char* const end = begin + line.length;
    char* w = begin;
    int k = 0;
    const auto offset = [this](const char* at) {
        return static_cast<uint32_t>(at - bytes_.data());
    };
    cells_.push_back(offset(w));
    bool quoted = false;
    while (p < end) {
        const char c = *p;
        if (quoted) {
            if (c == '"') {
                if (p + 1 < end && p[1] == '"') {
                    *w++ = '"';
                    p += 2;
                } else {
                    quoted = false;
                    ++p;
                }
                continue;
            }
        } else if (c == separator_) {
            *w++ = '\0';
            ++p;
            if (++k == fieldCount_) return;  // the rest of the line is ignored
            cells_.push_back(offset(w));
            continue;
        } else if (c == '"') {
            quoted = true;
            ++p;
            continue;
        }
        *w++ = c;
        ++p;
    }
    *w = '\0';
    // Fields beyond the end of the line read as the shared empty cell.
}

namespace {

// Hands the whole pages inside [begin, end) back to the system; they read as zeros afterwards.
void DropPages(const void* begin, const void* end) {
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(end) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

}  // namespace

void CMyCSV::ReleaseRowsBefore(int row) {
    row = std::min(row, RowCount());
    if (row <= released_) return;
    // Data row r is line r + 1; the pages wholly inside the rows released now go.
    const size_t first = static_cast<size_t>(released_) + 1;
    const size_t end = static_cast<size_t>(row) + 1;
    const size_t bytesEnd = end < lines_.size() ? lines_[end].offset : bytes_.size();
    DropPages(bytes_.data() + lines_[first].offset, bytes_.data() + bytesEnd);
    DropPages(cells_.data() + lineStart_[first], cells_.data() + lineStart_[end]);
    released_ = row;
}

const char* CMyCSV::At(size_t line, int column) const {
    if (line > 0 && line <= static_cast<size_t>(released_)) return kEmptyCell;
    const size_t at = lineStart_[line] + static_cast<size_t>(column);
    return at < lineStart_[line + 1] ? bytes_.data() + cells_[at] : kEmptyCell;
}

int CMyCSV::RowCount() const {
    return fieldCount_ > 0 ? static_cast<int>(lines_.size()) - 1 : 0;
}

const char* CMyCSV::FieldName(int i) const {
    if (i < 0 || i >= fieldCount_) return nullptr;
    return At(0, i);
}

const char* CMyCSV::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= fieldCount_) return nullptr;
    return At(static_cast<size_t>(row) + 1, column);
}
