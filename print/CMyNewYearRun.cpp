/*
 * Decides whom a print run leaves out for a New Year and whom it marks in the table afterwards.
 * Before printing, SkipMourning reads the mourning field of the record set and narrows that set in
 * place. After printing, RecordAfterRun takes the list of printed records, picks the mark and the
 * question by the kind of layout, asks once, and hands the list to CMyNewYearBook::Mark. No state
 * is kept between the two steps: both reach the table through the record set they are given.
 */
#include "CMyNewYearRun.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "CMyBookOrder.h"
#include "CMyComputedFields.h"
#include "CMyDB.h"
#include "CMyNewYearBook.h"
#include "CMyNewYearFields.h"
#include "CMyRec.h"
#include "CPrn.h"
#include "Sjis.h"

namespace {

// A null value counts as not mourning, and so does one whose first byte is not '1'.
bool Mourns(const CMyDB& db, int record, int year) {
    const char* v =
        db.GetValueByName(CMyNewYearFields::Name(CMyNewYearRecord::kMourning, year), record);
    return v && v[0] == '1';
}

}  // namespace

bool CMyNewYearRun::IsNewYearLayout(const std::string& name, int kind) {
    const std::string prefix = Sjis(u8"年賀");
    // A name shorter than the prefix compares unequal, so it needs no length check.
    return kind == 1 || name.compare(0, prefix.size(), prefix) == 0;
}

int CMyNewYearRun::SkipMourning(CMyRec& records, int year, const std::function<bool(int)>& count,
                                int countField, int* counted) {
    // Set before the early returns, so the caller's counter is defined on every path.
    if (counted) *counted = 0;
    const CMyDB* db = records.Table();
    if (!db) return 0;
    const int before = records.Count();
    const int field = db->ValueIndex(CMyNewYearFields::Name(CMyNewYearRecord::kMourning, year));
    // The value is read from the stored field it is made of. A book without the field the New
    // Year record is kept in has nobody in mourning: only count reads the records then.
    const CMyComputedFields* computed = CMyComputedFields::Installed();
    // An index from kFirstIndex up means a computed field, which cannot be read from a record
    // directly; its source field is read instead and converted below.
    const bool made = field >= CMyComputedFields::kFirstIndex;
    const int stored = !made ? field : computed ? db->FieldIndex(computed->SourceField()) : -1;
    if (stored < 0 && !count) {
        // With no field to read and nothing to count, the pass over the records is skipped; this
        // test lets every row stay.
        records.Keep([](int) { return true; });
        return 0;
    }
    const std::vector<int> inBookOrder = CMyBookOrder::Of(records);
    const unsigned parts = CMyBookOrder::Parts(inBookOrder.size());
    // The callback may run on several threads, so each part writes to its own list and counter,
    // which are merged after Read.
    std::vector<std::vector<int>> mourning(parts);
    std::vector<int> countedBy(parts, 0);
    CMyBookOrder::Read(*db, inBookOrder, stored >= 0 ? stored : countField,
                       [&](unsigned part, int r) {
                           const char* v = nullptr;
                           // Without record bytes v stays null: the record is not taken as
                           // mourning, but count is still asked about it.
                           if (stored >= 0 && db->RecordBytes(r) != nullptr) {
                               v = db->GetValue(stored, r);
                               if (made)
                                   v = computed->Value(field - CMyComputedFields::kFirstIndex, v);
                           }
                           if (v && v[0] == '1') {
                               // A mourning record is not offered to count, so counted covers just
                               // the records that stay.
                               mourning[part].push_back(r);
                           } else if (count && count(r)) {
                               ++countedBy[part];
                           }
                       });

    const auto total = static_cast<size_t>(db->RecordCount());
    // One bit per record, rounded up to whole words: 130 records take (130 + 63) / 64 = 3 words,
    // and record 70 is bit 6 of word 1.
    std::vector<uint64_t> mourns((total + 63) / 64, 0);
    for (unsigned part = 0; part < parts; ++part) {
        for (const int r : mourning[part])
            mourns[static_cast<size_t>(r) / 64] |= uint64_t{1} << (r % 64);
        if (counted) *counted += countedBy[part];
    }
    records.Keep([&](int record) {
        const auto r = static_cast<size_t>(record);
        // The range test comes first because it guards the index into mourns; a record number
        // outside the table is kept.
        return r >= total || ((mourns[r / 64] >> (r % 64)) & 1) == 0;
    });
    return before - records.Count();
}

std::string CMyNewYearRun::SkippedMessage(int count) {
    return Sjis(u8"喪中の") + std::to_string(count) + Sjis(u8"件を除きました。");
}

std::string CMyNewYearRun::SentQuestion(int count, int year) {
    return Sjis(u8"印刷した") + std::to_string(count) + Sjis(u8"件の宛名に") +
           std::to_string(year) + Sjis(u8"年の年賀状送付を記録しますか？");
}

std::vector<int> CMyNewYearRun::Mourning(const CMyRec& records, const std::vector<int>& printed,
                                         int year) {
    // Keeps the order of printed, and stays empty when the record set has no table.
    std::vector<int> out;
    if (const CMyDB* db = records.Table())
        for (const int r : printed)
            if (Mourns(*db, r, year)) out.push_back(r);
    return out;
}

std::string CMyNewYearRun::KanchuQuestion(int count, int year) {
    return Sjis(u8"喪中の") + std::to_string(count) + Sjis(u8"件の宛名に") + std::to_string(year) +
           Sjis(u8"年の寒中見舞い送付を記録しますか？");
}

std::string CMyNewYearRun::RecordAfterRun(CPrn& prn, const std::string& name, int kind,
                                          const ConfirmFn& confirm, bool* changed) {
    if (changed) *changed = false;
    CMyDB* db = prn.Records.Table();
    if (!db || prn.PrintedRecords.empty() || (prn.PrintedToFile && !prn.RecordFileRuns)) return {};
    const int year = prn.PrintYear();
    // A copy, because the branch for other layouts narrows the list while prn keeps its own.
    std::vector<int> records = prn.PrintedRecords;
    CMyNewYearRecord::Mark mark = CMyNewYearRecord::kSent;
    std::string question;
    if (IsNewYearLayout(name, kind)) {
        question = SentQuestion(static_cast<int>(records.size()), year);
    } else {
        // Other layouts concern the mourning contacts alone: if 3 of 40 printed contacts mourn,
        // the question says 3 and those 3 are marked; with none, nothing is asked.
        records = Mourning(prn.Records, records, year);
        if (records.empty()) return {};
        mark = CMyNewYearRecord::kKanchu;
        question = KanchuQuestion(static_cast<int>(records.size()), year);
    }
    if (!Confirmed(confirm, YesNoRequest(question, MsgResult::Yes))) return {};
    const CMyNewYearBook::Result result = CMyNewYearBook::Mark(*db, records, year, mark, true);
    // Set apart from the message, since the caller may need to know of a change whatever text
    // comes back.
    if (changed) *changed = result.changed > 0;
    return result.message;
}
