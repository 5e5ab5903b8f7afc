/*
 * Each helper acts on a widget through the Qt event system, so a field sees the same key and input
 * method events as in real use.
 */
#include "DialogTestEnv.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

void EnsureApplication() {
    if (QApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char arg0[] = "dialogs_test";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
}

QString QU(const char8_t* utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8));
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(c));
        } else {
            CommitInput(edit, QString(c));
        }
    }
}

void CommitInput(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

void Settle() {
    QCoreApplication::processEvents();
    // The second pass runs what handlers of the first have queued.
    QCoreApplication::processEvents();
}
