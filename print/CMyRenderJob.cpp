#include "CMyRenderJob.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdio>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyImageDC.h"
#include "CMyPdfDC.h"
#include "CMyPostal.h"
#include "CPrn.h"
#include "FileSystem.h"
#include "Messages.h"
#include "PrintLayout.h"
#include "Sjis.h"

namespace {

// May the run write path? Asks once per run before it replaces a file (asked keeps the
// answer); something that is not a regular file is never replaced. 0, or Run's code.
int MayWrite(const std::string& path, int& asked, const NoticeFn& tell, const ConfirmFn& confirm) {
    if (!Fs().Exists(path)) return 0;
    if (!IsRegularFile(path)) {
        Tell(tell, WarningRequest(Sjis(u8"ファイルではないため、書き込めません。") + "\n" + path));
        return -2;
    }
    if (asked == 0) {
        const MessageBoxRequest question{
            Sjis(u8"既にファイルが存在します。上書きしてよろしいですか？"), Sjis(u8"注意"),
            MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No};
        asked = Confirmed(confirm, question) ? 1 : -1;
    }
    return asked > 0 ? 0 : -4;
}

}  // namespace

std::string CMyRenderJob::DefaultCondition() {
    return FieldIs(BookField::kPrint, "1") + " and " + FieldIs(BookField::kSender, "0");
}

std::string CMyRenderJob::DefaultSortKeys() {
    return FieldList({BookField::kKana, BookField::kName}, ", ");
}

int CMyRenderJob::Run(CMyDB& table, const RenderRequest& request, const NoticeFn& tell,
                      const ConfirmFn& confirm) {
    pages_ = 0;
    overflows_.clear();
    PrintLayout layout;
    SetBuiltInLayout(layout, 2);
    // As on Windows NT and later, where the main window frames every item at start-up.
    SetDrawInFrame(layout, 1);
    CPrn prn(&layout);
    prn.Notice = tell;
    prn.SetFolders(request.userFolder, request.programFolder);
    prn.SetTable(&table);
    prn.CardSide = request.cardSide;
    CMyPostal postal(request.dataFolder, request.programFolder);
    if (!request.dataFolder.empty()) {
        postal.SelectPostalFolder();
        prn.Barcode.SetPostal(&postal);
    }
    // The records, the layout and the steps of a print run, so the files show the cards a run
    // would print; a text that does not fit is drawn cut and listed, never asked about.
    prn.ConfirmOverflow = [this](const std::vector<TextOverflow>& found) {
        overflows_ = found;
        return true;
    };
    if (!prn.PrepareRun(request.layoutName, LayoutKind(request.layoutName), request.condition,
                        request.sortKeys) ||
        !prn.ConfirmCutTexts(1, prn.SheetCount()))
        return -1;
    const bool labels = layout.LabelSheet == 1;
    const double widthMm = (labels ? layout.SheetWidth : layout.PaperWidth) / 100.0;
    const double heightMm = (labels ? layout.SheetHeight : layout.PaperHeight) / 100.0;

    if (!(widthMm > 0 && heightMm > 0)) {
        Tell(tell, WarningRequest(Sjis(u8"用紙の大きさが正しくないため、描画できません。")));
        return -5;
    }
    int asked = 0;
    if (!request.pdfPath.empty()) {
        if (const int rc = MayWrite(request.pdfPath, asked, tell, confirm); rc != 0) return rc;
        CMyPdfDC dc(request.pdfPath, widthMm, heightMm);
        if (!dc.StartDoc(Sjis(u8"宛名印刷"))) {
            Tell(tell, {dc.error(), "StartDoc", MsgIcon::Error});
            return -2;
        }
        prn.SwitchToDeviceScale(dc);
        pages_ = prn.DrawPages(dc, 1, 9999);
        prn.RestoreDesignScale();
        if (!dc.EndDoc()) {
            Tell(tell, WarningRequest(Sjis(u8"保存に失敗しました。") + "\n" + request.pdfPath));
            return -2;
        }
        return 0;
    }

    if (!MakeDirectories(request.pngFolder)) {
        Tell(tell, WarningRequest(Sjis(u8"保存に失敗しました。") + "\n" + request.pngFolder));
        return -2;
    }
    const CMyObjFont& f0 = layout.Items[0].Font;
    const int dpi = request.dpi > 0 ? request.dpi : 300;
    const int width =
        request.screen ? TruncToInt(widthMm * 100 * f0.ScaleX) : TruncToInt(widthMm / 25.4 * dpi);
    const int height =
        request.screen ? TruncToInt(heightMm * 100 * f0.ScaleY) : TruncToInt(heightMm / 25.4 * dpi);
    // A page picture past this would be memory the run does not get (the layout reader keeps
    // a sheet within 1 m, but 1 m at the design scale of a damaged item or at 2400 dpi is
    // still tens of gigabytes).
    constexpr int64_t kMaxPictureBytes = int64_t{1} << 30;
    if (width <= 0 || height <= 0 || int64_t{width} * height * 4 > kMaxPictureBytes) {
        char size[64];
        std::snprintf(size, sizeof size, "%d x %d", width, height);
        Tell(tell,
             WarningRequest(Sjis(u8"メモリ不足です。領域の確保に失敗しました。") + "\n" + size));
        return -5;
    }
    CPageView view;
    prn.Records.GoTo(0);
    for (int page = 1; prn.Records.Eof() == 0; ++page) {
        CMyImageDC dc(width, height, TruncToInt(widthMm), TruncToInt(heightMm),
                      request.screen ? 0 : dpi);
        if (!request.screen) prn.SwitchToDeviceScale(dc);
        if (labels) {
            prn.DrawLabelSheet(request.screen ? &view : nullptr, dc);
        } else {
            prn.DrawPage(request.screen ? &view : nullptr, dc, 0, 0);
        }
        prn.RestoreDesignScale();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        dc.Finish().save(&buffer, "PNG");
        char name[32];
        std::snprintf(name, sizeof name, "/page-%03d.png", page);
        if (const int rc = MayWrite(request.pngFolder + name, asked, tell, confirm); rc != 0)
            return rc;
        if (!WriteFileAtomic(
                request.pngFolder + name,
                std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
            Tell(tell,
                 WarningRequest(Sjis(u8"保存に失敗しました。") + "\n" + request.pngFolder + name));
            return -2;
        }
        ++pages_;
        for (int i = 0; i < layout.RecordsPerPage() && prn.Records.Eof() == 0; ++i)
            prn.Records.Next();
    }
    return 0;
}
