// TfrmNewRep: "印刷の新規作成" — creates a layout of one of the nine kinds under a new name: the
// name goes into the layout list, the kind's defaults into its layout file, and the list file is
// written. The current layout (given) takes the new kind's defaults.
//
// Result (exec): 1 when a layout was created, 0 otherwise.
#pragma once

#include "TfrmLayoutName.h"

class QComboBox;

class TfrmNewRep : public TfrmLayoutName {
  public:
    TfrmNewRep(CMyGlobal& global, PrintLayout& layout, QWidget* parent = nullptr);

    // The kind of entry index of cbo_Kind (0..8), or 0 for none.
    static int KindOfEntry(int index);

    QComboBox* cbo_Kind = nullptr;

    void cmd_OkClick() override;
};
