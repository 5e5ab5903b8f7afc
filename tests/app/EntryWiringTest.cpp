// The entry form and the category editor reached from the main window's commands, as the
// program wires them at start-up: a contact added through 新規登録, a category renamed through
// 大分類の編集..., each seen afterwards in the list, the tabs and the entry form.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "CMyGlobal.h"
#include "CMyTabRows.h"
#include "DemoBook.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "QtText.h"
#include "TestEnv.h"
#include "TfrmExport.h"
#include "TfrmInput.h"
#include "TfrmMain.h"
#include "TfrmMaster.h"

namespace {

QString Q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

// Runs step on the modal window once it is shown (the command's exec waits meanwhile).
void WhenModal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            WhenModal(step);
            return;
        }
        step(modal);
    });
}

class EntryWiringTest : public ::testing::Test {
  protected:
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
};

TEST_F(EntryWiringTest, NewContactAndCategoryRenameThroughTheMainWindow) {
    std::filesystem::create_directories(home_.dir().File("prog"));
    {
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
    }
    NorvelaProgram program;
    program.CreateWindows(home_.dir().File("prog/"));
    TfrmMain& main = *program.Main();
    for (QAction* a : {main.tcmd_New, main.tcmd_Edit, main.N5, main.N6}) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    main.show();
    const int before = main.Rec().Count();
    const QString firstMajor = main.tag_Main->tabText(1);

    WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TfrmInput*>(modal);
        ASSERT_NE(form, nullptr);
        form->txt_Name->setText(Q(u8"新井　花"));
        form->txt_Kana->setText(Q(u8"ﾝｱﾗｲ"));  // sorted last, away from the row selected
        form->cbo_Div1->setCurrentIndex(0);
        form->cmd_Input->click();
    });
    main.SetGridRow(1);
    main.tcmd_New->trigger();
    EXPECT_EQ(main.Rec().Count(), before + 1);  // the list was refreshed after the form
    EXPECT_TRUE(messages_.recorder.boxes.empty());
    // ... and the new contact is the one selected (the first row stayed selected before).
    ASSERT_GE(main.GridRow(), 1);
    EXPECT_EQ(main.Rec().RecordAt(main.GridRow() - 1), main.Table().RecordCount() - 1);

    WhenModal([&](QWidget* modal) {
        auto* editor = qobject_cast<TfrmMaster*>(modal);
        ASSERT_NE(editor, nullptr);
        editor->lst_ListDblClick(0);
        editor->txt_Data->setText(Q(u8"旧友"));
        editor->cmd_InputClick();
        editor->close();
    });
    main.N5->trigger();
    EXPECT_EQ(main.tag_Main->tabText(1).toStdString(), Utf8(u8"旧友"));
    CMyDB& table = main.Table();
    int renamed = 0, left = 0;
    std::string oldName;
    FromQString(firstMajor, oldName);
    for (int r = 0; r < table.RecordCount(); ++r) {
        const std::string v = table.GetValueByName(SJ(u8"大分類"), r);
        renamed += v == SJ(u8"旧友");
        left += v == oldName;
    }
    EXPECT_GE(renamed, 2);  // the new contact and the demo's own
    EXPECT_EQ(left, 0);
    EXPECT_EQ(program.Input()->cbo_Div1->itemText(0).toStdString(), Utf8(u8"旧友"));
}

// 住所録のエクスポート from the menu offers the whole book, senders included, by default: a file
// read into another user keeps that user's own sender entries.
TEST_F(EntryWiringTest, ExportFromTheMenuWritesEveryContactWithTheSenders) {
    std::filesystem::create_directories(home_.dir().File("prog"));
    {
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
    }
    NorvelaProgram program;
    program.CreateWindows(home_.dir().File("prog/"));
    TfrmMain& main = *program.Main();
    main.show();
    const std::string out = home_.dir().File("book.CSV");
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        auto* form = dynamic_cast<TfrmExport*>(modal);
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_TRUE(form->rdo_All->isChecked());
        form->txt_Path->setText(QString::fromUtf8(out.c_str()));
        form->cmd_OkClick();
        form->reject();
    });
    main.mnu_Export->trigger();
    ASSERT_TRUE(shown);
    const std::string text = ReadFileBytes(out);
    int lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, main.Table().RecordCount() + 1);           // the header and every contact
    EXPECT_LT(main.Rec().Count(), main.Table().RecordCount());  // the tab shows fewer
    main.close();
}

}  // namespace
