#include "CMySjisValidator.h"

#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <string>

#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

CMySjisValidator::CMySjisValidator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes > 0 ? maxBytes : 0) {}

QValidator::State CMySjisValidator::validate(QString& input, int& pos) const {
    (void)pos;
    std::string sjis;
    QString bad;
    if (!FromQString(input, sjis, &bad)) {
        // The message waits for the next turn of the event loop: the edit is in the middle of
        // a change now and undoes it as soon as this returns.
        QTimer::singleShot(0, [bad] { ShowWarning(RefusalMessage(bad)); });
        return Invalid;
    }
    if (maxBytes_ > 0 && sjis.size() > static_cast<size_t>(maxBytes_)) return Invalid;
    return Acceptable;
}

CMySjisValidator* CMySjisValidator::Attach(QLineEdit* edit, int maxBytes) {
    // No character limit on the edit as well: it would cut texts the program places there.
    auto* validator = new CMySjisValidator(maxBytes, edit);
    edit->setValidator(validator);
    return validator;
}

std::string CMySjisValidator::RefusalMessage(const QString& badChar) {
    const QList<uint> points = badChar.toUcs4();
    const unsigned code = points.isEmpty() ? 0xFFFDu : points.front();
    char text[96] = {};
    std::snprintf(text, sizeof text, "%s%04X%s", Sjis(u8"Shift-JISで表せない文字（U+").c_str(),
                  code, Sjis(u8"）は入力できません。").c_str());
    return text;
}
