// CMyNewYearFields: the New Year record seen as fields of its own, so that every place that
// takes a condition or reads a field by name (extraction, search, norvela-cli --where, list
// columns, mail placeholders) can use it: 送付2027, 受取2027, 喪中2027 and 寒中2027 read "1"
// when the contact's 年賀状記録 holds that mark for that year, else "0" (also in a book that
// has no record yet). Any four-digit year from 1000 works.
//
// Instance() is the one object the program installs as its computed fields
// (CMyComputedFields::Install); it lives as long as the program.
#pragma once

#include <string>
#include <vector>

#include "CMyComputedFields.h"
#include "CMyNewYearRecord.h"

class CMyNewYearFields : public CMyComputedFields {
  public:
    static const CMyNewYearFields& Instance();

    const std::string& SourceField() const override;
    int Find(const char* name, size_t len) const override;
    const char* Value(int id, const char* source) const override;

    // The Shift-JIS name of the field of mark for year: "受取2027".
    static std::string Name(CMyNewYearRecord::Mark mark, int year);
    // The New Year the cards are for on today's date (the program clock): from November on,
    // the next one, else this year's.
    static int CurrentYear();
    // What the search window and the extraction offer: the searched fields of every group
    // (AllSearchFieldNames), then 送付, 受取, 喪中 and 寒中 of the New Year current when first
    // asked. The list lives as long as the program.
    static const std::vector<std::string>& OfferedFieldNames();
};
