/*
 * Remembers the last text of a line edit that converts to Shift-JIS and puts it back when a user's
 * edit does not convert. The textChanged handler also takes in texts set by the program, so a
 * later revert does not bring back an older one.
 */
#include "CMySjisGuard.h"

#include <QLineEdit>
#include <string>

#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

void CMySjisGuard::Attach(QLineEdit* edit) {
    new CMySjisGuard(edit);
}

std::string CMySjisGuard::RefusalText(const QString& c) {
    // The character itself has no Shift-JIS form to show it in; its code point has.
    const char32_t code = c.isEmpty() ? 0 : c.toUcs4().value(0);
    const QString name =
        QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'));
    return Sjis(u8"入力できない文字（") + FromQStringChecked(name.toUpper()) +
           Sjis(u8"）が含まれています。Shift-JIS で表せる文字だけを入力して下さい。");
}

CMySjisGuard::CMySjisGuard(QLineEdit* edit) : QObject(edit), edit_(edit), accepted_(edit->text()) {
    connect(edit, &QLineEdit::textEdited, this, &CMySjisGuard::Edited);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        std::string sjis;
        if (FromQString(text, sjis)) accepted_ = text;
    });
}

void CMySjisGuard::Edited(const QString& text) {
    std::string sjis;
    QString bad;
    if (FromQString(text, sjis, &bad)) {
        accepted_ = text;
        return;
    }
    // Steps the cursor back by what the edit added: with "ab" accepted and a two-unit emoji pasted
    // after "a", 3 - (4 - 2) gives 1.
    const int cursor = edit_->cursorPosition() - static_cast<int>(text.size() - accepted_.size());
    edit_->setText(accepted_);
    edit_->setCursorPosition(cursor < 0 ? 0 : cursor);
    Messages().Beep();
    ShowWarning(RefusalText(bad));
}
