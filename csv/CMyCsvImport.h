// CMyCsvImport: adds the contacts of a CSV file (Shift-JIS, UTF-8 or UTF-16, CMyCsvText) to the
// open address book, all or nothing.
//
// The file's first line names, per column, the address-book field the column fills. The whole
// file is checked against a scratch table with the address-book fields before a single record
// is added, so a refused file changes neither the book nor the category lists. A cell that
// cannot carry its bytes (a NUL, bytes that are not Shift-JIS) refuses the file naming its
// line and column. New values of
// "大分類" and "小分類" extend the category lists kiv_ms01.nms / kiv_ms02.nms (at most 64
// entries each), which are written only once every row has passed.
//
// The import shows no message itself: its questions go to the caller's ask, and what it has
// to say waits in Notices for the caller to show (boxes in the windows, stderr in
// norvela-cli). The table and the host must outlive the object.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CMyCsvText.h"
#include "CMyDB.h"
#include "CMyLine.h"
#include "CMyUnmappable.h"
#include "ICsvHost.h"
#include "ICsvRows.h"
#include "Messages.h"

class CMyCSV;
class CMyCsvMapping;

class CMyCsvImport {
  public:
    enum Result : int {
        kImported = 0,
        kEmptyPath = 1,     // nothing typed; the caller puts the focus on the path
        kNoFile = 2,        // no file at the resolved path
        kDeclined = 3,      // the user answered No to the confirmation
        kBadHeader = 4,     // the header line names no field or a field the book lacks
        kNotLoaded = 5,     // the file cannot be read, has no data row or is too big
        kInvalidRow = 6,    // a row failed the check; the message names line and column
        kListNotSaved = 7,  // a category list could not be written; no record was added
        kBookNotSaved = 8,  // RunAndSave: the book could not be saved; nothing else written
        kUnmappable = 9,    // characters Shift-JIS cannot hold, and the user chose to stop
        // RunRows only: the characters were registered as 外字 and nothing was added; the
        // caller reads its source again, now holding their codes (Run reads its file again).
        kRegistered = 10,
    };
    static constexpr int kMaxCategories = 64;

    CMyCsvImport(ICsvHost& host, CMyDB& book);

    // Gives a table the address-book fields (the main window's SetAddressBookFields). Unset,
    // the scratch table takes the open book's own field list.
    std::function<void(CMyDB&)> setAddressBookFields;
    // After the category lists received new entries: rebuild tabs, minor-category choices
    // and the entry form's category boxes.
    std::function<void()> categoriesChanged;
    // After records were added: rebuild the list.
    std::function<void()> listChanged;
    // How the file is read; kAuto decides from its bytes (CMyCsvText).
    CsvEncoding encoding = CsvEncoding::kAuto;
    // A file of another program: its columns go where the mapping says (not owned; null for
    // a header of this program's own field names, which is checked as it always was).
    const CMyCsvMapping* mapping = nullptr;
    // What to do with characters Shift-JIS cannot hold; unset, the user is asked.
    UnmappableChooser chooseUnmappable;
    // The user's answers to the import's questions (import now? empty the dates that cannot
    // be read? what of the characters Shift-JIS lacks?): the windows and norvela-cli ask
    // through the message service. Unset, every question is answered No or Cancel, so
    // nothing is added.
    AskFn ask;

    // The whole import for the path as typed. path receives the resolved path (documents
    // folder, ".CSV") for the caller to show, unless it was empty.
    int Run(std::string& path);
    // The same import for a caller that saves the book at once (norvela-cli): the records are
    // added and the book saved at bookPath before the category lists and the remembered path
    // are written, so a save that fails (full disk) leaves every file as it was. After
    // kBookNotSaved the table in memory holds the added records; the caller drops it. When a
    // list cannot be written after the save (kListNotSaved) the book keeps its new records.
    int RunAndSave(std::string& path, const std::string& bookPath);

    // The rows of another source (vCards, a mapped CSV) with the same checks, questions and
    // messages, after the caller's own confirmation; unmappable lists what the source could
    // not convert (its rows hold 〓 there). bookPath as for RunAndSave, or null.
    int RunRows(const ICsvRows& rows, const std::vector<UnmappableChar>& unmappable,
                const std::string* bookPath);

    // What the last run has to say, in order: its warning, or a warning and the success
    // message (caption "住所録").
    const std::vector<MessageBoxRequest>& Notices() const { return notices_; }

    // What the last Run read the file as.
    CsvEncoding DetectedEncoding() const { return detected_; }
    // Rows appended and rows left out (refused by the table, or left out by the user's choice
    // about characters Shift-JIS cannot hold) by the last Run.
    int AddedCount() const { return added_; }
    int SkippedCount() const { return skipped_; }

    class Hourglass;

  private:
    struct BadDate {
        int row = 0;
        int column = 0;
    };
    int Import(std::string& path, const std::string* bookPath);
    int ImportFile(const std::string& path, const std::string* bookPath);
    int ImportRows(const ICsvRows& rows, const std::vector<UnmappableChar>& unmappable,
                   Hourglass& cursor, const std::string* bookPath, const std::string* path,
                   const std::function<void(int)>& rowsTaken = {});
    bool WriteCategoryLists();
    // RunAndSave's writes; message receives what to say (also after a save that only lacks
    // its folder sync, kImported).
    int SaveTogether(const std::string& bookPath, std::string& message);
    // Each gives the failure message, or "" when the file passes.
    std::string CheckHeader(std::string_view bytes, char separator) const;
    std::string Validate(const ICsvRows& rows, const std::vector<bool>& skip,
                         std::vector<BadDate>& badDates);
    bool ReadCategoryList(const char* name, CMyLine& list) const;
    // rowsTaken, when given, hears how many rows are in the book as they go in.
    void AddRows(const ICsvRows& rows, const std::vector<bool>& skip,
                 const std::vector<BadDate>& badDates,
                 const std::function<void(int)>& rowsTaken = {});

    ICsvHost& host_;
    CMyDB& book_;
    CMyLine major_{512};
    CMyLine minor_{512};
    bool majorChanged_ = false;
    bool minorChanged_ = false;
    int added_ = 0;
    int skipped_ = 0;
    CsvEncoding detected_ = CsvEncoding::kAuto;
    std::vector<MessageBoxRequest> notices_;
};
