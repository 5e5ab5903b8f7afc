// CPrn: the address page renderer. It makes a named layout current (with its background
// picture), keeps the marked sender's data, owns the record set of a run (PrepareRun: the
// records, in order, that the run's pages show) and draws any page of it — one record, or one
// sheet of labels — in the current layout on a device context: a painter and what it covers,
// be it a printer's page, a PDF page, a picture or the preview's screen. It knows no printer
// and no window; a print run (CMyPrintRun) puts its pages on a printer.
//
// CPrn works on a layout it does not own (the settings object's current layout) and on the
// address-book table it is bound to; both must outlive it. The folders it reads layouts and
// pictures from are given with SetFolders. ReadPrinterFile, set by a print run, reads the
// layout's printer file; without it a layout never carries printer settings.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "CMyBitmap.h"
#include "CMyCardSenders.h"
#include "CMyNameBlock.h"
#include "CMyRec.h"
#include "CMyRecipientBarcode.h"
#include "Messages.h"
#include "PrintLayout.h"

class CMyDB;
class CMyDC;

// The screen window a page is drawn for (the preview); null means a printer.
class CPageView {
  public:
    virtual ~CPageView() = default;
    // Asks the window to repaint.
    virtual void Invalidate() {}
};

// A record whose text does not fit an item even condensed (it is cut at the item's box).
struct TextOverflow {
    int row = 0;             // position in Records
    std::string name;        // the record's 名前 (Shift-JIS)
    std::vector<int> items;  // the items, in number order
};

class CPrn {
  public:
    // The items that print the sender's data (差出人_氏名 … 差出人_備考２).
    static constexpr int kFirstSenderItem = 28;
    static constexpr int kLastSenderItem = 47;

    explicit CPrn(PrintLayout* layout);

    // Shift-JIS program paths: the user folder holds layouts and printer files, the program
    // folder the background pictures.
    void SetFolders(const std::string& userFolder, const std::string& programFolder);
    // The address-book table the record set and the sender are taken from.
    void SetTable(CMyDB* table) { table_ = table; }

    PrintLayout& Layout() { return *layout_; }
    const std::string& UserFolder() const { return userFolder_; }
    // The kind of the layout LoadLayout made current.
    int CurrentKind() const { return layoutKind_; }
    // Reads the printer file at path (Shift-JIS) for the layout being made current: true when
    // the layout then carries printer settings.
    std::function<bool(const std::string& path)> ReadPrinterFile;
    // Where the renderer's messages go as they arise: a background picture that cannot be
    // read, a run without records, recipients whose sender is not found, a page the device
    // refused. Unset, nobody is told.
    NoticeFn Notice;
    // Asks the renderer's questions (texts that do not fit); unset, every question is No.
    ConfirmFn Confirm;

    // Makes the layout called name current, with its printer file and background picture.
    void LoadLayout(const std::string& name, int kind);
    // Reads the senders of the run's cards (CMyCardSenders), the marked one as Sender(): 0, or
    // the record set's code (no sender marked).
    int LoadSender();
    // The sender the current record's card carries: the sender record its 差出人名 names,
    // else Sender().
    const SenderData& CardSender() const;
    // How many records of Records name a sender (差出人名) that no sender record carries.
    int UnknownSenders() const;
    // "差出人が見つからない宛名がN件あります。" when UnknownSenders is not 0, else "".
    std::string UnknownSendersWarning() const;

    // "差出人: " and the sender's name ("なし" when none is marked) when the current layout
    // prints one of the sender's items; "" when it prints none.
    std::string SenderCaption() const;

    // Makes the layout and the records of a run current, for a print run or the preview: the
    // records of condition in the order of sortKeys, in the layout called name. False (after
    // the message) when nothing matches, or when the user cancels at the label start. Texts
    // that do not fit are not looked for here (the preview frames them red as it draws them):
    // whatever sends pages to paper or a file asks ConfirmCutTexts first.
    bool PrepareRun(const std::string& name, int kind, const std::string& condition,
                    const std::string& sortKeys);

    // The table records the last run drew, in print order, and whether it went into a file.
    std::vector<int> PrintedRecords;
    bool PrintedToFile = false;
    // The user's tick: a run into a file (PDF) counts as cards sent too.
    bool RecordFileRuns = false;
    // The New Year a 年賀状 run prints for (its 喪中 contacts are left out); 0 the current one.
    int NewYear = 0;
    int PrintYear() const;

    // Label layouts: the label (slot from 0, row by row) at which the first sheet of a run
    // starts, so a partly used sheet can be printed on; later sheets start at their first
    // label. Page layouts ignore it; a slot beyond the sheet counts as 0. Each PrepareRun
    // starts again from 0 and then asks ChooseStart, when set, which may set it (false
    // cancels the run or the preview).
    void SetStartLabel(int slot) { startLabel_ = slot; }
    int StartLabel() const;
    std::function<bool()> ChooseStart;
    // Sheets (pages) of the current records, the sheet (from 0) of a record row, and the first
    // row of a sheet, with the start label counted in.
    int SheetCount() const;
    int SheetOfRow(int row) const;
    int FirstRowOfSheet(int sheet) const;

