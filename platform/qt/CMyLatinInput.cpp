#include "CMyLatinInput.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>

namespace {

const char kFilterName[] = "latinInput";

}  // namespace

CMyLatinInput::CMyLatinInput(QLineEdit* edit) : QObject(edit) {
    setObjectName(QString::fromLatin1(kFilterName));
}

void CMyLatinInput::Attach(QLineEdit* edit, Qt::InputMethodHints hints) {
    if (!edit || IsAttached(edit)) return;
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(hints);
    edit->installEventFilter(new CMyLatinInput(edit));
    // A field that has the focus already asks the input context again.
    if (edit->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

QObject* CMyLatinInput::FilterOf(const QLineEdit* edit) {
    // Found by name: the filter has no meta-object of its own for a typed search.
    return edit ? edit->findChild<QObject*>(QString::fromLatin1(kFilterName),
                                            Qt::FindDirectChildrenOnly)
                : nullptr;
}

QString CMyLatinInput::ToAscii(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            c = QChar(static_cast<char16_t>(u - 0xFEE0));
        } else if (u == 0x3000) {
            c = QLatin1Char(' ');
        } else if (u == 0x30FC || u == 0xFF70 || u == 0x2212 || u == 0x2010) {
            c = QLatin1Char('-');
        }
    }
    return out;
}

bool CMyLatinInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::InputMethodQuery: {
            auto* query = static_cast<QInputMethodQueryEvent*>(event);
            if (!(query->queries() & Qt::ImEnabled)) return false;
            // The edit answers the other queries; the one that decides is answered here.
            watched->event(event);
            query->setValue(Qt::ImEnabled, false);
            return true;
        }
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(event);
            if (im->commitString().isEmpty()) {
                // A preedit is not shown; its commit, if one comes, is taken below.
                return !im->preeditString().isEmpty();
            }
            im->setCommitString(ToAscii(im->commitString()), im->replacementStart(),
                                im->replacementLength());
            return false;
        }
        case QEvent::FocusIn:
            // The input context learns at once that this field takes no composition.
            QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
            return false;
        default:
            return false;
    }
}
