// Category list files and the rename of a category through every contact.
#include <gtest/gtest.h>

#include "AddressBookFields.h"
#include "CMyCategoryList.h"
#include "CMyDB.h"
#include "FileSystem.h"
#include "TestEnv.h"

namespace {

TEST(CategoryList, MissingFileIsEmptyAndSaveWritesOneLineEach) {
    TempDir dir;
    const std::string path = dir.File("kiv_ms01.nms");
    EXPECT_TRUE(CMyCategoryList::Load(path).empty());
    ASSERT_TRUE(CMyCategoryList::Save(path, {SJ(u8"東京"), SJ(u8"大阪")}));
    // Each name ends in CR LF, the last one included.
    EXPECT_EQ(ReadFileBytes(path), SJ(u8"東京\r\n大阪\r\n"));
    EXPECT_EQ(CMyCategoryList::Load(path), (std::vector<std::string>{SJ(u8"東京"), SJ(u8"大阪")}));
}

TEST(CategoryList, FailedSaveKeepsTheEarlierFile) {
    TempDir dir;
    const std::string path = dir.File("kiv_ms01.nms");
    WriteFileBytes(path, SJ(u8"東京\r\n"));
    FaultyFileSystem faulty;
    // Only the rename is made to fail. That the old file survives means the new content is written
    // elsewhere first and put in place by the rename.
    faulty.failRename = true;
    IFileSystem* previous = SetFileSystem(&faulty);
    const bool saved = CMyCategoryList::Save(path, {SJ(u8"関東")});
    // Put back before the checks, so that a failing check can't leave the process pointing at a
    // local object.
    SetFileSystem(previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(path), SJ(u8"東京\r\n"));
}

TEST(CategoryList, RenameChangesEqualNamesOnlyIgnoringCase) {
    CMyDB db;
    ASSERT_EQ(SetAddressBookFields(db), 0);
    // The index is the record number used below. Records 0 and 3 are equal, 1 only begins with the
    // same name and 7 has it in quotes.
    const char8_t* values[] = {u8"東京", u8"東京支社", u8"関西", u8"東京",
                               u8"abc",  u8"ＡＢｃ",   u8"a*c",  u8"'東京'"};
    for (const char8_t* v : values) {
        db.NewRecord();
        db.SetValueByName(SJ(u8"大分類"), SJ(v));
        db.SetValueByName(SJ(u8"名前"), SJ(v));
        ASSERT_EQ(db.WriteRecord(), 0);
    }
    db.DeleteRecord(3);  // a deleted record is never touched
    const std::string field = SJ(u8"大分類");
    auto category = [&](int r) { return U8(db.GetValueByName(field, r)); };

    // Records 0 and 3 both held the name, but 3 is deleted, so the count is 1.
    EXPECT_EQ(CMyCategoryList::Rename(db, field, SJ(u8"東京"), SJ(u8"関東")), 1);
    EXPECT_EQ(category(0), Utf8(u8"関東"));
    EXPECT_EQ(category(1), Utf8(u8"東京支社"));
    EXPECT_EQ(category(7), Utf8(u8"'東京'"));
    EXPECT_EQ(U8(db.GetValueByName(SJ(u8"名前"), 0)), Utf8(u8"東京"));  // only the field

    // Changes record 4 only. Case is ignored within a width, but half-width ABC doesn't equal the
    // full-width ＡＢｃ of record 5.
    EXPECT_EQ(CMyCategoryList::Rename(db, field, "ABC", "x"), 1);  // ASCII case ignored
    EXPECT_EQ(category(4), "x");
    EXPECT_EQ(CMyCategoryList::Rename(db, field, SJ(u8"ａｂＣ"), "y"), 1);  // full width too
    EXPECT_EQ(category(5), "y");
    // An asterisk and a quote are ordinary characters, not a pattern or a delimiter.
    EXPECT_EQ(CMyCategoryList::Rename(db, field, "a*", "z"), 0);
    EXPECT_EQ(CMyCategoryList::Rename(db, field, "a*c", "z"), 1);
    EXPECT_EQ(CMyCategoryList::Rename(db, field, SJ(u8"'東京'"), SJ(u8"東京")), 1);
    EXPECT_EQ(category(7), Utf8(u8"東京"));
    // -1 means the table has no such field, as opposed to 0 for a field in which no record
    // matched.
    EXPECT_EQ(CMyCategoryList::Rename(db, SJ(u8"無い項目"), "a", "b"), -1);
}

}  // namespace
