// The entry form offscreen: showing new and existing contacts, typing, leaving fields, saving,
// moving, deleting, the postal lookup and the mail and web buttons, as a user does them.
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <algorithm>
#include <filesystem>

#include "AddressBookFields.h"
#include "CMyGaiji.h"
#include "CMyNewYearGrid.h"
#include "CMyPostal.h"
#include "CMyPostalImport.h"
#include "EntryFormFixture.h"
#include "PostalFixtures.h"

namespace {

const std::vector<Contact> kThree = {
    {{BookField::kName, u8"青木"}, {BookField::kKana, u8"ｱｵｷ"}, {BookField::kMajor, u8"東京"}},
    {{BookField::kName, u8"伊藤"},
     {BookField::kKana, u8"ｲﾄｳ"},
     {BookField::kPrefecture, u8"大阪府"}},
    {{BookField::kName, u8"上田"}, {BookField::kKana, u8"ｳｴﾀﾞ"}},
};

using EntryFormTest = EntryFormFixture;

TEST_F(EntryFormTest, NewRecordFollowsTheTabAndKeepsThePrefectureShownBefore) {
    OpenForm(kThree);
    Show(1);  // 伊藤, 大阪府
    EXPECT_EQ(Shown(F().cbo_Ken), Utf8(u8"大阪府"));
    const struct {
        int tab;
        bool sender;
        const char8_t* category;
    } cases[] = {
        {-1, true, u8""},      // the senders tab
        {0, false, u8""},      // all contacts
        {2, false, u8"大阪"},  // third tab: the second major category
        {4, false, u8""},      // beyond the list
    };
    for (const auto& c : cases) {
        Show(-1, c.tab);
        EXPECT_EQ(F().chk_Sender->isChecked(), c.sender) << c.tab;
        EXPECT_EQ(Shown(F().cbo_Div1), Utf8(c.category)) << c.tab;
        EXPECT_TRUE(F().chk_Print->isChecked());
        EXPECT_EQ(Shown(F().cbo_Keisyou), Utf8(u8"様"));
        EXPECT_EQ(Shown(F().cbo_Ken), Utf8(u8"大阪府"));  // carried over
        EXPECT_TRUE(F().txt_Name->text().isEmpty());
        EXPECT_TRUE(F().lbl_Age->text().isEmpty());
        EXPECT_EQ(F().cbo_Seibetu->currentIndex(), -1);
        EXPECT_FALSE(F().cmd_Del->isEnabled());
        EXPECT_FALSE(F().Modified());
    }
}

TEST_F(EntryFormTest, FirstNewContactOfTheSessionGetsNoPrefectureUnchosen) {
    OpenForm(kThree);
    Show(-1);
    EXPECT_EQ(Shown(F().cbo_Ken), "");
    Type(F().txt_Name, u8"江藤");
    F().cmd_InputClick();
    ASSERT_EQ(W().Table().RecordCount(), 4);
    EXPECT_EQ(Stored(3, u8"都道府県"), "");
}

TEST_F(EntryFormTest, TypingANewContactSavesItAndTheListShowsIt) {
    OpenForm(kThree);
    SetFixedClock(2024, 6, 1, 23, 59);
    Show(-1);
    F().cmd_InputClick();  // untouched
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"データが登録されていません。")});
    EXPECT_EQ(W().Table().RecordCount(), 3);

    Type(F().txt_Name, u8"江藤");
    Type(F().txt_Kana, u8"えとう");  // hiragana typed into the reading field
    EXPECT_EQ(Shown(F().txt_Kana), Utf8(u8"ｴﾄｳ"));
    Type(F().cbo_Keisyou, u8"君");
    F().cbo_Div2->setCurrentIndex(1);
    SetFixedClock(2024, 6, 2, 0, 1);  // the form was left open over midnight
    QTest::keyClick(&F(), Qt::Key_F5);
    EXPECT_FALSE(F().isVisible());
    ASSERT_EQ(W().Table().RecordCount(), 4);
    EXPECT_EQ(Stored(3, u8"名前"), Utf8(u8"江藤"));
    EXPECT_EQ(Stored(3, u8"カナ"), Utf8(u8"ｴﾄｳ"));
    EXPECT_EQ(Stored(3, u8"敬称"), Utf8(u8"君"));
    EXPECT_EQ(Stored(3, u8"小分類"), Utf8(u8"仕事"));
    EXPECT_EQ(Stored(3, u8"登録日"), "2024/06/02");
    EXPECT_EQ(Stored(3, u8"宛名区分"), "0");
    EXPECT_EQ(Stored(3, u8"印字区分"), "1");
    EXPECT_GE(refreshes_, 1);
    EXPECT_THAT(Names(), ::testing::Contains(Utf8(u8"江藤")));

    Show(-1);  // the honorific typed last time is not carried over
    EXPECT_EQ(Shown(F().cbo_Keisyou), Utf8(u8"様"));
}

