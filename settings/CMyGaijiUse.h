// CMyGaijiUse: what the 外字一覧 window needs without a window: how many contacts of a book
// use each 外字 code, and the import of another installation's table into this one.
#pragma once

#include <map>
#include <string>

class CMyDB;
class CMyGaiji;

class CMyGaijiUse {
  public:
    // Contacts (records not deleted) holding each user-defined code in any field, a contact
    // counted once per code. Codes without an entry in the table count too.
    static std::map<unsigned, int> Count(const CMyDB& book);

    // While it lives, the installation's table passes over every code book holds when it hands
    // one out (CMyGaiji::SetCodesInUse): the program's open book, a command's book.
    class BookCodes {
      public:
        explicit BookCodes(const CMyDB& book);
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
