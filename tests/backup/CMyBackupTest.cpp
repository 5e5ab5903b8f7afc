/*
 * Drives CMyBackup against real files in a test home, checking both the sets it writes and the
 * settings it moves on. BackupTest lays out a user taro and a backup folder. A backup should
 * gather its files in a .new folder, swap it in as SV1, SV2 and so on, then move on the set
 * counter, the date and back.ls2. RestoreTest and NewUserRestoreTest go the other way, from a set
 * into a user jiro with an in-memory book. Failures and kills are simulated by swapping the
 * process-wide file system, which has to be put back before the next normal run.
 */
#include "CMyBackup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "BookFixture.h"
#include "CMyGaiji.h"
#include "CMyGlobal.h"
#include "CMyUsers.h"
#include "Clock.h"
#include "FileSystem.h"
#include "IOpenBook.h"
#include "Messages.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Every file below a folder with its bytes, by path relative to it.
std::map<std::string, std::string> Tree(const std::string& folder) {
    // Folders are entered as "<dir>", so an empty or missing folder also shows when two trees are
    // compared. A folder that does not exist gives an empty map, the same as an empty one. The map
    // sorts by path, which puts a folder ahead of the files in it.
    std::map<std::string, std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string rel = fs::relative(e.path(), folder).string();
        out[rel] = e.is_directory() ? std::string("<dir>") : ReadFileBytes(e.path().string());
    }
    return out;
}

// Holds taro's folder with a sample of each kind of file a set takes, plus sub.nms, a folder whose
// name looks like one of them. Backups rotate over two sets unless a test calls SetHBackSu.
class BackupTest : public ::testing::Test {
  protected:
    BackupTest() {
        // The tests compare exact dates in back.ls2 and in the settings, so the clock is fixed
        // before anything else runs.
        SetFixedClock(2026, 1, 1);
        fs::create_directories(home_.dir().File("prog"));
        global_ = std::make_unique<CMyGlobal>(home_.dir().File("prog/"));
        global_->SetReport(ShowRequest);  // as the program does
        global_->ReadSettings(true);
        global_->Path().SetUser("taro");
        user_ = global_->Path().UserFolder();
        EXPECT_TRUE(WriteSmallBook(user_ + "/kiv.ndb", {"A", "B", "C"}));
        // Written after ReadSettings, so this SU_CU=1 does not reach global_. The counter in
        // memory starts at 0, and the first backup goes to SV1 rather than SV2.
        WriteFileBytes(user_ + "/KivUser.ini", "[HBACK]\r\nSU_CU=1\r\n");
        WriteFileBytes(user_ + "/kiv_ms01.nms", "cat\r\n");
        WriteFileBytes(user_ + "/HyoList.dat", "LI");
        WriteFileBytes(user_ + "/a.ndp", "layout a");
        WriteFileBytes(user_ + "/b.NDP", "layout b");  // copied from Windows in capitals
        WriteFileBytes(user_ + "/x.prd", "printer");
        fs::create_directories(user_ + "/sub.nms");  // a folder is never copied
        fs::create_directories(user_ + "/mail");
        WriteFileBytes(user_ + "/mail/a.mlt", "mail");
        WriteFileBytes(user_ + "/mail/list.log", "log");
        WriteFileBytes(user_ + "/mail/b.mlb", "body");
        backup_ = home_.dir().File("backup");
        fs::create_directories(backup_);
        global_->SetHBackOn(1);
        global_->SetHBackPath(backup_);
        global_->SetHBackSu(2);
    }
    // The fixed date lives outside the fixture and would otherwise carry over into later tests.
    ~BackupTest() override { ClearFixedClock(); }

    std::string Set(int n) const { return backup_ + "/taro/SV" + std::to_string(n); }
    std::string BackLs2() const { return ReadFileBytes(user_ + "/back.ls2"); }

    // Declared ahead of global_, so the home is destroyed after it.
    ScopedTestHome home_;
    // The warnings of the steps run, in UTF-8; Clear starts afresh.
    std::vector<std::string> Warned() const {
        std::vector<std::string> out;
        for (const std::string& w : warnings_) out.push_back(ToUtf8(w));
        return out;
    }
    std::string LastWarned() const { return warnings_.empty() ? "" : ToUtf8(warnings_.back()); }
    void Clear() {
        // Two channels have to be emptied: boxes shown through the message recorder, and the
        // warnings the backup steps put into warnings_.
        messages_.recorder.Clear();
        warnings_.clear();
    }

    ScopedMessageRecorder messages_;
    CMyBackup::Warnings warnings_;
    std::unique_ptr<CMyGlobal> global_;
    std::string user_;
    std::string backup_;
};

