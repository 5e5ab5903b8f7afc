// CMyNewYearBook: the New Year record of contacts in the open book: read one, and mark or
// unmark a year for many at once (after a print run, in 受取チェック, from norvela-cli).
//
// What a caller may rely on:
// - Marking adds the field 年賀状記録 to a book that lacks it (with the rest of its group, as
//   fields added when first used are); unmarking never adds it.
// - A contact whose record text is damaged is left exactly as it is and counted; the others
//   are written. Each written contact goes through the table's current-record buffer, which
//   afterwards holds the last contact written.
// - The table is changed in memory only; it is saved the normal way.
#pragma once

#include <string>
#include <vector>

#include "CMyNewYearRecord.h"

class CMyDB;

class CMyNewYearBook {
  public:
    struct Result {
        int code = 0;         // 0, or the code of adding the field (EnsureBookField)
        int changed = 0;      // contacts whose record changed
        int damaged = 0;      // contacts left alone for damaged text
        std::string message;  // for damaged contacts or a failure; empty otherwise
    };

    // The record of a table record; false with message when its text is damaged. A book
    // without the field gives an empty record.
    static bool Read(const CMyDB& db, int record, CMyNewYearRecord& out,
                     std::string* message = nullptr);
    // Sets (on) or clears marks of year for each table record given.
    static Result Mark(CMyDB& db, const std::vector<int>& records, int year, unsigned marks,
                       bool on);
    // Writes record into one table record (the field added when needed); false with message.
    static bool Write(CMyDB& db, int record, const CMyNewYearRecord& value, std::string& message);
};
