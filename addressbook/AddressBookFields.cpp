#include "AddressBookFields.h"

#include "Sjis.h"

const AddressBookField* AddressBookFieldTable() {
    static const AddressBookField fields[kAddressBookFieldCount] = {
        {u8"宛名区分", 1},  {u8"印字区分", 1},  {u8"名前", 30},     {u8"カナ", 30},
        {u8"敬称", 4},      {u8"性別", 4},      {u8"生年月日", 10}, {u8"郵便番号", 10},
        {u8"都道府県", 15}, {u8"住所１", 100},  {u8"住所２", 80},   {u8"電話番号", 15},
        {u8"ＦＡＸ", 15},   {u8"携帯番号", 15}, {u8"メール", 100},  {u8"ＨＰ", 100},
        {u8"大分類", 30},   {u8"小分類", 30},   {u8"小分類２", 30}, {u8"備考１", 100},
        {u8"備考２", 100},  {u8"顔写真", 250},  {u8"更新日", 20},   {u8"登録日", 20},
    };
    return fields;
}

int AddressBookFields(CMyField& fields) {
    fields.Clear();
    const AddressBookField* table = AddressBookFieldTable();
    for (int i = 0; i < kAddressBookFieldCount; ++i) {
        const int rc = fields.Add(MakeFieldDef(Sjis(table[i].name), table[i].size));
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
        static const char8_t* const names[] = {
            u8"名前",     u8"カナ",     u8"敬称",   u8"性別",   u8"生年月日",
            u8"郵便番号", u8"都道府県", u8"住所１", u8"住所２", u8"電話番号",
            u8"ＦＡＸ",   u8"携帯番号", u8"メール", u8"ＨＰ",   u8"大分類",
            u8"小分類",   u8"備考１",   u8"備考２", u8"更新日", u8"登録日"};
        std::vector<std::string> v;
        for (const char8_t* name : names) v.push_back(Sjis(name));
        return v;
    }();
    return fields;
}
