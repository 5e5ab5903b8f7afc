// CMyColumnZoom: the main list's column widths under its zoom ([OPT] RITU). HyoList.dat and
// ListColumns keep every width as it is at 100 %; the grid shows it times the zoom. A width
// worked back from a rounded zoomed one would lose a pixel at each round of zooms and
// restarts (郵便番号 65 → 64, shown "100-00…"); kept unzoomed, it never changes unless the
// user drags the column.
#pragma once

class CMyColumnZoom {
  public:
    // The pixels a column of stored (100 %) width takes at percent.
    static int Shown(int stored, int percent);
    // What to keep for a column shown `shown` pixels wide at percent whose kept width is
    // stored: stored itself while the grid shows exactly that, else the shown width at 100 %
    // (the user dragged it), rounded.
    static int Stored(int shown, int percent, int stored);
};