TEST_F(EntryFormTest, ExistingRecordShowsItsStoredTextsAndSavesEvenUntouched) {
    OpenForm({{{BookField::kName, u8"青木"},
               {BookField::kHonorific, u8"さん"},
               {BookField::kSender, u8""},
               {BookField::kMajor, u8"消えた分類"},
               {BookField::kBirthday, u8"1989/01/08"},
               {BookField::kRegistered, u8"2020/01/01"}}});
    // A contact without 宛名区分 stands in no tab; an extraction of the whole book shows it.
    W().Rec().SetFilter(std::string());
    Show(0);
    EXPECT_EQ(Shown(F().cbo_Keisyou), Utf8(u8"さん"));  // an honorific of the user's own
    EXPECT_TRUE(F().chk_Sender->isChecked());           // empty 宛名区分 reads as a sender
    EXPECT_EQ(Shown(F().cbo_Div1), "");                 // a name no longer in the list
    EXPECT_EQ(Shown(F().txt_Seinengappi), "H01/01/08");
    EXPECT_EQ(F().lbl_Age->text().toStdString(), "35");
    EXPECT_TRUE(F().cmd_Del->isEnabled());

    SetFixedClock(2024, 7, 7);
    F().cmd_InputClick();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Stored(0, u8"更新日"), "2024/07/07");
    EXPECT_EQ(Stored(0, u8"登録日"), "2020/01/01");
    EXPECT_EQ(Stored(0, u8"敬称"), Utf8(u8"さん"));
    EXPECT_EQ(Stored(0, u8"宛名区分"), "1");
    EXPECT_EQ(W().Table().RecordCount(), 1);
}

TEST_F(EntryFormTest, RefusedFieldWritesNothingAndKeepsTheFormOpen) {
    OpenForm(kThree);
    Show(0);
    Type(F().txt_Yubin, u8"12345678901");
    EXPECT_EQ(Shown(F().txt_Yubin), "12345678901");
    F().cmd_InputClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"不正な郵便番号が入力されました。")});
    EXPECT_TRUE(F().isVisible());
    EXPECT_EQ(Stored(0, u8"郵便番号"), "");
    EXPECT_EQ(Stored(0, u8"更新日"), "");
}

// A mistyped birthday saved without leaving the field would have become an empty one.
TEST_F(EntryFormTest, EverySavePathRefusesABirthdayThatIsNoDate) {
    OpenForm({{{BookField::kName, u8"青木 一郎"}, {BookField::kBirthday, u8"1950/01/01"}}});
    const struct {
        const char* path;
        std::function<void()> save;
        bool continuous = false;
    } paths[] = {
        {"F5", [this] { QTest::keyClick(F().txt_Seinengappi, Qt::Key_F5); }},
        {"menu", [this] { F().mnu_Input->trigger(); }},
        {"button", [this] { QTest::mouseClick(F().cmd_Input, Qt::LeftButton); }},
        {"continuous", [this] { QTest::mouseClick(F().cmd_Input, Qt::LeftButton); }, true},
        {"new", [this] { F().cmd_NewClick(); }},
        {"next", [this] { F().cmd_MoveClick(1); }},
    };
    for (const auto& p : paths) {
        for (const char8_t* typed : {u8"S25/02/30", u8"1989/13/1"}) {
            F().chk_Continu->setChecked(p.continuous);
            for (const int row : {0, -1}) {
                Show(row);
                Type(F().txt_Seinengappi, typed, false);
                p.save();
                EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"不正な日付です。")})
                    << p.path << " " << row;
                EXPECT_TRUE(F().isVisible()) << p.path;
                EXPECT_TRUE(F().txt_Seinengappi->hasFocus()) << p.path;
                EXPECT_EQ(Shown(F().txt_Seinengappi), Utf8(typed)) << p.path;
                ASSERT_EQ(W().Table().RecordCount(), 1) << p.path << " " << row;
                EXPECT_EQ(Stored(0, u8"生年月日"), "1950/01/01") << p.path;
                EXPECT_EQ(Stored(0, u8"更新日"), "") << p.path;
                messages_.recorder.Answer(MsgResult::Yes);
                F().close();
            }
        }
    }
}

