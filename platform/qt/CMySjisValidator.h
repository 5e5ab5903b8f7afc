// CMySjisValidator: keeps what the user types into a QLineEdit to text the program can store:
// characters Shift-JIS can carry and, when a limit is given, at most that many bytes of it.
//
// Typing or pasting that breaks either rule is refused whole and the field keeps its earlier
// text. A character Shift-JIS cannot carry is also reported, after the edit has been undone,
// with "Shift-JISで表せない文字（U+XXXX）は入力できません。" (caption "注意"); a key typed past
// the byte limit is refused with a beep. An input-method commit that would pass the limit keeps
// the characters that fit and beeps, so a converted clause is never lost without a sign.
//
// A character Shift-JIS cannot carry is first offered as 外字 (CMyGaiji) when the installation's
// table can take it: "「𠮷」は外字として登録されていません。登録しますか？" (確認, default はい);
// on はい it is registered and the change made again, on いいえ the change stays refused.
//
// Text placed with setText is not refused (the program only sets texts it holds, some of which
// may be longer than what a user may type). Attach installs the validator on the edit, which
// owns it.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <string>

class CMySjisValidator : public QValidator {
  public:
    // maxBytes 0: no byte limit.
    explicit CMySjisValidator(int maxBytes, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    int MaxBytes() const { return maxBytes_; }

    // Installs a validator on edit. A paste longer than the limit is refused whole.
    static CMySjisValidator* Attach(QLineEdit* edit, int maxBytes = 0);
    // The same for a text that leaves the program as it is (a folder, a user's name that names
    // one, a mail server's host and login): a 外字 is refused, registered or not, and not
    // offered, since its code would mean nothing to the file system or the server.
    static CMySjisValidator* AttachPlain(QLineEdit* edit, int maxBytes = 0);

    // Asks about each character of attempted that neither Shift-JIS nor the 外字 table holds,
    // as the fields do, registering it on はい. True when attempted can now be stored; on
    // いいえ, or when a character cannot be registered (the refusal is shown), false.
    static bool OfferToRegister(const QString& attempted);

    // The refusal message for a character (UTF-8 of one code point), Shift-JIS.
    static std::string RefusalMessage(const QString& badChar);

  protected:
    // Offers to register the characters of attempted that Shift-JIS cannot carry as 外字, then
    // makes the change again.
    static void OfferGaiji(QPointer<QLineEdit> edit, const QString& attempted, int cursor,
                           int maxBytes);
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int maxBytes_ = 0;
    bool plain_ = false;
};
