// Date texts come from typing and from records of any origin.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CMyGlobal.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings object makes its data folder on construction: in memory, never on disk.
    FuzzFs();
    static CMyGlobal global("/nonexistent/");
    const std::string text(reinterpret_cast<const char*>(data), size);
    int y = 0, m = 0, d = 0;
    CMyGlobal::ReadDateText(text, y, m, d);
    global.EraToYear(text);
    global.IsDate(text);
    const std::string a = global.FormatDate(text, true);
    const std::string b = global.FormatDate(text, false);
    if (a.size() > 14 || b.size() > 14) __builtin_trap();  // the 15-byte buffer of the format
    CMyPath::FindBadNameChar(text);
    std::string path = text;
    CMyPath::SetExtension(path, ".csv", size % 2 == 0);
    global.Path().FolderOf(text);
    return 0;
}
