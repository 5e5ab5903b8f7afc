// CMyCardSenders: the senders the cards of a run carry. Every sender record of the book
// (宛名区分 1) is kept by its 名前, the first of a name in record order, for the recipients that
// name their own sender (差出人名); every other card carries the marked sender (CMySender).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class CMyDB;
class CMyRec;

// A sender as the sender's items print it (Shift-JIS).
struct SenderData {
    std::string Name, Prefecture, Address1, Address2, PostalCode, Phone, Fax, Mobile, Mail,
        HomePage, Remark1, Remark2;
    std::vector<std::string> Joint;  // the sender's 連名 that are not empty, in order
};

class CMyCardSenders {
  public:
    // Reads the senders of table in one pass over it; rows is bound to it to evaluate the
    // marked sender's condition and is left without rows. 0; 202 when no sender is marked
    // (Marked is then empty), -1 on a damaged record before the marked sender or without a
    // table, or the condition's compile code.
    int Load(CMyDB* table, CMyRec& rows);
    const SenderData& Marked() const { return marked_; }
    // The sender of a card whose 差出人名 is own: the sender record of that name, else (own
    // null, empty or a name no sender record has) the marked sender.
    const SenderData& For(const char* own) const;
    // Whether a sender record has the name own.
    bool Knows(const char* own) const;

  private:
    // The data of sender record, as the table holds it now.
    SenderData Read(int record) const;

    CMyDB* table_ = nullptr;
    std::vector<int> index_;  // the table's field of each BookField, or -1
    SenderData marked_;
    // Every sender record with a name, the first in record order of each name: a run asks for
    // every card that names its sender. A record's data is read the first time a card carries
    // it, as a book may hold thousands of senders and a run names a few. The table must
    // outlive the cards drawn.
    std::unordered_map<std::string, int> byName_;
    mutable std::unordered_map<int, SenderData> read_;
};
