/*
 * Checks that sample contacts are written only into a missing or empty address book, and that any
 * other book keeps its bytes. Some tests call MakeDemoBook directly and read the saved table and
 * category lists back from disk. The others start the command-line tool as a separate process and
 * judge it by its exit status, its captured output and the book it leaves. The last two hold a
 * lock in the test process while the tool runs, and must let it go again. All share a fixture that
 * keeps the files in a scratch home and fixes the date.
 */
#include "DemoBook.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "AddressBookFields.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Messages.h"
#include "ProgramLock.h"
#include "SingleInstanceLock.h"
#include "TestEnv.h"

namespace {

class DemoBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(home_.dir().File("prog"));
        // The fixed date is what the fill test expects in 登録日, "2024/06/01".
        SetFixedClock(2024, 6, 1);
        global_.ReadSettings(true);
        // UserFile gives the program's Shift-JIS path; path_ keeps it in UTF-8 for the file
        // helpers and std::filesystem.
        path_ = U8(global_.Path().UserFile("kiv.ndb"));
    }
    void TearDown() override { ClearFixedClock(); }

    // Declared before global_, which is constructed from its folder; members are built in this
    // order and destroyed in reverse.
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    CMyGlobal global_{home_.dir().File("prog/")};
    std::string path_;
};

TEST_F(DemoBookTest, FillsAMissingBookWithAWorkingSample) {
    int records = 0;
    // The record count comes back through the second argument and is compared below with the table
    // loaded from disk.
    ASSERT_EQ(MakeDemoBook(global_, records), kDemoWritten);
    EXPECT_EQ(path_, global_.Path().DataFolder() + U8(SJ(u8"メインユーザー")) + "/kiv.ndb");

    CMyDB db;
    ASSERT_EQ(db.Load(global_.Path().UserFile("kiv.ndb")), 0);
    ASSERT_EQ(db.RecordCount(), records);
    EXPECT_GE(records, 30);
    EXPECT_EQ(db.FieldCount(), 24);

    std::set<std::string> rows;  // first kana of each recipient's reading
    int senders = 0, marked = 0;
    for (int r = 0; r < db.RecordCount(); ++r) {
        const std::string kana = db.GetValueByName(SJ(u8"カナ"), r);
        ASSERT_FALSE(kana.empty());
        // Half-width katakana readings only (A1-DF), with spaces between the parts.
        for (unsigned char c : kana) EXPECT_TRUE(c == ' ' || (c >= 0xA1 && c <= 0xDF)) << r;
        EXPECT_FALSE(std::string(db.GetValueByName(SJ(u8"郵便番号"), r)).empty());
        EXPECT_FALSE(std::string(db.GetValueByName(SJ(u8"住所１"), r)).empty());
        EXPECT_EQ(std::string(db.GetValueByName(SJ(u8"登録日"), r)), "2024/06/01");
        const bool sender = std::string(db.GetValueByName(SJ(u8"宛名区分"), r)) == "1";
        const bool mark = std::string(db.GetValueByName(SJ(u8"印字区分"), r)) == "1";
        if (sender) {
            ++senders;
            EXPECT_TRUE(mark);
            EXPECT_FALSE(std::string(db.GetValueByName(SJ(u8"メール"), r)).empty());
        } else {
            // A half-width kana is one byte in Shift-JIS, so the first byte is a whole character.
            // Only recipients are collected, so the sender cannot stand in for a missing kana row.
            rows.insert(U8(kana.substr(0, 1)));
            marked += mark ? 1 : 0;
        }
    }
    EXPECT_EQ(senders, 1);
    EXPECT_GT(marked, 0);
    // Exactly one record is the sender, so records - 1 is the number of recipients. Some of them,
    // but not all, must be marked for printing.
    EXPECT_LT(marked, records - 1);
    // Someone behind every kana index button: ｱ ｲ | ｶ ｷ | ｻ ｽ | ﾀ ﾂ | ﾅ ﾆ | ﾊ ﾌ | ﾏ ﾓ | ﾔ ﾖ |
    // ﾘ ﾛ | ﾜ.
    for (const char8_t* k :
         {u8"ｱ", u8"ｶ", u8"ｻ", u8"ﾀ", u8"ﾅ", u8"ﾊ", u8"ﾏ", u8"ﾔ", u8"ﾘ", u8"ﾜ"}) {
        EXPECT_TRUE(rows.count(Utf8(k))) << Utf8(k);
    }

    int count = 0;
    const char8_t* const* majors = DemoMajorCategories(count);
    std::string expected;
    // The list file holds one category per line, each ended by CR LF, in the order
    // DemoMajorCategories gives them.
    for (int i = 0; i < count; ++i) expected += SJ(majors[i]) + "\r\n";
    EXPECT_EQ(ReadFileBytes(U8(global_.Path().UserFile("kiv_ms01.nms"))), expected);
    EXPECT_FALSE(ReadFileBytes(U8(global_.Path().UserFile("kiv_ms02.nms"))).empty());
    // Every category a contact carries is one of the lists.
    const std::string minors = ReadFileBytes(U8(global_.Path().UserFile("kiv_ms02.nms")));
    for (int r = 0; r < db.RecordCount(); ++r) {
        const std::string major = db.GetValueByName(SJ(u8"大分類"), r);
        const std::string minor = db.GetValueByName(SJ(u8"小分類"), r);
        // A contact may have no category, so only filled ones are looked up.
        if (!major.empty()) {
            EXPECT_NE(expected.find(major + "\r\n"), std::string::npos);
        }
        if (!minor.empty()) {
            EXPECT_NE(minors.find(minor + "\r\n"), std::string::npos);
        }
    }
}

