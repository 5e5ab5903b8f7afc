/*
 * Wraps Qt's event delivery: the catch blocks only note the reason, and the box is opened after
 * the exception has been dealt with.
 */
#include "CMyApplication.h"

#include <exception>
#include <string>

#include "Messages.h"
#include "Sjis.h"

bool CMyApplication::notify(QObject* receiver, QEvent* event) {
    std::string reason;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "unknown error";
    }
    std::string text;
    if (!FromUtf8(reason, text)) text = "error";
    ShowMessage(text, "Norvela", MsgIcon::Error);
    // Tells Qt that the event was not handled.
    return false;
}
