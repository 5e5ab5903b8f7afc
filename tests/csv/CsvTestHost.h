// The CSV exchange over the real settings object, on scratch HOME and XDG folders: the user
// "メインユーザー" in the application-data folder, the documents folder, KivPath.dat.
#pragma once

#include <filesystem>
#include <string>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyGlobalCsvHost.h"
#include "TestEnv.h"

class CsvTestFolders {
  protected:
    CsvTestFolders() : program(home.dir().File("prog/")) {
        std::filesystem::create_directories(program);
    }
    ScopedTestHome home;
    std::string program;
};

class CsvTestSettings : protected CsvTestFolders {
  protected:
    CsvTestSettings() : global(program) { global.ReadSettings(true); }
    CMyGlobal global;
};

class CsvTestHost : private CsvTestSettings, public CMyGlobalCsvHost {
  public:
    explicit CsvTestHost(const TempDir&)
        : CMyGlobalCsvHost(global), docs(global.Path().DocumentFolder()) {}
    CMyGlobal& Global() { return global; }
    const std::string docs;
};

// A value of record rec by UTF-8 field name, in UTF-8.
inline std::string ValueU8(const CMyDB& db, const char8_t* field, int rec) {
    const char* v = db.GetValueByName(SJ(field), rec);
    return v ? U8(v) : std::string("<none>");
}
