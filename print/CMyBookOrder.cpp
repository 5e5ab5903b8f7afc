#include "CMyBookOrder.h"

#include <bit>
#include <cstdint>

#include "CMyDB.h"
#include "CMyRec.h"

std::vector<int> CMyBookOrder::Of(const CMyRec& rows) {
    std::vector<int> out;
    const CMyDB* table = rows.Table();
    if (table == nullptr) return out;
    // A bitmap of the book is an eighth of a byte a record: cheaper than sorting the rows.
    const auto total = static_cast<size_t>(table->RecordCount());
    std::vector<uint64_t> in((total + 63) / 64, 0);
    for (int row = 0; row < rows.Count(); ++row) {
        const auto r = static_cast<size_t>(rows.RecordAt(row));
        if (r < total) in[r / 64] |= uint64_t{1} << (r % 64);
    }
    out.reserve(static_cast<size_t>(rows.Count()));
    for (size_t word = 0; word < in.size(); ++word)
        for (uint64_t bits = in[word]; bits != 0; bits &= bits - 1)
            out.push_back(static_cast<int>(word * 64) + std::countr_zero(bits));
    return out;
}

void CMyBookOrder::Prefetch(const CMyDB& table, int record) {
    // The flag byte, the offsets and the first values; later values a line or two on.
    const char* bytes = table.RecordBytes(record);
    if (bytes == nullptr) return;
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + 64);
    __builtin_prefetch(bytes + 128);
}
