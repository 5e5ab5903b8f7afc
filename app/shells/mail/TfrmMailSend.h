// TfrmMailSend: the mail sending window's place in the start-up order. The window itself
// belongs to the mail subsystem, whose TfrmMailSend replaces this one; until then the main
// window's mail command stays disabled.
#pragma once

#include <QDialog>

class TfrmMailSend : public QDialog {
  public:
    explicit TfrmMailSend(QWidget* parent = nullptr);
};
