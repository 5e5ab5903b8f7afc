// The message service of the windows: task-modal QMessageBox boxes, QApplication::beep and
// the override cursor. Installed by the program's entry point.
#pragma once

#include "Messages.h"

class QtMessageService : public IMessageService {
  public:
    MsgResult Show(const MessageBoxRequest& request) override;
    void Beep() override;
    void BeginWait() override;
    void EndWait() override;
};
