/*
 * Checks how users are named, created, opened and deleted, running CMyUsers against a temporary
 * home with real files. A test prepares the user list, folders and open book, calls one operation,
 * then checks the return code, the recorded message boxes, the current user and the files left on
 * disk. The current user lives in the shared CMyGlobal, so many tests note its name first and
 * compare it after a refusal. Load reads the list file, so a prepared list must be written before
 * it. Failures are provoked by swapping the file system for a faulty one for a short time.
 */
#include "CMyUsers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "BookFixture.h"
#include "CMyGlobal.h"
#include "CMyProfile.h"
#include "Clock.h"
#include "FileSystem.h"
#include "IOpenBook.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

using ::testing::ElementsAre;

// Gives a test its own home, message recorder, settings and open book. Member order matters: the
// book is built on the table and so must come after it, and the home is declared first so that it
// outlives the objects working in its folders.
class UsersTest : public ::testing::Test {
  protected:
    UsersTest() {
        std::filesystem::create_directories(home_.dir().File("prog"));
        global_ = std::make_unique<CMyGlobal>(home_.dir().File("prog/"));
        global_->SetReport(ShowRequest);  // as the program does
        global_->ReadSettings(true);      // the main user "メインユーザー"
    }

    // The program's empty book here is the small fixture's field list.
    void MakeEmpty(CMyDB& db) { FillSmallBook(db, {}); }

    std::string Data(const char8_t* name) const { return global_->Path().DataFile(SJ(name)); }
    void WriteUserList(const std::string& utf8) {
        WriteFileBytes(U8(global_->Path().DataFile("userlist.dat")),
                       SJ(reinterpret_cast<const char8_t*>(utf8.c_str())));
    }

    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    std::unique_ptr<CMyGlobal> global_;
    CMyDB table_;
    // The callback captures this, so the book must not be used beyond the fixture's life.
    CMyTableBook book_{table_, [this](CMyDB& db) { MakeEmpty(db); }};
};

// ---- Names --------------------------------------------------------------------------------

TEST_F(UsersTest, NameChecksGiveEachMessageInOrder) {
    // Both names serve the duplicate cases at the end of the table: TARO must match taro, and the
    // full-width pair must match in the same way.
    WriteUserList("taro\r\nｔａｒｏ２\r\n");
    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    // The rows also fix which refusal is given. "../x" is refused for its dot, the first bad
    // character, not for the slash. "NUL " stays reserved despite the trailing space, while COM0
    // and console are accepted. Fifteen full-width characters make 30 bytes and pass; one more "a"
    // makes 31 and is refused.
    const struct {
        const char8_t* name;
        const char8_t* message;  // empty: accepted
    } cases[] = {
        {u8"", u8"ユーザー名を入力して下さい。"},
        {u8"山田 太郎", u8""},  // a pasted space passes the final test
        {u8"漢字_1(2)", u8""},
        {u8"a/b", u8"使用出来ない文字(/)が使われました。"},
        {u8"../x", u8"使用出来ない文字(.)が使われました。"},
        {u8"..", u8"使用出来ない文字(.)が使われました。"},
        {u8"a&b", u8"使用出来ない文字(&)が使われました。"},
        {u8"a\tb", u8"使用出来ない文字(0x09)が使われました。"},
        {u8"a\x1f", u8"使用出来ない文字(0x1F)が使われました。"},
        {u8"メインユーザー", u8"メインユーザーは作成出来ません。別のユーザー名を入力して下さい。"},
        {u8"YUBIN", u8"システムが使用しています。別のユーザー名を入力して下さい。"},
        {u8"Mail", u8"システムが使用しています。別のユーザー名を入力して下さい。"},
        {u8"con", u8"システムが使用しています。別のユーザー名を入力して下さい。"},
        {u8"Lpt9", u8"システムが使用しています。別のユーザー名を入力して下さい。"},
        {u8"NUL ", u8"システムが使用しています。別のユーザー名を入力して下さい。"},
        {u8"COM0", u8""},
        {u8"console", u8""},
        {u8"TARO", u8"既に存在するユーザーです。"},
        {u8"ＴＡＲＯ２", u8"既に存在するユーザーです。"},  // full-width letters fold too
        {u8"taro3", u8""},
        {u8"あいうえおかきくけこさしすせそ", u8""},  // 30 bytes
        {u8"あいうえおかきくけこさしすせそa",
         u8"ユーザー名は全角１５文字（半角３０文字）以内で入力して下さい。"},
    };
    for (const auto& c : cases) {
        // CheckName hands back the offending byte here and NameMessage prints it, as itself for
        // "/" but as hex for a control character such as 0x09. It is reset so that no byte is
        // carried over from the row before.
        unsigned char bad = 0;
        const int check = users.CheckName(SJ(c.name), &bad);
        EXPECT_EQ(U8(CMyUsers::NameMessage(check, bad)), Utf8(c.message)) << Utf8(c.name);
    }
}