// Each run has its own day, so the dates in back.ls2 tell which run wrote a set. With two sets, 1
// January goes to SV1, 2 January to SV2 and 3 January to SV1 again, which leaves 01/03 for set 1
// and 01/02 for set 2.
TEST_F(BackupTest, SetsRotateWithTheirFilesInOrderAndBackLs2DatesEach) {
    std::vector<std::string> copied;
    const auto progress = [&](const std::string& path) {
        // Cuts off the backup folder and the slash after it, leaving paths such as
        // taro/SV1.new/kiv.ndb.
        copied.push_back(path.substr(backup_.size() + 1));
    };
    int n = 0;
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_, progress, &n), CMyBackup::kDone);
    EXPECT_EQ(n, 1);
    // The order counts here: the book comes first and the mail files last. The paths also show
    // that files go into SV1.new and not straight into SV1. The folder sub.nms must not appear.
    EXPECT_THAT(copied, ElementsAre("taro/SV1.new/kiv.ndb", "taro/SV1.new/KivUser.ini",
                                    "taro/SV1.new/kiv_ms01.nms", "taro/SV1.new/HyoList.dat",
                                    "taro/SV1.new/a.ndp", "taro/SV1.new/b.NDP",
                                    "taro/SV1.new/x.prd", "taro/SV1.new/mail/a.mlt",
                                    "taro/SV1.new/mail/list.log", "taro/SV1.new/mail/b.mlb"));
    SetFixedClock(2026, 1, 2);
    // A trailing slash on the folder must lead to the same sets, and an empty progress callback
    // must be accepted.
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_ + "/", warnings_, {}, &n), CMyBackup::kDone);
    EXPECT_EQ(n, 2);
    // After the last set the counter wraps: with two sets it reads 1 after SV1 and 0 after SV2, so
    // 0 means that SV1 is next.
    EXPECT_EQ(global_->HBackSuCu(), 0);
    SetFixedClock(2026, 1, 3);
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_, {}, &n), CMyBackup::kDone);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(global_->HBackSuCu(), 1);
    EXPECT_EQ(global_->HBackYmd(), 20260103);
    EXPECT_TRUE(warnings_.empty());
    EXPECT_TRUE(messages_.recorder.boxes.empty());

    EXPECT_EQ(U8(BackLs2()), "1:保存日：2026/01/03\r\n2:保存日：2026/01/02\r\n");
    std::vector<std::string> sets;
    for (const auto& e : fs::directory_iterator(backup_ + "/taro"))
        sets.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted before they are compared
    // in order.
    std::sort(sets.begin(), sets.end());
    EXPECT_THAT(sets, ElementsAre("SV1", "SV2"));  // no .new or .old left
    const auto tree = Tree(Set(1));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : tree) names.push_back(name);
    EXPECT_THAT(names, ElementsAre("HyoList.dat", "KivUser.ini", "a.ndp", "b.NDP", "kiv.ndb",
                                   "kiv_ms01.nms", "mail", "mail/a.mlt", "mail/b.mlb",
                                   "mail/list.log", "x.prd"));
    EXPECT_EQ(tree.at("kiv.ndb"), ReadFileBytes(user_ + "/kiv.ndb"));
}

// One leftover is itself a link and the other is a folder holding a link, both pointing at
// elsewhere. With two sets, the two backups meet SV1.new and then SV2.new. Clearing them may
// delete the links but nothing behind them.
TEST_F(BackupTest, LeftoversOfAStoppedRunAreRemovedWithoutFollowingLinks) {
    const std::string elsewhere = home_.dir().File("elsewhere");
    fs::create_directories(elsewhere + "/inner");
    WriteFileBytes(elsewhere + "/keep.txt", "mine");
    fs::create_directories(backup_ + "/taro");
    fs::create_directory_symlink(elsewhere, Set(1) + ".new");
    fs::create_directories(Set(2) + ".new");
    fs::create_directory_symlink(elsewhere, Set(2) + ".new/link");
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    EXPECT_EQ(ReadFileBytes(elsewhere + "/keep.txt"), "mine");
    EXPECT_TRUE(fs::is_directory(elsewhere + "/inner"));
    EXPECT_FALSE(fs::exists(Set(2) + "/link"));
    EXPECT_TRUE(fs::exists(Set(2) + "/kiv.ndb"));

    // Stopped between the renames of the swap: the set waits as .old and comes back when the
    // next backup cannot finish.
    fs::rename(Set(1), Set(1) + ".old");
    // Without its book the next backup is bound to fail. The counter has wrapped to 0 after two
    // runs, so that backup aims at SV1, the very set waiting as SV1.old, and has to bring it back.
    fs::remove(user_ + "/kiv.ndb");
    EXPECT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kCopyFailed);
    EXPECT_TRUE(fs::exists(Set(1) + "/kiv.ndb"));
    EXPECT_FALSE(fs::exists(Set(1) + ".old"));
}

