#include "CMyTextLayout.h"

#include <hb.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "CMyFontFace.h"
#include "CMyObjFont.h"
#include "CMyPdfWideText.h"
#include "QtText.h"

namespace {

// Lines of a text: CR LF, CR or LF end a line.
QStringList SplitLines(const QString& text) {
    QStringList lines(QString{});
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.append(QString());
        } else {
            lines.last().append(c);
        }
    }
    return lines;
}

bool IsDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19);
}

// Half-width letters, digits, signs and katakana as the full-width forms that stand upright
// in a column.
QString Upright(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text.at(i).unicode();
        if (c == u'-') {
            // Turned on its side, a half-width hyphen stood along the column; upright, its
            // full-width form would lie across it and read as 一. The bar keeps it a dash.
            out.append(QChar(char16_t(0x2015)));
            ++i;
        } else if (c >= 0x21 && c <= 0x7E) {
            out.append(QChar(char16_t(c + 0xFEE0)));
            ++i;
        } else if (c == 0x20) {
            out.append(QChar(char16_t(0x3000)));
            ++i;
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            // Half-width katakana with their voiced marks become one full-width character.
            qsizetype j = i;
            while (j < text.size() && text.at(j).unicode() >= 0xFF61 &&
                   text.at(j).unicode() <= 0xFF9F)
                ++j;
            out.append(text.mid(i, j - i).normalized(QString::NormalizationForm_KC));
            i = j;
        } else {
            out.append(text.at(i));
            ++i;
        }
    }
    return out;
}

// A two-digit number standing alone at i: digits at i and i+1, none before or after.
bool TwoDigitNumberAt(const QString& text, qsizetype i) {
    if (i + 1 >= text.size() || !IsDigit(text.at(i)) || !IsDigit(text.at(i + 1))) return false;
    if (i > 0 && IsDigit(text.at(i - 1))) return false;
    return i + 2 >= text.size() || !IsDigit(text.at(i + 2));
}

struct Shaped {
    hb_buffer_t* buffer = nullptr;
    const hb_glyph_info_t* infos = nullptr;
    const hb_glyph_position_t* positions = nullptr;
    unsigned count = 0;
    ~Shaped() {
        if (buffer != nullptr) hb_buffer_destroy(buffer);
    }
};

