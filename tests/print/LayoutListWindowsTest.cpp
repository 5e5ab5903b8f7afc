// The layout-list windows offscreen: the choice-only list, the key filter and paste refusal of
// the name edits, and the messages the buttons give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "CMyGlobal.h"
#include "CMyLayouts.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "TestEnv.h"
#include "TfrmNewRep.h"
#include "TfrmPrnSelect.h"
#include "TfrmReNameRep.h"

namespace {

// Qt allows one application object per process, so the tests share it and it is never deleted.
// QApplication keeps references to argc and argv, which is why they are static.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "layout_list_windows_test";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
}

class LayoutListWindowsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The application has to exist before the first widget is constructed. The dialogs are
        // created in the test bodies, which run after this.
        EnsureApp();
        std::filesystem::create_directories(home_.dir().File("prog"));
        global_.ReadSettings(true);
    }
    // Runs a handler on a shown dialog; the dialog's result, or -1 while it stays open.
    template <typename Dialog, typename Handler>
    int Click(Dialog& dialog, Handler handler) {
        // QDialog's own results are 0 for Rejected and 1 for Accepted, so -1 cannot be mistaken
        // for either. The dialog is opened with show(), not exec(), which returns at once and lets
        // the handler be called directly.
        int result = -1;
        QObject guard;  // ends the connection with this call
        QObject::connect(&dialog, &QDialog::finished, &guard, [&](int r) { result = r; });
        dialog.show();
        (dialog.*handler)();
        return result;
    }
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
    CMyGlobal global_{home_.dir().File("prog/")};
    PrintLayout layout_;
};

TEST_F(LayoutListWindowsTest, ChoiceOnlyListReturnsTheChosenIndex) {
    TfrmPrnSelect dialog(global_, layout_);
    dialog.SetChoiceOnly(true);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("用紙リスト"));
    EXPECT_EQ(dialog.lst_List->count(), 5);
    EXPECT_EQ(dialog.lst_List->currentRow(), 0);
    // Row 0 is current from the start, but that is not a choice yet: the index stays -1 until OK.
    // Cancel sets it back to -1, even after an earlier OK had returned 2.
    EXPECT_EQ(dialog.SelectedIndex(), -1);
    EXPECT_TRUE(dialog.cmd_Ok->isEnabled());
    EXPECT_TRUE(dialog.cmd_Cancel->isEnabled());
    EXPECT_FALSE(dialog.cmd_New->isEnabled());
    EXPECT_FALSE(dialog.cmd_ReName->isEnabled());
    EXPECT_FALSE(dialog.cmd_Del->isEnabled());
    dialog.lst_List->setCurrentRow(2);
    EXPECT_EQ(Click(dialog, &TfrmPrnSelect::cmd_OkClick), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedIndex(), 2);
    Click(dialog, &TfrmPrnSelect::cmd_CancelClick);
    EXPECT_EQ(dialog.SelectedIndex(), -1);
}

TEST_F(LayoutListWindowsTest, DeleteAsksAndRefreshes) {
    TfrmPrnSelect dialog(global_, layout_);
    dialog.lst_List->setCurrentRow(1);
    // The answer is set before the click because the question is asked and answered inside the
    // handler. With No, the five rows must remain.
    messages_.recorder.Answer(MsgResult::No);
    dialog.cmd_DelClick();
    EXPECT_EQ(dialog.lst_List->count(), 5);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "削除します。よろしいですか？");
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), "確認");
    messages_.recorder.Answer(MsgResult::Yes);
    dialog.lst_List->setCurrentRow(1);
    dialog.cmd_DelClick();
    ASSERT_EQ(dialog.lst_List->count(), 4);
    // The row that was third has moved up to row 1, so the list was refilled from the remaining
    // names. The selection goes back to the top.
    EXPECT_EQ(dialog.lst_List->item(1)->text(), QString::fromUtf8("普通はがき(２)"));
    EXPECT_EQ(dialog.lst_List->currentRow(), 0);
    // With no current row the handler must warn instead of asking, hence the caption 注意 and not
    // 確認.
    dialog.lst_List->setCurrentItem(nullptr);
    dialog.cmd_DelClick();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "リストを選択して下さい。");
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), "注意");
}

TEST_F(LayoutListWindowsTest, NewLayoutTakesTheKindFirst) {
    TfrmNewRep dialog(global_, layout_);
    // The first of the tab order has the focus when the dialog opens.
    std::vector<QWidget*> tabs;
    // The focus chain is a ring that also holds widgets Tab does not stop at, so those are
    // skipped. The walk ends after four stops or on returning to the dialog.
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog && tabs.size() < 4;
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) tabs.push_back(w);
    EXPECT_EQ(tabs, (std::vector<QWidget*>{dialog.cbo_Kind, dialog.txt_Name, dialog.cmd_Ok,
                                           dialog.cmd_Cancel}));
}