TEST_F(UsersTest, SourceBookNeedsAFolderHoldingKivNdb) {
    const std::string set = home_.dir().File("SV1");
    // The folder exists but is still empty, so the third case fails for the missing book and not
    // for a missing folder.
    std::filesystem::create_directories(set);
    const struct {
        std::string path;
        const char8_t* message;
    } cases[] = {
        {"", u8"パスの指定がありません。"},
        {"kiv.ndb", u8"コピー元の指定がありません。"},
        {set + "/other.ndb", u8"コピー元のファイルが存在しません。"},
    };
    for (const auto& c : cases) {
        messages_.recorder.Clear();
        std::string folder;
        MessageBoxRequest refusal;
        EXPECT_FALSE(CMyUsers::CheckSourceBook(c.path, folder, refusal)) << c.path;
        EXPECT_EQ(U8(refusal.text), Utf8(c.message)) << c.path;
        EXPECT_EQ(refusal.caption, SJ(u8"注意"));
    }
    // With kiv.ndb in place, the path refused in the third case is accepted, although other.ndb
    // itself still does not exist.
    ASSERT_TRUE(WriteSmallBook(set + "/kiv.ndb", {"a"}));
    std::string folder;
    // Any file of the folder names the set: its kiv.ndb is what is restored.
    MessageBoxRequest refusal;
    EXPECT_TRUE(CMyUsers::CheckSourceBook(set + "/other.ndb", folder, refusal));
    EXPECT_TRUE(refusal.text.empty());
    // The folder comes back with its trailing slash, ready for a file name to be appended.
    EXPECT_EQ(folder, set + "/");
}

// ---- Create -------------------------------------------------------------------------------

TEST_F(UsersTest, CreateSavesTheOpenBookAndSettingsThenSwitchesAndLists) {
    // The records and the changed setting belong to the main user. Create must write both to that
    // user's folder before it switches, or they would be lost or end up with the new user.
    FillSmallBook(table_, {"A", "B"});
    global_->SetRitu(150);
    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    ASSERT_EQ(users.Create(SJ(u8"次郎"), book_), CMyUsers::kCreated);

    EXPECT_THAT(messages_.recorder.TextsUtf8(),
                ElementsAre(Utf8(u8"ユーザーを作成します。よろしいですか？")));
    EXPECT_EQ(messages_.recorder.boxes[0].caption, SJ(u8"確認"));
    EXPECT_THAT(BookNames(Data(u8"メインユーザー/kiv.ndb")), ElementsAre("A", "B"));
    CMyProfile previous;
    ASSERT_TRUE(previous.Load(Data(u8"メインユーザー/KivUser.ini")));
    EXPECT_EQ(previous.GetInt("OPT", "RITU", 0), 150);

    EXPECT_EQ(U8(global_->Path().UserName()), Utf8(u8"次郎"));
    EXPECT_TRUE(std::filesystem::is_directory(U8(Data(u8"次郎"))));
    // The list holds created users only; the main user, though present as a user, has no line in
    // it.
    EXPECT_EQ(ReadFileBytes(U8(global_->Path().DataFile("userlist.dat"))), SJ(u8"次郎") + "\r\n");
    // A second user is appended in creation order.
    ASSERT_EQ(users.Create("ann", book_), CMyUsers::kCreated);
    EXPECT_EQ(ReadFileBytes(U8(global_->Path().DataFile("userlist.dat"))),
              SJ(u8"次郎") + "\r\nann\r\n");
}

