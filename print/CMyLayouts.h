// CMyLayouts: the layout operations that need the settings object — where a user's layout and
// printer files lie, saving the current layout under an entry of LayoutNames, and the path of
// its background picture in the program folder.
#pragma once

#include <string>

#include "PrintLayout.h"

class CMyGlobal;

class CMyLayouts {
  public:
    // UserFile(name + ".ndp") and UserFile(name + ".prd").
    static std::string LayoutFile(const CMyGlobal& global, const std::string& name);
    static std::string PrinterFile(const CMyGlobal& global, const std::string& name);
    // Writes layout to the layout file of entry index of LayoutNames: 0, or -1 when index is
    // not below the number of names or the file cannot be written (the old file stays).
    static int SaveLayout(CMyGlobal& global, const PrintLayout& layout, int index);
    // "" without a picture; BackImage when it names a folder; else ProgramFile(BackImage).
    static std::string BackImagePath(const CMyGlobal& global, const PrintLayout& layout);
};
