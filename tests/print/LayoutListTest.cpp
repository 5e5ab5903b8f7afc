// The layout list: creating, renaming and deleting layouts with their files, every check and
// its message, KivRepList.dat after every change, and the failures that must leave the list,
// its file and the layout files as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "CMyBarcodeItem.h"
#include "CMyGlobal.h"
#include "CMyLabelStart.h"
#include "CMyLayoutList.h"
#include "CMyLayouts.h"
#include "FileSystem.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "TestEnv.h"

namespace {

namespace fs = std::filesystem;

// The list under test, the settings and the files share one temporary home per test. CMyLayoutList
// works on the names held by global_, so a test changes the list through list_ and then compares
// the names in memory with those in the file.
class LayoutListTest : public testing::Test {
  protected:
    // The list file does not exist yet at this point, so reading the settings leaves the five
    // names of kDefaults in memory. The file first appears when a change to the list, or the test
    // itself, writes it.
    void SetUp() override {
        fs::create_directories(home_.dir().File("prog"));
        global_.ReadSettings(true);
    }
    // The names of the list file, one per line, UTF-8.
    std::vector<std::string> ListFileNames() {
        // The file is read afresh through its own CMyLine, never through global_, so a change made
        // in memory but not written shows up as a difference. A failed read gives an empty vector,
        // which then fails the comparison.
        CMyLine lines;
        std::vector<std::string> out;
        if (lines.ReadLines(list_.ListFile()) < 0) return out;
        for (int i = 0; i < lines.Count(); ++i) out.push_back(U8(lines.GetText(i)));
        return out;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int i = 0; i < global_.LayoutNames().Count(); ++i)
            out.push_back(U8(global_.LayoutNames().GetText(i)));
        return out;
    }
    bool HasFile(const std::string& path) { return fs::exists(U8(path)); }
    std::string LayoutFile(const char8_t* name) {
        return CMyLayouts::LayoutFile(global_, SJ(name));
    }
    std::string PrinterFile(const char8_t* name) {
        return CMyLayouts::PrinterFile(global_, SJ(name));
    }

    // The order of these members matters: global_ is built from the folder of home_, and list_
    // from global_. They are destroyed in reverse, so the folder outlives its users.
    ScopedTestHome home_;
    CMyGlobal global_{home_.dir().File("prog/")};
    CMyLayoutList list_{global_};
    PrintLayout layout_;
};

// The tests address layouts by their position here, 0 for 年賀状 up to 4 for 封筒(４号)(裏), so reordering
// the names changes which layout a Rename or Delete below acts on.
const std::vector<std::string> kDefaults = {"年賀状", "普通はがき(１)", "普通はがき(２)",
                                            "封筒(４号)(表)", "封筒(４号)(裏)"};

// The added "abc" is there for the "ABC" case: names that differ in letter case alone count as the
// same name.
TEST_F(LayoutListTest, NameChecksAndTheirMessages) {
    ASSERT_EQ(list_.Add(layout_, 2, "abc"), CMyLayoutList::kOk);
    const struct {
        int kind;
        const char8_t* name;
        int result;
    } cases[] = {
        {0, u8"新しい", CMyLayoutList::kNoKind},
        {1, u8"", CMyLayoutList::kNoName},
        {1, u8"年賀状", CMyLayoutList::kNameExists},
        {2, u8"ABC", CMyLayoutList::kNameExists},
        // Characters the key filter refuses (pasted) and those Windows refuses in file names.
        {2, u8"../x", CMyLayoutList::kBadName},
        {2, u8"a/b", CMyLayoutList::kBadName},
        {2, u8"a|b", CMyLayoutList::kBadName},
        {2, u8"a?b", CMyLayoutList::kBadName},
        {2, u8"a\\b", CMyLayoutList::kBadName},
        {2, u8"a\tb", CMyLayoutList::kBadName},
        {2, u8"一二三四五六七八九十一二三四五六", CMyLayoutList::kBadName},  // 32 bytes
        {2, u8"一二三四五六七八九十一二三四五", CMyLayoutList::kOk},         // 30 bytes
        {7, u8"宛名ラベル_@{}~", CMyLayoutList::kOk},
    };
    // Kanji take two bytes, so the two long names lie on either side of the length limit: 15
    // characters make 30 bytes and pass, 16 make 32 and are refused. A good name still needs a
    // kind, as the first case shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_EQ(list_.CheckNew(c.kind, SJ(c.name)), c.result);
    }
    EXPECT_EQ(U8(CMyLayoutList::Message(CMyLayoutList::kNameExists)), "既に存在する印刷名です。");
    EXPECT_EQ(U8(CMyLayoutList::Message(CMyLayoutList::kBadName)), "不正な印刷名です。");
    EXPECT_EQ(CMyLayoutList::Message(CMyLayoutList::kOk), "");
    // The key filter and CheckNew do not refuse the same set: "|" passes here but "a|b" is
    // kBadName above. Wrapping the literal in std::string keeps its terminating zero out of the
    // loop.
    for (unsigned char c : std::string(" !\"#$%&'()*+,-./:;<=>?[\\]^"))
        EXPECT_FALSE(CMyLayoutList::IsNameKey(c)) << c;
    for (unsigned char c : std::string("09AZaz@_`{|}~")) EXPECT_TRUE(CMyLayoutList::IsNameKey(c));
}

