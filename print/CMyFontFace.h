// CMyFontFace: the fonts the layouts name, as this machine has them.
//
// Layouts carry Windows face names ("ＭＳ ゴシック", "@ＭＳ 明朝" …). They resolve through a
// substitution table to metric-compatible IPA faces; a face this machine does not have falls
// back to IPAGothic, never to a font without Japanese glyphs. The LOGFONT height sign rule is
// applied here: a negative height is the character (em) height, a positive one the cell height
// (ascent + descent).
//
// Faces are shared and cached for the life of the process; a CMyFontFace is cheap to copy. The
// HarfBuzz face is built from the very tables Qt renders from, so glyph numbers always match.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>
#include <string>

#include "CMyObjFont.h"

struct hb_face_t;

class CMyFontFace {
  public:
    // The family a stored face name (Shift-JIS, with or without "@") stands for here.
    static QString ResolveFamily(const std::string& faceName);
    // True for a vertical ("@") face.
    static bool IsVerticalFace(const std::string& faceName);

    // The font of an item: family, style and a pixel size on the device from the LOGFONT
    // height in device pixels (sign rule above).
    static QFont MakeFont(const LogFontA& logFont, int height);

    // The em size of a LOGFONT height given in any unit (sign rule above), in that unit.
    static double EmSize(const LogFontA& logFont, double height);
    // The item's face at a fractional pixel size (an em of em units); invalid without the face.
    static QRawFont MakeRawFont(const LogFontA& logFont, double em);

    // The font a font dialog opens on for an item: the family installed for its face
    // ("ＭＳ ゴシック" → IPAGothic), its style, and its size on paper in points. fontSize is
    // the item's CMyObjFont::FontSize (1/100 mm, the sign rule above).
    static QFont DialogFont(const LogFontA& logFont, int fontSize);

    // A face at em that has c, for a character the item's face lacks (a 外字's 𠮷 in
    // IPAGothic): IPAmj明朝, which has the official name characters, else the first installed
    // family that has it; invalid when none has it.
    static QRawFont FallbackRawFont(char32_t c, double em);

    // HarfBuzz face over the tables of raw (owned by the cache; never null for a valid raw).
    static hb_face_t* HarfBuzzFace(const QRawFont& raw);
};