TEST_F(EntryFormTest, BirthdayAndPostalCodeAreRewrittenWhenLeft) {
    OpenForm(kThree);
    for (const bool wareki : {true, false}) {
        W().Global().SetWareki(wareki);
        Show(-1);
        Type(F().txt_Seinengappi, u8"h1/1/8");
        EXPECT_EQ(Shown(F().txt_Seinengappi), wareki ? "H01/01/08" : "1989/01/08");
        EXPECT_EQ(F().lbl_Age->text().toStdString(), "35");
    }
    Type(F().txt_Seinengappi, u8"2030/1/1");
    EXPECT_TRUE(F().lbl_Age->text().isEmpty());  // not born yet
    Type(F().txt_Seinengappi, u8"");
    EXPECT_TRUE(F().lbl_Age->text().isEmpty());

    Type(F().txt_Yubin, u8"1234567");
    EXPECT_EQ(Shown(F().txt_Yubin), "123-4567");
    Type(F().txt_Yubin, u8"12345");
    EXPECT_EQ(Shown(F().txt_Yubin), "123-45");

    // A date that does not exist keeps the user in the field.
    Type(F().txt_Seinengappi, u8"1989/13/1");
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"不正な日付です。")});
    EXPECT_TRUE(F().txt_Seinengappi->hasFocus());
    // Closing the form is not leaving the field: only the close question.
    messages_.recorder.Clear();
    messages_.recorder.Answer(MsgResult::Yes);
    F().close();
    EXPECT_FALSE(F().isVisible());
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"更新があります。破棄しますか？")});
}

TEST_F(EntryFormTest, MovingAndNewSaveAChangedRecordWithoutAsking) {
    OpenForm(kThree);
    Show(0);
    F().cmd_MoveClick(-1);  // nothing before the first
    EXPECT_EQ(messages_.recorder.beeps, 1);
    Type(F().txt_Tel1, u8"03-1234-5678");
    F().cmd_MoveClick(1);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Stored(0, u8"電話番号"), "03-1234-5678");
    EXPECT_EQ(Shown(F().txt_Name), Utf8(u8"伊藤"));
    EXPECT_EQ(F().EditIndex(), 1);

    Type(F().txt_Tel1, u8"06-1111-2222");
    F().cmd_NewClick();
    EXPECT_EQ(Stored(1, u8"電話番号"), "06-1111-2222");
    EXPECT_EQ(F().EditIndex(), -1);
    EXPECT_TRUE(F().txt_Tel1->text().isEmpty());
}

TEST_F(EntryFormTest, ContinuousEntryGoesOnAfterTheLastRecordWithANewOne) {
    OpenForm(kThree);
    F().chk_Continu->setChecked(true);
    Show(2);  // the last
    F().cmd_InputClick();
    EXPECT_TRUE(F().isVisible());
    EXPECT_EQ(F().EditIndex(), -1);
    EXPECT_TRUE(F().txt_Name->text().isEmpty());

    Show(2);
    messages_.recorder.Answer(MsgResult::Yes);
    F().cmd_DelClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"削除します。よろしいですか？")});
    EXPECT_TRUE(F().isVisible());
    EXPECT_EQ(F().EditIndex(), -1);
    EXPECT_EQ(W().Rec().Count(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{Utf8(u8"青木"), Utf8(u8"伊藤")}));
}

TEST_F(EntryFormTest, DeleteWithoutContinuousClosesAndSavedRecordRefreshesTheList) {
    OpenForm(kThree);
    F().chk_Continu->setChecked(false);
    Show(1);
    F().cmd_DelClick();  // the default answer is No
    EXPECT_EQ(W().Rec().Count(), 3);
    messages_.recorder.Answer(MsgResult::Yes);
    F().cmd_DelClick();
    EXPECT_FALSE(F().isVisible());
    EXPECT_EQ(Names(), (std::vector<std::string>{Utf8(u8"青木"), Utf8(u8"上田")}));
}

TEST_F(EntryFormTest, CloseAsksOnlyAfterAChangeAndDeleteInACategoryBoxIsNoChange) {
    OpenForm(kThree);
    Show(0);
    F().cbo_Div1->setFocus();
    QTest::keyClick(F().cbo_Div1, Qt::Key_Delete);
    EXPECT_EQ(F().cbo_Div1->currentIndex(), -1);
    F().close();
    EXPECT_TRUE(Texts().empty());
    EXPECT_FALSE(F().isVisible());

    Show(0);
    Type(F().txt_Bikou1, u8"メモ");
    F().close();  // No is the default: the form stays
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"更新があります。破棄しますか？")});
    EXPECT_TRUE(F().isVisible());
    messages_.recorder.Answer(MsgResult::Yes);
    F().cmd_Close->click();
    EXPECT_FALSE(F().isVisible());
    EXPECT_EQ(Stored(0, u8"備考１"), "");
    EXPECT_EQ(Stored(0, u8"大分類"), Utf8(u8"東京"));
}

