/*
 * Renames the layout at one index, using the name box, buttons and commit sequence of
 * TfrmLayoutName. SetIndex must come before exec, which returns 0 without opening when the index
 * is outside the list.
 */
#include "TfrmReNameRep.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CMyEnterMovesFocus.h"
#include "CMyGlobal.h"
#include "CMyLayoutList.h"
#include "QtText.h"

TfrmReNameRep::TfrmReNameRep(CMyGlobal& global, PrintLayout& layout, QWidget* parent)
    : TfrmLayoutName(global, layout, u8"印刷名を変更する", parent) {
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(ToQString(u8"印刷名"), this));
    main->addWidget(NameBox());
    main->addLayout(ButtonRow());
    CMyEnterMovesFocus::Attach({txt_Name});
}

void TfrmReNameRep::SetIndex(int index) {
    // The index is kept even when out of range; exec does the refusing.
    index_ = index;
    CMyLine& names = global_.LayoutNames();
    if (index >= 0 && index < names.Count()) txt_Name->setText(ToQString(names.GetText(index)));
}

int TfrmReNameRep::exec() {
    if (index_ < 0 || index_ >= global_.LayoutNames().Count()) return 0;
    return QDialog::exec();
}

void TfrmReNameRep::cmd_OkClick() {
    const std::string name = TypedName();
    CMyLayoutList list(global_);
    // The rename lambda captures locals by reference, so it is valid only while this call runs.
    Commit(
        list.CheckRename(index_, name), u8"名前を変更します。よろしいですか？",
        [&] { return list.Rename(layout_, index_, name); }, [](int) { return true; });
}
