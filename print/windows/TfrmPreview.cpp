/*
 * Shows the pages of a print job on screen one at a time, with zoom, paging and printing from the
 * menus. ShowPage renders the current page into an off-screen image, updates the page counter and
 * the scroll bars and requests a repaint; PaintPage then copies that image at the scroll position.
 * Scrolling therefore costs no rendering, while a change of page, zoom or pixel ratio does. The
 * renderer belongs to the borrowed printing context, which must outlive the window.
 */
#include "TfrmPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CMyDC.h"
#include "CMyGlobal.h"
#include "CMyNewYearRun.h"
#include "CMyPrintContext.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

// The page area: paints the page image at the scroll position and offers the zoom pop-up.
class CMyPreviewArea : public QWidget {
  public:
    CMyPreviewArea(TfrmPreview* form, QWidget* parent) : QWidget(parent), form_(form) {
        // Tells Qt not to erase the area before painting, so PaintPage has to cover every pixel
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

  protected:
    void paintEvent(QPaintEvent*) override { form_->PaintPage(this); }
    // The ranges of the bars depend on the size of this area, so they are worked out again when it
    // changes.
    void resizeEvent(QResizeEvent*) override { form_->SetScrollBars(); }
    // The wheel scrolls the page (with Shift, across), as the bars would.
    void wheelEvent(QWheelEvent* event) override {
        QScrollBar* bar =
            event->modifiers() & Qt::ShiftModifier ? form_->scr_Bottom : form_->scr_Right;
        // SetScrollBars disables a bar when the page fits in its direction; the wheel then does
        // nothing.
        if (bar->isEnabled()) QCoreApplication::sendEvent(bar, event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        form_->PopupMenu1->popup(event->globalPos());
    }

  private:
    TfrmPreview* form_;
};

TfrmPreview::TfrmPreview(CMyPrintContext& printing, const std::string& name, QWidget* parent)
    : QDialog(parent), printing_(printing), prn_(printing.Renderer()) {
    setWindowTitle(ToQString(u8"プレビュー(") + ToQString(name) + QLatin1Char(')'));
    setMinimumSize(500, 400);
    // The window colour is the button shadow, so the white page stands out.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    setAutoFillBackground(true);

    MainMenu1 = new QMenuBar(this);
    QMenu* file = MainMenu1->addMenu(ToQString(u8"ファイル(&F)"));
    mnuFilePrint = file->addAction(ToQString(u8"印刷(&P)..."));
    N1 = file->addAction(ToQString(u8"表示しているページの印刷(&V)..."));
    file->addSeparator();
    mnuFileClose = file->addAction(ToQString(u8"閉じる(&C)"));
    mnuPrev = MainMenu1->addAction(ToQString(u8"前の宛名(&P)"));
    mnuNext = MainMenu1->addAction(ToQString(u8"次の宛名(&N)"));

    PopupMenu1 = new QMenu(this);
    auto* sizes = new QActionGroup(this);
    // The tag is the zoom in percent. It makes the caption, is kept as the action's data for the
    // check marks and is handed to mnusSizeClick.
    const struct {
        QAction** item;
        int tag;
    } zooms[] = {{&mnusSize100, 100}, {&mnusSize75, 75},   {&mnusSize50, 50},
                 {&mnusSize25, 25},   {&mnusSize150, 150}, {&mnusSize200, 200}};
    for (const auto& z : zooms) {
        QAction* a = PopupMenu1->addAction(QString::number(z.tag) + QLatin1Char('%'));
        a->setCheckable(true);
        a->setData(z.tag);
        sizes->addAction(a);
        *z.item = a;
        // Copied for the lambda, because z and the table are gone by the time the action is
        // triggered.
        const int tag = z.tag;
        connect(a, &QAction::triggered, this, [this, tag] { mnusSizeClick(tag); });
    }
    mnusSize100->setChecked(true);

    img_Page = new CMyPreviewArea(this, this);
    scr_Right = new QScrollBar(Qt::Vertical, this);
    scr_Bottom = new QScrollBar(Qt::Horizontal, this);
    pan_Yohaku = new QWidget(this);
    // Fills the corner where the two bars meet, fixed to their thickness so that the grid gives
    // the spare room to the page.
    pan_Yohaku->setFixedSize(scr_Right->sizeHint().width(), scr_Bottom->sizeHint().height());
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->addWidget(img_Page, 0, 0);
    grid->addWidget(scr_Right, 0, 1);
    grid->addWidget(scr_Bottom, 1, 0);
    grid->addWidget(pan_Yohaku, 1, 1);
    auto* status = new QHBoxLayout;
    status->setContentsMargins(2, 1, 2, 1);
    const int widths[3] = {85, 120, 50};
    for (int i = 0; i < 3; ++i) {
        StatusBar1[i] = new QLabel(this);
        StatusBar1[i]->setFixedWidth(widths[i]);
        StatusBar1[i]->setFrameShape(QFrame::Panel);
        StatusBar1[i]->setFrameShadow(QFrame::Sunken);
        StatusBar1[i]->setAutoFillBackground(true);
        // Children inherit the dark window colour set above; the application's own palette keeps
        // the status fields readable.
        StatusBar1[i]->setPalette(QApplication::palette());
        status->addWidget(StatusBar1[i]);
    }
    status->addStretch();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->setMenuBar(MainMenu1);
    main->addLayout(grid, 1);
    main->addLayout(status);

    connect(mnuFilePrint, &QAction::triggered, this, [this] { mnuFilePrintClick(); });
    connect(N1, &QAction::triggered, this, [this] { N1Click(); });
    connect(mnuFileClose, &QAction::triggered, this, [this] { mnuFileCloseClick(); });
    connect(mnuPrev, &QAction::triggered, this, [this] { mnuPrevClick(); });
    connect(mnuNext, &QAction::triggered, this, [this] { mnuNextClick(); });
    connect(scr_Right, &QScrollBar::valueChanged, img_Page, [this] { img_Page->update(); });
    connect(scr_Bottom, &QScrollBar::valueChanged, img_Page, [this] { img_Page->update(); });

    // The page size at 100 %. Zoom and pixel ratio are applied later, so these two values stay
    // unscaled.
    width_ = prn_.PageWidth();
    height_ = prn_.PageHeight();
    // Room for the page at 100 %, within what a screen offers; rectangle 2 overrides it.
    resize(std::clamp(width_ + 40, 500, 1000), std::clamp(height_ + 80, 400, 900));
    printing_.Global().PlaceForm(2, this);
    const int count = prn_.Records.Count();
    char text[64];
    std::snprintf(text, sizeof text, "%s%d", Sjis(u8"表示数：").c_str(), count);
    StatusBar1[0]->setText(ToQString(text));
    // These steps come last: ShowPage needs the page size, the page count, the status fields, the
    // bars and the area to be in place.
    pages_ = prn_.SheetCount();
    ShowPage();
}

TfrmPreview::~TfrmPreview() = default;

int TfrmPreview::RecordsPerPage() const {
    return prn_.Layout().RecordsPerPage();
}

// page_ counts from 0; the status line and the printing of the shown page count from 1.
int TfrmPreview::CurrentPage() const {
    return page_ + 1;
}

void TfrmPreview::ShowPage() {
    RenderImage();
    char text[64];
    std::snprintf(text, sizeof text, "Page%s%3d / %3d", Sjis(u8"：").c_str(), CurrentPage(),
                  pages_);
    StatusBar1[1]->setText(ToQString(text));
    SetScrollBars();
    img_Page->update();
}

// Draws at the zoom times the screen's pixel ratio, so that one image pixel is one screen pixel: a
// page 400 wide at 150 % on a screen of ratio 2 gives 400 × 3 = 1200 pixels.
void TfrmPreview::RenderImage() {
    pixelRatio_ = img_Page->devicePixelRatioF();
    const double factor = zoom_ * pixelRatio_;
    // A page as large as a damaged layout may claim is cut to what an image can hold.
    constexpr double kMaxSide = 16384;
    // Rounding up keeps a partly covered last pixel, and the lower bound of 1 avoids an empty
    // image, which a painter cannot draw on.
    const int w = static_cast<int>(std::clamp(std::ceil(width_ * factor), 1.0, kMaxSide));
    const int h = static_cast<int>(std::clamp(std::ceil(height_ * factor), 1.0, kMaxSide));
    image_ = QImage(w, h, QImage::Format_RGB32);
    image_.fill(QColor(0x80, 0x80, 0x80));
    {
        // The inner block ends the painter before the image is changed further below.
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const PrintLayout& l = prn_.Layout();
        // With a label layout the page is the whole label sheet, so the sheet's size counts
        // instead of the paper's. The stored lengths are divided by 100: 21000 becomes 210.
        const bool labels = l.LabelSheet == 1;
        CMyDC dc(&painter, w, h, (labels ? l.SheetWidth : l.PaperWidth) / 100,
                 (labels ? l.SheetHeight : l.PaperHeight) / 100);
        prn_.DrawPreview(page_, this, dc, factor);
    }
    // Set only after drawing. With the ratio already in place the painter would scale its
    // coordinates by it, on top of the factor that contains it.
    image_.setDevicePixelRatio(pixelRatio_);
}

void TfrmPreview::PaintPage(QWidget* area) {
    // On a screen of another pixel ratio the page is drawn again for its pixels.
    if (area->devicePixelRatioF() != pixelRatio_) RenderImage();
    QPainter painter(area);
    // A page smaller than the area leaves part of it uncovered, and nothing else clears that part.
    painter.fillRect(area->rect(), palette().color(QPalette::Window));
    // The image holds the screen's own pixels: drawn 1:1, never stretched.
    painter.drawImage(QPointF(-scr_Bottom->value(), -scr_Right->value()), image_);
}

// Works in logical pixels, without the pixel ratio: a page 600 high at 150 % needs 900, and in an
// area 500 high the bar runs from 0 to 400.
void TfrmPreview::SetScrollBars() {
    const struct {
        QScrollBar* bar;
        double extent;
        int length;
    } bars[] = {{scr_Right, height_ * zoom_, img_Page->height()},
                {scr_Bottom, width_ * zoom_, img_Page->width()}};
    for (const auto& b : bars) {
        const int v = static_cast<int>(std::ceil(b.extent));
        // One pixel of excess is tolerated, so rounding up alone does not bring a bar to life: in
        // an area of 500, an extent of 501 leaves it disabled and 502 gives the range 0 to 2.
        if (v > b.length + 1) {
            b.bar->setPageStep(b.length);
            b.bar->setSingleStep(16);
            b.bar->setRange(0, v - b.length);  // keeps the position inside
            b.bar->setEnabled(true);
        } else {
            // The empty range also puts the position back to 0, so a page that fits is shown from
            // its top left corner.
            b.bar->setRange(0, 0);
            b.bar->setEnabled(false);
        }
    }
}

// Repaints from the image as it stands; the page is not rendered again.
void TfrmPreview::Invalidate() {
    img_Page->update();
}

// The tag is a percentage, so 150 gives a zoom of 1.5. The view returns to the top left corner,
// and ShowPage then renders at the new size and adjusts the bars.
void TfrmPreview::mnusSizeClick(int tag) {
    zoom_ = tag / 100.0;
    scr_Right->setValue(0);
    scr_Bottom->setValue(0);
    // The marks are set from the tag, so they also agree when the call does not come from the
    // menu.
    for (QAction* a : PopupMenu1->actions()) a->setChecked(a->data().toInt() == tag);
    ShowPage();
}

void TfrmPreview::mnuPrevClick() {
    StepPage(-1);
}

void TfrmPreview::mnuNextClick() {
    StepPage(1);
}

void TfrmPreview::StepPage(int step) {
    const int page = page_ + step;
    // Valid pages run from 0 to pages_ - 1: with three pages, a step on from page 2 is refused.
    // page_ is assigned only after this check, so a refused step keeps the current page and its
    // image.
    if (page < 0 || page >= pages_) {
        // Postcards and envelopes beep at either end; label sheets stop without a sound.
        if (RecordsPerPage() == 1) Messages().Beep();
        return;
    }
    page_ = page;
    ShowPage();
}

void TfrmPreview::mnuFilePrintClick() {
    // The -1 goes where N1Click passes the number of the shown page. Only a result of 1 is
    // recorded; the page is rendered again whatever the result.
    if (printing_.Run().PrintFromPreview(this, -1) == 1) RecordRun();
    ShowPage();
}

void TfrmPreview::N1Click() {
    if (printing_.Run().PrintFromPreview(this, CurrentPage()) == 1) RecordRun();
    ShowPage();
}

void TfrmPreview::RecordRun() {
    // A copy, so the name stays the same for both uses even if the renderer's LayoutName changes
    // during the call.
    const std::string name = prn_.LayoutName;
    ShowRequest(WarningRequest(
        CMyNewYearRun::RecordAfterRun(prn_, name, LayoutKind(name), AskThroughMessages)));
}

void TfrmPreview::mnuFileCloseClick() {
    done(QDialog::Accepted);
}

void TfrmPreview::done(int result) {
    // QDialog's accept and reject both end in done, so the rectangle is kept however the dialog is
    // closed. It goes under number 2, the one the constructor asks for. The image is released here
    // because it can be large: at the limit, 16384 × 16384 × 4 bytes, or 1 GiB.
    const QRect r = geometry();
    printing_.Global().SetFormRect(2, r.left(), r.top(), r.width(), r.height());
    image_ = QImage();
    QDialog::done(result);
}

void TfrmPreview::SetFormBounds(int left, int top, int width, int height) {
    // The minimums are those of the constructor: a rectangle of 300 by 200 opens as 500 by 400.
    setGeometry(left, top, std::max(width, 500), std::max(height, 400));
}

void TfrmPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SetScrollBars();
}
