// Stand-ins for what the running program gives the CSV exchange: a host with scratch folders
// and remembered paths kept in memory, and the 24 address-book fields.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "CMyDB.h"
#include "ICsvHost.h"
#include "TestEnv.h"

class CsvTestHost : public ICsvHost {
  public:
    explicit CsvTestHost(const TempDir& dir) : docs(dir.File("docs")), user(dir.File("user")) {
        std::filesystem::create_directories(docs);
        std::filesystem::create_directories(user);
    }
    std::string DocumentFile(const std::string& name) override {
        return name.empty() ? docs : docs + "/" + name;
    }
    std::string UserFile(const std::string& name) override { return user + "/" + name; }
    std::string FolderOf(const std::string& path) override {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? docs : path.substr(0, slash);
    }
    std::string GetRecentPath(int index) override { return recent[index]; }
    void SetRecentPath(int index, const std::string& path) override { recent[index] = path; }
    bool IsDate(const std::string& text) override { return !WesternDate(text).empty(); }
    // Four-digit Western dates and the Heisei / Reiwa letters are enough for these tests.
    std::string WesternDate(const std::string& text) override {
        int y = 0, m = 0, d = 0;
        char tail = 0;
        std::string t = text;
        int offset = 0;
        if (!t.empty() && (t[0] == 'H' || t[0] == 'h')) offset = 1988;
        if (!t.empty() && (t[0] == 'R' || t[0] == 'r')) offset = 2018;
        if (offset) t = t.substr(1);
        if (std::sscanf(t.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) != 3) return "";
        y += offset;
        static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > days[m - 1] ||
            (m == 2 && d == 29 && !leap))
            return "";
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
        return buf;
    }

    std::string docs;
    std::string user;
    std::map<int, std::string> recent;
};

// The address-book fields, in their order, as the main window gives them to a table.
inline void SetAddressBookFields(CMyDB& table) {
    static const std::pair<const char8_t*, int> kFields[] = {
        {u8"宛名区分", 1},  {u8"印字区分", 1},  {u8"名前", 30},     {u8"カナ", 30},
        {u8"敬称", 4},      {u8"性別", 4},      {u8"生年月日", 10}, {u8"郵便番号", 10},
        {u8"都道府県", 15}, {u8"住所１", 100},  {u8"住所２", 80},   {u8"電話番号", 15},
        {u8"ＦＡＸ", 15},   {u8"携帯番号", 15}, {u8"メール", 100},  {u8"ＨＰ", 100},
        {u8"大分類", 30},   {u8"小分類", 30},   {u8"小分類２", 30}, {u8"備考１", 100},
        {u8"備考２", 100},  {u8"顔写真", 250},  {u8"更新日", 20},   {u8"登録日", 20},
    };
    CMyField list;
    for (const auto& [name, size] : kFields) list.Add(MakeFieldDef(SJ(name), size));
    table.SetFields(list);
}

// A value of record rec by UTF-8 field name, in UTF-8.
inline std::string ValueU8(const CMyDB& db, const char8_t* field, int rec) {
    const char* v = db.GetValueByName(SJ(field), rec);
    return v ? U8(v) : std::string("<none>");
}
