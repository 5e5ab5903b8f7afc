/*
 * Sends every box to the one service in force, a process-wide pointer that falls back to a stderr
 * service while it is null. Code that may show boxes uses the Show and Ask helpers; logic that
 * must not builds a request and passes it to a callback, for which the functions ending in
 * ThroughMessages and ShowRequest lead back to the same service. The two services here answer
 * without a user: one prints, the other records and replays a script.
 */
#include "Messages.h"

#include <cstdio>

#include "Sjis.h"

namespace {
// Built on first use, so a message works even during the start-up of other static objects.
StderrMessageService& DefaultService() {
    static StderrMessageService service;
    return service;
}
IMessageService* g_service = nullptr;
}  // namespace

IMessageService& Messages() {
    return g_service ? *g_service : DefaultService();
}

IMessageService* SetMessageService(IMessageService* service) {
    // The result is null when the default was in force; handing that back restores the default,
    // which lets scoped installations nest.
    IMessageService* previous = g_service;
    g_service = service;
    return previous;
}

MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon,
                      MsgButtons buttons, MsgResult defaultButton) {
    MessageBoxRequest r;
    r.text = text;
    r.caption = caption;
    r.icon = icon;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    return Messages().Show(r);
}

void ShowWarning(const std::string& text) {
    static const std::string caption = Sjis(u8"注意");
    ShowMessage(text, caption, MsgIcon::Warning);
}

bool AskYesNo(const std::string& text, MsgResult defaultButton) {
    static const std::string caption = Sjis(u8"確認");
    return ShowMessage(text, caption, MsgIcon::Question, MsgButtons::YesNo, defaultButton) ==
           MsgResult::Yes;
}

MessageBoxRequest WarningRequest(const std::string& text) {
    // Filled by position, so the order of the fields in MessageBoxRequest matters here and in
    // YesNoRequest.
    return MessageBoxRequest{text, Sjis(u8"注意"), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok};
}

MessageBoxRequest YesNoRequest(const std::string& text, MsgResult defaultButton) {
    return MessageBoxRequest{text, Sjis(u8"確認"), MsgIcon::Question, MsgButtons::YesNo,
                             defaultButton};
}

bool Confirmed(const ConfirmFn& confirm, const MessageBoxRequest& question) {
    // Calling an empty std::function throws, hence the test first.
    return confirm && confirm(question);
}

bool AskThroughMessages(const MessageBoxRequest& question) {
    const MsgResult answer = Messages().Show(question);
    // Ok counts as consent too, so the same function serves OkCancel questions; No and Cancel give
    // false.
    return answer == MsgResult::Yes || answer == MsgResult::Ok;
}

MsgResult Answer(const AskFn& ask, const MessageBoxRequest& question) {
    return ask ? ask(question) : MsgResult::Cancel;
}

MsgResult AnswerThroughMessages(const MessageBoxRequest& question) {
    return Messages().Show(question);
}

void ShowRequest(const MessageBoxRequest& request) {
    if (!request.text.empty()) Messages().Show(request);
}

void Tell(const NoticeFn& tell, const MessageBoxRequest& notice) {
    if (tell && !notice.text.empty()) tell(notice);
}

void ShowWarnings(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) ShowWarning(text);
}

MsgResult StderrMessageService::Show(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", ToUtf8(request.caption).c_str(), ToUtf8(request.text).c_str());
    std::fflush(stderr);
    if (request.buttons == MsgButtons::Ok) return MsgResult::Ok;
    // An OkCancel box has no Yes button, so consent there is Ok; both boxes with a Yes button get
    // Yes.
    if (assumeYes_) return request.buttons == MsgButtons::OkCancel ? MsgResult::Ok : MsgResult::Yes;
    return request.defaultButton;
}

MsgResult RecordingMessageService::Show(const MessageBoxRequest& request) {
    boxes.push_back(request);
    // A plain Ok box takes nothing from the queue, so a script lists answers to questions only and
    // extra warnings do not shift it.
    if (request.buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (!answers.empty()) {
        const MsgResult a = answers.front();
        answers.pop_front();
        // Returned as scripted, without a check that the box offers that button.
        return a;
    }
    return request.defaultButton;
}

std::vector<std::string> RecordingMessageService::TextsUtf8() const {
    std::vector<std::string> out;
    out.reserve(boxes.size());
    for (const auto& b : boxes) out.push_back(ToUtf8(b.text));
    return out;
}

std::string RecordingMessageService::LastTextUtf8() const {
    return boxes.empty() ? std::string() : ToUtf8(boxes.back().text);
}

std::string RecordingMessageService::LastCaptionUtf8() const {
    return boxes.empty() ? std::string() : ToUtf8(boxes.back().caption);
}
