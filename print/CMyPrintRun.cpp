#include "CMyPrintRun.h"

#include <algorithm>
#include <utility>

#include "CMyPrint.h"
#include "CMyPrintCalibration.h"
#include "CMyReplyCard.h"
#include "CPrn.h"
#include "FileSystem.h"
#include "PrintLayout.h"
#include "Sjis.h"

CMyPrintRun::CMyPrintRun(CPrn& renderer, CMyPrint& printer, NoticeFn notice)
    : prn_(renderer), print_(printer), notice_(std::move(notice)) {
    // Only a run prints on a printer: a layout made current for it brings its printer file.
    prn_.ReadPrinterFile = [this](const std::string& path) {
        return print_.LoadPrinterFile(path) == 0;
    };
}

CMyPrintRun::~CMyPrintRun() {
    prn_.ReadPrinterFile = nullptr;
}

void CMyPrintRun::KeepDialogPrinter() {
    const std::string& name = prn_.LayoutName;
    if (name.empty()) return;
    const CMyPrinterSettings& chosen = print_.DialogSettings();
    // A printer file is read only beside its layout file: a built-in layout never saved gets
    // its kind's defaults written, as the designer's OK would write them.
    const std::string layoutFile = LayoutFilePath(prn_.UserFolder(), name);
    bool written = true;
    if (!Fs().Exists(layoutFile)) {
        PrintLayout defaults;
        SetBuiltInLayout(defaults, prn_.CurrentKind());
        written = SaveLayoutFile(defaults, layoutFile) == 0;
    }
    if (!written ||
        CMyPrint::SavePrinterFile(PrinterFilePath(prn_.UserFolder(), name), chosen) != 0) {
        Tell(notice_, WarningRequest(Sjis(u8"プリンタ設定の保存に失敗しました。")));
        return;
    }
    print_.SetLayoutSettings(chosen);
    prn_.Layout().HasPrinter = 1;
}

int CMyPrintRun::RunJob(QWidget* owner, int currentPage, const std::string& title, int onlyPage) {
    pagesPrinted_ = 0;
    prn_.PrintedRecords.clear();
    print_.SetSenderCaption(prn_.SenderCaption());
    print_.SetOfferCardSide(CMyReplyCard::IsReplyCard(prn_.Layout()));
    CMyPrinterDC* dc = print_.OpenPrinter(owner, currentPage, title, 0);
    print_.SetSenderCaption(std::string());
    print_.SetOfferCardSide(false);
    if (dc == nullptr) return kNotOpened;
    // The face asked in the dialog, for this run only (the preview goes on showing the whole
    // card); a run without the question (norvela-cli) keeps the face it was given.
    struct KeepSide {
        int& side;
        int was;
        ~KeepSide() { side = was; }
    } keep{prn_.CardSide, prn_.CardSide};
    if (print_.CardSide() != 0) prn_.CardSide = print_.CardSide();
    if (print_.ChangedInDialog()) KeepDialogPrinter();
    int first = print_.FirstPage(), last = print_.LastPage();
    if (onlyPage > 0) first = last = onlyPage;
    if (limitFirst_ > 0 && limitLast_ > 0) {
        first = std::max(first, limitFirst_);
        last = std::min(last, limitLast_);
    }
    // A document without pages still comes out of the printer as one blank card.
    if (first > last || first > prn_.SheetCount()) {
        print_.EndDocument();
        Tell(notice_, WarningRequest(Sjis(u8"印刷データがありません。")));
        return kNoPages;
    }
    // A text cut at its box would print a wrong address: the cards of the pages chosen, on the
    // face chosen, are looked at before the document starts, so No leaves nothing behind.
    if (!prn_.ConfirmCutTexts(first, last)) {
        print_.EndDocument();
        return kNotOpened;
    }
    // The user's calibration of a real printer; a PDF file is exact.
    PrintOffset offset;
    const std::string queue = dc->Queue();
    if (!queue.empty() && PrinterOffset) offset = PrinterOffset(queue);
    prn_.PrintedToFile = queue.empty();
    prn_.SwitchToDeviceScale(*dc);
    int result = kPrinted;
    if (print_.StartDocument(Sjis(u8"宛名印刷")) == 1) {
        pagesPrinted_ = prn_.DrawPages(*dc, first, last, offset.x * 10, offset.y * 10);
        if (print_.EndDocument() != 1) result = kJobFailed;
    } else {
        result = kNotStarted;
    }
    prn_.RestoreDesignScale();
    return result;
}

int CMyPrintRun::Print(QWidget* owner, const std::string& name, int kind,
                       const std::string& condition, const std::string& sortKeys) {
    if (!prn_.PrepareRun(name, kind, condition, sortKeys)) return kNoData;
    return RunJob(owner, 0, name, 0);
}

int CMyPrintRun::PrintFromPreview(QWidget* owner, int page) {
    const int remembered = prn_.Records.Position();
    const int result = RunJob(owner, page == -1 ? 0 : -1, prn_.LayoutName, page == -1 ? 0 : page);
    prn_.Records.GoTo(remembered);
    return result == kNotOpened ? 0 : result == kPrinted ? 1 : result;
}
