// The entry form's rules without a window: saving a contact with the message of the first
// refused field, the age, the postal-code and mail rules, the web address the web button may
// open, the address texts of the postal lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "AddressBookFields.h"
#include "CMyAddressText.h"
#include "CMyDB.h"
#include "CMyEntry.h"
#include "CMyGlobal.h"
#include "CMyRec.h"
#include "Clock.h"
#include "TestEnv.h"

namespace {

class EntryRulesTest : public ::testing::Test {
  protected:
    // global is a pointer so that it can be made here, once the folder exists and the date is
    // fixed at 2024/06/01. The book starts with its fields and no records.
    void SetUp() override {
        std::filesystem::create_directories(home.dir().File("prog"));
        SetFixedClock(2024, 6, 1);
        global = std::make_unique<CMyGlobal>(home.dir().File("prog/"));
        ASSERT_EQ(SetAddressBookFields(db), 0);
        rec.Bind(&db);
    }
    // The fixed time isn't tied to this object and would otherwise carry over into later tests.
    void TearDown() override { ClearFixedClock(); }
    // Takes the record's number in the table, not a row of the view, and gives the text back as
    // UTF-8.
    std::string Value(int record, const char8_t* field) {
        return U8(db.GetValueByName(SJ(field), record));
    }

    ScopedTestHome home;
    std::unique_ptr<CMyGlobal> global;
    CMyDB db;
    CMyRec rec;
};

// A contact that passes all the checks of SaveRecord. Tests change single values of it, so a
// refusal can be put down to the changed one.
EntryValues Sample() {
    EntryValues v;
    v[BookField::kName] = SJ(u8"山田太郎");
    v[BookField::kKana] = SJ(u8"ﾔﾏﾀﾞﾀﾛｳ");
    v[BookField::kHonorific] = SJ(u8"様");
    v[BookField::kBirthday] = "H1/1/8";
    v[BookField::kPostalCode] = "100-0001";
    v[BookField::kMajor] = SJ(u8"東京");
    return v;
}

TEST_F(EntryRulesTest, NewRecordIsAppendedWithBothDatesAndExistingKeepsRegistration) {
    // -1 asks for a new record; the result then carries the number it was given, 0 in the empty
    // book.
    const CMyEntry::SaveResult r = CMyEntry::SaveRecord(rec, *global, -1, Sample());
    ASSERT_TRUE(r.ok) << U8(r.message);
    EXPECT_EQ(r.record, 0);
    ASSERT_EQ(db.RecordCount(), 1);
    EXPECT_EQ(Value(0, u8"名前"), Utf8(u8"山田太郎"));
    EXPECT_EQ(Value(0, u8"生年月日"), "1989/01/08");  // era form stored as yyyy/mm/dd
    // Sample() sets neither this field nor 印字区分: the values come from saving a new record.
    EXPECT_EQ(Value(0, u8"宛名区分"), "0");
    EXPECT_EQ(Value(0, u8"印字区分"), "1");
    EXPECT_EQ(Value(0, u8"登録日"), "2024/06/01");
    EXPECT_EQ(Value(0, u8"更新日"), "2024/06/01");

    // The same form open over midnight: the update takes the new day, registration stays.
    ASSERT_EQ(db.ReadRecord(0), 0);
    // Written straight to the table, since the form has no such field. The save below must carry
    // the value over, not blank it.
    db.SetValueByName(SJ(u8"小分類２"), "keep");
    db.WriteRecord();
    rec.Refresh();
    SetFixedClock(2024, 6, 2, 0, 5);
    EntryValues changed = Sample();
    // An empty value is stored like any other: it clears the earlier birthday.
    changed[BookField::kBirthday] = "";
    const CMyEntry::SaveResult again = CMyEntry::SaveRecord(rec, *global, 0, changed);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(db.RecordCount(), 1);
    EXPECT_EQ(Value(0, u8"登録日"), "2024/06/01");
    EXPECT_EQ(Value(0, u8"更新日"), "2024/06/02");
    EXPECT_EQ(Value(0, u8"生年月日"), "");
    EXPECT_EQ(Value(0, u8"小分類２"), "keep");  // not a field of the form
}

TEST_F(EntryRulesTest, FirstRefusedFieldStopsTheSaveWithItsMessageAndFocus) {
    // The two categories share one message and so do the two notes, so for these only the focus
    // tells which field was refused.
    const struct {
        BookField field;
        size_t length;
        const char8_t* message;
        CMyEntry::Focus focus;
    } cases[] = {
        {BookField::kName, 31, u8"不正な名前が入力されました。", CMyEntry::Focus::Unchanged},
        {BookField::kKana, 31, u8"不正なカナが入力されました。", CMyEntry::Focus::Unchanged},
        {BookField::kHonorific, 5, u8"不正な敬称が入力されました。", CMyEntry::Focus::Unchanged},
        {BookField::kPostalCode, 11, u8"不正な郵便番号が入力されました。",
         CMyEntry::Focus::Unchanged},
        {BookField::kPrefecture, 16, u8"不正な都道府県が入力されました。",
         CMyEntry::Focus::Unchanged},
        {BookField::kAddress2, 81, u8"不正な住所が入力されました。", CMyEntry::Focus::Unchanged},
        {BookField::kFax, 16, u8"不正なＦＡＸ番号が入力されました。", CMyEntry::Focus::Unchanged},
        {BookField::kWeb, 101, u8"不正なＨＰアドレスが入力されました。",
         CMyEntry::Focus::Unchanged},
        {BookField::kMajor, 31, u8"不正な分類が入力されました。", CMyEntry::Focus::Div1},
        {BookField::kMinor, 31, u8"不正な分類が入力されました。", CMyEntry::Focus::Div2},
        {BookField::kNote1, 101, u8"不正な備考が入力されました。", CMyEntry::Focus::Bikou1},
        {BookField::kNote2, 101, u8"不正な備考が入力されました。", CMyEntry::Focus::Bikou2},
    };
    for (const auto& c : cases) {
        EntryValues v = Sample();
        // The character takes one byte, so the length in the table is also the length in bytes.
        v[c.field] = std::string(c.length, '1');
        v[BookField::kNote2] = std::string(c.field == BookField::kNote2 ? c.length : 0, '1');
        const CMyEntry::SaveResult r = CMyEntry::SaveRecord(rec, *global, -1, v);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(U8(r.message), Utf8(c.message));
        EXPECT_EQ(r.focus, c.focus) << Utf8(c.message);
        // Holds after each case, since a refused save writes nothing at all.
        EXPECT_EQ(db.RecordCount(), 0);
    }
    // Two bad fields: the earlier one in the form's order is reported.
    EntryValues both = Sample();
    // The note is set first here but the phone number is the one reported: what counts is the
    // form's order, not the order in which the values were set.
    both[BookField::kNote1] = std::string(101, 'x');
    both[BookField::kPhone] = std::string(16, '0');
    EXPECT_EQ(U8(CMyEntry::SaveRecord(rec, *global, -1, both).message),
              Utf8(u8"不正な電話番号が入力されました。"));
}

TEST_F(EntryRulesTest, AgeInCompletedYearsAndNoneForFutureOrBadDates) {
    // Today is 2024/06/01. A birthday on 6/1 has been reached and gives 35; one on 6/2 is a day
    // away and gives 34. Someone born today is 0, and a date still to come gives no age, like a
    // month 13 or digits without slashes.
    const struct {
        const char* birthday;
        const char* age;
    } cases[] = {
        {"1989/01/08", "35"}, {"1989/6/1", "35"}, {"1989/6/2", "34"}, {"H1/1/8", "35"},
        {"2024/06/01", "0"},  {"2024/06/02", ""}, {"1989/13/1", ""},  {"", ""},
        {"19890108", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CMyEntry::AgeText(*global, c.birthday), c.age) << c.birthday;
    }
    SetFixedClock(2025, 1, 8, 0, 1);  // taken at each call, not once
    EXPECT_EQ(CMyEntry::AgeText(*global, "1989/01/08"), "36");
}

TEST(EntryRules, PostalCodeGetsItsDashWhenLeft) {
    // A text of 4 to 7 bytes without a dash gets one after its third byte; shorter and longer ones
    // stay as they are. In １2345 the full-width １ takes two bytes, so the dash follows the 2. In
    // 12３45 the third byte is the first half of ３, so no dash goes in.
    const struct {
        std::string in, out;
    } cases[] = {
        {"1234567", "123-4567"},
        {"12345", "123-45"},
        {"1234", "123-4"},
        {"123", "123"},
        {"123-4567", "123-4567"},
        {"12345678", "12345678"},
        {"123-45", "123-45"},
        // a double-byte character across the third byte is never split
        {SJ(u8"１2345"), SJ(u8"１2-345")},
        {SJ(u8"12３45"), SJ(u8"12３45")},
    };
    for (const auto& c : cases) EXPECT_EQ(CMyEntry::PostalCodeOnLeave(c.in), c.out) << U8(c.in);
}

TEST(EntryRules, MailAddressNeedsAnAtSignBetweenOtherCharacters) {
    EXPECT_TRUE(CMyEntry::IsMailAddress("taro@example.jp"));
    EXPECT_TRUE(CMyEntry::IsMailAddress("a@b@"));  // the first at sign decides
    EXPECT_FALSE(CMyEntry::IsMailAddress("taro.example.jp"));
    EXPECT_FALSE(CMyEntry::IsMailAddress("@example.jp"));
    EXPECT_FALSE(CMyEntry::IsMailAddress("taro@"));
    // ァ is 0x83 0x40: its trail byte is no at sign
    EXPECT_FALSE(CMyEntry::IsMailAddress(SJ(u8"ァァ")));
}

TEST(EntryRules, WebButtonOpensOnlyWebAddresses) {
    const struct {
        const char* text;
        const char* url;
    } cases[] = {
        {"http://www.example.jp/", "http://www.example.jp/"},
        {"HTTPS://example.jp/a?b=c", "HTTPS://example.jp/a?b=c"},
        {"www.example.jp", "http://www.example.jp"},
        {"www.example.jp:8080/x", "http://www.example.jp:8080/x"},
        {"http://localhost:631/", "http://localhost:631/"},
        {"file:///etc/passwd", ""},
        {"/usr/bin/xterm", ""},
        {"xterm", ""},
        {"~/notes.txt", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.jp", ""},
        {"mailto:a@example.jp", ""},
        {"http://", ""},
        {"www.example.jp; rm -rf ~", ""},
        {"-x.example.jp", ""},
        {"http://user@evil.example/", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CMyEntry::WebAddress(c.text), c.url) << c.text;
}

TEST(EntryRules, FortySevenPrefecturesInCodeOrder) {
    // The index is the prefecture code less one: 東京都 has code 13 and stands at 12.
    const auto& p = CMyEntry::Prefectures();
    ASSERT_EQ(p.size(), 47u);
    EXPECT_EQ(U8(p[0]), Utf8(u8"北海道"));
    EXPECT_EQ(U8(p[12]), Utf8(u8"東京都"));
    EXPECT_EQ(U8(p[25]), Utf8(u8"京都府"));
    EXPECT_EQ(U8(p[26]), Utf8(u8"大阪府"));
    EXPECT_EQ(U8(p[46]), Utf8(u8"沖縄県"));
}

TEST(AddressText, NumberPartOf) {
    // The number part runs from its first digit to the end of the address, with words such as 丁目
    // or 号室 kept. Kanji numerals can begin it too, as in 三丁目２, but the 千 of 千代田 isn't taken for
    // one: 千代田１－２ gives １－２. An address without a number gives an empty text.
    const struct {
        const char8_t* address;
        const char8_t* number;
    } cases[] = {
        {u8"千代田１－２", u8"１－２"},
        {u8"霞が関三丁目２", u8"三丁目２"},
        {u8"本町2-5", u8"2-5"},
        {u8"丸の内", u8""},
        {u8"西新宿２丁目８番１号", u8"２丁目８番１号"},
        {u8"一番町１０", u8"１０"},  // 番 without 地, then 町 empties the kanji numeral
        {u8"大手町１２３号室", u8"１２３号室"},
        {u8"本郷１ー２", u8"１ー２"},
        {u8"梅田　１", u8"１"},
        {u8"２区新町", u8"２区新町"},  // only the first digit is left
        {u8"三番地", u8"三番地"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U8(CMyAddressText::NumberPartOf(SJ(c.address))), Utf8(c.number))
            << Utf8(c.address);
    }
}

TEST(AddressText, SameAddressReadsSmallKeAndSmallTsuAsTheirFullForms) {
    EXPECT_EQ(CMyAddressText::SameAddress(SJ(u8"霞ヶ関"), SJ(u8"霞ケ関")), 0);
    EXPECT_EQ(CMyAddressText::SameAddress(SJ(u8"ハッピー"), SJ(u8"ハツピー")), 0);
    // Only the small and full katakana are treated alike. The hiragana が stays different, and so
    // do full-width and half-width digits.
    EXPECT_NE(CMyAddressText::SameAddress(SJ(u8"霞が関"), SJ(u8"霞ケ関")), 0);
    EXPECT_NE(CMyAddressText::SameAddress(SJ(u8"１"), "1"), 0);
    // The result is read by its sign, as with strcmp: a text that is the beginning of the other
    // comes first.
    EXPECT_LT(CMyAddressText::SameAddress("ab", "abc"), 0);
    EXPECT_GT(CMyAddressText::SameAddress("b", "a"), 0);
}

TEST(AddressText, LookupPlan) {
    using Plan = CMyAddressText::LookupPlan;
    const struct {
        const char8_t* address;  // as the postal files give it
        const char8_t* line1;
        const char8_t* line2;
        Plan::Action action;
        const char8_t* newLine1;
        const char8_t* prefecture;
    } cases[] = {
        // empty line 1: the town, brackets included, without a question
        {u8"東京都 千代田区千代田", u8"", u8"", Plan::SetLine1, u8"千代田区千代田", u8"東京都"},
        {u8"北海道 札幌市中央区大通西（１～１９丁目）", u8"", u8"", Plan::SetLine1,
         u8"札幌市中央区大通西（１～１９丁目）", u8"北海道"},
        // line 1 already begins with the town (ヶ/ケ and ッ/ツ alike): the browser
        {u8"東京都 千代田区霞が関", u8"千代田区霞が関１－１", u8"", Plan::OpenBrowser, u8"",
         u8"東京都"},
        {u8"茨城県 龍ケ崎市", u8"龍ヶ崎市３", u8"", Plan::OpenBrowser, u8"", u8"茨城県"},
        {u8"北海道 札幌市中央区大通西（１～１９丁目）", u8"札幌市中央区大通西５", u8"",
         Plan::OpenBrowser, u8"", u8"北海道"},
        // otherwise the town and the old number, asked
        {u8"東京都 千代田区千代田", u8"港区芝公園４－２", u8"", Plan::AskLine1,
         u8"千代田区千代田４－２", u8"東京都"},
        {u8"北海道 札幌市中央区大通西（１～１９丁目）", u8"中央区５", u8"", Plan::AskLine1,
         u8"札幌市中央区大通西５", u8"北海道"},
        {u8"長野県 軽井沢町（大字追分）", u8"旧軽井沢７", u8"", Plan::AskLine1,
         u8"軽井沢町（大字追分）７", u8"長野県"},
        // no space within the first 14 bytes: all of it is the town
        {u8"町名だけの住所の文字列です", u8"", u8"", Plan::SetLine1, u8"町名だけの住所の文字列です",
         u8""},
    };
    for (const auto& c : cases) {
        const Plan p = CMyAddressText::PlanLookup(SJ(c.address), SJ(c.line1), SJ(c.line2));
        EXPECT_EQ(p.action, c.action) << Utf8(c.address) << " / " << Utf8(c.line1);
        // For OpenBrowser the new line is expected to be empty, while the prefecture is given with
        // that action as well.
        EXPECT_EQ(U8(p.line1), Utf8(c.newLine1)) << Utf8(c.address);
        EXPECT_EQ(U8(p.prefecture), Utf8(c.prefecture)) << Utf8(c.address);
    }
}

// The table file read by hand from its documented layout, not by CMyDB: the field names in
// order and each record's values.
struct RawBook {
    // The values of a record stand in the same order as these names, so one index serves both.
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> records;
};

// Reads four bytes with the lowest first; the caller must make sure they are there. The step
// through unsigned char matters where char is signed: a byte F0 would otherwise widen to FFFFFFF0
// and spoil the higher bytes.
int32_t Le32(const std::string& b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
                                static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

// The file begins with the field count, followed by 116 bytes for each field and 8 bytes that are
// skipped here. With 24 fields the records therefore start at 12 + 116 * 24 = 2796. Each record is
// a 4-byte length and that many bytes.
RawBook ReadRaw(const std::string& path) {
    const std::string b = ReadFileBytes(path);
    RawBook raw;
    const int32_t n = Le32(b, 0);
    // A field's name stands at the start of its 116 bytes and ends at the first zero byte, where
    // c_str() stops the copy.
    for (int32_t i = 0; i < n; ++i) raw.fields.emplace_back(b.c_str() + 4 + 116 * i);
    size_t at = 12 + 116 * static_cast<size_t>(n);
    // A length of 0 marks the end of the records. The step of 4 + len passes over the length
    // itself and the record's bytes.
    for (int32_t len; (len = Le32(b, at)) != 0; at += 4 + static_cast<size_t>(len)) {
        const std::string rec = b.substr(at + 4, static_cast<size_t>(len));
        std::vector<std::string> values;
        for (int32_t f = 0; f < n; ++f) {
            // After one leading byte, a record holds a 2-byte offset for each field, low byte
            // first. Field 2 has its offset in bytes 5 and 6. The offsets count from the start of
            // the record, and each value ends at a zero byte.
            const size_t off = static_cast<unsigned char>(rec[1 + 2 * f]) |
                               static_cast<size_t>(static_cast<unsigned char>(rec[2 + 2 * f])) << 8;
            values.emplace_back(rec.c_str() + off);
        }
        raw.records.push_back(values);
    }
    return raw;
}

// A book that never used 連名 keeps the 24 fields through changes elsewhere; the first 連名
// typed adds the nine fields after 登録日, every earlier record empty in them, and the saved
// book reads back by the file layout alone.
TEST_F(EntryRulesTest, JointNamesAddTheirFieldsOnlyWhenFirstTyped) {
    const std::string path = home.dir().File("kiv.ndb");
    ASSERT_TRUE(CMyEntry::SaveRecord(rec, *global, -1, Sample()).ok);
    ASSERT_EQ(db.Save(path), 0);
    const std::string before = ReadFileBytes(path);

    // A second table read from the file, so the rest of the test works on what was saved and not
    // on what db still holds in memory.
    CMyDB reopened;
    ASSERT_EQ(reopened.Load(path), 0);
    CMyRec view;
    view.Bind(&reopened);
    EntryValues changed = Sample();
    changed[BookField::kNote1] = SJ(u8"年賀状");
    ASSERT_TRUE(CMyEntry::SaveRecord(view, *global, 0, changed).ok);
    ASSERT_EQ(reopened.Save(path), 0);
    EXPECT_EQ(ReadRaw(path).fields.size(), 24u);
    // Compares the field count and the 24 field descriptions byte for byte, 2788 bytes in all.
    // What follows is left out, because the note has changed the record.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 4 + 116 * 24), before.substr(0, 4 + 116 * 24));

    EntryValues family = Sample();
    family[BookField::kName] = SJ(u8"山田　一郎");
    family[JointField(0)] = SJ(u8"花子");
    family[JointHonorificField(0)] = SJ(u8"様");
    family[JointField(1)] = SJ(u8"健太");
    family[JointHonorificField(1)] = SJ(u8"くん");
    family[BookField::kSenderName] = SJ(u8"山田　太郎");
    const CMyEntry::SaveResult r = CMyEntry::SaveRecord(view, *global, -1, family);
    ASSERT_TRUE(r.ok) << U8(r.message);
    ASSERT_EQ(reopened.Save(path), 0);

    const RawBook raw = ReadRaw(path);
    // The 24 earlier fields and the nine added ones.
    ASSERT_EQ(raw.fields.size(), 33u);
    EXPECT_EQ(U8(raw.fields[23]), Utf8(u8"登録日"));
    const char8_t* added[] = {u8"連名１",     u8"連名２",     u8"連名３",
                              u8"連名４",     u8"連名１敬称", u8"連名２敬称",
                              u8"連名３敬称", u8"連名４敬称", u8"差出人名"};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(U8(raw.fields[24 + i]), Utf8(added[i]));
    ASSERT_EQ(raw.records.size(), 2u);
    EXPECT_EQ(U8(raw.records[0][19]), Utf8(u8"年賀状"));  // the older record keeps its values
    // The older record has to be given places for the new fields too, or these indexes would point
    // at something else in its bytes.
    for (size_t i = 24; i < 33; ++i) EXPECT_EQ(raw.records[0][i], "");
    EXPECT_EQ(U8(raw.records[1][24]), Utf8(u8"花子"));
    // The four names come before the four forms of address, so 24 is 連名１, 29 is 連名２敬称 and 32 is
    // 差出人名.
    EXPECT_EQ(U8(raw.records[1][29]), Utf8(u8"くん"));
    EXPECT_EQ(U8(raw.records[1][32]), Utf8(u8"山田　太郎"));

    // The extraction reads the new field like any other.
    CMyDB again;
    ASSERT_EQ(again.Load(path), 0);
    CMyRec hits;
    hits.Bind(&again);
    ASSERT_GE(hits.SetFilter(SJ(u8"連名１='花子'")), 0);
    ASSERT_EQ(hits.Count(), 1);
    // GetValueByName wants a record number, and the match is row 0 of the filtered view, so
    // RecordAt has to translate it.
    EXPECT_EQ(U8(again.GetValueByName(SJ(u8"名前"), hits.RecordAt(0))), Utf8(u8"山田　一郎"));
}

// A 連名 over its 30 bytes is refused like the other fields, and nothing is written.
TEST_F(EntryRulesTest, JointNameOverItsSizeIsRefused) {
    EntryValues v = Sample();
    v[JointField(2)] = std::string(31, 'a');
    const CMyEntry::SaveResult r = CMyEntry::SaveRecord(rec, *global, -1, v);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(U8(r.message), Utf8(u8"不正な連名が入力されました。"));
    EXPECT_EQ(db.RecordCount(), 0);
    // A refused 連名 must not leave the nine extra fields behind, so the book still has its 24.
    EXPECT_EQ(db.FieldCount(), 24);
}

}  // namespace