TEST_F(LayoutListWindowsTest, NameEditRefusesFilteredKeysTypedOrPasted) {
    TfrmNewRep dialog(global_, layout_);
    dialog.show();
    QTest::keyClicks(dialog.txt_Name, QStringLiteral("ab/c?d|"));
    EXPECT_EQ(dialog.txt_Name->text(), QStringLiteral("abcd|"));
    // "/" and "?" were dropped with one beep each, and the other characters stayed.
    EXPECT_EQ(messages_.recorder.beeps, 2);
    // A paste goes through the same filter and is refused whole.
    dialog.txt_Name->insert(QStringLiteral("../x"));
    EXPECT_EQ(dialog.txt_Name->text(), QStringLiteral("abcd|"));
    EXPECT_EQ(messages_.recorder.beeps, 3);
    // "|" passes the filter but cannot be a file name on Windows.
    dialog.cbo_Kind->setCurrentIndex(1);
    // A kind is chosen first, since without one OK would complain about the kind and never reach
    // the name. The result -1 means that the dialog stays open for a correction.
    EXPECT_EQ(Click(dialog, &TfrmNewRep::cmd_OkClick), -1);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "不正な印刷名です。");
    EXPECT_EQ(global_.LayoutNames().Count(), 5);
}

TEST_F(LayoutListWindowsTest, NewLayoutChecksAsksAndCreates) {
    TfrmNewRep dialog(global_, layout_);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("印刷の新規作成"));
    // The nine of old, then the mail pieces added since.
    ASSERT_EQ(dialog.cbo_Kind->count(), 13);
    EXPECT_EQ(dialog.cbo_Kind->itemText(8).toStdString(), "ラベル(A4 2 x 6)(HISAGO GB861)");
    EXPECT_EQ(dialog.cbo_Kind->itemText(9).toStdString(), "往復はがき");
    // An entry's position is not its kind. The four added entries, 9 to 12, do not continue the
    // numbering of the first nine: entry 9 is kind 15 and entry 12 is kind 18.
    EXPECT_EQ(TfrmNewRep::KindOfEntry(9), 15);
    EXPECT_EQ(TfrmNewRep::KindOfEntry(12), 18);
    EXPECT_EQ(dialog.cbo_Kind->currentIndex(), -1);
    // Nothing is chosen at the start, so the missing kind is reported before the name, which is
    // empty as well.
    EXPECT_EQ(Click(dialog, &TfrmNewRep::cmd_OkClick), -1);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "種類を選択して下さい。");
    dialog.cbo_Kind->setCurrentIndex(0);
    dialog.txt_Name->setText(QString::fromUtf8("年賀状"));
    dialog.cmd_OkClick();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "既に存在する印刷名です。");
    dialog.cbo_Kind->setCurrentIndex(8);
    dialog.txt_Name->setText(QString::fromUtf8("宛名ラベル"));
    // Once the checks pass, the question still stands between OK and the new layout: No must leave
    // the five names, and Yes adds the sixth and writes its file.
    messages_.recorder.Answer(MsgResult::No);
    dialog.cmd_OkClick();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "登録します。よろしいですか？");
    EXPECT_EQ(global_.LayoutNames().Count(), 5);
    messages_.recorder.Answer(MsgResult::Yes);
    EXPECT_EQ(Click(dialog, &TfrmNewRep::cmd_OkClick), 1);
    ASSERT_EQ(global_.LayoutNames().Count(), 6);
    EXPECT_EQ(U8(global_.LayoutNames().GetText(5)), "宛名ラベル");
    EXPECT_TRUE(std::filesystem::exists(U8(CMyLayouts::LayoutFile(global_, SJ(u8"宛名ラベル")))));
}

TEST_F(LayoutListWindowsTest, RenameWindow) {
    TfrmReNameRep outside(global_, layout_);
    outside.SetIndex(7);
    // Five names are listed, so index 7 points at nothing and exec() must return by itself. A
    // dialog that did open here would block the test, as nobody would close it.
    EXPECT_EQ(outside.exec(), 0);  // never shown
    TfrmReNameRep dialog(global_, layout_);
    dialog.SetIndex(1);
    EXPECT_EQ(dialog.txt_Name->text(), QString::fromUtf8("普通はがき(１)"));
    dialog.txt_Name->setText(QStringLiteral("report1"));
    EXPECT_EQ(Click(dialog, &TfrmReNameRep::cmd_OkClick), -1);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "予約語が含まれています。");
    dialog.txt_Name->setText(QStringLiteral("Report1"));
    messages_.recorder.Answer(MsgResult::Yes);
    dialog.cmd_OkClick();
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), "名前を変更します。よろしいですか？");
    EXPECT_EQ(U8(global_.LayoutNames().GetText(1)), "Report1");
}

}  // namespace
