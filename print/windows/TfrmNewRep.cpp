#include "TfrmNewRep.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

#include "CMyEnterMovesFocus.h"
#include "CMyLayoutList.h"
#include "CMyLayoutNameValidator.h"
#include "Messages.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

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
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      global_(global),
      layout_(layout) {
    setWindowTitle(ToQString(u8"印刷の新規作成"));
    cbo_Kind = new QComboBox(this);
    for (const auto& k : kKinds) cbo_Kind->addItem(ToQString(k.caption));
    cbo_Kind->setCurrentIndex(-1);
    txt_Name = new QLineEdit(this);
    CMyLayoutNameValidator::Attach(txt_Name);
    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    cmd_Cancel = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setAutoDefault(false);
    cmd_Cancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ToQString(u8"印刷種類"), this), 0, 0);
    grid->addWidget(cbo_Kind, 1, 0, 1, 2);
    grid->addWidget(new QLabel(ToQString(u8"印刷名"), this), 2, 0);
    grid->addWidget(txt_Name, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Cancel);
    grid->addLayout(buttons, 4, 0, 1, 2);
    setMinimumWidth(300);

    // Enter in the kind or the name moves on, as in every entry field of the program.
    CMyEnterMovesFocus::Attach({cbo_Kind, txt_Name});
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] { cmd_CancelClick(); });
}

void TfrmNewRep::cmd_OkClick() {
    const int kind = KindOfEntry(cbo_Kind->currentIndex());
    std::string name;
    if (!FromQString(txt_Name->text(), name)) name = "\x01";  // refused below as a bad name
    CMyLayoutList list(global_);
    int rc = list.CheckNew(kind, name);
    if (rc == CMyLayoutList::kOk) {
        if (!AskYesNo(Sjis(u8"登録します。よろしいですか？"))) return;
        rc = list.Add(layout_, kind, name);
    }
    if (rc != CMyLayoutList::kOk) {
        ShowWarning(CMyLayoutList::Message(rc));
        if (rc != CMyLayoutList::kNoKind) txt_Name->setFocus();
        return;
    }
    done(1);
}

void TfrmNewRep::cmd_CancelClick() {
    done(0);
}
