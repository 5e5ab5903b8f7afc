// The drawing side of CMyObjFont: the item's box on the device and its text in it.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "CMyDC.h"
#include "CMyFontFace.h"
#include "CMyObjFont.h"
#include "CMyTextLayout.h"

namespace {

QColor FromColorRef(int32_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF));
}

}  // namespace

void CMyObjFont::Draw(CMyDC& dc, int offsetX, int offsetY, bool printing,
                      CMyGlyphBatch* batch) const {
    QPainter* painter = dc.Painter();
    if (painter == nullptr) return;
    // Only the device's pixels come from the scales: the text itself is laid out in 1/100 mm,
    // and nothing is rounded to a pixel before it reaches the painter.
    const double px = printing ? dc.PhysicalOffsetX() : 0;
    const double py = printing ? dc.PhysicalOffsetY() : 0;
    const double left = (static_cast<double>(offsetX) + Left) * ScaleX - px;
    const double top = (static_cast<double>(offsetY) + Top) * ScaleY - py;
    const double bottom = (static_cast<double>(offsetY) + Top + Height) * ScaleY - py;
    const double right = Vertical == 1
                             ? (static_cast<double>(offsetX) + Left - 2.0 * Width) * ScaleX - px
                             : (static_cast<double>(offsetX) + Left + Width) * ScaleX - px;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom) || !(ScaleX > 0) || !(ScaleY > 0))
        return;

    const QPen pen = painter->pen();
    painter->setPen(FromColorRef(TextColor));
    const std::shared_ptr<const CMyTextLayout> shared =
        CMyTextLayout::Of(*this, TwoDigitsAcross == 1);
    const CMyTextLayout& layout = *shared;
    // Only a text that would pass its box is clipped: a clip costs the PDF a graphics state and
    // a path for every item.
    const bool clip = DrawInFrame == 1 && !layout.Inside();
    if (clip) {
        // What is batched is drawn before the clip, and this item's glyphs inside it.
        if (batch != nullptr) batch->Flush();
        batch = nullptr;
        painter->save();
        // The box of a vertical item lies left of its reference point.
        painter->setClipRect(
            QRectF(QPointF(std::min(left, right), top), QPointF(std::max(left, right), bottom)),
            Qt::IntersectClip);
    }
    QTransform place;
    place.translate(left, top);
    place.scale(ScaleX, ScaleY);
    layout.Draw(*painter, place, batch);
    if (clip) painter->restore();
    painter->setPen(pen);
}

void CMyObjFont::GetFrame(int& left, int& top, int& right, int& bottom) const {
    if (Vertical == 1) {
        left = TruncToInt((static_cast<double>(Left) - 2.0 * Width) * ScaleX);
        right = TruncToInt(static_cast<double>(Left) * ScaleX);
    } else {
        left = TruncToInt(static_cast<double>(Left) * ScaleX);
        right = TruncToInt((static_cast<double>(Left) + Width) * ScaleX);
    }
    top = TruncToInt(static_cast<double>(Top) * ScaleY);
    bottom = TruncToInt((static_cast<double>(Top) + Height) * ScaleY);
}

void CMyObjFont::FitToFont() {
    const QFont font = CMyFontFace::MakeFont(LogFont, TruncToInt(FontSize * ScaleY));
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(QStringLiteral("W")) + 1;
    const int h = metrics.ascent() + metrics.descent();
    if (Vertical == 1) {
        if (ScaleX != 0) Width = TruncToInt(w / ScaleX);
    } else if (ScaleY != 0) {
        Height = TruncToInt(h / ScaleY);
    }
}

void CMyObjFont::TakeScreenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QSizeF mm = screen->physicalSize();
    const QSize px = screen->geometry().size() * screen->devicePixelRatio();
    SetScreenScale(px.width() / ((mm.width() > 0 ? mm.width() : 1) * 100.0),
                   px.height() / ((mm.height() > 0 ? mm.height() : 1) * 100.0));
}
