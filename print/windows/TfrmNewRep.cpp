/*
 * Offers the layout kinds from one table and, on Ok, has the layout list check and add the new
 * layout. The combo box index is the link between a caption and its kind number: cmd_OkClick()
 * turns it into the number with KindOfEntry() and leaves the question, the change and the messages
 * to Commit().
 */
#include "TfrmNewRep.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <iterator>

#include "CMyEnterMovesFocus.h"
#include "CMyLayoutList.h"
#include "QtText.h"

namespace {

// The row is the combo box index, and kinds are not in numeric order: index 4 gives kind 13, index
// 6 gives kind 5.
const struct {
    const char8_t* caption;
    int kind;
} kKinds[] = {
    {u8"年賀状", 1},
    {u8"普通はがき", 2},
    {u8"封筒４号（表）", 3},
    {u8"封筒４号（裏）", 4},
    {u8"封筒４０号（表）", 13},
    {u8"封筒４０号（裏）", 14},
    {u8"封筒３号（表）", 5},
    {u8"封筒３号（裏）", 6},
    {u8"ラベル(A4 2 x 6)(HISAGO GB861)", 7},
    {u8"往復はがき", 15},
    {u8"封筒角形２号（表）", 16},
    {u8"封筒洋形２号（横書き）", 17},
    {u8"封筒洋形４号（横書き）", 18},
};

}  // namespace

int TfrmNewRep::KindOfEntry(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kKinds))) return 0;
    return kKinds[index].kind;
}

TfrmNewRep::TfrmNewRep(CMyGlobal& global, PrintLayout& layout, QWidget* parent)
    : TfrmLayoutName(global, layout, u8"印刷の新規作成", parent) {
    cbo_Kind = new QComboBox(this);
    for (const auto& k : kKinds) cbo_Kind->addItem(ToQString(k.caption));
    // No kind is preselected; an index of -1 becomes kind 0 in KindOfEntry().
    cbo_Kind->setCurrentIndex(-1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ToQString(u8"印刷種類"), this), 0, 0);
    grid->addWidget(cbo_Kind, 1, 0, 1, 2);
    grid->addWidget(new QLabel(ToQString(u8"印刷名"), this), 2, 0);
    grid->addWidget(NameBox(), 3, 0, 1, 2);
    grid->addLayout(ButtonRow(), 4, 0, 1, 2);
    // Enter in the kind or the name moves on, as in every entry field of the program.
    CMyEnterMovesFocus::Attach({cbo_Kind, txt_Name});
}

void TfrmNewRep::cmd_OkClick() {
    const int kind = KindOfEntry(cbo_Kind->currentIndex());
    const std::string name = TypedName();
    CMyLayoutList list(global_);
    // For kNoKind the name is not at fault, so the focus is not sent to it.
    Commit(
        list.CheckNew(kind, name), u8"登録します。よろしいですか？",
        [&] { return list.Add(layout_, kind, name); },
        [](int code) { return code != CMyLayoutList::kNoKind; });
}