TEST_F(EntryFormTest, EnterMovesToTheNextFieldAndUnencodableTextIsRefused) {
    OpenForm(kThree);
    Show(-1);
    F().txt_Name->setFocus();
    // Enter walks the fields, the check boxes among them, without stopping.
    const QWidget* chain[] = {F().txt_Kana,        F().cbo_Keisyou, F().cbo_Seibetu, F().chk_Sender,
                              F().txt_Seinengappi, F().chk_Print,   F().txt_Yubin};
    for (size_t i = 0; i < std::size(chain); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), chain[i]) << "Enter number " << i + 1;
    }
    EXPECT_FALSE(F().chk_Sender->isChecked());
    EXPECT_TRUE(F().chk_Print->isChecked());
    EXPECT_TRUE(F().isVisible());

    TypeText(F().txt_Name, QString::fromUtf8("\xF0\x9F\x98\x80"));  // an emoji
    QCoreApplication::processEvents();  // the refusal is told once the edit is undone
    EXPECT_TRUE(F().txt_Name->text().isEmpty());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_THAT(Texts()[0], ::testing::HasSubstr("U+1F600"));
}

// Qt's ibus module asks the focused field whether it takes composition; a field that answers
// yes gets hiragana for "03-1234" even with the input method turned off on the widget.
TEST_F(EntryFormTest, FieldsWithoutCompositionSayNoToTheInputMethodAndTakeCommitsAsAscii) {
    OpenForm(kThree);
    Show(-1);
    const auto takesComposition = [](QWidget* field) {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QApplication::sendEvent(field, &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    for (QLineEdit* latin : {F().txt_Seinengappi, F().txt_Yubin, F().txt_Tel1, F().txt_Tel2,
                             F().txt_Tel3, F().txt_EMail, F().txt_URL}) {
        EXPECT_FALSE(takesComposition(latin)) << latin->objectName().toStdString();
    }
    for (QLineEdit* composed : {F().txt_Name, F().txt_Kana, F().txt_Zyusyo1, F().txt_Bikou1})
        EXPECT_TRUE(takesComposition(composed)) << composed->objectName().toStdString();

    // A composition begun elsewhere may still end in such a field.
    F().txt_Tel1->setFocus();
    QInputMethodEvent preedit(QString::fromUtf8(u8"０３ー"), {});
    QApplication::sendEvent(F().txt_Tel1, &preedit);
    EXPECT_EQ(Shown(F().txt_Tel1), "");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(u8"０３ー１２３４ー５６７８"));
    QApplication::sendEvent(F().txt_Tel1, &commit);
    EXPECT_EQ(Shown(F().txt_Tel1), "03-1234-5678");
}

// A commit past a field's byte limit keeps what fits and beeps; before, all of it was dropped.
TEST_F(EntryFormTest, ACommitPastTheByteLimitKeepsWhatFitsAndBeeps) {
    OpenForm(kThree);
    Show(-1);
    const struct {
        QLineEdit* field;
        const char8_t* before;
        const char8_t* commit;
        const char8_t* after;
    } cases[] = {
        {F().txt_Tel1, u8"03-1234-5678", u8"9999", u8"03-1234-5678999"},  // 15 bytes
        {F().txt_Name, u8"山田山田山田山田山田山田山田", u8"太郎",
         u8"山田山田山田山田山田山田山田太"},  // 30
        {F().txt_Kana, u8"ｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱ", u8"やま",
         u8"ｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱｱ"},
    };
    for (const auto& c : cases) {
        c.field->setText(QString::fromUtf8(c.before));
        c.field->setFocus();
        c.field->end(false);
        messages_.recorder.Clear();
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(c.commit));
        QApplication::sendEvent(c.field, &commit);
        EXPECT_EQ(Shown(c.field), Utf8(c.after)) << Utf8(c.commit);
        EXPECT_EQ(messages_.recorder.beeps, 1) << Utf8(c.commit);
    }
    // Within the limit: no beep.
    F().txt_Tel1->clear();
    messages_.recorder.Clear();
    QInputMethodEvent fits;
    fits.setCommitString(QStringLiteral("03"));
    QApplication::sendEvent(F().txt_Tel1, &fits);
    EXPECT_EQ(Shown(F().txt_Tel1), "03");
    EXPECT_EQ(messages_.recorder.beeps, 0);
}

