// TfrmInput: the entry form's place in the start-up order. The form itself (its fields,
// checks and reading capture) belongs to the entry subsystem, whose TfrmInput replaces this
// one; until then the main window's new and edit commands stay disabled.
#pragma once

#include <QDialog>

class TfrmInput : public QDialog {
  public:
    explicit TfrmInput(QWidget* parent = nullptr);
};
