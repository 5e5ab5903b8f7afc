#include "CMyCSV.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "FileSystem.h"
#include "Sjis.h"

namespace {

const char kEmptyCell[1] = {'\0'};

// Beyond this many cells the table of cell pointers alone would take gigabytes; such a file
// (a header of a million commas over many lines) is treated as running out of memory.
constexpr size_t kMaxCells = size_t{1} << 27;

}  // namespace

void CMyCSV::Release() {
    lines_.clear();
    lines_.shrink_to_fit();
    cells_.clear();
    cells_.shrink_to_fit();
    fieldCount_ = 0;
    badLine_ = 0;
    badColumn_ = 0;
}

void CMyCSV::StoreLine(const std::string& bytes) {
    Line line;
    line.length = bytes.size();
    line.bytes = std::make_unique<char[]>(bytes.size() + 10);  // zero-filled
    if (!bytes.empty()) std::memcpy(line.bytes.get(), bytes.data(), bytes.size());
    if (lines_.size() == lines_.capacity()) lines_.reserve(lines_.size() + 100);
    lines_.push_back(std::move(line));
}

int CMyCSV::Load(const std::string& path, bool hasHeader) {
    Release();
    hasHeader_ = hasHeader;
    std::unique_ptr<IFile> file = Fs().OpenRead(path);
    if (!file) return 1;
    try {
        if (!hasHeader) StoreLine(std::string());
        std::string current;
        current.reserve(1024);
        char chunk[1024];
        bool skipLf = false;  // the previous byte was a CR, perhaps in the previous chunk
        for (;;) {
            const int64_t got = file->Read(chunk, sizeof chunk);
            if (got == 0) break;
            if (got < 0) {  // half a file must not pass for the whole one
                file->Close();
                Release();
                return 1;
            }
            for (int64_t i = 0; i < got; ++i) {
                const char c = chunk[i];
                if (skipLf) {
                    skipLf = false;
                    // Only the LF of a CR LF pair is the line end's; a CR-only file keeps
                    // the first byte of every line.
                    if (c == '\n') continue;
                }
                if (c == '\r') {
                    StoreLine(current);
                    current.clear();
                    skipLf = true;
                } else if (c != '\n') {
                    if (current.size() == current.capacity())
                        current.reserve(current.size() + 1024);
                    current.push_back(c);
                }
            }
        }
        file->Close();
        if (!current.empty()) StoreLine(current);
        if (lines_.size() < 2) {
            Release();
            return 2;
        }
        Parse();
    } catch (const std::bad_alloc&) {
        file->Close();
        Release();
        return 3;
    }
    return 0;
}

void CMyCSV::Parse() {
    Line& header = lines_[0];
    const Line& counted = header.length > 0 ? header : lines_[1];
    size_t n = 1;
    for (size_t i = 0; i < counted.length; ++i)
        if (counted.bytes[i] == ',') ++n;
    if (lines_.size() > kMaxCells / n) throw std::bad_alloc();

    if (header.length == 0) {
        std::string names = "FIELD1";
        for (size_t i = 2; i <= n; ++i) {
            char buf[24];
            std::snprintf(buf, sizeof buf, ",FIELD%zu", i);
            names += buf;
        }
        Line replaced;
        replaced.length = names.size();
        replaced.bytes = std::make_unique<char[]>(names.size() + 10);
        std::memcpy(replaced.bytes.get(), names.data(), names.size());
        header = std::move(replaced);
    }

    cells_.assign(lines_.size() * n, kEmptyCell);
    fieldCount_ = static_cast<int>(n);
    for (size_t l = 0; l < lines_.size(); ++l) {
        if (badLine_ == 0) CheckLine(l);
        Split(lines_[l], &cells_[l * n]);
    }
}

// Looks at the line's bytes before Split closes up its quotes, so the column is counted as
// Split counts it. Columns only grow along a line: the first bad byte decides.
void CMyCSV::CheckLine(size_t index) {
    const Line& line = lines_[index];
    const std::string_view bytes(line.bytes.get(), line.length);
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
        } else if (c == ',') {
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

// Cuts one line into fieldCount_ fields in place. The write position never passes the read
// position, so closing up removed quotes overwrites only bytes already read; the NUL after
// the last field lands at most on the line's end, inside the 10 spare bytes.
void CMyCSV::Split(Line& line, const char** fields) const {
    char* const begin = line.bytes.get();
    const char* p = begin;
    const char* const end = begin + line.length;
    char* w = begin;
    int k = 0;
    fields[0] = w;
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
        } else if (c == ',') {
            *w++ = '\0';
            ++p;
            if (++k == fieldCount_) return;  // the rest of the line is ignored
            fields[k] = w;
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
    // Fields beyond the end of the line keep the shared empty cell.
}

int CMyCSV::RowCount() const {
    return fieldCount_ > 0 ? static_cast<int>(lines_.size()) - 1 : 0;
}

const char* CMyCSV::FieldName(int i) const {
    if (i < 0 || i >= fieldCount_) return nullptr;
    return cells_[static_cast<size_t>(i)];
}

const char* CMyCSV::Cell(int row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= fieldCount_) return nullptr;
    return cells_[(static_cast<size_t>(row) + 1) * static_cast<size_t>(fieldCount_) +
                  static_cast<size_t>(column)];
}
