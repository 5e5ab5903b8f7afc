// QuitSignals: SIGTERM, SIGHUP and SIGINT (log-out, shutdown, kill, Ctrl-C) handed to the event
// loop, so that the program ends through its normal close and saves the day's work instead of
// dying with the book in memory.
//
// The handler only writes the signal's number to a pipe, the one thing a signal handler may
// safely do; a QSocketNotifier on the other end calls onSignal in the window thread. After the
// first signal the default actions come back, so a second one ends a program that hangs while
// closing. One QuitSignals may exist at a time; its destructor restores the earlier handlers.
#pragma once

#include <signal.h>
#include <QObject>
#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
  public:
    explicit QuitSignals(std::function<void(int)> onSignal, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the signals then keep their
    // default actions).
    bool ok() const { return ok_; }

  private:
    void Restore();
    void Readable();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_[3] = {};
    bool installed_ = false;
    bool ok_ = false;
};
