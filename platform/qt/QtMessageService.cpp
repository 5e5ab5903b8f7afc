/*
 * Shows the program's message requests as Qt boxes and handles the beep and the wait cursor. Show
 * turns a request's icon, buttons and default into QMessageBox settings, blocks in exec until the
 * user answers, and turns the pressed button back into a MsgResult. The wait cursor lives on Qt's
 * application-wide override stack, which BeginWait pushes and EndWait pops; Show lays an arrow on
 * top of it while its box is open.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "QtText.h"

namespace {
QMessageBox::StandardButton ToStandard(MsgResult r) {
    switch (r) {
        case MsgResult::Ok:
            return QMessageBox::Ok;
        case MsgResult::Cancel:
            return QMessageBox::Cancel;
        case MsgResult::Yes:
            return QMessageBox::Yes;
        case MsgResult::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}
}  // namespace

MsgResult QtMessageService::Show(const MessageBoxRequest& request) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(ToQString(request.caption));
    box.setText(ToQString(request.text));
    switch (request.icon) {
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MsgIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    QMessageBox::StandardButtons buttons;
    switch (request.buttons) {
        case MsgButtons::Ok:
            buttons = QMessageBox::Ok;
            break;
        case MsgButtons::OkCancel:
            buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MsgButtons::YesNo:
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case MsgButtons::YesNoCancel:
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    box.setStandardButtons(buttons);
    // Set after the buttons, because QMessageBox ignores a default that is not among the buttons
    // it already has.
    box.setDefaultButton(ToStandard(request.defaultButton));
    // The wait cursor must not cover a question the user has to answer.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    // Pops only the arrow pushed above, which brings the caller's wait cursor back for the rest of
    // its work.
    if (waiting) QGuiApplication::restoreOverrideCursor();
    switch (r) {
        case QMessageBox::Yes:
            return MsgResult::Yes;
        case QMessageBox::No:
            return MsgResult::No;
        case QMessageBox::Cancel:
            return MsgResult::Cancel;
        default:
            break;
    }
    if (request.buttons == MsgButtons::YesNo) return MsgResult::No;  // closed by Esc
    // Ok has no case in the switch, so it arrives here; in a box that has Cancel, a result that
    // matched nothing counts as Cancel.
    if (request.buttons != MsgButtons::Ok && r != QMessageBox::Ok) return MsgResult::Cancel;
    return MsgResult::Ok;
}

void QtMessageService::Beep() {
    QApplication::beep();
}
void QtMessageService::BeginWait() {
    // Calls stack: two BeginWait need two EndWait before the normal cursor returns.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
void QtMessageService::EndWait() {
    QGuiApplication::restoreOverrideCursor();
}
