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

class RealInputMethodTest : public EntryFormFixture {
  protected:
    // Shows a new-contact form and gives it the X focus; false (with the reason in skip_)
    // when the server cannot.
    bool ShowFocused() {
        if (!g_skipReason.empty()) {
            skip_ = g_skipReason;
            return false;
        }
        OpenForm({});
        W().Global().SetFurigana(true);
        F().ShowForm(-1, 0);
        F().show();
        return Focus(&F());
    }
    bool Focus(QWidget* window) {
        if (!QTest::qWaitForWindowExposed(window)) {
            skip_ = "the window was not exposed";
            return false;
        }
        // No window manager runs on this server: the X focus makes the window active, and with
        // it the input context takes the focus.
        const QString win = QString::number(window->winId());
        if (!Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), win})) {
            skip_ = "xdotool could not focus the window";
            return false;
        }
        if (!QTest::qWaitForWindowActive(window)) {
            skip_ = "the window did not become active";
            return false;
        }
        return true;
    }
    // Focuses field, types the keys of text one by one (as a keyboard does), then each key.
    static void TypeInto(QWidget* field, const char* text, const QStringList& keys = {}) {
        field->setFocus();
        QTest::qWait(500);  // the input context follows the focus over the bus
        Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("100"),
                 QString::fromLatin1(text)});
        QTest::qWait(500);
        for (const QString& key : keys) {
            Xdotool({QStringLiteral("key"), key});
            QTest::qWait(500);
        }
    }
    static bool Composed(const QString& text) {
        for (const QChar c : text) {
            if (c.unicode() > 0x7F) return true;
        }
        return false;
    }

    std::string skip_;
};

TEST_F(RealInputMethodTest, ConvertedNamesFillTheKanaWithTheirWholeReading) {
    if (!ShowFocused()) GTEST_SKIP() << skip_;
    const QStringList convert = {QStringLiteral("space"), QStringLiteral("Return")};
    const struct {
        const char* keys;
        QStringList then;
        const char8_t* kana;
    } cases[] = {
        {"yamada", convert, u8"ﾔﾏﾀﾞ"},
        // the final n is still Latin in the last preedit before the conversion
        {"ken", convert, u8"ｹﾝ"},
        {"sakamotoken", convert, u8"ｻｶﾓﾄｹﾝ"},
        // committed unconverted: the digit stays
        {"sato2", {QStringLiteral("Return")}, u8"ｻﾄ2"},
    };
    for (const auto& c : cases) {
        F().txt_Name->clear();
        F().txt_Kana->clear();
        TypeInto(F().txt_Name, c.keys, c.then);
        for (int i = 0; i < 30 && F().txt_Kana->text().isEmpty(); ++i) QTest::qWait(100);
        const QString name = F().txt_Name->text();
        if (!Composed(name))
            GTEST_SKIP() << "the input method did not compose (name field: '" << name.toStdString()
                         << "')";
        EXPECT_EQ(Shown(F().txt_Kana), Utf8(c.kana))
            << c.keys << " name field: " << name.toStdString();
    }
}

// With the input method on (as it is after a name), fields that take no composition get the
// keys as typed.
TEST_F(RealInputMethodTest, FieldsWithoutCompositionTakeTheKeysAsTyped) {
    if (!ShowFocused()) GTEST_SKIP() << skip_;
    TypeInto(F().txt_Name, "yamada", {QStringLiteral("space"), QStringLiteral("Return")});
    if (!Composed(F().txt_Name->text()))
        GTEST_SKIP() << "the input method did not compose (name field: '"
                     << F().txt_Name->text().toStdString() << "')";
    const struct {
        QLineEdit* field;
        const char* typed;
    } cases[] = {
        {F().txt_Seinengappi, "h2/3/15"},
        {F().txt_Tel1, "03-1234-5678"},
        {F().txt_EMail, "taro@example.jp"},
    };
    for (const auto& c : cases) {
        TypeInto(c.field, c.typed);
        EXPECT_EQ(c.field->text().toStdString(), c.typed);
        // Tab leaves the field: no composition holds the key.
        Xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        QTest::qWait(300);
        EXPECT_FALSE(c.field->hasFocus()) << c.typed;
    }
    EXPECT_EQ(Shown(F().txt_Seinengappi), "H02/03/15");  // left, so rewritten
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
