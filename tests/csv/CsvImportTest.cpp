#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "AddressBookFields.h"
#include "CMyCSV.h"
#include "CMyCsvExport.h"
#include "CMyCsvImport.h"
#include "CMyCsvMapping.h"
#include "CMyCsvText.h"
#include "CMyGaiji.h"
#include "CMyRec.h"
#include "CsvTestHost.h"
#include "FileSystem.h"
#include "Messages.h"
#include "ShownImport.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

class CsvImport : public ::testing::Test {
  protected:
    CsvImport() : host(dir) {
        SetAddressBookFields(book);
        importer.setAddressBookFields = SetAddressBookFields;
        importer.categoriesChanged = [this] { ++categoriesCalls; };
        importer.listChanged = [this] { ++listCalls; };
    }

    // Writes the UTF-8 content as Shift-JIS to in.csv and imports it.
    int Import(const char8_t* content) {
        WriteFileBytes(dir.File("in.csv"), SJ(content));
        std::string path = dir.File("in.csv");
        return importer.Run(path);
    }
    std::string ListFile(const char* name) { return U8(ReadFileBytes(U8(host.UserFile(name)))); }
    bool ListExists(const char* name) { return std::filesystem::exists(U8(host.UserFile(name))); }

    TempDir dir;
    CsvTestHost host;
    CMyDB book;
    ShownCsvImport importer{host, book};
    ScopedMessageRecorder messages;
    int categoriesCalls = 0;
    int listCalls = 0;
};

TEST_F(CsvImport, AddsRowsWithDefaultsAndExtendsCategoryLists) {
    WriteFileBytes(U8(host.UserFile("kiv_ms01.nms")), SJ(u8"東京\r\n"));
    ASSERT_EQ(Import(u8"名前,大分類,小分類,生年月日\r\n"
                     u8"山田太郎,東京,友人,H1/1/8\r\n"
                     u8"鈴木花子,大阪,友人,1970/12/3\r\n"),
              CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 2);
    EXPECT_EQ(ValueU8(book, u8"名前", 0), Utf8(u8"山田太郎"));
    EXPECT_EQ(ValueU8(book, u8"宛名区分", 0), "0");
    EXPECT_EQ(ValueU8(book, u8"印字区分", 0), "1");
    // An era birthday is stored in Western form.
    EXPECT_EQ(ValueU8(book, u8"生年月日", 0), "1989/01/08");
    EXPECT_EQ(ValueU8(book, u8"生年月日", 1), "1970/12/03");
    // A value already listed is not added twice; new ones follow in file order.
    EXPECT_EQ(ListFile("kiv_ms01.nms"), Utf8(u8"東京\r\n大阪\r\n"));
    EXPECT_EQ(ListFile("kiv_ms02.nms"), Utf8(u8"友人\r\n"));
    EXPECT_EQ(categoriesCalls, 1);
    EXPECT_EQ(listCalls, 1);
    EXPECT_EQ(host.GetRecentPath(1), dir.File("in.csv"));
    EXPECT_EQ(messages.recorder.TextsUtf8(),
              (std::vector<std::string>{Utf8(u8"データを取り込みます。よろしいですか？"),
                                        Utf8(u8"正常にインポートされました。")}));
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"住所録"));
    EXPECT_EQ(messages.recorder.boxes[0].caption, SJ(u8"確認"));
    EXPECT_EQ(messages.recorder.waitDepth, 0);
}

// The import itself shows nothing: its messages come back in order, and without an ask its
// question is answered No.
TEST_F(CsvImport, MessagesComeBackAndNoAskAddsNothing) {
    WriteFileBytes(dir.File("in.csv"), SJ(u8"名前\r\n山田太郎\r\n"));
    CMyCsvImport plain(host, book);
    std::string path = dir.File("in.csv");
    EXPECT_EQ(plain.Run(path), CMyCsvImport::kDeclined);
    EXPECT_TRUE(plain.Notices().empty());
    plain.ask = [](const MessageBoxRequest&) { return MsgResult::Yes; };
    ASSERT_EQ(plain.Run(path), CMyCsvImport::kImported);
    ASSERT_EQ(plain.Notices().size(), 1u);
    EXPECT_EQ(ToUtf8(plain.Notices()[0].text), Utf8(u8"正常にインポートされました。"));
    std::string none;
    EXPECT_EQ(plain.Run(none), CMyCsvImport::kEmptyPath);
    ASSERT_EQ(plain.Notices().size(), 1u) << "each run leaves only its own";
    EXPECT_EQ(ToUtf8(plain.Notices()[0].text), Utf8(u8"ファイルの場所を入力して下さい。"));
    EXPECT_TRUE(messages.recorder.boxes.empty());
    EXPECT_EQ(book.RecordCount(), 1);
}

TEST_F(CsvImport, ColumnsOverrideDefaultsAndEmptyLineGivesDefaultsOnly) {
    ASSERT_EQ(Import(u8"宛名区分,印字区分,名前\r\n1,0,差出人\r\n"), CMyCsvImport::kImported);
    ASSERT_EQ(Import(u8"名前,カナ\r\nA,ｱ\r\n\r\n"), CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 3);
    EXPECT_EQ(ValueU8(book, u8"宛名区分", 0), "1");
    EXPECT_EQ(ValueU8(book, u8"印字区分", 0), "0");
    for (const char8_t* field : {u8"名前", u8"カナ", u8"住所１"})
        EXPECT_EQ(ValueU8(book, field, 2), "");
    EXPECT_EQ(ValueU8(book, u8"宛名区分", 2), "0");
    EXPECT_EQ(ValueU8(book, u8"印字区分", 2), "1");
    // No category column: the lists are neither written nor announced.
    EXPECT_FALSE(ListExists("kiv_ms01.nms"));
    EXPECT_EQ(categoriesCalls, 0);
}

