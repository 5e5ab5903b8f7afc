// CMyApplication: the application object. An exception that escapes an event handler is shown
// in an error box with its reason, and the message loop goes on, rather than ending the
// program with the user's unsaved book in memory.
#pragma once

#include <QApplication>

class CMyApplication : public QApplication {
  public:
    CMyApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
