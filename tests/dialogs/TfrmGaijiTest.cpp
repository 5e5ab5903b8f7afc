// The 外字一覧 window: the table listed with its characters and use counts, and the import of
// another installation's table.
#include "TfrmGaiji.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <filesystem>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyGaiji.h"
#include "CMyGaijiUse.h"
#include "CMyPath.h"
#include "DialogTestEnv.h"
#include "FileSystem.h"
#include "Messages.h"
#include "TestEnv.h"

namespace {

class GaijiListTest : public ::testing::Test {
  protected:
    GaijiListTest() {
        EnsureApplication();
        WriteFileBytes(path_, "F040\tU+20BB7\nF041\tU+9DD7\n");  // 𠮷 鷗
        EXPECT_TRUE(table_.Load(path_));
        EXPECT_EQ(SetAddressBookFields(book_), 0);
        // 𠮷 twice in one contact counts once; a deleted contact counts not at all.
        Add({{u8"名前", "\xF0\x40" + SJ(u8"田")}, {u8"住所１", "\xF0\x40" + SJ(u8"町")}});
        Add({{u8"備考１", "\xF0\x40"}});
        Add({{u8"名前", SJ(u8"森") + "\xF0\x41" + "\xF0\x50"}});
        Add({{u8"名前", "\xF0\x41"}});
        book_.DeleteRecord(3);
    }
    void Add(std::initializer_list<std::pair<const char8_t*, std::string>> values) {
        book_.NewRecord();
        for (const auto& [field, value] : values) book_.SetValueByName(SJ(field), value);
        book_.WriteRecord();
    }
    static std::vector<std::string> Row(const TfrmGaiji& w, int row) {
        std::vector<std::string> out;
        for (int c = 0; c < w.grd_List->columnCount(); ++c)
            out.push_back(w.grd_List->item(row, c)->text().toStdString());
        return out;
    }

