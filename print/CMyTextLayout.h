// CMyTextLayout: the text of one item laid out in the layout's own units — hundredths of a
// millimetre, with the font at its exact, fractional size — before any device is involved:
// where every glyph stands, how far each line runs, and how much a line is condensed to stay
// inside the item's box. Because nothing here depends on a resolution, the preview, a PDF and
// every printer put the same characters in the same places; Draw only maps the layout onto a
// painter.
//
// A line longer than its box is condensed along the line, down to kMinCondense; what is still
// too long is cut at the box when drawn, and Fits() says so beforehand. Only the direction of
// the line is measured: a second line below (or beside) the box is the layout's business.
//
// In vertical items with a vertical ("@") face, half-width letters, digits and signs stand
// upright as their full-width forms (the item's text itself is unchanged); with TwoDigitsAcross
// a number of exactly two digits is set side by side in one cell.
#pragma once

#include <QList>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <vector>

class CMyObjFont;
class QPainter;

// CMyGlyphBatch: the glyphs of consecutive items that share a face, a size and a pen, drawn
// as one run once something else is to be drawn (Flush) or the batch ends. A PDF writes a
// text object with its colour and graphics state for every run drawn, and a saved state with
// a matrix for every change of the painter's transform: batched, the seven postal-code boxes
// of a card are one run, and no item changes the transform. Only glyphs placed by a
// translation and one scale for both axes are batched (the caller draws the others itself);
// they are drawn in the painter's own units, with the face at the size the scale gives it.
// The hidden glyphs beneath vertical forms are kept to the end of the batch and drawn under
// one clip, whatever came between: nothing shows them.
class CMyGlyphBatch {
  public:
    explicit CMyGlyphBatch(QPainter& painter) : painter_(painter) {}
    ~CMyGlyphBatch() { Finish(); }
    CMyGlyphBatch(const CMyGlyphBatch&) = delete;
    CMyGlyphBatch& operator=(const CMyGlyphBatch&) = delete;

    // True when glyphs placed by at (onto the painter's world) can be batched.
    static bool Takes(const QTransform& at);
    // Glyphs of font at positions in its units, placed by at onto world, drawn with the
    // painter's present pen; wide as for CMyPdfWideText::Note. Hidden glyphs are drawn
    // clipped out of sight.
    void Add(const QRawFont& font, const QList<quint32>& glyphs, const QList<QPointF>& positions,
             const QList<char32_t>& wide, const QTransform& at, const QTransform& world,
             bool hidden);
    // Draws the visible glyphs taken so far.
    void Flush();
    // Draws all that was taken, the hidden glyphs too.
    void Finish();

  private:
    struct Run {
        QRawFont font;
        QTransform transform;  // the painter's while the run is drawn
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QList<char32_t> wide;
    };
    void DrawRun(const Run& run);

    QPainter& painter_;
    Run visible_;
    QPen pen_;
    std::vector<Run> hidden_;
};

class CMyTextLayout {
  public:
    static constexpr double kMinCondense = 0.6;

    // Lays out item's Text with its font, orientation and box.
    explicit CMyTextLayout(const CMyObjFont& item, bool twoDigitsAcross = false);
    // The same, shared with every earlier item of the same text, font and box (the position
    // plays no part): a print run checks every page before it draws it, and the sender's items
    // are the same on every card.
    static std::shared_ptr<const CMyTextLayout> Of(const CMyObjFont& item,
                                                   bool twoDigitsAcross = false);

    // True when every line fits the box along its line, condensed at most to kMinCondense (an
    // item not drawn in its frame always fits).
    bool Fits() const { return fits_; }
    // True when the drawn text stays inside the item's box both along and across its lines (so
    // it needs no clip); false for an unframed item, whose text may run anywhere.
    bool Inside() const;
    // Natural length (1/100 mm) of line i along its direction, and the factor it is drawn at.
    int LineCount() const { return static_cast<int>(lines_.size()); }
    double LineLength(int i) const { return lines_[static_cast<size_t>(i)].length; }
    double LineFactor(int i) const { return lines_[static_cast<size_t>(i)].factor; }

    // Draws with place mapping the layout's units (1/100 mm, origin at the item's reference
    // point) onto the painter's.
    // With batch, runs that it takes are left to it to draw, and it is flushed before anything
    // else is drawn.
    void Draw(QPainter& painter, const QTransform& place = QTransform(),
              CMyGlyphBatch* batch = nullptr) const;

  private:
    // Glyphs drawn together, positioned in the line's own coordinates; hidden glyphs carry the
    // characters of vertical forms for text extraction.
    struct Piece {
        // The face of a run of characters the item's face lacks; invalid for the item's own.
        QRawFont font;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        QList<quint32> hidden;
        QList<QPointF> hiddenPositions;
        // The characters beyond U+FFFF the glyphs stand for (0 for the others), which a PDF
        // learns from CMyPdfWideText; empty when there are none.
        QList<char32_t> wide;
        QList<char32_t> hiddenWide;
        // A side-by-side pair: its own origin in the column, squeezed to fit its cell.
        bool inCell = false;
        double across = 1.0;
        QPointF acrossOrigin;
    };
    struct Line {
        std::vector<Piece> pieces;
        double length = 0;
        double factor = 1.0;
        QPointF origin;  // start of the line, from the reference point
    };

    // text cut where the face changes: the item's own (an invalid font) or, for characters
    // it lacks, one that has them (CMyFontFace::FallbackRawFont).
    struct Run {
        QString text;
        QRawFont font;
    };
    std::vector<Run> Runs(const QString& text) const;
    const QRawFont& FontOf(const Piece& piece) const {
        return piece.font.isValid() ? piece.font : raw_;
    }
    // Adds a shaped glyph of text's cluster at at, with the glyph beneath it that carries its
    // character and, beyond U+FFFF, the character itself.
    static void AddGlyph(const QRawFont& raw, const QString& text, unsigned cluster, quint32 glyph,
                         const QPointF& at, Piece& piece);
    void LayOutHorizontal(const QString& text, Line& line) const;
    void LayOutColumn(const QString& text, Line& line, bool twoDigitsAcross) const;
    void DrawDecorations(QPainter& painter, const Line& line) const;
    // Where the glyphs' ink and the fills fall, with the reference point as origin.
    QRectF Ink() const;

    QRawFont raw_;
    bool vertical_ = false;  // columns of a vertical face
    bool turned_ = false;    // a vertical item of a horizontal face: the whole text turned
    bool opaque_ = false;
    bool underline_ = false;
    bool strikeOut_ = false;
    double ascent_ = 0, descent_ = 0, cell_ = 0, em_ = 0;
    std::vector<Line> lines_;
    bool fits_ = true;
    bool framed_ = false;
    QRectF box_;
    mutable int inside_ = -1;  // Inside(), -1 until measured
};
