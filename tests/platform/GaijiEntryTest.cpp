/*
 * Types and pastes characters that Shift-JIS lacks into a line edit and follows them through the
 * validator. The validator asks its question through the message recorder; a Yes gives the
 * character a code in the shared Gaiji() table, which writes it to gaiji.tbl. Stored() then shows
 * the Shift-JIS bytes the program would keep. Answers must be scripted before the text is entered,
 * as the question comes up while the entry is handled.
 */
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "CMyGaiji.h"
#include "CMySjisValidator.h"
#include "FileSystem.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"
#include "TestEnv.h"

namespace {

class GaijiEntryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(Gaiji().Load(dir_.File("gaiji.tbl")));
        CMySjisValidator::Attach(&edit_, 20);
        edit_.show();
    }
    // The table is shared by the whole process, so its entries would otherwise carry over into the
    // next test.
    void TearDown() override { Gaiji().Clear(); }

    // Delivers text as an input method does. The wait runs the event loop, so that work the field
    // puts off is done before the checks.
    void Commit(const QString& text) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(&edit_, &commit);
        QTest::qWait(20);
    }
    std::string Stored() { return FromQStringChecked(edit_.text()); }

    TempDir dir_;
    QLineEdit edit_;
    ScopedMessageRecorder messages_;
};

// The question names the character by the two bytes F0 40, the code it would get, since the box's
// text is Shift-JIS and has no other form for it.
const std::string kQuestion =
    Sjis(u8"「") + "\xF0\x40" + Sjis(u8"」は外字として登録されていません。登録しますか？");

}  // namespace

TEST_F(GaijiEntryTest, YesRegistersTheNextCodeAndStoresIt) {
    messages_.recorder.Answer(MsgResult::Yes);
    Commit(QString::fromUtf8("𠮷田"));
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    const MessageBoxRequest& box = messages_.recorder.boxes[0];
    EXPECT_EQ(box.text, kQuestion) << "the box shows the character through its new code";
    EXPECT_EQ(box.caption, Sjis(u8"確認"));
    EXPECT_EQ(box.defaultButton, MsgResult::Yes);
    EXPECT_EQ(edit_.text(), QString::fromUtf8("𠮷田"));
    // Only the first character needs a user code; 田 has its ordinary Shift-JIS form.
    EXPECT_EQ(Stored(), "\xF0\x40" + Sjis(u8"田"));
    std::string table;
    ASSERT_TRUE(ReadWholeFile(dir_.File("gaiji.tbl"), table));
    EXPECT_NE(table.find("F040\tU+20BB7"), std::string::npos);

    // Known now: typed again (a paste this time), it is taken without a question.
    edit_.insert(QString::fromUtf8("𠮷"));
    QTest::qWait(20);
    EXPECT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(Stored(), "\xF0\x40" + Sjis(u8"田") + "\xF0\x40");
}

TEST_F(GaijiEntryTest, NoRefusesAndHandsOutNothing) {
    edit_.setText(QString::fromUtf8("山田"));
    messages_.recorder.Answer(MsgResult::No);
    edit_.insert(QString::fromUtf8("𠮷"));
    QTest::qWait(20);
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    // The refused insertion leaves the text that was there before untouched.
    EXPECT_EQ(edit_.text(), QString::fromUtf8("山田"));
    EXPECT_EQ(Gaiji().Size(), 0u);
    EXPECT_FALSE(Fs().Exists(dir_.File("gaiji.tbl")));
    EXPECT_EQ(ToQString(std::string("\xF0\x40")), QString::fromUtf8("〓"))
        << "the withdrawn proposal is not shown any more";
}

// A folder or a server login leaves the program as it is: a 外字's code would name another
// file there, so such fields neither offer nor take one, registered or not.
TEST_F(GaijiEntryTest, PlainFieldsRefuseEvenARegisteredCharacter) {
    // Registered first, so the refusal below can't be put down to an unknown character.
    ASSERT_EQ(Gaiji().Register(0x20BB7), 0xF040u);
    QLineEdit path;
    CMySjisValidator::AttachPlain(&path, 40);
    path.setText(QStringLiteral("/home/a"));
    path.insert(QString::fromUtf8("/𠮷田"));
    QTest::qWait(20);
    EXPECT_EQ(path.text(), QStringLiteral("/home/a"));
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(messages_.recorder.boxes[0].text,
              CMySjisValidator::RefusalMessage(QString::fromUtf8("𠮷")));
    std::string sjis;
    // The conversions draw the same line: the plain one fails on a character whose only form is a
    // user code.
    EXPECT_FALSE(FromQStringPlain(QString::fromUtf8("/𠮷田"), sjis));
    EXPECT_TRUE(FromQString(QString::fromUtf8("/𠮷田"), sjis)) << "a name field takes it";
}
