#include "CMyMailJob.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "AddressBookFields.h"
#include "CMyMail.h"
#include "CMyMailLog.h"
#include "CMyMailTemplate.h"
#include "CMyRec.h"
#include "Clock.h"
#include "Sjis.h"

namespace {
std::string ValueOf(const CMyRec& rec, const char* field) {
    const char* v = rec.GetValue(field);
    return v ? v : "";
}

// The server refused this one recipient (RCPT TO answered 4xx or 5xx) and the connection is
// still usable: the job logs it and goes on, as for an empty address. 421 closes the service.
bool RecipientRefused(const CMyMail& mail, int rc) {
    const int code = mail.ReplyCode();
    return rc == -102 && mail.IsConnected() && code >= 400 && code < 600 && code != 421;
}
}  // namespace

CMyMailJob::CMyMailJob() = default;
CMyMailJob::~CMyMailJob() = default;

void CMyMailJob::Cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancel_ = true;
    }
    wake_.notify_all();
}

uint32_t CMyMailJob::NowMs() const {
    return clock_ ? clock_() : TickCount();
}

// Disconnects and waits out the rest; false when cancel was requested meanwhile.
bool CMyMailJob::Rest() {
    if (host_) host_->SetMessage(Sjis(u8"休憩中・・・"));
    const uint32_t start = NowMs();
    mail_->Disconnect();
    for (;;) {
        if (cancel_) return false;
        const uint32_t elapsed = NowMs() - start;
        if (elapsed > static_cast<uint32_t>(restMs_)) return true;
        // The whole rest in one wait that the cancel ends at once; a replaced clock (tests)
        // moves only when read, so then the wait is cut into short slices.
        const uint32_t left = static_cast<uint32_t>(restMs_) - elapsed + 1;
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock,
                       std::chrono::milliseconds(clock_ ? std::min<uint32_t>(left, 50) : left),
                       [this] { return cancel_.load(); });
    }
}

bool CMyMailJob::Prepare(const ConfirmFn& confirm) {
    sent_ = 0;
    warnings_.clear();
    log_.reset();
    delivered_.clear();
    if (!recipients_ || recipients_->Count() == 0) {
        warnings_.push_back(Sjis(u8"レコードがありません。"));
        return false;
    }
    if (!mail_) {
        warnings_.push_back(Sjis(u8"メールの設定がされていません。"));
        return false;
    }
    auto log = std::make_unique<CMyMailLog>(folder_);
    subject_ = mail_->SubjectText();

    // A job that stopped part-way with the same subject: its deliveries, read before list.log
    // is recreated, and copied into the new list.log before anything is sent, so a stop at any
    // later point still knows them.
    std::string start = CMyMailLog::Heading(Now(), subject_);
    const CMyMailLog::Previous previous = log->ReadPrevious();
    if (previous.found && !previous.finished) {
        // Killed before its summary: its detail never reached the month file.
        log->AppendToMonth(Now(), previous.text);
    }
    if (previous.found && !previous.complete && previous.subject == CMyMailLog::Clean(subject_) &&
        !previous.delivered.empty() &&
        Confirmed(confirm, YesNoRequest(Sjis(u8"前回中断した送信の続きから送信しますか？")))) {
        for (const CMyMailLog::Delivery& d : previous.delivered) {
            if (delivered_.emplace(d.address, d.name).second)
                start += CMyMailLog::SentLine(d.name, d.address);
        }
    }

    if (!log->Create(start)) {
        warnings_.push_back(Sjis(u8"ログファイル作成に失敗しました。"));
        return false;
    }
    log_ = std::move(log);
    return true;
}

int CMyMailJob::Send() {
    sent_ = 0;
    if (!log_) return kFailed;
    // The job is spent: a second Send without a Prepare would write into a closed log.
    const std::unique_ptr<CMyMailLog> owned = std::move(log_);
    CMyMailLog& log = *owned;
    const std::string& subject = subject_;
    const std::unordered_map<std::string, std::string> delivered = std::move(delivered_);
    delivered_.clear();
    const std::string nameField = FieldName(BookField::kName);
    const std::string mailField = FieldName(BookField::kMail);

    CMyMailTemplate templates;
    if (templates_ && recipients_->Table()) templates.Prepare(*templates_, *recipients_->Table());

    const int total = recipients_->Count();
    int taken = 0;
    int done = 0;
    bool failed = false;
    bool canceled = false;
    bool paused = false;
    std::string previousAddress;
    recipients_->GoTo(0);
    if (host_) host_->SetMessage(Sjis(u8"メール送信中・・・"));
    while (recipients_->Position() >= 0 && recipients_->Position() < total) {
        if (paused) {
            paused = false;
            if (!Rest()) {
                canceled = true;
                break;
            }
            taken = 0;
            if (mail_->Reconnect() != 0) {
                warnings_.push_back(mail_->Warning());
                (void)log.Write(CMyMailLog::ReconnectLine());
                failed = true;
                break;
            }
            if (host_) host_->SetMessage(Sjis(u8"メール送信中・・・"));
        }
        const std::string address = ValueOf(*recipients_, mailField.c_str());
        const std::string name = ValueOf(*recipients_, nameField.c_str());
        bool stop = false;
        bool usedConnection = true;
        std::string line;
        if (!address.empty() && address == previousAddress) {
            failed = true;
            line = CMyMailLog::DuplicateLine(name, address);
        } else if (!address.empty() && delivered.count(CMyMailLog::Clean(address))) {
            // Delivered by the interrupted job, and already in list.log as sent.
            ++sent_;
            usedConnection = false;
        } else {
            mail_->SetTo(address, name);
            for (int i = 0; i < templates.LineCount(); ++i) {
                bool overflow = false;
                const std::string line = templates.Build(i, *recipients_, &overflow);
                if (overflow) warnings_.push_back(Sjis(u8"文字数がオーバーしました。"));
                mail_->SetBodyLine(templates.LineIndex(i), line);
            }
            const int rc = mail_->Send();
            if (rc == 0) {
                ++sent_;
                line = CMyMailLog::SentLine(name, address);
            } else if (rc == -155 || rc == -156 || RecipientRefused(*mail_, rc)) {
                failed = true;
                line = CMyMailLog::RefusedLine(name, address, mail_->ReplyText(), rc);
            } else {
                failed = true;
                line = CMyMailLog::StopLine(name, address, mail_->ReplyText(), rc);
                stop = true;
            }
        }
        if (!line.empty() && !log.Write(line)) {
            // What is not in list.log would be mailed again by a resume: no further mail
            // goes out unrecorded.
            warnings_.push_back(Sjis(u8"ログファイルに書き込めません: ") + log.ListPath());
            failed = true;
            stop = true;
        }
        previousAddress = address;
        ++done;
        if (host_) host_->SetProgress(done, total);
        if (stop) break;
        recipients_->Next();
        if (usedConnection) ++taken;
        if (cancel_) {
            canceled = true;
            break;
        }
        if (batch_ > 0 && taken >= batch_ && recipients_->Position() >= 0 &&
            recipients_->Position() < total)
            paused = true;
    }

    const std::string summary = CMyMailLog::Summary(canceled, failed, total, sent_);
    (void)(log.Write(summary + "\r\n") && log.Write("\r\n"));
    mail_->Disconnect();
    log.Close();
    const LocalDateTime now = Now();
    log.AppendToMonth(now);
    log.PrependMailLog(CMyMailLog::MailLogLine(now, subject, summary));
    return canceled ? kCanceled : failed ? kFailed : kComplete;
}
