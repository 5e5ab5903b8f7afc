// The white-on-navy caption of the entry form's and the category editor's panels.
#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

inline void WhiteOnNavy(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
