/*
 * Chooses printer settings, opens a printer context on them and runs a document through it,
 * telling the user of failures through notice_. OpenPrinter follows printKind_ to one of three
 * ways of opening, which finish any earlier document, pick settings and leave the context in dc_.
 * The caller then goes through StartDocument, StartPage and EndPage for its pages, and
 * EndDocument. The returned context belongs to dc_ and dies with EndDocument or the next opening,
 * so a caller must not keep the pointer. A layout's own printer settings are read and written here
 * as a small binary file.
 */
#include "CMyPrint.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "CMyQueuePaper.h"
#include "FileSystem.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "QtText.h"
#include "Sjis.h"

namespace {

// Writes the lowest byte first whatever the machine's own order, so 84 becomes 54 00 00 00 in hex.
// GetI32 is its counterpart.
void PutI32(std::string& out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Moves pos only on success; with fewer than four bytes left, pos and v stay as they were.
bool GetI32(const std::string& data, size_t& pos, int32_t& v) {
    if (pos + 4 > data.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + pos;
    v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                             (static_cast<uint32_t>(p[2]) << 16) |
                             (static_cast<uint32_t>(p[3]) << 24));
    pos += 4;
    return true;
}

// Whether two settings print on the same queue or file, paper and orientation (copies and the
// like aside).
bool SamePaper(const CMyPrinterSettings& a, const CMyPrinterSettings& b) {
    // Settings that lack a device fall back on the device name, so one side naming it either way
    // still compares equal.
    auto device = [](const CMyPrinterSettings& s) {
        return s.Device().empty() ? s.DeviceName() : s.Device();
    };
    return device(a) == device(b) && a.PaperSize() == b.PaperSize() &&
           a.Orientation() == b.Orientation() && a.PaperWidth() == b.PaperWidth() &&
           a.PaperLength() == b.PaperLength();
}

}  // namespace

CMyPrint::CMyPrint() = default;

CMyPrint::~CMyPrint() {
    // A document still open is dropped, never sent half-done.
    documentStarted_ = false;
    dc_.reset();
}

// With onlyOnce 1 an earlier lookup is reused, including one that found no printer, so the
// settings can be empty after a return of 1. With 0 the system is asked again, which notices a
// default printer changed in the meantime.
int CMyPrint::GetDefaultPrinter(QWidget*, int onlyOnce) {
    if (onlyOnce == 1 && defaultKnown_) return 1;
    defaultSettings_ = CMyPrinterSettings();
    defaultKnown_ = true;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return 0;
    QPrinter printer(info, QPrinter::HighResolution);
    defaultSettings_ = CMyPrinterSettings::FromPrinter(printer);
    TakeNames(defaultSettings_);
    return 1;
}

// Returns 1 when the settings can be used, 0 when there are none and -1 when their queue is not on
// this machine. Both failures show a message, so each call may put one before the user.
int CMyPrint::CheckLayoutPrinter() {
    if (layoutSettings_.Empty()) {
        Tell(notice_, WarningRequest(Sjis(u8"プリンタ設定がされていません。")));
        return 0;
    }
    const std::string device =
        layoutSettings_.Device().empty() ? layoutSettings_.DeviceName() : layoutSettings_.Device();
    // Printing to a file needs no printer; a queue must exist on this machine.
    if (layoutSettings_.ToFile() ||
        (!device.empty() && !QPrinterInfo::printerInfo(ToQString(device)).isNull()))
        return 1;
    Tell(notice_, WarningRequest(Sjis(
                      u8"プリンタ設定に失敗しました。\n通常使うプリンタの設定を使用します。")));
    return -1;
}

// Reads "PR", the name's length, the name and a zero byte, the number 84, that many bytes of page
// setup, then DevMode and DevNames, each after its length. With a 5-byte name, the 84 stands at
// offset 12 and the setup at 16. The name itself is skipped. Codes: -1 no readable file, -2 wrong
// mark, -3 name length, -4 setup size, -5 data cut short.
int CMyPrint::LoadPrinterFile(const std::string& path) {
    if (!Fs().Exists(path)) return -1;
    std::string data;
    if (!ReadWholeFile(path, data)) return -1;
    // Cleared before parsing, so a damaged file leaves no settings from an earlier layout behind.
    // A file that cannot be read returned above and leaves the old ones.
    layoutSettings_ = CMyPrinterSettings();
    pageSetup_.assign(84, '\0');
    int code = 0;
    size_t pos = 0;
    int32_t n = 0, size = 0, d = 0, e = 0;
    if (data.size() < 2 || data[0] != 'P' || data[1] != 'R') {
        code = -2;
    } else if (pos = 2; !GetI32(data, pos, n)) {
        code = -5;
    } else if (n < 0 || n > 254) {
        code = -3;
    } else if (pos += static_cast<size_t>(n) + 1; pos > data.size() || !GetI32(data, pos, size)) {
        code = -5;
    } else if (size != 84) {
        code = -4;
    } else if (pos + 84 > data.size()) {
        code = -5;
    } else {
        pageSetup_ = data.substr(pos, 84);
        // The window and handle fields meant something only to the program that wrote them.
        std::memset(&pageSetup_[4], 0, 12);
        pos += 84;
        CMyPrinterSettings s;
        // The length is compared with what is left, not added to pos, so a huge value cannot
        // overflow; the test for a negative one must come before the cast.
        if (!GetI32(data, pos, d) || d < 0 || static_cast<size_t>(d) > data.size() - pos) {
            code = -5;
        } else {
            s.DevMode = data.substr(pos, static_cast<size_t>(d));
            pos += static_cast<size_t>(d);
            if (!GetI32(data, pos, e) || e < 0 || static_cast<size_t>(e) > data.size() - pos) {
                code = -5;
            } else {
                s.DevNames = data.substr(pos, static_cast<size_t>(e));
                // Taken over only once both blocks are complete, so a file cut short never yields
                // half a set.
                layoutSettings_ = s;
            }
        }
    }
    // A missing or unreadable file has returned -1 earlier, without a message; only damaged
    // contents are reported.
    if (code < -1) {
        char text[64];
        std::snprintf(text, sizeof text, "%s(%d)", Sjis(u8"印刷設定エラー").c_str(), code);
        Tell(notice_, WarningRequest(text));
    }
    return code;
}

// Writes the layout LoadPrinterFile reads; a change to the order or lengths here has to be made
// there too.
int CMyPrint::SavePrinterFile(const std::string& path, const CMyPrinterSettings& settings) {
    std::string name = settings.DeviceName();
    // LoadPrinterFile refuses a longer name with -3.
    if (name.size() > 254) name.resize(FitLength(name, 254));
    std::string out = "PR";
    PutI32(out, static_cast<int32_t>(name.size()));
    out += name;
    out.push_back('\0');
    PutI32(out, 84);
    std::string setup(84, '\0');
    // The block begins with its own length, the same 84 written before it.
    setup[0] = 84;
    setup[16] = 16;  // the page-setup flags the Windows program wrote
    out += setup;
    PutI32(out, static_cast<int32_t>(settings.DevMode.size()));
    out += settings.DevMode;
    PutI32(out, static_cast<int32_t>(settings.DevNames.size()));
    out += settings.DevNames;
    return WriteFileAtomic(path, out) ? 0 : -1;
}

// Returns 0 when the choice was saved, 1 when the user cancelled or no dialogs are set, -1 when
// the file could not be written. The choice goes to the file alone: layoutSettings_ changes only
// when LoadPrinterFile runs again.
int CMyPrint::SetupLayoutPrinter(QWidget* owner, const std::string& path, int startFromLayout) {
    CMyPrinterSettings start;
    // The order counts: CheckLayoutPrinter judges what LoadPrinterFile has just read, and is not
    // asked when that failed, so the user gets no second message.
    if (startFromLayout == 1 && LoadPrinterFile(path) == 0 && CheckLayoutPrinter() == 1) {
        start = layoutSettings_;
    } else {
        GetDefaultPrinter(owner, 1);
        start = defaultSettings_;
    }
    if (dialogs_ == nullptr) return 1;
    QPrinter printer(QPrinter::HighResolution);
    start.ApplyTo(printer);
    if (!dialogs_->PrintSetupDialog(owner, printer)) return 1;
    return SavePrinterFile(path, CMyPrinterSettings::FromPrinter(printer)) == 0 ? 0 : -1;
}

// Settings are tried in a fixed order: the override, the plain default when the layout is to be
// ignored, the layout's own printer, then the default on the layout's paper. The file is not read
// here, so LoadPrinterFile must have run for a layout with its own printer.
CMyPrinterSettings CMyPrint::ChooseSettings(int ignoreLayout) {
    if (!override_.Empty()) return override_;
    if (ignoreLayout == 1 || layout_ == nullptr) return defaultSettings_;
    if (layout_->HasPrinter == 1 && CheckLayoutPrinter() == 1) return layoutSettings_;
    // The default printer's own paper is A4 or Letter: a postcard would land in its corner.
    return WithLayoutPaper(defaultSettings_);
}

// Returns the settings unchanged whenever the paper cannot be applied: no settings, no layout, a
// size of zero, or a printer that does not take them.
CMyPrinterSettings CMyPrint::WithLayoutPaper(const CMyPrinterSettings& settings) const {
    if (settings.Empty() || layout_ == nullptr) return settings;
    // Labels are printed on a sheet, so the sheet's size counts there, not the single label's.
    // Both are in hundredths: 10000 x 14800 becomes 100 x 148 mm.
    const bool labels = layout_->LabelSheet == 1;
    const double width = (labels ? layout_->SheetWidth : layout_->PaperWidth) / 100.0;
    const double height = (labels ? layout_->SheetHeight : layout_->PaperHeight) / 100.0;
    if (width <= 0 || height <= 0) return settings;
    QPrinter printer(QPrinter::HighResolution);
    if (!settings.ApplyTo(printer)) return settings;
    // PDF output has no queue, so ForSize then gets an empty name.
    const QString queue =
        printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    bool turned = false;
    printer.setPageSize(CMyQueuePaper::ForSize(queue, width, height, &turned));
    printer.setPageOrientation(turned ? QPageLayout::Landscape : QPageLayout::Portrait);
    // In full-page mode Qt measures from the paper's corner, not from the printable area.
    printer.setFullPage(true);
    return CMyPrinterSettings::FromPrinter(printer);
}

void CMyPrint::TakeNames(const CMyPrinterSettings& settings) {
    driver_ = settings.Driver();
    device_ = settings.Device();
    port_ = settings.Port();
}

// A title with a slash would point into another folder, and a leading dot would make a hidden
// file, so both give way to the fixed name, as an empty title does.
QString CMyPrint::SuggestedPdfFile(const QString& folder, const std::string& title) {
    QString name = ToQString(title).trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        name = ToQString(u8"宛名印刷");
    return folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
}

// Needs dc_ to be set. On false the context is already gone, so the callers must return nullptr
// and not the pointer they hold.
bool CMyPrint::NameOutputFile(QWidget* owner) {
    QPrinter& printer = dc_->Printer();
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return true;
    // Qt's PDF engine would only say "No file name specified" at the start of the job.
    QString file;
    if (dialogs_ != nullptr) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        file = dialogs_->PdfFileName(owner, SuggestedPdfFile(documents, title_));
    } else {
        Tell(notice_, WarningRequest(Sjis(u8"PDFファイル名が指定されていません。")));
    }
    // Empty when the user cancelled as well as when there was no dialog to ask with.
    if (file.isEmpty()) {
        dc_.reset();
        return false;
    }
    printer.setOutputFileName(file);
    return true;
}

