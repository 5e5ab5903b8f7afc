// The --where option of the commands that read a book: compiled before the record set sees it,
// so a refused condition is never mistaken for the set's own failure (a damaged record).
#include <cstdio>

#include "CMyCondition.h"
#include "CMyDB.h"
#include "CMyLine.h"
#include "CliCommands.h"

bool CliConditionCompiles(const CMyDB& table, const std::string& where) {
    CMyLine list;
    const int code = CMyCondition::Compile(&table, where.c_str(), list);
    if (code == CMyCondition::kOk) return true;
    std::fprintf(stderr, "norvela-cli: condition refused (MakeSql code %d): %s\n", code,
                 CMyCondition::Reason(code));
    return false;
}
