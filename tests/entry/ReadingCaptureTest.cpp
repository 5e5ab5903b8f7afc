// The reading capture driven by the input method's events, synthesised as Qt delivers them:
// preedit texts while composing, then the commit of the converted text.
#include <QInputMethodEvent>

#include "CMyReadingCapture.h"
#include "EntryFormFixture.h"

namespace {

QString Q(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

void Preedit(QWidget* w, const char8_t* text) {
    QInputMethodEvent e(Q(text), {});
    QApplication::sendEvent(w, &e);
}

void Commit(QWidget* w, const char8_t* text) {
    QInputMethodEvent e;
    e.setCommitString(Q(text));
    QApplication::sendEvent(w, &e);
}

// や … やまだ, converted to 山田, committed: the events an input method sends for one clause.
void Compose(QWidget* w, std::initializer_list<const char8_t*> preedits, const char8_t* commit) {
    for (const char8_t* p : preedits) Preedit(w, p);
    Commit(w, commit);
}

class ReadingCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(300, 100);
        source = new QLineEdit(&window);
        target = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        source->setFocus();
    }
    std::string Kana() { return target->text().toStdString(); }

    QWidget window;
    QLineEdit* source = nullptr;
    QLineEdit* target = nullptr;
};

TEST_F(ReadingCaptureTest, EachConvertedClauseAppendsItsReading) {
    ASSERT_TRUE(InstallReadingCapture(source, target, 30));
    Compose(source, {u8"y", u8"や", u8"やま", u8"やまだ", u8"山田"}, u8"山田");
    EXPECT_EQ(source->text().toStdString(), Utf8(u8"山田"));  // the source works as before
    EXPECT_EQ(Kana(), Utf8(u8"ﾔﾏﾀﾞ"));
    Compose(source, {u8"たろう", u8"太郎"}, u8"太郎");
    EXPECT_EQ(Kana(), Utf8(u8"ﾔﾏﾀﾞﾀﾛｳ"));
    // Committed without converting: the kana typed is the reading.
    Compose(source, {u8"さん"}, u8"さん");
    EXPECT_EQ(Kana(), Utf8(u8"ﾔﾏﾀﾞﾀﾛｳｻﾝ"));
}

// The last preedit before a conversion can still end in romaji (けｎ): its reading is taken as
// the kana the input method makes of it; other text in the preedit leaves the earlier reading.
TEST_F(ReadingCaptureTest, ARomajiTailIsReadAsTheKanaItBecomes) {
    InstallReadingCapture(source, target, 30);
    const struct {
        std::initializer_list<const char8_t*> preedits;
        const char8_t* commit;
        const char8_t* kana;
    } cases[] = {
        {{u8"ｋ", u8"け", u8"けｎ", u8"件"}, u8"件", u8"ｹﾝ"},
        {{u8"さかもとけ", u8"さかもとけn", u8"坂本健"}, u8"坂本健", u8"ｻｶﾓﾄｹﾝ"},
        {{u8"け", u8"けｎｎ", u8"件"}, u8"件", u8"ｹﾝ"},
        {{u8"か", u8"かっ", u8"かっｔ", u8"勝"}, u8"勝", u8"ｶｯ"},  // t waits for its vowel
        {{u8"さと", u8"さと２"}, u8"さと２", u8"ｻﾄ2"},             // committed unconverted
        {{u8"やま", u8"やまＡＢＣ", u8"ＡＢＣ"}, u8"ＡＢＣ", u8"ﾔﾏ"},
    };
    for (const auto& c : cases) {
        target->clear();
        Compose(source, c.preedits, c.commit);
        EXPECT_EQ(Kana(), Utf8(c.kana)) << Utf8(c.commit);
    }
}

TEST_F(ReadingCaptureTest, TheTargetNeverPassesItsLimit) {
    InstallReadingCapture(source, target, 30);
    target->setText(QString(28, QLatin1Char('x')));
    Compose(source, {u8"やまだ", u8"山田"}, u8"山田");
    EXPECT_EQ(Kana(), std::string(28, 'x') + Utf8(u8"ﾔﾏ"));
    Compose(source, {u8"た"}, u8"田");
    EXPECT_EQ(Kana(), std::string(28, 'x') + Utf8(u8"ﾔﾏ"));  // full: nothing more
}

TEST_F(ReadingCaptureTest, CancelledCompositionAddsNothingAndDirectTypingIsCopied) {
    InstallReadingCapture(source, target, 30);
    Preedit(source, u8"やま");
    Preedit(source, u8"");  // cancelled
    EXPECT_EQ(Kana(), "");
    QTest::keyClicks(source, QStringLiteral("ABC"));
    QTest::keyClick(source, Qt::Key_Backspace);  // below code 32: not copied
    QTest::keyClick(source, Qt::Key_Tab);
    EXPECT_EQ(Kana(), "ABC");
    source->setFocus();
    Commit(source, u8"d");  // a commit without composing: the input method is off
    EXPECT_EQ(Kana(), "ABCd");
}

TEST_F(ReadingCaptureTest, InstallingTwiceLeavesOneAndRemovalRestoresTheSource) {
    const int children = source->children().size();
    ASSERT_TRUE(InstallReadingCapture(source, target, 30));
    ASSERT_TRUE(InstallReadingCapture(source, target, 30));
    EXPECT_EQ(source->children().size(), children + 1);
    Compose(source, {u8"やま"}, u8"山");
    EXPECT_EQ(Kana(), Utf8(u8"ﾔﾏ"));  // once, not twice

    EXPECT_TRUE(RemoveReadingCapture(source));
    EXPECT_FALSE(RemoveReadingCapture(source));
    EXPECT_FALSE(HasReadingCapture(source));
    EXPECT_EQ(source->children().size(), children);
    Compose(source, {u8"だ"}, u8"田");
    QTest::keyClicks(source, QStringLiteral("x"));
    EXPECT_EQ(Kana(), Utf8(u8"ﾔﾏ"));
    EXPECT_EQ(source->text().toStdString(), Utf8(u8"山田x"));
    EXPECT_FALSE(InstallReadingCapture(source, nullptr, 30));
}

using EntryReadingTest = EntryFormFixture;

TEST_F(EntryReadingTest, TheNameFillsTheKanaWhileFuriganaIsOn) {
    OpenForm({});
    W().Global().SetFurigana(true);
    Show(-1);
    EXPECT_TRUE(F().CaptureOn);
    F().txt_Name->setFocus();
    Compose(F().txt_Name, {u8"やまだ", u8"山田"}, u8"山田");
    EXPECT_EQ(Shown(F().txt_Kana), Utf8(u8"ﾔﾏﾀﾞ"));
    // Emptying the name empties the kana.
    F().txt_Name->selectAll();
    QTest::keyClick(F().txt_Name, Qt::Key_Delete);
    EXPECT_EQ(Shown(F().txt_Kana), "");

    W().Global().SetFurigana(false);
    F().close();
    Show(-1);
    EXPECT_FALSE(F().CaptureOn);
    EXPECT_FALSE(HasReadingCapture(F().txt_Name));
    F().txt_Name->setFocus();
    Compose(F().txt_Name, {u8"やまだ", u8"山田"}, u8"山田");
    EXPECT_EQ(Shown(F().txt_Kana), "");
}

}  // namespace