struct RefusedCase {
    const char* label;
    std::string bytes;  // Shift-JIS file content
    std::string message;
};
// gtest names each case by its label; without a printer it dumps the struct's bytes into
// every test name.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.label;
}

class CsvImportRefused : public CsvImport, public ::testing::WithParamInterface<RefusedCase> {};

// Every refusal shows its message as a warning and leaves the book and the lists alone.
TEST_P(CsvImportRefused, ShowsMessageAndChangesNothing) {
    const RefusedCase& c = GetParam();
    WriteFileBytes(dir.File("in.csv"), c.bytes);
    std::string path = dir.File("in.csv");
    EXPECT_NE(importer.Run(path), CMyCsvImport::kImported);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), c.message);
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    EXPECT_EQ(messages.recorder.boxes.back().icon, MsgIcon::Warning);
    EXPECT_EQ(book.RecordCount(), 0);
    EXPECT_FALSE(ListExists("kiv_ms01.nms"));
    EXPECT_FALSE(ListExists("kiv_ms02.nms"));
    EXPECT_EQ(categoriesCalls + listCalls, 0);
    EXPECT_EQ(messages.recorder.waitDepth, 0);
    EXPECT_TRUE(host.GetRecentPath(1).empty());
    EXPECT_EQ(book.FieldCount(), kAddressBookFieldCount);
}

std::string S(const char8_t* s) {
    return SJ(s);
}
std::string M(const char8_t* s) {
    return Utf8(s);
}

INSTANTIATE_TEST_SUITE_P(
    Header, CsvImportRefused,
    ::testing::Values(RefusedCase{"unknown_field", S(u8"名前,年齢\r\nA,3\r\n"),
                                  M(u8"フィールド「年齢」は対象外のデータです。")},
                      RefusedCase{"trailing_comma", S(u8"名前,\r\nA,\r\n"),
                                  M(u8"フィールド「」は対象外のデータです。")},
                      // Names are compared exactly: no folding of width.
                      RefusedCase{"half_width_name", S(u8"名前,HP\r\nA,b\r\n"),
                                  M(u8"フィールド「HP」は対象外のデータです。")},
                      RefusedCase{"no_name_ended", S(u8"名前"), M(u8"不正なヘッダー情報です。")},
                      RefusedCase{"name_over_80_bytes", std::string(81, 'x') + "\r\n1\r\n",
                                  M(u8"ヘッダサイズがオーバーしました。")},
                      RefusedCase{"empty_file", "", M(u8"データがありません。")},
                      RefusedCase{"header_only", S(u8"名前\r\n"), M(u8"データがありません。")}),
    [](const auto& info) { return std::string(info.param.label); });

const std::string k31(31, 'a');

