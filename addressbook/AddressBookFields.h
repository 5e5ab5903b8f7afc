// The 24 fields of the address book (kiv.ndb), in file order, and the 20 of them offered for
// searching. Every field is text with flag 0
// and an empty alias; the other subsystems address them by these names.
//
// AddressBookFields is the list TfrmMain::SetAddressBookFields installs when a user has no book
// yet; SetAddressBookFields does both steps for windowless callers (norvela-cli, tests).
#pragma once

#include <string>
#include <vector>

#include "CMyDB.h"

struct AddressBookField {
    const char8_t* name;  // UTF-8 spelling of the Shift-JIS field name
    int size;             // maximum value length in bytes
};

constexpr int kAddressBookFieldCount = 24;

// The 24 fields in order; the array lives as long as the program.
const AddressBookField* AddressBookFieldTable();
// Empties fields and fills it with the 24 definitions (each zeroed, then name and size set).
// 0, or the code of CMyField::Add.
int AddressBookFields(CMyField& fields);
// Installs the 24 fields in db, which is then empty. 0, or the code of CMyDB::SetFields.
int SetAddressBookFields(CMyDB& db);

// The 20 fields a user searches and extracts by (the 24 less 宛名区分, 印字区分, 小分類２ and
// 顔写真), Shift-JIS, in the order the search window and the main window's extraction list
// them after "（全項目）"; a search over every field builds its clauses from this list.
const std::vector<std::string>& AddressBookSearchFields();
