/*
 * Keeps one static table of the address book's fields and answers other code's questions about
 * names, sizes and search lists from it. A BookField is used directly as the row index, so the
 * enum and the table must stay in the same order. Names are converted to Shift-JIS once and
 * cached, and the lists for search and for building a book take them from that cache. Optional
 * fields are left out of a new book and appended to an open one by group through EnsureBookField.
 */
#include "AddressBookFields.h"

#include "CMyCondition.h"
#include "CMyNewYearFields.h"
#include "Sjis.h"

namespace {
// Every program that knows the address book's fields also sees the New Year record's computed
// fields in its conditions; this file is in every such program, so installing them here means
// no start-up path (windows, norvela-cli, a test) can forget to.
[[maybe_unused]] const bool kComputedInstalled = [] {
    // The constant exists only so that its initializer makes this call during static
    // initialization; its value is not read.
    CMyComputedFields::Install(&CMyNewYearFields::Instance());
    return true;
}();
}  // namespace

// A new field needs an enumerator and a row at the same position, or every later id would pick its
// neighbour's row. Being a function-local static, the table is built on first use and can be read
// from other static initializers.
const std::vector<AddressBookField>& AllBookFields() {
    using F = BookField;
    // id, name, size, searched, in the form, in every book, group
    static const std::vector<AddressBookField> fields = {
        {F::kSender, u8"宛名区分", 1, false, true, true, kEveryBookGroup},
        {F::kPrint, u8"印字区分", 1, false, true, true, kEveryBookGroup},
        {F::kName, u8"名前", 30, true, true, true, kEveryBookGroup},
        {F::kKana, u8"カナ", 30, true, true, true, kEveryBookGroup},
        {F::kHonorific, u8"敬称", 4, true, true, true, kEveryBookGroup},
        {F::kSex, u8"性別", 4, true, true, true, kEveryBookGroup},
        {F::kBirthday, u8"生年月日", 10, true, true, true, kEveryBookGroup},
        {F::kPostalCode, u8"郵便番号", 10, true, true, true, kEveryBookGroup},
        {F::kPrefecture, u8"都道府県", 15, true, true, true, kEveryBookGroup},
        {F::kAddress1, u8"住所１", 100, true, true, true, kEveryBookGroup},
        {F::kAddress2, u8"住所２", 80, true, true, true, kEveryBookGroup},
        {F::kPhone, u8"電話番号", 15, true, true, true, kEveryBookGroup},
        {F::kFax, u8"ＦＡＸ", 15, true, true, true, kEveryBookGroup},
        {F::kMobile, u8"携帯番号", 15, true, true, true, kEveryBookGroup},
        {F::kMail, u8"メール", 100, true, true, true, kEveryBookGroup},
        {F::kWeb, u8"ＨＰ", 100, true, true, true, kEveryBookGroup},
        {F::kMajor, u8"大分類", 30, true, true, true, kEveryBookGroup},
        {F::kMinor, u8"小分類", 30, true, true, true, kEveryBookGroup},
        {F::kMinor2, u8"小分類２", 30, false, false, true, kEveryBookGroup},
        {F::kNote1, u8"備考１", 100, true, true, true, kEveryBookGroup},
        {F::kNote2, u8"備考２", 100, true, true, true, kEveryBookGroup},
        {F::kPhoto, u8"顔写真", 250, false, false, true, kEveryBookGroup},
        {F::kUpdated, u8"更新日", 20, true, false, true, kEveryBookGroup},
        {F::kRegistered, u8"登録日", 20, true, false, true, kEveryBookGroup},
        {F::kJoint1, u8"連名１", 30, true, true, false, kJointGroup},
        {F::kJoint2, u8"連名２", 30, true, true, false, kJointGroup},
        {F::kJoint3, u8"連名３", 30, true, true, false, kJointGroup},
        {F::kJoint4, u8"連名４", 30, true, true, false, kJointGroup},
        {F::kJoint1Honorific, u8"連名１敬称", 4, true, true, false, kJointGroup},
        {F::kJoint2Honorific, u8"連名２敬称", 4, true, true, false, kJointGroup},
        {F::kJoint3Honorific, u8"連名３敬称", 4, true, true, false, kJointGroup},
        {F::kJoint4Honorific, u8"連名４敬称", 4, true, true, false, kJointGroup},
        {F::kSenderName, u8"差出人名", 30, true, true, false, kJointGroup},
        {F::kNewYearRecord, u8"年賀状記録", 255, false, true, false, kNewYearGroup},
    };
    return fields;
}

