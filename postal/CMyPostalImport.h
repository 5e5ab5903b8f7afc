// CMyPostalImport: turns the national postal-code CSV into the postal files.
//
// The whole CSV is read, its rows sorted by the readings of prefecture, city and town, and the
// six kinds of files written (YubinS.dat, YubinS.idx, todo.dat, sityo%d.dat, tyo%d.dat,
// tyo%d.idx; layouts in docs/format/postal.md). The new set is written into "yubin.new" beside
// the postal folder and put in place of "yubin" only when every file is complete, so a failed
// import (full disk, a file that cannot be created) leaves the earlier set usable.
//
// Two quirks of the national file are smoothed over while reading:
// - a long town name runs on over consecutive lines of the same code and city (its "（" closes
//   on a later line); such lines are joined into one row;
// - "以下に掲載がない場合" and "<city>の次に番地がくる場合" stand in the town column as notes,
//   not names; those rows get an empty town and town reading.
//
// The import shows no message itself: Run returns a result code and Message gives the text the
// caller shows (the window as a box, norvela-cli on stdout). The one question, whether a set
// of far fewer rows (a truncated download, one prefecture's file) may replace the installed
// one, goes to the caller's confirm function.
//
// The new set takes the place of the old one in one exchange of the two folders where the file
// system can swap them; elsewhere by two renames, between which a killed import leaves
// "yubin.old" whole (CMyPostal reads it while "yubin" is missing, the next import puts it back).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum PostalImportResult : int {
    kPostalImportOk = 0,
    kPostalImportNotFound = 1,     // no file at the path
    kPostalImportReadFailed = 2,   // the file cannot be opened or read
    kPostalImportNoData = 3,       // no rows
    kPostalImportBadData = 4,      // the first sorted row's code is not 7 bytes
    kPostalImportWriteFailed = 5,  // a postal file cannot be written; the old set stays
    kPostalImportTooManyRows = 6,  // more rows than kMaxRows; nothing written
    kPostalImportLineTooLong = 7,  // a line or a field beyond its limit; nothing written
    kPostalImportNotSjis = 8,      // bytes that are not Shift-JIS (ErrorLine says where)
    kPostalImportDeclined = 9,     // far fewer rows than the installed set; the user said No
};

class CMyPostalImport {
  public:
    static constexpr int kMaxRows = 150000;
    static constexpr int kMaxField = 254;
    static constexpr int kMaxLine = 511;
    static constexpr int kPrefectureCount = 47;

    enum class Stage { Reading, Sorting, Writing, Done };
    using Progress = std::function<void(Stage stage, int rows)>;
    // Asked (Shift-JIS question) before a set of fewer than 90 % of the installed set's rows
    // replaces it; true replaces. Without one, such a set is declined.
    using Confirm = std::function<bool(const std::string& question)>;

    // Prefecture n (0-46) in Shift-JIS, in the fixed order of the browse-file numbers; "" out
    // of range.
    static const std::string& PrefectureName(int n);
    // Number of a prefecture name, -1 when it is none of the 47.
    static int PrefectureNumber(const std::string& name);

    // The path the window imports from its text: a text without '/' is a name in the
    // documents folder; a last part without '.' gets ".CSV" (or ".csv" when only that file
    // exists, the usual spelling on Linux).
    static std::string ResolvePath(const std::string& text, const std::string& documentFolder);

    // Load, then (after confirm, when the set shrinks) Write into dataFolder + "yubin"
    // (dataFolder ends with '/').
    int Run(const std::string& csvPath, const std::string& dataFolder,
            const Progress& progress = {}, const Confirm& confirm = {});
    // Rows of the set installed in dataFolder ("yubin", or a whole "yubin.old" while "yubin"
    // is missing); 0 when there is none or its index is unreadable.
    static int InstalledRowCount(const std::string& dataFolder);
    // The question for replacing a set of currentRows by the loaded rows, or "" when the loaded
    // rows are at least 90 % of currentRows.
    std::string ShrinkQuestion(int currentRows) const;
    // Reads and sorts the rows of the CSV; kPostalImportOk or an error code.
    int Load(const std::string& csvPath, const Progress& progress = {});
    // Writes the postal files of the loaded rows.
    int Write(const std::string& dataFolder);
    // The text (Shift-JIS) for a result of Run; success has its own caption "住所録".
    std::string Message(int result) const;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // 1-based line of a kPostalImportLineTooLong or kPostalImportNotSjis result.
    int ErrorLine() const { return errorLine_; }

    // The seven fields of a sorted row, for tests: code, prefecture reading, city reading,
    // town reading, prefecture, city, town.
    std::vector<std::string> RowFields(int sortedIndex) const;

  private:
    std::string csvPath_;  // of the last Run, named when it was not found
    struct Row {
        uint32_t offset[7] = {};
        uint16_t length[7] = {};
    };
    enum Field { kCode, kPrefReading, kCityReading, kTownReading, kPref, kCity, kTown };

    std::string_view Get(const Row& row, int field) const {
        return std::string_view(pool_.get() + row.offset[field], row.length[field]);
    }
    struct SliceRows;
    // Reads the file into pool_, with room after it for the texts the rows do not find in the
    // file as they are (joined town names, fields of lines quoted in some other way).
    bool ReadPool(const std::string& csvPath);
    // The rows of the file, or the result that refuses it.
    int Parse();
    // The rows of the lines in pool_[from, to), where room is the slice's own part of the room
    // after the file (twice the slice's bytes).
    void ParseSlice(size_t from, size_t to, char* room, SliceRows& out) const;
    void SortRows();

    // The file as read, then the room; rows point into both.
    std::unique_ptr<char[]> pool_;
    size_t fileSize_ = 0;
    std::vector<Row> rows_;
    std::vector<uint32_t> order_;
    int errorLine_ = 0;
};
