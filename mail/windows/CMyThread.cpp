#include "CMyThread.h"

#include <QMetaObject>

CMyThread::CMyThread(QObject* window, std::function<void(const std::string&)> setMessage,
                     std::function<void(int, int)> setProgress)
    : window_(window), setMessage_(std::move(setMessage)), setProgress_(std::move(setProgress)) {
    job_.SetHost(this);
}

CMyThread::~CMyThread() {
    job_.Cancel();
    wait();
}

void CMyThread::run() {
    result_ = job_.Send();
}

// The calls carry copies of what they need, not this thread: the window may delete the thread
// as soon as it has ended, before the calls it posted have run.
void CMyThread::SetMessage(const std::string& text) {
    if (!setMessage_) return;
    QMetaObject::invokeMethod(
        window_, [show = setMessage_, text] { show(text); }, Qt::QueuedConnection);
}

void CMyThread::SetProgress(int done, int total) {
    if (!setProgress_) return;
    QMetaObject::invokeMethod(
        window_, [show = setProgress_, done, total] { show(done, total); }, Qt::QueuedConnection);
}
