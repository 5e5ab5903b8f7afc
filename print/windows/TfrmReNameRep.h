// TfrmReNameRep: "印刷名を変更する" — renames one entry of the layout list together with its
// layout and printer files.
//
// Give it the entry with SetIndex before exec; for an index outside the list exec returns 0
// without showing the window. Result (exec): 1 when the name was changed, 0 otherwise.
#pragma once

#include "TfrmLayoutName.h"

class TfrmReNameRep : public TfrmLayoutName {
  public:
    TfrmReNameRep(CMyGlobal& global, PrintLayout& layout, QWidget* parent = nullptr);

    void SetIndex(int index);
    int exec() override;

    void cmd_OkClick() override;

  private:
    int index_ = -1;
};
