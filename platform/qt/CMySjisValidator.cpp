/*
 * Keeps a line edit to text the program can store as Shift-JIS within a byte limit. On each change
 * validate converts the whole text and accepts or refuses it, leaving any dialog for after the
 * edit has finished. Where characters can be registered, OfferGaiji asks the user, registers them
 * and repeats the refused change. The event filter, installed only when there is a limit, sees
 * keys and input method commits before the edit does: it beeps when they are too long and shortens
 * a commit to what fits.
 */
#include "CMySjisValidator.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "CMyGaiji.h"
#include "CMyLatinInput.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

// Zero or a negative maxBytes means no limit.
CMySjisValidator::CMySjisValidator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes > 0 ? maxBytes : 0) {}

QValidator::State CMySjisValidator::validate(QString& input, int& pos) const {
    (void)pos;
    std::string sjis;
    QString bad;
    // A plain field refuses the character outright and never offers to register it.
    if (plain_) {
        if (!FromQStringPlain(input, sjis, &bad)) {
            QTimer::singleShot(0, [bad] { ShowWarning(RefusalMessage(bad)); });
            return Invalid;
        }
    } else if (!FromQString(input, sjis, &bad)) {
        // The message waits for the next turn of the event loop: the edit is in the middle of
        // a change now and undoes it as soon as this returns.
        if (Gaiji().CanRegister()) {
            // The edit may be destroyed before the timer fires; the QPointer is then null and
            // OfferGaiji leaves the text alone. The limit is copied so that the lambda does not
            // need this validator.
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(parent());
            const int limit = maxBytes_;
            QTimer::singleShot(0,
                               [edit, input, pos, limit] { OfferGaiji(edit, input, pos, limit); });
        } else {
            QTimer::singleShot(0, [bad] { ShowWarning(RefusalMessage(bad)); });
        }
        return Invalid;
    }
    // A text of exactly maxBytes_ bytes is accepted.
    if (maxBytes_ > 0 && sjis.size() > static_cast<size_t>(maxBytes_)) return Invalid;
    return Acceptable;
}

CMySjisValidator* CMySjisValidator::Attach(QLineEdit* edit, int maxBytes) {
    // No character limit on the edit as well: it would cut texts the program places there.
    auto* validator = new CMySjisValidator(maxBytes, edit);
    edit->setValidator(validator);
    if (maxBytes > 0) {
        edit->installEventFilter(validator);
        // The limit counts a Latin field's commit after it was made half-width: that filter
        // goes in front again (the filter installed last runs first).
        if (QObject* latin = CMyLatinInput::FilterOf(edit)) {
            edit->removeEventFilter(latin);
            edit->installEventFilter(latin);
        }
    }
    return validator;
}

CMySjisValidator* CMySjisValidator::AttachPlain(QLineEdit* edit, int maxBytes) {
    CMySjisValidator* validator = Attach(edit, maxBytes);
    validator->plain_ = true;
    return validator;
}

namespace {

size_t SjisBytes(const QString& text) {
    std::string sjis;
    FromQString(text, sjis);
    return sjis.size();
}

// The longest start of text whose Shift-JIS takes at most room bytes, whole characters only.
QString FittingStart(const QString& text, size_t room) {
    QString kept;
    size_t used = 0;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is one character and is measured and kept as a whole.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, n);
        const size_t bytes = SjisBytes(one);
        // With room 5 and three double-byte characters, two are kept and 4 bytes used. The loop
        // stops at the first that does not fit, even if a shorter one follows.
        if (used + bytes > room) break;
        kept += one;
        used += bytes;
        i += n;
    }
    return kept;
}

}  // namespace

