// The reading capture with a real input method: ibus with the Anthy engine under Xvfb, typed
// into by xdotool as a user's keyboard would. "yamada", space (convert), Return (commit) must
// leave 山田 in the name field and its reading ﾔﾏﾀﾞ in the kana field.
//
// The session (ime_session.sh) is started before the application, which then runs on that X
// server with QT_IM_MODULE=ibus. Without the tools, or when the input method does not come up
// or does not compose, the test skips: it checks the capture, not the machine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "EntryFormFixture.h"

namespace {

std::string g_sessionDir;
std::string g_skipReason;

std::string Script() {
    return std::string(NORVELA_TEST_DATA) + "/ime_session.sh";
}

bool TakeEnvironment(const std::string& dir);

// Starts the session and takes over its environment; false with the reason when it cannot.
bool StartSession(const std::string& dir) {
    if (const char* env = std::getenv("NORVELA_IME_SESSION")) {
        // a session started by hand (ime_session.sh start DIR), for looking into a failure
        g_sessionDir = env;
        return TakeEnvironment(g_sessionDir);
    }
    const std::string start =
        "'" + Script() + "' start '" + dir + "' >'" + dir + "/start.log' 2>&1";
    if (std::system(start.c_str()) != 0) {
        std::ifstream log(dir + "/start.log");
        std::stringstream text;
        text << log.rdbuf();
        g_skipReason = "input method session did not start: " + text.str();
        return false;
    }
    return TakeEnvironment(dir);
}

bool TakeEnvironment(const std::string& dir) {
    std::ifstream env(dir + "/env");
    std::string line;
    while (std::getline(env, line)) {
        // export NAME='value'
        const size_t eq = line.find('=');
        if (line.rfind("export ", 0) != 0 || eq == std::string::npos) continue;
        const std::string name = line.substr(7, eq - 7);
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
        setenv(name.c_str(), value.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_IM_MODULE", "ibus", 1);
    return true;
}

void StopSession() {
    const std::string stop = "'" + Script() + "' stop '" + g_sessionDir + "' >/dev/null 2>&1";
    if (std::system(stop.c_str()) != 0) {
        // nothing more to do: the session's processes were started by us and are gone or going
    }
}

bool Xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000)) return false;
    // The application keeps handling its events (the input method talks to it) meanwhile.
    while (p.state() != QProcess::NotRunning) QTest::qWait(20);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

using RealInputMethodTest = EntryFormFixture;

TEST_F(RealInputMethodTest, TypingYamadaThroughAnthyFillsTheKana) {
    if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;
    OpenForm({});
    W().Global().SetFurigana(true);
    W().Global().EditIndex = -1;
    W().Global().EditTab = 0;
    F().ShowForm();
    F().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F()));
    // No window manager runs on this server: the X focus makes the window active, and with
    // it the input context takes the focus.
    const QString win = QString::number(F().winId());
    if (!Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), win}))
        GTEST_SKIP() << "xdotool could not focus the window";
    if (!QTest::qWaitForWindowActive(&F())) GTEST_SKIP() << "the window did not become active";
    F().txt_Name->setFocus();
    QTest::qWait(1000);  // the input context follows the focus over the bus
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"),
             QStringLiteral("yamada")});
    QTest::qWait(500);
    Xdotool({QStringLiteral("key"), QStringLiteral("space")});
    QTest::qWait(500);
    Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    for (int i = 0; i < 50 && F().txt_Kana->text().isEmpty(); ++i) QTest::qWait(100);

    const QString name = F().txt_Name->text();
    bool composed = false;
    for (const QChar c : name) composed = composed || c.unicode() > 0x7F;
    if (!composed)
        GTEST_SKIP() << "the input method did not compose (name field: '" << name.toStdString()
                     << "')";
    EXPECT_EQ(Shown(F().txt_Kana), Utf8(u8"ﾔﾏﾀﾞ")) << "name field: " << name.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no session.
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) listing = true;
    }
    TempDir sessionDir;
    g_sessionDir = sessionDir.path();
    const bool session = !listing && StartSession(g_sessionDir);
    if (!session) {
        if (g_skipReason.empty()) g_skipReason = "listing only";
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    if (session && !std::getenv("NORVELA_IME_SESSION")) StopSession();
    return rc;
}