// Passes the header check (which reads the first 1000 bytes) but holds more cells than the
// reader takes on.
std::string TooManyCells() {
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += SJ(u8"名前,");
    bytes += "\r\n";
    for (int i = 0; i < 500; ++i) bytes += "\r\n";
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CsvImportRefused,
    ::testing::Values(
        RefusedCase{"too_long", S(u8"名前\r\n") + k31 + "\r\n",
                    M(u8"取り込みに失敗しました。 2行目：[名前]\nサイズオーバーです。")},
        RefusedCase{"quote_in_major", S(u8"名前,大分類\r\nA,O'Neil\r\n"),
                    M(u8"取り込みに失敗しました。 2行目：[大分類]\n不正な文字が含まれています。")},
        RefusedCase{"asterisk_in_minor", S(u8"小分類\r\n友*人\r\n"),
                    M(u8"取り込みに失敗しました。 2行目：[小分類]\n不正な文字が含まれています。")},
        RefusedCase{"too_many_cells", TooManyCells(), M(u8"メモリが不足しています。")},
        // Refused before the field is added, so the book keeps its fields too.
        RefusedCase{"damaged_new_year_record", S(u8"名前,年賀状記録\r\nA,2026:SR/X\r\n"),
                    M(u8"取り込みに失敗しました。 2行目：[年賀状記録]\n"
                      u8"年賀状記録が壊れています（9文字目）。")},
        // A NUL cut the cell short and bytes that are not Shift-JIS came in as 0x1A.
        RefusedCase{"nul_inside_a_cell",
                    S(u8"名前,カナ,大分類\r\nA,ｱ,東京\r\nB,") + std::string("\xB2\0x", 3) + "\r\n",
                    M(u8"3行目の2列目に使用出来ない文字があります。")},
        RefusedCase{"utf8_in_a_quoted_cell", S(u8"名前,カナ\r\n\"A,B\",") + Utf8(u8"ﾔﾏﾀﾞ") + "\r\n",
                    M(u8"2行目の2列目に使用出来ない文字があります。")},
        RefusedCase{"lead_byte_before_a_comma",
                    S(u8"名前,カナ,大分類\r\n") + "\x82," + S(u8"ｱ,東京\r\n"),
                    M(u8"2行目の1列目に使用出来ない文字があります。")},
        // The categories of the rows before the failing one are not written either.
        RefusedCase{"last_row_fails",
                    S(u8"大分類,小分類,名前\r\n東京,友人,A\r\n大阪,仕事,") + k31 + "\r\n",
                    M(u8"取り込みに失敗しました。 3行目：[名前]\nサイズオーバーです。")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CsvImport, SixtyFifthCategoryFailsAtItsRow) {
    std::string list;
    for (int i = 0; i < 64; ++i) list += "c" + std::to_string(i) + "\r\n";
    WriteFileBytes(U8(host.UserFile("kiv_ms01.nms")), list);
    EXPECT_EQ(Import(u8"大分類\r\nc63\r\nc64\r\n"), CMyCsvImport::kInvalidRow);
    EXPECT_EQ(messages.recorder.LastTextUtf8(),
              Utf8(u8"取り込みに失敗しました。 3行目：[大分類]\n設定数が６４を超えました。"));
    EXPECT_EQ(ReadFileBytes(U8(host.UserFile("kiv_ms01.nms"))), list);
    EXPECT_EQ(book.RecordCount(), 0);
}

// A double-byte character whose second byte is a backslash (表) is no backslash.
TEST_F(CsvImport, DoubleByteCategoryWithBackslashTrailIsAccepted) {
    ASSERT_EQ(Import(u8"大分類\r\n表ソ\r\n"), CMyCsvImport::kImported);
    EXPECT_EQ(ListFile("kiv_ms01.nms"), Utf8(u8"表ソ\r\n"));
}

// A field of the open book that the address-book fields lack passes the header check but
// not the check against the address-book fields.
TEST_F(CsvImport, FieldOutsideAddressBookFieldsIsNamed) {
    CMyField fields;
    fields.Add(MakeFieldDef(SJ(u8"名前"), 30));
    fields.Add(MakeFieldDef(SJ(u8"社員番号"), 10));
    book.SetFields(fields);
    EXPECT_EQ(Import(u8"名前,社員番号\r\nA,1\r\n"), CMyCsvImport::kInvalidRow);
    EXPECT_EQ(
        messages.recorder.LastTextUtf8(),
        Utf8(u8"取り込みに失敗しました。 2行目：[社員番号]\n該当のフィールド名は存在しません。"));
    EXPECT_EQ(book.RecordCount(), 0);
}

// A book whose birthday field is narrower than the address book's: the row passes the check
// but its normalised date does not fit, so the adding pass leaves it out.
TEST_F(CsvImport, RowWhoseNormalisedDateDoesNotFitIsSkipped) {
    CMyField fields;
    fields.Add(MakeFieldDef(SJ(u8"宛名区分"), 1));
    fields.Add(MakeFieldDef(SJ(u8"印字区分"), 1));
    fields.Add(MakeFieldDef(SJ(u8"名前"), 30));
    fields.Add(MakeFieldDef(SJ(u8"生年月日"), 8));
    book.SetFields(fields);
    ASSERT_EQ(Import(u8"名前,生年月日\r\nA,1989/1/8\r\nB,\r\n"), CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 1);
    EXPECT_EQ(ValueU8(book, u8"名前", 0), "B");
    EXPECT_EQ(importer.AddedCount(), 1);
    EXPECT_EQ(importer.SkippedCount(), 1);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"正常にインポートされました。"));
}

TEST_F(CsvImport, PathChecksComeBeforeTheQuestion) {
    std::string path;
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kEmptyPath);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"ファイルの場所を入力して下さい。"));

    // A bare name is a file of the documents folder, with ".CSV" when it has no extension.
    path = "book";
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kNoFile);
    EXPECT_EQ(path, host.docs + "/book.CSV");
    // The message says where it looked.
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"ファイルが見つかりません。\n") + path);

    WriteFileBytes(host.docs + "/book.CSV", SJ(u8"名前\r\nA\r\n"));
    path = "book";
    messages.recorder.Answer(MsgResult::No);
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kDeclined);
    EXPECT_EQ(book.RecordCount(), 0);
    path = "book";
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kImported);
    EXPECT_EQ(book.RecordCount(), 1);
}

// Writing a new category list fails: no record is added and the failure is reported.
TEST_F(CsvImport, CategoryListThatCannotBeWrittenStopsTheImport) {
    WriteFileBytes(dir.File("in.csv"), SJ(u8"大分類\r\n東京\r\n"));
    std::string path = dir.File("in.csv");
    ScopedFaultyFileSystem faulty;
    faulty.fs.failRename = true;
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kListNotSaved);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"データの保存に失敗しました。"));
    EXPECT_EQ(book.RecordCount(), 0);
    EXPECT_EQ(categoriesCalls + listCalls, 0);
}

// norvela-cli saves the book at once: a full disk at the save used to leave the category lists
// and KivPath.dat already rewritten for records that were never saved.
TEST_F(CsvImport, FullDiskAtTheBookSaveLeavesTheSideFilesUnchanged) {
    const std::string bookPath = host.UserFile("kiv.ndb");
    ASSERT_EQ(book.Save(bookPath), 0);
    WriteFileBytes(U8(host.UserFile("kiv_ms01.nms")), SJ(u8"東京\r\n"));
    host.SetRecentPath(1, "/earlier.csv");
    const std::string files[] = {"kiv.ndb", "kiv_ms01.nms", "KivPath.dat"};
    std::vector<std::string> before;
    for (const std::string& f : files) before.push_back(ReadFileBytes(U8(host.UserFile(f))));

    WriteFileBytes(dir.File("in.csv"), SJ(u8"名前,大分類,小分類\r\n山田,大阪,友人\r\n"));
    std::string path = dir.File("in.csv");
    {
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = 400;  // room for the lists and the path, not for the book
        EXPECT_EQ(importer.RunAndSave(path, bookPath), CMyCsvImport::kBookNotSaved);
    }
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"保存に失敗しました。"));
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(ReadFileBytes(U8(host.UserFile(files[i]))), before[i]) << files[i];
    EXPECT_FALSE(ListExists("kiv_ms02.nms"));
    EXPECT_EQ(categoriesCalls, 0);

    CMyDB fresh;
    SetAddressBookFields(fresh);
    ShownCsvImport again(host, fresh);
    again.setAddressBookFields = SetAddressBookFields;
    ASSERT_EQ(again.RunAndSave(path, bookPath), CMyCsvImport::kImported);
    CMyDB saved;
    ASSERT_EQ(saved.Load(bookPath), 0);
    EXPECT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(ListFile("kiv_ms01.nms"), Utf8(u8"東京\r\n大阪\r\n"));
    EXPECT_EQ(ListFile("kiv_ms02.nms"), Utf8(u8"友人\r\n"));
    EXPECT_EQ(host.GetRecentPath(1), path);
}

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (cp > 0xFFFF) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<size_t>(n);
    }
    return out;
}