// Shapes text in font units (the positions are scaled by the caller). Kerning and ligatures
// are off: each character keeps its own advance, as the layouts were designed with.
void Shape(const QRawFont& raw, const QString& text, hb_direction_t direction, Shaped& out) {
    hb_face_t* face = CMyFontFace::HarfBuzzFace(raw);
    const unsigned upem = hb_face_get_upem(face);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
    out.buffer = hb_buffer_create();
    hb_buffer_add_utf16(out.buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(out.buffer, direction);
    hb_buffer_set_language(out.buffer, hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(out.buffer);
    static const std::array<hb_feature_t, 4> features = [] {
        static const char* const kOff[] = {"kern=0", "liga=0", "clig=0", "calt=0"};
        std::array<hb_feature_t, 4> f{};
        for (size_t i = 0; i < f.size(); ++i) hb_feature_from_string(kOff[i], -1, &f[i]);
        return f;
    }();
    hb_shape(font, out.buffer, features.data(), static_cast<unsigned>(features.size()));
    out.infos = hb_buffer_get_glyph_infos(out.buffer, &out.count);
    out.positions = hb_buffer_get_glyph_positions(out.buffer, &out.count);
    hb_font_destroy(font);
}

double UnitsPerEm(const QRawFont& raw) {
    return hb_face_get_upem(CMyFontFace::HarfBuzzFace(raw));
}

// Vertical forms and ligatures have no character of their own in the font, so a PDF could not
// say which character they show; the nominal glyph goes beneath, invisible, to carry the text.
void AddHidden(const QRawFont& raw, const QString& text, unsigned cluster, quint32 glyph,
               const QPointF& at, QList<quint32>& hidden, QList<QPointF>& positions) {
    const qsizetype c = static_cast<qsizetype>(cluster);
    if (c >= text.size()) return;
    const qsizetype length = text.at(c).isHighSurrogate() ? 2 : 1;
    const QList<quint32> plain = raw.glyphIndexesForString(text.mid(c, length));
    if (plain.size() == 1 && plain[0] != glyph && plain[0] != 0) {
        hidden.append(plain[0]);
        positions.append(at);
    }
}

// The character beyond U+FFFF at a glyph's cluster, 0 for any other.
char32_t WideAt(const QString& text, unsigned cluster) {
    const auto c = static_cast<qsizetype>(cluster);
    if (c + 1 >= text.size() || !text.at(c).isHighSurrogate() || !text.at(c + 1).isLowSurrogate())
        return 0;
    return QChar::surrogateToUcs4(text.at(c), text.at(c + 1));
}

// Marks the last glyph of a run with the character beyond U+FFFF it stands for.
void MarkWide(QList<char32_t>& wide, qsizetype glyphs, char32_t c) {
    wide.resize(glyphs, 0);
    wide[glyphs - 1] = c;
}

// The glyphs' ink boxes of a face at one em. Kept per face, since the same few glyphs come
// back on every page and loading a glyph's outline is what measuring it costs (the faces are
// unhinted, so the box scales with the size).
QHash<quint32, QRectF>& GlyphBoxes(const QRawFont& raw) {
    static QHash<QString, QHash<quint32, QRectF>> cache;
    return cache[raw.familyName() + QLatin1Char('/') + raw.styleName()];
}

// A glyph's ink at em size em, from the boxes of its face.
QRectF GlyphBox(QHash<quint32, QRectF>& boxes, const QRawFont& raw, quint32 glyph, double em) {
    auto found = boxes.constFind(glyph);
    if (found == boxes.constEnd()) {
        const QRectF r = raw.boundingRect(glyph);
        const double unit = raw.pixelSize() > 0 ? 1.0 / raw.pixelSize() : 0.0;
        found = boxes.insert(
            glyph, QRectF(r.x() * unit, r.y() * unit, r.width() * unit, r.height() * unit));
    }
    return QRectF(found->x() * em, found->y() * em, found->width() * em, found->height() * em);
}

}  // namespace

CMyTextLayout::CMyTextLayout(const CMyObjFont& item, bool twoDigitsAcross) {
    const std::string face(item.LogFont.FaceName,
                           strnlen(item.LogFont.FaceName, sizeof item.LogFont.FaceName));
    em_ = CMyFontFace::EmSize(item.LogFont, item.FontSize);
    raw_ = CMyFontFace::MakeRawFont(item.LogFont, em_);
    if (!raw_.isValid()) return;
    vertical_ = item.Vertical == 1 && CMyFontFace::IsVerticalFace(face);
    turned_ = item.Vertical == 1 && !vertical_;
    opaque_ = item.Opaque == 1;
    underline_ = item.LogFont.Underline != 0;
    strikeOut_ = item.LogFont.StrikeOut != 0;
    ascent_ = raw_.ascent();
    descent_ = raw_.descent();
    cell_ = ascent_ + descent_;

    // How far a line may run: across the box, or down it for vertical items.
    const double room = item.Vertical == 1 ? item.Height : item.Width;
    const bool framed = item.DrawInFrame == 1;
    const QStringList texts = SplitLines(ToQString(item.Text));
    lines_.resize(static_cast<size_t>(texts.size()));
    for (qsizetype k = 0; k < texts.size(); ++k) {
        Line& line = lines_[static_cast<size_t>(k)];
        if (vertical_) {
            line.origin = QPointF(-static_cast<double>(k) * cell_, 0);
            LayOutColumn(texts[k], line, twoDigitsAcross);
        } else {
            line.origin = QPointF(0, static_cast<double>(k) * cell_);
            LayOutHorizontal(texts[k], line);
        }
        if (!framed || line.length <= room) continue;
        line.factor = room > 0 ? std::max(kMinCondense, room / line.length) : kMinCondense;
        // A hair of tolerance for the rounding of the division above.
        if (line.length * line.factor > room + 0.01) fits_ = false;
    }
    // What is drawn is measured against the box only when drawing asks (Inside).
    framed_ = framed;
    box_ = item.Vertical == 1 ? QRectF(-2.0 * item.Width, 0, 2.0 * item.Width, item.Height)
                              : QRectF(0, 0, item.Width, item.Height);
}

std::shared_ptr<const CMyTextLayout> CMyTextLayout::Of(const CMyObjFont& item,
                                                       bool twoDigitsAcross) {
    constexpr qsizetype kKept = 4096;
    static QHash<QByteArray, std::shared_ptr<const CMyTextLayout>> cache;
    const int32_t fields[] = {item.FontSize,          item.Width,  item.Height,
                              item.Vertical,          item.Opaque, item.DrawInFrame,
                              twoDigitsAcross ? 1 : 0};
    QByteArray key;
    key.reserve(static_cast<qsizetype>(sizeof fields + sizeof item.LogFont + item.Text.size()));
    key.append(reinterpret_cast<const char*>(fields), sizeof fields);
    key.append(reinterpret_cast<const char*>(&item.LogFont), sizeof item.LogFont);
    key.append(item.Text.data(), static_cast<qsizetype>(item.Text.size()));
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    auto made = std::make_shared<const CMyTextLayout>(item, twoDigitsAcross);
    if (cache.size() >= kKept) cache.clear();
    cache.insert(key, made);
    return made;
}

bool CMyTextLayout::Inside() const {
    if (!framed_ || !fits_) return false;
    // Asked again for every card that prints the layout (the sender's items): measured once.
    if (inside_ < 0) {
        // The box lies up and right of the reference point for horizontal items, left of it
        // for vertical ones.
        const QRectF ink = Ink();
        inside_ = ink.isEmpty() || box_.adjusted(-0.01, -0.01, 0.01, 0.01).contains(ink) ? 1 : 0;
    }
    return inside_ == 1;
}

QRectF CMyTextLayout::Ink() const {
    QTransform base;
    if (turned_) base.rotate(90);
    QRectF ink;
    for (const Line& line : lines_) {
        QTransform atLine = base;
        atLine.translate(line.origin.x(), line.origin.y());
        atLine.scale(vertical_ ? 1.0 : line.factor, vertical_ ? line.factor : 1.0);
        if (opaque_ && line.length > 0)
            ink |= atLine.mapRect(vertical_ ? QRectF(-cell_, 0, cell_, line.length)
                                            : QRectF(0, 0, line.length, cell_));
        if ((underline_ || strikeOut_) && line.length > 0)
            ink |= atLine.mapRect(vertical_ ? QRectF(-cell_, 0, cell_, line.length)
                                            : QRectF(0, 0, line.length, cell_));
        for (const Piece& piece : line.pieces) {
            QTransform at = atLine;
            if (piece.inCell) {
                at.translate(piece.acrossOrigin.x(), piece.acrossOrigin.y());
                at.scale(piece.across, 1.0);
            }
            const QRawFont& raw = FontOf(piece);
            QHash<quint32, QRectF>& boxes = GlyphBoxes(raw);
            for (qsizetype g = 0; g < piece.glyphs.size(); ++g) {
                const QRectF r = GlyphBox(boxes, raw, piece.glyphs[g], em_);
                if (!r.isEmpty()) ink |= at.mapRect(r.translated(piece.positions[g]));
            }
        }
    }
    return ink;
}

std::vector<CMyTextLayout::Run> CMyTextLayout::Runs(const QString& text) const {
    std::vector<Run> runs;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const char32_t c = n == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : static_cast<char32_t>(text.at(i).unicode());
        QRawFont font;
        if (c > 0x20 && !raw_.supportsCharacter(static_cast<uint>(c)))
            font = CMyFontFace::FallbackRawFont(c, em_);
        if (runs.empty() || runs.back().font != font) runs.push_back({QString(), font});
        runs.back().text += text.mid(i, n);
        i += n;
    }
    return runs;
}

