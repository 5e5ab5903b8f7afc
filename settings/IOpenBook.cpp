#include "IOpenBook.h"

#include "BookLoad.h"
#include "CMyDB.h"

int TestLoadBook(const std::string& path, int* recordCount) {
    CMyDB test;
    // Judged as the program's start judges a book: a damaged one (303) is no success, even
    // though the records before its damage could be read.
    const BookLoad load = LoadBook(test, path);
    if (load.state != BookLoad::kWhole) {
        // A file cut short before its field list loads without error but holds no book.
        return load.code == 0 ? 302 : load.code;
    }
    if (recordCount) *recordCount = test.RecordCount();
    return 0;
}

int CMyTableBook::RecordCount() const {
    return table_.RecordCount();
}

int CMyTableBook::Save(const std::string& path) {
    return table_.Save(path);
}

int CMyTableBook::Load(const std::string& path) {
    const int rc = table_.Load(path);
    if (rc != 0) return rc;
    return table_.FieldCount() == 0 ? 302 : 0;
}

void CMyTableBook::ClearRecords() {
    table_.ClearRecords();
}

void CMyTableBook::MakeEmpty() {
    if (makeEmpty_) makeEmpty_(table_);
}
