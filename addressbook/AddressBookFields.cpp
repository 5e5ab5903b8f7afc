#include "AddressBookFields.h"

#include "Sjis.h"

const std::vector<AddressBookField>& AllBookFields() {
    using F = BookField;
    // id, name, size, searched, in the form, in every book
    static const std::vector<AddressBookField> fields = {
        {F::kSender, u8"宛名区分", 1, false, true, true},
        {F::kPrint, u8"印字区分", 1, false, true, true},
        {F::kName, u8"名前", 30, true, true, true},
        {F::kKana, u8"カナ", 30, true, true, true},
        {F::kHonorific, u8"敬称", 4, true, true, true},
        {F::kSex, u8"性別", 4, true, true, true},
        {F::kBirthday, u8"生年月日", 10, true, true, true},
        {F::kPostalCode, u8"郵便番号", 10, true, true, true},
        {F::kPrefecture, u8"都道府県", 15, true, true, true},
        {F::kAddress1, u8"住所１", 100, true, true, true},
        {F::kAddress2, u8"住所２", 80, true, true, true},
        {F::kPhone, u8"電話番号", 15, true, true, true},
        {F::kFax, u8"ＦＡＸ", 15, true, true, true},
        {F::kMobile, u8"携帯番号", 15, true, true, true},
        {F::kMail, u8"メール", 100, true, true, true},
        {F::kWeb, u8"ＨＰ", 100, true, true, true},
        {F::kMajor, u8"大分類", 30, true, true, true},
        {F::kMinor, u8"小分類", 30, true, true, true},
        {F::kMinor2, u8"小分類２", 30, false, false, true},
        {F::kNote1, u8"備考１", 100, true, true, true},
        {F::kNote2, u8"備考２", 100, true, true, true},
        {F::kPhoto, u8"顔写真", 250, false, false, true},
        {F::kUpdated, u8"更新日", 20, true, false, true},
        {F::kRegistered, u8"登録日", 20, true, false, true},
    };
    return fields;
}

const AddressBookField* AddressBookFieldTable() {
    return AllBookFields().data();
}

const AddressBookField& FieldInfo(BookField id) {
    return AllBookFields()[static_cast<size_t>(id)];
}

const std::string& FieldName(BookField id) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const AddressBookField& f : AllBookFields()) v.push_back(Sjis(f.name));
        return v;
    }();
    return names[static_cast<size_t>(id)];
}

int AddressBookFields(CMyField& fields) {
    fields.Clear();
    for (const AddressBookField& f : AllBookFields()) {
        if (!f.inEveryBook) continue;
        const int rc = fields.Add(MakeFieldDef(FieldName(f.id), f.size));
        if (rc != 0) return rc;
    }
    return 0;
}

int SetAddressBookFields(CMyDB& db) {
    CMyField fields;
    const int rc = AddressBookFields(fields);
    return rc != 0 ? rc : db.SetFields(fields);
}

const std::vector<std::string>& AddressBookSearchFields() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> v;
        for (const AddressBookField& f : AllBookFields())
            if (f.searched) v.push_back(FieldName(f.id));
        return v;
    }();
    return fields;
}
