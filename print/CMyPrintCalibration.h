// CMyPrintCalibration: how far a printer feeds its postcards off — the horizontal and vertical
// offset, in tenths of a millimetre, that the user reads off the calibration page — kept per user
// and per printer in the user's settings file (KivUser.ini, section [PRNPOS], one key per CUPS
// queue), never in layout or printer files, which stay as the Windows program reads them.
//
// Print runs of addresses on a real printer move every item by the printer's offset; PDF files,
// the preview, the designer and list printing are exact and never use it.
//
// What a caller may rely on: offsets are whole tenths of a millimetre within ±50 (±5.0 mm); a
// stored value outside that range, or one that does not read as two numbers, counts as no
// offset. Queue names are stored with every byte outside [A-Za-z0-9_.@-] written as %XX, so no
// name can break the settings file.
#pragma once

#include <string>

class CMyDC;
class CMyGlobal;
class QPainter;

struct PrintOffset {
    int x = 0;  // tenths of a millimetre, + moves right
    int y = 0;  // tenths of a millimetre, + moves down
    bool operator==(const PrintOffset&) const = default;
};

class CMyPrintCalibration {
  public:
    static constexpr int kLimit = 50;

    // The settings file of the user (Shift-JIS path).
    explicit CMyPrintCalibration(std::string userSettingsFile)
        : file_(std::move(userSettingsFile)) {}
    explicit CMyPrintCalibration(const CMyGlobal& global);

    // The offset stored for queue, {0, 0} when none.
    PrintOffset Offset(const std::string& queue) const;
    // Stores the offset for queue ({0, 0} removes nothing: it is stored as 0,0). False when an
    // offset is out of range, the queue name is empty, or the file cannot be written.
    bool SetOffset(const std::string& queue, PrintOffset offset);

    // The key of a queue in [PRNPOS].
    static std::string Key(const std::string& queue);
    // "+1.5" … for tenths of a millimetre; and back: false for text that is no offset in range.
    static std::string Format(int tenths);
    static bool Parse(const std::string& text, int& tenths);

    // Draws the calibration page on dc (paper widthMm x heightMm, origin at the paper's edge):
    // millimetre rulers along the top and left edges, crosses at 20 mm from each corner and at
    // the centre, with the printer's name and the date (Shift-JIS texts). CMyCalibrationPrint
    // puts it on a printer.
    static void DrawPage(CMyDC& dc, double widthMm, double heightMm, const std::string& printer,
                         const std::string& date);

  private:
    std::string file_;
};
