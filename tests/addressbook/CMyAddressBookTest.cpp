// The open book without any window: what the main window, the user commands and norvela-cli
// rely on when they open, save, clear and copy the user's book.
#include "CMyAddressBook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AddressBookFields.h"
#include "CMyGlobal.h"
#include "FileSystem.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test its own home folder, settings object and book, and keeps in seen_ a trace of
// what the book announces, so that a test can check both the order of the announcements and the
// record count at each.
class AddressBookTest : public ::testing::Test {
  protected:
    // The prog folder has to exist before CMyGlobal is built on it, and the book is built last
    // because it takes the global object by reference.
    void SetUp() override {
        std::filesystem::create_directories(home_.dir().File("prog"));
        global_ = std::make_unique<CMyGlobal>(home_.dir().File("prog/"));
        global_->ReadSettings(true);
        book_ = std::make_unique<CMyAddressBook>(*global_);
        // Every announcement, with what the record set showed at that moment.
        book_->AddListener([this](CMyAddressBook::Change change) {
            // Adds one string for each call, such as "before:0" and then "after:2" when a book of
            // two contacts is opened. The count is read inside the callback, so it shows whether
            // the record set had already changed when the listener was told.
            seen_.push_back(
                (change == CMyAddressBook::Change::kAboutToChange ? "before:" : "after:") +
                std::to_string(book_->Rec().Count()));
        });
    }

    std::string File(const char* name) const { return U8(global_->Path().UserFile(name)); }
    // Writes kiv.ndb from a table of its own, behind the back of book_, which sees the new
    // contacts only at its next Open. A failed ASSERT leaves just this helper, and the calling
    // test runs on.
    void WriteBook(const std::vector<const char8_t*>& names) {
        CMyDB db;
        ASSERT_EQ(SetAddressBookFields(db), 0);
        for (const char8_t* n : names) {
            db.NewRecord();
            db.SetValueByName(FieldName(BookField::kName), SJ(n));
            ASSERT_EQ(db.WriteRecord(), 0);
        }
        ASSERT_EQ(db.Save(global_->Path().UserFile("kiv.ndb")), 0);
    }
    // Loads the file afresh, so the count is what is on disk and not what book_ holds. A file that
    // does not load gives -1, which keeps it apart from an empty book, which gives 0.
    int Contacts(const char* name) const {
        CMyDB db;
        return db.Load(global_->Path().UserFile(name)) == 0 ? db.RecordCount() : -1;
    }

    // Members are destroyed in reverse order, so the book goes before the global object it refers
    // to, and the home folder goes last.
    ScopedTestHome home_;
    std::unique_ptr<CMyGlobal> global_;
    std::unique_ptr<CMyAddressBook> book_;
    std::vector<std::string> seen_;
};

// A book cut short opens with the contacts before the cut, keeps the original aside, says so,
// and holds back the monthly copies, which would push the last good copy out.
TEST_F(AddressBookTest, ADamagedBookOpensWhatIsBeforeTheDamageAndHoldsBackTheCopies) {
    WriteBook({u8"青木", u8"井上", u8"上田"});
    std::string bytes = ReadFileBytes(File("kiv.ndb"));
    bytes.resize(bytes.size() - 6);  // into the last record
    WriteFileBytes(File("kiv.ndb"), bytes);
    // A marker in place of an earlier monthly copy: if the damaged book were copied, this text
    // would be gone from kiv_ndb.bak.
    WriteFileBytes(File("kiv_ndb.bak"), "last month");

    const CMyAddressBook::OpenResult opened = book_->Open();
    EXPECT_EQ(opened.load.state, BookLoad::kDamaged);
    EXPECT_EQ(book_->Rec().Count(), 2);
    EXPECT_THAT(seen_, ElementsAre("before:0", "after:2"));
    EXPECT_EQ(opened.message.caption, SJ(u8"注意"));
    EXPECT_THAT(U8(opened.message.text),
                HasSubstr(Utf8(u8"その前の 2 件の宛名を読み込みました。元のファイルは "
                               u8"kiv_ndb.err として残しました。")));
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.err")), bytes);
    EXPECT_FALSE(book_->OpenedWhole());
    EXPECT_FALSE(book_->MonthlyCopies({2024, 7, 1}));
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), "last month");
    EXPECT_EQ(ReadFileBytes(File("kiv.ndb")), bytes) << "nothing written before a save";

    // Saved, the recovered contacts are the book.
    EXPECT_TRUE(book_->SaveBook().Ok());
    EXPECT_EQ(Contacts("kiv.ndb"), 2);
}

