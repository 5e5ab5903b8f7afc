// libzint's Japan Post bars for data already extracted (postal code and address number).
#pragma once

#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <string>

// libzint's bars for the same data, as this program's kinds: rows are top arm, timing part and
// lower arm, a bar every second column.
inline std::string ZintBars(const std::string& data) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_JAPANPOST;
    const int rc =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
    EXPECT_LT(rc, ZINT_ERROR) << symbol->errtxt;
    auto set = [&](int row, int col) {
        return (symbol->encoded_data[row][col / 8] >> (col % 8)) & 1;
    };
    std::string bars;
    for (int col = 0; col < symbol->width; col += 2) {
        EXPECT_TRUE(set(1, col)) << "column " << col << " has no timing part";
        const bool up = set(0, col), down = set(2, col);
        bars += up && down ? '1' : up ? '2' : down ? '3' : '4';
    }
    return bars;
}