TEST_F(EntryFormTest, MailAndWebButtonsOpenOnlySafeAddresses) {
    OpenForm(kThree);
    Show(-1);
    const struct {
        const char8_t* mail;
        const char* opened;  // empty: refused
    } mails[] = {
        {u8"taro@example.jp", "mailto:taro@example.jp"},
        {u8"a@b?cc=x@evil", "mailto:a@b%3Fcc=x@evil"},
        {u8"taro.example.jp", ""},
        {u8"@example.jp", ""},
        {u8"taro@", ""},
    };
    for (const auto& m : mails) {
        opened_.clear();
        messages_.recorder.Clear();
        Type(F().txt_EMail, m.mail);
        F().cmd_MailClick();
        if (*m.opened) {
            EXPECT_EQ(opened_, std::vector<std::string>{m.opened}) << Utf8(m.mail);
        } else {
            EXPECT_TRUE(opened_.empty());
            EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"不正なメールアドレスです。")});
        }
    }
    const struct {
        const char8_t* web;
        const char* opened;
    } webs[] = {
        {u8"www.example.jp", "http://www.example.jp"},
        {u8"https://example.jp/a", "https://example.jp/a"},
        {u8"file:///etc/passwd", ""},
        {u8"/usr/bin/xterm", ""},
        {u8"xterm", ""},
    };
    for (const auto& w : webs) {
        opened_.clear();
        messages_.recorder.Clear();
        Type(F().txt_URL, w.web);
        F().cmd_WWWClick();
        if (*w.opened) {
            EXPECT_EQ(opened_, std::vector<std::string>{w.opened}) << Utf8(w.web);
        } else {
            EXPECT_TRUE(opened_.empty()) << Utf8(w.web);
            EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"不正なHPアドレスです。")});
            EXPECT_EQ(messages_.recorder.LastCaptionUtf8(), Utf8(u8"注意"));
        }
    }
    messages_.recorder.Clear();
    Type(F().txt_EMail, u8"");
    F().cmd_MailClick();
    Type(F().txt_URL, u8"");
    F().cmd_WWWClick();
    EXPECT_EQ(messages_.recorder.beeps, 2);
}

class EntryLookupTest : public EntryFormFixture {
  protected:
    void SetUp() override {
        EntryFormFixture::SetUp();
        const std::string data = global_->Path().DataFolder();
        std::filesystem::create_directories(U8(data) + "yubin");
        const std::string csv = home_.dir().File("ken.csv");
        std::vector<CsvRow> rows = TwoPrefectures();
        rows.push_back({u8"0600042", u8"ﾎｯｶｲﾄﾞｳ", u8"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ", u8"ｵｵﾄﾞｵﾘﾆｼ", u8"北海道",
                        u8"札幌市中央区", u8"大通西（１～１９丁目）"});
        for (const CsvRow& r : SharedCodes()) rows.push_back(r);
        WriteFileBytes(csv, Csv(rows));
        CMyPostalImport import;
        ASSERT_EQ(import.Run(csv, data), kPostalImportOk);
    }
};

TEST_F(EntryLookupTest, FoundCodeFillsThePrefectureAndTheAddress) {
    OpenForm(kThree);
    postal_->SelectPostalFolder();
    Show(-1);
    Type(F().txt_Yubin, u8"12345");
    F().cmd_AddressClick();  // too short to look up: the browser opens at once
    EXPECT_EQ(browsed_.size(), 1u);
    browsed_.clear();
    F().cbo_Ken->setCurrentText(QString());
    Type(F().txt_Yubin, u8"1000001");
    EXPECT_EQ(Shown(F().txt_Yubin), "100-0001");
    F().cmd_AddressClick();
    EXPECT_EQ(Shown(F().cbo_Ken), Utf8(u8"東京都"));
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"千代田区千代田"));
    EXPECT_TRUE(browsed_.empty());
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(F().Modified());

    // Line 1 already begins with the town: the browser opens, from the prefecture.
    Type(F().txt_Zyusyo1, u8"千代田区千代田１－１");
    F().cmd_AddressClick();
    ASSERT_EQ(browsed_.size(), 1u);
    EXPECT_EQ(browsed_[0], std::make_pair(12, Utf8(u8"東京都")));

    // Another address: asked, and No opens the browser instead.
    Type(F().txt_Zyusyo1, u8"港区芝公園４－２");
    messages_.recorder.Answer(MsgResult::No);
    F().cmd_AddressClick();
    EXPECT_EQ(
        Texts().back(),
        Utf8(u8"住所を変更します。よろしいですか？\n　【変更前】港区芝公園４－２\n　【変更後】"
             u8"千代田区千代田４－２"));
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"港区芝公園４－２"));
    EXPECT_EQ(browsed_.size(), 2u);
    messages_.recorder.Answer(MsgResult::Yes);
    F().cmd_AddressClick();
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"千代田区千代田４－２"));

    // A bracketed part that begins with a digit is dropped from the new address.
    messages_.recorder.Answer(MsgResult::Yes);
    Type(F().txt_Yubin, u8"060-0042");
    Type(F().txt_Zyusyo1, u8"大通５");
    F().cmd_AddressClick();
    EXPECT_EQ(Shown(F().cbo_Ken), Utf8(u8"北海道"));
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"札幌市中央区大通西５"));

    // An unknown code: the message, then the browser; its pick fills the fields.
    const TfrmInput::AddressPick pick{"530-0001", SJ(u8"大阪府"), SJ(u8"大阪市北区梅田")};
    pickAddress_ = &pick;
    Type(F().txt_Yubin, u8"999-9999");
    messages_.recorder.Clear();
    F().cmd_AddressClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{Utf8(u8"該当住所が見つかりません。")});
    EXPECT_EQ(Shown(F().txt_Yubin), "530-0001");
    EXPECT_EQ(Shown(F().cbo_Ken), Utf8(u8"大阪府"));
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"大阪市北区梅田"));
}

