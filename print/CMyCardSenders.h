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
    SenderData marked_;
    std::vector<SenderData> all_;  // every sender record with a name, in record order
    // The first of all_ with each name: a run asks for every card that names its sender.
    std::unordered_map<std::string, size_t> byName_;
};