std::string Utf16Bytes(const std::string& utf8, bool big) {
    std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : Utf16(utf8)) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    return out;
}

// Every line end with every encoding other programs write: the same two contacts come in.
TEST_F(CsvImport, LineEndsAndEncodingsOfOtherPrograms) {
    struct Encoding {
        const char* label;
        CsvEncoding detected;
        std::function<std::string(const std::string&)> bytes;  // from UTF-8
        char separator;
    };
    const Encoding encodings[] = {
        {"sjis", CsvEncoding::kShiftJis,
         [](const std::string& u) { return SJ(reinterpret_cast<const char8_t*>(u.c_str())); }, ','},
        {"utf8", CsvEncoding::kUtf8, [](const std::string& u) { return u; }, ','},
        {"utf8_bom", CsvEncoding::kUtf8, [](const std::string& u) { return "\xEF\xBB\xBF" + u; },
         ','},
        {"utf16le_tabs", CsvEncoding::kUtf16,
         [](const std::string& u) { return Utf16Bytes(u, false); }, '\t'},
        {"utf16be_tabs", CsvEncoding::kUtf16,
         [](const std::string& u) { return Utf16Bytes(u, true); }, '\t'},
    };
    for (const char* end : {"\r\n", "\n", "\r"}) {
        for (const Encoding& e : encodings) {
            SCOPED_TRACE(std::string(e.label) + (end[0] == '\n' ? " LF"
                                                 : end[1]       ? " CRLF"
                                                                : " CR"));
            const std::string sep(1, e.separator);
            const std::string text = Utf8(u8"名前") + sep + Utf8(u8"カナ") + sep +
                                     Utf8(u8"住所１") + end + Utf8(u8"山田 太郎") + sep +
                                     Utf8(u8"ﾔﾏﾀﾞ") + sep + Utf8(u8"\"表町1,2\"") + end +
                                     Utf8(u8"能登") + sep + Utf8(u8"ﾉﾄ") + sep + end;
            CMyDB fresh;
            SetAddressBookFields(fresh);
            ShownCsvImport one(host, fresh);
            WriteFileBytes(dir.File("in.csv"), e.bytes(text));
            std::string path = dir.File("in.csv");
            ASSERT_EQ(one.Run(path), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
            EXPECT_EQ(one.DetectedEncoding(), e.detected);
            ASSERT_EQ(fresh.RecordCount(), 2);
            EXPECT_EQ(ValueU8(fresh, u8"名前", 0), Utf8(u8"山田 太郎"));
            EXPECT_EQ(ValueU8(fresh, u8"カナ", 0), Utf8(u8"ﾔﾏﾀﾞ"));
            EXPECT_EQ(ValueU8(fresh, u8"住所１", 0), Utf8(u8"表町1,2"));
            EXPECT_EQ(ValueU8(fresh, u8"名前", 1), Utf8(u8"能登"));
        }
    }
}

// Regression: a UTF-8 file was read as Shift-JIS and refused naming a garbled field.
TEST_F(CsvImport, ChosenEncodingOverridesTheBytes) {
    WriteFileBytes(dir.File("in.csv"), Utf8(u8"名前\nﾃｽ\n"));  // valid UTF-8 and Shift-JIS
    std::string path = dir.File("in.csv");
    importer.encoding = CsvEncoding::kShiftJis;
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kBadHeader);
    EXPECT_EQ(importer.DetectedEncoding(), CsvEncoding::kShiftJis);
    importer.encoding = CsvEncoding::kUtf8;
    ASSERT_EQ(importer.Run(path), CMyCsvImport::kImported);
    EXPECT_EQ(ValueU8(book, u8"名前", 0), Utf8(u8"ﾃｽ"));
}

