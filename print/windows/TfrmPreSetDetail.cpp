#include "TfrmPreSetDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "CMyEnterMovesFocus.h"
#include "CMySjisValidator.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

namespace {
const uint16_t kDashes[4] = {0, 0x815B, 0x815C, 0x815D};
}  // namespace

TfrmPreSetDetail::TfrmPreSetDetail(PrintLayout& layout, QWidget* owner)
    : QDialog(owner), layout_(layout) {
    setWindowTitle(ToQString(u8"印字設定詳細"));
    cbo_AdChg = new QComboBox(this);
    for (const char8_t* t : {u8"未変換", u8"ー(0x815B)", u8"―(0x815C)", u8"‐(0x815D)"})
        cbo_AdChg->addItem(ToQString(t));
    txt_RepBack = new QLineEdit(this);
    CMySjisValidator::Attach(txt_RepBack, 200);
    CMyEnterMovesFocus::Attach({txt_RepBack});
    chk_KanNum = new QCheckBox(ToQString(u8"数字を漢数字変換する（１２３　→　一二三）"), this);
    chk_KanNum->hide();
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setAutoDefault(false);
    cmd_Close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* main = new QVBoxLayout(this);
    main->addWidget(
        new QLabel(ToQString(u8"■「住所」を縦向き印字するとき '－'文字を変換する"), this));
    main->addWidget(cbo_AdChg);
    main->addWidget(new QLabel(
        ToQString(u8"■背景イメージ（プレビュー時の背景。実際には印刷しません。）"), this));
    main->addWidget(txt_RepBack);
    main->addWidget(chk_KanNum);
    main->addLayout(buttons);
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { reject(); });

    int index = 0;
    for (int i = 1; i < 4; ++i)
        if (layout_.HyphenChar == kDashes[i]) index = i;
    cbo_AdChg->setCurrentIndex(index);
    chk_KanNum->setChecked(layout_.KanjiDigits != 0);
    txt_RepBack->setText(ToQString(
        std::string(layout_.BackImage, strnlen(layout_.BackImage, sizeof layout_.BackImage))));
}

void TfrmPreSetDetail::cmd_OkClick() {
    const int index = cbo_AdChg->currentIndex();
    layout_.HyphenChar = index >= 0 && index < 4 ? kDashes[index] : 0;
    layout_.KanjiDigits = chk_KanNum->isChecked() ? 1 : 0;
    std::string back;
    FromQString(txt_RepBack->text(), back);
    std::memset(layout_.BackImage, 0, sizeof layout_.BackImage);
    std::memcpy(layout_.BackImage, back.data(), FitLength(back, 200));
    done(1);
}
