/*
 * Fills the controls from a borrowed layout, redraws a sample column whenever a choice changes,
 * and writes the controls back on OK. The sample works on a copy, so here the borrowed layout
 * changes only in cmd_OkClick and a cancel leaves it as it was. Choices travel as combo box
 * indexes, so the order of the entries and the order of the stored values must stay in step.
 */
#include "TfrmPreSetDetail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "CMyEnterMovesFocus.h"
#include "CMyImageDC.h"
#include "CMyObjFont.h"
#include "CMySjisValidator.h"
#include "CPrn.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

namespace {
// Indexed by the position in cbo_AdChg: 0 means no replacement, the others are the Shift_JIS codes
// named in the captions. A further dash needs an entry in both lists and the bounds of 4 below
// raised.
const uint16_t kDashes[4] = {0, 0x815B, 0x815C, 0x815D};
}  // namespace

TfrmPreSetDetail::TfrmPreSetDetail(PrintLayout& layout, QWidget* owner)
    : QDialog(owner), layout_(layout) {
    setWindowTitle(ToQString(u8"印字設定詳細"));
    cbo_AdChg = new QComboBox(this);
    for (const char8_t* t : {u8"未変換", u8"ー(0x815B)", u8"―(0x815C)", u8"‐(0x815D)"})
        cbo_AdChg->addItem(ToQString(t));
    txt_RepBack = new QLineEdit(this);
    // The limit of 200 is the same one cmd_OkClick uses when it copies the text into the layout;
    // change both together.
    CMySjisValidator::Attach(txt_RepBack, 200);
    CMyEnterMovesFocus::Attach({txt_RepBack});
    chk_KanNum = new QCheckBox(ToQString(u8"数字を漢数字変換する（１２３　→　一二三）"), this);
    chk_KanNum->hide();
    cbo_KanNum = new QComboBox(this);
    for (const char8_t* t : {u8"そのまま", u8"漢数字（一〇）", u8"漢数字（十）"})
        cbo_KanNum->addItem(ToQString(t));
    chk_TateChuYoko = new QCheckBox(ToQString(u8"縦向きの２桁の数字を横に並べる（縦中横）"), this);
    lbl_Sample = new QLabel(this);
    lbl_Sample->setAlignment(Qt::AlignCenter);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    // With autoDefault off, Enter in a field does not press one of the buttons and close the
    // dialog.
    cmd_Ok->setAutoDefault(false);
    cmd_Close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    // The address choices on the left, the sample column they give on the right.
    auto* options = new QVBoxLayout;
    options->addWidget(
        new QLabel(ToQString(u8"■「住所」を縦向き印字するとき '－'文字を変換する"), this));
    options->addWidget(cbo_AdChg);
    options->addWidget(new QLabel(ToQString(u8"■住所の数字"), this));
    options->addWidget(cbo_KanNum);
    options->addWidget(chk_TateChuYoko);
    options->addStretch();
    auto* address = new QHBoxLayout;
    address->addLayout(options, 1);
    address->addWidget(lbl_Sample);
    auto* main = new QVBoxLayout(this);
    main->addLayout(address);
    main->addWidget(new QLabel(
        ToQString(u8"■背景イメージ（プレビュー時の背景。実際には印刷しません。）"), this));
    main->addWidget(txt_RepBack);
    main->addWidget(chk_KanNum);
    main->addLayout(buttons);
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { reject(); });

    // Looks the stored code up in the table: 0x815C gives index 2. A code that is not in it leaves
    // index 0, the unconverted entry.
    int index = 0;
    for (int i = 1; i < 4; ++i)
        if (layout_.HyphenChar == kDashes[i]) index = i;
    cbo_AdChg->setCurrentIndex(index);
    chk_KanNum->setChecked(layout_.KanjiDigits != 0);
    // A value of no choice (a file of another program) shows as the digit-by-digit one it
    // prints as.
    cbo_KanNum->setCurrentIndex(layout_.KanjiDigits == 0 ? 0 : layout_.KanjiDigits == 2 ? 2 : 1);
    // The Reserved field carries the two-digits-across switch; only the value 1 ticks the box.
    chk_TateChuYoko->setChecked(layout_.Reserved == 1);
    // Connected after the stored values are set, so filling the controls does not redraw the
    // sample each time; the single ShowSample call below draws it.
    for (QComboBox* c : {cbo_AdChg, cbo_KanNum})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ShowSample(); });
    connect(chk_TateChuYoko, &QCheckBox::toggled, this, [this] { ShowSample(); });
    ShowSample();
    // strnlen stops at the end of the array, so a path that fills it without a closing zero byte
    // is still read within bounds.
    txt_RepBack->setText(ToQString(
        std::string(layout_.BackImage, strnlen(layout_.BackImage, sizeof layout_.BackImage))));
}

