// The sample address book of `norvela-cli demo`: a few dozen contacts, so that a newcomer sees
// a working list at once (kana index, category tabs, marks, a sender to print from).
//
// MakeDemoBook works on the current user of a CMyGlobal whose settings are read. It only ever
// fills a missing kiv.ndb or one without records; a book that holds records, or a file that
// cannot be read as a book (it may still hold someone's data), is left untouched.
#pragma once

#include <string>

#include "CMyDB.h"
#include "CMyGlobal.h"

enum DemoResult {
    kDemoWritten = 0,
    kDemoBookHasRecords = 1,  // the book holds records: nothing was changed
    kDemoBookUnreadable = 2,  // kiv.ndb exists but is no table file: nothing was changed
    kDemoWriteFailed = 3,     // a file could not be written; the earlier files stay
};

// Adds the sample contacts to db (which must hold the address-book fields); returns how many.
// Dates of entry and change are today's, from the program clock.
int AddDemoRecords(CMyDB& db);
// The sample category names written to kiv_ms01.nms (major) and kiv_ms02.nms (minor).
const char8_t* const* DemoMajorCategories(int& count);
const char8_t* const* DemoMinorCategories(int& count);

// Fills the current user's book (UserFile("kiv.ndb")) and adds the sample categories that are
// missing from its category lists (names already there are kept, in their order). records
// receives the number of contacts written.
int MakeDemoBook(CMyGlobal& global, int& records);
