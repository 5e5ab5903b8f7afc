/*
 * Finds a contact by typed text, ticks a mark on it and can take ticks back one by one. Tick
 * writes through CMyNewYearBook and pushes the record text from before and after onto ticks_; Undo
 * compares the stored text with the last entry to choose between restoring the old text and
 * clearing one mark. Entries hold table records and their own year, so a new row order or SetYear
 * does not mislead a later Undo.
 */
#include "CMyReceiveCheck.h"

#include <cstring>

#include "AddressBookFields.h"
#include "CMyCondition.h"
#include "CMyDB.h"
#include "CMyKana.h"
#include "CMyNewYearBook.h"
#include "CMyRec.h"
#include "Sjis.h"

namespace {

bool BeginsWith(const char* value, const std::string& text) {
    return value && CMyCondition::TextMatches(1, value, text.data(), text.size());
}

// Readings are kept in half-width katakana, but a book filled from a file may hold them in
// hiragana or full-width katakana: those are compared in the half-width form the typed text
// takes, as the kana index places a reading however it is written.
bool ReadingBeginsWith(const char* value, const std::string& reading) {
    if (!value) return false;
    // One lead byte is enough to need the conversion; a reading without any is compared directly,
    // sparing a new string per row.
    for (const char* p = value; *p; ++p)
        if (IsLeadByte(static_cast<unsigned char>(*p)))
            return BeginsWith(CMyKana::ToHalfWidth(value).c_str(), reading);
    return BeginsWith(value, reading);
}

}  // namespace

int CMyReceiveCheck::Find(const std::string& text) const {
    const CMyDB* db = view_.Table();
    if (!db || text.empty()) return -1;
    const int kana = db->FieldIndex(FieldName(BookField::kKana));
    const int name = db->FieldIndex(FieldName(BookField::kName));
    const std::string reading = CMyKana::ToHalfWidth(text);
    // All readings are tried before any name, so a reading match far down wins over a name match
    // in the first row.
    for (int row = 0; row < view_.Count(); ++row)
        if (kana >= 0 && ReadingBeginsWith(db->GetValue(kana, view_.RecordAt(row)), reading))
            return row;
    for (int row = 0; row < view_.Count(); ++row)
        if (name >= 0 && BeginsWith(db->GetValue(name, view_.RecordAt(row)), text)) return row;
    return -1;
}

std::string CMyReceiveCheck::Stored(int record) const {
    const CMyDB* db = view_.Table();
    const int field = db ? db->FieldIndex(FieldName(BookField::kNewYearRecord)) : -1;
    const char* value = field >= 0 ? db->GetValue(field, record) : nullptr;
    return value ? value : "";
}

bool CMyReceiveCheck::Tick(int row, CMyNewYearRecord::Mark mark, std::string& message) {
    message.clear();
    CMyDB* db = view_.Table();
    const int record = view_.RecordAt(row);
    if (!db || record < 0) return false;
    // Must be taken before Mark writes, as Undo puts back this very text.
    const std::string before = Stored(record);
    const CMyNewYearBook::Result r = CMyNewYearBook::Mark(*db, {record}, year_, mark, true);
    message = r.message;
    // Covers a mark already there, a damaged record and a failed write; only the last two leave a
    // message.
    if (r.changed == 0) return false;
    ticks_.push_back({record, year_, mark, before, Stored(record)});
    return true;
}

bool CMyReceiveCheck::Undo() {
    CMyDB* db = view_.Table();
    if (!db || ticks_.empty()) return false;
    const Tick_& last = ticks_.back();
    // Unchanged since the tick, so the old text goes back byte for byte. Clearing the mark instead
    // could rewrite it: "2026:S/" is readable but would return as "2026:S".
    if (Stored(last.record) == last.after) {
        const int field = db->FieldIndex(FieldName(BookField::kNewYearRecord));
        if (field < 0 || db->ReadRecord(last.record) != 0 ||
            db->SetValue(field, last.before) != 0 || db->WriteRecord() != 0)
            return false;
    } else {
        // Changed since the tick: what was recorded meanwhile stays.
        const CMyNewYearBook::Result r =
            CMyNewYearBook::Mark(*db, {last.record}, last.year, last.mark, false);
        if (r.damaged > 0 || !r.message.empty()) return false;
    }
    // Dropped only after success, so a failed Undo can be tried again; last refers to this entry
    // and must not be used afterwards.
    ticks_.pop_back();
    return true;
}
