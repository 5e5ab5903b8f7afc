// Any bytes as a layout file: the reader must stay inside its buffers and keep 53 items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PrintLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The built-in layout is made once; each input starts from a copy of it.
    static const PrintLayout builtIn = [] {
        PrintLayout l;
        SetBuiltInLayout(l, 1);
        return l;
    }();
    static PrintLayout layout;
    layout = builtIn;
    ReadLayoutBytes(layout, std::string(reinterpret_cast<const char*>(data), size));
    std::string out;
    for (const LayoutItem& item : layout.Items) item.Font.AppendRecord(out);
    return 0;
}
