/*
 * Checks the two message services that need no window: the recorder, which keeps each box and
 * answers from a script, and the one that writes to stderr.
 */
#include <gtest/gtest.h>

#include "Messages.h"
#include "Sjis.h"
#include "TestEnv.h"

TEST(Messages, RecorderKeepsBoxesAndAnswersFromItsScript) {
    ScopedMessageRecorder rec;
    ShowWarning(Sjis(u8"保存に失敗しました。"));
    rec.recorder.Answer(MsgResult::No);
    EXPECT_FALSE(AskYesNo(Sjis(u8"削除しますか？")));
    // The scripted No was used up by the question before.
    EXPECT_TRUE(AskYesNo(Sjis(u8"続けますか？"))) << "an empty script takes the default";
    EXPECT_FALSE(AskYesNo(Sjis(u8"破棄しますか？"), MsgResult::No));
    // The warning is recorded along with the three questions.
    ASSERT_EQ(rec.recorder.boxes.size(), 4u);
    EXPECT_EQ(U8(rec.recorder.boxes[0].caption), Utf8(u8"注意"));
    EXPECT_EQ(rec.recorder.boxes[0].icon, MsgIcon::Warning);
    EXPECT_EQ(U8(rec.recorder.boxes[1].caption), Utf8(u8"確認"));
    EXPECT_EQ(rec.recorder.boxes[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(rec.recorder.TextsUtf8()[0], Utf8(u8"保存に失敗しました。"));
}

TEST(Messages, StderrServiceTakesTheDefaultUnlessToldYes) {
    StderrMessageService plain;
    MessageBoxRequest q;
    q.text = Sjis(u8"上書きしますか？");
    q.caption = Sjis(u8"確認");
    q.buttons = MsgButtons::YesNo;
    q.defaultButton = MsgResult::No;
    // Capturing has to start before the first Show, whose text is checked at the end.
    testing::internal::CaptureStderr();
    EXPECT_EQ(plain.Show(q), MsgResult::No);
    // Built with true, the service answers Yes even though the default is No.
    StderrMessageService yes(true);
    EXPECT_EQ(yes.Show(q), MsgResult::Yes);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(Utf8(u8"確認: 上書きしますか？")), std::string::npos) << err;
}
