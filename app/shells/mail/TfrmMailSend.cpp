/*
 * Sets an object name on an otherwise empty, parent-owned dialog.
 */
#include "TfrmMailSend.h"

TfrmMailSend::TfrmMailSend(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMailSend"));
}
