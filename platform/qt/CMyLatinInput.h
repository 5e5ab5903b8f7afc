// CMyLatinInput: a line edit that takes the keys as typed, never an input method's composition
// (dates, codes, numbers, mail and web addresses, host names).
//
//     CMyLatinInput::Attach(txt_Tel1);
//
// Turning off Qt::WA_InputMethodEnabled is not enough: a QLineEdit answers the input method's
// "enabled" query from its own state, so ibus kept filtering the keys of such a field and
// composed "03ー1234" or "たろ@". The filter answers that query "no", so the input context hands
// every key to the field. A commit that still arrives (a composition begun in another field
// ends here) is taken as ASCII: full-width ASCII, the full-width space and ー become their
// half-width forms; a preedit is never shown.
//
// Attach after CMySjisValidator::Attach: the byte limit then counts the half-width text. The
// filter is a child of the edit and goes with it; attaching twice leaves one.
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

class CMyLatinInput : public QObject {
  public:
    // hints: what the field takes (Latin text unless told, e.g. Qt::ImhFormattedNumbersOnly).
    static void Attach(QLineEdit* edit, Qt::InputMethodHints hints = Qt::ImhLatinOnly |
                                                                     Qt::ImhPreferLatin |
                                                                     Qt::ImhNoPredictiveText);
    static bool IsAttached(const QLineEdit* edit) { return FilterOf(edit) != nullptr; }
    // The edit's filter, or null.
    static QObject* FilterOf(const QLineEdit* edit);

    // Full-width ASCII (U+FF01-FF5E), the full-width space and the long-vowel marks ー and ｰ
    // as the ASCII a keyboard types for them.
    static QString ToAscii(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit CMyLatinInput(QLineEdit* edit);
};
