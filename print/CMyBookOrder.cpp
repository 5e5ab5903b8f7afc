#include "CMyBookOrder.h"

#include <bit>
#include <cstdint>

#include "CMyDB.h"
#include "CMyRec.h"
#include "SideBySide.h"
#include "Slices.h"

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

unsigned CMyBookOrder::Parts(size_t records) {
    return static_cast<unsigned>(SliceBounds(records).size() - 1);
}

void CMyBookOrder::Read(const CMyDB& table, const std::vector<int>& records, int field,
                        const std::function<void(unsigned part, int record)>& visit) {
    // The pass waits on memory, not on the processor: readers side by side each keep their
    // own records coming.
    const std::vector<size_t> bounds = SliceBounds(records.size());
    SideBySide(bounds.size() - 1, PassThreads(), [&](size_t part) {
        for (size_t i = bounds[part]; i < bounds[part + 1]; ++i) {
            if (field >= 0) Ahead(table, records, i, field);
            visit(static_cast<unsigned>(part), records[i]);
        }
    });
}

void CMyBookOrder::Ahead(const CMyDB& table, const std::vector<int>& records, size_t i, int field) {
    if (i + 2 * kAhead < records.size() && field >= 0) {
        // The offset of field, two bytes a field after the flag byte: on a record of 34 fields
        // the last ones lie in the record's second line.
        if (const char* bytes = table.RecordBytes(records[i + 2 * kAhead]))
            __builtin_prefetch(bytes + 1 + 2 * static_cast<size_t>(field));
    }
    if (i + kAhead < records.size()) {
        if (const char* value = table.GetValue(field, records[i + kAhead]))
            __builtin_prefetch(value);
    }
}