    TempDir dir_;
    std::string path_ = dir_.File("gaiji.tbl");
    CMyGaiji table_;
    CMyDB book_;
    ScopedMessageRecorder messages_;
};

TEST_F(GaijiListTest, ListsEachEntryWithItsCharacterInIpamjMinchoAndItsUses) {
    TfrmGaiji w(table_, &book_);
    EXPECT_EQ(w.windowTitle(), QU(u8"外字一覧"));
    ASSERT_EQ(w.grd_List->rowCount(), 2);
    EXPECT_EQ(Row(w, 0), (std::vector<std::string>{"F040", Utf8(u8"𠮷"), "U+20BB7", "2"}));
    EXPECT_EQ(Row(w, 1), (std::vector<std::string>{"F041", Utf8(u8"鷗"), "U+9DD7", "1"}));
    EXPECT_EQ(w.grd_List->item(0, 1)->font().family(), QU(u8"IPAmj明朝"));
    EXPECT_TRUE(w.cmd_Import->isEnabled());
}

// Codes from another installation, without entries here: F042 in the open book (花子's),
// F043 in the main user's book on the disk, F044 in the first record of a book damaged after
// it. Registering passes over all of them, reads an unreadable book as none, sees a book
// that appears between two registrations, and passes over nothing once the books are let go.
TEST_F(GaijiListTest, RegisteringPassesOverTheCodesEveryBookOfTheDataFolderHolds) {
    ScopedTestHome home;
    std::filesystem::create_directories(home.dir().File("prog"));
    CMyPath path(home.dir().File("prog/"));
    ASSERT_TRUE(path.SetUser(SJ(u8"花子")));
    const auto write = [&](const char8_t* user, const std::string& name) {
        CMyDB other;
        EXPECT_EQ(SetAddressBookFields(other), 0);
        for (const std::string& value : {name, SJ(u8"二人目")}) {
            other.NewRecord();
            other.SetValueByName(SJ(u8"名前"), value);
            other.WriteRecord();
        }
        const std::string folder = path.DataFolder() + SJ(user);
        Fs().MakeDirectory(folder);
        EXPECT_EQ(other.Save(folder + "/kiv.ndb"), 0);
        return U8(folder + "/kiv.ndb");
    };
    write(u8"メインユーザー", "\xF0\x43" + SJ(u8"川"));
    const std::string damaged = write(u8"次郎", "\xF0\x44" + SJ(u8"谷"));
    const std::string whole = ReadFileBytes(damaged);
    WriteFileBytes(damaged, whole.substr(0, whole.size() - 10));
    write(u8"壊れ", "\xF0\x45");
    WriteFileBytes(U8(path.DataFolder() + SJ(u8"壊れ/kiv.ndb")), "\x05\x00");
    Add({{u8"名前", "\xF0\x42" + SJ(u8"山")}});
    ASSERT_TRUE(Gaiji().Load(path_));
    {
        const CMyGaijiUse::BookCodes inUse(book_, path);
        EXPECT_EQ(Gaiji().Register(0x525D), 0xF045u);  // 剝
        write(u8"三郎", "\xF0\x46");
        EXPECT_EQ(Gaiji().Register(0x2123D), 0xF047u);  // 𡈽
    }
    EXPECT_EQ(Gaiji().Register(0x20B9F), 0xF048u) << "after the highest as ever";  // 𠮟
    Gaiji().Clear();
}

TEST_F(GaijiListTest, AnImportAddsWhatFitsNamesTheClashesAndRefusesADamagedFile) {
    TfrmGaiji w(table_, &book_);
    const std::string other = dir_.File("other.tbl");
    // 𠮷 as here, F041 given to 剝 there, 𡈽 under a code free here (used in the book).
    WriteFileBytes(other, "F040\tU+20BB7\nF041\tU+525D\nF050\tU+2123D\n");
    w.chooseFile = [&] { return QString::fromStdString(other); };
    w.cmd_Import->click();
    EXPECT_EQ(messages_.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"1件の外字を取り込みました。\n"
                                            u8"次の外字はこの表の外字と重なるため取り込みません"
                                            u8"でした。\nF041 U+525D")});
    ASSERT_EQ(w.grd_List->rowCount(), 3);
    EXPECT_EQ(Row(w, 2), (std::vector<std::string>{"F050", Utf8(u8"𡈽"), "U+2123D", "1"}));
    EXPECT_TRUE(w.Changed());
    CMyGaiji reread;
    ASSERT_TRUE(reread.Load(path_));
    EXPECT_EQ(reread.CharOf(0xF050), char32_t{0x2123D}) << "written at once";

    messages_.recorder.Clear();
    const std::string before = ReadFileBytes(path_);
    WriteFileBytes(other, "F060 what\n");
    w.cmd_Import->click();
    EXPECT_EQ(messages_.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"外字の表が壊れているため取り込みません: ") + other +
                                       Utf8(u8"（1行目）")});
    EXPECT_EQ(w.grd_List->rowCount(), 3);
    EXPECT_EQ(ReadFileBytes(path_), before);
}

// A damaged table of this installation still lists what it reads and says why nothing can be
// added; the import waits until the file is mended.
TEST_F(GaijiListTest, ADamagedTableIsListedAsFarAsItReadsAndTakesNoImport) {
    WriteFileBytes(path_, "F040\tU+20BB7\nbroken\n");
    CMyGaiji damaged;
    EXPECT_FALSE(damaged.Load(path_));
    TfrmGaiji w(damaged, nullptr);
    EXPECT_EQ(w.grd_List->rowCount(), 1);
    EXPECT_EQ(w.grd_List->item(0, 3)->text(), QStringLiteral("0"));
    EXPECT_EQ(w.lbl_Table->text().toStdString(), U8(damaged.Error()));
    EXPECT_FALSE(w.cmd_Import->isEnabled());
}

}  // namespace
