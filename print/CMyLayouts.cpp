/*
 * Turns a layout name into its two file paths in the user folder, and saves a layout by looking
 * its name up in the list first.
 */
#include "CMyLayouts.h"

#include "CMyGlobal.h"

std::string CMyLayouts::LayoutFile(const CMyGlobal& global, const std::string& name) {
    return global.Path().UserFile(name + ".ndp");
}

std::string CMyLayouts::PrinterFile(const CMyGlobal& global, const std::string& name) {
    return global.Path().UserFile(name + ".prd");
}

int CMyLayouts::SaveLayout(CMyGlobal& global, const PrintLayout& layout, int index) {
    CMyLine& names = global.LayoutNames();
    // Index 3 of 3 names already fails here, before a path is built.
    if (index < 0 || index >= names.Count()) return -1;
    return SaveLayoutFile(layout, LayoutFile(global, names.GetText(index)));
}

std::string CMyLayouts::BackImagePath(const CMyGlobal& global, const PrintLayout& layout) {
    return ::BackImagePath(layout, global.Path().ProgramFolder());
}
