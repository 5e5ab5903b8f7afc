#include "CMyReadingCapture.h"

#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "CMyKana.h"
#include "QtText.h"

namespace {

const char* const kCaptureName = "readkana";

QLineEdit* EditOf(QWidget* w) {
    if (!w) return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit;
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return w->findChild<QLineEdit*>();
}

bool IsKana(char16_t u) {
    return (u >= 0x3041 && u <= 0x309F) || (u >= 0x30A0 && u <= 0x30FF) ||
           (u >= 0xFF66 && u <= 0xFF9F);
}

// ASCII for the full-width letters and digits an input method shows in its preedit.
char16_t Narrow(char16_t u) {
    return u >= 0xFF01 && u <= 0xFF5E ? static_cast<char16_t>(u - 0xFEE0) : u;
}

bool IsLatinLetter(char16_t u) {
    u = Narrow(u);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '\'';
}

// The reading a preedit stands for: its kana and digits, and a romaji tail (the letters the
// input method has not turned into kana yet, such as the n of けｎ) as the kana the input
// method makes of it when it converts. Empty when the preedit holds anything else, or a tail
// that makes no kana yet: then the reading of an earlier preedit stands.
QString ReadingOf(const QString& preedit) {
    int tail = static_cast<int>(preedit.size());
    while (tail > 0 && IsLatinLetter(preedit.at(tail - 1).unicode())) --tail;
    QString reading;
    for (int i = 0; i < tail; ++i) {
        const char16_t u = Narrow(preedit.at(i).unicode());
        if (!IsKana(u) && !(u >= '0' && u <= '9')) return {};
        reading += QChar(u);
    }
    if (tail < preedit.size()) {
        std::string romaji;
        for (int i = tail; i < preedit.size(); ++i)
            romaji += static_cast<char>(Narrow(preedit.at(i).unicode()));
        std::string kana;
        if (!CMyKana::RomajiToHiragana(romaji, kana)) return {};
        reading += ToQString(kana);
    }
    return reading;
}

QString Printable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 32 && c.unicode() != 0x7F) out += c;
    }
    return out;
}

class CMyReadingCapture : public QObject {
  public:
    CMyReadingCapture(QLineEdit* source, QLineEdit* target, int maxLen)
        : QObject(source), target_(target), maxLen_(maxLen) {
        setObjectName(QString::fromLatin1(kCaptureName));
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) {
            InputMethod(*static_cast<QInputMethodEvent*>(event));
        } else if (event->type() == QEvent::KeyPress && !composing_) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                Append(Printable(key->text()), false);
        }
        return false;
    }

  private:
    void InputMethod(const QInputMethodEvent& e) {
        if (!e.commitString().isEmpty()) {
            if (composing_) {
                Append(reading_, true);
            } else {
                Append(Printable(e.commitString()), false);
            }
            composing_ = false;
            reading_.clear();
        }
        if (!e.preeditString().isEmpty()) {
            composing_ = true;
            const QString reading = ReadingOf(e.preeditString());
            if (!reading.isEmpty()) reading_ = reading;
        } else if (e.commitString().isEmpty()) {
            // the composition was cancelled
            composing_ = false;
            reading_.clear();
        }
    }

    void Append(const QString& text, bool asReading) {
        if (text.isEmpty() || !target_) return;
        std::string add;
        std::string present;
        if (!FromQString(text, add) || !FromQString(target_->text(), present)) return;
        if (asReading) add = CMyKana::ToHalfWidth(add);
        const std::string joined = CMyKana::AppendWithinLimit(present, add, maxLen_);
        if (joined != present) target_->setText(ToQString(joined));
    }

    QPointer<QLineEdit> target_;
    int maxLen_ = 0;
    bool composing_ = false;
    QString reading_;
};

CMyReadingCapture* CaptureOf(QLineEdit* source) {
    // Only the capture carries this name among an edit's children.
    return source ? static_cast<CMyReadingCapture*>(source->findChild<QObject*>(
                        QString::fromLatin1(kCaptureName), Qt::FindDirectChildrenOnly))
                  : nullptr;
}

}  // namespace

bool InstallReadingCapture(QWidget* source, QWidget* target, int maxLen) {
    QLineEdit* from = EditOf(source);
    QLineEdit* to = EditOf(target);
    RemoveReadingCapture(from);
    if (!from || !to) return false;
    from->installEventFilter(new CMyReadingCapture(from, to, maxLen));
    return true;
}

bool RemoveReadingCapture(QWidget* source) {
    QLineEdit* from = EditOf(source);
    CMyReadingCapture* capture = CaptureOf(from);
    if (!capture) return false;
    from->removeEventFilter(capture);
    delete capture;
    return true;
}

bool HasReadingCapture(QWidget* source) {
    return CaptureOf(EditOf(source)) != nullptr;
}
