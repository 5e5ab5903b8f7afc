// The fields of the address book (kiv.ndb), named once: each has a typed id (BookField), its
// Shift-JIS name, its size, and whether the search offers it and the entry form edits it. The
// 24 every book holds come first, in file order (the id is the field's index); every other
// subsystem addresses a field through its id, never by a name of its own.
//
// Fields that only some books need go after 登録日 with inEveryBook false: they are not part
// of a new book and are added to a book when first used, so a book that never uses them stays
// byte for byte what it was.
//
// AddressBookFields is the list CMyAddressBook::SetStandardFields installs when a user has no
// book yet; SetAddressBookFields does both steps for windowless callers (norvela-cli, tests).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CMyDB.h"

enum class BookField : int {
    kSender,      // 宛名区分: "1" for a sender
    kPrint,       // 印字区分: "1" when marked for printing
    kName,        // 名前
    kKana,        // カナ
    kHonorific,   // 敬称
    kSex,         // 性別
    kBirthday,    // 生年月日
    kPostalCode,  // 郵便番号
    kPrefecture,  // 都道府県
    kAddress1,    // 住所１
    kAddress2,    // 住所２
    kPhone,       // 電話番号
    kFax,         // ＦＡＸ
    kMobile,      // 携帯番号
    kMail,        // メール
    kWeb,         // ＨＰ
    kMajor,       // 大分類
    kMinor,       // 小分類
    kMinor2,      // 小分類２
    kNote1,       // 備考１
    kNote2,       // 備考２
    kPhoto,       // 顔写真
    kUpdated,     // 更新日
    kRegistered,  // 登録日
    // Added together the first time one of them is used (group kJointGroup):
    kJoint1,           // 連名１: a given name, or a whole name when the family name differs
    kJoint2,           // 連名２
    kJoint3,           // 連名３
    kJoint4,           // 連名４
    kJoint1Honorific,  // 連名１敬称
    kJoint2Honorific,  // 連名２敬称
    kJoint3Honorific,  // 連名３敬称
    kJoint4Honorific,  // 連名４敬称
    kSenderName,       // 差出人名: whose address this recipient's cards carry
    // Group kNewYearGroup:
    kNewYearRecord,  // 年賀状記録: cards sent and received year by year (CMyNewYearRecord)
};

// How many fields the table knows: the ids run from 0 to the last one above.
constexpr int kBookFieldCount = static_cast<int>(BookField::kNewYearRecord) + 1;

// The fields computed from 年賀状記録 (CMyNewYearFields) for conditions, list columns and mail:
// a prefix and a four-digit year (送付2027), in the order of CMyNewYearRecord's mark bits. No
// book stores them.
enum class HistoryField : int { kSent, kReceived, kMourning, kKanchu };
constexpr int kHistoryFieldCount = 4;
// The Shift-JIS prefix of the field's names: "送付".
const std::string& HistoryFieldPrefix(HistoryField id);

constexpr int kJointCount = 4;
// The 連名 of joint index i (0..3) and its honorific.
BookField JointField(int i);
BookField JointHonorificField(int i);

struct AddressBookField {
    BookField id;
    const char8_t* name;  // UTF-8 spelling of the Shift-JIS field name
    int size;             // maximum value length in bytes
    bool searched;        // offered by the search window and the main window's extraction
    bool inForm;          // edited in the entry form
    bool inEveryBook;     // part of every new book; false: added when first used
    int group;            // fields added when first used come in groups, all at once
};

enum : int { kEveryBookGroup = 0, kJointGroup = 1, kNewYearGroup = 2 };

constexpr int kAddressBookFieldCount = 24;

// Every known field, in order: the 24 of every book, then those added when first used. The
// table lives as long as the program.
const std::vector<AddressBookField>& AllBookFields();
// The 24 fields of every book in order; the array lives as long as the program.
const AddressBookField* AddressBookFieldTable();
const AddressBookField& FieldInfo(BookField id);
// The Shift-JIS name of the field, as the book stores it.
const std::string& FieldName(BookField id);

// The clause "name='value'" of a condition on the field, the value quoted as conditions read it.
std::string FieldIs(BookField id, const std::string& value);
// The names of the fields in order, joined by separator: a sort text such as "郵便番号,カナ".
std::string FieldList(const std::vector<BookField>& ids, std::string_view separator = ",");

// Whether db holds the field (a field added when first used may be missing).
bool HasBookField(const CMyDB& db, BookField id);
// Makes sure db holds the field: a missing one is added after the last field together with the
// rest of its group that is missing, in table order, every record empty in them. 0, or the code
// of CMyDB::AppendFields. The table is then changed and is saved the normal way.
int EnsureBookField(CMyDB& db, BookField id);
// Every known field (of every group) that db does not hold.
std::vector<BookField> MissingBookFields(const CMyDB& db);
// The field of this Shift-JIS name (ignoring case), whether or not a book holds it; false when
// no field has that name.
bool FindBookField(const std::string& name, BookField& id);

// Empties fields and fills it with the 24 definitions (each zeroed, then name and size set).
// 0, or the code of CMyField::Add.
int AddressBookFields(CMyField& fields);
// Installs the 24 fields in db, which is then empty. 0, or the code of CMyDB::SetFields.
int SetAddressBookFields(CMyDB& db);

// The searched fields of every group: the 20, then those added when first used (連名１ …),
// which a book may not hold yet. What the search window and the extraction offer.
const std::vector<std::string>& AllSearchFieldNames();
// Searched fields also include those added when first used that db holds, after the 20.
std::vector<std::string> BookSearchFields(const CMyDB& db);

// The 20 fields a user searches and extracts by (those with searched: the 24 less 宛名区分,
// 印字区分, 小分類２ and 顔写真), Shift-JIS, in the order the search window and the main
// window's extraction list them after "（全項目）"; a search over every field builds its
// clauses from this list.
const std::vector<std::string>& AddressBookSearchFields();
