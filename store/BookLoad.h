// BookLoad: how a user's address book opened, decided the same way by every caller that opens
// one (the main window at start-up, norvela-cli, a restored user's test load, the CSV import),
// so that a damaged book is never taken for a whole one or for a missing one.
//
// LoadBook loads path into db. A missing file is a new book (the caller sets up its fields).
// A file whose records break off (kNdbDamaged) keeps the records before the damage in db.
// Anything else that exists and does not load whole, or loads without a field list, is
// unreadable; db then holds no fields and no records.
//
// A damaged or unreadable book still holds someone's contacts: a caller may write over it only
// after the user was told, and after KeepDamagedCopy has kept the original aside. A command
// that cannot tell the user refuses (Writable is false).
#pragma once

#include <cstdint>
#include <string>

#include "CMyDB.h"

struct BookLoad {
    enum State { kMissing, kWhole, kDamaged, kUnreadable };
    State state = kMissing;
    int code = 0;            // CMyDB::Load's result (300 for a missing file)
    int64_t damagedAt = -1;  // byte offset where the damage starts, -1 when not known
    int recovered = 0;       // records loaded (all of them for a whole book)

    // Whether a command may save over the file without asking anyone.
    bool Writable() const { return state == kMissing || state == kWhole; }
    // For norvela-cli: "is damaged at byte 2796", "cannot be read as an address book (code
    // 302, damaged at byte 120)", ... Empty for a whole or missing book.
    std::string Problem() const;
};

BookLoad LoadBook(CMyDB& db, const std::string& path);

// Where the original of a damaged book is kept: beside it, "kiv.ndb" giving "kiv_ndb.err".
std::string DamagedCopyPath(const std::string& bookPath);
// Copies the book to DamagedCopyPath (replacing an earlier copy); false when it failed.
bool KeepDamagedCopy(const std::string& bookPath);
