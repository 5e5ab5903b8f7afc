#include "CMyEnterMovesFocus.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

CMyEnterMovesFocus::CMyEnterMovesFocus(QWidget* control) : QObject(control) {
    control->installEventFilter(this);
}

void CMyEnterMovesFocus::Attach(std::initializer_list<QWidget*> controls) {
    for (QWidget* control : controls) {
        if (control) new CMyEnterMovesFocus(control);
    }
}

void CMyEnterMovesFocus::MoveOn(QWidget* control) {
    // The window moves the focus for a Tab it receives (QWidget::focusNextPrevChild), with
    // the focus chain, the skipping of hidden and disabled controls and the focus reason a
    // real Tab gives.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(control->window(), &tab);
}

bool CMyEnterMovesFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MoveOn(static_cast<QWidget*>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
