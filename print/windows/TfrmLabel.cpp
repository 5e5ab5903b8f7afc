/*
 * Edits the label-sheet settings as ten texts beside a drawn explanation of the distances. The
 * constructor fills the edits from the layout, a preset can overwrite them, and cmd_OkClick hands
 * them all to CMyLabelSheet::Apply, the one place where the layout is written. In between, the
 * event filter watches the focus: an edit the user typed in is checked and reformatted by Leave
 * when it is left. The edits, their captions and the edited_ flags share one index, the field
 * number of CMyLabelSheet.
 */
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
#include <QVariant>
#include <cstdio>

#include "CMyEnterMovesFocus.h"
#include "CMyLatinInput.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// Indexed by field number, like kInitial and the members table in the constructor. The three must
// keep the same order, or a caption ends up beside another field's value.
const char8_t* const kLabels[CMyLabelSheet::kFieldCount] = {
    u8"用紙幅", u8"用紙高さ", u8"横余白",   u8"上余白", u8"幅",
    u8"高さ",   u8"水平間隔", u8"垂直間隔", u8"列数",   u8"行数"};
// These stand only until the end of the constructor, where the layout's texts replace them.
const char* const kInitial[CMyLabelSheet::kFieldCount] = {"100.0", "25.0", "0.0", "0.0", "50.0",
                                                          "23.0",  "0.0",  "0.0", "2",   "3"};

// A sheet with a few labels, one of them marked, and the eight distances with their names.
// Every name stands in free space beside its arrow, inside the picture; the boxes drawn are
// kept in the properties "textBoxes" and "labelBoxes" so that this stays checkable.
class ExplainPicture : public QWidget {
  public:
    // The size is fixed because the drawing uses absolute pixel positions and does not scale.
    explicit ExplainPicture(QWidget* parent) : QWidget(parent) { setFixedSize(340, 270); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), palette().window());
        const QRect sheet(70, 30, 200, 215);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(sheet);
        // The first label starts at x 94, y 58. With a pitch of 76 + 14 = 90 the second column
        // starts at 184 and ends at 260, inside the sheet's right edge at 269. Rows start at 58,
        // 114 and 170, and the last ends at 214, which leaves a free strip above the sheet's
        // bottom for two of the arrows.
        const int lx = sheet.left() + 24, ly = sheet.top() + 28, lw = 76, lh = 44, gx = 14, gy = 12;
        QVariantList labels, texts;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) {
                const QRect label(lx + c * (lw + gx), ly + r * (lh + gy), lw, lh);
                p.setBrush(r == 0 && c == 0 ? QColor(255, 235, 200) : QColor(235, 240, 255));
                p.drawRoundedRect(label, 4, 4);
                labels.append(label);
            }
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QPen(QColor(200, 0, 0), 1));
        // Records the rectangle the text really covers, as drawText reports it, and not the box it
        // was aligned in.
        auto text = [&](const QRect& box, int align, const char8_t* name) {
            QRect drawn;
            p.drawText(box, align, ToQString(name), &drawn);
            texts.append(drawn);
        };
        // Draws a dimension line with an arrowhead at both ends; it expects x0 left of x1, as the
        // heads point outwards. vLine does the same downwards.
        auto hLine = [&](int x0, int x1, int y) {
            p.drawLine(x0, y, x1, y);
            p.drawLine(x0, y, x0 + 4, y - 3);
            p.drawLine(x0, y, x0 + 4, y + 3);
            p.drawLine(x1, y, x1 - 4, y - 3);
            p.drawLine(x1, y, x1 - 4, y + 3);
        };
        auto vLine = [&](int x, int y0, int y1) {
            p.drawLine(x, y0, x, y1);
            p.drawLine(x, y0, x - 3, y0 + 4);
            p.drawLine(x, y0, x + 3, y0 + 4);
            p.drawLine(x, y1, x - 3, y1 - 4);
            p.drawLine(x, y1, x + 3, y1 - 4);
        };
        // The sheet: width above it, height at its left.
        hLine(sheet.left(), sheet.right(), sheet.top() - 8);
        text(QRect(sheet.left(), sheet.top() - 23, sheet.width(), 13), Qt::AlignCenter, u8"用紙幅");
        vLine(sheet.left() - 8, sheet.top(), sheet.bottom());
        text(QRect(0, sheet.center().y() - 7, sheet.left() - 12, 14),
             Qt::AlignRight | Qt::AlignVCenter, u8"用紙高さ");
        // The margins: the top one above the first label, the left one in the free strip
        // below the last row (the first column's edge runs down to it).
        vLine(lx + lw / 2, sheet.top(), ly);
        text(QRect(lx + lw / 2 + 4, sheet.top() + 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
             u8"上余白");
        // The arrows of the strip lie at y = 58 + 132 + 24 + 16 = 230, between the last row's end
        // at 214 and the sheet's lower edge at 244.
        const int strip = ly + 3 * lh + 2 * gy + 16;
        p.drawLine(lx, ly + 3 * lh + 2 * gy, lx, strip + 4);
        hLine(sheet.left(), lx, strip);
        text(QRect(lx + 4, strip - 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, u8"横余白");
        // The first label's own size, inside it.
        hLine(lx, lx + lw, ly + lh - 8);
        text(QRect(lx + 20, ly + lh - 22, lw - 24, 13), Qt::AlignCenter, u8"幅");
        vLine(lx + 8, ly, ly + lh);
        text(QRect(lx + 12, ly + 3, 40, 13), Qt::AlignLeft | Qt::AlignVCenter, u8"高さ");
        // The gaps: across in the free strip, down at the sheet's right.
        const int gapLeft = lx + lw, gapRight = lx + lw + gx;
        p.drawLine(gapLeft, ly + 3 * lh + 2 * gy, gapLeft, strip + 4);
        p.drawLine(gapRight, ly + 3 * lh + 2 * gy, gapRight, strip + 4);
        hLine(gapLeft, gapRight, strip);
        text(QRect(gapRight + 4, strip - 7, 70, 14), Qt::AlignLeft | Qt::AlignVCenter,
             u8"水平間隔");
        // The arrow stands at x = 269 + 8 = 277, outside the sheet, and spans y 102 to 114. Two
        // guide lines lead to it from the second column's right edge, and 340 - 277 - 4 = 59
        // pixels remain for the name.
        const int gapTop = ly + lh, gapBottom = ly + lh + gy, x = sheet.right() + 8;
        p.drawLine(lx + 2 * lw + gx, gapTop, x + 4, gapTop);
        p.drawLine(lx + 2 * lw + gx, gapBottom, x + 4, gapBottom);
        vLine(x, gapTop, gapBottom);
        text(QRect(x + 4, (gapTop + gapBottom) / 2 - 7, width() - x - 4, 14),
             Qt::AlignLeft | Qt::AlignVCenter, u8"垂直間隔");
        p.setPen(Qt::black);
        text(QRect(sheet.left(), sheet.bottom() + 4, sheet.width(), 14), Qt::AlignCenter,
             u8"列数 × 行数 のラベル");
        // The properties exist only once the widget has been painted, and each paint replaces
        // them.
        setProperty("textBoxes", texts);
        setProperty("labelBoxes", labels);
    }
};

}  // namespace