// Without postal files 検索 said "該当住所が見つかりません。" and showed an empty browser.
TEST_F(EntryLookupTest, WithoutPostalDataTheLookupOffersTheImport) {
    const std::string data = global_->Path().DataFolder();
    std::filesystem::rename(U8(data) + "yubin", U8(data) + "yubin.aside");
    OpenForm(kThree);
    Show(-1);
    Type(F().txt_Yubin, u8"100-0001");
    const std::string missing = Utf8(u8"郵便番号データがインストールされていません。");
    F().cmd_AddressClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{missing});  // no import to offer
    EXPECT_TRUE(browsed_.empty());

    int imports = 0;
    F().GetHooks().importPostal = [&] {
        ++imports;
        std::filesystem::rename(U8(data) + "yubin.aside", U8(data) + "yubin");
        postal_->SelectPostalFolder();
    };
    messages_.recorder.Clear();
    messages_.recorder.Answer(MsgResult::No);
    F().cmd_AddressClick();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{missing + Utf8(u8"\n郵便番号のインポートを行いますか？")});
    EXPECT_EQ(imports, 0);
    EXPECT_TRUE(browsed_.empty());
    // Imported: the lookup goes on with the code typed.
    F().cmd_AddressClick();
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"千代田区千代田"));
    EXPECT_TRUE(browsed_.empty());
}

