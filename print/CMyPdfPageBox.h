// CMyPdfPageBox: the page box of a PDF written by Qt, made exact.
//
// Qt's PDF engine writes every page's /MediaBox in whole points (a postcard of 100 × 148 mm
// comes out as 284 × 419 pt, 100.19 × 147.82 mm), although it places the drawing exactly,
// measured from the page's top edge. SetExact rewrites each box to the paper's size to the
// hundredth of a millimetre and better, keeping the top edge where the drawing is anchored (the
// box's lower edge moves instead), and moves the cross-reference table's offsets by the bytes
// it added. A file not laid out as Qt writes it is left alone (false).
//
// Qt also writes, for every page, a resource dictionary of its own, an empty annotation array
// and the length of the page's content as an object apart. SetExact lets pages of the same
// resources share one dictionary, drops the empty arrays and writes each stream's length in
// its dictionary; the objects left out become free entries of the table.
#pragma once

#include <string>

class CMyPdfPageBox {
  public:
    // pdf: the whole file. widthMm × heightMm: the paper.
    static bool SetExact(std::string& pdf, double widthMm, double heightMm);
};
