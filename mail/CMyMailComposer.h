// CMyMailComposer: what the composer window does with a mail, without the window: the checks
// before sending (recipients, server, every body line and its placeholders, characters no mail
// can carry), the two questions, connecting with the [MAIL] settings, handing the job over,
// the automatic files and the report. norvela-cli mail send goes through the same code.
//
// What a caller may rely on:
// - Send returns kNotSent when it stopped before the job (a check, a No, a failed connection:
//   the messages have been shown and nothing was written), else the job's result
//   (CMyMailJob::Result) after PrevMail.mlt and the dated copy were written and the report
//   shown;
// - the mail object and the template list live for one Send; runJob borrows them;
// - the recipients are borrowed and must outlive Send.
#pragma once

#include <functional>
#include <string>

#include "CMyMailFile.h"
#include "Messages.h"

class CMyGlobal;
class CMyLine;
class CMyMail;
class CMyRec;

class CMyMailComposer {
  public:
    static constexpr int kNotSent = -1;
    static constexpr size_t kLineLimit = 512;

    // Runs the job over the connected mail and returns its result (the send window, or the
    // job itself without a window).
    using RunJob = std::function<int(CMyMail& mail, const CMyLine& templates, CMyRec& recipients)>;

    explicit CMyMailComposer(CMyGlobal& global) : global_(global) {}
    void SetSender(const std::string& name, const std::string& address) {
        senderName_ = name;
        senderAddress_ = address;
    }
    void SetRecipients(CMyRec* recipients) { recipients_ = recipients; }
    CMyRec* Recipients() const { return recipients_; }
    void SetRunJob(RunJob run) { runJob_ = std::move(run); }

    // The two questions before the job (the lines will wrap; send now?) go to confirm, which
    // the window and norvela-cli answer through the message service; without one nothing is
    // sent.
    int Send(const MailDocument& doc, const ConfirmFn& confirm);
    // What the last Send has to say, in order, for the caller to show: the refused check, the
    // connection that failed, a copy that could not be saved, the end of the run (caption
    // "メール送信"). What the job had to say its runner shows.
    const std::vector<MessageBoxRequest>& Notices() const { return notices_; }

    // The mail folder of the current user (no '/' at the end) and its automatic files.
    std::string MailFolder() const;
    std::string PrevMailPath() const { return MailFolder() + "/PrevMail.mlt"; }
    std::string FormMailPath() const { return MailFolder() + "/FormMail.mlt"; }
    // Saves doc as FormMail.mlt when its body has a line (closing the window); the warning
    // for the caller to show when it could not be saved, else an empty request.
    MessageBoxRequest SaveFormMail(const MailDocument& doc) const;

  private:
    bool CheckCharacters(const MailDocument& doc, const std::vector<int>& fields);
    void Notice(const std::string& text);

    CMyGlobal& global_;
    std::string senderName_;
    std::string senderAddress_;
    CMyRec* recipients_ = nullptr;
    RunJob runJob_;
    std::vector<MessageBoxRequest> notices_;
};
