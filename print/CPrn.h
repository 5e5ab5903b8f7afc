// CPrn: the address page renderer. It makes a named layout current (with its printer file and
// background picture), keeps the marked sender's data, owns the record set of a run and draws
// one record — or one sheet of labels — in the current layout on a device context.
//
// CPrn works on a layout it does not own (the settings object's current layout) and on the
// address-book table it is bound to; both must outlive it. The folders it reads layouts and
// pictures from are given with SetFolders. The printer object, when given, reads the layout's
// printer file; without one a layout never carries printer settings.
#pragma once

#include <string>

#include "CMyBitmap.h"
#include "CMyRec.h"
#include "PrintLayout.h"

class CMyDB;
class CMyDC;
class CMyPrint;

// The screen window a page is drawn for (the preview); null means a printer.
class CPageView {
  public:
    virtual ~CPageView() = default;
    // Asks the window to repaint.
    virtual void Invalidate() {}
};

struct SenderData {
    std::string Name, Prefecture, Address1, Address2, PostalCode, Phone, Fax, Mobile, Mail,
        HomePage, Remark1, Remark2;
};

class CPrn {
  public:
    CPrn(PrintLayout* layout, CMyPrint* printer = nullptr);

    // Shift-JIS program paths: the user folder holds layouts and printer files, the program
    // folder the background pictures.
    void SetFolders(const std::string& userFolder, const std::string& programFolder);
    // The address-book table the record set and the sender are taken from.
    void SetTable(CMyDB* table) { table_ = table; }

    PrintLayout& Layout() { return *layout_; }

    // Makes the layout called name current, with its printer file and background picture.
    void LoadLayout(const std::string& name, int kind);
    // Fills Sender from the first marked sender: 0, or the record set's code (no sender).
    int LoadSender();

    // Draws the record under the cursor of Records. window: the screen window (the page is
    // filled white and the background drawn) or null for a printer. Offsets in 1/100 mm.
    void DrawPage(CPageView* window, CMyDC& dc, int offsetX, int offsetY);
    // One sheet of labels from the cursor's record on; the cursor is left where it was.
    void DrawLabelSheet(CPageView* window, CMyDC& dc);

    // The text item prints for the record under the cursor (conversions applied); false when
    // the item is not drawn (an item that prints a field but names none).
    bool ItemText(int item, std::string& text) const;
    // "－" becomes HyphenChar (vertical address items only).
    void ReplaceHyphens(std::string& text) const;
    // Full-width digits become kanji numerals, digit by digit.
    void KanjiDigits(std::string& text) const;

    // Every item's scales become the device's for a run; RestoreDesignScale gives them back
    // the design scales item 0 had before.
    void SwitchToDeviceScale(const CMyDC& dc);
    void RestoreDesignScale();
    // Draws pages first..last (1-based; records before and after are passed over) of the
    // records of Records from the first one, one page per record or per sheet of labels, with
    // a page started and ended around each. Returns the pages drawn. The caller opens the
    // document and switches the scales.
    int DrawPages(CMyDC& dc, int first, int last);

    CMyBitmap Background;
    CMyRec Records;
    std::string LayoutName;
    SenderData Sender;

  private:
    PrintLayout* layout_ = nullptr;
    CMyPrint* printer_ = nullptr;
    CMyDB* table_ = nullptr;
    std::string userFolder_;
    std::string programFolder_;
    double savedScaleX_ = 0;
    double savedScaleY_ = 0;
    bool scalesSwitched_ = false;
};
