/*
 * Carries a signal's number from the handler to onSignal_ through one process-wide pipe, which the
 * constructor opens before installing the handlers and the destructor closes after restoring the
 * earlier ones.
 */
#include "QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

const int kSignals[3] = {SIGTERM, SIGHUP, SIGINT};
int g_pipe[2] = {-1, -1};

extern "C" void OnQuitSignal(int signal) {
    // The interrupted code may still need its errno, which write can change.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (g_pipe[0] >= 0) return;  // another QuitSignals is in force
    // Non-blocking keeps a full pipe from stalling the handler and lets Readable's loop end once
    // the pipe is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Readable);
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ok_ = true;
    // With ok_ tested last, sigaction still runs for the remaining signals after one fails.
    for (int i = 0; i < 3; ++i) ok_ = ::sigaction(kSignals[i], &action, &previous_[i]) == 0 && ok_;
    installed_ = true;
}

QuitSignals::~QuitSignals() {
    Restore();
    if (notifier_) {
        delete notifier_;
        notifier_ = nullptr;
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

void QuitSignals::Restore() {
    if (!installed_) return;
    for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &previous_[i], nullptr);
    installed_ = false;
}

void QuitSignals::Readable() {
    unsigned char byte = 0;
    // Several waiting signals make one call with the last: bytes 15, then 2, report 2.
    int signal = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) signal = byte;
    if (signal == 0) return;
    Restore();
    if (onSignal_) onSignal_(signal);
}