TEST_F(CsvImport, DatesAsOtherProgramsWriteThem) {
    const struct {
        const char8_t* text;
        const char* stored;
    } cases[] = {
        {u8"1989-01-08", "1989/01/08"},          {u8"19890108", "1989/01/08"},
        {u8"1989年1月8日", "1989/01/08"},        {u8"S64.1.8", "1989/01/08"},
        {u8"平成元年1月8日", "1989/01/08"},      {u8"H1/1/8", "1989/01/08"},
        {u8"１９８９／１／８", "1989/01/08"},    {u8"1989/1/8 0:00:00", "1989/01/08"},
        {u8"2000-02-29T10:00:00", "2000/02/29"},
    };
    std::u8string file = u8"名前,生年月日\r\n";
    for (const auto& c : cases) file += std::u8string(u8"A,") + c.text + u8"\r\n";
    ASSERT_EQ(Import(file.c_str()), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(book.RecordCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ValueU8(book, u8"生年月日", static_cast<int>(i)), cases[i].stored)
            << Utf8(cases[i].text);
}

// A value that is no date is listed; the rows come in with the birthday empty only when the
// user agrees, otherwise nothing does.
TEST_F(CsvImport, ValuesThatAreNoDatesAreListedAndEmptiedOnlyWhenAgreed) {
    const char8_t* file = u8"名前,生年月日\r\nA,1989/1/8\r\nB,1989/2/30\r\nC,昭和の終わり\r\n";
    const std::string question = Utf8(
        u8"日付として読めない値があります。\n3行目：[生年月日] 1989/2/30\n4行目：[生年月日] "
        u8"昭和の終わり\n"
        u8"\nこれらの日付を空にして取り込みますか？");
    EXPECT_EQ(Import(file), CMyCsvImport::kInvalidRow);  // the question's default is No
    EXPECT_EQ(messages.recorder.LastTextUtf8(), question);
    EXPECT_EQ(messages.recorder.boxes.back().defaultButton, MsgResult::No);
    EXPECT_EQ(book.RecordCount(), 0);
    EXPECT_EQ(messages.recorder.waitDepth, 0);

    messages.recorder.Clear();
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    ASSERT_EQ(Import(file), CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 3);
    EXPECT_EQ(ValueU8(book, u8"生年月日", 0), "1989/01/08");
    EXPECT_EQ(ValueU8(book, u8"生年月日", 1), "");
    EXPECT_EQ(ValueU8(book, u8"名前", 2), "C");
    EXPECT_EQ(ValueU8(book, u8"生年月日", 2), "");
}

// Regression: imported recipients had no 様 while the entry form gives it by default.
TEST_F(CsvImport, TitleSamaWithoutTitleColumnOnlyForRecipients) {
    ASSERT_EQ(Import(u8"名前,宛名区分\r\nA,0\r\n差出人,1\r\n"), CMyCsvImport::kImported);
    ASSERT_EQ(Import(u8"名前,敬称\r\nB,\r\nC,先生\r\n"), CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 4);
    EXPECT_EQ(ValueU8(book, u8"敬称", 0), Utf8(u8"様"));
    EXPECT_EQ(ValueU8(book, u8"敬称", 1), "");
    EXPECT_EQ(ValueU8(book, u8"敬称", 2), "");  // a column that is present keeps its empty value
    EXPECT_EQ(ValueU8(book, u8"敬称", 3), Utf8(u8"先生"));
}

// Characters Shift-JIS cannot hold are listed by line, field and code; the user stores 〓,
// leaves their rows out, or stops.
TEST_F(CsvImport, UnmappableCharactersAreListedAndNeverDropped) {
    const std::string file = Utf8(u8"名前,住所１,カナ\nA,,ｱ\n𠮷田,森鷗外町,ﾖｼﾀﾞ\n\"x,y\",剝,\n");
    WriteFileBytes(dir.File("in.csv"), file);
    std::string path = dir.File("in.csv");
    const std::string question = Utf8(
        u8"Shift-JISで保存できない文字があります。\n3行目 [名前] U+20BB7\n3行目 [住所１] U+9DD7\n"
        u8"4行目 [住所１] U+525D\n\n〓に置き換えて取り込みますか？\n"
        u8"（いいえ：これらの文字を含む行を取り込みません）");

    EXPECT_EQ(importer.Run(path), CMyCsvImport::kUnmappable);  // default: Cancel
    EXPECT_EQ(messages.recorder.LastTextUtf8(), question);
    EXPECT_EQ(book.RecordCount(), 0);

    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    ASSERT_EQ(importer.Run(path), CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 3);
    EXPECT_EQ(ValueU8(book, u8"名前", 1), Utf8(u8"〓田"));
    EXPECT_EQ(ValueU8(book, u8"住所１", 1), Utf8(u8"森〓外町"));
    EXPECT_EQ(ValueU8(book, u8"名前", 2), "x,y");

    CMyDB other;
    SetAddressBookFields(other);
    ShownCsvImport skipping(host, other);
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::No);
    ASSERT_EQ(skipping.Run(path), CMyCsvImport::kImported);
    ASSERT_EQ(other.RecordCount(), 1);
    EXPECT_EQ(ValueU8(other, u8"名前", 0), "A");
    EXPECT_EQ(skipping.SkippedCount(), 2);
}

// norvela-cli's save stopped at each of its steps, as a kill would stop it: the book holds
// none of the new contacts or all of them with their categories listed, and a second try
// adds them once.
TEST_F(CsvImport, ASaveStoppedAtAnyStepAddsTheContactsOnceOrNotAtAll) {
    const std::string bookPath = host.UserFile("kiv.ndb");
    WriteFileBytes(dir.File("in.csv"),
                   SJ(u8"名前,大分類,小分類\r\n山田,大阪,友人\r\n鈴木,東京,仕事\r\n"));
    const auto importOnce = [&] {
        CMyDB table;
        SetAddressBookFields(table);
        ShownCsvImport once(host, table);
        once.setAddressBookFields = SetAddressBookFields;
        std::string path = dir.File("in.csv");
        return once.RunAndSave(path, bookPath);
    };
    bool finished = false;
    for (int step = 0; !finished && step < 200; ++step) {
        SCOPED_TRACE("stopped after step " + std::to_string(step));
        ASSERT_EQ(book.Save(bookPath), 0);
        std::filesystem::remove(U8(host.UserFile("kiv_ms01.nms")));
        std::filesystem::remove(U8(host.UserFile("kiv_ms02.nms")));
        {
            ScopedFaultyFileSystem killed;
            killed.fs.stopAfterSteps = step;
            importOnce();
            finished = killed.fs.steps < step;
        }
        CMyDB saved;
        ASSERT_EQ(saved.Load(bookPath), 0);
        if (saved.RecordCount() == 0) {
            ASSERT_EQ(importOnce(), CMyCsvImport::kImported);
            ASSERT_EQ(saved.Load(bookPath), 0);
        }
        EXPECT_EQ(saved.RecordCount(), 2);
        EXPECT_EQ(ListFile("kiv_ms01.nms"), Utf8(u8"大阪\r\n東京\r\n"));
        EXPECT_EQ(ListFile("kiv_ms02.nms"), Utf8(u8"友人\r\n仕事\r\n"));
    }
    EXPECT_TRUE(finished);
}

