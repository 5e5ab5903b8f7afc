#include "CMyThread.h"

#include <QMetaObject>

#include "Messages.h"

namespace {

// The message service of the worker: each box, beep and wait cursor is shown by the window
// thread's own service, while the worker waits for the answer.
class WindowThreadMessages : public IMessageService {
  public:
    explicit WindowThreadMessages(CMyThread& thread) : thread_(thread) {}
    MsgResult Show(const MessageBoxRequest& request) override {
        MsgResult r = MsgResult::Ok;
        thread_.OnWindow([&] { r = Messages().Show(request); });
        return r;
    }
    void Beep() override {
        thread_.OnWindow([] { Messages().Beep(); });
    }
    void BeginWait() override {
        thread_.OnWindow([] { Messages().BeginWait(); });
    }
    void EndWait() override {
        thread_.OnWindow([] { Messages().EndWait(); });
    }

  private:
    CMyThread& thread_;
};

}  // namespace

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
    WindowThreadMessages messages(*this);
    IMessageService* previous = SetThreadMessageService(&messages);
    result_ = job_.Run();
    SetThreadMessageService(previous);
}

void CMyThread::SetMessage(const std::string& text) {
    if (setMessage_) OnWindow([&] { setMessage_(text); });
}

void CMyThread::SetProgress(int done, int total) {
    if (setProgress_) OnWindow([&] { setProgress_(done, total); });
}
