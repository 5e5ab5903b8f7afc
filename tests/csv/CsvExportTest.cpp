/*
 * Exercises the CSV export end to end: records go into an in-memory address book, a filtered view
 * of it is run through the exporter, and the bytes on disk are compared with the expected ones.
 * The shared fixture passes the exporter's questions and its final message to a recorder, so tests
 * check the order of the boxes as well as the result code. Some tests read the output back through
 * the import, others swap in a failing file system or put a folder or FIFO at the target path. The
 * field picker's two lists are tested on their own, and the last test calls the exporter directly
 * to show that it opens no box itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CMyCsvExport.h"
#include "CMyCsvFields.h"
#include "CMyCsvImport.h"
#include "CMyGaiji.h"
#include "CMyRec.h"
#include "CsvTestHost.h"
#include "FileSystem.h"
#include "Messages.h"
#include "ShownImport.h"
#include "TestEnv.h"

namespace {

// The book's names and values are Shift-JIS while the source literals are UTF-8, so each name is
// converted before it is used as a key or compared.
std::vector<std::string> Names(std::initializer_list<const char8_t*> names) {
    std::vector<std::string> out;
    for (const char8_t* n : names) out.push_back(SJ(n));
    return out;
}

class CsvExport : public ::testing::Test {
  protected:
    CsvExport() : host(dir) {
        SetAddressBookFields(book);
        rows.Bind(&book);
    }
    // Fields not named in the list are left unset, so an empty list still adds one record, with
    // nothing filled in.
    void Add(std::initializer_list<std::pair<const char8_t*, const char8_t*>> values) {
        book.NewRecord();
        for (const auto& [name, value] : values) book.SetValueByName(SJ(name), SJ(value));
        book.WriteRecord();
    }
    // Takes the path by value because the exporter may rewrite it; a test that needs the rewritten
    // path calls RunExport with its own variable.
    int Export(std::string path, const std::vector<std::string>& fields, bool header = true) {
        // Drops a filter left by an earlier step: after a view on 名前='B', the only record, "A",
        // would otherwise stay hidden. Tests that want a filtered view must therefore call
        // RunExport directly.
        rows.SetFilter("");
        return RunExport(path, fields, header, rows);
    }
    std::vector<std::string> AllFields() {
        CMyCsvFields f;
        f.Reset(book);
        return f.To();
    }

    // Members are built in this order: host takes dir in its constructor and exporter takes host,
    // so dir has to come before host and host before exporter.
    TempDir dir;
    CsvTestHost host;
    CMyDB book;
    CMyRec rows;
    CMyCsvExport exporter{host};
    ScopedMessageRecorder messages;

    // As the window and norvela-cli run it: questions and the result through the messages.
    int RunExport(std::string& path, const std::vector<std::string>& fields, bool header,
                  CMyRec& r) {
        // The questions are recorded while Run is working and the closing message only after it,
        // so one successful export to a new path leaves exactly two texts: the question, then the
        // result.
        const int rc = exporter.Run(path, fields, header, r, AskThroughMessages);
        ShowRequest(exporter.Message());
        return rc;
    }
};

// Covers a value with inner quotes, one with a comma and a requested column the book doesn't have.
// The unknown column keeps its header and gives "" in each row, so the columns stay aligned.
TEST_F(CsvExport, QuotesEveryValueAndDoublesInnerQuotes) {
    Add({{u8"名前", u8"山田 \"タロ\" 太郎"}, {u8"住所１", u8"東京都,港区"}});
    Add({{u8"名前", u8"表ソ"}});
    const std::string out = dir.File("out.csv");
    ASSERT_EQ(Export(out, Names({u8"名前", u8"住所１", u8"無い項目"})), CMyCsvExport::kExported);
    EXPECT_EQ(U8(ReadFileBytes(out)), Utf8(u8"\"名前\",\"住所１\",\"無い項目\"\r\n"
                                           u8"\"山田 \"\"タロ\"\" 太郎\",\"東京都,港区\",\"\"\r\n"
                                           u8"\"表ソ\",\"\",\"\"\r\n"));
    // Two records were added and the header line is not counted, so the count is 2 although the
    // file has three lines.
    EXPECT_EQ(exporter.WrittenCount(), 2);
    EXPECT_EQ(host.GetRecentPath(2), out);
    EXPECT_EQ(messages.recorder.TextsUtf8(),
              (std::vector<std::string>{Utf8(u8"データを出力します。よろしいですか？"),
                                        Utf8(u8"正常にエクスポートされました。")}));
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"住所録"));
}

// Every field of a whole book goes out and comes back unchanged through the import.
TEST_F(CsvExport, RoundTripOfWholeBookThroughImport) {
    // The values are picked to break naive quoting: commas, quotes, outer spaces and characters
    // whose second byte is 0x5C. For example 備考１ holds two quotes, which go out as six: each one
    // doubled, plus the enclosing pair.
    Add({{u8"宛名区分", u8"1"},
         {u8"印字区分", u8"0"},
         {u8"名前", u8"差出 \"人\""},
         {u8"カナ", u8"ｻｼﾀﾞｼﾆﾝ"},
         {u8"敬称", u8"様"},
         {u8"性別", u8"男"},
         {u8"生年月日", u8"1989/01/08"},
         {u8"郵便番号", u8"100-0001"},
         {u8"都道府県", u8"東京都"},
         {u8"住所１", u8"千代田区,千代田1-1"},
         {u8"住所２", u8" 表ソ\"\" "},
         {u8"電話番号", u8"03-1234-5678"},
         {u8"ＦＡＸ", u8"03-1234-5679"},
         {u8"携帯番号", u8"090-1234-5678"},
         {u8"メール", u8"a@example.jp"},
         {u8"ＨＰ", u8"http://example.jp/?a=1,b=2"},
         {u8"大分類", u8"東京"},
         {u8"小分類", u8"友人"},
         {u8"小分類２", u8"同僚"},
         {u8"備考１", u8"\"\""},
         {u8"備考２", u8"，、。"},
         {u8"顔写真", u8"/home/u/写真.jpg"},
         {u8"更新日", u8"2024/05/01"},
         {u8"登録日", u8"2020/02/29"}});
    Add({{u8"名前", u8"空欄の多い人"}});
    // A record with no values must still come back as a record, or the counts compared below would
    // differ.
    Add({});
    const std::string out = dir.File("book.csv");
    ASSERT_EQ(Export(out, AllFields()), CMyCsvExport::kExported);

    CMyDB copy;
    SetAddressBookFields(copy);
    ShownCsvImport importer(host, copy);
    importer.setAddressBookFields = SetAddressBookFields;
    std::string path = out;
    ASSERT_EQ(importer.Run(path), CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    ASSERT_EQ(copy.RecordCount(), book.RecordCount());
    // Both books got their fields from SetAddressBookFields, so the same index means the same
    // field in each; the record counts were asserted equal first, which keeps r in range for the
    // copy.
    for (int r = 0; r < book.RecordCount(); ++r)
        for (int f = 0; f < book.FieldCount(); ++f)
            EXPECT_STREQ(copy.GetValue(f, r), book.GetValue(f, r))
                << "record " << r << " field " << U8(book.FieldDefs()[f].name);
}

// Shift-JIS keeps 外字 as their codes and says how many; UTF-8 writes the characters the table
// maps them to, says how many codes it had to write as 〓, and reads back through the import.
TEST_F(CsvExport, GaijiLeaveAsCodesInShiftJisAndAsCharactersInUtf8) {
    // Gaiji() is one table shared by the whole process, and it is loaded here from a path where
    // this test has written no file. Only U+20BB7 is registered, under F040; F041 is deliberately
    // left without an entry, so one code can be mapped and the other can't.
    ASSERT_TRUE(Gaiji().Load(dir.File("gaiji.tbl")));
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    book.NewRecord();
    book.SetValueByName(SJ(u8"名前"), "\xF0\x40" + SJ(u8"田 一郎"));
    book.SetValueByName(SJ(u8"住所１"), SJ(u8"森") + "\xF0\x41" + SJ(u8"外町"));
    book.WriteRecord();
    const std::vector<std::string> fields = Names({u8"名前", u8"住所１"});
    const std::string sjis = dir.File("sjis.csv");
    const std::string utf8 = dir.File("utf8.csv");
    const int sjisResult = Export(sjis, fields);
    // The flag stays set on the exporter, so the Shift-JIS export has to run first.
    exporter.utf8 = true;
    const int utf8Result = Export(utf8, fields);
    CMyDB copy;
    SetAddressBookFields(copy);
    ShownCsvImport importer(host, copy);
    importer.setAddressBookFields = SetAddressBookFields;
    std::string path = utf8;
    // Queued only after both exports are done, since a question from either of them would have
    // used the answer up.
    messages.recorder.Answer(MsgResult::Yes);
    const int imported = importer.Run(path);
    // Cleared before the first check of the results, because a failing ASSERT leaves the test at
    // once and the table would carry over into later tests. The import has to be finished by now,
    // as it needs the table to turn 𠮷 back into F040.
    Gaiji().Clear();

    ASSERT_EQ(sjisResult, CMyCsvExport::kExported);
    // The codes are spelled as raw bytes outside SJ(), and both must appear in the file unchanged,
    // whether the table knows them or not.
    EXPECT_EQ(ReadFileBytes(sjis), "\"" + fields[0] + "\",\"" + fields[1] + "\"\r\n\"\xF0\x40" +
                                       SJ(u8"田 一郎\",\"森") + "\xF0\x41" + SJ(u8"外町\"\r\n"));
    ASSERT_EQ(utf8Result, CMyCsvExport::kExported);
    // The file starts with a byte order mark, U+FEFF; F040 becomes 𠮷 and the unregistered F041
    // becomes 〓.
    EXPECT_EQ(ReadFileBytes(utf8),
              Utf8(u8"\uFEFF\"名前\",\"住所１\"\r\n\"𠮷田 一郎\",\"森〓外町\"\r\n"));
    const std::vector<std::string> texts = messages.recorder.TextsUtf8();
    // Each export adds a question and a result, so index 1 is the Shift-JIS result and index 3 the
    // UTF-8 one. The size is checked first because the indexing below does not check it.
    ASSERT_GE(texts.size(), 4u);
    // Counts F040 and F041, since both stay codes here; the UTF-8 message below counts only F041,
    // the one without a character.
    EXPECT_EQ(texts[1], Utf8(u8"正常にエクスポートされました。\n"
                             u8"外字2文字は外字のコードのまま書き出しました。"));
    EXPECT_EQ(texts[3], Utf8(u8"正常にエクスポートされました。\n"
                             u8"外字の表にないコード1文字は〓として書き出しました。"));
    ASSERT_EQ(imported, CMyCsvImport::kImported) << messages.recorder.LastTextUtf8();
    EXPECT_EQ(std::string(copy.GetValueByName(SJ(u8"名前"), 0)), "\xF0\x40" + SJ(u8"田 一郎"));
}

// Goes through RunExport first because Export would clear the filter. The second export then
// replaces the header-only file, so its whole content is the single row.
TEST_F(CsvExport, EmptyViewWritesHeaderOnlyAndNoHeaderWhenOff) {
    Add({{u8"名前", u8"A"}});
    const std::string out = dir.File("out.csv");
    rows.SetFilter(SJ(u8"名前='B'"));
    std::string path = out;
    ASSERT_EQ(RunExport(path, Names({u8"名前", u8"カナ"}), true, rows), CMyCsvExport::kExported);
    EXPECT_EQ(U8(ReadFileBytes(out)), Utf8(u8"\"名前\",\"カナ\"\r\n"));

    messages.recorder.Answer(MsgResult::Yes);  // the export
    messages.recorder.Answer(MsgResult::Yes);  // overwrite
    ASSERT_EQ(Export(out, Names({u8"名前"}), false), CMyCsvExport::kExported);
    EXPECT_EQ(ReadFileBytes(out), "\"A\"\r\n");
}

TEST_F(CsvExport, BareNameGoesToDocumentsWithCsvExtension) {
    Add({{u8"名前", u8"A"}});
    std::string path = "names";
    rows.SetFilter("");
    ASSERT_EQ(RunExport(path, Names({u8"名前"}), true, rows), CMyCsvExport::kExported);
    // The path is passed by reference and comes back completed, so the caller learns where the
    // file really went.
    EXPECT_EQ(path, host.docs + "/names.CSV");
    EXPECT_EQ(U8(ReadFileBytes(path)), Utf8(u8"\"名前\"\r\n\"A\"\r\n"));
    // A name with an extension keeps it.
    path = "names.txt";
    ASSERT_EQ(RunExport(path, Names({u8"名前"}), true, rows), CMyCsvExport::kExported);
    EXPECT_EQ(path, host.docs + "/names.txt");
}

// The refusals come in a fixed order: path, then fields, then the question. Each call gets the
// earlier points right so that only the one under test can stop it.
TEST_F(CsvExport, RefusalsBeforeWriting) {
    std::string path;
    EXPECT_EQ(RunExport(path, Names({u8"名前"}), true, rows), CMyCsvExport::kEmptyPath);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"保存する場所を入力して下さい。"));
    path = dir.File("out.csv");
    EXPECT_EQ(RunExport(path, {}, true, rows), CMyCsvExport::kNoFields);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"転送項目を選択して下さい。"));
    // The target doesn't exist, so this No answers the export question and not the overwrite one.
    messages.recorder.Answer(MsgResult::No);
    EXPECT_EQ(RunExport(path, Names({u8"名前"}), true, rows), CMyCsvExport::kDeclined);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(CsvExport, ExistingFileIsKeptUnlessOverwriteIsConfirmed) {
    Add({{u8"名前", u8"A"}});
    const std::string out = dir.File("out.csv");
    WriteFileBytes(out, "earlier");
    // The overwrite question defaults to No.
    EXPECT_EQ(Export(out, Names({u8"名前"})), CMyCsvExport::kDeclined);
    // The last box is still the question, which shows that a declined export adds no result box
    // after it.
    const MessageBoxRequest& q = messages.recorder.boxes.back();
    EXPECT_EQ(U8(q.text), Utf8(u8"既にファイルが存在します。上書きしてよろしいですか？"));
    EXPECT_EQ(U8(q.caption), Utf8(u8"注意"));
    EXPECT_EQ(q.defaultButton, MsgResult::No);
    EXPECT_EQ(ReadFileBytes(out), "earlier");
}

// One way for the file layer to fail, with the message the user must see. A budget of -1 is used
// where the fault lies elsewhere than in the amount written.
struct WriteFault {
    const char* label;
    int64_t budget;
    bool failRename;
    bool failClose;
    bool failCreate;
    const char8_t* message;
};
// gtest names each case by its label; without a printer it dumps the struct's bytes into
// every test name.
void PrintTo(const WriteFault& c, std::ostream* os) {
    *os << c.label;
}

// CsvExport already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CsvExportFault : public CsvExport, public ::testing::WithParamInterface<WriteFault> {};

// Regression: a failed write was reported as a successful export and left a partial file in
// place of the user's earlier one.
TEST_P(CsvExportFault, FailureIsReportedAndEarlierFileSurvives) {
    const WriteFault& c = GetParam();
    // Each row takes 25 bytes in Shift-JIS (10 + 1 + 12 + 2) and the header 17, so 3000 rows make
    // 75017 bytes. That is just above the 70000 budget, which therefore runs out late in the
    // output, after much of it has been accepted.
    for (int i = 0; i < 3000; ++i) Add({{u8"名前", u8"山田太郎"}, {u8"住所１", u8"東京都港区"}});
    const std::string out = dir.File("out.csv");
    WriteFileBytes(out, "earlier");
    // One Yes for the export and one for the overwrite. Without the second, the overwrite question
    // would fall back to No and the export would end before it reached the fault.
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    int rc = 0;
    {
        // The faults last only for this block; the checks below read the folder after the normal
        // file system is back.
        ScopedFaultyFileSystem faulty;
        faulty.fs.writeBudget = c.budget;
        faulty.fs.failRename = c.failRename;
        faulty.fs.failClose = c.failClose;
        faulty.fs.failCreate = c.failCreate;
        rc = Export(out, Names({u8"名前", u8"住所１"}));
    }
    EXPECT_NE(rc, CMyCsvExport::kExported);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(c.message));
    EXPECT_EQ(messages.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
    EXPECT_EQ(ReadFileBytes(out), "earlier");
    // Nothing but the earlier file is left in the folder.
    int files = 0;
    // A leftover temporary file would raise the count to 2.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    // A failed export must not be offered as a recent file.
    EXPECT_TRUE(host.GetRecentPath(2).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CsvExportFault,
    ::testing::Values(
        WriteFault{"disk_full_first_chunk", 100, false, false, false,
                   u8"ファイルの書き込みに失敗しました。"},
        WriteFault{"disk_full_later_chunk", 70000, false, false, false,
                   u8"ファイルの書き込みに失敗しました。"},
        WriteFault{"close_fails", -1, false, true, false, u8"ファイルの書き込みに失敗しました。"},
        WriteFault{"rename_fails", -1, true, false, false, u8"ファイルの書き込みに失敗しました。"},
        WriteFault{"cannot_create", -1, false, false, true, u8"ファイルオープンに失敗しました。"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CsvExport, FolderInTheWayIsAFailure) {
    Add({{u8"名前", u8"A"}});
    const std::string out = dir.File("taken.csv");
    std::filesystem::create_directories(out);
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    // The file layer refuses to write over anything but a regular file before it creates
    // the temporary file, so the folder is a file that cannot be opened for writing.
    EXPECT_EQ(Export(out, Names({u8"名前"})), CMyCsvExport::kOpenFailed);
    EXPECT_EQ(messages.recorder.LastTextUtf8(), Utf8(u8"ファイルオープンに失敗しました。"));
    EXPECT_TRUE(std::filesystem::is_directory(out));
    int entries = 0;
    // Only regular files are counted, so the folder taken.csv itself adds nothing and a count of 0
    // means no temporary file stayed behind.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 0);
}

// An export over a FIFO or a device put a plain file in its place.
TEST_F(CsvExport, SomethingThatIsNoFileIsNeverWrittenOver) {
    Add({{u8"名前", u8"A"}});
    const std::string out = dir.File("fifo.csv");
    ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
    messages.recorder.Answer(MsgResult::Yes);
    messages.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(Export(out, Names({u8"名前"})), CMyCsvExport::kOpenFailed);
    // Searches for the reason inside the message instead of comparing it whole, so the text around
    // it is free to differ.
    EXPECT_NE(
        messages.recorder.LastTextUtf8().find(Utf8(u8"ファイルではないため、書き込めません。")),
        std::string::npos);
    EXPECT_TRUE(std::filesystem::is_fifo(out));
}

// A move up or down returns the item's new index, or -1 with the list unchanged. From a b c d,
// MoveDown(0) gives b a c d and MoveUp(3) then gives b a d c. Single moves between the lists
// append at the end, while LeftAll and RightAll restore the original field order.
TEST(CsvFields, MovesAndRefusals) {
    CMyCsvFields f;
    f.Reset(std::vector<std::string>{"a", "b", "c", "d"});
    EXPECT_TRUE(f.From().empty());
    EXPECT_EQ(f.To(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(f.MoveUp(0), -1);
    EXPECT_EQ(f.MoveDown(3), -1);
    EXPECT_EQ(f.MoveUp(-1), -1);
    EXPECT_EQ(f.To(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(f.MoveDown(0), 1);
    EXPECT_EQ(f.MoveUp(3), 2);
    EXPECT_EQ(f.To(), (std::vector<std::string>{"b", "a", "d", "c"}));
    EXPECT_TRUE(f.MoveLeft(2));  // d
    EXPECT_TRUE(f.MoveLeft(0));  // b
    EXPECT_FALSE(f.MoveLeft(5));
    EXPECT_EQ(f.From(), (std::vector<std::string>{"d", "b"}));
    EXPECT_TRUE(f.MoveRight(0));
    EXPECT_EQ(f.To(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_FALSE(f.MoveRight(-1));
    f.LeftAll();
    EXPECT_EQ(f.From(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(f.To().empty());
    f.RightAll();
    EXPECT_EQ(f.To(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The export itself shows nothing: without a confirm it declines before writing, and its
// warnings and success come back as its message.
TEST_F(CsvExport, ShowsNothingItselfAndDeclinesWithoutAConfirm) {
    Add({{u8"名前", u8"山田"}});
    rows.SetFilter("");
    std::string path = dir.File("silent.csv");
    // Calls Run directly, bypassing the fixture's RunExport, which would show the message. The
    // empty confirm counts as a No.
    EXPECT_EQ(exporter.Run(path, Names({u8"名前"}), true, rows, {}), CMyCsvExport::kDeclined);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::string empty;
    EXPECT_EQ(exporter.Run(empty, Names({u8"名前"}), true, rows, {}), CMyCsvExport::kEmptyPath);
    EXPECT_EQ(U8(exporter.Message().text), Utf8(u8"保存する場所を入力して下さい。"));
    std::vector<std::string> asked;
    const auto yes = [&](const MessageBoxRequest& q) {
        asked.push_back(U8(q.text));
        return true;
    };
    EXPECT_EQ(exporter.Run(path, Names({u8"名前"}), true, rows, yes), CMyCsvExport::kExported);
    // Only one question is expected: the declined run above left no file, so there is nothing to
    // overwrite.
    EXPECT_EQ(asked, (std::vector<std::string>{Utf8(u8"データを出力します。よろしいですか？")}));
    EXPECT_EQ(U8(exporter.Message().caption), Utf8(u8"住所録"));
    EXPECT_TRUE(messages.recorder.boxes.empty());
}

}  // namespace
