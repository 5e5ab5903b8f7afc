#include "AddressBookFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Sjis.h"
#include "TestEnv.h"

namespace {

TEST(AddressBookFields, TheTwentyFourFieldsInFileOrder) {
    const struct {
        const char8_t* name;
        int size;
    } expected[] = {
        {u8"宛名区分", 1},  {u8"印字区分", 1},  {u8"名前", 30},     {u8"カナ", 30},
        {u8"敬称", 4},      {u8"性別", 4},      {u8"生年月日", 10}, {u8"郵便番号", 10},
        {u8"都道府県", 15}, {u8"住所１", 100},  {u8"住所２", 80},   {u8"電話番号", 15},
        {u8"ＦＡＸ", 15},   {u8"携帯番号", 15}, {u8"メール", 100},  {u8"ＨＰ", 100},
        {u8"大分類", 30},   {u8"小分類", 30},   {u8"小分類２", 30}, {u8"備考１", 100},
        {u8"備考２", 100},  {u8"顔写真", 250},  {u8"更新日", 20},   {u8"登録日", 20},
    };
    CMyDB db;
    ASSERT_EQ(SetAddressBookFields(db), 0);
    ASSERT_EQ(db.FieldCount(), 24);
    EXPECT_EQ(db.RecordCount(), 0);
    const FieldDef zero{};
    for (int i = 0; i < 24; ++i) {
        const FieldDef& f = db.FieldDefs()[i];
        EXPECT_EQ(U8(f.name), Utf8(expected[i].name)) << i;
        EXPECT_EQ(f.size, expected[i].size) << i;
        EXPECT_EQ(f.type, 0);
        EXPECT_EQ(f.flag, 0);
        EXPECT_EQ(f.alias[0], '\0');
        EXPECT_EQ(std::memcmp(f.reserved, zero.reserved, sizeof zero.reserved), 0);
    }

    // The list survives its file: an empty book saved and loaded keeps all 24 fields.
    TempDir dir;
    ASSERT_EQ(db.Save(dir.File("kiv.ndb")), 0);
    CMyDB loaded;
    ASSERT_EQ(loaded.Load(dir.File("kiv.ndb")), 0);
    EXPECT_EQ(loaded.FieldCount(), 24);
    EXPECT_EQ(loaded.FieldIndex(Sjis(u8"登録日")), 23);

    // Installing the fields again empties a table that held records.
    db.NewRecord();
    db.WriteRecord();
    ASSERT_EQ(SetAddressBookFields(db), 0);
    EXPECT_EQ(db.RecordCount(), 0);
}

// The search fields are the book's fields in file order, less the two flags, the second minor
// category and the photo path.
TEST(AddressBookFields, TheSearchFieldsAreTheTwentyFieldsAUserSearches) {
    CMyDB db;
    ASSERT_EQ(SetAddressBookFields(db), 0);
    std::vector<std::string> expected;
    for (int i = 0; i < db.FieldCount(); ++i) {
        const std::string name = db.FieldDefs()[i].name;
        if (name != Sjis(u8"宛名区分") && name != Sjis(u8"印字区分") &&
            name != Sjis(u8"小分類２") && name != Sjis(u8"顔写真"))
            expected.push_back(name);
    }
    EXPECT_EQ(AddressBookSearchFields(), expected);
    EXPECT_EQ(AddressBookSearchFields().size(), 20u);
}

// The typed id is the field's index in every book, and the fields every book holds come
// before any added when first used, so installing them never leaves a gap.
TEST(AddressBookFields, EachIdNamesItsOwnFieldOfTheBook) {
    CMyDB db;
    ASSERT_EQ(SetAddressBookFields(db), 0);
    bool optionalSeen = false;
    ASSERT_EQ(AllBookFields().size(), static_cast<size_t>(kBookFieldCount));
    for (size_t i = 0; i < AllBookFields().size(); ++i) {
        const AddressBookField& f = AllBookFields()[i];
        EXPECT_EQ(static_cast<size_t>(f.id), i);
        EXPECT_EQ(&FieldInfo(f.id), &f);
        EXPECT_EQ(U8(FieldName(f.id)), Utf8(f.name));
        if (!f.inEveryBook) {
            optionalSeen = true;
            EXPECT_EQ(db.FieldIndex(FieldName(f.id)), -1) << U8(FieldName(f.id));
            continue;
        }
        EXPECT_FALSE(optionalSeen) << "a field of every book after an optional one: " << i;
        EXPECT_EQ(db.FieldIndex(FieldName(f.id)), static_cast<int>(i));
    }
    EXPECT_EQ(db.FieldIndex(FieldName(BookField::kRegistered)), kAddressBookFieldCount - 1);
}

}  // namespace
