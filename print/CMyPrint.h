// CMyPrint: the program's one door to the printer. It knows the default printer, the printer
// settings a layout may carry in its printer file (.prd, docs/format/prd.md) — a layout without
// one prints on the default printer with the queue's paper of the layout's size — and the device
// context of the job being printed; it opens the printer in one of the three ways of
// [OPT] PRINT_KIND and wraps document and page start and end with the messages the user sees
// when they fail, told to the caller's notice function.
//
// Printers are CUPS queues reached through Qt Print Support; a layout's printer settings are
// held as the device-mode and device-names blocks of CMyPrinterSettings. Dialogs are windows:
// the window layer installs them (SetDialogs); without them (norvela-cli, tests) the dialog
// ways of opening print without a dialog.
//
// The device context returned by the open operations is owned by this object and stays valid
// until EndDocument or the next open.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>

#include "CMyPrinterDC.h"
#include "CMyPrinterSettings.h"
#include "Messages.h"

class QPrinter;
class QWidget;
struct PrintLayout;

// The print dialogs' record (the role of PRINTDLG): page range and the settings to print with.
struct PrintRecord {
    int fromPage = 1;
    int toPage = 9999;
    int minPage = 1;
    int maxPage = 9999;
    bool startPageSet = false;  // from = the start page offered
    bool pageNumbersChosen = false;
    CMyPrinterSettings settings;
    // "差出人: …" when the job prints a sender's items, shown by the own dialog; else "".
    std::string senderCaption;
    // On a 往復はがき the own dialog asks which face goes through the printer
    // (CMyReplyCard::Side), the 返信 face first; 0 everywhere else.
    bool offerCardSide = false;
    int cardSide = 0;
};

// The dialogs, provided by the window layer (print_windows).
class IPrintDialogs {
  public:
    virtual ~IPrintDialogs() = default;
    // The program's own dialog TfrmPrnDlg: 0 closed, 1 print, 2 print with a changed printer.
    virtual int OwnPrintDialog(QWidget* owner, PrintRecord& record, const std::string& title,
                               int currentPage) = 0;
    // The system's print dialog on printer; sets the record's range. False on cancel.
    virtual bool SystemPrintDialog(QWidget* owner, QPrinter& printer, PrintRecord& record) = 0;
    // The system's print-setup dialog on printer. False on cancel.
    virtual bool PrintSetupDialog(QWidget* owner, QPrinter& printer) = 0;
    // The file a job for a PDF file that names none is written to, asked of the user and
    // starting from suggested; "" when they cancel. Whoever cannot ask prints no such job.
    virtual QString PdfFileName(QWidget* owner, const QString& suggested) {
        (void)owner;
        (void)suggested;
        return QString();
    }
};

class CMyPrint {
  public:
    CMyPrint();
    ~CMyPrint();
    CMyPrint(const CMyPrint&) = delete;
    CMyPrint& operator=(const CMyPrint&) = delete;

    // The current layout (its HasPrinter says whether the layout settings are in force).
    void SetLayout(PrintLayout* layout) { layout_ = layout; }
    // [OPT] PRINT_KIND: 0 own dialog, 1 system dialog, 2 none.
    void SetPrintKind(int kind) { printKind_ = kind; }
    int PrintKind() const { return printKind_; }
    void SetDialogs(IPrintDialogs* dialogs) { dialogs_ = dialogs; }
    // Where the printer's messages go as they arise (a printer file that cannot be read, a
    // printer that cannot be reached, a document or page the printer refused); unset, nobody is
    // told.
    void SetNotice(NoticeFn notice) { notice_ = std::move(notice); }
    IPrintDialogs* Dialogs() const { return dialogs_; }
    // Settings that stand in for the layout's and the default printer in every open until
    // cleared (norvela-cli --printer and --pdf); empty settings clear it.
    void SetPrinterOverride(const CMyPrinterSettings& settings) { override_ = settings; }
    // What the next dialogs show about the sender (PrintRecord::senderCaption); "" for none.
    void SetSenderCaption(const std::string& caption) { senderCaption_ = caption; }
    // Whether the next dialogs ask for a 往復はがき's face, and the face chosen in the last.
    void SetOfferCardSide(bool offer) { offerCardSide_ = offer; }
    int CardSide() const { return record_.cardSide; }

