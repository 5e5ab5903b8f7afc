// CMyPrinterSettings: one printer's settings as the two opaque blocks a layout's printer file
// stores whole — the device-mode block (DEVMODE) and the device-names block (DEVNAMES) — and
// their meaning for Qt Print Support on CUPS (docs/format/prd.md).
//
// Device-mode block: the 156 bytes of a DEVMODEA (device name, orientation and paper size at
// their Windows offsets, copies, duplex, resolution, form name), followed by a driver tail that
// holds what Qt needs to restore the printer's settings exactly (page size, resolution, duplex,
// colour, output file, CUPS options). Device-names block: DEVNAMES — three 16-bit offsets and a
// default flag, then driver "cups", device = the CUPS queue (or "PDF" for a file) and port =
// the device URI or the file path. Blocks written by the Windows program are read for their
// printer name, paper and orientation; anything else in them is kept but not used.
//
// Every accessor stays inside the blocks, whatever they hold.
#pragma once

#include <cstdint>
#include <string>

class QPrinter;

class CMyPrinterSettings {
  public:
    std::string DevMode;
    std::string DevNames;

    bool Empty() const { return DevMode.empty() && DevNames.empty(); }

    // The blocks of what printer is set to (queue or PDF file, paper, orientation …).
    static CMyPrinterSettings FromPrinter(const QPrinter& printer);
    // Sets printer up from the blocks: queue or file, paper, orientation, resolution, duplex,
    // copies, CUPS options; full-page mode, so the origin is the paper's edge. False when the
    // blocks name no printer.
    bool ApplyTo(QPrinter& printer) const;

    // Whether the blocks print to a PDF file rather than a queue. A CUPS queue may itself be
    // named PDF (cups-pdf's is): the tail's queue line tells the two apart.
    bool ToFile() const;

    // Printing to a PDF file of one page size (millimetres), at resolution dpi.
    static CMyPrinterSettings PdfFile(const std::string& path, double widthMm, double heightMm,
                                      int resolution = 1200);

    // From the device-mode block ("" / 0 when missing).
    std::string DeviceName() const;
    int Orientation() const;  // 1 portrait, 2 landscape
    int PaperSize() const;    // Windows paper number (DMPAPER_*)
    // The paper's length and width in tenths of a millimetre, as the block stores them.
    int PaperLength() const;
    int PaperWidth() const;
    // From the device-names block, each at most 59 bytes.
    std::string Driver() const;
    std::string Device() const;
    std::string Port() const;

    // "はがき", "A4シート(210×297mm)" … for a paper number (Shift-JIS).
    static std::string PaperName(int paperSize);

    // Device-names block of three names.
    static std::string MakeDevNames(const std::string& driver, const std::string& device,
                                    const std::string& port);
};
