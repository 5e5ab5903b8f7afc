// Conversions between the program's Shift-JIS texts and QString, used at the window boundary.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

// A user-defined code (外字) becomes the character the installation's table maps it to, or 〓
// when the table has no entry for it; FromQString turns the table's characters back into
// their codes.
QString ToQString(std::string_view sjis);
// The program's own texts, written as UTF-8 literals in the source: ToQString(u8"検索").
inline QString ToQString(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}
// False when the text holds a character that Shift-JIS cannot carry; out is then empty and
// badChar (when given) names the first such character, for the refusal message.
bool FromQString(const QString& text, std::string& out, QString* badChar = nullptr);
// The same without the 外字 table, for a text that leaves the program as it is (a path, a
// mail server's login): a registered character is refused too, since the file system or the
// server would take its code for another character.
bool FromQStringPlain(const QString& text, std::string& out, QString* badChar = nullptr);
// For texts known to be representable (the program's own): aborts otherwise.
std::string FromQStringChecked(const QString& text);

// A control's text is 〓 where the book holds a code the table has no entry for; saving it as
// shown would lose that code. RememberShown keeps the Shift-JIS a control was given, and
// FromQStringKept gives back the control's text with those codes where the user left their 〓
// (CMyGaiji::KeepUnregistered); empty when the text cannot be stored.
void RememberShown(QObject* control, std::string_view sjis);
std::string FromQStringKept(const QObject* control, const QString& text);