// The old context is released before the new one is set up, and dc_ stays empty when Setup fails.
CMyPrinterDC* CMyPrint::CreateContext(const CMyPrinterSettings& settings) {
    dc_.reset();
    auto dc = std::make_unique<CMyPrinterDC>();
    if (!dc->Setup(settings)) return nullptr;
    dc_ = std::move(dc);
    return dc_.get();
}

CMyPrinterDC* CMyPrint::OpenPrinter(QWidget* owner, int currentPage, const std::string& title,
                                    int ignoreLayout) {
    // Cleared for each opening, so a change made in an earlier dialog is not reported again.
    // title_ has to be set before the switch, as NameOutputFile builds the suggested file name
    // from it.
    changedInDialog_ = false;
    dialogSettings_ = CMyPrinterSettings();
    title_ = title;
    switch (printKind_) {
        case 1:
            return OpenWithCommonDialog(owner, ignoreLayout);
        case 2:
            return OpenWithoutDialog(owner, ignoreLayout);
        default:
            return OpenWithPrintDialog(owner, currentPage, title, ignoreLayout);
    }
}

// The page range a dialog opens with: from the start page when one is set, up to maxPage (the
// own dialog and the system dialog have different upper bounds).
void CMyPrint::ResetPrintRecord(const CMyPrinterSettings& chosen, int maxPage) {
    // Starts from a new record, so nothing of the last dialog carries over. A startPage_ of 0
    // means none is set and leaves the range at the record's defaults.
    record_ = PrintRecord();
    if (startPage_ != 0) {
        record_.startPageSet = true;
        record_.fromPage = startPage_;
        record_.toPage = 0;
        record_.minPage = 1;
        record_.maxPage = maxPage;
    }
    record_.settings = chosen;
    record_.senderCaption = senderCaption_;
    record_.offerCardSide = offerCardSide_;
}

