/*
 * These tests pin the field list, the record buffer and the file format of the table class.
 * Helpers first build field definitions, encoded records and whole files byte by byte, so that
 * loading is checked against bytes the class did not produce itself. Record tests follow one path:
 * values go into a buffer, the buffer is written to the record list, the list is saved, and a
 * second object loads the file to show what really reached it. Failure tests swap the global file
 * system for one that refuses writes or renames, or misreports sizes, and the real one must be
 * back before files are compared.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "CMyDB.h"
#include "FileSystem.h"
#include "StoreFixtures.h"
#include "TestEnv.h"

namespace {

// Copies the integer in the byte order of the machine running the test, so the files built from it
// match the layout only where that order is little-endian, like the offsets in Record.
std::string Int32(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}

// Builds one 116-byte definition: the name from byte 0, then type, size and flag as four-byte
// integers at 80, 84 and 88. Bytes not set stay zero, which also ends the name. The name must be
// shorter than 80 bytes, since the type is copied over whatever stands there.
std::string Def(const std::string& name, int type, int size, int flag = 0) {
    std::string d(116, '\0');
    std::memcpy(d.data(), name.data(), name.size());
    std::memcpy(d.data() + 80, &type, 4);
    std::memcpy(d.data() + 84, &size, 4);
    std::memcpy(d.data() + 88, &flag, 4);
    return d;
}

// An encoded record written by hand to the documented layout: flag, offsets, values + NUL.
std::string Record(const std::vector<std::string>& values, unsigned char flag = 0) {
    // Offsets count from the flag byte, low byte first, and take two bytes each. For {"1", "2"}
    // the first value starts at 1 + 2 * 2 = 5 and the second at 5 + 1 + 1 = 7, which makes a
    // record of 9 bytes. Offsets above 65535 would not fit.
    std::string r(1, static_cast<char>(flag));
    size_t at = 1 + 2 * values.size();
    for (const auto& v : values) {
        r.push_back(static_cast<char>(at & 0xFF));
        r.push_back(static_cast<char>(at >> 8));
        at += v.size() + 1;
    }
    for (const auto& v : values) r += v + std::string(1, '\0');
    return r;
}

// A whole table file as another program would write it.
std::string NdbFile(const std::vector<std::string>& defs, const std::vector<std::string>& recs) {
    // The order is the field count, the definitions, two reserved integers, the records and a zero
    // length as end mark. Each stored length counts one extra NUL after the record, so the 9-byte
    // record of {"1", "2"} is stored with length 10 and takes 14 bytes with its length.
    std::string f = Int32(static_cast<int32_t>(defs.size()));
    for (const auto& d : defs) f += d;
    f += Int32(0) + Int32(0);
    for (const auto& r : recs)
        f += Int32(static_cast<int32_t>(r.size() + 1)) + r + std::string(1, '\0');
    return f + Int32(0);
}

}  // namespace

TEST(CMyField, ChecksRunInOrder) {
    CMyField f;
    struct Case {
        int type, size, flag;
        const char8_t* name;
        int want;
    } cases[] = {
        {0, 255, 0, u8"名前", 0},  {2, 10, 5, u8"x", 400},   {0, 256, 0, u8"y", 401},
        {1, 10, 0, u8"y", 401},    {1, 9, 0, u8"番号", 0},   {0, 10, 2, u8"z", 402},
        {0, 10, 0, u8"名前", 200}, {0, -1, 0, u8"neg", 401},
    };
    // All cases go into the same list, so their order matters: the second 名前 is a duplicate only
    // because the first was accepted. Type 2 with flag 5 must give 400, the type's code, and not
    // 402. Type 0 takes sizes up to 255, type 1 only up to 9.
    for (const auto& c : cases) {
        FieldDef d = MakeFieldDef(SJ(c.name), c.size, c.type);
        d.flag = c.flag;
        EXPECT_EQ(f.Add(d), c.want) << U8(SJ(c.name)) << " " << c.type << "/" << c.size;
    }
    FieldDef upper = MakeFieldDef("Mail", 10);
    FieldDef lower = MakeFieldDef("MAIL", 10);
    EXPECT_EQ(f.Add(upper), 0);
    EXPECT_EQ(f.Add(lower), 200) << "names compare ignoring case";
    // Only 名前, 番号 and Mail were accepted; a refused definition must not take a place in the list.
    EXPECT_EQ(f.Count(), 3);
}

TEST(CMyDB, SetValueLimitsAreBytes) {
    CMyDB db;
    MakeTable(db, {{u8"名前", 4}, {u8"番号", 3}}, 1);
    struct Case {
        int field;
        const char8_t* text;
        int want;
    } cases[] = {
        {0, u8"abcd", 0},   {0, u8"abcde", 100}, {0, u8"山田", 0},  {0, u8"山田a", 100},
        {1, u8"", 0},       {1, u8"123", 0},     {1, u8"12a", 101}, {1, u8"-1", 101},
        {1, u8"1234", 100}, {-1, u8"x", 202},    {2, u8"x", 50},
    };
    // Field 0 holds 4 bytes, so the two kanji of 山田 fill it and one more letter gives 100. In
    // field 1, "12a" and "-1" are short enough but give 101 for the non-digit, while "1234" gives
    // 100 for its length. An empty number is accepted.
    for (const auto& c : cases)
        EXPECT_EQ(db.SetValue(c.field, SJ(c.text)), c.want) << U8(SJ(c.text));
    db.SetValue(0, SJ(u8"山田"));
    EXPECT_EQ(db.SetValue(0, "toolong"), 100);
    EXPECT_EQ(U8(db.BufferValue(0)), Utf8(u8"山田")) << "a refused value leaves the old one";
    EXPECT_EQ(db.SetValueByName(SJ(u8"なし"), "x"), 50);
}

// Lookups by name are remembered, misses too: each answer must follow the field list as it
// changes (appended, replaced, loaded from a file).
TEST(CMyDB, FieldNamesFollowTheFieldList) {
    CMyDB db;
    MakeTable(db, {{u8"名前", 30}, {u8"Mail", 30}});
    EXPECT_EQ(db.FieldIndex("MAIL"), 1) << "case is ignored";
    EXPECT_EQ(db.FieldIndex("mail"), 1);
    EXPECT_EQ(db.FieldIndex(SJ(u8"差出人名")), -1);
    EXPECT_EQ(db.GetValueByName(SJ(u8"差出人名"), 0), nullptr);

    // The two lookups above have just missed this name, so a remembered miss that outlived the
    // append would still answer -1 here.
    CMyField more;
    more.Add(MakeFieldDef(SJ(u8"差出人名"), 30));
    ASSERT_EQ(db.AppendFields(more), 0);
    EXPECT_EQ(db.FieldIndex(SJ(u8"差出人名")), 2) << "a field added after a miss is found";

    // The same two names come back in swapped order, so a remembered position would be wrong even
    // though the name still exists: Mail moves from 1 to 0.
    MakeTable(db, {{u8"Mail", 30}, {u8"名前", 30}});
    EXPECT_EQ(db.FieldIndex("mail"), 0) << "a new field list answers afresh";
    EXPECT_EQ(db.FieldIndex(SJ(u8"差出人名")), -1);

    TempDir dir;
    CMyDB other;
    MakeTable(other, {{u8"差出人名", 30}});
    ASSERT_EQ(other.Save(dir.File("t.ndb")), 0);
    ASSERT_EQ(db.Load(dir.File("t.ndb")), 0);
    EXPECT_EQ(db.FieldIndex(SJ(u8"差出人名")), 0) << "and so does a loaded book";
    EXPECT_EQ(db.FieldIndex("Mail"), -1);
}

TEST(CMyDB, RecordLifecycle) {
    CMyDB db;
    MakeTable(db, {{u8"名前", 30}, {u8"カナ", 30}});
    db.SetValue(0, SJ(u8"佐藤"));
    EXPECT_EQ(db.WriteRecord(), 0);
    EXPECT_EQ(db.WriteRecord(), 0);
    // WriteRecord appends while no record is current, and it does not make the appended one
    // current. That is why the second call adds a record and CurrentRecord still gives -1.
    EXPECT_EQ(db.RecordCount(), 2) << "a new buffer written twice appends twice";
    EXPECT_EQ(db.CurrentRecord(), -1);

    // Read, change nothing, write back: byte-for-byte a fresh encoding with flag 0.
    ASSERT_EQ(db.ReadRecord(1), 0);
    // ReadRecord(1) made record 1 current, so this write replaces it and does not append.
    EXPECT_EQ(db.WriteRecord(), 0);
    const std::string want = Record({SJ(u8"佐藤"), ""});
    EXPECT_EQ(std::string(db.RecordBytes(1), static_cast<size_t>(db.RecordLength(1))), want);

    // A failed read also drops the current record and empties the buffer, so values of the record
    // read before cannot slip into the next write.
    EXPECT_EQ(db.ReadRecord(5), 201);
    EXPECT_EQ(db.CurrentRecord(), -1);
    EXPECT_STREQ(db.BufferValue(0), "");
    EXPECT_EQ(db.GetValue(0, 7), nullptr);
    EXPECT_EQ(db.GetValue(2, 0), nullptr);
    // An empty value is an empty string, distinct from the nullptr given for a record or field
    // that does not exist.
    EXPECT_EQ(db.GetValueByName(SJ(u8"カナ"), 0), std::string());

    // The result tells whether a record was deleted: 1 for an existing number, 0 for one out of
    // range.
    EXPECT_EQ(db.DeleteRecord(0), 1);
    EXPECT_EQ(db.DeleteRecord(9), 0);
    EXPECT_EQ(db.RecordCount(), 2) << "deleted records keep their numbers";
    ASSERT_EQ(db.ReadRecord(0), 0) << "deleted records can be read";
    EXPECT_EQ(db.WriteRecord(), -1) << "but not written back";

    TempDir dir;
    ASSERT_EQ(db.Save(dir.File("t.ndb")), 0);
    CMyDB back;
    ASSERT_EQ(back.Load(dir.File("t.ndb")), 0);
    EXPECT_EQ(back.RecordCount(), 1) << "the deleted record is not written";
    EXPECT_EQ(back.FieldCount(), 2);
}

TEST(CMyDB, ReadsTheByteLayoutOfAnotherWriter) {
    TempDir dir;
    const std::vector<std::string> defs = {Def(SJ(u8"名前"), 0, 30), Def(SJ(u8"カナ"), 0, 30),
                                           Def(SJ(u8"番号"), 1, 9)};
    // The second record has bytes between a value's NUL and the next offset, which a reader
    // must skip; the first has its selection bit set, which is kept.
    std::string odd = Record({"A", "B", "1"});
    // With three fields the values start at 1 + 2 * 3 = 7, and "A" with its NUL fills bytes 7 and
    // 8, so the junk lands at 9. The second and third offsets, whose low bytes are at 3 and 5, go
    // from 9 and 11 to 10 and 12.
    odd.insert(odd.begin() + 7 + 2, 'J');  // after "A\0": junk, offsets moved by hand
    odd[3] = static_cast<char>(odd[3] + 1);
    odd[5] = static_cast<char>(odd[5] + 1);
    const std::string file =
        NdbFile(defs, {Record({SJ(u8"山田 太郎"), SJ(u8"ﾔﾏﾀﾞ ﾀﾛｳ"), "42"}, 0x01), odd});
    WriteFileBytes(dir.File("w.ndb"), file);
    CMyDB db;
    ASSERT_EQ(db.Load(dir.File("w.ndb")), 0);
    ASSERT_EQ(db.RecordCount(), 2);
    EXPECT_EQ(U8(db.GetValue(1, 0)), Utf8(u8"ﾔﾏﾀﾞ ﾀﾛｳ"));
    EXPECT_STREQ(db.GetValue(0, 1), "A");
    EXPECT_STREQ(db.GetValue(1, 1), "B");
    EXPECT_STREQ(db.GetValue(2, 1), "1");
    EXPECT_EQ(db.FieldDefs()[2].type, 1);
    // Saved again unchanged, the file is the same bytes (records are written as stored).
    ASSERT_EQ(db.Save(dir.File("again.ndb")), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("again.ndb")), file);
}

// A damaged book used to load as success with whatever came before the damage (or with its
// columns shifted under the wrong names), and the next save made the loss permanent.
TEST(CMyDB, DamagedFileIsReportedWithWhereTheDamageStarts) {
    TempDir dir;
    const std::vector<std::string> defs = {Def("a", 0, 10), Def("b", 0, 10)};
    const std::string full = NdbFile(defs, {Record({"1", "2"}), Record({"3", "4"})});
    // The first record follows the count (4), two definitions (2 * 116) and two reserved integers
    // (8), at 244. Each record here takes 14 bytes with its length, so the second starts at 258.
    const int64_t firstRecord = 4 + 232 + 8, secondRecord = firstRecord + 14;
    std::string zeroedLength = full;
    // A zero length is normally the end mark. Here the second record's bytes still follow it, and
    // that must be reported as damage, not taken as a shorter table.
    zeroedLength.replace(static_cast<size_t>(secondRecord), 4, Int32(0));
    struct Case {
        const char* what;
        std::string bytes;
        int rc, fields, records;
        int64_t at;
    } cases[] = {
        {"empty file", "", 0, 0, 0, -1},
        {"field count 0", NdbFile({}, {}), 0, 0, 0, -1},
        {"whole file", full, 0, 2, 2, -1},
        {"cut inside the field count", "\x02\x00", kNdbEndsInFields, 0, 0, 0},
        {"ends inside the definitions", full.substr(0, 4 + 116 + 50), kNdbEndsInFields, 0, 0, 120},
        {"negative field count", Int32(-1) + full.substr(4), kNdbFieldsRefused, 0, 0, 0},
        {"refused type refuses the field list",
         NdbFile({Def("a", 0, 10), Def("b", 7, 10)}, {Record({"1", "2"})}), kNdbFieldsRefused, 0, 0,
         120},
        {"duplicate definition refuses the field list",
         NdbFile({Def("a", 0, 10), Def("A", 0, 5)}, {}), kNdbFieldsRefused, 0, 0, 120},
        {"ends inside the second record", full.substr(0, full.size() - 8), kNdbDamaged, 2, 1,
         secondRecord},
        {"ends without the end mark", full.substr(0, full.size() - 4), kNdbDamaged, 2, 2,
         static_cast<int64_t>(full.size()) - 4},
        {"ends before the reserved integers", full.substr(0, 4 + 232 + 3), kNdbDamaged, 2, 0,
         4 + 232},
        {"zeroed length with records behind it", zeroedLength, kNdbDamaged, 2, 1, secondRecord},
        {"record longer than the work area",
         NdbFile(defs, {Record({"1", "2"}), Record({std::string(200, 'x'), "y"})}), kNdbDamaged, 2,
         1, secondRecord},
        {"negative length", full.substr(0, firstRecord) + Int32(-5) + "zzzz", kNdbDamaged, 2, 0,
         firstRecord},
    };
    // A fault in the field list leaves no fields and no records, as values could not be matched to
    // names. A fault further on keeps the fields and the records before it. The offset is the
    // start of the damaged item, not the byte where reading stopped, and -1 means no damage.
    for (const auto& c : cases) {
        WriteFileBytes(dir.File("d.ndb"), c.bytes);
        CMyDB db;
        EXPECT_EQ(db.Load(dir.File("d.ndb")), c.rc) << c.what;
        EXPECT_EQ(db.FieldCount(), c.fields) << c.what;
        EXPECT_EQ(db.RecordCount(), c.records) << c.what;
        EXPECT_EQ(db.DamageOffset(), c.at) << c.what;
        // Reading the second column shows that the records kept still line up with their fields.
        if (c.records > 0) {
            EXPECT_STREQ(db.GetValue(1, 0), "2") << c.what;
        }
    }
    CMyDB db;
    EXPECT_EQ(db.Load(dir.File("none.ndb")), 300) << "a new book has no file yet";
}

TEST(CMyDB, FailedSaveLeavesTheOldTableWhole) {
    TempDir dir;
    CMyDB db;
    MakeTable(db, {{u8"名前", 30}});
    AddRecord(db, {u8"一"});
    ASSERT_EQ(db.Save(dir.File("kiv.ndb")), 0);
    const std::string before = ReadFileBytes(dir.File("kiv.ndb"));
    // The extra records take the file from 143 bytes to 693, so even the budget of 200 runs out
    // partway. With the single first record, that budget would have been enough.
    for (int i = 0; i < 50; ++i) AddRecord(db, {u8"二"});
    for (int64_t budget : {int64_t{0}, int64_t{10}, int64_t{200}}) {
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = budget;
        EXPECT_EQ(db.Save(dir.File("kiv.ndb")), 300) << budget;
    }
    {
        ScopedFaultyFileSystem faulty;
        // Here the writing itself may succeed and the last step fails, so the old file must stay
        // in place until the rename.
        faulty.fs.failRename = true;
        EXPECT_EQ(db.Save(dir.File("kiv.ndb")), 300);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("kiv.ndb")), before);
    CMyDB back;
    EXPECT_EQ(back.Load(dir.File("kiv.ndb")), 0);
    EXPECT_EQ(back.RecordCount(), 1);
}

TEST(CMyDB, SaveLeavesAnUnchangedBookAsItIs) {
    // A file system that refuses every write tells whether a save tried to write.
    TempDir dir;
    const std::string path = dir.File("kiv.ndb");
    // Save gives 0 both when it succeeds and when it finds nothing to do. With no write allowed
    // only the second can give 0, so a nonzero result means a write was tried. The file at the
    // path stays as it was, so the probe can be repeated.
    const auto writes = [&](CMyDB& db, const std::string& to) {
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = 0;
        return db.Save(to) != 0;
    };
    CMyDB made;
    MakeTable(made, {{u8"名前", 30}});
    AddRecord(made, {u8"一"});
    AddRecord(made, {u8"二"});
    ASSERT_EQ(made.Save(path), 0);
    EXPECT_FALSE(writes(made, path)) << "saved, then unchanged";
    EXPECT_TRUE(writes(made, dir.File("other.ndb"))) << "another file is always written";

    // What counts is whether the table was touched, not whether its bytes differ: writing a record
    // back unchanged still causes a save. A selection mark alone does not, although the flag is
    // part of the stored record.
    const struct {
        const char* what;
        void (*change)(CMyDB&);
        bool written;
    } cases[] = {
        {"nothing", [](CMyDB&) {}, false},
        {"a filter's selection mark", [](CMyDB& db) { db.SetRecordFlag(0, kRecordSelected, true); },
         false},
        {"a record read and written back unchanged",
         [](CMyDB& db) {
             db.ReadRecord(0);
             db.WriteRecord();
         },
         true},
        {"a new record", [](CMyDB& db) { AddRecord(db, {u8"三"}); }, true},
        {"a deletion", [](CMyDB& db) { db.DeleteRecord(1); }, true},
        {"emptied", [](CMyDB& db) { db.ClearRecords(); }, true},
    };
    for (const auto& c : cases) {
        // Each case loads its own table, so a change made by one case cannot count in the next.
        CMyDB db;
        ASSERT_EQ(db.Load(path), 0);
        c.change(db);
        EXPECT_EQ(writes(db, path), c.written) << c.what;
    }

    // The file changed under the loaded table: it is written again, and then it is in sync.
    CMyDB db;
    ASSERT_EQ(db.Load(path), 0);
    // The other table puts a third record in the file while db still holds the two it loaded. db
    // has no change of its own, so only a check of the file can tell that a write is needed.
    AddRecord(made, {u8"四"});
    ASSERT_EQ(made.Save(path), 0);
    EXPECT_TRUE(writes(db, path));
    ASSERT_EQ(db.Save(path), 0);
    CMyDB back;
    ASSERT_EQ(back.Load(path), 0);
    // The save replaces the whole file with db's two records; the third one is not merged in.
    EXPECT_EQ(back.RecordCount(), 2);
    EXPECT_FALSE(writes(db, path));
}

TEST(CMyDB, RecordsLoadedInPlaceCanBeRewrittenAndSaved) {
    TempDir dir;
    const std::string path = dir.File("kiv.ndb");
    {
        CMyDB db;
        MakeTable(db, {{u8"名前", 30}, {u8"カナ", 30}});
        for (const char8_t* n : {u8"一", u8"二", u8"三"}) AddRecord(db, {n, u8"ｲﾁ"});
        ASSERT_EQ(db.Save(path), 0);
    }
    CMyDB db;
    ASSERT_EQ(db.Load(path), 0);
    ASSERT_EQ(db.RecordCount(), 3);
    EXPECT_EQ(U8(db.GetValue(1, 2)), "ｲﾁ");
    // The record grows from 11 to 25 bytes, more than its old place holds. Only field 0 is set, so
    // field 1 must come through from the buffer that ReadRecord filled.
    db.ReadRecord(0);  // longer: moves out of the loaded block
    db.SetValue(0, SJ(u8"一二三四五六七八"));
    db.WriteRecord();
    // The record shrinks to 7 bytes, and its neighbours in the loaded block must stay untouched.
    // Record 2 is never rewritten, so it shows whether either change spilled over.
    db.ReadRecord(1);  // shorter: stays where it was loaded
    db.SetValue(0, "");
    db.SetValue(1, "");
    db.WriteRecord();
    AddRecord(db, {u8"四", u8"ﾖﾝ"});
    ASSERT_EQ(db.Save(path), 0);
    CMyDB back;
    ASSERT_EQ(back.Load(path), 0);
    ASSERT_EQ(back.RecordCount(), 4);
    const char8_t* want[4][2] = {
        {u8"一二三四五六七八", u8"ｲﾁ"}, {u8"", u8""}, {u8"三", u8"ｲﾁ"}, {u8"四", u8"ﾖﾝ"}};
    for (int r = 0; r < 4; ++r)
        for (int f = 0; f < 2; ++f) EXPECT_EQ(U8(back.GetValue(f, r)), Utf8(want[r][f])) << r;
}

namespace {

// Opens files whose size it misreports by delta bytes, as a file that changes while it is
// read would report it.
class MisreportedSizes : public FaultyFileSystem {
  public:
    int64_t delta = 0;
    std::unique_ptr<IFile> OpenRead(const std::string& path) override {
        // Passes each call on to the real file and changes only the answer of Size, so the bytes
        // read are right and just the expected amount is wrong. It owns the wrapped file.
        class Lying : public IFile {
          public:
            Lying(std::unique_ptr<IFile> f, int64_t d) : f_(std::move(f)), d_(d) {}
            int64_t Read(void* b, size_t n) override { return f_->Read(b, n); }
            bool Write(const void* b, size_t n) override { return f_->Write(b, n); }
            bool Sync() override { return f_->Sync(); }
            bool Close() override { return f_->Close(); }
            bool Seek(int64_t at) override { return f_->Seek(at); }
            int64_t Size() override { return f_->Size() + d_; }

          private:
            std::unique_ptr<IFile> f_;
            int64_t d_;
        };
        auto f = FaultyFileSystem::OpenRead(path);
        // A file that cannot be opened must still give nullptr, since a wrapper around nothing
        // would look like an open file.
        return f ? std::make_unique<Lying>(std::move(f), delta) : nullptr;
    }
};

}  // namespace

// A book of several MiB is read as the parse goes, records running across the pieces read;
// a file that turns out shorter or longer than its size said is read again as it is.
TEST(CMyDB, ALargeBookLoadsWholeAsReadEvenWhenItsSizeWasWrong) {
    TempDir dir;
    const std::vector<std::string> defs = {Def("a", 0, 10), Def("b", 0, 100)};
    std::vector<std::string> records;
    // Second values run from 0 to 96 bytes, within the field's 100, so record lengths vary and
    // records meet the edges of the read pieces at many different points. The whole file comes to
    // about 3.9 million bytes.
    for (int i = 0; i < 60000; ++i)
        records.push_back(
            Record({std::to_string(i), std::string(static_cast<size_t>(i % 97), 'x')}));
    WriteFileBytes(dir.File("big.ndb"), NdbFile(defs, records));
    // With 100 the file ends before the size it gave. With -100 the size leaves out the end mark,
    // the last record of 70 bytes and part of the one before; with -1 it cuts into the end mark
    // only.
    for (const int64_t delta : {0, 100, -100, -1}) {
        MisreportedSizes fs;
        fs.delta = delta;
        IFileSystem* previous = SetFileSystem(&fs);
        CMyDB db;
        const int rc = db.Load(dir.File("big.ndb"));
        // The previous file system goes back before any ASSERT, because a failing ASSERT leaves
        // the test at once and the global pointer would then refer to the destroyed local fs. That
        // is why the result is kept in rc and checked afterwards.
        SetFileSystem(previous);
        ASSERT_EQ(rc, 0) << delta;
        // The exact count also shows that a second reading starts over and does not add to the
        // records of the first.
        ASSERT_EQ(db.RecordCount(), 60000) << delta;
        // Every seventh record is enough: 7 and 97 share no factor, so the sample still meets each
        // value length from 0 to 96.
        for (int i = 0; i < 60000; i += 7) {
            ASSERT_STREQ(db.GetValue(0, i), std::to_string(i).c_str()) << delta;
            ASSERT_EQ(std::strlen(db.GetValue(1, i)), static_cast<size_t>(i % 97)) << delta;
        }
    }
}