TEST_F(BackupTest, UserWithoutMailFolderGetsAnEmptyOne) {
    fs::remove_all(user_ + "/mail");
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    EXPECT_TRUE(fs::is_directory(Set(1) + "/mail"));
    EXPECT_TRUE(fs::is_empty(Set(1) + "/mail"));
    EXPECT_TRUE(warnings_.empty());
    EXPECT_TRUE(messages_.recorder.boxes.empty());
}

TEST_F(BackupTest, MainUserWhoseFilesLieInTheDataFolderBacksUpUnderItsListedName) {
    // An empty user name makes the data folder itself the user's folder. The set still needs a
    // folder name of its own, which is the listed name in Shift_JIS bytes.
    global_->Path().SetUser("");
    const std::string data = global_->Path().UserFile("");
    ASSERT_TRUE(WriteSmallBook(data + "/kiv.ndb", {"M"}));
    WriteFileBytes(data + "/KivUser.ini", "[HBACK]\r\n");
    int set = 0;
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_, {}, &set), CMyBackup::kDone)
        << LastWarned();
    EXPECT_EQ(set, 1);
    EXPECT_THAT(BookNames(backup_ + "/" + SJ(u8"メインユーザー") + "/SV1/kiv.ndb"),
                ElementsAre("M"));
    EXPECT_EQ(global_->HBackYmd(), 20260101);
    EXPECT_EQ(global_->HBackSuCu(), 1);
}

// A refusal must leave the counter and the date at 0, write no back.ls2 and create no set. The
// cases share one fixture, and the one that deletes the book comes last because the book stays
// deleted.
TEST_F(BackupTest, RefusedBackupsCountNoSet) {
    struct Case {
        const char* what;
        std::function<std::string()> prepare;  // the folder to back up into
        const char8_t* message;
    } cases[] = {
        {"no folder", [&] { return std::string(); }, u8"パスを指定してください。"},
        {"missing folder", [&] { return home_.dir().File("unplugged"); },
         u8"ファイルのコピーに失敗しました。"},
        {"no book",
         [&] {
             fs::remove(user_ + "/kiv.ndb");
             return backup_;
         },
         u8"ファイルのコピーに失敗しました。"},
    };
    for (auto& c : cases) {
        Clear();
        global_->Path().SetUser("taro");
        const std::string folder = c.prepare();
        EXPECT_NE(CMyBackup::Backup(*global_, folder, warnings_), CMyBackup::kDone) << c.what;
        // Compares only the start of the warning, since further text such as a path may follow the
        // message.
        EXPECT_EQ(LastWarned().substr(0, Utf8(c.message).size()), Utf8(c.message)) << c.what;
        EXPECT_EQ(global_->HBackSuCu(), 0) << c.what;
        EXPECT_EQ(global_->HBackYmd(), 0) << c.what;
    }
    // A missing backup folder, such as a drive that is not plugged in, must not be created by the
    // attempt.
    EXPECT_FALSE(fs::exists(home_.dir().File("unplugged")));
    EXPECT_FALSE(fs::exists(user_ + "/back.ls2"));
    EXPECT_FALSE(fs::exists(Set(1)));
}

// Writes inside a set being made store only their first half but report success, as a disk
// that loses data does: only the read-back can notice.
class LyingFileSystem : public FaultyFileSystem {
    // Passes calls through to the real file except Write, which stores the first n / 2 bytes and
    // ignores the result: of 100 bytes, 50 arrive and the caller still sees true.
    class HalfFile : public IFile {
      public:
        explicit HalfFile(std::unique_ptr<IFile> f) : f_(std::move(f)) {}
        int64_t Read(void* b, size_t n) override { return f_->Read(b, n); }
        bool Write(const void* d, size_t n) override {
            f_->Write(d, n / 2);
            return true;
        }
        bool Sync() override { return f_->Sync(); }
        bool Close() override { return f_->Close(); }
        bool Seek(int64_t o) override { return f_->Seek(o); }
        int64_t Size() override { return f_->Size(); }

      private:
        std::unique_ptr<IFile> f_;
    };

  public:
    std::unique_ptr<IFile> Create(const std::string& path) override {
        auto f = FaultyFileSystem::Create(path);
        // Only files below a .new folder are halved, so other files written during the run stay
        // whole. A null from the base class is passed on as a failed create.
        if (f && path.find(".new/") != std::string::npos)
            return std::make_unique<HalfFile>(std::move(f));
        return f;
    }
};

// The swap of the new set into place fails, by exchange and by rename.
class NoSwapFileSystem : public FaultyFileSystem {
    // True for a path that ends in .new, meaning the set folder itself. Files inside it do not
    // match, so their own temporary renames still work and the failure comes at the swap.
    static bool IsSet(const std::string& p) {
        return p.size() > 4 && p.compare(p.size() - 4, 4, ".new") == 0;
    }

