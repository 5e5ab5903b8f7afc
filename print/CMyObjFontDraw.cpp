// The drawing side of CMyObjFont: fonts, horizontal lines, vertical columns.
#include <hb.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <vector>

#include "CMyDC.h"
#include "CMyFontFace.h"
#include "CMyObjFont.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// Lines of a text: CR LF, CR or LF end a line. Neither byte can be the second byte of a
// double-byte character, so the bytes may be scanned directly.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

QColor FromColorRef(int32_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                  static_cast<int>((u >> 16) & 0xFF));
}

// A run of one column: double-byte characters stand upright, single-byte ones lie on their
// side as a turned face shows them.
struct Run {
    bool upright = false;
    QString text;
};

std::vector<Run> SplitRuns(const std::string& line) {
    std::vector<Run> runs;
    std::string current;
    bool upright = false;
    auto flush = [&]() {
        if (!current.empty()) runs.push_back({upright, ToQString(current)});
        current.clear();
    };
    for (size_t i = 0; i < line.size();) {
        const size_t n = CharLength(line.data() + i, line.size() - i);
        const bool up = n == 2;
        if (up != upright) flush();
        upright = up;
        current.append(line, i, n);
        i += n;
    }
    flush();
    return runs;
}

// The column a run is drawn in: its left edge and width, and whether its background is filled.
struct Column {
    double left = 0;
    double width = 0;
    bool opaque = false;
};

// Draws an upright run shaped top to bottom with the font's vertical forms, starting with the
// top of its first character at y in the column; returns the length.
double DrawUprightRun(QPainter& painter, const QFont& font, const QString& text,
                      const Column& column, double y) {
    const double centreX = column.left + column.width / 2;
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    if (!raw.isValid()) return 0;
    hb_face_t* face = CMyFontFace::HarfBuzzFace(raw);
    const unsigned upem = hb_face_get_upem(face);
    hb_font_t* hbFont = hb_font_create(face);
    hb_font_set_scale(hbFont, static_cast<int>(upem), static_cast<int>(upem));
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hbFont, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const double scale = raw.pixelSize() / upem;
    QList<quint32> glyphs;
    QList<QPointF> points;
    // Vertical forms have no character of their own in the font, so a PDF could not say which
    // character they show; the nominal glyph goes beneath each, invisible, to carry the text.
    QList<quint32> nominal;
    QList<QPointF> nominalPoints;
    double pen = y;
    for (unsigned i = 0; i < count; ++i) {
        // HarfBuzz gives offsets from the pen (at the glyph's vertical origin) to the glyph's
        // horizontal origin, in font units with y up.
        const QPointF at(centreX + positions[i].x_offset * scale,
                         pen - positions[i].y_offset * scale);
        glyphs.append(infos[i].codepoint);
        points.append(at);
        const qsizetype cluster = static_cast<qsizetype>(infos[i].cluster);
        if (cluster < text.size()) {
            const qsizetype length = text.at(cluster).isHighSurrogate() ? 2 : 1;
            const QList<quint32> plain = raw.glyphIndexesForString(text.mid(cluster, length));
            if (plain.size() == 1 && plain[0] != infos[i].codepoint) {
                nominal.append(plain[0]);
                nominalPoints.append(at);
            }
        }
        pen -= positions[i].y_advance * scale;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    if (column.opaque) painter.fillRect(QRectF(column.left, y, column.width, pen - y), Qt::white);
    if (!nominal.isEmpty()) {
        QGlyphRun hidden;
        hidden.setRawFont(raw);
        hidden.setGlyphIndexes(nominal);
        hidden.setPositions(nominalPoints);
        // Clipped to a speck, so that no output device shows them, a printer's PostScript
        // (which knows no transparency) included; text extraction ignores the clip.
        painter.save();
        painter.setClipRect(QRectF(nominalPoints[0], QSizeF(0.01, 0.01)), Qt::IntersectClip);
        painter.drawGlyphRun(QPointF(0, 0), hidden);
        painter.restore();
    }
    if (!glyphs.isEmpty()) {
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(points);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    return pen - y;
}

// Lines of a vertical ("@") face: columns from right to left, the first with its right edge at
// right, each running down from top. Underline and strike-out run down the column, on the side
// of the turned baseline, as a turned face draws them.
void DrawColumns(QPainter& painter, const QFont& font, const std::vector<std::string>& lines,
                 double right, double top, bool opaque) {
    QFont plain = font;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    painter.setFont(plain);
    const QFontMetricsF metrics(plain, painter.device());
    const double width = metrics.ascent() + metrics.descent();
    for (size_t k = 0; k < lines.size(); ++k) {
        const double edge = right - static_cast<double>(k) * width;
        const Column column{edge - width, width, opaque};
        double y = top;
        for (const Run& r : SplitRuns(lines[k])) {
            if (r.upright) {
                y += DrawUprightRun(painter, plain, r.text, column, y);
            } else {
                const double length = metrics.horizontalAdvance(r.text);
                if (opaque) painter.fillRect(QRectF(column.left, y, width, length), Qt::white);
                painter.save();
                painter.translate(edge, y);
                painter.rotate(90);
                painter.drawText(QPointF(0, metrics.ascent()), r.text);
                painter.restore();
                y += length;
            }
        }
        const double line = std::max(1.0, metrics.lineWidth());
        const double baseline = edge - metrics.ascent();
        if (font.underline())
            painter.fillRect(
                QRectF(baseline - metrics.underlinePos() - line / 2, top, line, y - top),
                painter.pen().color());
        if (font.strikeOut())
            painter.fillRect(
                QRectF(baseline + metrics.strikeOutPos() - line / 2, top, line, y - top),
                painter.pen().color());
    }
}

// Horizontal lines from (left, top), one cell height apart.
void DrawLines(QPainter& painter, const QFont& font, const std::vector<std::string>& lines,
               double left, double top, bool opaque) {
    const QFontMetricsF metrics(font, painter.device());
    const double line = metrics.ascent() + metrics.descent();
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString text = ToQString(lines[i]);
        const double y = top + static_cast<double>(i) * line;
        if (opaque)
            painter.fillRect(QRectF(left, y, metrics.horizontalAdvance(text), line), Qt::white);
        painter.drawText(QPointF(left, y + metrics.ascent()), text);
    }
}

}  // namespace

