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

}  // namespace

int CMyReceiveCheck::Find(const std::string& text) const {
    const CMyDB* db = view_.Table();
    if (!db || text.empty()) return -1;
    const int kana = db->FieldIndex(FieldName(BookField::kKana));
    const int name = db->FieldIndex(FieldName(BookField::kName));
    const std::string reading = CMyKana::ToHalfWidth(text);
    for (int row = 0; row < view_.Count(); ++row)
        if (kana >= 0 && BeginsWith(db->GetValue(kana, view_.RecordAt(row)), reading)) return row;
    for (int row = 0; row < view_.Count(); ++row)
        if (name >= 0 && BeginsWith(db->GetValue(name, view_.RecordAt(row)), text)) return row;
    return -1;
}

bool CMyReceiveCheck::Tick(int row, CMyNewYearRecord::Mark mark, std::string& message) {
    message.clear();
    CMyDB* db = view_.Table();
    const int record = view_.RecordAt(row);
    if (!db || record < 0) return false;
    const int field = db->FieldIndex(FieldName(BookField::kNewYearRecord));
    const char* old = field >= 0 ? db->GetValue(field, record) : "";
    const std::string before = old ? old : "";
    const CMyNewYearBook::Result r = CMyNewYearBook::Mark(*db, {record}, year_, mark, true);
    message = r.message;
    if (r.changed == 0) return false;
    ticks_.push_back({record, before});
    return true;
}

bool CMyReceiveCheck::Undo() {
    CMyDB* db = view_.Table();
    if (!db || ticks_.empty()) return false;
    const Tick_ last = ticks_.back();
    const int field = db->FieldIndex(FieldName(BookField::kNewYearRecord));
    if (field < 0 || db->ReadRecord(last.record) != 0 || db->SetValue(field, last.before) != 0 ||
        db->WriteRecord() != 0)
        return false;
    ticks_.pop_back();
    return true;
}