  public:
    bool Rename(const std::string& from, const std::string& to) override {
        // Only the source is tested, so moving the earlier set aside to .old still succeeds. The
        // backup must then undo that move when the second rename fails.
        return !IsSet(from) && FaultyFileSystem::Rename(from, to);
    }
    bool Exchange(const std::string& a, const std::string& b) override {
        return !IsSet(a) && FaultyFileSystem::Exchange(a, b);
    }
};

// Layout files cannot be created; everything else can.
class NoLayoutFileSystem : public FaultyFileSystem {
  public:
    std::unique_ptr<IFile> Create(const std::string& path) override {
        // Searches the whole path, so a temporary name with something added after the extension is
        // refused as well. Both spellings are needed because the fixture has a.ndp and b.NDP.
        if (path.find(".ndp") != std::string::npos || path.find(".NDP") != std::string::npos)
            return nullptr;
        return FaultyFileSystem::Create(path);
    }
};

// Every fault strikes a run that would replace SV1 with a book of four names. The set, the
// counter, the date and back.ls2 must all stay as the first backup left them or as set here.
TEST_F(BackupTest, FailedCopyLeavesTheEarlierSetByteForByte) {
    global_->SetHBackSu(1);  // every backup goes to SV1
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    const auto earlier = Tree(Set(1));
    const std::string list = BackLs2();
    ASSERT_TRUE(WriteSmallBook(user_ + "/kiv.ndb", {"A", "B", "C", "D"}));
    // A date different from the fixed clock's 20260101, so that a failed run which marked itself
    // done would show.
    global_->SetHBackYmd(20251231);

    // A fault is a factory because a file system keeps state, such as the write budget it has used
    // up, so each case needs a fresh one.
    struct Fault {
        const char* what;
        std::function<std::unique_ptr<FaultyFileSystem>()> make;
    } faults[] = {
        {"disk full in kiv.ndb",
         [] {
             auto f = std::make_unique<FaultyFileSystem>();
             f->writeBudget = 100;
             return f;
         }},
        {"rename of its temporary file fails",
         [] {
             auto f = std::make_unique<FaultyFileSystem>();
             f->failRename = true;
             return f;
         }},
        {"copy reads back short", [] { return std::make_unique<LyingFileSystem>(); }},
        {"swap fails", [] { return std::make_unique<NoSwapFileSystem>(); }},
        // The disk has room for the book and nothing more: every later file fails.
        {"disk full after kiv.ndb",
         [this] {
             auto f = std::make_unique<FaultyFileSystem>();
             f->writeBudget = static_cast<int64_t>(fs::file_size(user_ + "/kiv.ndb")) + 10;
             return f;
         }},
        {"a layout file cannot be made", [] { return std::make_unique<NoLayoutFileSystem>(); }},
    };
    for (auto& f : faults) {
        Clear();
        auto faulty = f.make();
        IFileSystem* previous = SetFileSystem(faulty.get());
        const int rc = CMyBackup::Backup(*global_, backup_, warnings_);
        // Restored before the checks and before faulty goes out of scope; the global pointer would
        // otherwise be left pointing at a destroyed object.
        SetFileSystem(previous);
        EXPECT_EQ(rc, CMyBackup::kCopyFailed) << f.what;
        // Exactly one warning is expected, even in the case where many files fail one after
        // another.
        EXPECT_THAT(Warned(),
                    ElementsAre(testing::StartsWith(Utf8(u8"ファイルのコピーに失敗しました。\n") +
                                                    backup_ + "/taro/SV1")))
            << f.what;
        EXPECT_EQ(Tree(Set(1)), earlier) << f.what;
        EXPECT_FALSE(fs::exists(Set(1) + ".new")) << f.what;
        EXPECT_EQ(global_->HBackSuCu(), 0) << f.what;
        EXPECT_EQ(global_->HBackYmd(), 20251231) << f.what;
        EXPECT_EQ(BackLs2(), list) << f.what;
    }
    // Once the disk is well the same set is written again.
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    EXPECT_THAT(BookNames(Set(1) + "/kiv.ndb"), ElementsAre("A", "B", "C", "D"));
}

