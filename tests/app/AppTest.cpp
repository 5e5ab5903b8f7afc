// Start-up: the single-instance lock and the windows made at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "AddressBookFields.h"
#include "CMyGlobal.h"
#include "CMyPrintContext.h"
#include "DemoBook.h"
#include "Messages.h"
#include "NorvelaProgram.h"
#include "ProgramLock.h"
#include "SingleInstanceLock.h"
#include "TestEnv.h"
#include "TfrmInput.h"
#include "TfrmMailSend.h"
#include "TfrmMain.h"
#include "TfrmPrnSelect.h"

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

// With the lock only in $XDG_RUNTIME_DIR, a process of another session (or one without a
// runtime folder) worked on the same data folder beside the program.
TEST_F(AppTest, AProcessWithAnotherRuntimeFolderOnTheSameDataFolderIsRefused) {
    const std::string dataFolder = CMyGlobal(home_.dir().File("prog/")).Path().DataFolder();
    std::filesystem::create_directories(home_.dir().File("other-runtime"));
    int ready[2] = {-1, -1}, hold[2] = {-1, -1};
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        close(hold[1]);
        setenv("XDG_RUNTIME_DIR", home_.dir().File("other-runtime").c_str(), 1);
        const char taken = ProgramLock::Take(dataFolder) == ProgramLock::kTaken ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        char c = 0;
        (void)!read(hold[0], &c, 1);  // holds the locks until the parent closes the pipe
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    EXPECT_EQ(NorvelaProgram::TakeInstance(dataFolder), 1);
    EXPECT_EQ(messages_.recorder.LastTextUtf8(), Utf8(u8"「Norvela」は既に起動されています"));
    close(hold[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    EXPECT_EQ(NorvelaProgram::TakeInstance(dataFolder), 0) << "free once the other has ended";
    ProgramLock::Release();
}

// A SIGTERM (log-out, shutdown, kill) ended the program at once: neither the book nor the
// settings were written, and every change since start-up was lost.
TEST_F(AppTest, SigtermSavesAChangedBookAndTheSettings) {
    std::filesystem::create_directories(home_.dir().File("prog"));
    std::string book, settings;
    {
        CMyGlobal global(home_.dir().File("prog/"));
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
        book = global.Path().UserFile("kiv.ndb");
        settings = global.Path().UserFile("KivUser.ini");
    }
    std::filesystem::remove(U8(settings));
    NorvelaProgram program;
    program.CreateWindows(home_.dir().File("prog/"));
    CMyDB& table = program.Main()->Table();
    ASSERT_EQ(table.ReadRecord(0), 0);
    ASSERT_EQ(table.SetValueByName(SJ(u8"名前"), SJ(u8"変更した人")), 0);
    ASSERT_EQ(table.WriteRecord(), 0);
    bool jobStopped = false;
    program.AddJobStop([&] { jobStopped = true; });
    // The signal comes while a modal window waits (an entry form left open at log-out): its
    // loop ends with the program's.
    QDialog* modal = nullptr;
    QTimer::singleShot(0, [&] {
        QDialog dialog(program.Main());
        modal = &dialog;
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        dialog.exec();
        modal = nullptr;
    });
    EXPECT_EQ(program.Run(*qobject_cast<QApplication*>(QCoreApplication::instance())), 0);
    EXPECT_EQ(modal, nullptr);
    EXPECT_TRUE(jobStopped) << "a running job is stopped before the book is saved";
    CMyDB saved;
    ASSERT_EQ(saved.Load(book), 0);
    EXPECT_EQ(U8(saved.GetValueByName(SJ(u8"名前"), 0)), Utf8(u8"変更した人"));
    EXPECT_TRUE(std::filesystem::exists(U8(settings)));
    EXPECT_TRUE(messages_.recorder.boxes.empty()) << "no question is asked";
}

// The same for the program itself: killed with SIGTERM it ends with exit code 0, having saved
// its settings; the book, unchanged since it was loaded, is left as it is.
TEST_F(AppTest, TheProgramEndsThroughItsNormalCloseOnSigterm) {
    std::string book, settings;
    {
        CMyGlobal global;  // the program's own folders: beside the executable, else the user's
        global.ReadSettings(true);
        int records = 0;
        ASSERT_EQ(MakeDemoBook(global, records), kDemoWritten);
        book = U8(global.Path().UserFile("kiv.ndb"));
        settings = U8(global.Path().UserFile("KivUser.ini"));
    }
    std::filesystem::remove(settings);
    struct stat before {};
    ASSERT_EQ(::stat(book.c_str(), &before), 0);
    const std::string log = home_.dir().File("norvela.log");
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(NORVELA_APP, NORVELA_APP, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Ready once the program catches SIGTERM (its handler is set up just before the loop).
    const auto catchesSigterm = [pid] {
        const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
        const size_t at = status.find("SigCgt:\t");
        if (at == std::string::npos) return false;
        const unsigned long long mask = std::stoull(status.substr(at + 8, 16), nullptr, 16);
        return (mask >> (SIGTERM - 1) & 1) != 0;
    };
    for (int i = 0; i < 600 && !catchesSigterm(); ++i) usleep(50 * 1000);
    ASSERT_TRUE(catchesSigterm()) << ReadFileBytes(log);
    ::kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 600 && done == 0; ++i) {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0) usleep(50 * 1000);
    }
    if (done == 0) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end: " << ReadFileBytes(log);
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << ReadFileBytes(log);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFileBytes(log);
    struct stat after {};
    ASSERT_EQ(::stat(book.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged book is not written again";
    EXPECT_TRUE(std::filesystem::exists(settings)) << "the settings were saved";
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

    // Every command of every menu, the list's pop-up menu and the tool bar reaches its window:
    // the program leaves none disabled. The search window stays beside the main window without
    // waiting.
    std::vector<QAction*> commands;
    std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible()) continue;  // the hidden 「ソートなし」
            if (a->menu() != nullptr) {
                collect(a->menu()->actions());
                continue;
            }
            commands.push_back(a);
        }
    };
    collect(main->menuBar()->actions());
    collect(main->PopupMenu1->actions());
    collect(main->ToolBar1->actions());
    EXPECT_GE(commands.size(), 50u);  // the walk found the menus
    for (QAction* a : commands) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    ASSERT_NE(program.Search(), nullptr);
    EXPECT_FALSE(program.Search()->isVisible());
    main->show();
    main->griMain->setFocus();
    QTest::keyClick(main->griMain, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(program.Search()->isVisible());
    EXPECT_FALSE(program.Search()->isModal());
}

}  // namespace

