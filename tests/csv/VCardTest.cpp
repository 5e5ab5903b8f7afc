// vCard files in the shapes phones and address books write them: where every property lands,
// the readings in half-width kana, what is listed instead of dropped, and the export read back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "CMyGaiji.h"
#include "CMyRec.h"
#include "CMyVCardImport.h"
#include "CMyVCardReader.h"
#include "CMyVCardWriter.h"
#include "CsvTestHost.h"
#include "Messages.h"
#include "ShownImport.h"
#include "TestEnv.h"

namespace {

// Opened in binary so that line ends and non-UTF-8 bytes reach the reader as they are in the file.
// A name that cannot be opened gives an empty string, which shows up as a wrong card count in the
// tests.
std::string Fixture(const char* name) {
    std::ifstream in(std::string(NORVELA_VCARD_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One card of one fixture file: cards is how many the whole file must yield, card which of them is
// compared.
struct CardCase {
    const char* file;
    int cards;
    int card;  // from 0
    // Lists the fields that must be filled. A field left out here is expected to be empty, not
    // ignored.
    std::map<std::u8string, std::u8string> fields;
};

// GoogleTest finds this by argument lookup and prints, for example, "v4.0.vcf#0" for a failed case
// instead of a dump of the struct's bytes.
void PrintTo(const CardCase& c, std::ostream* os) {
    *os << c.file << "#" << c.card;
}

class VCardFields : public ::testing::TestWithParam<CardCase> {};

TEST_P(VCardFields, EveryPropertyLandsInItsField) {
    const CardCase& c = GetParam();
    CMyVCardReader reader;
    // Asserted first, because the row index below is valid only if the file gave the expected
    // number of cards.
    ASSERT_EQ(reader.Read(Fixture(c.file)), c.cards);
    const CMyImportRows& rows = reader.Rows();
    // The loop runs over the fields the reader knows, not over those of the case, so a value that
    // lands in the wrong field fails twice: once where it is missing and once where it is extra.
    for (const std::string& field : CMyVCardReader::Fields()) {
        // The reader's field names are Shift-JIS and the keys of the case UTF-8, so the name is
        // converted before the lookup.
        const auto it =
            c.fields.find(std::u8string(reinterpret_cast<const char8_t*>(ToUtf8(field).c_str())));
        const std::string expected =
            it == c.fields.end() ? std::string() : Utf8(it->second.c_str());
        EXPECT_EQ(U8(rows.CellText(c.card, rows.ColumnOf(field))), expected) << U8(field);
    }
}

// Birthdays appear here as the card has them, 1989-01-08, 19700203 or --0302, because the reader
// passes them on unchanged. Bringing them into the book's form is left to the import. Telephone
// numbers likewise keep or lack their hyphens.
INSTANTIATE_TEST_SUITE_P(
    Phones, VCardFields,
    ::testing::Values(
        CardCase{"iphone-3.0.vcf",
                 2,
                 0,
                 {{u8"名前", u8"山田 太郎"},
                  {u8"カナ", u8"ﾔﾏﾀﾞ ﾀﾛｳ"},
                  {u8"郵便番号", u8"100-0001"},
                  {u8"都道府県", u8"東京都"},
                  {u8"住所１", u8"千代田区千代田1-1"},
                  {u8"携帯番号", u8"090-1234-5678"},
                  {u8"電話番号", u8"03-1111-2222"},
                  {u8"メール", u8"taro@example.jp"},
                  {u8"生年月日", u8"1989-01-08"},
                  {u8"備考１", u8"山田商事株式会社　営業部"},
                  {u8"備考２",
                   u8"一行目 二行目, "
                   u8"続き。とても長い備考の行は七十五バイトで折り返されて次の行に続きます"}}},
        CardCase{"android-3.0.vcf",
                 1,
                 0,
                 {{u8"名前", u8"鈴木 一郎"},
                  {u8"カナ", u8"ｽｽﾞｷ ｲﾁﾛｳ"},
                  {u8"郵便番号", u8"530-0001"},
                  {u8"都道府県", u8"大阪府"},
                  {u8"住所１", u8"大阪市北区梅田1-2-3"},
                  {u8"携帯番号", u8"090-2222-3333"},
                  {u8"電話番号", u8"06-1234-5678"},
                  {u8"ＦＡＸ", u8"06-1234-5679"},
                  {u8"メール", u8"ichiro@example.com"},
                  {u8"ＨＰ", u8"https://example.com/ichiro"},
                  {u8"生年月日", u8"19700203"}}},
        CardCase{"android-2.1.vcf",
                 1,
                 0,
                 {{u8"名前", u8"佐藤 次郎"},
                  {u8"カナ", u8"ｻﾄｳ ｼﾞﾛｳ"},
                  {u8"郵便番号", u8"105-0011"},
                  {u8"都道府県", u8"東京都"},
                  {u8"住所１", u8"港区芝公園4-2-8"},
                  {u8"携帯番号", u8"09044445555"},
                  {u8"電話番号", u8"0312345678"},
                  {u8"メール", u8"jiro@example.org"}}},
        // 表 and 能 end in the byte of a backslash: no escape, the name and note stay whole.
        CardCase{"feature-2.1.vcf",
                 1,
                 0,
                 {{u8"名前", u8"表　能子"},
                  {u8"カナ", u8"ﾋｮｳ ﾖｼｺ"},
                  {u8"郵便番号", u8"150-0001"},
                  {u8"都道府県", u8"東京都"},
                  {u8"住所１", u8"渋谷区表参道3-5"},
                  {u8"携帯番号", u8"090-6666-7777"},
                  {u8"備考２", u8"能登の友人;同窓会"}}},
        CardCase{"v4.0.vcf",
                 1,
                 0,
                 {{u8"名前", u8"高橋 三郎"},
                  {u8"カナ", u8"ﾀｶﾊｼ ｻﾌﾞﾛｳ"},
                  {u8"郵便番号", u8"460-0008"},
                  {u8"都道府県", u8"愛知県"},
                  {u8"住所１", u8"名古屋市中区栄3-1"},
                  {u8"携帯番号", u8"090-8888-9999"},
                  {u8"メール", u8"saburo@example.net"},
                  {u8"生年月日", u8"--0302"}}}),
    [](const auto& info) {
        // Test names may hold letters, digits and underscores, so iphone-3.0.vcf becomes
        // iphone_3_0_vcf. The name comes from the file alone: a second case on the same file would
        // need the card number added to stay unique.
        std::string name = info.param.file;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The importer keeps working on host and book, so both are declared before it. The constructor
// body runs after all members exist, which lets it set the importer's hook.
class VCardImport : public ::testing::Test {
  protected:
    VCardImport() : host(dir) {
        SetAddressBookFields(book);
        importer.Rows().setAddressBookFields = SetAddressBookFields;
    }
    // Writes the fixture to in.vcf but passes the path without an extension, so each import
    // through here also depends on .vcf being added. Answers must be queued before the call, since
    // the questions come up during it.
    int Import(const char* fixture) {
        WriteFileBytes(dir.File("in.vcf"), Fixture(fixture));
        std::string path = dir.File("in");
        return importer.Run(path);
    }
    TempDir dir;
    CsvTestHost host;
    CMyDB book;
    ShownVCardImport importer{host, book};
    ScopedMessageRecorder messages;
};

// 𠮷 has no Shift-JIS form and a second mobile number has no field: both are listed before
// anything comes in, and stored only as the user agrees.
TEST_F(VCardImport, WhatFindsNoPlaceIsListedBeforeTheImport) {
    // No answer is queued, so the question takes its default and the import stops there with the
    // book still empty.
    EXPECT_EQ(Import("iphone-3.0.vcf"), CMyCsvImport::kDeclined);  // default No
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"次の値は住所録に入る場所がないため取り込まれません。\n"
                   u8"2件目 [TEL] 080-0000-2222\n\nそれ以外を取り込みますか？"));
    EXPECT_EQ(book.RecordCount(), 0);

    messages.recorder.Clear();
    // One Yes for each of the three questions this file raises. The box at index 2, checked below,
    // is the one about the character.
    for (MsgResult a : {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes})
        messages.recorder.Answer(a);
    ASSERT_EQ(Import("iphone-3.0.vcf"), CMyCsvImport::kImported)
        << messages.recorder.LastTextUtf8();
    // The recorder keeps box texts in Shift-JIS, so the expected text is converted too. The card
    // number in it counts from 1: 2件目 is the card stored as record 1.
    EXPECT_EQ(
        messages.recorder.boxes[2].text,
        SJ(u8"Shift-JISで保存できない文字があります。\n2件目 [名前] U+20BB7\n\n"
           u8"〓に置き換えて取り込みますか？\n（いいえ：これらの文字を含む行を取り込みません）"));
    ASSERT_EQ(book.RecordCount(), 2);
    // Just the one character is replaced. The rest of the name and the reading, which has no such
    // character, stay complete.
    EXPECT_EQ(ValueU8(book, u8"名前", 1), Utf8(u8"〓田 花子"));
    EXPECT_EQ(ValueU8(book, u8"カナ", 1), Utf8(u8"ﾖｼﾀﾞ ﾊﾅｺ"));
    // The card says 1989-01-08; the import stores it with slashes.
    EXPECT_EQ(ValueU8(book, u8"生年月日", 0), "1989/01/08");
    // 様 is not taken from the card: the reader's expected values for this same card have no 敬称, so
    // the import fills it in.
    EXPECT_EQ(ValueU8(book, u8"敬称", 0), Utf8(u8"様"));
}

// A 4.0 birthday without a year is no date the book can hold: asked about like a CSV's.
TEST_F(VCardImport, BirthdayWithoutYearIsAskedAbout) {
    // With a single answer queued, the question about the date falls to its default. The import
    // then ends with kInvalidRow and stores nothing.
    messages.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(Import("v4.0.vcf"), CMyCsvImport::kInvalidRow);
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"日付として読めない値があります。\n1件目：[生年月日] --0302\n"
                   u8"\nこれらの日付を空にして取り込みますか？"));
    EXPECT_EQ(book.RecordCount(), 0);
}

TEST_F(VCardImport, NoCardAndMissingFile) {
    // The file exists and has the same BEGIN and END syntax, but no VCARD in it. That gives
    // kNotLoaded with a message about missing data, distinct from kNoFile for a path that leads
    // nowhere.
    WriteFileBytes(dir.File("empty.vcf"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    std::string path = dir.File("empty.vcf");
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kNotLoaded);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"データがありません。"));
    path = dir.File("none.vcf");
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kNoFile);
}

