#include "CMyCardSenders.h"

#include <utility>

#include "AddressBookFields.h"
#include "CMyDB.h"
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
    marked_ = SenderData();
    all_.clear();
    if (table == nullptr) return -1;
    const int flag = table->FieldIndex(FieldName(BookField::kSender));
    for (int r = 0; flag >= 0 && r < table->RecordCount(); ++r) {
        const char* bytes = table->RecordBytes(r);
        const char* f = table->GetValue(flag, r);
        if (!bytes || (static_cast<unsigned char>(bytes[0]) & kRecordDeleted) || !f || f[0] != '1')
            continue;
        SenderData d = ReadSender([&](BookField field) {
            return Text(table->GetValue(table->FieldIndex(FieldName(field)), r));
        });
        if (!d.Name.empty()) all_.push_back(std::move(d));
    }
    const int rc = CMySender::Select(rows, table);
    if (rc != 0) return rc;
    marked_ = ReadSender([&](BookField field) { return Text(rows.GetValue(FieldName(field))); });
    return 0;
}

const SenderData& CMyCardSenders::For(const char* own) const {
    if (own && *own) {
        for (const SenderData& d : all_)
            if (d.Name == own) return d;
    }
    return marked_;
}

bool CMyCardSenders::Knows(const char* own) const {
    if (!own || !*own) return false;
    for (const SenderData& d : all_)
        if (d.Name == own) return true;
    return false;
}
