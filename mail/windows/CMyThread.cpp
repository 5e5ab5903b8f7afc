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

void CMyThread::OnWindow(const std::function<void()>& fn) {
    if (QThread::currentThread() == window_->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(window_, fn, Qt::BlockingQueuedConnection);
}

void CMyThread::run() {
    result_ = job_.Send();
}

void CMyThread::SetMessage(const std::string& text) {
    if (setMessage_) OnWindow([&] { setMessage_(text); });
}

void CMyThread::SetProgress(int done, int total) {
    if (setProgress_) OnWindow([&] { setProgress_(done, total); });
}