// Exported cards come back field for field (the independent read-back by Python's vobject is
// in vcard_cli_test.py).
TEST_F(VCardImport, ExportedCardsImportFieldForField) {
    // These names and each row of values below run in parallel by index, so a field added here
    // needs a value at the same place in both rows.
    const char8_t* fields[] = {u8"名前",   u8"カナ",     u8"郵便番号", u8"都道府県", u8"住所１",
                               u8"住所２", u8"電話番号", u8"携帯番号", u8"ＦＡＸ",   u8"メール",
                               u8"ＨＰ",   u8"生年月日", u8"備考１",   u8"備考２"};
    // The first row fills every field and puts a semicolon, a comma and a backslash where the card
    // format needs escapes. The second has a name without a space, empty fields between filled
    // ones, and a note long enough to be folded.
    const std::vector<std::vector<const char8_t*>> values = {
        {u8"山田 太郎", u8"ﾔﾏﾀﾞ ﾀﾛｳ", u8"100-0001", u8"東京都", u8"千代田区千代田1-1",
         u8"表ビル 3F", u8"03-1111-2222", u8"090-1234-5678", u8"03-1111-2223", u8"t@example.jp",
         u8"https://example.jp/", u8"1989/01/08", u8"山田商事;営業部", u8"a,b\\c"},
        {u8"鈴木花子", u8"ｽｽﾞｷﾊﾅｺ", u8"", u8"", u8"", u8"", u8"", u8"", u8"", u8"", u8"", u8"",
         u8"", u8"とても長い備考で七十五バイトを超える行は折り返されて書き出される"}};
    CMyDB source;
    SetAddressBookFields(source);
    for (const auto& row : values) {
        source.NewRecord();
        for (size_t f = 0; f < std::size(fields); ++f)
            ASSERT_EQ(source.SetValueByName(SJ(fields[f]), SJ(row[f])), 0);
        ASSERT_EQ(source.WriteRecord(), 0);
    }
    CMyRec rows;
    rows.Bind(&source);
    ASSERT_EQ(rows.SetFilter(""), 0);
    CMyVCardWriter writer(host);
    std::string out = dir.File("out");
    // The path goes in without an extension and is rewritten by the call, which the check on
    // out.vcf below relies on.
    ASSERT_EQ(writer.Run(out, rows, AskThroughMessages), CMyVCardWriter::kExported);
    EXPECT_EQ(ToUtf8(writer.Message().text), Utf8(u8"正常にエクスポートされました。"))
        << "left for the caller, which shows it";
    EXPECT_EQ(messages.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"データを出力します。よろしいですか？")});
    EXPECT_EQ(out, dir.File("out.vcf"));
    EXPECT_EQ(writer.WrittenCount(), 2);
    const std::string text = ReadFileBytes(out);
    // The reading is split at its space into family and given name and written in full-width kana,
    // while the book holds it in half width.
    EXPECT_NE(text.find("X-PHONETIC-LAST-NAME:ヤマダ\r\nX-PHONETIC-FIRST-NAME:タロウ\r\n"
                        "SORT-STRING:ヤマダ タロウ\r\n"),
              std::string::npos);
    // Measures each line in bytes between two line breaks. With breaks at 40 and 117 the line
    // starts at 42 and is 117 - 42 = 75 long, which just passes. Bytes matter because a kana takes
    // three of them in UTF-8.
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) {
        const size_t start = text.rfind("\r\n", at - 1);
        EXPECT_LE(at - (start == std::string::npos ? 0 : start + 2), 75u);
    }

    std::string in = out;
    // No answers are queued, so a value without a place or a character that cannot be stored would
    // stop at its question and fail here.
    ASSERT_EQ(importer.Run(in), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(book.RecordCount(), 2);
    // Empty fields are compared as well, so the second card also shows that nothing moves into a
    // field that was blank in the source.
    for (int r = 0; r < 2; ++r)
        for (size_t f = 0; f < std::size(fields); ++f)
            EXPECT_EQ(ValueU8(book, fields[f], r), Utf8(values[static_cast<size_t>(r)][f]))
                << Utf8(fields[f]);
}

}  // namespace