TEST_F(LayoutListTest, AddWritesTheKindsDefaultsAndTheList) {
    ASSERT_EQ(list_.Add(layout_, 7, SJ(u8"ラベル")), CMyLayoutList::kOk);
    std::vector<std::string> expected = kDefaults;
    expected.push_back("ラベル");
    EXPECT_EQ(Names(), expected);
    EXPECT_EQ(ListFileNames(), expected);
    PrintLayout read;
    // The name alone would say kind 2: the file now describes the label sheet.
    ASSERT_EQ(ReadLayoutFile(read, LayoutFile(u8"ラベル"), LayoutKind(SJ(u8"ラベル"))),
              kLayoutRead);
    EXPECT_EQ(read.LabelSheet, 1);
    // The flag could be right while the measures are wrong. Twelve records a page shows that the
    // division of the sheet was read back as well.
    EXPECT_EQ(read.RecordsPerPage(), 12);
    EXPECT_EQ(layout_.LabelSheet, 1);  // the current layout took the kind's defaults
}

TEST_F(LayoutListTest, AddThatCannotWriteTheLayoutLeavesTheListAsItWas) {
    FaultyFileSystem faulty;
    faulty.failCreate = true;
    // The faulty file system is a local object, so the previous one has to be put back before the
    // test ends. The check in between is an EXPECT, because a failing ASSERT would return at once
    // and skip the restoring.
    IFileSystem* previous = SetFileSystem(&faulty);
    EXPECT_EQ(list_.Add(layout_, 2, SJ(u8"新しい")), CMyLayoutList::kBadName);
    SetFileSystem(previous);
    EXPECT_EQ(Names(), kDefaults);
    EXPECT_FALSE(HasFile(list_.ListFile()));
}

