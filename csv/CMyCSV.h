// CMyCSV: a whole CSV file in memory, with its header names and its cells by row and column.
//
// The reader works on bytes. The text is Shift-JIS, whose second bytes never take the values
// of the comma, the double quote, CR or LF, so a byte-wise scan cannot cut a character.
//
// Dialect: a line ends at CR LF, LF or CR. The first line is the header; its count of
// separators (commas, or tabs for SetSeparator('\t'); every one, quoted or not) fixes the
// column count n for the whole file. A double quote anywhere in a field opens quoting,
// inside which a pair of quotes stands for one quote and commas are plain bytes; a single
// quote closes it. Fields past the end of a line are empty, fields past the n-th are ignored,
// spaces are kept, and no field spans lines.
//
// Result codes of Load: 0 success; 1 the file cannot be opened; 2 the file has no data line;
// 3 memory ran out (also for a file of 4 GiB or more, which no address book comes near).
// After 1 to 3 nothing is loaded (FieldCount is 0).
//
// Names and cells point into the object's line buffers: they stay valid until the next Load
// or the object's destruction. The reader never shows a message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMyCSV {
  public:
    CMyCSV() = default;
    CMyCSV(const CMyCSV&) = delete;
    CMyCSV& operator=(const CMyCSV&) = delete;

    // Without a header the file's first line is a data line, and the names read FIELD1 ...
    int Load(const std::string& path, bool hasHeader);
    // The same for a text already in memory (a file converted to Shift-JIS); never 1.
    int LoadText(std::string_view text, bool hasHeader);
    // ',' unless set; applies to the next load. A tab is never a Shift-JIS second byte either.
    void SetSeparator(char separator) { separator_ = separator; }
    int FieldCount() const { return fieldCount_; }
    // Lines less one; 0 when nothing is loaded.
    int RowCount() const;
    // Header name i, or null when i is not below FieldCount.
    const char* FieldName(int i) const;
    // Cell text, or null when row or column is out of range.
    const char* Cell(int row, int column) const;
    // The first byte of the loaded file that no cell can carry — a NUL (it would end the cell
    // there) or bytes that are not Shift-JIS — within the first FieldCount columns: its line
    // of the file and its column, both from 1. False when every cell is whole.
    bool FindUnusableChar(int& line, int& column) const;
    // Gives back the memory of the loaded file, as before the first load.
    void Clear() { Release(); }
    // Gives back what it can of the memory of the data rows before row, for a reader that has
    // taken them in: their cells read as empty from then on. Names and later rows stay.
    void ReleaseRowsBefore(int row);

  private:
    struct Line {
        size_t offset = 0;  // in bytes_, followed by 10 NUL bytes
        size_t length = 0;
    };
    struct LineReader {
        size_t lineAt = 0;    // where the line being read begins in bytes_
        bool skipLf = false;  // the previous byte was a CR, perhaps in the previous chunk
    };
    void Release();
    void Feed(LineReader& reader, std::string_view chunk);
    int Finish(const LineReader& reader);
    void EndLine(size_t offset);
    void StoreLine(const std::string& bytes);
    void Parse();
    void Split(Line& line);
    const char* At(size_t line, int column) const;

    void CheckLine(size_t index);

    std::vector<Line> lines_;
    std::vector<char> bytes_;  // every line; cells point into it once the file is parsed
    int fieldCount_ = 0;
    bool hasHeader_ = true;
    char separator_ = ',';
    int released_ = 0;  // data rows whose memory went back
    int badLine_ = 0;
    int badColumn_ = 0;
    // The fields of every line in turn, as offsets into bytes_ (half the size of pointers: a
    // million contacts have 24 million cells); line 0 holds the header names. Line l's fields
    // are cells_[lineStart_[l]] up to lineStart_[l + 1].
    std::vector<uint32_t> cells_;
    std::vector<size_t> lineStart_;
};
