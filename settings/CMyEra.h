// CMyEra: the Japanese era table (明治 … 令和) and the date texts of the program: reading what a
// user types as a date, era dates ("H1/1/8") to Western years, and the era or Western form
// the list and the entry form show. CMyGlobal owns one and forwards its date operations here,
// so callers keep asking CMyGlobal; code without a CMyGlobal (the fuzz targets, tools) may
// make its own, which needs no folder and no file.
//
// What a caller may rely on:
// - The table holds kEraSlots entries: Count() eras in order of their start, then an entry
//   whose start year (10000) ends the last era. An entry's letter is its one ASCII letter.
// - Every operation is a pure function of its text, the table and (for texts without a year)
//   the program clock (platform/Clock.h); nothing here shows a message or throws.
#pragma once

#include <cstdint>
#include <string>

struct EraEntry {
    int32_t startYear = 0;
    int32_t endYear = 0;  // the year in which the next era starts
    int32_t startMonth = 0;
    int32_t startDay = 0;
    char letter[3] = {};
    char name[13] = {};  // Shift-JIS; kept for reference, the conversions use the letter
};

class CMyEra {
  public:
    static constexpr int kEraSlots = 10;

    CMyEra();

    const EraEntry* Table() const { return table_; }
    int Count() const { return count_; }

    // "y/m/d" or "m/d" (the current year, from the program clock) with the rules of the date
    // entry: spaces around numbers and slashes, a one- or two-digit year placed in the hundred
    // years starting 50 years before the current year, one trailing "/". false when the text
    // is no existing date of the years 1 to 9999.
    static bool ReadDateText(const std::string& text, int& year, int& month, int& day);
    // "H1/1/8" → "1989/1/8"; a text that does not start with a known era letter (or is longer
    // than 10 bytes) comes back unchanged.
    std::string EraToYear(const std::string& text) const;
    bool IsDate(const std::string& text) const;
    // "yyyy/mm/dd", or with useEra "H01/01/08" (years before the first era stay Western);
    // empty for an empty text or a text that is no date.
    std::string FormatDate(const std::string& text, bool useEra) const;

  private:
    EraEntry table_[kEraSlots] = {};
    int count_ = 5;
};