// Both cases end with an empty table of 24 fields, but only the unreadable file brings a message
// and is kept aside. A missing one is the normal first start and stays silent.
TEST_F(AddressBookTest, AMissingOrUnreadableBookStartsEmptyWithTheStandardFields) {
    const CMyAddressBook::OpenResult missing = book_->Open();
    EXPECT_EQ(missing.load.state, BookLoad::kMissing);
    EXPECT_TRUE(missing.message.text.empty());
    EXPECT_EQ(book_->Table().FieldCount(), 24);
    // An empty book is not written: a new user's folder gets no book until it holds someone.
    EXPECT_TRUE(book_->SaveBook().Ok());
    EXPECT_FALSE(std::filesystem::exists(File("kiv.ndb")));

    // The same book object is opened a second time, now over a file that is not a book at all.
    WriteFileBytes(File("kiv.ndb"), "no address book");
    const CMyAddressBook::OpenResult unreadable = book_->Open();
    EXPECT_EQ(unreadable.load.state, BookLoad::kUnreadable);
    EXPECT_EQ(book_->Table().FieldCount(), 24);
    EXPECT_EQ(U8(unreadable.message.text),
              Utf8(u8"住所録（kiv.ndb）を読み込めませんでした。元のファイルは kiv_ndb.err "
                   u8"として残し、空の住所録で起動します。"));
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.err")), "no address book");
}

TEST_F(AddressBookTest, AFailedSaveIsReportedAndLeavesTheFileAsItWas) {
    WriteBook({u8"青木"});
    ASSERT_EQ(book_->Open().load.state, BookLoad::kWhole);
    const std::string before = ReadFileBytes(File("kiv.ndb"));
    book_->Rec().GoTo(0);
    book_->Rec().SetValue(FieldName(BookField::kName), SJ(u8"青木 一郎"));
    book_->Rec().Write();
    // Put in place only after the edit, so the save is the one step that meets the write budget.
    // The final comparison with the bytes read earlier shows that the failed save did not touch
    // kiv.ndb.
    ScopedFaultyFileSystem faulty;
    faulty.fs.writeBudget = 10;
    const CMyAddressBook::Result saved = book_->SaveBook();
    EXPECT_FALSE(saved.Ok());
    EXPECT_EQ(U8(saved.message.text), Utf8(u8"保存に失敗しました。"));
    EXPECT_EQ(saved.message.caption, SJ(u8"注意"));
    EXPECT_EQ(ReadFileBytes(File("kiv.ndb")), before);
}

