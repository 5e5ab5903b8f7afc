// Start-up: the single-instance lock and the windows made at start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "AddressBookFields.h"
#include "CMyGlobal.h"
#include "CMyPrintContext.h"
#include "DemoBook.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "SingleInstanceLock.h"
#include "TestEnv.h"
#include "TfrmInput.h"
#include "TfrmMailSend.h"
#include "TfrmMain.h"

namespace {

class AppTest : public ::testing::Test {
  protected:
    ScopedTestHome home_;
    ScopedMessageRecorder messages_;
};

TEST_F(AppTest, TheLockLivesInTheRuntimeFolderAndFallsBackToTheDataFolder) {
    EXPECT_EQ(SingleInstanceLock::DefaultPath(),
              std::string(std::getenv("XDG_RUNTIME_DIR")) + "/KivTomo");
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = SingleInstanceLock::DefaultPath();
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(fallback, std::string(std::getenv("XDG_DATA_HOME")) + "/tavrin/kiv/KivTomo");
}

TEST_F(AppTest, ASecondInstanceIsRefusedWithTheMessageAndExitCodeOne) {
    const std::string path = SingleInstanceLock::DefaultPath();
    SingleInstanceLock first;
    ASSERT_EQ(NorvelaProgram::TakeInstance(first, path), 0);
    EXPECT_TRUE(messages_.recorder.boxes.empty());

    SingleInstanceLock second;
    EXPECT_EQ(NorvelaProgram::TakeInstance(second, path), 1);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"「Norvela」は既に起動されています"));
    EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"キヴトモ"));
    EXPECT_EQ(messages_.recorder.boxes[0].icon, MsgIcon::Warning);

    // Another process sees the lock as well, and gets it once the first copy has ended.
    auto childTakes = [&path] {
        const pid_t pid = fork();
        if (pid == 0) {
            SingleInstanceLock lock;
            _exit(lock.Acquire(path) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(childTakes());
    first.Release();
    EXPECT_TRUE(childTakes());
    EXPECT_EQ(NorvelaProgram::TakeInstance(second, path), 0);
}

TEST_F(AppTest, StartUpOpensTheUsersBookInTheMainWindow) {
    std::filesystem::create_directories(home_.dir().File("prog"));
    {
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
    }
    NorvelaProgram program;
    program.CreateWindows(home_.dir().File("prog/"));
    TfrmMain* main = program.Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle().toStdString(), "Norvela");
    EXPECT_GT(main->Rec().Count(), 20);
    EXPECT_EQ(main->StatusText(0).toStdString(),
              Utf8(u8"表示数：") + std::to_string(main->Rec().Count()));
    ASSERT_NE(program.Printing(), nullptr);
    // [OPT] PRINT_KIND 0 and 1 open their dialogs.
    EXPECT_NE(program.Printing()->Printer().Dialogs(), nullptr);
    ASSERT_NE(program.Input(), nullptr);
    ASSERT_NE(program.MailSend(), nullptr);
    EXPECT_EQ(program.Input()->parentWidget(), main);
    EXPECT_EQ(program.MailSend()->parentWidget(), main);
    EXPECT_TRUE(messages_.recorder.boxes.empty());

    // The windows that exist are reachable from their commands; the search window stays
    // beside the main window without waiting.
    for (QAction* a :
         {main->tcmd_Search, main->mnuEditFind, main->mnus_Find, main->mnuOptionPublic,
          main->mnuNetMailSet, main->mnuHelpAbout, main->tcmd_Print, main->tcmd_Preview,
          main->mnuPrint, main->mnuPreview, main->mnuNewPrn, main->mnuPrnPos}) {
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    ASSERT_NE(program.Search(), nullptr);
    EXPECT_FALSE(program.Search()->isVisible());
    main->show();
    main->griMain->setFocus();
    QTest::keyClick(main->griMain, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(program.Search()->isVisible());
    EXPECT_FALSE(program.Search()->isModal());
}

}  // namespace
