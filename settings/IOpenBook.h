// IOpenBook: the address book open in the program, as the user and backup steps see it. The
// program's open book (CMyAddressBook) implements it and announces each load and clear to the
// main window's list; norvela-cli and the tests use CMyTableBook over a plain table.
//
// Result codes of Load and Save are those of CMyDB (0 success). A book that loads with rc 0
// but without any field is no address book: Load reports 302 for it.
#pragma once

#include <functional>
#include <string>

class CMyDB;

class IOpenBook {
  public:
    virtual ~IOpenBook() = default;
    virtual int RecordCount() const = 0;
    virtual int Save(const std::string& path) = 0;
    // Replaces fields and records with those of the file; on failure the book is undefined
    // until MakeEmpty or another Load.
    virtual int Load(const std::string& path) = 0;
    // Keeps the fields and drops every record (a new user's empty book).
    virtual void ClearRecords() = 0;
    // The program's empty address book: its standard fields, no records.
    virtual void MakeEmpty() = 0;
};

// A table file loaded into a separate table as a test: 0 when it is an address book that
// could be read whole (LoadBook), else the code of CMyDB::Load (302 for no fields, 303 for a
// book whose records break off, 300 for a missing file).
int TestLoadBook(const std::string& path, int* recordCount = nullptr);

// IOpenBook over a plain table. makeEmpty installs the standard fields (the address-book
// subsystem's list); the table is borrowed and must outlive the object.
class CMyTableBook : public IOpenBook {
  public:
    CMyTableBook(CMyDB& table, std::function<void(CMyDB&)> makeEmpty)
        : table_(table), makeEmpty_(std::move(makeEmpty)) {}
    int RecordCount() const override;
    int Save(const std::string& path) override;
    int Load(const std::string& path) override;
    void ClearRecords() override;
    void MakeEmpty() override;

  private:
    CMyDB& table_;
    std::function<void(CMyDB&)> makeEmpty_;
};