void CMyTextLayout::AddGlyph(const QRawFont& raw, const QString& text, unsigned cluster,
                             quint32 glyph, const QPointF& at, Piece& piece) {
    const qsizetype hiddenBefore = piece.hidden.size();
    piece.glyphs.append(glyph);
    piece.positions.append(at);
    AddHidden(raw, text, cluster, glyph, at, piece.hidden, piece.hiddenPositions);
    if (const char32_t c = WideAt(text, cluster)) {
        MarkWide(piece.wide, piece.glyphs.size(), c);
        if (piece.hidden.size() > hiddenBefore) MarkWide(piece.hiddenWide, piece.hidden.size(), c);
    }
}

void CMyTextLayout::LayOutHorizontal(const QString& text, Line& line) const {
    if (text.isEmpty()) return;
    double pen = 0;
    for (const Run& run : Runs(text)) {
        const QRawFont& raw = run.font.isValid() ? run.font : raw_;
        Shaped s;
        Shape(raw, run.text, HB_DIRECTION_LTR, s);
        const double scale = em_ / UnitsPerEm(raw);
        Piece piece;
        piece.font = run.font;
        for (unsigned i = 0; i < s.count; ++i) {
            const QPointF at(pen + s.positions[i].x_offset * scale,
                             ascent_ - s.positions[i].y_offset * scale);
            AddGlyph(raw, run.text, s.infos[i].cluster, s.infos[i].codepoint, at, piece);
            pen += s.positions[i].x_advance * scale;
        }
        line.pieces.push_back(std::move(piece));
    }
    line.length = pen;
}

