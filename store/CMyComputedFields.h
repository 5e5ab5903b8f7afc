// CMyComputedFields: fields that no table stores but that conditions and value readers see as
// if it did. Each computed field's value is worked out from the value of one stored field
// (its source), so a table that lacks the source still answers, as if the source were empty.
//
// One set of computed fields serves the whole program; the program installs it once, before
// any condition is compiled (the address book does it for every program that links it). A
// table addresses a computed field by an index from kFirstIndex up, never below, so it cannot
// be taken for a stored one; CMyDB::ValueIndex hands such indexes out and CMyDB::GetValue
// reads them. Values are static texts that live as long as the program.
#pragma once

#include <cstddef>
#include <string>

class CMyComputedFields {
  public:
    // Field indexes from here on name computed fields: kFirstIndex + the field's id.
    static constexpr int kFirstIndex = 1 << 20;

    virtual ~CMyComputedFields() = default;

    // The Shift-JIS name of the stored field every value is worked out from.
    virtual const std::string& SourceField() const = 0;
    // The id (0 .. kFirstIndex - 1) of the computed field named name (len bytes, Shift-JIS),
    // or -1 when no computed field has that name.
    virtual int Find(const char* name, size_t len) const = 0;
    // The value of computed field id, given the record's source value (null when the table
    // has no source field). Never null.
    virtual const char* Value(int id, const char* source) const = 0;

    // fields must live as long as the program; null takes every computed field away.
    static void Install(const CMyComputedFields* fields);
    static const CMyComputedFields* Installed();
};