TEST_F(UsersTest, CreateStopsWithThePreviousUserWhenRefused) {
    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    const std::string before = global_->Path().UserName();

    messages_.recorder.Answer(MsgResult::No);
    EXPECT_EQ(users.Create("ann", book_), CMyUsers::kCreateDeclined);
    // The question comes before any work on disk, so a "No" leaves no folder behind.
    EXPECT_FALSE(std::filesystem::exists(U8(global_->Path().DataFile("ann"))));

    // Without a confirm the steps ask nobody and change nothing.
    CMyUsers silent(*global_, {});
    silent.Load();
    // The boxes of the first attempt are dropped, so the empty check below counts those of the
    // silent object alone.
    messages_.recorder.Clear();
    EXPECT_EQ(silent.Create("ann", book_), CMyUsers::kCreateDeclined);
    EXPECT_TRUE(messages_.recorder.boxes.empty());
    EXPECT_EQ(global_->Path().UserName(), before);

    {
        // The open book holds records and cannot be saved: nothing switches.
        FillSmallBook(table_, {"A"});
        ScopedFaultyFileSystem faulty;
        // Saving the book depends on a rename, so this fault stops Create at its first step,
        // before the new folder matters.
        faulty.fs.failRename = true;
        EXPECT_EQ(users.Create("ann", book_), CMyUsers::kCreateSaveFailed);
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"開く前のデータ保存に失敗しました。"));
    }
    {
        // The new folder cannot be written.
        table_.ClearRecords();
        ScopedFaultyFileSystem faulty;
        faulty.fs.failCreate = true;
        EXPECT_EQ(users.Create("ann", book_, false), CMyUsers::kCreateBadFolder);
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"不正なユーザー名です。"));
    }
    EXPECT_EQ(global_->Path().UserName(), before);
    EXPECT_TRUE(users.Names().empty());
    // None of the refused attempts may have written the list, not even as an empty file.
    EXPECT_FALSE(std::filesystem::exists(U8(global_->Path().DataFile("userlist.dat"))));
}

// A folder that can be written but a list that cannot: the new user would be lost.
class ListFailingFs : public FaultyFileSystem {
  public:
    // Refuses the list file and passes other paths on. The name is searched for anywhere in the
    // path, so a temporary file whose name contains "userlist.dat" is refused too.
    std::unique_ptr<IFile> Create(const std::string& path) override {
        if (path.find("userlist.dat") != std::string::npos) return nullptr;
        return FaultyFileSystem::Create(path);
    }
};

TEST_F(UsersTest, CreateIsUndoneWhenTheListCannotBeWritten) {
    CMyUsers users(*global_, AskThroughMessages);
    const std::string before = global_->Path().UserName();
    ListFailingFs fs;
    // The replacement is a local object, so the previous file system must be back before the test
    // ends. The result is kept in rc and checked only after that.
    IFileSystem* previous = SetFileSystem(&fs);
    const int rc = users.Create("ann", book_, false);
    SetFileSystem(previous);
    EXPECT_EQ(rc, CMyUsers::kCreateListFailed);
    EXPECT_EQ(global_->Path().UserName(), before);
    EXPECT_TRUE(users.Names().empty());
}

