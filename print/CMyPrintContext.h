// CMyPrintContext: the process-wide printing objects, made once by the program at start-up
// (NorvelaProgram::CreateWindows, beside the main window's settings object and book) and living
// until the program ends — the current layout, the printer object CMyPrint, the renderer CPrn
// and the print run CMyPrintRun that puts the renderer's pages on the printer — wired to the
// settings they depend on.
//
// The current layout lives here rather than in CMyGlobal because the settings sit below the
// printing subsystem; the layout starts as the built-in defaults of kind 2 with every item
// framed (DrawInFrame 1, as the Windows program set it on NT), and CMyPrint starts offering
// page 1. After a change of user or of the options, ApplySettings takes the new folders and
// [OPT] PRINT_KIND. The settings object and the table must outlive this object.
#pragma once

#include <string>

#include "CMyPrint.h"
#include "CMyPrintRun.h"
#include "CPrn.h"
#include "PrintLayout.h"

class CMyDB;
class CMyGlobal;

class CMyPrintContext {
  public:
    // notice: where the printing objects' messages go, confirm: who answers their questions
    // (the program: ShowRequest and AskThroughMessages).
    CMyPrintContext(CMyGlobal& global, CMyDB* table, NoticeFn notice, ConfirmFn confirm);
    CMyPrintContext(const CMyPrintContext&) = delete;
    CMyPrintContext& operator=(const CMyPrintContext&) = delete;

    void ApplySettings();

    CMyGlobal& Global() { return global_; }
    PrintLayout& Layout() { return layout_; }
    CMyPrint& Printer() { return print_; }
    CPrn& Renderer() { return prn_; }
    CMyPrintRun& Run() { return run_; }

    // The current layout saved under entry index of LayoutNames: 0 or -1.
    int SaveLayout(int index);
    // The current layout's background picture, "" for none.
    std::string BackImagePath() const;

  private:
    CMyGlobal& global_;
    PrintLayout layout_;
    CMyPrint print_;
    CPrn prn_;
    CMyPrintRun run_;
};