CMyPrinterDC* CMyPrint::OpenWithPrintDialog(QWidget* owner, int currentPage,
                                            const std::string& title, int ignoreLayout) {
    GetDefaultPrinter(owner, 0);
    const CMyPrinterSettings chosen = ChooseSettings(ignoreLayout);
    // Finishes a document still running, and drops its context, before the dialog appears;
    // cancelling the dialog does not bring it back.
    EndDocument();
    if (dialogs_ == nullptr) return OpenWithoutDialog(owner, ignoreLayout);
    ResetPrintRecord(chosen, 9999);
    const int answer = dialogs_->OwnPrintDialog(owner, record_, title, currentPage);
    // 0 is a cancel and returns without a message; 2 means the settings were changed, and they are
    // kept for the caller to pick up.
    if (answer == 0) return nullptr;
    if (answer == 2) {
        changedInDialog_ = true;
        dialogSettings_ = record_.settings;
    }
    firstPage_ = record_.fromPage;
    lastPage_ = record_.toPage;
    TakeNames(record_.settings);
    // The file is the job's alone: the settings kept for the layout go on asking for one.
    if (CMyPrinterDC* dc = CreateContext(record_.settings))
        return NameOutputFile(owner) ? dc : nullptr;
    // Reached only when the chosen printer could not be set up. A cancelled file name has returned
    // above and does not fall through to the default printer.
    if (CMyPrinterDC* dc = OpenDefault(owner)) return dc;
    // The user pressed 印刷: a job that cannot start says so instead of doing nothing.
    Tell(notice_, {Sjis(u8"印刷に失敗しました。"), "Print", MsgIcon::Warning});
    return nullptr;
}