// A code of several towns fills none of them on its own: the user takes one from the code's
// towns, and cancelling that changes nothing.
TEST_F(EntryLookupTest, ACodeOfSeveralTownsOffersItsTownsToChooseFrom) {
    OpenForm(kThree);
    postal_->SelectPostalFolder();
    Show(-1);
    F().cbo_Ken->setCurrentText(QString());
    std::vector<std::string> offered;
    bool take = false;
    F().GetHooks().chooseTown = [&](const std::vector<PostalAddress>& rows) {
        offered.clear();
        for (const PostalAddress& r : rows) offered.push_back(U8(r.cityAndTown));
        for (size_t i = 0; i < rows.size(); ++i)
            if (take && U8(rows[i].cityAndTown) == Utf8(u8"羽咋郡宝達志水町下石"))
                return static_cast<int>(i);
        return -1;
    };
    Type(F().txt_Yubin, u8"9291406");
    F().cmd_AddressClick();
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{Utf8(u8"羽咋郡宝達志水町下石"),
                                                 Utf8(u8"羽咋郡宝達志水町散田"),
                                                 Utf8(u8"羽咋郡宝達志水町石坂")}));
    EXPECT_EQ(Shown(F().txt_Zyusyo1), "");
    EXPECT_EQ(Shown(F().cbo_Ken), "");

    take = true;
    F().cmd_AddressClick();
    EXPECT_EQ(Shown(F().txt_Yubin), "929-1406");
    EXPECT_EQ(Shown(F().cbo_Ken), Utf8(u8"石川県"));
    EXPECT_EQ(Shown(F().txt_Zyusyo1), Utf8(u8"羽咋郡宝達志水町下石"));
    EXPECT_TRUE(browsed_.empty());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(EntryFormTest, ZoomScalesEveryControlAndFont) {
    OpenForm(kThree);
    F().ZoomForm(150);
    EXPECT_EQ(F().client->size(), QSize(1117, 648));
    // The 連名 column keeps inside the form at every size.
    const std::vector<QWidget*> joint = {F().txt_Joint[3], F().cbo_JointKeisyou[3],
                                         F().cbo_SenderName};
    for (QWidget* w : joint)
        EXPECT_TRUE(F().client->rect().contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_EQ(F().cbo_JointKeisyou[3]->geometry(), QRect(1020, 156, 85, 30));
    EXPECT_EQ(F().txt_Name->geometry(), QRect(108, 12, 409, 36));
    EXPECT_EQ(F().txt_Name->font().pixelSize(), 24);
    EXPECT_EQ(F().cmd_Close->geometry(), QRect(12, 240, 145, 37));
    EXPECT_EQ(F().txt_Kana->font().pixelSize(), 18);
    F().ZoomForm(100);
    EXPECT_EQ(F().txt_Zyusyo1->geometry(), QRect(152, 136, 273, 20));
}

// A 連名 typed gets 様 unless an honorific is chosen, the sender box lists the sender records
// after an empty first item, and the record keeps all of it; the book gains the fields then.
TEST_F(EntryFormTest, JointNamesAndTheSenderAreEnteredAndShownAgain) {
    std::vector<Contact> book = kThree;
    book.push_back({{BookField::kSender, u8"1"}, {BookField::kName, u8"山田　太郎"}});
    OpenForm(book);
    ASSERT_EQ(W().Table().FieldCount(), 24);
    Show(-1);
    ASSERT_EQ(F().cbo_SenderName->count(), 2);
    EXPECT_EQ(F().cbo_SenderName->itemText(0), QString());
    EXPECT_EQ(F().cbo_SenderName->itemText(1), QString::fromStdString(Utf8(u8"山田　太郎")));
    Type(F().txt_Name, u8"山田　一郎");
    Type(F().txt_Joint[0], u8"花子");
    EXPECT_EQ(Shown(F().cbo_JointKeisyou[0]), Utf8(u8"様"));
    Type(F().txt_Joint[1], u8"健太");
    Type(F().cbo_JointKeisyou[1], u8"くん");
    EXPECT_EQ(Shown(F().cbo_JointKeisyou[2]), "");  // no name, no honorific
    F().cbo_SenderName->setCurrentIndex(1);
    F().cmd_InputClick();
    ASSERT_EQ(W().Table().RecordCount(), 5);
    EXPECT_EQ(W().Table().FieldCount(), 33);
    EXPECT_EQ(Stored(4, u8"連名１"), Utf8(u8"花子"));
    EXPECT_EQ(Stored(4, u8"連名１敬称"), Utf8(u8"様"));
    EXPECT_EQ(Stored(4, u8"連名２敬称"), Utf8(u8"くん"));
    EXPECT_EQ(Stored(4, u8"連名３敬称"), "");
    EXPECT_EQ(Stored(4, u8"差出人名"), Utf8(u8"山田　太郎"));
    EXPECT_EQ(Stored(0, u8"連名１"), "");
}

// The record grid shows the coming New Year and the nine before it, older years by scrolling;
// a tick is stored in the record (the book gains the field then) and shown again, and a
// damaged record is shown disabled and left exactly as it is by a save.
TEST_F(EntryFormTest, NewYearGridShowsStoresAndKeepsADamagedRecord) {
    SetFixedClock(2026, 12, 1);  // the cards now are for New Year 2027
    OpenForm(kThree);
    Show(0);
    CMyNewYearGrid* grid = F().grd_NewYear;
    ASSERT_EQ(grid->rowCount(), 30);
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), QStringLiteral("2027"));
    EXPECT_EQ(grid->verticalHeaderItem(29)->text(), QStringLiteral("1998"));
    EXPECT_TRUE(F().client->rect().contains(grid->geometry()));
    // Ten years in view, the eleventh below the fold.
    const int h = grid->viewport()->height();
    EXPECT_LE(grid->rowViewportPosition(9) + grid->rowHeight(9), h);
    EXPECT_GT(grid->rowViewportPosition(10) + grid->rowHeight(10), h);
    EXPECT_EQ(W().Table().FieldCount(), 24);

    grid->item(grid->RowOf(2027), 1)->setCheckState(Qt::Checked);  // 受
    grid->item(grid->RowOf(2026), 2)->setCheckState(Qt::Checked);  // 喪
    grid->item(grid->RowOf(2026), 3)->setCheckState(Qt::Checked);  // 寒
    EXPECT_TRUE(F().Modified());
    const int record = W().Rec().RecordAt(0);
    F().cmd_InputClick();
    EXPECT_EQ(W().Table().FieldCount(), 25);
    EXPECT_EQ(Stored(record, u8"年賀状記録"), "2026:MK/R");

    Show(0);
    grid = F().grd_NewYear;
    EXPECT_EQ(grid->item(grid->RowOf(2027), 1)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(grid->RowOf(2027), 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(grid->item(grid->RowOf(2026), 2)->checkState(), Qt::Checked);
    F().close();

    CMyDB& db = W().Table();
    db.ReadRecord(record);
    db.SetValue(db.FieldIndex(SJ(u8"年賀状記録")), "2026:SX");
    db.WriteRecord();
    Show(0);
    EXPECT_FALSE(F().grd_NewYear->isEnabled());
    EXPECT_EQ(F().grd_NewYear->toolTip(),
              QString::fromUtf8(Utf8(u8"年賀状記録が壊れています（7文字目）。")));
    Type(F().txt_Bikou1, u8"メモ");
    F().cmd_InputClick();
    EXPECT_EQ(Stored(record, u8"備考１"), Utf8(u8"メモ"));
    EXPECT_EQ(Stored(record, u8"年賀状記録"), "2026:SX");
    // The next contact's whole record is shown enabled, without the other one's damage.
    Show(1);
    EXPECT_TRUE(F().grd_NewYear->isEnabled());
    EXPECT_FALSE(F().grd_NewYear->toolTip().contains(QString::fromUtf8(Utf8(u8"壊れて"))));
    ClearFixedClock();
}

}  // namespace