// The entry's own name gives kSameName even though it contains "(", so that comparison comes
// before the check of the characters. The reserved word is matched with its case: "report1" is
// refused, "Report1" is accepted.
TEST_F(LayoutListTest, RenameChecks) {
    const int index = 1;  // 普通はがき(１)
    const struct {
        const char8_t* name;
        int result;
    } cases[] = {
        {u8"", CMyLayoutList::kNoReportName},
        {u8"report1", CMyLayoutList::kReservedName},
        {u8"Report1", CMyLayoutList::kOk},
        {u8"普通葉書(１)", CMyLayoutList::kBadName},  // "(" is refused in a new name
        {u8"普通はがき(１)", CMyLayoutList::kSameName},
        {u8"年賀状", CMyLayoutList::kReportNameExists},
        {u8"x/../y", CMyLayoutList::kBadName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        EXPECT_EQ(list_.CheckRename(index, SJ(c.name)), c.result);
    }
    ASSERT_EQ(list_.Add(layout_, 2, "abc"), CMyLayoutList::kOk);
    // The added layout is entry 5, after the five defaults. "ABC" is therefore its own name in
    // another case, while for entry 0 it is the name of a different layout.
    EXPECT_EQ(list_.CheckRename(5, "ABC"), CMyLayoutList::kSameName);
    EXPECT_EQ(list_.CheckRename(0, "ABC"), CMyLayoutList::kReportNameExists);
    EXPECT_EQ(list_.CheckRename(99, "x"), CMyLayoutList::kNoSelection);
}

TEST_F(LayoutListTest, RenamingANeverSavedLayoutWritesItsKindsDefaultsUnderTheNewName) {
    // The current layout is made a label sheet on purpose. If Rename wrote the current layout
    // instead of the defaults of the renamed one, LabelSheet would read back as 1 below.
    SetBuiltInLayout(layout_, 7);
    ASSERT_EQ(list_.Rename(layout_, 1, SJ(u8"はがき")), CMyLayoutList::kOk);
    EXPECT_EQ(Names()[1], "はがき");
    EXPECT_EQ(ListFileNames()[1], "はがき");
    EXPECT_FALSE(HasFile(LayoutFile(u8"普通はがき(１)")));
    PrintLayout read, kind2;
    SetBuiltInLayout(kind2, 2);
    ASSERT_EQ(ReadLayoutFile(read, LayoutFile(u8"はがき"), 1), kLayoutRead);
    EXPECT_EQ(read.LabelSheet, 0);
    EXPECT_EQ(read.PaperWidth, kind2.PaperWidth);
    EXPECT_EQ(read.Items[13].Font.Left, kind2.Items[13].Font.Left);
}

TEST_F(LayoutListTest, RenameMovesTheLayoutAndPrinterFiles) {
    PrintLayout saved;
    SetBuiltInLayout(saved, 1);
    // A value set by hand on top of the built-in layout: finding 4321 under the new name proves
    // that the saved file was carried over and not replaced by the kind's defaults.
    saved.Items[1].Font.Left = 4321;
    ASSERT_EQ(SaveLayoutFile(saved, LayoutFile(u8"年賀状")), 0);
    // The content is no real printer setting, and it must arrive byte for byte, so the rename has
    // to treat the file as plain bytes.
    WriteFileBytes(U8(PrinterFile(u8"年賀状")), "PR-bytes");
    ASSERT_EQ(list_.Rename(layout_, 0, SJ(u8"年賀２０２７")), CMyLayoutList::kOk);
    EXPECT_FALSE(HasFile(LayoutFile(u8"年賀状")));
    EXPECT_FALSE(HasFile(PrinterFile(u8"年賀状")));
    EXPECT_EQ(ReadFileBytes(U8(PrinterFile(u8"年賀２０２７"))), "PR-bytes");
    PrintLayout read;
    ASSERT_EQ(ReadLayoutFile(read, LayoutFile(u8"年賀２０２７"), 1), kLayoutRead);
    EXPECT_EQ(read.Items[1].Font.Left, 4321);
}

// The barcode item's side file goes wherever its layout file goes.
TEST_F(LayoutListTest, TheBarcodeSideFileFollowsRenameAndDelete) {
    SetBuiltInLayout(layout_, 3);
    ASSERT_EQ(SaveLayoutFile(layout_, LayoutFile(u8"年賀状")), 0);
    const auto side = [&](const char8_t* name) {
        return CMyBarcodeItem::SideFilePath(LayoutFile(name));
    };
    ASSERT_TRUE(CMyBarcodeItem::Write(side(u8"年賀状"), BarcodeItem{true, 100, 200, 90}));
    // This file belongs to no listed layout. The second rename below gives its name to a layout
    // without a barcode file, which must not inherit it.
    WriteFileBytes(U8(side(u8"年賀２")), "stale");
    ASSERT_EQ(list_.Rename(layout_, 0, SJ(u8"年賀１")), CMyLayoutList::kOk);
    EXPECT_FALSE(HasFile(side(u8"年賀状")));
    BarcodeItem item;
    ASSERT_TRUE(CMyBarcodeItem::Read(side(u8"年賀１"), item));
    EXPECT_EQ(item.TenthPoints, 90);
    // A layout without one drops a stale file under its new name.
    ASSERT_EQ(list_.Rename(layout_, 1, SJ(u8"年賀２")), CMyLayoutList::kOk);
    EXPECT_FALSE(HasFile(side(u8"年賀２")));
    ASSERT_EQ(list_.Delete(0), CMyLayoutList::kOk);
    EXPECT_FALSE(HasFile(side(u8"年賀１")));
}

// The start label remembered for a partly used sheet belongs to the layout: it follows the
// layout to its new name, and a later layout of a deleted one's name starts afresh.
TEST_F(LayoutListTest, TheRememberedStartLabelFollowsARenameAndGoesWithADelete) {
    // This object and list_ are connected through global_ alone, so what the list does to a
    // remembered start has to be visible from outside it.
    CMyLabelStart starts(global_);
    ASSERT_TRUE(starts.Set(SJ(u8"年賀状"), {3, 2}));
    ASSERT_TRUE(starts.Set(SJ(u8"普通はがき(２)"), {2, 2}));
    ASSERT_EQ(list_.Rename(layout_, 0, SJ(u8"ラベル年賀")), CMyLayoutList::kOk);
    EXPECT_EQ(starts.Get(SJ(u8"ラベル年賀"), 6, 2), (LabelStart{3, 2}));
    // {1, 1} is the answer for a name with nothing remembered. The old name must give it after the
    // rename, or a new layout of that name would begin at {3, 2}.
    EXPECT_EQ(starts.Get(SJ(u8"年賀状"), 6, 2), (LabelStart{1, 1}));
    ASSERT_EQ(list_.Delete(2), CMyLayoutList::kOk);
    EXPECT_EQ(starts.Get(SJ(u8"普通はがき(２)"), 6, 2), (LabelStart{1, 1}));
}

TEST_F(LayoutListTest, AFailedLayoutCopyLeavesTheOldLayoutAndTheList) {
    PrintLayout saved;
    SetBuiltInLayout(saved, 1);
    ASSERT_EQ(SaveLayoutFile(saved, LayoutFile(u8"年賀状")), 0);
    // A fresh home has no list file, so it is written first. Otherwise the later comparison of the
    // file with kDefaults would fail even when Rename had left it alone.
    ASSERT_GE(global_.LayoutNames().WriteLines(list_.ListFile()), 0);
    const std::string before = ReadFileBytes(U8(LayoutFile(u8"年賀状")));
    FaultyFileSystem faulty;
    faulty.writeBudget = 100;  // the copy runs out of disk
    IFileSystem* previous = SetFileSystem(&faulty);
    EXPECT_EQ(list_.Rename(layout_, 0, SJ(u8"年賀新")), CMyLayoutList::kBadName);
    SetFileSystem(previous);
    EXPECT_EQ(Names(), kDefaults);
    EXPECT_EQ(ListFileNames(), kDefaults);
    EXPECT_EQ(ReadFileBytes(U8(LayoutFile(u8"年賀状"))), before);
    // The copy that stopped after its first bytes must be removed too, or a damaged layout would
    // wait under the new name.
    EXPECT_FALSE(HasFile(LayoutFile(u8"年賀新")));
}

TEST_F(LayoutListTest, AFailedPrinterFileCopyKeepsTheLayoutsNewName) {
    // A printer file that cannot be read (a folder in its place) cannot be copied.
    fs::create_directories(U8(PrinterFile(u8"年賀状")));
    // This result is not kOk, yet the rename stands: the names, the list file and the layout file
    // have changed, and the printer file alone stays under its old name. A caller must refresh its
    // list here as after kOk.
    EXPECT_EQ(list_.Rename(layout_, 0, SJ(u8"年賀新")), CMyLayoutList::kPrinterFileNotRenamed);
    EXPECT_EQ(U8(CMyLayoutList::Message(CMyLayoutList::kPrinterFileNotRenamed)),
              "プリンタ設定の名前変更に失敗しました。");
    EXPECT_EQ(Names()[0], "年賀新");
    EXPECT_EQ(ListFileNames()[0], "年賀新");
    EXPECT_TRUE(HasFile(LayoutFile(u8"年賀新")));
    EXPECT_TRUE(HasFile(PrinterFile(u8"年賀状")));
}

TEST_F(LayoutListTest, DeleteDownToOneLayout) {
    SetBuiltInLayout(layout_, 2);
    ASSERT_EQ(SaveLayoutFile(layout_, LayoutFile(u8"普通はがき(２)")), 0);
    WriteFileBytes(U8(PrinterFile(u8"普通はがき(２)")), "PR");
    EXPECT_EQ(list_.CheckDelete(-1), CMyLayoutList::kNoSelection);
    ASSERT_EQ(list_.Delete(2), CMyLayoutList::kOk);
    EXPECT_FALSE(HasFile(LayoutFile(u8"普通はがき(２)")));
    EXPECT_FALSE(HasFile(PrinterFile(u8"普通はがき(２)")));
    EXPECT_EQ(ListFileNames().size(), 4u);
    while (global_.LayoutNames().Count() > 1) ASSERT_EQ(list_.Delete(0), CMyLayoutList::kOk);
    // The loop above also deletes layouts that were never saved, so having no files to remove is
    // no failure. With one name left Delete refuses, and the list file keeps that name.
    EXPECT_EQ(list_.Delete(0), CMyLayoutList::kLastLayout);
    EXPECT_EQ(U8(CMyLayoutList::Message(CMyLayoutList::kLastLayout)),
              "全てのレポートを削除することは出来ません。");
    EXPECT_EQ(ListFileNames(), std::vector<std::string>{"封筒(４号)(裏)"});
}

TEST_F(LayoutListTest, AListThatCannotBeWrittenKeepsTheEntryAndItsFiles) {
    SetBuiltInLayout(layout_, 2);
    ASSERT_EQ(SaveLayoutFile(layout_, LayoutFile(u8"年賀状")), 0);
    FaultyFileSystem faulty;
    faulty.failRename = true;
    IFileSystem* previous = SetFileSystem(&faulty);
    // The layout file still exists afterwards, so Delete must write the list before it removes
    // files. In the other order a failed write would leave an entry whose layout is gone. Rename
    // reports the same failure as kBadName.
    EXPECT_EQ(list_.Delete(0), CMyLayoutList::kListNotWritten);
    EXPECT_EQ(list_.Rename(layout_, 0, SJ(u8"年賀新")), CMyLayoutList::kBadName);
    SetFileSystem(previous);
    EXPECT_EQ(Names(), kDefaults);
    EXPECT_TRUE(HasFile(LayoutFile(u8"年賀状")));
}

// A line of KivRepList.dat that no layout window would accept ("../../evil") would make the
// layout's files outside the user folder: it is not listed, said once, and stays in the file.
TEST_F(LayoutListTest, ListedNamesThatTheWindowsRefuseAreLeftOutAndKeptInTheFile) {
    ScopedMessageRecorder messages;
    WriteFileBytes(U8(list_.ListFile()),
                   SJ(u8"年賀状\r\n../../evil\r\n私の/はがき\r\n普通はがき(１)\r\n"));
    global_.SetReport(ShowRequest);
    // SetUp read the settings before this list file existed, so they are read again, now with a
    // report function to carry the message. Both refused names come in a single message.
    global_.ReadSettings(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"年賀状", "普通はがき(１)"}));
    EXPECT_EQ(messages.recorder.TextsUtf8(),
              std::vector<std::string>{Utf8(u8"用紙リストの次の印刷名は使えないため表示しません:"
                                            u8"\n../../evil\n私の/はがき")});
    EXPECT_EQ(list_.Find("../../evil"), -1);
    // Indexes count the names shown, not the lines of the file: entry 1 is 普通はがき(１), the fourth
    // line. The two refused lines between must survive the rewriting in their places.
    ASSERT_EQ(list_.Delete(1), CMyLayoutList::kOk);
    EXPECT_EQ(ListFileNames(), (std::vector<std::string>{"年賀状", "../../evil", "私の/はがき"}));
}

}  // namespace
