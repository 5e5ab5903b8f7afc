#include "TfrmLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "CMyEnterMovesFocus.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

const char8_t* const kLabels[CMyLabelSheet::kFieldCount] = {
    u8"用紙幅", u8"用紙高さ", u8"横余白",   u8"上余白", u8"幅",
    u8"高さ",   u8"水平間隔", u8"垂直間隔", u8"列数",   u8"行数"};
const char* const kInitial[CMyLabelSheet::kFieldCount] = {"100.0", "25.0", "0.0", "0.0", "50.0",
                                                          "23.0",  "0.0",  "0.0", "2",   "3"};

// A sheet with a few labels, one of them marked, and the eight distances with their names.
class ExplainPicture : public QWidget {
  public:
    explicit ExplainPicture(QWidget* parent) : QWidget(parent) { setFixedSize(300, 250); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), palette().window());
        const QRect sheet(40, 30, 200, 200);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(sheet);
        const int lx = sheet.left() + 24, ly = sheet.top() + 28, lw = 76, lh = 44, gx = 14, gy = 12;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) {
                p.setBrush(r == 0 && c == 0 ? QColor(255, 235, 200) : QColor(235, 240, 255));
                p.drawRoundedRect(QRect(lx + c * (lw + gx), ly + r * (lh + gy), lw, lh), 4, 4);
            }
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        auto hArrow = [&](int x0, int x1, int y, const char8_t* text) {
            p.drawLine(x0, y, x1, y);
            p.drawLine(x0, y, x0 + 4, y - 3);
            p.drawLine(x0, y, x0 + 4, y + 3);
            p.drawLine(x1, y, x1 - 4, y - 3);
            p.drawLine(x1, y, x1 - 4, y + 3);
            p.drawText(QRect(x0 - 30, y - 15, x1 - x0 + 60, 13), Qt::AlignCenter, ToQString(text));
        };
        auto vArrow = [&](int x, int y0, int y1, const char8_t* text, bool left) {
            p.drawLine(x, y0, x, y1);
            p.drawLine(x, y0, x - 3, y0 + 4);
            p.drawLine(x, y0, x + 3, y0 + 4);
            p.drawLine(x, y1, x - 3, y1 - 4);
            p.drawLine(x, y1, x + 3, y1 - 4);
            const QRect box = left ? QRect(x - 62, (y0 + y1) / 2 - 7, 58, 14)
                                   : QRect(x + 4, (y0 + y1) / 2 - 7, 58, 14);
            p.drawText(box, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                       ToQString(text));
        };
        hArrow(sheet.left(), sheet.right(), sheet.top() - 8, u8"用紙幅");
        vArrow(sheet.left() - 8, sheet.top(), sheet.bottom(), u8"用紙高さ", true);
        hArrow(sheet.left(), lx, ly + lh + 6, u8"横余白");
        vArrow(lx + lw / 2, sheet.top(), ly, u8"上余白", false);
        hArrow(lx, lx + lw, ly + lh / 2, u8"幅");
        vArrow(lx + 10, ly, ly + lh, u8"高さ", false);
        hArrow(lx + lw, lx + lw + gx, ly + lh + gy + lh / 2, u8"水平間隔");
        vArrow(lx + lw + gx + lw / 2, ly + lh, ly + lh + gy, u8"垂直間隔", false);
        p.setPen(Qt::black);
        p.drawText(QRect(sheet.left(), sheet.bottom() + 4, sheet.width(), 14), Qt::AlignCenter,
                   ToQString(u8"列数 × 行数 のラベル"));
    }
};

}  // namespace

