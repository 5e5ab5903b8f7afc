// CMySjisGuard: refuses text that Shift-JIS cannot carry in a line edit. A typed or pasted
// character outside code page 932 (an emoji, a rare kanji) is taken back at once and the user
// is told which character it was, so nothing is ever stored as "?".
#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

class CMySjisGuard : public QObject {
  public:
    // Watches edit for its lifetime (the guard is the edit's child).
    static void Attach(QLineEdit* edit);
    // The refusal message for the character c (Shift-JIS).
    static std::string RefusalText(const QString& c);

  private:
    explicit CMySjisGuard(QLineEdit* edit);
    void Edited(const QString& text);

    QLineEdit* edit_ = nullptr;
    QString accepted_;
};