bool CMySjisValidator::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || maxBytes_ <= 0) return false;
    const auto limit = static_cast<size_t>(maxBytes_);
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Backspace, Enter and Delete carry a control character as their text but add nothing to
        // the field.
        if (typed.isEmpty() || typed.at(0).unicode() < 0x20 || typed.at(0).unicode() == 0x7F)
            return false;
        QString after = edit->text();
        // Typing replaces the selection, so its bytes are free again: a full field of 10 bytes
        // with 4 selected still takes 4.
        if (edit->hasSelectedText())
            after.remove(edit->selectionStart(), edit->selectedText().size());
        if (SjisBytes(after) + SjisBytes(typed) > limit) Messages().Beep();
        return false;  // the validator refuses it
    }
    if (event->type() != QEvent::InputMethod) return false;
    auto* im = static_cast<QInputMethodEvent*>(event);
    const QString commit = im->commitString();
    if (commit.isEmpty()) return false;
    QString rest = edit->text();
    if (edit->hasSelectedText()) {
        rest.remove(edit->selectionStart(), edit->selectedText().size());
    } else if (im->replacementLength() > 0) {
        // The replacement start is relative to the cursor and may be negative: cursor 5 and start
        // -2 remove from 3.
        const int from = std::max(0, edit->cursorPosition() + im->replacementStart());
        rest.remove(from, im->replacementLength());
    }
    const size_t restBytes = SjisBytes(rest);
    if (restBytes + SjisBytes(commit) <= limit) return false;
    Messages().Beep();
    // The sizes are unsigned, so the subtraction is made only when the rest is below the limit.
    // With limit 10 and 7 bytes in place, room is 3 and one double-byte character fits. Returning
    // false lets the edit insert the shortened commit.
    im->setCommitString(FittingStart(commit, restBytes < limit ? limit - restBytes : 0),
                        im->replacementStart(), im->replacementLength());
    return false;
}

bool CMySjisValidator::OfferToRegister(const QString& attempted) {
    // Each character neither Shift-JIS nor the table holds is asked about once.
    std::string sjis;
    QString bad;
    // Each pass registers the first character still refused and converts again, so the loop ends
    // when the whole text converts or the user or the table says no.
    while (!FromQString(attempted, sjis, &bad)) {
        const QList<uint> points = bad.toUcs4();
        const char32_t c = points.isEmpty() ? 0 : static_cast<char32_t>(points.front());
        const unsigned code = Gaiji().Propose(c);
        if (code == 0) {
            ShowWarning(RefusalMessage(bad));
            return false;
        }
        // The code is split into its two bytes, high byte first: 0xF040 gives F0 and 40.
        const std::string shown{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const bool yes = AskYesNo(Sjis(u8"「") + shown +
                                  Sjis(u8"」は外字として登録されていません。登録しますか？"));
        if (!yes) {
            Gaiji().Withdraw();
            return false;
        }
        std::string message;
        if (Gaiji().Register(c, &message) == 0) {
            ShowWarning(message);
            return false;
        }
    }
    return true;
}

void CMySjisValidator::OfferGaiji(QPointer<QLineEdit> edit, const QString& attempted, int cursor,
                                  int maxBytes) {
    // The change the user made is made again once the text can be stored.
    if (!OfferToRegister(attempted) || !edit) return;
    std::string sjis;
    // Converted again because the length could not be measured while a character was still
    // refused.
    FromQString(attempted, sjis);
    if (maxBytes > 0 && sjis.size() > static_cast<size_t>(maxBytes)) {
        Messages().Beep();
        return;
    }
    // Inserting over the full selection passes through validate again, which now finds the
    // characters registered.
    edit->selectAll();
    edit->insert(attempted);
    edit->setCursorPosition(cursor);
}

std::string CMySjisValidator::RefusalMessage(const QString& badChar) {
    const QList<uint> points = badChar.toUcs4();
    // U+FFFD is named when badChar is empty.
    const unsigned code = points.isEmpty() ? 0xFFFDu : points.front();
    char text[96] = {};
    // %04X sets a minimum width only: U+00E9 shows as 00E9, and U+1F600 keeps all five digits.
    std::snprintf(text, sizeof text, "%s%04X%s", Sjis(u8"Shift-JISで表せない文字（U+").c_str(),
                  code, Sjis(u8"）は入力できません。").c_str());
    return text;
}