void TfrmPreSetDetail::cmd_OkClick() {
    const int index = cbo_AdChg->currentIndex();
    // An index outside the table, such as the -1 of a combo box without a selection, stores 0,
    // which means no replacement.
    layout_.HyphenChar = index >= 0 && index < 4 ? kDashes[index] : 0;
    const int digits = cbo_KanNum->currentIndex();
    layout_.KanjiDigits = static_cast<uint8_t>(digits >= 0 && digits <= 2 ? digits : 0);
    layout_.Reserved = chk_TateChuYoko->isChecked() ? 1 : 0;
    std::string back;
    FromQString(txt_RepBack->text(), back);
    // The whole array is cleared first, so a shorter path leaves no tail of the former one behind
    // it.
    std::memset(layout_.BackImage, 0, sizeof layout_.BackImage);
    std::memcpy(layout_.BackImage, back.data(), FitLength(back, 200));
    done(1);
}

void TfrmPreSetDetail::ShowSample() {
    // The choices on a copy of the layout, drawn as the renderer draws address 1.
    PrintLayout sample = layout_;
    const int dash = cbo_AdChg->currentIndex();
    sample.HyphenChar = dash >= 0 && dash < 4 ? kDashes[dash] : 0;
    sample.KanjiDigits = static_cast<uint8_t>(std::max(0, cbo_KanNum->currentIndex()));
    sample.Reserved = chk_TateChuYoko->isChecked() ? 1 : 0;
    CPrn prn(&sample);
    prn.Notice = ShowRequest;
    std::string text = Sjis(u8"千代田区霞が関１－３－２　ABCビル10F 503号");
    // The dash and digit choices change the text itself, so they run before SetText; the two-digit
    // choice goes to the item through TwoDigitsAcross.
    prn.ReplaceHyphens(text);
    prn.KanjiDigits(text);
    CMyObjFont item;
    item.SetFaceName(Sjis(u8"@ＭＳ ゴシック"));
    item.Vertical = 1;
    item.FontSize = 400;
    item.SetPosition(800, 150);
    item.SetWidth(350);
    item.SetHeight(11000);
    item.DrawInFrame = 1;
    item.TwoDigitsAcross = sample.Reserved;
    item.SetText(text);
    // At a pixel ratio of 1 the 1000 by 11300 units become 25 by 282 pixels (282.5 cut off), at a
    // ratio of 2 they become 50 by 565. The 10 by 113 given to the canvas is the same area divided
    // by 100, so the three must change together.
    const double scale = 0.025 * devicePixelRatioF();
    item.ScaleX = item.ScaleY = scale;
    const int width = TruncToInt(1000 * scale), height = TruncToInt(11300 * scale);
    CMyImageDC dc(width, height, 10, 113);
    item.Draw(dc, 0, 0, false);
    QPixmap picture = QPixmap::fromImage(dc.Finish());
    // With the ratio set, the label shows the picture at its logical size: 50 pixels at a ratio of
    // 2 take up a width of 25.
    picture.setDevicePixelRatio(devicePixelRatioF());
    lbl_Sample->setPixmap(picture);
}
