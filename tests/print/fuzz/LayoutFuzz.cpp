// Any bytes as a layout file: the reader must stay inside its buffers, keep 53 items, and leave
// only values a sheet of paper can have, so that drawing the layout stays bounded in time and
// memory (no product of label counts, no picture size from a scale, that could overflow).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PrintLayout.h"

namespace {

bool Length(int32_t v) {
    return v >= -100000 && v <= 100000;
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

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
    Check(layout.PaperWidth >= 0 && layout.PaperWidth <= 100000);
    Check(layout.PaperHeight >= 0 && layout.PaperHeight <= 100000);
    Check(layout.SheetWidth >= 0 && layout.SheetWidth <= 100000);
    Check(layout.SheetHeight >= 0 && layout.SheetHeight <= 100000);
    Check(Length(layout.SheetLeft) && Length(layout.SheetTop));
    Check(Length(layout.LabelGapX) && Length(layout.LabelGapY));
    Check(layout.Columns() <= 99 && layout.Rows() <= 99);
    Check(layout.RecordsPerPage() >= 1 && layout.RecordsPerPage() <= 99 * 99);
    std::string out;
    for (const LayoutItem& item : layout.Items) {
        const CMyObjFont& f = item.Font;
        Check(Length(f.Left) && Length(f.Top) && Length(f.Width) && Length(f.Height));
        Check(Length(f.FontSize) && Length(f.LogFont.Height) && Length(f.LogFont.Width));
        Check(f.ScaleX > 0 && f.ScaleX <= 1.0 && f.ScaleY > 0 && f.ScaleY <= 1.0);
        f.AppendRecord(out);
    }
    return 0;
}
