// CMyGaijiUse: what the 外字一覧 window needs without a window: how many contacts of a book
// use each 外字 code, and the import of another installation's table into this one.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

class CMyDB;
class CMyGaiji;
class CMyPath;

class CMyGaijiUse {
  public:
    // Contacts (records not deleted) holding each user-defined code in any field, a contact
    // counted once per code. Codes without an entry in the table count too.
    static std::map<unsigned, int> Count(const CMyDB& book);
    // The codes the books of the data folder other than the open one (path's current user's)
    // hold, read from their files; cache keeps each file's codes while its size and time stay.
    struct FileCodes {
        int64_t size = -1;
        int64_t time = 0;
        std::set<unsigned> codes;
    };
    using FileCodesCache = std::map<std::string, FileCodes>;
    static std::set<unsigned> OtherBooksCodes(const CMyPath& path, FileCodesCache& cache);

    // While it lives, the installation's table passes over every code book holds when it hands
    // one out (CMyGaiji::SetCodesInUse): the program's open book, a command's book. The other
    // books of the data folder of installation count too, as they are on the disk at each
    // hand-out (its own kiv.ndb and that of each folder in it: every user's, listed or not),
    // since they show the same table: a code one of them holds without an entry would give its
    // contact the new character. A book that cannot be read is passed over; a damaged one
    // counts with the records before the damage. installation must outlive the object; its
    // current user is read at each hand-out, so a user switch is followed.
    class BookCodes {
      public:
        BookCodes(const CMyDB& book, const CMyPath& installation);
        ~BookCodes();
        BookCodes(const BookCodes&) = delete;
        BookCodes& operator=(const BookCodes&) = delete;
    };

    // Reads the table file at path (Shift-JIS path) and adds its entries to table where they
    // fit (CMyGaiji::Merge). text receives what to show, Shift-JIS: how many were added and
    // which clashed ("N件の外字を取り込みました。"), or, with false, why nothing was: a file
    // larger than any table, a damaged or unreadable one, or this table refusing.
    static bool Import(CMyGaiji& table, const std::string& path, std::string& text,
                       int* added = nullptr);
};