// A book that has its fields but no records counts as empty and is filled. The user's two
// categories keep their place at the top of the list, and three sample ones follow them.
TEST_F(DemoBookTest, FillsAnEmptyBookAndKeepsTheUsersCategories) {
    CMyDB empty;
    ASSERT_EQ(SetAddressBookFields(empty), 0);
    ASSERT_EQ(empty.Save(global_.Path().UserFile("kiv.ndb")), 0);
    // WriteFileBytes takes a UTF-8 path, while Save above takes the Shift-JIS one as it is.
    WriteFileBytes(U8(global_.Path().UserFile("kiv_ms01.nms")), SJ(u8"取引先\r\n仕事\r\n"));
    int records = 0;
    ASSERT_EQ(MakeDemoBook(global_, records), kDemoWritten);
    EXPECT_GT(records, 0);
    EXPECT_EQ(ReadFileBytes(U8(global_.Path().UserFile("kiv_ms01.nms"))),
              SJ(u8"取引先\r\n仕事\r\n友人\r\n家族・親戚\r\n趣味\r\n"));
}

TEST_F(DemoBookTest, RefusesABookWithRecordsOrAnUnreadableFile) {
    CMyDB db;
    ASSERT_EQ(SetAddressBookFields(db), 0);
    db.NewRecord();
    db.SetValueByName(SJ(u8"名前"), SJ(u8"本物の人"));
    db.WriteRecord();
    ASSERT_EQ(db.Save(global_.Path().UserFile("kiv.ndb")), 0);
    const std::string before = ReadFileBytes(path_);
    // Starts at a value other than 0, so the check below proves that a refusal resets the count.
    int records = 7;
    EXPECT_EQ(MakeDemoBook(global_, records), kDemoBookHasRecords);
    EXPECT_EQ(records, 0);
    EXPECT_EQ(ReadFileBytes(path_), before);
    // The refusal must come before the category lists are written, not just before the book is.
    EXPECT_FALSE(std::filesystem::exists(U8(global_.Path().UserFile("kiv_ms01.nms"))));

    // Replaces the valid book with bytes that cannot be loaded. This must give its own result and
    // not pass for an empty book.
    WriteFileBytes(path_, "not a table file");
    EXPECT_EQ(MakeDemoBook(global_, records), kDemoBookUnreadable);
    EXPECT_EQ(ReadFileBytes(path_), "not a table file");
}