// The folder's sync fails once the book is in place (EIO): the contacts are saved, and the
// import says so instead of reporting a failure that a retry would answer with duplicates.
TEST_F(CsvImport, FailureAfterTheBookIsReplacedIsReportedAsSaved) {
    class SyncFailsAfterTheBook : public FaultyFileSystem {
      public:
        bool Rename(const std::string& from, const std::string& to) override {
            const bool ok = FaultyFileSystem::Rename(from, to);
            if (ok && to.size() > 8 && to.compare(to.size() - 8, 8, "/kiv.ndb") == 0)
                failSyncDirectory = true;
            return ok;
        }
    };
    const std::string bookPath = host.UserFile("kiv.ndb");
    ASSERT_EQ(book.Save(bookPath), 0);
    WriteFileBytes(dir.File("in.csv"), SJ(u8"名前\r\n山田\r\n"));
    std::string path = dir.File("in.csv");
    SyncFailsAfterTheBook faulty;
    IFileSystem* previous = SetFileSystem(&faulty);
    const int rc = importer.RunAndSave(path, bookPath);
    SetFileSystem(previous);
    EXPECT_EQ(rc, CMyCsvImport::kImported);
    EXPECT_THAT(messages.recorder.TextsUtf8(),
                testing::Contains(testing::StartsWith(Utf8(u8"保存しましたが、"))));
    CMyDB saved;
    ASSERT_EQ(saved.Load(bookPath), 0);
    EXPECT_EQ(saved.RecordCount(), 1);
}

}  // namespace

namespace {

// The file LibreOffice writes on Linux from a sheet typed by hand: UTF-8, LF, its own words.
const char8_t* const kLibreOffice =
    u8"氏名,フリガナ,郵便番号,住所,電話番号,生年月日\n"
    u8"山田 太郎,やまだ "
    u8"たろう,〒100-0001,東京都千代田区千代田1-1,０３－１２３４－５６７８,1989年1月8日\n"
    u8"鈴木 花子,スズキ ハナコ,530-0001,大阪市北区梅田1,06-1234-5678,\n";

TEST_F(CsvImport, ForeignHeaderIsRefusedWithoutAMappingAndMappedAutomatically) {
    WriteFileBytes(dir.File("lo.csv"), Utf8(kLibreOffice));
    std::string path = dir.File("lo.csv");
    EXPECT_EQ(importer.Run(path), CMyCsvImport::kBadHeader);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"フィールド「氏名」は対象外のデータです。"));

    CMyCsvText text;
    CMyCSV csv;
    ASSERT_EQ(text.LoadCsv(path, CsvEncoding::kAuto, csv), 0);
    EXPECT_FALSE(CMyCsvMapping::IsOwnHeader(csv, book));
    CMyCsvMapping mapping;
    mapping.Reset(csv);
    mapping.AutoMap();
    const std::vector<std::string> expected = {SJ(u8"名前"),     SJ(u8"カナ"),
                                               SJ(u8"郵便番号"), SJ(u8"住所（都道府県＋住所１）"),
                                               SJ(u8"電話番号"), SJ(u8"生年月日")};
    for (size_t c = 0; c < expected.size(); ++c)
        EXPECT_EQ(U8(mapping.TargetOf(static_cast<int>(c))), U8(expected[c])) << c;

    importer.mapping = &mapping;
    ASSERT_EQ(importer.Run(path), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(book.RecordCount(), 2);
    EXPECT_EQ(ValueU8(book, u8"名前", 0), Utf8(u8"山田 太郎"));
    EXPECT_EQ(ValueU8(book, u8"カナ", 0), Utf8(u8"ﾔﾏﾀﾞ ﾀﾛｳ"));
    EXPECT_EQ(ValueU8(book, u8"郵便番号", 0), "100-0001");
    EXPECT_EQ(ValueU8(book, u8"都道府県", 0), Utf8(u8"東京都"));
    EXPECT_EQ(ValueU8(book, u8"住所１", 0), Utf8(u8"千代田区千代田1-1"));
    EXPECT_EQ(ValueU8(book, u8"電話番号", 0), "03-1234-5678");
    EXPECT_EQ(ValueU8(book, u8"生年月日", 0), "1989/01/08");
    EXPECT_EQ(ValueU8(book, u8"敬称", 0), Utf8(u8"様"));
    // No prefecture at the start: the whole address stays in 住所１.
    EXPECT_EQ(ValueU8(book, u8"カナ", 1), Utf8(u8"ｽｽﾞｷ ﾊﾅｺ"));
    EXPECT_EQ(ValueU8(book, u8"都道府県", 1), "");
    EXPECT_EQ(ValueU8(book, u8"住所１", 1), Utf8(u8"大阪市北区梅田1"));
}

