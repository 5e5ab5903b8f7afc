#include "CMyCardSenders.h"

#include <algorithm>
#include <utility>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyLine.h"
#include "CMyRec.h"
#include "CMySender.h"

namespace {

// A sender's data read field by field through value (BookField -> Shift-JIS text).
template <class Value>
SenderData ReadSender(const Value& value) {
    SenderData d;
    d.Name = value(BookField::kName);
    d.Prefecture = value(BookField::kPrefecture);
    d.Address1 = value(BookField::kAddress1);
    d.Address2 = value(BookField::kAddress2);
    d.PostalCode = value(BookField::kPostalCode);
    d.Phone = value(BookField::kPhone);
    d.Fax = value(BookField::kFax);
    d.Mobile = value(BookField::kMobile);
    d.Mail = value(BookField::kMail);
    d.HomePage = value(BookField::kWeb);
    d.Remark1 = value(BookField::kNote1);
    d.Remark2 = value(BookField::kNote2);
    for (int i = 0; i < kJointCount; ++i)
        if (std::string j = value(JointField(i)); !j.empty()) d.Joint.push_back(j);
    return d;
}

std::string Text(const char* v) {
    return v ? std::string(v) : std::string();
}

}  // namespace

int CMyCardSenders::Load(CMyDB* table, CMyRec& rows) {
    constexpr size_t kAhead = 16;
    marked_ = SenderData();
    byName_.clear();
    read_.clear();
    table_ = table;
    if (table == nullptr) return -1;
    rows.Bind(table);
    CMyLine condition(256), senderTerm(256);
    if (const int rc = rows.MakeSql(CMySender::Condition().c_str(), condition); rc != 0) return rc;
    if (const int rc = rows.MakeSql(CMySender::SenderTerm().c_str(), senderTerm); rc != 0)
        return rc;
    const int flag = table->FieldIndex(FieldName(BookField::kSender));
    const int print = table->FieldIndex(FieldName(BookField::kPrint));
    index_.assign(kBookFieldCount, -1);
    for (int f = 0; f < kBookFieldCount; ++f)
        index_[static_cast<size_t>(f)] = table->FieldIndex(FieldName(static_cast<BookField>(f)));
    const int name = index_[static_cast<size_t>(BookField::kName)];
    // The marked sender is the first record CMySender's condition holds for, in record order,
    // as its Select finds it. That outcome depends on the two values alone, and they repeat:
    // each pair is evaluated once, so the book is read in one pass beside the sender records
    // instead of in a filter pass of its own.
    struct Outcome {
        std::string sender, print;
        int holds = 0;
    };
    constexpr size_t kMostOutcomes = 16;
    std::vector<Outcome> outcomes;
    int marked = -1;
    bool damaged = false;
    // The sender flags whose records are neither sender records nor could be the marked
    // sender, by their collation key: the table's key stands for the value's bytes, and the
    // list's filter has made one for every record. Most of the book is ruled out by its key
    // alone, without reading the record, deleted or not; the rest are read after, in order.
    struct KeyOutcome {
        const char* key;
        bool ruledOut;
    };
    constexpr size_t kMostKeys = 8;
    std::vector<KeyOutcome> keys;
    std::vector<int> candidates;
    const int count = flag >= 0 && print >= 0 ? table->RecordCount() : 0;
    for (int r = 0; r < count; ++r) {
        const char* key = table->MadeSortKey(flag, r);
        if (key) {
            auto known = std::find_if(keys.begin(), keys.end(),
                                      [&](const KeyOutcome& k) { return k.key == key; });
            if (known == keys.end() && keys.size() < kMostKeys) {
                const char* f = table->GetValue(flag, r);
                keys.push_back({key, f && f[0] != '1' && rows.Matches(senderTerm, r) == 0});
                known = keys.end() - 1;
            }
            if (known != keys.end() && known->ruledOut) continue;
        }
        candidates.push_back(r);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i + kAhead < candidates.size()) {
            const char* ahead = table->RecordBytes(candidates[i + kAhead]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        const int r = candidates[i];
        const char* bytes = table->RecordBytes(r);
        if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted)) continue;
        const char* f = table->GetValue(flag, r);
        if (f && f[0] == '1') {
            if (const char* n = table->GetValue(name, r); n && *n) byName_.emplace(n, r);
        }
        if (marked >= 0) continue;
        const char* p = table->GetValue(print, r);
        int holds = -1;
        for (const Outcome& o : outcomes) {
            if (f && p && o.sender == f && o.print == p) {
                holds = o.holds;
                break;
            }
        }
        if (holds < 0) {
            holds = rows.Matches(condition, r);
            // A damaged record: as the filter pass refuses the set, no sender is marked.
            if (holds < 0) {
                damaged = true;
                marked = r;
                continue;
            }
            if (f && p && outcomes.size() < kMostOutcomes) outcomes.push_back({f, p, holds});
        }
        if (holds == 1) marked = r;
    }
    // The rows of an earlier run belong to no run now.
    rows.Keep([](int) { return false; });
    if (damaged) return -1;
    if (marked < 0) return 202;
    marked_ = Read(marked);
    return 0;
}

SenderData CMyCardSenders::Read(int record) const {
    return ReadSender([&](BookField field) {
        return Text(table_->GetValue(index_[static_cast<size_t>(field)], record));
    });
}

const SenderData& CMyCardSenders::For(const char* own) const {
    if (own && *own) {
        if (const auto found = byName_.find(own); found != byName_.end()) {
            auto data = read_.find(found->second);
            if (data == read_.end()) data = read_.emplace(found->second, Read(found->second)).first;
            return data->second;
        }
    }
    return marked_;
}

bool CMyCardSenders::Knows(const char* own) const {
    return own && *own && byName_.count(own) != 0;
}
