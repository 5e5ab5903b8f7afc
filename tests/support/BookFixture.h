// Small table files for tests that move books between users and backup sets: a book of two
// text fields whose records are named, and the names read back from a file. Header-only; the
// test links the record store.
#pragma once

#include <string>
#include <vector>

#include "CMyDB.h"

inline void FillSmallBook(CMyDB& db, const std::vector<std::string>& names) {
    CMyField fields;
    fields.Add(MakeFieldDef("name", 40));
    fields.Add(MakeFieldDef("kana", 40));
    db.SetFields(fields);
    for (const std::string& n : names) {
        db.NewRecord();
        db.SetValue(0, n);
        db.SetValue(1, n + "-kana");
        db.WriteRecord();
    }
}

inline bool WriteSmallBook(const std::string& path, const std::vector<std::string>& names) {
    CMyDB db;
    FillSmallBook(db, names);
    return db.Save(path) == 0;
}

// The first field of every record, in file order.
inline std::vector<std::string> NamesOf(const CMyDB& db) {
    std::vector<std::string> out;
    for (int r = 0; r < db.RecordCount(); ++r) out.emplace_back(db.GetValue(0, r));
    return out;
}

// The names of a book file; {"<unreadable>"} when it does not load.
inline std::vector<std::string> BookNames(const std::string& path) {
    CMyDB db;
    if (db.Load(path) != 0 || db.FieldCount() == 0) return {"<unreadable>"};
    return NamesOf(db);
}