// A name's 外字 leaves as the character the table maps it to; one the table lacks as 〓.
TEST_F(VCardImport, ExportWritesTheCharactersOfUserDefinedCodes) {
    // The table is shared by the whole program. Loading it from a path in the scratch folder,
    // where no file exists yet, succeeds and leaves it empty, so the first character registered
    // gets F040.
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    CMyDB source;
    SetAddressBookFields(source);
    source.NewRecord();
    // F040 is registered and F041 is not, so one name covers both the mapped character and the
    // fallback.
    ASSERT_EQ(source.SetValueByName(SJ(u8"名前"), "\xF0\x40" + SJ(u8"田 一郎") + "\xF0\x41"), 0);
    ASSERT_EQ(source.WriteRecord(), 0);
    CMyRec rows;
    rows.Bind(&source);
    ASSERT_EQ(rows.SetFilter(""), 0);
    CMyVCardWriter writer(host);
    std::string out = dir.File("out");
    const auto result = writer.Run(out, rows, AskThroughMessages);
    // Cleared before the result is asserted, because a failed assertion leaves the test at once
    // and would hand the filled table to the tests after it.
    Gaiji().Clear();
    ASSERT_EQ(result, CMyVCardWriter::kExported);
    EXPECT_NE(ReadFileBytes(out).find(Utf8(u8"𠮷田 一郎〓")), std::string::npos);
}

// The vCard import offers the same third answer: 𠮷 becomes F040 and the cards are read again.
TEST_F(VCardImport, UnmappableCharactersCanBeRegisteredAsGaiji) {
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    // The same three answers as in the import that stored 〓. With a table loaded, the Yes to the
    // character question registers 𠮷 instead of replacing it.
    for (MsgResult a : {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes})
        messages.recorder.Answer(a);
    const int result = Import("iphone-3.0.vcf");
    // The code has to be read before Clear empties the table, and it is compared afterwards.
    const unsigned code = Gaiji().CodeOf(0x20BB7);
    Gaiji().Clear();
    ASSERT_EQ(result, CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    EXPECT_EQ(code, 0xF040u);
    // No question after the reading again: the last box says the import is done.
    EXPECT_EQ(messages.recorder.boxes.size(), 4u) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(book.RecordCount(), 2);
    // Compared as raw bytes, since F040 means 𠮷 only through the table, which has been cleared by
    // now.
    EXPECT_EQ(std::string(book.GetValueByName(SJ(u8"名前"), 1)), "\xF0\x40" + SJ(u8"田 花子"));
}