// Repeats the backup, letting one more file system step through each time, first with the swap in
// one step and then with exchange failing, which forces the two renames.
TEST_F(BackupTest, ARunKilledAtAnyStepLeavesAWholeSet) {
    global_->SetHBackSu(1);
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    const auto earlier = Tree(Set(1));
    ASSERT_TRUE(WriteSmallBook(user_ + "/kiv.ndb", {"A", "B", "C", "D"}));
    for (bool exchange : {true, false}) {
        bool finished = false;
        for (int step = 0; !finished && step < 400; ++step) {
            FaultyFileSystem killed;
            // The file system stops working after this many steps, which stands for the process
            // being killed there. The return value of Backup is ignored, since a killed run
            // reports to nobody.
            killed.stopAfterSteps = step;
            killed.failExchange = !exchange;
            IFileSystem* previous = SetFileSystem(&killed);
            CMyBackup::Backup(*global_, backup_, warnings_);
            SetFileSystem(previous);
            // Fewer steps used than allowed means that the run was not cut short, so every earlier
            // stopping point has been tried. The limit of 400 only keeps the loop from running
            // forever, and the check after it tells the two endings apart.
            finished = killed.steps < step;
            // Whatever the step, SV1 is the earlier set or the whole new one; without the
            // swap in one step, the earlier set may wait as SV1.old between the two renames.
            auto now = Tree(Set(1));
            if (!exchange && !fs::exists(Set(1))) now = Tree(Set(1) + ".old");
            // Anything other than the earlier set must be the complete new one: the book with D in
            // it and as many entries as before. A mixture of the two would fail one of these
            // checks.
            if (now != earlier) {
                EXPECT_THAT(BookNames(Set(1) + "/kiv.ndb"), ElementsAre("A", "B", "C", "D"))
                    << step << exchange;
                EXPECT_EQ(now.size(), earlier.size()) << step << exchange;
            }
            // With a single set the counter wraps back to 0 after a finished run too, so this
            // holds for stopped and finished runs alike.
            EXPECT_EQ(global_->HBackSuCu(), 0) << step << exchange;
            // The next run at full health cleans up and writes the set.
            Clear();
            ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone) << step;
            global_->SetHBackSuCu(0);
            EXPECT_FALSE(fs::exists(Set(1) + ".new")) << step << exchange;
            EXPECT_FALSE(fs::exists(Set(1) + ".old")) << step << exchange;
            // Back to the earlier set for the next step.
            fs::remove_all(Set(1));
            fs::create_directories(Set(1));
            // The healthy run has just written the book of four names, so the three-name set is
            // rebuilt from memory. The map yields "mail" before "mail/a.mlt", so the folder exists
            // by the time its files are written.
            for (const auto& [name, bytes] : earlier) {
                if (bytes == "<dir>")
                    fs::create_directories(Set(1) + "/" + name);
                else
                    WriteFileBytes(Set(1) + "/" + name, bytes);
            }
        }
        EXPECT_TRUE(finished);
    }
}

TEST_F(BackupTest, SetNumbersRotateAndAnSuCuOutOfRangeStartsAtTheFirst) {
    CMyGlobal& g = *global_;
    g.SetHBackSu(3);
    g.SetHBackSuCu(0);
    std::vector<int> numbers;
    // With three sets the numbers run 1, 2, 3 and then 1 again, which leaves the counter at 1.
    for (int i = 0; i < 4; ++i) numbers.push_back(CMyBackup::NextBackupNo(g));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(g.HBackSuCu(), 1);
    // An SU_CU edited out of 1 … SU counts as 0: the next set is SV1, and the one after SV2
    // (these used to make SV0, a new folder on every run, or overflow).
    for (int cu : {5, -1, -2147483647 - 1, 2147483647}) {
        g.SetHBackSuCu(cu);
        // PeekBackupNo tells the next number without moving the counter, so NextBackupNo right
        // after it still gives 1.
        EXPECT_EQ(CMyBackup::PeekBackupNo(g), 1) << cu;
        EXPECT_EQ(CMyBackup::NextBackupNo(g), 1) << cu;
        EXPECT_EQ(CMyBackup::NextBackupNo(g), 2) << cu;
    }
    // A set count of 0 behaves like one set: every backup gets number 1.
    g.SetHBackSu(0);
    g.SetHBackSuCu(0);
    EXPECT_EQ(CMyBackup::NextBackupNo(g), 1);
    EXPECT_EQ(CMyBackup::NextBackupNo(g), 1);
}

// The rows sit on both sides of the limit. With 7, a backup on 1 January is not due on the 7th but
// is on the 8th, and 29 December to 5 January shows that days are counted across the year's end
// instead of subtracting the yyyymmdd numbers. With 31, 1 January becomes due on 1 February.
TEST_F(BackupTest, AutoBackupIsDueOnceTheIntervalHasPassed) {
    const struct {
        int hindo;
        int ymd;
        int y, m, d;  // today
        bool due;
        // The date expected after the question. It changes only where none was set and backups are
        // on; a backup being due leaves it alone.
        int ymdAfter;
    } cases[] = {
        {7, 0, 2026, 3, 1, false, 20260301},  // the first start only sets the date
        {7, 20260101, 2026, 1, 7, false, 20260101},
        {7, 20260101, 2026, 1, 8, true, 20260101},
        {7, 20251229, 2026, 1, 5, true, 20251229},
        {31, 20260101, 2026, 1, 31, false, 20260101},
        {31, 20260101, 2026, 2, 1, true, 20260101},
        {3, 20260228, 2026, 2, 28, false, 20260228},  // any other value: every day
        {3, 20260228, 2026, 3, 1, true, 20260228},
        {0, 0, 2026, 3, 1, false, 0},  // never
        {0, 20200101, 2026, 3, 1, false, 20200101},
    };
    for (const auto& c : cases) {
        global_->SetHBackHindo(c.hindo);
        global_->SetHBackYmd(c.ymd);
        SetFixedClock(c.y, c.m, c.d);
        EXPECT_EQ(CMyBackup::AutoBackupDue(*global_), c.due)
            << c.hindo << " " << c.ymd << " " << c.m << "/" << c.d;
        EXPECT_EQ(global_->HBackYmd(), c.ymdAfter) << c.hindo << " " << c.ymd;
    }
    // The clock still stands at the last row's 1 March 2026, and it is this call, not
    // AutoBackupDue, that records the day.
    CMyBackup::MarkBackupDone(*global_);
    EXPECT_EQ(global_->HBackYmd(), 20260301);
}

