// CMyMailJob: the mail merge itself, without a window: one personalised mail per recipient
// through a connected CMyMail, a rest with the connection closed after every batch (100
// messages and 60 seconds unless set otherwise), and the logs of CMyMailLog.
//
// The mail object, the template list and the record set are borrowed: the caller keeps them
// alive and untouched until Send returns. Prepare runs on the caller's thread and asks its one
// question through the caller's confirm; Send may then run on another thread (the send
// window's worker) and reports its progress through its host. The job shows no message: its
// warnings (caption "注意") wait in Warnings, in order, for the caller to show once Send has
// returned. Run is Prepare and Send in one (norvela-cli, tests).
//
// What a caller may rely on:
// - Send and Run return kComplete, kFailed (some recipient was not mailed, or the job could
//   not start: Prepare said false) or kCanceled;
// - Cancel may be called from any thread at any time; the record in progress is finished and
//   the job stops at the next check, at once when it is resting. To end a job from elsewhere
//   (closing the program), call Cancel and then wait for Run to return (join its thread);
//   an object runs one job, so a cancel that comes before Run still stops it;
// - every recipient a job delivered is in list.log as a sent line as soon as the server took
//   it; a job that stopped part-way lets the next job with the same subject resume: asked
//   "前回中断した送信の続きから送信しますか？" (by Prepare), Yes skips every address already
//   delivered;
// - the clock and the rest's length can be replaced, so tests run the rests in no time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Messages.h"

class CMyLine;
class CMyMail;
class CMyMailLog;
class CMyRec;

class CMyMailJob {
  public:
    enum Result { kComplete = 0, kFailed = 1, kCanceled = 2 };
    static constexpr int kBatch = 100;
    static constexpr int kRestMs = 60000;

    // What the job shows while it runs; called on the job's thread.
    class IHost {
      public:
        virtual ~IHost() = default;
        // "メール送信中・・・" or "休憩中・・・".
        virtual void SetMessage(const std::string& text) = 0;
        // Records processed so far, of total.
        virtual void SetProgress(int done, int total) = 0;
    };

    void SetMailObject(CMyMail* mail) { mail_ = mail; }
    void SetTemplateList(const CMyLine* list) { templates_ = list; }
    void SetRecipients(CMyRec* recipients) { recipients_ = recipients; }
    // The mail folder, without '/' at the end.
    void SetMailFolder(const std::string& folder) { folder_ = folder; }
    void SetHost(IHost* host) { host_ = host; }
    // Milliseconds of a monotonic clock (TickCount unless replaced).
    void SetClock(std::function<uint32_t()> clock) { clock_ = std::move(clock); }
    // The rest's length in milliseconds (kRestMs), and the recipients between two rests
    // (kBatch; 0 never rests): [MAIL] REST and BATCH, or norvela-cli's --rest and --batch.
    void SetRestLength(int ms) { restMs_ = ms < 0 ? 0 : ms; }
    void SetBatchSize(int n) { batch_ = n < 0 ? 0 : n; }
    // A rest given in seconds (a setting or an option), as milliseconds: at most a day.
    static int RestMs(int seconds) {
        return (seconds < 0 ? 0 : seconds > 86400 ? 86400 : seconds) * 1000;
    }

    CMyMailJob();
    ~CMyMailJob();
    CMyMailJob(const CMyMailJob&) = delete;
    CMyMailJob& operator=(const CMyMailJob&) = delete;

    // The checks, the question whether to resume a stopped job, and a fresh list.log: true
    // when Send may start.
    bool Prepare(const ConfirmFn& confirm);
    // The mails of a prepared job; kFailed at once when Prepare said false or did not run.
    int Send();
    int Run(const ConfirmFn& confirm) {
        Prepare(confirm);
        return Send();
    }
    // What the job had to say, in order (Shift-JIS, caption "注意").
    const std::vector<std::string>& Warnings() const { return warnings_; }
    void Cancel();
    bool CancelRequested() const { return cancel_.load(); }
    // Mails accepted by the server in the last Run (resumed ones included).
    int Sent() const { return sent_; }

  private:
    bool Rest();
    uint32_t NowMs() const;

    CMyMail* mail_ = nullptr;
    const CMyLine* templates_ = nullptr;
    CMyRec* recipients_ = nullptr;
    std::string folder_;
    IHost* host_ = nullptr;
    std::function<uint32_t()> clock_;
    int restMs_ = kRestMs;
    int batch_ = kBatch;
    int sent_ = 0;
    std::vector<std::string> warnings_;
    // From Prepare to Send: the open log, the subject, and the addresses a stopped job with
    // the same subject delivered (when the user chose to resume it).
    std::unique_ptr<CMyMailLog> log_;
    std::string subject_;
    std::unordered_map<std::string, std::string> delivered_;

    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};