TEST_F(DemoBookTest, AFailedSaveLeavesNoHalfBook) {
    ScopedFaultyFileSystem faulty;
    // Makes the rename step of the save fail; afterwards no file may stand under the book's name.
    faulty.fs.failRename = true;
    int records = 0;
    EXPECT_EQ(MakeDemoBook(global_, records), kDemoWriteFailed);
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(DemoBookTest, CommandLine) {
    const std::string cli = NORVELA_CLI;
    const std::string run =
        cli + " demo >" + home_.dir().File("out") + " 2>" + home_.dir().File("err");
    ASSERT_EQ(std::system(run.c_str()), 0) << ReadFileBytes(home_.dir().File("err"));
    EXPECT_NE(ReadFileBytes(home_.dir().File("out")).find("sample contacts written to"),
              std::string::npos);
    // The tool is not portable (no kiv.ini beside it), so the book is in the test's data home.
    const std::string book = home_.dir().path() + "/home/.local/share/tavrin/kiv/" +
                             Utf8(u8"メインユーザー") + "/kiv.ndb";
    EXPECT_TRUE(std::filesystem::exists(book));
    const std::string written = ReadFileBytes(book);
    // The same command again now meets the book it wrote itself. The shell empties both output
    // files first, so the message found in err is from this second run.
    EXPECT_NE(std::system(run.c_str()), 0);
    EXPECT_NE(ReadFileBytes(home_.dir().File("err")).find("already holds contacts"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(book), written);
}

// A damaged first length field made the book load as an empty one, and demo replaced all its
// contacts with samples.
TEST_F(DemoBookTest, CommandLineRefusesADamagedBook) {
    const std::string run = std::string(NORVELA_CLI) + " demo >" + home_.dir().File("out") + " 2>" +
                            home_.dir().File("err");
    ASSERT_EQ(std::system(run.c_str()), 0) << ReadFileBytes(home_.dir().File("err"));
    const std::string book = home_.dir().path() + "/home/.local/share/tavrin/kiv/" +
                             Utf8(u8"メインユーザー") + "/kiv.ndb";
    std::string damaged = ReadFileBytes(book);
    // 4 + 2784 + 8 = 2796, the same byte number that the error message must name below.
    const size_t firstLength = 4 + 116 * 24 + 8;
    ASSERT_EQ(firstLength, 2796u);
    // Four bytes replace four, so the file keeps its length and only this field is wrong. Read as
    // a little-endian 32-bit number they give 2147483647, far more than the file can hold.
    damaged.replace(firstLength, 4, "\xff\xff\xff\x7f");
    WriteFileBytes(book, damaged);
    EXPECT_NE(std::system(run.c_str()), 0);
    const std::string err = ReadFileBytes(home_.dir().File("err"));
    EXPECT_NE(err.find("is damaged at byte 2796; it was left unchanged"), std::string::npos) << err;
    // Compared with the damaged bytes, not the good ones: the tool must neither repair nor replace
    // the book.
    EXPECT_EQ(ReadFileBytes(book), damaged);
}

}  // namespace

// While Norvela runs, its book lives in memory and is written at exit: a command that wrote the
// book meanwhile would be overwritten, so it refuses to run.
TEST_F(DemoBookTest, CommandLineRefusesWhileTheProgramRuns) {
    // The test process plays the running program by holding its lock while the tool is started.
    SingleInstanceLock program;
    ASSERT_TRUE(program.Acquire(SingleInstanceLock::DefaultPath()));
    const std::string run = std::string(NORVELA_CLI) + " demo >" + home_.dir().File("out") + " 2>" +
                            home_.dir().File("err");
    EXPECT_NE(std::system(run.c_str()), 0);
    EXPECT_NE(ReadFileBytes(home_.dir().File("err"))
                  .find(Utf8(u8"キヴトモ: 「Norvela」は既に起動されています")),
              std::string::npos)
        << ReadFileBytes(home_.dir().File("err"));
    const std::string book = home_.dir().path() + "/home/.local/share/tavrin/kiv/" +
                             Utf8(u8"メインユーザー") + "/kiv.ndb";
    // No book existed before, so its absence shows that the tool gave up before writing anything.
    EXPECT_FALSE(std::filesystem::exists(book));
    program.Release();
    // The same command succeeds once the lock is released, so the lock was the only thing in its
    // way.
    EXPECT_EQ(std::system(run.c_str()), 0) << "runs once the program has ended";
}

// The only lock lived in $XDG_RUNTIME_DIR: a command started with another runtime folder, or
// none (cron), ran beside the program on the same book.
TEST_F(DemoBookTest, CommandLineWithAnotherRuntimeFolderMeetsTheLockInTheDataFolder) {
    // Only the lock in the data folder is taken here, so the refusals below cannot come from one
    // in a runtime folder.
    ASSERT_EQ(ProgramLock::Take(global_.Path().DataFolder()), ProgramLock::kTaken);
    const std::string book = home_.dir().path() + "/home/.local/share/tavrin/kiv/" +
                             Utf8(u8"メインユーザー") + "/kiv.ndb";
    std::filesystem::create_directories(home_.dir().File("other-runtime"));
    // The first run points the tool at another runtime folder, the second removes the variable
    // with env -u. Both elements must be std::string for the list's type to be deduced.
    for (const std::string& env : {"XDG_RUNTIME_DIR=" + home_.dir().File("other-runtime"),
                                   std::string("-u XDG_RUNTIME_DIR")}) {
        const std::string run = "env " + env + " " + NORVELA_CLI + " demo >" +
                                home_.dir().File("out") + " 2>" + home_.dir().File("err");
        EXPECT_NE(std::system(run.c_str()), 0) << env;
        EXPECT_NE(ReadFileBytes(home_.dir().File("err")).find(Utf8(u8"既に起動されています")),
                  std::string::npos)
            << env << ReadFileBytes(home_.dir().File("err"));
        EXPECT_FALSE(std::filesystem::exists(book)) << env;
    }
    // Take is a static call with no object to release the lock at the end of the scope. The checks
    // in the loop are EXPECTs, which do not end the test, so a failed one still leads here.
    ProgramLock::Release();
}
