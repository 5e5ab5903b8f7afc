// Shared set-up of the dialog tests: one QApplication on the offscreen platform for the whole
// run, and small helpers to type as a user does.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Creates the application object on first use; it lives until the process ends.
void EnsureApplication();
// A QString from a UTF-8 literal.
QString QU(const char8_t* utf8);
// Replaces the field's text as a user does: select all, then type text (through the keyboard
// for plain characters, so the field's validator and limit apply to every key).
void TypeInto(QLineEdit* edit, const QString& text);
// Commits text through the input method, as a Japanese or emoji input does.
void CommitInput(QWidget* widget, const QString& text);
// Lets queued work (deferred messages) run.
void Settle();