TfrmLabel::TfrmLabel(PrintLayout& layout, QWidget* owner) : QDialog(owner), layout_(layout) {
    setWindowTitle(ToQString(u8"ラベル設定"));
    // With the close button gone from the title bar, the dialog is left by OK, キャンセル or Esc; the
    // last two both give 0.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowCloseButtonHint);
    chk_Label = new QCheckBox(ToQString(u8"ラベルを使用する。"), this);
    cbo_Preset = new QComboBox(this);
    // Row 0 is a prompt and no preset, so preset i stands in row i + 1.
    cbo_Preset->addItem(ToQString(u8"（ラベル用紙を選ぶ）"));
    int count = 0;
    const CMyLabelSheet::Preset* presets = CMyLabelSheet::Presets(count);
    for (int i = 0; i < count; ++i) cbo_Preset->addItem(ToQString(presets[i].name));
    auto* grid = new QGridLayout;
    // Pointers to the named members let one loop set both them and edits_, so that both lead to
    // the same widgets.
    QLineEdit** members[CMyLabelSheet::kFieldCount] = {&txt_Pw,    &txt_Ph,     &txt_Sx, &txt_Sy,
                                                       &txt_Width, &txt_Height, &txt_Dw, &txt_Dh,
                                                       &txt_Col,   &txt_Row};
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i) {
        auto* e = new QLineEdit(QString::fromLatin1(kInitial[i]), this);
        // One digit for the columns, two for the rows and six characters for a length, enough for
        // 210.00.
        e->setMaxLength(i == CMyLabelSheet::kCol ? 1 : i == CMyLabelSheet::kRow ? 2 : 6);
        CMyLatinInput::Attach(e, Qt::ImhFormattedNumbersOnly);
        e->installEventFilter(this);
        CMyEnterMovesFocus::Attach({e});
        // textEdited reports only the user's typing, not setText. Texts filled in from the layout,
        // a preset or Leave therefore do not count as edited.
        connect(e, &QLineEdit::textEdited, this,
                [this, i] { edited_[static_cast<size_t>(i)] = true; });
        *members[i] = e;
        edits_[static_cast<size_t>(i)] = e;
        // Two fields share a grid row, each taking a caption column and an edit column. Field 5
        // gives row 2, with its caption in column 2 and its edit in column 3.
        const int row = i / 2, column = (i % 2) * 2;
        grid->addWidget(new QLabel(ToQString(kLabels[i]), this), row, column);
        grid->addWidget(e, row, column + 1);
    }
    img_Explain = new ExplainPicture(this);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    // With no default button left, Enter in an edit cannot press OK by way of the dialog.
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

    // Comes after the edits exist and replaces their initial texts.
    const CMyLabelSheet::Texts t = CMyLabelSheet::FromLayout(layout_);
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i)
        edits_[static_cast<size_t>(i)]->setText(ToQString(t.value[static_cast<size_t>(i)]));
    chk_Label->setChecked(t.use);
    // setChecked does not emit clicked, so the enabling has to be brought in line by hand.
    chk_LabelClick();
}