TfrmLabel::TfrmLabel(PrintLayout& layout, QWidget* owner) : QDialog(owner), layout_(layout) {
    setWindowTitle(ToQString(u8"ラベル設定"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    chk_Label = new QCheckBox(ToQString(u8"ラベルを使用する。"), this);
    cbo_Preset = new QComboBox(this);
    cbo_Preset->addItem(ToQString(u8"（ラベル用紙を選ぶ）"));
    int count = 0;
    const CMyLabelSheet::Preset* presets = CMyLabelSheet::Presets(count);
    for (int i = 0; i < count; ++i) cbo_Preset->addItem(ToQString(presets[i].name));
    auto* grid = new QGridLayout;
    QLineEdit** members[CMyLabelSheet::kFieldCount] = {&txt_Pw,    &txt_Ph,     &txt_Sx, &txt_Sy,
                                                       &txt_Width, &txt_Height, &txt_Dw, &txt_Dh,
                                                       &txt_Col,   &txt_Row};
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i) {
        auto* e = new QLineEdit(QString::fromLatin1(kInitial[i]), this);
        e->setMaxLength(i == CMyLabelSheet::kCol ? 1 : i == CMyLabelSheet::kRow ? 2 : 6);
        e->setAttribute(Qt::WA_InputMethodEnabled, false);
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        e->installEventFilter(this);
        CMyEnterMovesFocus::Attach({e});
        connect(e, &QLineEdit::textEdited, this,
                [this, i] { edited_[static_cast<size_t>(i)] = true; });
        *members[i] = e;
        edits_[static_cast<size_t>(i)] = e;
        const int row = i / 2, column = (i % 2) * 2;
        grid->addWidget(new QLabel(ToQString(kLabels[i]), this), row, column);
        grid->addWidget(e, row, column + 1);
    }
    img_Explain = new ExplainPicture(this);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setAutoDefault(false);
    cmd_Close->setAutoDefault(false);
    auto* left = new QVBoxLayout;
    left->addWidget(chk_Label);
    left->addWidget(cbo_Preset);
    left->addLayout(grid);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(img_Explain);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    connect(chk_Label, &QCheckBox::clicked, this, [this] { chk_LabelClick(); });
    connect(cbo_Preset, &QComboBox::activated, this, [this](int i) { cbo_PresetChange(i); });
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { cmd_OkClick(); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { done(0); });

    const CMyLabelSheet::Texts t = CMyLabelSheet::FromLayout(layout_);
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i)
        edits_[static_cast<size_t>(i)]->setText(ToQString(t.value[static_cast<size_t>(i)]));
    chk_Label->setChecked(t.use);
    chk_LabelClick();
}

void TfrmLabel::chk_LabelClick() {
    for (QLineEdit* e : edits_) e->setEnabled(chk_Label->isChecked());
    cbo_Preset->setEnabled(chk_Label->isChecked());
}

void TfrmLabel::cbo_PresetChange(int index) {
    int count = 0;
    const CMyLabelSheet::Preset* presets = CMyLabelSheet::Presets(count);
    if (index < 1 || index > count) return;
    const CMyLabelSheet::Texts t = CMyLabelSheet::FromPreset(presets[index - 1]);
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i)
        edits_[static_cast<size_t>(i)]->setText(ToQString(t.value[static_cast<size_t>(i)]));
}

CMyLabelSheet::Texts TfrmLabel::Texts() const {
    CMyLabelSheet::Texts t;
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i)
        FromQString(edits_[static_cast<size_t>(i)]->text(), t.value[static_cast<size_t>(i)]);
    t.use = chk_Label->isChecked();
    return t;
}

void TfrmLabel::Leave(int field) {
    if (!edited_[static_cast<size_t>(field)]) return;
    edited_[static_cast<size_t>(field)] = false;
    std::string text;
    FromQString(edits_[static_cast<size_t>(field)]->text(), text);
    int value = 0;
    const bool count = field == CMyLabelSheet::kCol || field == CMyLabelSheet::kRow;
    const CMyLabelSheet::Check c =
        count ? CMyLabelSheet::ParseCount(text, value) : CMyLabelSheet::ParseLength(text, value);
    if (!c.ok) {
        if (c.beep) Messages().Beep();
        ShowWarning(c.message);
        return;
    }
    if (count && value >= 100) {
        ShowWarning(Sjis(u8"値がオーバーしました。"));
        return;
    }
    char shown[32];
    if (count) {
        std::snprintf(shown, sizeof shown, "%d", value);
    } else {
        std::snprintf(shown, sizeof shown, "%4.2f", value / 100.0);
    }
    edits_[static_cast<size_t>(field)]->setText(QString::fromLatin1(shown));
}

bool TfrmLabel::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i) {
        if (watched != edits_[static_cast<size_t>(i)]) continue;
        if (event->type() == QEvent::FocusIn) edited_[static_cast<size_t>(i)] = false;
        if (event->type() == QEvent::FocusOut) Leave(i);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLabel::cmd_OkClick() {
    const CMyLabelSheet::Check c = CMyLabelSheet::Apply(Texts(), layout_);
    if (!c.ok) {
        if (c.beep) Messages().Beep();
        ShowWarning(c.message);
        if (c.focus >= 0) edits_[static_cast<size_t>(c.focus)]->setFocus();
        return;
    }
    done(1);
}
