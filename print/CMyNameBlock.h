// CMyNameBlock: a recipient and the family named with them (連名) set as one block in a name
// item, the way a card addressed to a family is written by hand:
//
//     山田　太郎　様
//     　　　花子　様
//     　　　健太　くん
//
// The first name is written whole; every further name stands on the next line (horizontal
// items) or in the next column to the left (vertical items), its given name starting where the
// first given name starts and its honorific where the first honorific starts. The family name
// is written once. A 連名 that carries a family name of its own (a whole name, family and given
// name parted by a space) keeps it: the family names then end together, one space before the
// given names, so the given names still line up. The block is shrunk as a whole — every name at
// the same size, the alignment kept — until it fits the item's box across and along its lines.
// More than kMaxNames names print the first name and 「ご家族様」 in the given names' place.
//
// The block works in the layout's units (1/100 mm) and measures with the item's own font, so
// the preview, a PDF and a printer place the same texts at the same spots. No window is
// involved.
#pragma once

#include <string>
#include <vector>

#include "CMyObjFont.h"

class CMyDC;

class CMyNameBlock {
  public:
    static constexpr int kMaxNames = 5;

    struct Joint {
        std::string name;       // a given name, or a whole name when the family name differs
        std::string honorific;  // Shift-JIS, as stored
    };

    // item: the name item (position, box, font, orientation). name and honorific: the
    // record's 名前 and 敬称; joint: its 連名 that are not empty, in order. withHonorifics false
    // for the item that prints names only.
    CMyNameBlock(const CMyObjFont& item, const std::string& name, const std::string& honorific,
                 const std::vector<Joint>& joint, bool withHonorifics);

    // Each text the block draws as an item of its own, at its place and (shrunk) size, drawn
    // without a frame of its own: the block as a whole is what fits the item's box.
    const std::vector<CMyObjFont>& Pieces() const { return pieces_; }
    // The size the names are drawn at against the item's own (1 when nothing was shrunk).
    double Shrink() const { return shrink_; }
    // Names drawn, 「ご家族様」 counting as one.
    int Names() const { return names_; }

    // Draws every piece as CMyObjFont::Draw draws an item.
    void Draw(CMyDC& dc, int offsetX, int offsetY, bool printing) const;

    // A name split at its first space (full-width or half-width) into family and given name;
    // without a space the whole name is the given name. Both are trimmed of spaces.
    static void Split(const std::string& name, std::string& family, std::string& given);

  private:
    std::vector<CMyObjFont> pieces_;
    double shrink_ = 1.0;
    int names_ = 0;
};
