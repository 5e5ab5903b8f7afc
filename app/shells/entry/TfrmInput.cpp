/*
 * Builds an empty dialog that carries only its object name.
 */
#include "TfrmInput.h"

TfrmInput::TfrmInput(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmInput"));
}
