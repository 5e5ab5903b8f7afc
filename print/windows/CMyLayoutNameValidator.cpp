/*
 * Screens the proposed text character by character for ASCII that the layout-name rule refuses,
 * then leaves the remaining limits to CMySjisValidator.
 */
#include "CMyLayoutNameValidator.h"

#include <QLineEdit>

#include "CMyLayoutList.h"
#include "Messages.h"

CMyLayoutNameValidator::CMyLayoutNameValidator(QObject* parent)
    : CMySjisValidator(CMyLayoutList::kMaxNameBytes, parent) {}

QValidator::State CMyLayoutNameValidator::validate(QString& input, int& pos) const {
    for (const QChar ch : input) {
        const char16_t c = ch.unicode();
        // Only ASCII goes to IsNameKey, because the cast to one byte would cut a larger code; the
        // base class judges the rest.
        if (c < 0x80 &&
            (c < 0x20 || c == 0x7F || !CMyLayoutList::IsNameKey(static_cast<unsigned char>(c)))) {
            Messages().Beep();
            return Invalid;
        }
    }
    return CMySjisValidator::validate(input, pos);
}

CMyLayoutNameValidator* CMyLayoutNameValidator::Attach(QLineEdit* edit) {
    auto* validator = new CMyLayoutNameValidator(edit);
    edit->setValidator(validator);
    return validator;
}