TEST_F(UsersTest, DeletedUsersFolderAsksBeforeItIsTakenOver) {
    // A folder with data but no line in the list is what Delete leaves behind, so the name passes
    // the duplicate check and the clash shows up only at the folder.
    std::filesystem::create_directories(U8(Data(u8"花子")));
    WriteFileBytes(U8(Data(u8"花子/KivUser.ini")), "[OPT]\r\nRITU=120\r\n");
    CMyUsers users(*global_, AskThroughMessages);
    const std::string before = global_->Path().UserName();

    // "No" is the default: the previous user stays.
    EXPECT_EQ(users.Create(SJ(u8"花子"), book_, false), CMyUsers::kCreateKeptData);
    // The first box is the usual creation question, the second the one about existing data. With
    // no answer queued, creation went ahead but the takeover was declined.
    ASSERT_EQ(messages_.recorder.boxes.size(), 2u);
    const MessageBoxRequest& q = messages_.recorder.boxes[1];
    EXPECT_EQ(U8(q.text), Utf8(u8"既存データが存在します。\n上書きしますがよろしいですか？"));
    EXPECT_EQ(q.caption, SJ(u8"確認"));
    EXPECT_EQ(q.icon, MsgIcon::Warning);
    EXPECT_EQ(q.defaultButton, MsgResult::No);
    EXPECT_EQ(global_->Path().UserName(), before);
    EXPECT_TRUE(users.Names().empty());

    // The old files cannot be set aside: nothing changes.
    {
        ScopedFaultyFileSystem faulty;
        faulty.fs.failRename = true;
        messages_.recorder.Clear();
        // One answer for each of the two questions; a single Yes would leave the takeover at its
        // default, No.
        messages_.recorder.Answer(MsgResult::Yes);
        messages_.recorder.Answer(MsgResult::Yes);
        EXPECT_EQ(users.Create(SJ(u8"花子"), book_, false), CMyUsers::kCreateSetAsideFailed);
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"既存データを退避できませんでした。"));
        EXPECT_EQ(global_->Path().UserName(), before);
        EXPECT_TRUE(users.Names().empty());
    }
    // Taken over: the old folder is set aside whole, the new user starts with nothing of it.
    SetFixedClock(2025, 3, 4, 5, 6, 7);
    // The set-aside name is built from the clock: 2025-03-04 05:06:07 gives 20250304-050607. That
    // folder is made here in advance, so Create has to avoid the clash and add "-2".
    std::filesystem::create_directories(U8(Data(u8"花子.20250304-050607.old")));
    messages_.recorder.Answer(MsgResult::Yes);
    messages_.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(users.Create(SJ(u8"花子"), book_, false), CMyUsers::kCreated);
    ClearFixedClock();
    const std::string aside = Data(u8"花子.20250304-050607-2.old");
    EXPECT_EQ(users.SetAsideFolder(), aside);
    EXPECT_EQ(ReadFileBytes(U8(aside + "/KivUser.ini")), "[OPT]\r\nRITU=120\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(U8(Data(u8"花子"))));
    global_->ReadSettings(false);
    // The old file said 120. The new folder is empty, so reading the settings again must give 100,
    // with nothing carried over from the set-aside data.
    EXPECT_EQ(global_->Ritu(), 100);
    // The dots keep the set-aside folder from ever being taken for a user.
    EXPECT_EQ(users.CheckName(SJ(u8"花子.20250304-050607-2.old")), CMyUsers::kNameBadChar);
}

// ---- Open and delete ----------------------------------------------------------------------