void CMyObjFont::Draw(CMyDC& dc, int offsetX, int offsetY, bool printing) const {
    QPainter* painter = dc.Painter();
    if (painter == nullptr) return;
    const QFont font = CMyFontFace::MakeFont(LogFont, TruncToInt(FontSize * ScaleY));
    const int px = printing ? dc.PhysicalOffsetX() : 0;
    const int py = printing ? dc.PhysicalOffsetY() : 0;
    const int left = TruncToInt((static_cast<double>(offsetX) + Left) * ScaleX) - px;
    const int top = TruncToInt((static_cast<double>(offsetY) + Top) * ScaleY) - py;
    const int bottom = TruncToInt((static_cast<double>(offsetY) + Top + Height) * ScaleY) - py;
    const int right =
        Vertical == 1
            ? TruncToInt((static_cast<double>(offsetX) + Left - 2.0 * Width) * ScaleX) - px
            : TruncToInt((static_cast<double>(offsetX) + Left + Width) * ScaleX) - px;

    painter->save();
    painter->setFont(font);
    painter->setPen(FromColorRef(TextColor));
    if (DrawInFrame == 1) {
        // The box of a vertical item lies left of its reference point.
        painter->setClipRect(QRect(QPoint(std::min(left, right), top),
                                   QPoint(std::max(left, right) - 1, bottom - 1)),
                             Qt::IntersectClip);
    }
    const std::vector<std::string> lines = SplitLines(Text);
    const std::string face(LogFont.FaceName, strnlen(LogFont.FaceName, sizeof LogFont.FaceName));
    if (Vertical == 1 && CMyFontFace::IsVerticalFace(face)) {
        DrawColumns(*painter, font, lines, left, top, Opaque == 1);
    } else if (Vertical == 1) {
        // A face without "@" turns the whole text, each character lying on its side.
        painter->translate(left, top);
        painter->rotate(90);
        DrawLines(*painter, font, lines, 0, 0, Opaque == 1);
    } else {
        DrawLines(*painter, font, lines, left, top, Opaque == 1);
    }
    painter->restore();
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
