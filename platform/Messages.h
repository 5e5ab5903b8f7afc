// The message service: every message box, beep and wait cursor of the program goes through it.
//
// Windows install a service that shows real boxes (platform_qt: QtMessageService), norvela-cli
// one that writes to stderr (StderrMessageService), and tests a RecordingMessageService that
// answers questions from a script and keeps every box, so a test can assert the exact text and
// caption. Texts and captions are Shift-JIS, as everywhere in the program.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult defaultButton = MsgResult::Ok;
};

class IMessageService {
  public:
    virtual ~IMessageService() = default;
    virtual MsgResult Show(const MessageBoxRequest& request) = 0;
    virtual void Beep() {}
    // Nested calls are counted: the cursor returns when every BeginWait has its EndWait.
    virtual void BeginWait() {}
    virtual void EndWait() {}
};

// The service in force. Until one is installed, a StderrMessageService answers.
IMessageService& Messages();
// Installs a service (not owned; it must outlive its use) and returns the previous one.
// nullptr restores the default.
IMessageService* SetMessageService(IMessageService* service);

// Shorthands used throughout the program.
MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon,
                      MsgButtons buttons = MsgButtons::Ok, MsgResult defaultButton = MsgResult::Ok);
// Warning box with the caption "注意".
void ShowWarning(const std::string& text);
// Yes/No question with the caption "確認"; true when answered Yes.
bool AskYesNo(const std::string& text, MsgResult defaultButton = MsgResult::Yes);

// Logic does not show boxes itself: it returns a result code with the message its caller shows
// (a box in the windows, a line on stderr in norvela-cli), and asks a question it cannot
// decide through a confirm function the caller supplies. Without one, the question is
// answered No, so a caller that did not expect it changes nothing.
using ConfirmFn = std::function<bool(const MessageBoxRequest& question)>;
// A warning as ShowWarning shows it (caption "注意").
MessageBoxRequest WarningRequest(const std::string& text);
// A Yes/No question as AskYesNo asks it (caption "確認").
MessageBoxRequest YesNoRequest(const std::string& text, MsgResult defaultButton = MsgResult::Yes);
// question put to confirm; false without one.
bool Confirmed(const ConfirmFn& confirm, const MessageBoxRequest& question);
// The confirm of windows and norvela-cli: the question through the message service.
bool AskThroughMessages(const MessageBoxRequest& question);
// A question with more answers than Yes and No (Yes / No / Cancel), put to the caller; what a
// logic step asks it cannot decide. Without one, the answer is Cancel.
using AskFn = std::function<MsgResult(const MessageBoxRequest& question)>;
MsgResult Answer(const AskFn& ask, const MessageBoxRequest& question);
// The AskFn of windows and norvela-cli: the question through the message service.
MsgResult AnswerThroughMessages(const MessageBoxRequest& question);
// Shows request through the message service; nothing when its text is empty.
void ShowRequest(const MessageBoxRequest& request);
// Shows each text as ShowWarning does, in order (the warnings a record set left).
void ShowWarnings(const std::vector<std::string>& texts);

// What logic has to tell while it still runs (a warning before the dialog it opens next, a
// failed page in the middle of a job) goes at once to a notice function its caller supplies,
// so the user reads it where the run stands: the windows and norvela-cli pass ShowRequest.
using NoticeFn = std::function<void(const MessageBoxRequest& notice)>;
// notice handed to tell; nothing without one, or when its text is empty.
void Tell(const NoticeFn& tell, const MessageBoxRequest& notice);

// Wait cursor for the life of a scope.
class WaitCursor {
  public:
    WaitCursor() { Messages().BeginWait(); }
    ~WaitCursor() { Messages().EndWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Writes "caption: text" in UTF-8 to stderr. A question takes its default button, or Yes / Ok
// when assumeYes is set (norvela-cli --yes).
class StderrMessageService : public IMessageService {
  public:
    explicit StderrMessageService(bool assumeYes = false) : assumeYes_(assumeYes) {}
    MsgResult Show(const MessageBoxRequest& request) override;
    void SetAssumeYes(bool yes) { assumeYes_ = yes; }
    bool AssumeYes() const { return assumeYes_; }

  private:
    bool assumeYes_ = false;
};

// For tests: records every box; questions are answered from a queue of scripted answers, and
// with the box's default button when the queue is empty.
class RecordingMessageService : public IMessageService {
  public:
    MsgResult Show(const MessageBoxRequest& request) override;
    void Beep() override { ++beeps; }
    void BeginWait() override { ++waitDepth; }
    void EndWait() override { --waitDepth; }

    void Answer(MsgResult answer) { answers.push_back(answer); }
    // UTF-8 texts of the recorded boxes, for readable assertions.
    std::vector<std::string> TextsUtf8() const;
    std::string LastTextUtf8() const;
    std::string LastCaptionUtf8() const;
    void Clear() {
        boxes.clear();
        answers.clear();
        beeps = 0;
    }

    std::vector<MessageBoxRequest> boxes;
    std::deque<MsgResult> answers;
    int beeps = 0;
    int waitDepth = 0;
};

// Installs a recorder for the life of a scope (tests).
class ScopedMessageRecorder {
  public:
    ScopedMessageRecorder() : previous_(SetMessageService(&recorder)) {}
    ~ScopedMessageRecorder() { SetMessageService(previous_); }
    ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
    ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;
    RecordingMessageService recorder;

  private:
    IMessageService* previous_ = nullptr;
};