    // 1 or 0; with onlyOnce 1 and the default known, nothing is fetched again.
    int GetDefaultPrinter(QWidget* owner, int onlyOnce);
    // 1 reachable, 0 no layout settings held, -1 the layout's printer cannot be reached.
    int CheckLayoutPrinter();
    // 0 read; -1 no such file; -2 not "PR"; -3 name longer than 254; -4 record size not 84;
    // -5 the file ends inside a block. Codes below -1 are shown as "印刷設定エラー(%d)".
    int LoadPrinterFile(const std::string& path);
    // 0 written; 1 cancelled; -1 the file cannot be created.
    int SetupLayoutPrinter(QWidget* owner, const std::string& path, int startFromLayout);
    // Writes settings as a printer file (atomically); 0 or -1.
    static int SavePrinterFile(const std::string& path, const CMyPrinterSettings& settings);

    CMyPrinterDC* OpenPrinter(QWidget* owner, int currentPage, const std::string& title,
                              int ignoreLayout);
    CMyPrinterDC* OpenWithPrintDialog(QWidget* owner, int currentPage, const std::string& title,
                                      int ignoreLayout);
    CMyPrinterDC* OpenWithCommonDialog(QWidget* owner, int ignoreLayout);
    CMyPrinterDC* OpenWithoutDialog(QWidget* owner, int ignoreLayout);
    CMyPrinterDC* OpenDefault(QWidget* owner);

    // Where a PDF of the job named title is first offered: folder/title.pdf, a title that
    // cannot name a file (empty, or with a slash) giving way to 宛名印刷.pdf.
    static QString SuggestedPdfFile(const QString& folder, const std::string& title);

    int StartDocument(const std::string& name);
    // Ends the document started (handing a queue's job to CUPS) and releases the context.
    // 1, or 0 after telling the user (caption "注意") that the job failed at its end — the
    // file could not be written, or CUPS refused the job — so no failure passes as printed.
    int EndDocument();
    void StartPage();
    void EndPage();

    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }
    void SetStartPage(int n) { startPage_ = n; }

    // Whether the user changed the printer, paper or orientation in the dialog of the last open
    // (the own dialog's プリンタ設定..., or the system dialog), and the settings then chosen:
    // a print run keeps them for its layout.
    bool ChangedInDialog() const { return changedInDialog_; }
    const CMyPrinterSettings& DialogSettings() const { return dialogSettings_; }

    // The layout's own paper on the printer of settings: the queue's paper of the layout's
    // size (the sheet's for labels), standing as the layout does; settings unchanged without
    // a layout, a size or a printer.
    CMyPrinterSettings WithLayoutPaper(const CMyPrinterSettings& settings) const;

    CMyPrinterDC* DeviceContext() { return dc_.get(); }
    const CMyPrinterSettings& DefaultSettings() const { return defaultSettings_; }
    const CMyPrinterSettings& LayoutSettings() const { return layoutSettings_; }
    void SetLayoutSettings(const CMyPrinterSettings& s) { layoutSettings_ = s; }
    const std::string& Driver() const { return driver_; }
    const std::string& Device() const { return device_; }
    const std::string& Port() const { return port_; }

  private:
    // The settings to start from: the layout's when in force and reachable, else the default
    // printer with the layout's paper (the default printer's own paper for a list).
    CMyPrinterSettings ChooseSettings(int ignoreLayout);
    void ResetPrintRecord(const CMyPrinterSettings& chosen, int maxPage);
    void TakeNames(const CMyPrinterSettings& settings);
    CMyPrinterDC* CreateContext(const CMyPrinterSettings& settings);
    // A context that prints to a PDF file of no name gets one from the user; false, with the
    // context dropped, when they cancel or nobody can ask.
    bool NameOutputFile(QWidget* owner);

    PrintLayout* layout_ = nullptr;
    CMyPrinterSettings override_;
    std::string senderCaption_;
    std::string title_;  // the job's, for the name of a PDF file asked for
    bool offerCardSide_ = false;
    int printKind_ = 0;
    IPrintDialogs* dialogs_ = nullptr;
    NoticeFn notice_;
    std::unique_ptr<CMyPrinterDC> dc_;
    bool documentStarted_ = false;
    bool defaultKnown_ = false;
    CMyPrinterSettings defaultSettings_;
    CMyPrinterSettings layoutSettings_;
    std::string pageSetup_ = std::string(84, '\0');
    std::string driver_, device_, port_;
    PrintRecord record_;
    bool changedInDialog_ = false;
    CMyPrinterSettings dialogSettings_;
    int firstPage_ = 1;
    int lastPage_ = 9999;
    int startPage_ = 0;
};