void TfrmLabel::chk_LabelClick() {
    for (QLineEdit* e : edits_) e->setEnabled(chk_Label->isChecked());
    cbo_Preset->setEnabled(chk_Label->isChecked());
}

void TfrmLabel::cbo_PresetChange(int index) {
    int count = 0;
    const CMyLabelSheet::Preset* presets = CMyLabelSheet::Presets(count);
    // The prompt in row 0 changes nothing. A real choice only fills the edits; the layout waits
    // for OK.
    if (index < 1 || index > count) return;
    const CMyLabelSheet::Texts t = CMyLabelSheet::FromPreset(presets[index - 1]);
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i)
        edits_[static_cast<size_t>(i)]->setText(ToQString(t.value[static_cast<size_t>(i)]));
}

// Collects the edits as they stand, unchecked; Apply does the judging.
CMyLabelSheet::Texts TfrmLabel::Texts() const {
    CMyLabelSheet::Texts t;
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i)
        FromQString(edits_[static_cast<size_t>(i)]->text(), t.value[static_cast<size_t>(i)]);
    t.use = chk_Label->isChecked();
    return t;
}

// Checks one field as the focus leaves it and, if it is good, writes it back in its standard form.
// A bad text gets a warning but stays in the edit, and the focus is not held back.
void TfrmLabel::Leave(int field) {
    if (!edited_[static_cast<size_t>(field)]) return;
    // Cleared before any warning opens, so losing the focus again without new typing does not
    // repeat the check.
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
        // A length is held in hundredths, so 2550 is shown as 25.50 and 5 as 0.05.
        std::snprintf(shown, sizeof shown, "%4.2f", value / 100.0);
    }
    edits_[static_cast<size_t>(field)]->setText(QString::fromLatin1(shown));
}

bool TfrmLabel::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < CMyLabelSheet::kFieldCount; ++i) {
        if (watched != edits_[static_cast<size_t>(i)]) continue;
        // Only typing done since the edit last gained the focus counts for Leave.
        if (event->type() == QEvent::FocusIn) edited_[static_cast<size_t>(i)] = false;
        if (event->type() == QEvent::FocusOut) Leave(i);
    }
    // The event is only observed; passing it on lets the edit handle its own focus change.
    return QDialog::eventFilter(watched, event);
}

void TfrmLabel::cmd_OkClick() {
    // Everything is checked again here, because Leave lets bad texts stand.
    const CMyLabelSheet::Check c = CMyLabelSheet::Apply(Texts(), layout_);
    if (!c.ok) {
        if (c.beep) Messages().Beep();
        ShowWarning(c.message);
        // A negative focus means there is no particular field to send the user to.
        if (c.focus >= 0) edits_[static_cast<size_t>(c.focus)]->setFocus();
        return;
    }
    done(1);
}
