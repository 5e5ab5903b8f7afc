/*
 * Picks the sender among the table's records by filtering on the sender and print marks. Select
 * leaves the caller's record set bound, unsorted, filtered and moved to row 0; Name does the same
 * on a record set of its own and copies the name out.
 */
#include "CMySender.h"

#include "AddressBookFields.h"
#include "CMyRec.h"
#include "Sjis.h"

int CMySender::Select(CMyRec& rows, CMyDB* table) {
    rows.Bind(table);
    // A sort left from an earlier run would pick another of several marked senders.
    rows.SetSort("", 0);
    const int rc = rows.SetFilter(Condition());
    // On failure the code goes back to the caller and the position is not moved.
    if (rc != 0) return rc;
    rows.GoTo(0);
    return 0;
}

std::string CMySender::Condition() {
    return SenderTerm() + " and " + FieldIs(BookField::kPrint, "1");
}

std::string CMySender::SenderTerm() {
    return FieldIs(BookField::kSender, "1");
}

std::string CMySender::Name(CMyDB* table) {
    CMyRec rows;
    if (table == nullptr || Select(rows, table) != 0) return std::string();
    const char* name = rows.GetValue(FieldName(BookField::kName));
    return name != nullptr ? std::string(name) : std::string();
}

std::string CMySender::Caption(const std::string& name) {
    return Sjis(u8"差出人: ") + name;
}
