// CMyThread: the worker thread of the send window. It sends the mails of one CMyMailJob the
// window has prepared and hands its progress (message label, count) to the window thread as
// queued calls it does not wait for, so no widget is ever touched from the worker and the
// worker never waits for the window. The job shows no message: the window shows its warnings
// once the thread has ended.
//
// What a caller may rely on:
// - the job's Cancel may be called from the window thread at any time;
// - the window thread may wait for the thread to end without handling events
//   (TfrmMailSend::CancelAndJoin does); progress posted before the end still reaches the
//   window afterwards, in order, and never after the window is gone;
// - the thread does not free itself; its owner (the send window) deletes it after it ended.
#pragma once

#include <QThread>
#include <functional>
#include <string>

#include "CMyMailJob.h"

class CMyThread : public QThread, private CMyMailJob::IHost {
  public:
    // window: the object whose thread runs the calls (the send window).
    CMyThread(QObject* window, std::function<void(const std::string&)> setMessage,
              std::function<void(int, int)> setProgress);
    ~CMyThread() override;

    CMyMailJob& Job() { return job_; }
    // The job's result once the thread has ended.
    int Result() const { return result_; }

  protected:
    void run() override;

  private:
    void SetMessage(const std::string& text) override;
    void SetProgress(int done, int total) override;

    QObject* window_ = nullptr;
    std::function<void(const std::string&)> setMessage_;
    std::function<void(int, int)> setProgress_;
    CMyMailJob job_;
    int result_ = CMyMailJob::kFailed;
};