namespace {

// A book from another installation: codes this installation's 外字 table has no entry for,
// shown as 〓, must reach the book again as they were wherever the user left them.
TEST_F(EntryFormTest, CodesWithoutA外字EntrySurviveEditsAroundThem) {
    OpenForm({{{BookField::kSender, u8"1"}, {BookField::kName, u8"仮"}},
              {{BookField::kName, u8"仮"}, {BookField::kKana, u8"ﾖｼﾀﾞ"}}});
    const std::string yoshida = "\xF0\x41" + SJ(u8"田　") + "\xF0\x42" + SJ(u8"郎");
    const std::string sender = "\xF0\x41" + SJ(u8"田");
    auto put = [&](int record, const char8_t* field, const std::string& value) {
        ASSERT_EQ(W().Table().ReadRecord(record), 0);
        ASSERT_EQ(W().Table().SetValueByName(SJ(field), value), 0);
        ASSERT_EQ(W().Table().WriteRecord(), 0);
    };
    ASSERT_EQ(EnsureBookField(W().Table(), BookField::kSenderName), 0);
    put(0, u8"名前", sender);
    put(1, u8"名前", yoshida);
    put(1, u8"差出人名", sender);
    auto stored = [&](const char8_t* field) {
        const char* v = W().Table().GetValueByName(SJ(field), 1);
        return std::string(v ? v : "");
    };
    auto showSecond = [&] {
        W().Rec().SetFilter(std::string());
        Show(W().Rec().RecordAt(0) == 1 ? 0 : 1);
        ASSERT_EQ(Shown(F().txt_Name), Utf8(u8"〓田　〓郎"));
    };

    showSecond();
    Type(F().txt_Tel1, u8"03-1234-5678");
    F().cmd_InputClick();
    EXPECT_EQ(stored(u8"名前"), yoshida) << "a field left alone";
    EXPECT_EQ(stored(u8"差出人名"), sender);

    showSecond();
    F().txt_Name->setFocus();
    F().txt_Name->setCursorPosition(1);
    TypeText(F().txt_Name, QString::fromUtf8(Utf8(u8"山").c_str()));
    F().txt_Name->end(false);
    TypeText(F().txt_Name, QString::fromUtf8(Utf8(u8"様").c_str()));
    ASSERT_EQ(Shown(F().txt_Name), Utf8(u8"〓山田　〓郎様"));
    F().cmd_InputClick();
    EXPECT_EQ(stored(u8"名前"), "\xF0\x41" + SJ(u8"山田　") + "\xF0\x42" + SJ(u8"郎様"));
}

// A name typed key by key with a character Shift-JIS lacks: the question, then the new contact
// holds the character's code, and the next contact takes the same code without a question.
TEST_F(EntryFormTest, ACharacterTypedAnewIsRegisteredAs外字AndSaved) {
    OpenForm(kThree);
    ASSERT_TRUE(Gaiji().Load(W().Global().Path().DataFolder() + CMyGaiji::kFileName));
    const std::string yoshida = "\xF0\x40" + SJ(u8"田 一郎");
    auto typeName = [&] {
        F().txt_Name->setFocus();
        TypeText(F().txt_Name, QString::fromUtf8("𠮷"));
        QTest::qWait(20);  // the question waits for the edit to end
        TypeText(F().txt_Name, QString::fromUtf8("田 一郎"));
        Type(F().txt_Kana, u8"ﾖｼﾀﾞ ｲﾁﾛｳ");
    };
    auto storedNames = [&] {
        size_t n = 0;
        for (int r = 0; r < W().Table().RecordCount(); ++r) {
            const char* v = W().Table().GetValueByName(SJ(u8"名前"), r);
            n += v && v == yoshida;
        }
        return n;
    };

    Show(-1);
    messages_.recorder.Answer(MsgResult::Yes);
    typeName();
    ASSERT_EQ(messages_.recorder.boxes.size(), 1u);
    EXPECT_EQ(ToQString(messages_.recorder.boxes[0].text),
              QString::fromUtf8("「𠮷」は外字として登録されていません。登録しますか？"));
    EXPECT_EQ(F().txt_Name->text(), QString::fromUtf8("𠮷田 一郎"));
    F().cmd_InputClick();
    EXPECT_EQ(storedNames(), 1u);
    EXPECT_EQ(Gaiji().CodeOf(0x20BB7), 0xF040u);

    Show(-1);
    typeName();
    EXPECT_TRUE(Texts().empty()) << "a registered character is taken as it is";
    F().cmd_InputClick();
    EXPECT_EQ(storedNames(), 2u);
    Gaiji().Clear();
}

}  // namespace