// Takes Clear through its outcomes in turn: refused by the user, no one to ask, no safety copy
// possible, and done. The first three must leave all 3 records in the table.
TEST_F(AddressBookTest, ClearAsksKeepsTheBookAsItStandsAndWithoutThatCopyDeletesNothing) {
    WriteBook({u8"青木", u8"井上"});
    book_->Open();
    // Entered since the last save: the copy must hold it too.
    book_->Table().NewRecord();
    book_->Table().SetValueByName(FieldName(BookField::kName), SJ(u8"上田"));
    book_->Table().WriteRecord();
    book_->Rec().Refresh();
    // Drops the announcements made so far, so that the checks below see only what Clear itself
    // causes.
    seen_.clear();

    MessageBoxRequest asked;
    const auto no = [&asked](const MessageBoxRequest& q) {
        asked = q;
        return false;
    };
    EXPECT_EQ(book_->Clear(no).code, CMyAddressBook::kNotConfirmed);
    EXPECT_EQ(U8(asked.text), Utf8(u8"全ての宛名の内容が削除されます。よろしいですか？"));
    EXPECT_EQ(asked.defaultButton, MsgResult::No);
    EXPECT_EQ(book_->Clear(nullptr).code, CMyAddressBook::kNotConfirmed) << "no one to ask";
    EXPECT_EQ(book_->Table().RecordCount(), 3);

    const auto yes = [](const MessageBoxRequest&) { return true; };
    {
        // The scope ends the failing file system before the last Clear, which needs to create its
        // copy and write the book.
        ScopedFaultyFileSystem faulty;
        faulty.fs.failCreate = true;
        const CMyAddressBook::Result refused = book_->Clear(yes);
        EXPECT_EQ(refused.code, CMyAddressBook::kNoSafetyCopy);
        EXPECT_EQ(U8(refused.message.text),
                  Utf8(u8"控え（kiv_ndb.bk2）を作成できなかったため、削除を中止しました。"));
    }
    EXPECT_EQ(book_->Table().RecordCount(), 3);
    // Listeners are told nothing by a refused Clear, not even that a change is coming, so the
    // question and the safety copy come before the first announcement.
    EXPECT_TRUE(seen_.empty());

    EXPECT_TRUE(book_->Clear(yes).Ok());
    // Three and not two: the copy is taken from the table in memory, with the contact that was not
    // yet saved, and not from the file on disk.
    EXPECT_EQ(Contacts("kiv_ndb.bk2"), 3);
    // A count of 0 and not -1 means that a loadable book without records is there, unlike the save
    // of a new user's empty book, which leaves no file.
    EXPECT_EQ(Contacts("kiv.ndb"), 0) << "the emptied book is written at once";
    EXPECT_THAT(seen_, ElementsAre("before:3", "after:0"));
}

// The copies go on beside the start, and hold the files as they were when the month came
// round: a save straight after the start does not reach them.
TEST_F(AddressBookTest, MonthlyCopiesAreMadeOnceAMonthOfTheFilesAsTheyWere) {
    WriteBook({u8"五月"});
    book_->Open();
    const std::string may = ReadFileBytes(File("kiv.ndb"));
    // No earlier kiv_ndb.bak exists here, so this first round makes that copy alone, and
    // kiv_ndb.bk1 is still absent further down.
    EXPECT_TRUE(book_->MonthlyCopies({2024, 6, 1}));
    WriteBook({u8"六月"});
    const std::string june = ReadFileBytes(File("kiv.ndb"));
    book_->FinishMonthlyCopies();
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), may);
    // June is already recorded as done, so a later day of the same month starts nothing.
    EXPECT_FALSE(book_->MonthlyCopies({2024, 6, 30}));
    book_->FinishMonthlyCopies();
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), may);
    EXPECT_FALSE(std::filesystem::exists(File("kiv_ndb.bk1")));
    // A new month moves the copies along: the May book goes from kiv_ndb.bak to kiv_ndb.bk1, and
    // the June book, read before July replaces it, becomes kiv_ndb.bak.
    EXPECT_TRUE(book_->MonthlyCopies({2024, 7, 1}));
    WriteBook({u8"七月"});
    book_->FinishMonthlyCopies();  // as a backup does before it reads the files
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bk1")), may);
    EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), june);
    // The month is kept as year * 100 + month, so July 2024 is 202407.
    EXPECT_EQ(global_->BackYm(), 202407);
}

// Holds the first write of kiv_ndb.bk1 until let go: a monthly copy caught mid-way.
class HeldCopyFileSystem : public FaultyFileSystem {
  public:
    std::unique_ptr<IFile> Create(const std::string& path) override {
        std::unique_ptr<IFile> file = FaultyFileSystem::Create(path);
        // A failed create is passed on as null, and files other than kiv_ndb.bk1 are handed out
        // unwrapped, so they are written without waiting.
        if (!file || path.find("kiv_ndb.bk1") == std::string::npos) return file;
        return std::make_unique<Held>(std::move(file), *this);
    }
    // Returns once a write has reached the hold. The held_ flag makes this work also when the
    // write came before the wait began.
    void WaitHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    // free_ stays true from here on, so later writes to a held file pass straight through.
    void LetGo() {
        const std::lock_guard lock(mutex_);
        free_ = true;
        changed_.notify_all();
    }