void CMyTextLayout::LayOutColumn(const QString& text, Line& line, bool twoDigitsAcross) const {
    const double scale = em_ / UnitsPerEm(raw_);
    const double centre = -cell_ / 2;
    double pen = 0;
    auto upright = [&](const QString& part) {
        if (part.isEmpty()) return;
        for (const Run& run : Runs(Upright(part))) {
            const QRawFont& raw = run.font.isValid() ? run.font : raw_;
            const double runScale = em_ / UnitsPerEm(raw);
            Shaped s;
            Shape(raw, run.text, HB_DIRECTION_TTB, s);
            Piece piece;
            piece.font = run.font;
            for (unsigned i = 0; i < s.count; ++i) {
                // HarfBuzz gives offsets from the pen (at the glyph's vertical origin) to the
                // glyph's horizontal origin, in font units with y up.
                const QPointF at(centre + s.positions[i].x_offset * runScale,
                                 pen - s.positions[i].y_offset * runScale);
                AddGlyph(raw, run.text, s.infos[i].cluster, s.infos[i].codepoint, at, piece);
                pen -= s.positions[i].y_advance * runScale;
            }
            line.pieces.push_back(std::move(piece));
        }
    };
    auto across = [&](const QString& digits) {
        // Two half-width digits side by side, centred in a cell one em high.
        QString plain;
        for (QChar c : digits)
            plain.append(c.unicode() >= 0xFF10 ? QChar(char16_t(c.unicode() - 0xFEE0)) : c);
        Shaped s;
        Shape(raw_, plain, HB_DIRECTION_LTR, s);
        Piece piece;
        double x = 0;
        const double baseline = (em_ + ascent_ - descent_) / 2;
        for (unsigned i = 0; i < s.count; ++i) {
            piece.glyphs.append(s.infos[i].codepoint);
            piece.positions.append(QPointF(x + s.positions[i].x_offset * scale, baseline));
            x += s.positions[i].x_advance * scale;
        }
        piece.inCell = true;
        piece.across = x > cell_ && x > 0 ? cell_ / x : 1.0;
        piece.acrossOrigin = QPointF(centre - x * piece.across / 2, pen);
        pen += em_;
        line.pieces.push_back(std::move(piece));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; twoDigitsAcross && i < text.size(); ++i) {
        if (!TwoDigitNumberAt(text, i)) continue;
        upright(text.mid(start, i - start));
        across(text.mid(i, 2));
        start = i + 2;
        ++i;
    }
    upright(text.mid(start));
    line.length = pen;
}