CMyPrinterDC* CMyPrint::OpenWithCommonDialog(QWidget* owner, int ignoreLayout) {
    GetDefaultPrinter(owner, 1);
    const CMyPrinterSettings chosen = ChooseSettings(ignoreLayout);
    EndDocument();
    if (dialogs_ == nullptr) return OpenWithoutDialog(owner, ignoreLayout);
    ResetPrintRecord(chosen, 10000);
    // The system dialog works directly on this context's printer, and the same object then becomes
    // dc_, so no second setup is needed. It stays local until the dialog is accepted.
    auto dc = std::make_unique<CMyPrinterDC>();
    chosen.ApplyTo(dc->Printer());
    if (!dialogs_->SystemPrintDialog(owner, dc->Printer(), record_)) return nullptr;
    const CMyPrinterSettings used = CMyPrinterSettings::FromPrinter(dc->Printer());
    // A different number of copies alone does not count as a change.
    if (!SamePaper(used, chosen)) {
        changedInDialog_ = true;
        dialogSettings_ = used;
    }
    TakeNames(used);
    // Without chosen page numbers the range runs from 1 to a bound meant to lie past the last
    // page.
    firstPage_ = record_.pageNumbersChosen ? record_.fromPage : 1;
    lastPage_ = record_.pageNumbersChosen ? record_.toPage : 99999;
    dc->Printer().setFullPage(true);
    dc_ = std::move(dc);
    return NameOutputFile(owner) ? dc_.get() : nullptr;
}

