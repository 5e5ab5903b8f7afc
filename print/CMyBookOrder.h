// CMyBookOrder: the records of a record set in book order (ascending record numbers), for a
// pass that reads a value of every record of a large run. A million-contact book does not stay
// in the cache: read in the order the rows are sorted in, every record waits on memory; read
// in book order, each asked for a few steps ahead, and in parts side by side, they stream in.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class CMyDB;
class CMyRec;

class CMyBookOrder {
  public:
    // How many records ahead of the one read a pass asks for.
    static constexpr size_t kAhead = 16;

    // The records of rows' rows (those of its table), ascending.
    static std::vector<int> Of(const CMyRec& rows);
    // The parts Read splits that many records into (1 for a small run), as the table's own
    // passes slice the book (SliceBounds).
    static unsigned Parts(size_t records);
    // Calls visit(part, record) for every record of records (from Of), part by part, each part
    // in order, the parts side by side on the threads a pass may use (SideBySide); returns
    // when all are done, rethrowing the first exception of a visit. field: the stored field
    // the visits read, asked for ahead (-1 none). visit must only read the table and what no
    // visit writes, and write only what is its part's own; the table must not change
    // meanwhile (the caller waits here).
    static void Read(const CMyDB& table, const std::vector<int>& records, int field,
                     const std::function<void(unsigned part, int record)>& visit);
    // Called by a pass over records before it reads stored field of records[i]: asks for the
    // offset of the record 2 × kAhead on, and for the value of the record kAhead on, whose
    // offsets have come in by then. A value at the end of a long record is a few lines past
    // its start, so asking for the start alone would leave the pass waiting.
    static void Ahead(const CMyDB& table, const std::vector<int>& records, size_t i, int field);
};
