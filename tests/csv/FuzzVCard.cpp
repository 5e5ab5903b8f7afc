// Any bytes handed to the vCard reader (unfolding, quoted-printable, charsets, escapes), and
// every cell of the rows it builds.
#include <cstdint>
#include <string_view>

#include "CMyVCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMyVCardReader reader;
    reader.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    const CMyImportRows& rows = reader.Rows();
    for (int r = 0; r < rows.RowCount(); ++r)
        for (int c = 0; c < rows.FieldCount(); ++c) (void)rows.Cell(r, c)[0];
    for (const UnmappableChar& u : reader.Unmappable()) (void)u.utf8.size();
    return 0;
}