namespace {

// A face at another size, made once: making it costs a font engine, and the same few faces
// and sizes come back on every card.
QRawFont Sized(const QRawFont& font, double size) {
    struct Key {
        QRawFont font;
        double size;
        bool operator==(const Key& o) const { return size == o.size && font == o.font; }
    };
    struct Hash {
        size_t operator()(const Key& k) const { return qHash(k.font) ^ qHash(k.size); }
    };
    static std::unordered_map<Key, QRawFont, Hash> made;
    const Key key{font, size};
    if (const auto found = made.find(key); found != made.end()) return found->second;
    QRawFont sized = font;
    sized.setPixelSize(size);
    if (made.size() >= 256) made.clear();
    made.emplace(key, sized);
    return sized;
}

}  // namespace

bool CMyGlyphBatch::Takes(const QTransform& at) {
    const double s = at.m11();
    return at.type() <= QTransform::TxScale && s > 0 && std::abs(at.m22() - s) <= 1e-9 * s;
}

void CMyGlyphBatch::Add(const QRawFont& font, const QList<quint32>& glyphs,
                        const QList<QPointF>& positions, const QList<char32_t>& wide,
                        const QTransform& at, const QTransform& world, bool hidden) {
    if (glyphs.isEmpty()) return;
    // Glyphs are placed in the painter's units (a PDF: the device's pixels) to a 64th of one,
    // and never more coarsely than to a 64th of a 1,200-dpi pixel: on a coarser device the
    // units are a half, a quarter ... of its pixel, so that the PDF writes the transform's
    // scale exactly. s is the device's pixels a 1/100 mm.
    const double s = at.m11();
    double fine = 1;
    while (fine < 512 && s * fine < 1200 / 2540.0 - 1e-9) fine *= 2;
    const QRawFont sized = Sized(font, font.pixelSize() * s * fine);
    const QTransform transform = QTransform::fromScale(1 / fine, 1 / fine) * world;
    Run* run = nullptr;
    if (hidden) {
        for (Run& h : hidden_)
            if (h.font == sized && h.transform == transform) run = &h;
        if (run == nullptr) run = &hidden_.emplace_back(Run{sized, transform, {}, {}, {}});
    } else {
        if (sized != visible_.font || painter_.pen() != pen_ || transform != visible_.transform) {
            Flush();
            visible_.font = sized;
            visible_.transform = transform;
            pen_ = painter_.pen();
        }
        run = &visible_;
    }
    if (!wide.isEmpty()) {
        run->wide.resize(run->glyphs.size(), 0);
        run->wide.append(wide);
    }
    run->glyphs.append(glyphs);
    for (const QPointF& p : positions) run->positions.append(at.map(p) * fine);
}

void CMyGlyphBatch::DrawRun(const Run& run) {
    if (painter_.transform() != run.transform) painter_.setTransform(run.transform);
    // Noted as drawn, in the order drawn (CMyPdfWideText).
    CMyPdfWideText::Note(painter_.device(), run.font, run.glyphs, run.wide);
    QGlyphRun glyphs;
    glyphs.setRawFont(run.font);
    glyphs.setGlyphIndexes(run.glyphs);
    glyphs.setPositions(run.positions);
    painter_.drawGlyphRun(QPointF(0, 0), glyphs);
}

void CMyGlyphBatch::Flush() {
    if (visible_.glyphs.isEmpty()) return;
    // Whoever draws next finds the painter as it was.
    const QPen pen = painter_.pen();
    const QTransform transform = painter_.transform();
    if (pen != pen_) painter_.setPen(pen_);
    DrawRun(visible_);
    if (pen != pen_) painter_.setPen(pen);
    if (painter_.transform() != transform) painter_.setTransform(transform);
    visible_.glyphs.clear();
    visible_.positions.clear();
    visible_.wide.clear();
}

void CMyGlyphBatch::Finish() {
    Flush();
    if (hidden_.empty()) return;
    // Clipped to a speck, so that no output device shows them (a printer's PostScript, which
    // knows no transparency, included); text extraction ignores the clip.
    const QTransform transform = painter_.transform();
    painter_.save();
    painter_.setTransform(hidden_.front().transform);
    painter_.setClipRect(QRectF(hidden_.front().positions.front(), QSizeF(0.01, 0.01)),
                         Qt::IntersectClip);
    for (const Run& run : hidden_) DrawRun(run);
    painter_.restore();
    if (painter_.transform() != transform) painter_.setTransform(transform);
    hidden_.clear();
}

