// The --where option of the commands that read a book: compiled before the record set sees it,
// so a refused condition is never mistaken for the set's own failure (a damaged record).
#include <cstdio>
#include <string>

#include "CMyCondition.h"
#include "CMyDB.h"
#include "CMyLine.h"
#include "CliCommands.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// "((名前='a'))" reads the field name "(名前": a '(' opens a group only where a condition
// starts, so one right after another (even with a blank between) belongs to the name. Says
// so, since nothing else on the screen would explain the unknown field.
std::string GluedParenthesisNote(const std::string& where) {
    size_t at = where.find('(');
    if (at == std::string::npos) return std::string();
    at = where.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || where[at] != '(') return std::string();
    const size_t end = where.find_first_of(" \t=<>", at);
    const std::string name = where.substr(at, end == std::string::npos ? end : end - at);
    return ": '" + ToUtf8(name) +
           "' is not a field name; a '(' opens a group only at the start of the "
           "condition or after AND / OR, never right after another '('";
}

}  // namespace

bool CliConditionCompiles(const CMyDB& table, const std::string& where) {
    CMyLine list;
    const int code = CMyCondition::Compile(&table, where.c_str(), list);
    if (code == CMyCondition::kOk) return true;
    if (const std::string warning = CMyCondition::Warning(code); !warning.empty())
        ShowWarning(warning);
    const std::string note =
        code == CMyCondition::kNoSuchField ? GluedParenthesisNote(where) : std::string();
    std::fprintf(stderr, "norvela-cli: condition refused (MakeSql code %d): %s%s\n", code,
                 CMyCondition::Reason(code), note.c_str());
    return false;
}