TEST_F(UsersTest, OpenSwitchesBooksAndSettingsBothWays) {
    // Row 0 is the main user and the list starts at row 1, so bob is row 1 and "empty" is row 2.
    WriteUserList("bob\r\nempty\r\n");
    std::filesystem::create_directories(U8(global_->Path().DataFile("bob")));
    ASSERT_TRUE(WriteSmallBook(global_->Path().DataFile("bob/kiv.ndb"), {"B1", "B2"}));
    WriteFileBytes(U8(global_->Path().DataFile("bob/KivUser.ini")), "[OPT]\r\nRITU=75\r\n");
    FillSmallBook(table_, {"M1"});
    global_->SetRitu(130);

    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    bool saved = false, found = false;
    // Open has to save the old user's book and settings before it loads the new ones, since both
    // pass through the same table and settings object. M1 in the main user's folder, checked
    // below, shows that order.
    ASSERT_TRUE(users.Open(1, book_, saved, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(global_->Path().UserName(), "bob");
    EXPECT_THAT(NamesOf(table_), ElementsAre("B1", "B2"));
    EXPECT_EQ(global_->Ritu(), 75);
    EXPECT_THAT(BookNames(Data(u8"メインユーザー/kiv.ndb")), ElementsAre("M1"));

    // Both flags are passed by reference; saved is cleared again so that the earlier switch has no
    // say in this one.
    saved = false;
    ASSERT_TRUE(users.Open(0, book_, saved, found));
    EXPECT_EQ(U8(global_->Path().UserName()), Utf8(u8"メインユーザー"));
    EXPECT_THAT(NamesOf(table_), ElementsAre("M1"));
    // 130 was set only in memory, so getting it back shows that the first switch wrote it to the
    // main user's settings.
    EXPECT_EQ(global_->Ritu(), 130);

    // A user without a book: the caller makes the empty book; its folder is made.
    saved = false;
    ASSERT_TRUE(users.Open(2, book_, saved, found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(std::filesystem::is_directory(U8(global_->Path().DataFile("empty"))));
}

TEST_F(UsersTest, OpenRefusalsLeaveThePreviousUser) {
    // Load accepts the entry "../out" as row 3; it is Open that has to refuse it.
    WriteUserList("bob\r\nbroken\r\n../out\r\n");
    std::filesystem::create_directories(U8(global_->Path().DataFile("broken")));
    // The length is given because the text holds a zero byte; without it the string would stop
    // after one byte.
    WriteFileBytes(U8(global_->Path().DataFile("broken/kiv.ndb")), std::string("\x05\x00", 2));
    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    const std::string before = global_->Path().UserName();
    const struct {
        int row;
        const char8_t* message;
    } cases[] = {
        {-1, u8"ユーザーを選択してください。"},
        {0, u8"既に開かれています。"},
        {2, u8"読み込みに失敗しました。"},
        {3, u8"不正なユーザー名です。"},
    };
    for (const auto& c : cases) {
        messages_.recorder.Clear();
        bool saved = false, found = false;
        EXPECT_FALSE(users.Open(c.row, book_, saved, found)) << c.row;
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(c.message)) << c.row;
        // For row 2 this matters most: the book is found but cannot be read, so the failure comes
        // late and the switch must still not stand.
        EXPECT_EQ(global_->Path().UserName(), before);
    }
    // Refusing row 3 must also mean that the folder "../out" leads to was not created.
    EXPECT_FALSE(std::filesystem::exists(home_.dir().path() + "/home/.local/share/tavrin/out"));

    // "No" to the question opens nothing.
    messages_.recorder.Clear();
    messages_.recorder.Answer(MsgResult::No);
    bool saved = false, found = false;
    EXPECT_FALSE(users.Open(1, book_, saved, found));
    EXPECT_EQ(global_->Path().UserName(), before);

    // The open book cannot be saved first.
    FillSmallBook(table_, {"M1"});
    ScopedFaultyFileSystem faulty;
    faulty.fs.failRename = true;
    EXPECT_FALSE(users.Open(1, book_, saved, found));
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"開く前のデータ保存に失敗しました。"));
    EXPECT_EQ(global_->Path().UserName(), before);
}

TEST_F(UsersTest, LegacyMainUserIsOpenAsTheFirstRow) {
    // A settings file directly in the data folder, not in a user's own folder, makes Load give the
    // main user the empty name.
    WriteFileBytes(U8(global_->Path().DataFile("KivUser.ini")), "[OPT]\r\nRITU=100\r\n");
    WriteUserList("bob\r\n");
    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    EXPECT_EQ(users.RowUser(0), "");
    // The fixture read its settings before that file existed and chose the named main user, so the
    // current user is set by hand to match row 0.
    global_->Path().SetUser("");
    bool saved = false, found = false;
    EXPECT_FALSE(users.Open(0, book_, saved, found));
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"既に開かれています。"));
    // Coming back from another user opens the data folder itself.
    ASSERT_TRUE(users.Open(1, book_, saved, found));
    saved = false;
    ASSERT_TRUE(users.Open(0, book_, saved, found));
    EXPECT_EQ(global_->Path().UserName(), "");
    EXPECT_EQ(global_->Path().UserFile("kiv.ndb"), global_->Path().DataFolder() + "kiv.ndb");
}

TEST_F(UsersTest, DeleteRemovesOnlyTheListEntry) {
    WriteUserList("bob\r\nann\r\n");
    std::filesystem::create_directories(U8(global_->Path().DataFile("bob")));
    CMyUsers users(*global_, AskThroughMessages);
    users.Load();
    // Makes ann, row 2, the open user, so that her row is refused below while bob's can still be
    // deleted.
    global_->Path().SetUser("ann");

    const struct {
        int row;
        const char8_t* message;
    } refused[] = {
        {-1, u8"ユーザーを選択してください。"},
        {0, u8"削除できないデータです。"},
        {2, u8"開いているユーザーは削除できません。"},
    };
    for (const auto& c : refused) {
        messages_.recorder.Clear();
        EXPECT_FALSE(users.Delete(c.row));
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(c.message)) << c.row;
    }
    {
        ScopedFaultyFileSystem faulty;
        // Deleting rewrites the list file. When that fails, the names in memory must stay at two,
        // or they would no longer agree with the file.
        faulty.fs.failCreate = true;
        EXPECT_FALSE(users.Delete(1));
        EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"削除に失敗しました。"));
        EXPECT_EQ(users.Names().size(), 2u);
    }
    // The same row is deleted again without a new Load, which works because the failed attempt
    // left the rows unchanged.
    ASSERT_TRUE(users.Delete(1));
    EXPECT_EQ(ReadFileBytes(U8(global_->Path().DataFile("userlist.dat"))), "ann\r\n");
    // Bob's data stays on disk, so creating a user of that name later meets the question about
    // existing data.
    EXPECT_TRUE(std::filesystem::is_directory(U8(global_->Path().DataFile("bob"))));
}

}  // namespace
