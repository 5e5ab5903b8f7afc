/*
 * Asks for the label at which printing begins on the first sheet, by row and column or by a click
 * on a picture of the sheet. The two spin boxes hold the only copy of the choice: the picture
 * reads it through Start() when painting and writes it through SetStart() when clicked. Rows and
 * columns count from 1 outside and from 0 in the picture's loops.
 */
#include "TfrmLabelStart.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "QtText.h"

namespace {

// The sheet as a grid of labels: those before the start are grey (used), the start is marked.
class SheetPicture : public QWidget {
  public:
    explicit SheetPicture(TfrmLabelStart* owner) : QWidget(owner), owner_(owner) {
        setFixedSize(160, 220);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    // Shares out the widget less a 10-pixel border, and shrinks each cell by a pixel on every
    // side. With two columns a share is (160 - 20) / 2 = 70 wide, so the second cell starts at 10
    // + 70 + 1 = 81 and is 68 wide.
    QRectF Cell(int r, int c) const {
        const double w = (width() - 20.0) / owner_->Columns();
        const double h = (height() - 20.0) / owner_->Rows();
        return QRectF(10 + c * w + 1, 10 + r * h + 1, w - 2, h - 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const LabelStart s = owner_->Start();
        const int start = CMyLabelStart::Slot(s, owner_->Columns());
        for (int r = 0; r < owner_->Rows(); ++r) {
            for (int c = 0; c < owner_->Columns(); ++c) {
                // Labels are numbered row by row from 0: in three columns, the last label of the
                // second row is 1 * 3 + 2 = 5.
                const int slot = r * owner_->Columns() + c;
                p.setBrush(slot < start    ? QColor(200, 200, 200)
                           : slot == start ? QColor(255, 200, 120)
                                           : QColor(235, 240, 255));
                p.drawRect(Cell(r, c));
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        for (int r = 0; r < owner_->Rows(); ++r)
            for (int c = 0; c < owner_->Columns(); ++c)
                if (Cell(r, c).contains(e->position())) owner_->SetStart({r + 1, c + 1});
    }

  private:
    TfrmLabelStart* owner_;
};

}  // namespace

TfrmLabelStart::TfrmLabelStart(int rows, int columns, LabelStart start, QWidget* owner)
    : QDialog(owner), rows_(std::max(rows, 1)), columns_(std::max(columns, 1)) {
    setWindowTitle(ToQString(u8"開始位置"));
    txt_Row = new QSpinBox(this);
    txt_Col = new QSpinBox(this);
    txt_Row->setRange(1, rows_);
    txt_Col->setRange(1, columns_);
    img_Sheet = new SheetPicture(this);
    cmd_Ok = new QPushButton(QStringLiteral("OK"), this);
    cmd_Close = new QPushButton(ToQString(u8"キャンセル(&C)"), this);
    cmd_Ok->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(new QLabel(ToQString(u8"最初のシートで印刷を始めるラベル"), this));
    form->addRow(ToQString(u8"行"), txt_Row);
    form->addRow(ToQString(u8"列"), txt_Col);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addWidget(img_Sheet);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_Ok);
    buttons->addWidget(cmd_Close);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);
    connect(cmd_Ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cmd_Close, &QPushButton::clicked, this, [this] { done(0); });
    for (QSpinBox* b : {txt_Row, txt_Col})
        connect(b, &QSpinBox::valueChanged, img_Sheet, [this] { img_Sheet->update(); });
    // Comes last, because it needs the ranges, both spin boxes and the picture.
    SetStart(start);
}

LabelStart TfrmLabelStart::Start() const {
    return {txt_Row->value(), txt_Col->value()};
}

void TfrmLabelStart::SetStart(LabelStart start) {
    // A start beyond the sheet moves to the nearest label: row 5 of 3 becomes row 3.
    txt_Row->setValue(std::clamp(start.row, 1, rows_));
    txt_Col->setValue(std::clamp(start.column, 1, columns_));
    img_Sheet->update();
}
