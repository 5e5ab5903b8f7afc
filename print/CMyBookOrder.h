// CMyBookOrder: the records of a record set in book order (ascending record numbers), for a
// pass that reads a value of every record of a large run. A million-contact book does not stay
// in the cache: read in the order the rows are sorted in, every record waits on memory; read
// in book order, each asked for a few steps ahead, they stream in side by side.
#pragma once

#include <cstddef>
#include <vector>

class CMyDB;
class CMyRec;

class CMyBookOrder {
  public:
    // How many records ahead of the one read a pass asks for.
    static constexpr size_t kAhead = 16;

    // The records of rows' rows (those of its table), ascending.
    static std::vector<int> Of(const CMyRec& rows);
    // Asks for the first bytes of record of table, which a pass will read soon.
    static void Prefetch(const CMyDB& table, int record);
};