// The value is passed raw, since QuoteValue adds the quotes: kSender with "1" gives 宛名区分='1'.
std::string FieldIs(BookField id, const std::string& value) {
    return FieldName(id) + "=" + CMyCondition::QuoteValue(value);
}

std::string FieldList(const std::vector<BookField>& ids, std::string_view separator) {
    std::string text;
    for (const BookField id : ids) {
        // The separator goes before each name but the first, so an empty list gives an empty text
        // and a single name stands alone.
        if (!text.empty()) text += separator;
        text += FieldName(id);
    }
    return text;
}

const std::string& HistoryFieldPrefix(HistoryField id) {
    // The order follows HistoryField, whose value is the index. A prefix forgotten for a new
    // enumerator would compile and leave an empty string.
    static const std::string prefixes[kHistoryFieldCount] = {Sjis(u8"送付"), Sjis(u8"受取"),
                                                             Sjis(u8"喪中"), Sjis(u8"寒中")};
    return prefixes[static_cast<size_t>(id)];
}

const AddressBookField* AddressBookFieldTable() {
    // The pointer carries no length: 34 rows stand behind it, and the caller must stop after
    // kAddressBookFieldCount to stay within those of every book.
    return AllBookFields().data();
}

const AddressBookField& FieldInfo(BookField id) {
    // The index is not checked, so id must be a real enumerator, not a number cast from outside.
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
    // Clearing first drops whatever the caller's list held. If an Add fails, the list is left with
    // the fields added so far.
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
    // db is touched only once the whole list has been built.
    return rc != 0 ? rc : db.SetFields(fields);
}

const std::vector<std::string>& AddressBookSearchFields() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> v;
        for (const AddressBookField& f : AllBookFields())
            if (f.searched && f.inEveryBook) v.push_back(FieldName(f.id));
        return v;
    }();
    return fields;
}

BookField JointField(int i) {
    // i is not checked: 2 gives kJoint3, but 4 would already run on into kJoint1Honorific. The
    // four enumerators must stay adjacent.
    return static_cast<BookField>(static_cast<int>(BookField::kJoint1) + i);
}

BookField JointHonorificField(int i) {
    return static_cast<BookField>(static_cast<int>(BookField::kJoint1Honorific) + i);
}

bool HasBookField(const CMyDB& db, BookField id) {
    return db.FieldIndex(FieldName(id)) >= 0;
}

int EnsureBookField(CMyDB& db, BookField id) {
    if (HasBookField(db, id)) return 0;
    const int group = FieldInfo(id).group;
    CMyField more;
    for (const AddressBookField& f : AllBookFields()) {
        // Skips what the book already holds: asking for kJoint2 in a book with none of the group
        // collects nine fields, in one with only 連名１ eight.
        if (f.inEveryBook || f.group != group || HasBookField(db, f.id)) continue;
        const int rc = more.Add(MakeFieldDef(FieldName(f.id), f.size));
        if (rc != 0) return rc;
    }
    // The fields are appended in one call after all were collected, so a failed Add above returns
    // with db unchanged.
    return db.AppendFields(more);
}

std::vector<BookField> MissingBookFields(const CMyDB& db) {
    std::vector<BookField> missing;
    for (const AddressBookField& f : AllBookFields())
        if (!HasBookField(db, f.id)) missing.push_back(f.id);
    return missing;
}

bool FindBookField(const std::string& name, BookField& id) {
    CMyField one;
    for (const AddressBookField& f : AllBookFields()) {
        // The table's own rule of equal names (case ignored) decides, as for a stored field.
        one.Clear();
        one.Add(MakeFieldDef(FieldName(f.id), f.size));
        // The second Add reports 200 when the name equals the one just added, which makes the
        // scratch list a name comparison. The size 1 plays no part in the match, and id is left
        // alone when nothing matches.
        if (one.Add(MakeFieldDef(name, 1)) == 200) {
            id = f.id;
            return true;
        }
    }
    return false;
}

std::vector<std::string> BookSearchFields(const CMyDB& db) {
    // This is a copy, so the optional names appended below never reach the cached list shared by
    // all callers.
    std::vector<std::string> v = AddressBookSearchFields();
    for (const AddressBookField& f : AllBookFields())
        if (f.searched && !f.inEveryBook && HasBookField(db, f.id)) v.push_back(FieldName(f.id));
    return v;
}

const std::vector<std::string>& AllSearchFieldNames() {
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> v = AddressBookSearchFields();
        // Adds the nine fields of the joint group to the 20, giving 29; 年賀状記録 is not searched and
        // stays out.
        for (const AddressBookField& f : AllBookFields())
            if (f.searched && !f.inEveryBook) v.push_back(FieldName(f.id));
        return v;
    }();
    return fields;
}
