/*
 * Wires the layout, printer, renderer and run together once, then lets ApplySettings refresh what
 * depends on the user's settings.
 */
#include "CMyPrintContext.h"

#include <utility>

#include "CMyGlobal.h"
#include "CMyLayouts.h"
#include "CMyPrintCalibration.h"

// Members are built in the header's order: run_ takes prn_ and print_, and its destructor still
// writes to prn_, so it must stay declared last. notice is moved only at its final use.
CMyPrintContext::CMyPrintContext(CMyGlobal& global, CMyDB* table, NoticeFn notice,
                                 ConfirmFn confirm)
    : global_(global), prn_(&layout_), run_(prn_, print_, notice) {
    prn_.Notice = notice;
    prn_.Confirm = std::move(confirm);
    print_.SetNotice(std::move(notice));
    SetBuiltInLayout(layout_, 2);
    SetDrawInFrame(layout_, 1);
    print_.SetLayout(&layout_);
    print_.SetStartPage(1);
    prn_.SetTable(table);
    ApplySettings();
}

void CMyPrintContext::ApplySettings() {
    prn_.SetFolders(global_.Path().UserFolder(), global_.Path().ProgramFolder());
    print_.SetPrintKind(global_.PrintKind());
    // The calibration of the user's printers, read when a run starts.
    run_.PrinterOffset = [this](const std::string& queue) {
        // Built anew per call, so the file path follows the current user.
        return CMyPrintCalibration(global_).Offset(queue);
    };
}

int CMyPrintContext::SaveLayout(int index) {
    return CMyLayouts::SaveLayout(global_, layout_, index);
}

std::string CMyPrintContext::BackImagePath() const {
    return CMyLayouts::BackImagePath(global_, layout_);
}
