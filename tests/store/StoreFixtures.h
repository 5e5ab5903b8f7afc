// Small tables for the store tests.
#pragma once

#include <string>
#include <vector>

#include "CMyDB.h"
#include "TestEnv.h"

// A table of text fields given as {name, size} in UTF-8.
inline void MakeTable(CMyDB& db, const std::vector<std::pair<const char8_t*, int>>& fields,
                      int digitsField = -1) {
    CMyField list;
    for (size_t i = 0; i < fields.size(); ++i) {
        FieldDef d = MakeFieldDef(SJ(fields[i].first), fields[i].second,
                                  static_cast<int>(i) == digitsField ? 1 : 0);
        list.Add(d);
    }
    db.SetFields(list);
}

// Appends one record with the given UTF-8 values in field order.
inline void AddRecord(CMyDB& db, const std::vector<const char8_t*>& values) {
    db.NewRecord();
    for (size_t i = 0; i < values.size(); ++i) db.SetValue(static_cast<int>(i), SJ(values[i]));
    db.WriteRecord();
}
