// CMySender: which contact is "the marked sender" — a sender (宛名区分 "1") whose print mark
// (印字区分 "1") is set. Printing, the preview and mail all take theirs from here, so they name
// the same person.
//
// When several senders are marked, the first in record order is the one: never the order a
// record set was last sorted in, so the same book gives the same sender in every run.
#pragma once

#include <string>

class CMyDB;
class CMyRec;

class CMySender {
  public:
    // Binds rows to table and narrows it to the marked senders in record order, the sender's
    // row current. 0, or the record set's code (202 when no sender is marked).
    static int Select(CMyRec& rows, CMyDB* table);
    // The condition Select narrows rows with: SenderTerm and the print mark.
    static std::string Condition();
    static std::string SenderTerm();
    // The marked sender's 名前 (Shift-JIS); "" when none is marked.
    static std::string Name(CMyDB* table);
    // What the print dialog and the mail composer show: "差出人: " and the name.
    static std::string Caption(const std::string& name);
};