// Adds an in-memory table and the book object that a restore loads into. book_ holds a reference
// to table_, so table_ has to be declared first.
class RestoreTest : public BackupTest {
  protected:
    void MakeEmpty(CMyDB& db) {
        FillSmallBook(db, {"<empty book>"});
        db.ClearRecords();
    }
    CMyDB table_;
    CMyTableBook book_{table_, [this](CMyDB& db) { MakeEmpty(db); }};
};

// Restore copies the set's files into jiro's folder, and FinishRestore then loads the book and
// settings from there. The column setting RITU=120 travels along, while the backup counter and
// date start again at 0, since jiro has no backups yet.
TEST_F(RestoreTest, RestoreIntoANewUserGivesTheSameBookAndLeavesTheSet) {
    WriteFileBytes(user_ + "/KivUser.ini",
                   "[OPT]\r\nRITU=120\r\n[HBACK]\r\nSU_CU=1\r\nYMD=20251201\r\n");
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    const auto set = Tree(Set(1));

    global_->Path().SetUser("jiro");
    ASSERT_EQ(CMyBackup::Restore(Set(1), global_->Path().UserFile(""), warnings_),
              CMyBackup::kDone);
    ASSERT_TRUE(CMyBackup::FinishRestore(*global_, book_, true, warnings_));
    EXPECT_THAT(NamesOf(table_), ElementsAre("A", "B", "C"));
    CMyDB original;
    ASSERT_EQ(original.Load(user_ + "/kiv.ndb"), 0);
    // Compares the raw bytes of each record with taro's file, so a change in a field other than
    // the name is noticed too.
    for (int r = 0; r < original.RecordCount(); ++r) {
        ASSERT_EQ(table_.RecordLength(r), original.RecordLength(r));
        EXPECT_EQ(std::string(table_.RecordBytes(r), table_.RecordLength(r)),
                  std::string(original.RecordBytes(r), original.RecordLength(r)));
    }
    EXPECT_EQ(global_->Ritu(), 120);
    EXPECT_EQ(global_->HBackSuCu(), 0);
    EXPECT_EQ(global_->HBackYmd(), 0);
    EXPECT_EQ(ReadFileBytes(global_->Path().UserFile("mail/b.mlb")), "body");
    EXPECT_EQ(Tree(Set(1)), set);
}

// The installation's 外字 table goes into every set; restored on another installation, the
// set's entries join that one's table where they fit, and the clashing ones are named.
TEST_F(RestoreTest, TheGaijiTableTravelsWithTheSetAndJoinsTheTableItIsRestoredTo) {
    const std::string table = global_->Path().DataFolder() + "gaiji.tbl";
    WriteFileBytes(table, "F040\tU+20BB7\nF041\tU+9DD7\nF042\tU+2123D\n");  // 𠮷 鷗 𡈽
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    EXPECT_EQ(ReadFileBytes(Set(1) + "/gaiji.tbl"), ReadFileBytes(table));

    // Elsewhere: 𠮷 under the same code, F041 given to 剝, 𡈽 unknown.
    WriteFileBytes(table, "F040\tU+20BB7\nF041\tU+525D\n");
    // Gaiji() is shared by the whole program, so the rewritten file has to be loaded for the
    // restore to find this table in memory.
    ASSERT_TRUE(Gaiji().Load(table));
    global_->Path().SetUser("jiro");
    ASSERT_EQ(CMyBackup::Restore(Set(1), global_->Path().UserFile(""), warnings_),
              CMyBackup::kDone);
    // F042 is free here and its character unknown, so the entry is taken over. F041 already
    // belongs to another character, so the set's entry is dropped and named in the warning. F040
    // agrees on both sides and is passed over silently.
    EXPECT_EQ(Gaiji().CharOf(0xF042), U'\U0002123D');
    EXPECT_EQ(Gaiji().CharOf(0xF041), U'\u525D') << "a code given here keeps its character";
    EXPECT_EQ(Gaiji().CodeOf(U'\u9DD7'), 0u);
    EXPECT_EQ(Warned(),
              std::vector<std::string>{
                  Utf8(u8"次の外字はこの表の外字と重なるため取り込みませんでした。\nF041 U+9DD7")});
    // Reads the file again to show that the joined table was saved and not merely changed in
    // memory.
    CMyGaiji reread;
    ASSERT_TRUE(reread.Load(table));
    EXPECT_EQ(reread.Entries(), Gaiji().Entries());
    EXPECT_FALSE(fs::exists(global_->Path().UserFile("gaiji.tbl")));
    // Empties the shared table so that its entries do not reach later tests.
    Gaiji().Clear();
}

