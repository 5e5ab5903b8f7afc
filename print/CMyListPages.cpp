/*
 * Draws a record set as a plain table, page by page, on a device context. DrawPages walks the
 * cursor from the first row to the end and hands the rows of each wanted page to DrawRow, between
 * the headings and the foot. Positions are kept in 1/100 mm until a Mapper turns them into device
 * pixels for DrawCell. The row loops in DrawPages and the count in RowsPerPage have to break pages
 * by the same rule, or the total in "n / m" would be wrong.
 */
#include "CMyListPages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "AddressBookFields.h"
#include "CMyDC.h"
#include "CMyFontFace.h"
#include "CMyObjFont.h"
#include "CMyPdfWideText.h"
#include "CMyRec.h"
#include "Clock.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

struct Cell {
    int left, right;
};
// Neighbouring cells may overlap a little: a name is cut at 3800 although the postal code starts
// at 3750.
constexpr Cell kName{300, 3800};
constexpr Cell kPostal{3750, 5650};
constexpr Cell kAddress{5650, 16600};
constexpr Cell kAddressHeading{5650, 16700};
constexpr Cell kPhone{16500, 20500};
constexpr Cell kTitle{572, 10010};
constexpr int kHeadingTop = 700;
constexpr int kRuleY = 1262;

// Maps 1/100 mm of the printable area to device pixels.
struct Mapper {
    double sx = 1, sy = 1;
    ListPageArea area;
    // The offset is already in pixels, so only the position is scaled: with offsetX 100 and sx
    // 0.25, left 300 lands at pixel 175.
    QRectF Rect(int left, int top, int right, int bottom) const {
        return QRectF(area.offsetX + left * sx, area.offsetY + top * sy, (right - left) * sx,
                      (bottom - top) * sy);
    }
};

// One line, top-left in its cell; condensed when too wide, then cut at the cell's edges.
void DrawCell(QPainter& p, const QRectF& cell, const QString& text) {
    if (text.isEmpty()) return;
    const double width = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
    double factor = 1.0;
    // In a cell 3500 wide, a text of 5000 is condensed to 0.7; one of 7000 would need 0.5, stays
    // at 0.6 and loses its end to the clip.
    if (width > cell.width() && width > 0)
        factor = std::max(CMyListPages::kMinCondense / 100.0, cell.width() / width);
    p.save();
    // The clip is set before the scaling, so it stays at the cell's real edges.
    p.setClipRect(cell, Qt::IntersectClip);
    p.translate(cell.left(), cell.top());
    p.scale(factor, 1.0);
    CMyPdfWideText::NoteText(p, text);
    // Dividing by the factor makes the rectangle as wide as the cell again once the painter has
    // scaled it.
    p.drawText(QRectF(0, 0, cell.width() / factor, cell.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, text);
    p.restore();
}

QString Value(const CMyRec& rec, BookField field) {
    // A null value is drawn as an empty cell.
    const char* v = rec.GetValue(FieldName(field));
    return v ? ToQString(std::string(v)) : QString();
}

void DrawHeadings(QPainter& p, const Mapper& m) {
    const int bottom = kHeadingTop + CMyListPages::kRowHeight + 137;  // 1262, as the rule
    DrawCell(p, m.Rect(kTitle.left, 100, kTitle.right, 662), ToQString(u8"＜住所一覧＞"));
    DrawCell(p, m.Rect(kName.left, kHeadingTop, kName.right, bottom), ToQString(u8"名　前"));
    DrawCell(p, m.Rect(kPostal.left, kHeadingTop, kPostal.right, bottom), ToQString(u8"〒"));
    DrawCell(p, m.Rect(kAddressHeading.left, kHeadingTop, kAddressHeading.right, bottom),
             ToQString(u8"住　所"));
    DrawCell(p, m.Rect(kPhone.left, kHeadingTop, kPhone.right, bottom), ToQString(u8"電話番号"));
    const QRectF rule = m.Rect(0, kRuleY, 21000, kRuleY);
    p.drawLine(QLineF(rule.left(), rule.top(), rule.right(), rule.top()));
}

void DrawRow(QPainter& p, const Mapper& m, const CMyRec& rec, int y) {
    // The cell is 137 taller than the row pitch of 425, so the clip reaches into the next row
    // instead of cutting the text at the pitch.
    const int bottom = y + 562;
    DrawCell(p, m.Rect(kName.left, y, kName.right, bottom), Value(rec, BookField::kName));
    DrawCell(p, m.Rect(kPostal.left, y, kPostal.right, bottom), Value(rec, BookField::kPostalCode));
    // The two lines of an address, one after the other, with a space between them as they
    // would be written on one line.
    const QString line1 = Value(rec, BookField::kAddress1);
    const QString line2 = Value(rec, BookField::kAddress2);
    DrawCell(p, m.Rect(kAddress.left, y, kAddress.right, bottom),
             line1.isEmpty() || line2.isEmpty() ? line1 + line2 : line1 + QChar(0x3000) + line2);
    DrawCell(p, m.Rect(kPhone.left, y, kPhone.right, bottom), Value(rec, BookField::kPhone));
}

// "n / m" at the foot's centre and the print date at its right, inside the printable area,
// below the last row the limit allows.
void DrawFoot(QPainter& p, const Mapper& m, int page, int pages) {
    // On a height of 29700 the foot starts at 28850, clear of the last row, whose cell ends at
    // 28212.
    const int top = m.area.height - 2 * CMyListPages::kRowHeight;
    const int bottom = top + CMyListPages::kRowHeight;
    const QString number = QStringLiteral("%1 / %2").arg(page).arg(pages);
    const QRectF centre = m.Rect(0, top, m.area.width, bottom);
    p.drawText(centre, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, number);
    const LocalDateTime now = Now();
    const QString date = ToQString(u8"印刷日 ") + QStringLiteral("%1/%2/%3")
                                                      .arg(now.year)
                                                      .arg(now.month, 2, 10, QLatin1Char('0'))
                                                      .arg(now.day, 2, 10, QLatin1Char('0'));
    // Right-aligned with the telephone column, or with the printable edge when that comes first:
    // 20500 on a width of 21000, 20000 on one of 20000.
    const QRectF right = m.Rect(0, top, std::min(m.area.width, kPhone.right), bottom);
    p.drawText(right, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, date);
}

QFont ListFont(double sy) {
    LogFontA lf;
    lf.Height = static_cast<int32_t>(CMyListPages::kRowHeight * sy);
    lf.CharSet = 128;
    lf.PitchAndFamily = 0x31;
    std::snprintf(lf.FaceName, sizeof lf.FaceName, "%s", Sjis(u8"ＭＳ ゴシック").c_str());
    return CMyFontFace::MakeFont(lf, lf.Height);
}

}  // namespace