// Also the way out for both dialog paths when dialogs_ is not set. It prints pages 1 to 9999
// without asking.
CMyPrinterDC* CMyPrint::OpenWithoutDialog(QWidget* owner, int ignoreLayout) {
    // Without the default's settings the run would fall to OpenDefault, on the default paper.
    if (override_.Empty()) GetDefaultPrinter(owner, 0);
    const CMyPrinterSettings chosen = ChooseSettings(ignoreLayout);
    EndDocument();
    TakeNames(chosen);
    if (CMyPrinterDC* dc = CreateContext(chosen)) {
        firstPage_ = 1;
        lastPage_ = 9999;
        return NameOutputFile(owner) ? dc : nullptr;
    }
    if (CMyPrinterDC* dc = OpenDefault(owner)) return dc;
    Tell(notice_, {Sjis(u8"印刷に失敗しました。"), "Print", MsgIcon::Warning});
    return nullptr;
}

// Asks Qt for the default printer anew and uses its settings as they are, without the layout's
// paper or the override. Gives nullptr when the system has no default printer.
CMyPrinterDC* CMyPrint::OpenDefault(QWidget*) {
    EndDocument();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    QPrinter printer(info, QPrinter::HighResolution);
    const CMyPrinterSettings settings = CMyPrinterSettings::FromPrinter(printer);
    TakeNames(settings);
    return CreateContext(settings);
}

// Needs a context from OpenPrinter. When the job cannot start, the context is dropped too, so the
// printer has to be opened again before another try.
int CMyPrint::StartDocument(const std::string& name) {
    documentStarted_ = false;
    if (!dc_) {
        Tell(notice_, {Sjis(u8"HDCが取得されてません。"), "Print", MsgIcon::Warning});
        return 0;
    }
    if (!dc_->StartDoc(name)) {
        Tell(notice_, {dc_->error(), "StartDoc", MsgIcon::Error});
        dc_.reset();
        return 0;
    }
    documentStarted_ = true;
    return 1;
}

// Returns 0 only when a started document failed to finish; with nothing open it returns 1, which
// is why the opening paths can call it unconditionally. The error text is read before the reset
// destroys its owner.
int CMyPrint::EndDocument() {
    int result = 1;
    if (documentStarted_ && dc_ && !dc_->EndDoc()) {
        Tell(notice_, WarningRequest(Sjis(u8"印刷に失敗しました。") + "\n" + dc_->error()));
        result = 0;
    }
    documentStarted_ = false;
    dc_.reset();
    return result;
}

// A failure is shown but not returned, so the caller's page loop goes on. Without a context
// nothing happens.
void CMyPrint::StartPage() {
    if (dc_ && !dc_->StartPage()) Tell(notice_, {dc_->error(), "StartPage", MsgIcon::Error});
}

void CMyPrint::EndPage() {
    if (dc_) dc_->EndPage();
}
