// CMyCategoryList: a category list file (kiv_ms01.nms major, kiv_ms02.nms minor): one name
// per line, CR LF after each, no header, in the order the names are offered; and the rename of
// a category through every contact that carries it.
//
// What a caller may rely on:
// - Load gives an empty list for a missing file; Save replaces the file atomically, so a
//   failed write leaves the earlier file as it was.
// - Names are compared byte for byte, except that Rename ignores the case of Latin letters
//   (ASCII and full width); quotes, asterisks and every other character are ordinary.
#pragma once

#include <string>
#include <vector>

class CMyDB;

class CMyCategoryList {
  public:
    static std::vector<std::string> Load(const std::string& path);
    static bool Save(const std::string& path, const std::vector<std::string>& names);

    // Sets field to newName in every live record of table whose field equals oldName, case
    // ignored. The number of records changed, or -1 when a record could not be read or
    // written (the records after it keep the old name).
    static int Rename(CMyDB& table, const std::string& field, const std::string& oldName,
                      const std::string& newName);
    // a equals b when Latin letters (ASCII and full width) are compared without case.
    static bool EqualIgnoringCase(const char* a, const std::string& b);
};