int CMyListPages::RowsPerPage(int printableHeight) {
    // For 29700 the limit is 28000: row 63 starts at 27650 and still counts, a 64th would start at
    // 28075 and does not.
    const int limit = printableHeight - kLimitLines * kRowHeight;
    int rows = 1;  // a page always takes its first row
    while (kFirstRowY + rows * kRowHeight < limit) ++rows;
    return rows;
}

int CMyListPages::PageCount(int rows, int printableHeight) {
    const int perPage = RowsPerPage(printableHeight);
    // Rounds up: with 63 rows a page, 63 rows take one page and 64 take two.
    return rows <= 0 ? 0 : (rows + perPage - 1) / perPage;
}

int CMyListPages::DrawPages(CMyDC& dc, const ListPageArea& area, CMyRec& rec, int first, int last,
                            const std::function<void()>& startPage,
                            const std::function<void()>& endPage) {
    Mapper m;
    m.area = area;
    m.sx = dc.ScaleX();
    m.sy = dc.ScaleY();
    const int limit = area.height - kLimitLines * kRowHeight;
    const int pages = PageCount(rec.Count(), area.height);
    const QFont font = ListFont(m.sy);
    int drawn = 0;
    rec.GoTo(0);
    // Runs on past the last wanted page, because walking the remaining rows is what brings the
    // cursor to the end of the list.
    for (int page = 1; rec.Eof() == 0; ++page) {
        int y = kFirstRowY;
        if (page < first || page > last) {
            // Steps over exactly the rows the page would have shown, using the same condition as
            // the drawing loop below; otherwise later pages would start at the wrong row.
            do {
                rec.Next();
                y += kRowHeight;
            } while (rec.Eof() == 0 && y < limit);
            continue;
        }
        startPage();
        QPainter* p = dc.Painter();
        if (p == nullptr) break;
        p->save();
        p->setFont(font);
        // The rule is 0.1 mm thick, but at least one pixel on coarse devices.
        p->setPen(QPen(Qt::black, std::max(1.0, 10 * m.sy)));
        p->setBackgroundMode(Qt::TransparentMode);
        DrawHeadings(*p, m);
        do {
            DrawRow(*p, m, rec, y);
            rec.Next();
            y += kRowHeight;
        } while (rec.Eof() == 0 && y < limit);
        DrawFoot(*p, m, page, pages);
        p->restore();
        endPage();
        ++drawn;
    }
    return drawn;
}
