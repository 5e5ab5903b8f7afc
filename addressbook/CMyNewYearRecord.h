// CMyNewYearRecord: a contact's record of New Year cards, year by year: sent (送), received
// (受), a 喪中 notice received (喪: the household mourns over that New Year, so it gets no
// 年賀状 but may get a 寒中見舞い), and 寒中見舞い sent (寒). Year N is the New Year of N, whose
// cards go out in December N-1.
//
// The record is kept as one text in the field 年賀状記録, e.g. "2026:SR/S//MK": the first year
// with a mark, a colon, then for that year and each year after it the letters of its marks
// (S 送, R 受, M 喪, K 寒), the years separated by slashes (docs/format/addressbook-files.md).
// A year costs its letters and a slash, so the 255 bytes of the field hold 50 years of every
// mark, and 250 years of a sparser record.
//
// What a caller may rely on:
// - Read takes the text whole or not at all: on damaged text it returns false with a message
//   that says where, and the record keeps what it held.
// - Text writes the form Read takes, so Read(Text()) gives the same record.
// - Holds answers for one year and mark straight from the stored text without building a
//   record (conditions ask it for every contact). On damaged text it reads the entries as
//   they stand, never past the text's end.
// - Nothing here shows a message.
#pragma once

#include <string>
#include <vector>

class CMyNewYearRecord {
  public:
    enum Mark : unsigned { kSent = 1, kReceived = 2, kMourning = 4, kKanchu = 8 };
    static constexpr unsigned kAllMarks = 15;
    static constexpr int kFirstYear = 1000;
    static constexpr int kLastYear = 9999;

    struct Year {
        int year = 0;
        unsigned marks = 0;  // Mark bits, never 0
    };

    // False for damaged text; message (when given) then says
    // "年賀状記録が壊れています（N文字目）。".
    bool Read(const std::string& text, std::string* message = nullptr);
    std::string Text() const;

    bool Empty() const { return years_.empty(); }
    // The years that hold a mark, ascending.
    const std::vector<Year>& Years() const { return years_; }
    unsigned Marks(int year) const;
    // Sets or clears marks of year (outside kFirstYear..kLastYear nothing changes).
    void Set(int year, unsigned marks, bool on);

    // Whether stored text holds mark for year.
    static bool Holds(const char* text, int year, Mark mark);
    // The letter of one mark in the text form.
    static char Letter(Mark mark);

  private:
    std::vector<Year> years_;
};