TEST_F(CsvImport, MappingJoinsNamePartsAndParsesSpecs) {
    WriteFileBytes(dir.File("g.csv"),
                   Utf8(u8"First Name,Last Name,メイ,セイ,会社,部署,E-mail,Memo\r\n"
                        u8"太郎,山田,タロウ,ヤマダ,山田商事,営業部,t@example.jp,x\r\n"));
    std::string path = dir.File("g.csv");
    CMyCsvText text;
    CMyCSV csv;
    ASSERT_EQ(text.LoadCsv(path, CsvEncoding::kAuto, csv), 0);
    CMyCsvMapping mapping;
    mapping.Reset(csv);
    std::string error;
    ASSERT_TRUE(mapping.Parse(SJ(u8"auto,Memo=備考２"), error)) << U8(error);
    const CMyImportRows rows = mapping.Apply(csv);
    ASSERT_EQ(rows.RowCount(), 1);
    auto cell = [&](const char8_t* field) {
        const int c = rows.ColumnOf(SJ(field));
        return c < 0 ? std::string("<none>") : U8(rows.CellText(0, c));
    };
    EXPECT_EQ(cell(u8"名前"), Utf8(u8"山田　太郎"));  // family first, whatever the column order
    EXPECT_EQ(cell(u8"カナ"), Utf8(u8"ﾔﾏﾀﾞ ﾀﾛｳ"));
    EXPECT_EQ(cell(u8"備考１"), Utf8(u8"山田商事　営業部"));
    EXPECT_EQ(cell(u8"メール"), "t@example.jp");
    EXPECT_EQ(cell(u8"備考２"), "x");
    EXPECT_EQ(rows.Where(0), SJ(u8"2行目"));

    const struct {
        const char8_t* spec;
        const char8_t* error;
    } refused[] = {
        {u8"年齢=名前", u8"ファイルに列「年齢」はありません。"},
        {u8"Memo=年齢", u8"取り込む項目「年齢」はありません。"},
        {u8"Memo", u8"対応の指定が不正です：Memo"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(mapping.Parse(SJ(r.spec), error));
        EXPECT_EQ(U8(error), Utf8(r.error));
    }
    // Explicit columns only: the rest is left out; ASCII parentheses are taken.
    ASSERT_TRUE(mapping.Parse(SJ(u8"Last Name=名前(姓),First Name=名前(名)"), error));
    EXPECT_EQ(U8(mapping.TargetOf(6)), Utf8(u8"（取り込まない）"));
    EXPECT_EQ(U8(mapping.TargetOf(1)), Utf8(u8"名前（姓）"));

    // Saved under a name and chosen again, beside an earlier one.
    const std::string saved = host.UserFile(CMyCsvMapping::kSavedFile);
    ASSERT_TRUE(mapping.Save(saved, SJ(u8"名だけ")));
    ASSERT_TRUE(mapping.Parse("auto", error));
    ASSERT_TRUE(mapping.Save(saved, SJ(u8"全部")));
    ASSERT_TRUE(mapping.Save(saved, SJ(u8"全部")));  // replaced, not added twice
    EXPECT_EQ(CMyCsvMapping::SavedNames(saved),
              (std::vector<std::string>{SJ(u8"名だけ"), SJ(u8"全部")}));
    CMyCsvMapping again;
    again.Reset(csv);
    ASSERT_TRUE(again.LoadSaved(saved, SJ(u8"名だけ")));
    EXPECT_EQ(U8(again.TargetOf(0)), Utf8(u8"名前（名）"));
    EXPECT_EQ(U8(again.TargetOf(4)), Utf8(u8"（取り込まない）"));
    EXPECT_FALSE(again.LoadSaved(saved, SJ(u8"ない")));
}

// A file with the 連名 columns adds those fields to a book without them; exported whole and
// read back into a fresh book it gives the same values, and a file without the columns still
// imports into the book that now holds them. A book that only ever read files without them
// keeps its 24 fields.
TEST_F(CsvImport, JointColumnsAddTheirFieldsAndRoundTrip) {
    ASSERT_EQ(Import(u8"名前,住所１\r\n佐藤一郎,大阪\r\n"), CMyCsvImport::kImported);
    EXPECT_EQ(book.FieldCount(), 24);
    ASSERT_EQ(Import(u8"名前,連名１,連名１敬称,差出人名\r\n山田　太郎,花子,様,山田　一郎\r\n"),
              CMyCsvImport::kImported);
    ASSERT_EQ(book.FieldCount(), 33);
    EXPECT_EQ(U8(book.FieldDefs()[24].name), Utf8(u8"連名１"));
    EXPECT_EQ(U8(book.FieldDefs()[32].name), Utf8(u8"差出人名"));
    EXPECT_EQ(ValueU8(book, u8"連名１", 0), "");
    EXPECT_EQ(ValueU8(book, u8"連名１", 1), Utf8(u8"花子"));
    EXPECT_EQ(ValueU8(book, u8"差出人名", 1), Utf8(u8"山田　一郎"));
    ASSERT_EQ(Import(u8"名前\r\n鈴木\r\n"), CMyCsvImport::kImported);
    ASSERT_EQ(book.RecordCount(), 3);

    CMyRec rows;
    rows.Bind(&book);
    rows.SetFilter("");
    std::vector<std::string> fields;
    for (int i = 0; i < book.FieldCount(); ++i) fields.emplace_back(book.FieldDefs()[i].name);
    CMyCsvExport exporter{host};
    std::string out = dir.File("out.csv");
    ASSERT_EQ(exporter.Run(out, fields, true, rows, [](const MessageBoxRequest&) { return true; }),
              CMyCsvExport::kExported);
    const std::string csv = ReadFileBytes(out);
    EXPECT_NE(csv.find(SJ(u8"\"登録日\",\"連名１\"")), std::string::npos);

    CMyDB fresh;
    SetAddressBookFields(fresh);
    ShownCsvImport again{host, fresh};
    again.setAddressBookFields = SetAddressBookFields;
    std::string path = out;
    ASSERT_EQ(again.Run(path), CMyCsvImport::kImported);
    ASSERT_EQ(fresh.FieldCount(), 33);
    ASSERT_EQ(fresh.RecordCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int f = 0; f < 33; ++f)
            EXPECT_STREQ(fresh.GetValue(f, r), book.GetValue(f, r)) << r << " " << f;
}

// The New Year record is one column: a file carrying it adds the field, and the book exported
// and read into a fresh book gives every record's text back.
TEST_F(CsvImport, NewYearRecordColumnRoundTrips) {
    ASSERT_EQ(Import(u8"名前,年賀状記録\r\n佐藤,2026:SR/SMK\r\n鈴木,\r\n"),
              CMyCsvImport::kImported);
    ASSERT_EQ(book.FieldCount(), kAddressBookFieldCount + 1);
    EXPECT_EQ(ValueU8(book, u8"年賀状記録", 0), "2026:SR/SMK");
    CMyRec rows;
    rows.Bind(&book);
    rows.SetFilter("");
    std::vector<std::string> fields;
    for (int i = 0; i < book.FieldCount(); ++i) fields.emplace_back(book.FieldDefs()[i].name);
    CMyCsvExport exporter{host};
    std::string out = dir.File("out.csv");
    ASSERT_EQ(exporter.Run(out, fields, true, rows, [](const MessageBoxRequest&) { return true; }),
              CMyCsvExport::kExported);
    CMyDB fresh;
    SetAddressBookFields(fresh);
    ShownCsvImport again{host, fresh};
    again.setAddressBookFields = SetAddressBookFields;
    ASSERT_EQ(again.Run(out), CMyCsvImport::kImported);
    ASSERT_EQ(fresh.FieldCount(), book.FieldCount());
    ASSERT_EQ(fresh.RecordCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_STREQ(fresh.GetValueByName(SJ(u8"年賀状記録"), r),
                     book.GetValueByName(SJ(u8"年賀状記録"), r));
}

}  // namespace

// Characters registered as 外字 come in as their codes without being listed.
TEST_F(CsvImport, RegisteredGaijiComeInAsTheirCodes) {
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    WriteFileBytes(dir.File("in.csv"), Utf8(u8"名前,住所１\n𠮷田,森鷗外町\n"));
    std::string path = dir.File("in.csv");
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    const int result = importer.Run(path);
    Gaiji().Clear();
    ASSERT_EQ(result, CMyCsvImport::kImported);
    std::string asked;
    for (const std::string& text : messages.recorder.TextsUtf8())
        if (text.find("U+") != std::string::npos) asked += text;
    EXPECT_NE(asked.find(Utf8(u8"2行目 [住所１] U+9DD7\n\n")), std::string::npos) << asked;
    EXPECT_EQ(asked.find("U+20BB7"), std::string::npos) << asked;
    ASSERT_EQ(book.RecordCount(), 1);
    EXPECT_EQ(std::string(book.GetValueByName(SJ(u8"名前"), 0)), "\xF0\x40" + SJ(u8"田"));
}

// The third answer registers the listed characters as 外字 and reads the file again; what
// cannot be registered (bytes of no character, U+FFFD) is then asked about as before.
TEST_F(CsvImport, UnmappableCharactersCanBeRegisteredAsGaiji) {
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    WriteFileBytes(dir.File("in.csv"), Utf8(u8"名前,住所１\n𠮷田,森鷗外町\nA\uFFFD,B\n𠮷川,\n"));
    std::string path = dir.File("in.csv");
    for (MsgResult a : {MsgResult::Yes, MsgResult::Yes, MsgResult::Yes})
        messages.recorder.Answer(a);
    const int result = importer.Run(path);
    const auto entries = Gaiji().Entries();
    Gaiji().Clear();
    ASSERT_EQ(result, CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    const std::vector<std::string> texts = messages.recorder.TextsUtf8();
    ASSERT_EQ(texts.size(), 4u) << texts.back();  // the last: 正常にインポートされました。
    EXPECT_EQ(texts[1], Utf8(u8"Shift-JISで保存できない文字があります。\n2行目 [名前] U+20BB7\n"
                             u8"2行目 [住所１] U+9DD7\n3行目 [名前] U+FFFD\n4行目 [名前] U+20BB7\n"
                             u8"\n外字として登録して取り込みますか？\n"
                             u8"（いいえ：ほかの取り込み方を選びます）"));
    EXPECT_EQ(
        texts[2].find(Utf8(u8"Shift-JISで保存できない文字があります。\n3行目 [名前] U+FFFD\n\n"
                           u8"〓に置き換えて")),
        0u)
        << texts[2];
    EXPECT_EQ(entries, (std::map<unsigned, char32_t>{{0xF040, 0x20BB7}, {0xF041, 0x9DD7}}));
    ASSERT_EQ(book.RecordCount(), 3);
    EXPECT_EQ(std::string(book.GetValueByName(SJ(u8"名前"), 0)), "\xF0\x40" + SJ(u8"田"));
    EXPECT_EQ(std::string(book.GetValueByName(SJ(u8"住所１"), 0)),
              SJ(u8"森") + "\xF0\x41" + SJ(u8"外町"));
    EXPECT_EQ(ValueU8(book, u8"名前", 1), Utf8(u8"A〓"));
    EXPECT_EQ(std::string(book.GetValueByName(SJ(u8"名前"), 2)), "\xF0\x40" + SJ(u8"川"));
}
