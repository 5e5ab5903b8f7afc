/*
 * Sets a recipient and the joint names as one aligned block. The constructor does all the work: it
 * splits the names into lines, measures shared columns for family, given name and honorific,
 * shrinks the font size until the block fits, and stores each text as a positioned item. Draw only
 * replays those items, so a changed name or box needs a new object. Texts are Shift-JIS and are
 * walked character by character, never by single bytes.
 */
#include "CMyNameBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CMyFontFace.h"
#include "CMyTextLayout.h"
#include "Sjis.h"

namespace {

struct Line {
    std::string family, given, honorific;
};

// n is the length of the character at i, so the second byte is read only for a double-byte
// character. 0x81 0x40 is the full-width space.
bool SpaceAt(const std::string& s, size_t i, size_t n) {
    return (n == 1 && s[i] == ' ') || (n == 2 && static_cast<unsigned char>(s[i]) == 0x81 &&
                                       static_cast<unsigned char>(s[i + 1]) == 0x40);
}

// Spaces inside the text stay; a text of nothing but spaces gives "". Walking whole characters
// matters: メ followed by @ is 0x83 0x81 0x40, whose last two bytes look like a full-width space.
std::string Trim(const std::string& s) {
    size_t begin = 0, end = 0;
    bool seen = false;
    for (size_t i = 0; i < s.size();) {
        const size_t n = CharLength(s.data() + i, s.size() - i);
        if (!SpaceAt(s, i, n)) {
            if (!seen) begin = i;
            seen = true;
            end = i + n;
        }
        i += n;
    }
    return seen ? s.substr(begin, end - begin) : std::string();
}

// A piece is drawn at its own size with nothing condensed or clipped: the block has already
// been made to fit.
CMyObjFont PieceFont(const CMyObjFont& item, int32_t size, const std::string& text) {
    CMyObjFont f = item;
    f.SetFontSize(size);
    f.DrawInFrame = 0;
    f.SetText(text);
    return f;
}

double Advance(const CMyObjFont& item, int32_t size, const std::string& text) {
    if (text.empty()) return 0;
    return CMyTextLayout::Of(PieceFont(item, size, text), item.TwoDigitsAcross == 1)->LineLength(0);
}

// How far one line (or column) stands from the next: the font's cell, as the lines of a
// multi-line item are spaced.
double Cell(const CMyObjFont& item, int32_t size) {
    const double em = CMyFontFace::EmSize(item.LogFont, size);
    const QRawFont raw = CMyFontFace::MakeRawFont(item.LogFont, em);
    // Without a usable raw font the em size stands in for the line spacing.
    return raw.isValid() ? raw.ascent() + raw.descent() : em;
}

// Where the columns of the block start along its lines, at one font size.
struct Columns {
    double cell = 0;
    double familyEnd = 0;
    double givenAt = 0;
    double honorificAt = 0;
    double length = 0;  // of the longest line
};

Columns Measure(const CMyObjFont& item, int32_t size, const std::vector<Line>& lines,
                bool honorifics) {
    Columns c;
    c.cell = Cell(item, size);
    const double space = Advance(item, size, Sjis(u8"　"));
    double family = 0, given = 0, honorific = 0;
    for (const Line& l : lines) {
        family = std::max(family, Advance(item, size, l.family));
        given = std::max(given, Advance(item, size, l.given));
        if (honorifics) honorific = std::max(honorific, Advance(item, size, l.honorific));
    }
    c.familyEnd = family;
    // When no line has a family name, the given names start at 0 and no space is reserved.
    c.givenAt = family > 0 ? family + space : 0;
    c.honorificAt = c.givenAt + given + space;
    // Without honorifics the block ends with the given names, so the space after them does not
    // count towards the fit.
    c.length = honorific > 0 ? c.honorificAt + honorific : c.givenAt + given;
    return c;
}

}  // namespace

void CMyNameBlock::Split(const std::string& name, std::string& family, std::string& given) {
    // Trimmed first, so a leading space cannot yield an empty family name.
    const std::string whole = Trim(name);
    for (size_t i = 0; i < whole.size();) {
        const size_t n = CharLength(whole.data() + i, whole.size() - i);
        if (SpaceAt(whole, i, n)) {
            family = whole.substr(0, i);
            given = Trim(whole.substr(i));
            return;
        }
        i += n;
    }
    family.clear();
    given = whole;
}

