// PrintLayout: a print layout — the paper, the label sheet and the 53 numbered items that say
// where each piece of an address is printed — with the built-in defaults of every layout kind,
// the layout file (.ndp, docs/format/ndp.md), the kind rule for layout names and the list of
// layout names (KivRepList.dat).
//
// The program holds one current layout (owned by the settings object); these operations work on
// any PrintLayout given to them, so tests and norvela-cli need no settings object. Lengths are
// hundredths of a millimetre. Paths are Shift-JIS program paths with '/'.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CMyObjFont.h"

class CMyLine;

constexpr int kLayoutItemCount = 53;
constexpr int kLayoutVersion = 20104;

struct LayoutItem {
    uint8_t Enabled = 0;
    char FieldName[39] = {};  // fixed by the item number, never stored
    CMyObjFont Font;
};

struct PrintLayout {
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    char BackImage[260] = {};
    uint8_t Reserved = 0;
    uint8_t LabelSheet = 0;
    int32_t SheetWidth = 0;
    int32_t SheetHeight = 0;
    int32_t SheetLeft = 0;
    int32_t SheetTop = 0;
    int32_t LabelGapX = 0;
    int32_t LabelGapY = 0;
    int32_t LabelColumns = 0;
    int32_t LabelRows = 0;
    uint16_t HyphenChar = 0;
    uint8_t KanjiDigits = 0;
    int HasPrinter = 0;  // not stored
    LayoutItem Items[kLayoutItemCount];

    // Labels across and down; 0 counts as 1. The reader keeps both at most 99; whatever a
    // caller stored, the product does not overflow.
    int Columns() const { return LabelColumns > 0 ? LabelColumns : 1; }
    int Rows() const { return LabelRows > 0 ? LabelRows : 1; }
    int RecordsPerPage() const {
        const int64_t n = LabelSheet == 1 ? int64_t{Columns()} * Rows() : 1;
        return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
    }
};

// The designer's label of item i ("宛名_氏名" …) and its field name ("名前" or ""), Shift-JIS;
// "" for a number outside 0..52.
std::string LayoutItemLabel(int item);
std::string LayoutItemFieldName(int item);

// The built-in defaults of kind (numbers without defaults of their own give kind 2's);
// HasPrinter becomes 0. Every item's font starts as a fresh one (no style, colour or opaque
// background carries over from the layout that was current); DrawInFrame stays as it was.
void SetBuiltInLayout(PrintLayout& layout, int kind);

// Kind of a stored layout, from its name (Shift-JIS): 1 年賀…, 3 封筒…, 4 封筒… with 裏, else 2.
int LayoutKind(const std::string& name);

// The background picture's path: "" for none; BackImage itself when it names a folder (holds a
// backslash or '/', scanned by characters); else the file of that name in programFolder.
std::string BackImagePath(const PrintLayout& layout, const std::string& programFolder);

// Layout and printer file of a layout name inside a user folder.
std::string LayoutFilePath(const std::string& userFolder, const std::string& name);
std::string PrinterFilePath(const std::string& userFolder, const std::string& name);

// Writes layout in the current version, replacing the file atomically (a failed write leaves
// the old file); 0 or -1.
int SaveLayoutFile(const PrintLayout& layout, const std::string& path);

// Result of ReadLayoutFile.
enum LayoutReadResult {
    kLayoutRead = 0,     // the file was read whole
    kLayoutNoFile = 1,   // no such file: the defaults stay
    kLayoutTooOld = 2,   // version 20101 or lower: the defaults stay
    kLayoutDamaged = 3,  // the file ends early or is inconsistent: what was read stands,
                         // the rest keeps the defaults; a header or an item holding a value
                         // no paper has (a length beyond 1 m, more than 99 labels, a scale
                         // not in (0, 1] pixel per 1/100 mm) keeps its defaults
};

// The shared reading steps: the kind's defaults, then the file over them. printerStep runs
// where the printer file is dealt with (after the header, before the items); it may be empty.
int ReadLayoutFile(PrintLayout& layout, const std::string& path, int kind,
                   const std::function<void(PrintLayout&)>& printerStep = {});

// The same over the bytes of a file already read, on top of whatever layout holds.
int ReadLayoutBytes(PrintLayout& layout, const std::string& data,
                    const std::function<void(PrintLayout&)>& printerStep = {});

// DrawInFrame of every item (not stored; this program draws framed, as on Windows NT).
void SetDrawInFrame(PrintLayout& layout, int on);

// The list of layout names: "KivRepList.dat", or the five default names when that file is
// missing or holds no line. Returns the number of names.
int LoadLayoutNames(CMyLine& names, const std::string& path);