  private:
    class Held : public IFile {
      public:
        Held(std::unique_ptr<IFile> base, HeldCopyFileSystem& fs)
            : base_(std::move(base)), fs_(fs) {}
        int64_t Read(void* buffer, size_t size) override { return base_->Read(buffer, size); }
        bool Write(const void* data, size_t size) override {
            {
                // The wait gives up the mutex, which lets WaitHeld and LetGo in. Both directions
                // share one condition variable, so each side notifies all and checks its own flag.
                // The block ends before the real write, which then runs without the lock.
                std::unique_lock lock(fs_.mutex_);
                fs_.held_ = true;
                fs_.changed_.notify_all();
                fs_.changed_.wait(lock, [this] { return fs_.free_; });
            }
            return base_->Write(data, size);
        }
        bool Sync() override { return base_->Sync(); }
        bool Close() override { return base_->Close(); }
        bool Seek(int64_t offset) override { return base_->Seek(offset); }
        int64_t Size() override { return base_->Size(); }

      private:
        std::unique_ptr<IFile> base_;
        // The file refers back to the file system that made it, so that object must outlive every
        // file it hands out.
        HeldCopyFileSystem& fs_;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool free_ = false;
};

// The end of the program gives unfinished copies up, leaving the earlier ones as they were
// and the month not done; whatever else reads or replaces the files waits for them whole.
TEST_F(AddressBookTest, UnfinishedMonthlyCopiesAreGivenUpAtTheEndAndWaitedForOtherwise) {
    // The copies are prepared but not started, started and then cut off by the book's destruction,
    // or started and waited for.
    enum class Then { kEndBeforeStart, kEndMidWay, kWaitMidWay };
    for (const Then then : {Then::kEndBeforeStart, Then::kEndMidWay, Then::kWaitMidWay}) {
        SCOPED_TRACE(static_cast<int>(then));
        WriteBook({u8"五月"});
        const std::string book = ReadFileBytes(File("kiv.ndb"));
        ASSERT_TRUE(WriteFileAtomic(global_->Path().UserFile("kiv_ndb.bak"), "old bak"));
        ASSERT_TRUE(WriteFileAtomic(global_->Path().UserFile("kiv_ndb.bk1"), "old bk1"));
        // Set again in each round, because the round before left the month at June and no copies
        // would be due.
        global_->SetBackYm(202405);
        book_ = std::make_unique<CMyAddressBook>(*global_);
        book_->Open();
        HeldCopyFileSystem fs;
        IFileSystem* previous = SetFileSystem(&fs);
        ASSERT_TRUE(book_->PrepareMonthlyCopies({2024, 6, 1}));
        std::thread letGo;
        // Without a start there is no write to hold, so waiting for one would block for ever.
        if (then != Then::kEndBeforeStart) {
            book_->StartMonthlyCopies();
            fs.WaitHeld();
            // The main thread goes on into the wait or the destructor while the write is still
            // held, so another thread has to let it go. The 100 ms give the main thread time to
            // get there first.
            letGo = std::thread([&fs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                fs.LetGo();
            });
        }
        if (then == Then::kWaitMidWay) {
            book_->FinishMonthlyCopies();  // a backup, a restore, a change of user
        } else {
            book_.reset();
        }
        // Joined before fs leaves scope, since the thread refers to it. In the round without a
        // start the thread object is empty, and joining that would throw.
        if (letGo.joinable()) letGo.join();
        // The earlier file system must be back before fs is destroyed at the end of this round.
        SetFileSystem(previous);
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(File("kiv.ndb")).parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
        if (then == Then::kWaitMidWay) {
            // A whole round of copies: the old kiv_ndb.bak has moved to kiv_ndb.bk1 and the book
            // has taken its place.
            EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bk1")), "old bak");
            EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), book);
            EXPECT_EQ(global_->BackYm(), 202406);
            continue;
        }
        EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bk1")), "old bk1");
        EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), "old bak");
        EXPECT_EQ(global_->BackYm(), 202405);
        // Stands for the next start of the program: as June was not recorded, the copies are still
        // due on the 2nd and now run to their end.
        book_ = std::make_unique<CMyAddressBook>(*global_);
        book_->Open();
        EXPECT_TRUE(book_->MonthlyCopies({2024, 6, 2}));
        book_->FinishMonthlyCopies();
        EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bk1")), "old bak");
        EXPECT_EQ(ReadFileBytes(File("kiv_ndb.bak")), book);
    }
}