CMyNameBlock::CMyNameBlock(const CMyObjFont& item, const std::string& name,
                           const std::string& honorific, const std::vector<Joint>& joint,
                           bool withHonorifics) {
    std::vector<Line> lines(1);
    Split(name, lines[0].family, lines[0].given);
    lines[0].honorific = Trim(honorific);
    std::vector<Line> more;
    for (const Joint& j : joint) {
        Line l;
        Split(j.name, l.family, l.given);
        // A joint name that is empty or only spaces takes no line and does not count towards
        // kMaxNames.
        if (l.given.empty()) continue;
        // The family is written once, on the first line.
        if (l.family == lines[0].family) l.family.clear();
        l.honorific = Trim(j.honorific);
        more.push_back(l);
    }
    // The first name counts too: four further names are all written, five are replaced by the one
    // collective line.
    if (more.size() + 1 > static_cast<size_t>(kMaxNames)) {
        Line family;
        // Put in the given name's place to line up with the first given name; its honorific stays
        // empty because the text already ends in 様.
        family.given = Sjis(u8"ご家族様");
        lines.push_back(family);
    } else {
        lines.insert(lines.end(), more.begin(), more.end());
    }
    names_ = static_cast<int>(lines.size());

    const bool vertical = item.Vertical == 1;
    // Across is the direction in which lines stack. A vertical item gets twice its Width there, a
    // horizontal one its Height.
    const double across = vertical ? 2.0 * item.Width : item.Height;
    const double along = vertical ? item.Height : item.Width;
    constexpr double kTolerance = 0.01;
    int32_t size = item.FontSize;
    Columns c = Measure(item, size, lines, withHonorifics);
    // Sizes are whole hundredths of a millimetre, truncated toward zero, so each step only
    // shrinks; measuring again at the size taken keeps the fit exact whatever the rounding.
    for (int step = 0; step < 8; ++step) {
        double factor = 1.0;
        const double needed = c.cell * static_cast<double>(lines.size());
        if (across > 0 && needed > across + kTolerance) factor = across / needed;
        // The tighter direction decides: factors 0.8 across and 0.75 along take size 600 to 450.
        if (along > 0 && c.length > along + kTolerance) factor = std::min(factor, along / c.length);
        if (factor >= 1.0) break;
        // From the second step on an extra 1 % is taken off, so that small leftovers are settled
        // within the eight steps.
        int32_t smaller = static_cast<int32_t>(size * factor * (step == 0 ? 1.0 : 0.99));
        // Forces a change when truncation gave the same size again; a negative size moves towards
        // zero too.
        if (smaller == size) smaller = size > 0 ? size - 1 : size + 1;
        if (smaller == 0) break;
        size = smaller;
        c = Measure(item, size, lines, withHonorifics);
    }
    shrink_ = item.FontSize != 0 ? static_cast<double>(size) / item.FontSize : 1.0;

    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const double line = c.cell * static_cast<double>(i);
        auto place = [&](const std::string& text, double at) {
            if (text.empty()) return;
            CMyObjFont f = PieceFont(item, size, text);
            if (vertical) {
                // Columns run to the left: with a cell of 500 the third name stands 1000 left of
                // the item.
                f.Left = item.Left - static_cast<int32_t>(std::lround(line));
                f.Top = item.Top + static_cast<int32_t>(std::lround(at));
            } else {
                f.Left = item.Left + static_cast<int32_t>(std::lround(at));
                f.Top = item.Top + static_cast<int32_t>(std::lround(line));
            }
            pieces_.push_back(std::move(f));
        };
        // Family names end together, one space before the given names.
        place(l.family, c.familyEnd - Advance(item, size, l.family));
        place(l.given, c.givenAt);
        if (withHonorifics) place(l.honorific, c.honorificAt);
    }
}

void CMyNameBlock::Draw(CMyDC& dc, int offsetX, int offsetY, bool printing) const {
    for (const CMyObjFont& piece : pieces_) piece.Draw(dc, offsetX, offsetY, printing);
}