// The whole restore into a new user as the windows and norvela-cli run it.
class NewUserRestoreTest : public RestoreTest {
  protected:
    NewUserRestoreTest() {
        global_->SetHBackSu(1);
        EXPECT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
        set_ = Tree(Set(1));
        // No file holds this name, so finding A, B and C in table_ later proves that a book was
        // read from disk: jiro's after a success, taro's after a failure.
        FillSmallBook(table_, {"taro's"});
    }
    // True when jiro is open with the set's book.
    bool RestoreJiro() {
        CMyUsers users(*global_, AskThroughMessages);
        users.Load();
        // The answer is queued before Create, which asks its question while it runs.
        messages_.recorder.Answer(MsgResult::Yes);
        if (users.Create("jiro", book_, false, false) != CMyUsers::kCreated) return false;
        // A failed copy does not end the work here. CompleteRestore is told the outcome and has to
        // run either way, because on failure it takes jiro away again and reopens taro.
        const int rc = CMyBackup::Restore(Set(1), global_->Path().UserFile(""), warnings_);
        return CMyBackup::CompleteRestore(*global_, book_, rc == CMyBackup::kDone, "taro",
                                          AskThroughMessages, warnings_);
    }
    bool Listed() {
        // A new CMyUsers loads the list afresh, so the answer reflects what was saved and not what
        // an earlier object remembers.
        CMyUsers users(*global_, AskThroughMessages);
        users.Load();
        return users.Find("jiro") >= 0;
    }
    std::string Jiro() const { return global_->Path().DataFolder() + "jiro"; }
    // What a restored user folder holds: the set's files.
    std::map<std::string, std::string> Restored() {
        auto tree = Tree(Jiro());
        tree.erase("KivUser.ini");  // rewritten with the new user's settings
        auto expected = set_;
        expected.erase("KivUser.ini");
        EXPECT_EQ(tree, expected);
        return tree;
    }
    void ExpectNothingOfJiro(const std::string& what) {
        EXPECT_FALSE(Listed()) << what;
        EXPECT_FALSE(fs::exists(Jiro())) << what;
        EXPECT_EQ(global_->Path().UserName(), "taro") << what;
        EXPECT_THAT(NamesOf(table_), ElementsAre("A", "B", "C")) << what;
    }
    std::map<std::string, std::string> set_;
};

TEST_F(NewUserRestoreTest, RestoredUserIsListedWithEveryFileOfTheSet) {
    ASSERT_TRUE(RestoreJiro()) << LastWarned();
    EXPECT_TRUE(Listed());
    EXPECT_EQ(global_->Path().UserName(), "jiro");
    EXPECT_THAT(NamesOf(table_), ElementsAre("A", "B", "C"));
    Restored();
    EXPECT_EQ(Tree(Set(1)), set_);
    // Names with a leading dot are working folders of the restore, and none may remain once it has
    // succeeded.
    for (const auto& e : fs::directory_iterator(global_->Path().DataFolder()))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " was left behind";
}

TEST_F(NewUserRestoreTest, FailedRestoreLeavesNoUserAndNoFolder) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int64_t budget;  // writes the disk takes, -1 any
        std::string message;
    } cases[] = {
        {"disk full after the book", [] {},
         static_cast<int64_t>(fs::file_size(Set(1) + "/kiv.ndb")) + 10,
         Utf8(u8"ファイルのコピーに失敗しました。\n")},
        {"the set's book does not load",
         [this] { WriteFileBytes(Set(1) + "/kiv.ndb", std::string("\x05\x00", 2)); }, -1,
         Utf8(u8"ファイルのコピーに失敗しました。\n") + Set(1) + "/kiv.ndb"},
        // A crafted set: a sparse layout of 2 MB is no layout anyone made.
        {"a layout larger than any real one",
         [this] {
             { std::ofstream(Set(1) + "/big.ndp"); }
             fs::resize_file(Set(1) + "/big.ndp", 2 * 1024 * 1024);
         },
         -1, Utf8(u8"ファイルが大きすぎるためコピーしません。\n") + Set(1) + "/big.ndp"},
    };
    for (auto& c : cases) {
        Clear();
        global_->SetHBackSu(1);  // taro's settings were read again: SV1 once more
        // Earlier cases damage the set, so each one starts from a newly written SV1, and prepare
        // spoils it only afterwards.
        ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
        ASSERT_TRUE(book_.Load(user_ + "/kiv.ndb") == 0);
        c.prepare();
        ScopedFaultyFileSystem disk;
        disk.fs.writeBudget = c.budget;
        EXPECT_FALSE(RestoreJiro()) << c.what;
        // The faulty disk is taken out before the checks, which load the user list again.
        SetFileSystem(nullptr);
        EXPECT_THAT(Warned(), testing::Contains(testing::StartsWith(c.message))) << c.what;
        ExpectNothingOfJiro(c.what);
        fs::remove(Set(1) + "/big.ndp");
    }
}

