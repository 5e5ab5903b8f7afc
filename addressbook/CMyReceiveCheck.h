// CMyReceiveCheck: the work of 受取チェック, done after 元旦 with the cards that came: find the
// sender by the reading or the name typed, tick 受 (or 喪 for a 喪中 notice) for the year shown,
// take the last tick back, and count the ticks since the check began.
//
// What a caller may rely on:
// - Find looks through the rows of the view (the main list, in its order): the first row
//   whose reading begins with the text typed (hiragana and katakana, typed or stored, are
//   read as the half-width readings the book keeps) or, failing that, whose name begins
//   with it.
// - Tick changes the one contact's record through CMyNewYearBook; a contact whose record is
//   damaged is left as it is and the message says so. A tick of a mark already there changes
//   nothing and is not counted.
// - Undo gives the contact of the last counted tick the record text it had before, exactly,
//   when nothing else changed it since (a print run may have recorded a card meanwhile, the
//   check being open beside the main window); otherwise it takes away only the mark ticked.
// - The view and its table must outlive the check; nothing here shows a message.
#pragma once

#include <string>
#include <vector>

#include "CMyNewYearRecord.h"

class CMyRec;

class CMyReceiveCheck {
  public:
    CMyReceiveCheck(CMyRec& view, int year) : view_(view), year_(year) {}

    int Year() const { return year_; }
    void SetYear(int year) { year_ = year; }
    // The row of the view, or -1 when none matches (or text is empty).
    int Find(const std::string& text) const;
    // Ticks mark for the contact at row: true when a tick was counted; message says why not
    // when the record could not change ("" when the mark was there already).
    bool Tick(int row, CMyNewYearRecord::Mark mark, std::string& message);
    // Takes the last counted tick back; false when there is none (or it cannot be written).
    bool Undo();
    int Count() const { return static_cast<int>(ticks_.size()); }
    // The table record of the last counted tick, -1 when none.
    int LastRecord() const { return ticks_.empty() ? -1 : ticks_.back().record; }

  private:
    struct Tick_ {
        int record = -1;
        int year = 0;
        CMyNewYearRecord::Mark mark = CMyNewYearRecord::kReceived;
        std::string before;  // the record's text before the tick
        std::string after;   // and after it
    };
    // The contact's stored record text ("" when the book has no record field).
    std::string Stored(int record) const;
    CMyRec& view_;
    int year_ = 0;
    std::vector<Tick_> ticks_;
};