// The main window and norvela-cli gather a mail's people here. The command line took any 0x40
// byte for an at sign, so an address "院" (0x89 0x40) passed as the sender's.
TEST_F(AddressBookTest, AMailStartsFromAMarkedSenderWithAnAddressAndTheChosenRecipients) {
    // Adds the contact to the table only and does not refresh the book's record set, which is why
    // the test calls Refresh before it edits the sender.
    const auto contact = [this](const char8_t* name, const char* sender, const char8_t* mail) {
        CMyDB& t = book_->Table();
        t.NewRecord();
        t.SetValueByName(FieldName(BookField::kName), SJ(name));
        t.SetValueByName(FieldName(BookField::kSender), sender);
        t.SetValueByName(FieldName(BookField::kPrint), "1");
        t.SetValueByName(FieldName(BookField::kMail), SJ(mail));
        t.WriteRecord();
    };
    book_->Open();
    const std::string everyone = SJ(u8"宛名区分='0'");
    std::vector<MessageBoxRequest> told;
    const NoticeFn tell = [&told](const MessageBoxRequest& m) { told.push_back(m); };
    CMyRec rows;
    CMyAddressBook::MailStart start = book_->GatherMail(everyone, rows, tell);
    EXPECT_EQ(start.code, CMyAddressBook::kNoSender);
    EXPECT_EQ(U8(start.message.text), Utf8(u8"差出人を設定して下さい。"));

    contact(u8"差出 太郎", "1", u8"院");
    start = book_->GatherMail(everyone, rows, tell);
    EXPECT_EQ(start.code, CMyAddressBook::kNoSenderAddress);
    EXPECT_EQ(U8(start.message.text), Utf8(u8"差出人のメールアドレスを入力して下さい。"));

    book_->Rec().Refresh();
    book_->Rec().GoTo(0);
    ASSERT_EQ(book_->Rec().Fetch(), 0);
    book_->Rec().SetValue(FieldName(BookField::kMail), "taro@example.jp");
    book_->Rec().Write();
    start = book_->GatherMail(everyone, rows, tell);
    // The sender is now complete but is the only record, and the filter for '0' does not take it,
    // so there is no one to send to.
    EXPECT_EQ(start.code, CMyAddressBook::kNoRecipients);
    EXPECT_NE(start.filter, 0);
    EXPECT_EQ(U8(start.message.text), Utf8(u8"送信するメールがありません。"));

    contact(u8"宛先 二", "0", u8"b@example.jp");
    contact(u8"宛先 一", "0", u8"a@example.jp");
    start = book_->GatherMail(everyone, rows, tell);
    EXPECT_EQ(start.code, 0);
    EXPECT_EQ(U8(start.senderName), Utf8(u8"差出 太郎"));
    EXPECT_EQ(start.senderAddress, "taro@example.jp");
    ASSERT_EQ(rows.Count(), 2);
    rows.GoTo(0);
    // This contact was entered second but comes first, so the rows are handed over sorted and not
    // in the order of entry.
    EXPECT_STREQ(rows.GetValue(FieldName(BookField::kMail)), "a@example.jp");
    // The refusals above came back in start.message; the notice callback was not called for any of
    // them.
    EXPECT_TRUE(told.empty());
}

TEST_F(AddressBookTest, AListenerRemovedHearsNothingMore) {
    int calls = 0;
    const int id = book_->AddListener([&calls](CMyAddressBook::Change) { ++calls; });
    book_->MakeEmpty();
    book_->RemoveListener(id);
    book_->ClearRecords();
    // One change makes two calls, before and after. The removed listener heard only MakeEmpty,
    // while the fixture's own heard ClearRecords as well and so has 4 entries.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen_.size(), 4u);
}

}  // namespace