namespace {

// The print and preview commands only want a choice; 印字設定 is where the user manages the
// list, so it offers new, rename and delete as well.
TEST_F(AppTest, TheLayoutListManagesLayoutsOnlyFromTheLayoutSettings) {
    std::filesystem::create_directories(home_.dir().File("prog"));
    NorvelaProgram program;
    program.CreateWindows(home_.dir().File("prog/"));
    TfrmMain* main = program.Main();
    ASSERT_NE(main, nullptr);
    const struct {
        QAction* command;
        bool manages;
    } cases[] = {{main->tcmd_Print, false},
                 {main->tcmd_Preview, false},
                 {main->tcmd_PreSet, true},
                 {main->mnuPreSet, true}};
    for (const auto& c : cases) {
        int seen = -1;
        QTimer::singleShot(0, [&] {
            auto* list = dynamic_cast<TfrmPrnSelect*>(QApplication::activeModalWidget());
            if (list == nullptr) return;
            seen = list->cmd_New->isEnabled() && list->cmd_ReName->isEnabled() &&
                           list->cmd_Del->isEnabled()
                       ? 1
                       : 0;
            EXPECT_TRUE(list->cmd_Ok->isEnabled());
            list->cmd_CancelClick();
        });
        c.command->trigger();
        EXPECT_EQ(seen, c.manages ? 1 : 0) << c.command->objectName().toStdString();
    }
}

}  // namespace

namespace {

// The system's dialogs the program opens (fonts, print setup, files) speak Japanese too.
TEST(AppSetupTest, QtsOwnDialogsSpeakJapanese) {
    NorvelaProgram::SetupApplication(*qApp);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(),
              Utf8(u8"キャンセル"));
    EXPECT_EQ(QApplication::font().family().toStdString(), "IPAPGothic");
}

// On a real X server the window's title is the program's own, without " — Norvela" after it
// (app.title_on_xvfb runs this on Xvfb; offscreen it has nothing to look at).
TEST(AppSetupTest, TheTitleOnTheScreenIsTheWindowsOwn) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X server";
    NorvelaProgram::SetupApplication(*qApp);
    QWidget w;
    w.setWindowTitle(QString::fromUtf8(u8"Norvela（家族）"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w.winId()),
                                          QStringLiteral("_NET_WM_NAME")});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed().toStdString(),
              Utf8(u8"_NET_WM_NAME(UTF8_STRING) = \"Norvela（家族）\""));
}

}  // namespace