void CMyTextLayout::Draw(QPainter& painter, const QTransform& place, CMyGlyphBatch* batch) const {
    if (!raw_.isValid()) return;
    // The painter's transform is changed only where a run needs it (a condensed or turned
    // line): the PDF engine writes a graphics state of its own for every change of it, and
    // for every saved and restored painter state.
    const QTransform world = painter.transform();
    QTransform base = place;
    if (turned_) base.rotate(90);
    auto use = [&](const QTransform& at) {
        const QTransform wanted = at * world;
        if (painter.transform() != wanted) painter.setTransform(wanted);
    };
    auto drawRun = [&](const QRawFont& font, const QList<quint32>& glyphs,
                       const QList<QPointF>& positions, const QList<char32_t>& wide,
                       const QTransform& at, bool hidden) {
        if (batch != nullptr && CMyGlyphBatch::Takes(at)) {
            batch->Add(font, glyphs, positions, wide, at, world, hidden);
            return;
        }
        if (batch != nullptr) batch->Flush();
        CMyPdfWideText::Note(painter.device(), font, glyphs, wide);
        QGlyphRun run;
        run.setGlyphIndexes(glyphs);
        run.setRawFont(font);
        run.setPositions(positions);
        use(at);
        if (hidden) {
            // Clipped to a speck, so that no output device shows them, a printer's
            // PostScript (which knows no transparency) included; text extraction ignores
            // the clip.
            painter.save();
            painter.setClipRect(QRectF(run.positions()[0], QSizeF(0.01, 0.01)), Qt::IntersectClip);
            painter.drawGlyphRun(QPointF(0, 0), run);
            painter.restore();
        } else {
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    };
    for (const Line& line : lines_) {
        QTransform atLine;
        atLine.translate(line.origin.x(), line.origin.y());
        if (vertical_) {
            atLine.scale(1.0, line.factor);
        } else {
            atLine.scale(line.factor, 1.0);
        }
        atLine *= base;
        if (opaque_ && line.length > 0) {
            if (batch != nullptr) batch->Flush();
            use(atLine);
            painter.fillRect(vertical_ ? QRectF(-cell_, 0, cell_, line.length)
                                       : QRectF(0, 0, line.length, cell_),
                             Qt::white);
        }
        for (const Piece& piece : line.pieces) {
            QTransform at = atLine;
            if (piece.inCell) {
                QTransform cell;
                cell.translate(piece.acrossOrigin.x(), piece.acrossOrigin.y());
                cell.scale(piece.across, 1.0);
                at = cell * atLine;
            }
            if (!piece.hidden.isEmpty())
                drawRun(FontOf(piece), piece.hidden, piece.hiddenPositions, piece.hiddenWide, at,
                        true);
            if (!piece.glyphs.isEmpty())
                drawRun(FontOf(piece), piece.glyphs, piece.positions, piece.wide, at, false);
        }
        if (underline_ || strikeOut_) {
            if (batch != nullptr) batch->Flush();
            use(atLine);
            DrawDecorations(painter, line);
        }
    }
    if (painter.transform() != world) painter.setTransform(world);
}

void CMyTextLayout::DrawDecorations(QPainter& painter, const Line& line) const {
    if ((!underline_ && !strikeOut_) || line.length <= 0) return;
    const double thickness = std::max(raw_.lineThickness(), em_ / 20);
    const QColor color = painter.pen().color();
    const double under = raw_.underlinePosition();
    const double strike = ascent_ / 3;
    if (vertical_) {
        // Down the column, on the side of the turned baseline, as a turned face draws them.
        const double baseline = -ascent_;
        if (underline_)
            painter.fillRect(QRectF(baseline - under - thickness / 2, 0, thickness, line.length),
                             color);
        if (strikeOut_)
            painter.fillRect(QRectF(baseline + strike - thickness / 2, 0, thickness, line.length),
                             color);
    } else {
        if (underline_)
            painter.fillRect(QRectF(0, ascent_ + under - thickness / 2, line.length, thickness),
                             color);
        if (strikeOut_)
            painter.fillRect(QRectF(0, ascent_ - strike - thickness / 2, line.length, thickness),
                             color);
    }
}