    // Draws the record under the cursor of Records. window: the screen window (the page is
    // filled white and the background drawn) or null for a printer. Offsets in 1/100 mm.
    void DrawPage(CPageView* window, CMyDC& dc, int offsetX, int offsetY);
    // One sheet of labels from the cursor's record on; the cursor is left where it was. The
    // offsets (1/100 mm) move every label.
    void DrawLabelSheet(CPageView* window, CMyDC& dc, int offsetX = 0, int offsetY = 0);
    // Page sheet (from 0, as DrawPageAt counts) as the preview shows it, drawn at factor times
    // the design scale (zoom × the screen's pixel ratio) on a device of that size: the
    // background picture is scaled with the page, so it lines up at every factor. The cursor is
    // left where it was; false when the run has no such page.
    bool DrawPreview(int sheet, CPageView* window, CMyDC& dc, double factor);
    // The preview page's size at the design scale, in pixels (W x H).
    int PageWidth() const;
    int PageHeight() const;

    // The records of Records, rows first..end-1, whose text does not fit an enabled item of
    // CardSide even when condensed; the cursor is left where it was.
    std::vector<TextOverflow> FindOverflows(int first = 0, int end = INT_MAX);
    // Asked before pages first..last (1-based, as DrawPages counts) go to paper or a file: the
    // records on them whose text is cut at its box, if any, go to ConfirmOverflow. True when
    // there are none or the user says to print them all the same; false when nothing may go
    // out.
    bool ConfirmCutTexts(int first, int last);
    // Whether the item's text (already given to it) fits its box, condensed if need be.
    bool ItemFits(int item) const;
    // Asked before pages go out when texts do not fit (false cancels the run). Unset, the
    // question "N件の宛名で文字が枠に収まりません。印刷しますか？" goes to Confirm, No by
    // default, with the first few names.
    std::function<bool(const std::vector<TextOverflow>&)> ConfirmOverflow;
    // The question's text for overflows (Shift-JIS).
    static std::string OverflowQuestion(const std::vector<TextOverflow>& overflows);

    // The text item prints for the record under the cursor (conversions applied); false when
    // the item is not drawn (an item that prints a field but names none).
    bool ItemText(int item, std::string& text) const;
    // The 連名 of the record under the cursor that are not empty, with their honorifics.
    std::vector<CMyNameBlock::Joint> JointNames() const;
    // Whether item is a name item (宛名_氏名, 宛名_氏名　様) that prints the record's 連名 with
    // its name, as one block.
    bool PrintsNameBlock(int item) const;
    // The current layout's conversions of an address line (CMyAddressText): "－" becomes its
    // HyphenChar (vertical items only), digits kanji numerals as its KanjiDigits says.
    void ReplaceHyphens(std::string& text) const;
    void KanjiDigits(std::string& text) const;

    // Every item's scales become the device's for a run; RestoreDesignScale gives them back
    // the design scales item 0 had before.
    void SwitchToDeviceScale(const CMyDC& dc);
    void RestoreDesignScale();
    // Draws sheet (from 0, as SheetOfRow counts; a page on page layouts) of Records — its
    // record, or its labels from the start label on — as a printer gets it; the cursor is left
    // where it was. False when the run has no such sheet.
    bool DrawPageAt(int sheet, CMyDC& dc, int offsetX = 0, int offsetY = 0);
    // Draws pages first..last (1-based; pages beyond the run are not there) of Records with
    // DrawPageAt, a page started and ended around each; the cursor is left past the last
    // record. Returns the pages drawn. The caller opens the document and switches the scales.
    int DrawPages(CMyDC& dc, int first, int last, int offsetX = 0, int offsetY = 0);

    CMyBitmap Background;
    // The recipient's customer barcode; LoadLayout reads its item. Without a postal dictionary
    // (SetPostal) no page carries one.
    CMyRecipientBarcode Barcode;
    // On a 往復はがき, the face the pages print (CMyReplyCard::Side); every item elsewhere.
    int CardSide = 0;
    CMyRec Records;
    std::string LayoutName;
    // The marked sender LoadSender read.
    const SenderData& Sender() const { return senders_.Marked(); }

  private:
    // Sheet of Records — its record, or its labels from the start label on — for window (null:
    // a printer); the cursor is left where it was. False when the run has no such sheet.
    bool DrawSheet(int sheet, CPageView* window, CMyDC& dc, int offsetX, int offsetY);
    // On a 年賀状 layout (name, kind), takes the households in mourning in PrintYear out of
    // Records and tells how many; false, after "印刷データがありません。", when none is left.
    // unknown becomes UnknownSenders of the records left, counted in the same pass; it is left
    // as it was on other layouts.
    bool LeaveOutMourning(const std::string& name, int kind, int& unknown);
    // 差出人名's field in the table, or -1.
    int OwnSenderField() const;
    // Whether record names (in field, OwnSenderField) a sender no sender record has.
    bool NamesUnknownSender(int field, int record) const;
    static std::string UnknownSendersText(int n);
    // The warnings the record set left (a damaged record, a condition that cannot be made).
    void TellRecordWarnings();

    CMyCardSenders senders_;
    int startLabel_ = 0;
    int layoutKind_ = 2;  // the kind of the layout LoadLayout made current

    PrintLayout* layout_ = nullptr;
    CMyDB* table_ = nullptr;
    std::string userFolder_;
    std::string programFolder_;
    double savedScaleX_ = 0;
    double savedScaleY_ = 0;
    bool scalesSwitched_ = false;
    double backgroundScale_ = 1.0;  // the preview's factor while it draws
};
