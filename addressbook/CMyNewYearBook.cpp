/*
 * Moves New Year records between their text field in the table and CMyNewYearRecord. Mark runs
 * Read, Set and Write for each contact, and skips the write when the text comes out the same.
 * Write adds the field if needed, then loads the table record, sets the field and stores it.
 */
#include "CMyNewYearBook.h"

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "Sjis.h"

namespace {

std::string SaveFailed() {
    return Sjis(u8"データの保存に失敗しました。");
}

}  // namespace

bool CMyNewYearBook::Read(const CMyDB& db, int record, CMyNewYearRecord& out,
                          std::string* message) {
    // Emptied first, so damaged text leaves an empty record here and not the caller's old one.
    out = CMyNewYearRecord();
    const int field = db.FieldIndex(FieldName(BookField::kNewYearRecord));
    const char* text = field >= 0 ? db.GetValue(field, record) : nullptr;
    return !text || out.Read(text, message);
}

bool CMyNewYearBook::Write(CMyDB& db, int record, const CMyNewYearRecord& value,
                           std::string& message) {
    const std::string text = value.Text();
    // An empty record in a book without the field is already stored as it should be, so the field
    // is not added for it.
    if (text.empty() && !HasBookField(db, BookField::kNewYearRecord)) return true;
    if (text.size() > static_cast<size_t>(FieldInfo(BookField::kNewYearRecord).size)) {
        message = Sjis(u8"年賀状記録がいっぱいです。");
        return false;
    }
    // The order matters: the field must exist before its index is looked up, and the record must
    // be loaded before one value is set in it. The first failing step stops the rest.
    if (EnsureBookField(db, BookField::kNewYearRecord) != 0 || db.ReadRecord(record) != 0 ||
        db.SetValue(db.FieldIndex(FieldName(BookField::kNewYearRecord)), text) != 0 ||
        db.WriteRecord() != 0) {
        message = SaveFailed();
        return false;
    }
    return true;
}

CMyNewYearBook::Result CMyNewYearBook::Mark(CMyDB& db, const std::vector<int>& records, int year,
                                            unsigned marks, bool on) {
    Result result;
    if (records.empty()) return result;
    if (on) {
        result.code = EnsureBookField(db, BookField::kNewYearRecord);
        if (result.code != 0) {
            result.message = SaveFailed();
            return result;
        }
    } else if (!HasBookField(db, BookField::kNewYearRecord)) {
        return result;
    }
    for (const int r : records) {
        CMyNewYearRecord value;
        if (!Read(db, r, value)) {
            ++result.damaged;
            continue;
        }
        const std::string before = value.Text();
        value.Set(year, marks, on);
        // A mark already there, or a record listed twice, is neither written nor counted again.
        if (value.Text() == before) continue;
        std::string message;
        if (!Write(db, r, value, message)) {
            // Stops at the first failed write; contacts written before it stay changed and counted
            // in changed.
            result.message = message;
            return result;
        }
        ++result.changed;
    }
    if (result.damaged > 0)
        result.message = Sjis(u8"年賀状記録が壊れている宛名が") + std::to_string(result.damaged) +
                         Sjis(u8"件あり、その記録は変えていません。");
    return result;
}
