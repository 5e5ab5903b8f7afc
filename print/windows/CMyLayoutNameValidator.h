// CMyLayoutNameValidator: the key filter of the layout-name edits. Besides what every Shift-JIS
// edit refuses (CMySjisValidator: characters Shift-JIS cannot carry, more than 30 bytes), an
// edit that would bring in a byte the name filter refuses (CMyLayoutList::IsNameKey) — typed,
// pasted or committed by the input method — is refused whole with a beep, and the edit keeps
// its earlier text. So a pasted "../x" never reaches the name check as a path.
#pragma once

#include "CMySjisValidator.h"

class QLineEdit;

class CMyLayoutNameValidator : public CMySjisValidator {
  public:
    explicit CMyLayoutNameValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

    // Installs the validator on edit, which owns it.
    static CMyLayoutNameValidator* Attach(QLineEdit* edit);
};