// A set's 外字 table is checked before anything is restored; a broken one would leave the
// restored names with characters no table can say.
TEST_F(NewUserRestoreTest, ASetWithABrokenGaijiTableIsNotRestored) {
    const std::string table = Set(1) + "/gaiji.tbl";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string message;
    } cases[] = {
        {"a damaged line", [&] { WriteFileBytes(table, "F040\tU+20BB7\nF041 what\n"); },
         Utf8(u8"外字の表が壊れているため復元しません: ") + table + Utf8(u8"（2行目）")},
        {"larger than any table",
         [&] {
             { std::ofstream(table).put('#'); }
             fs::resize_file(table, 2 * 1024 * 1024);
         },
         Utf8(u8"ファイルが大きすぎるためコピーしません。\n") + table},
    };
    for (auto& c : cases) {
        Clear();
        c.prepare();
        EXPECT_FALSE(RestoreJiro()) << c.what;
        EXPECT_THAT(Warned(), testing::Contains(c.message)) << c.what;
        ExpectNothingOfJiro(c.what);
    }
}

// Stopped at every step of the restore, as a kill would stop it: either jiro is listed with
// every file of the set, or jiro is not listed; a second try then restores the user whole.
TEST_F(NewUserRestoreTest, ARestoreStoppedAtAnyStepLeavesNoHalfRestoredUser) {
    bool finished = false;
    for (int step = 0; !finished && step < 400; ++step) {
        SCOPED_TRACE("stopped after step " + std::to_string(step));
        // The round before may have ended with jiro open, and each round has to start from taro.
        global_->Path().SetUser("taro");
        {
            ScopedFaultyFileSystem killed;
            killed.fs.stopAfterSteps = step;
            RestoreJiro();
            // Read inside the block, while the stopped file system still exists. As in the backup
            // test, fewer steps than allowed means the restore ran to its end.
            finished = killed.fs.steps < step;
        }
        if (Listed()) {
            Restored();
        } else {
            global_->Path().SetUser("taro");
            Clear();
            // A folder a stop left behind is no user; the second try asks before it sets the
            // folder aside.
            messages_.recorder.Answer(MsgResult::Yes);
            ASSERT_TRUE(RestoreJiro()) << LastWarned();
            EXPECT_TRUE(Listed());
            Restored();
        }
        // Back to the state before the restore.
        fs::remove(global_->Path().DataFolder() + "userlist.dat");
        // Clears jiro's folder and any working or set-aside folder whose name starts with jiro or
        // .jiro, so that nothing from this round helps or hinders the next.
        for (const auto& e : fs::directory_iterator(global_->Path().DataFolder())) {
            const std::string n = e.path().filename().string();
            if (n.rfind("jiro", 0) == 0 || n.rfind(".jiro", 0) == 0) fs::remove_all(e.path());
        }
    }
    EXPECT_TRUE(finished);
}

TEST_F(RestoreTest, SetMadeOnWindowsKeepsItsMailFilesInTheUsersMailFolder) {
    ASSERT_EQ(CMyBackup::Backup(*global_, backup_, warnings_), CMyBackup::kDone);
    // On a file system that tells capitals apart, Mail and mail are different folders. The restore
    // has to recognise the first and still write to the second, where the user's mail files are
    // looked for.
    fs::rename(Set(1) + "/mail", Set(1) + "/Mail");
    global_->Path().SetUser("jiro");
    ASSERT_EQ(CMyBackup::Restore(Set(1), global_->Path().UserFile(""), warnings_),
              CMyBackup::kDone);
    EXPECT_EQ(ReadFileBytes(global_->Path().UserFile("mail/b.mlb")), "body");
    EXPECT_EQ(ReadFileBytes(global_->Path().UserFile("mail/list.log")), "log");
}

// Each missing folder has its own return code and message, so the caller can tell which path to
// ask for.
TEST_F(BackupTest, CopyNeedsBothFolders) {
    EXPECT_EQ(CMyBackup::CopyUserFiles(user_, "", false, warnings_), CMyBackup::kNoTarget);
    EXPECT_EQ(LastWarned(), Utf8(u8"コピー先を指定してください。"));
    EXPECT_EQ(CMyBackup::CopyUserFiles("", backup_, false, warnings_), CMyBackup::kNoSource);
    EXPECT_EQ(LastWarned(), Utf8(u8"パスの指定が不正です。"));
}

}  // namespace
