// CMyCondition: the condition language of record sets. It compiles a condition text into the
// packed term list that CMyRec evaluates, names the compiler's result codes with their reasons,
// says what the text match kinds mean, and builds condition texts from what a user typed
// (a quoted value, one clause), so that every window and command writes conditions the
// compiler reads back exactly.
//
// Texts are Shift-JIS, e.g. "宛名区分='0'  and カナ>='ｱ' and カナ<'ｶ'"; the grammar and the
// term layout are in docs/format/conditions.md. Compile shows no message; the one result the
// user is told of (kUnknownFieldType, a table whose field types no condition can test) has
// its warning in Warning, for the caller to show. A compiled list names
// fields by index, so it holds for the table it was compiled against until that is reloaded.
// Everything here is stateless and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CMyDB.h"
#include "CMyLine.h"

class CMyCondition {
  public:
    // Compile results: 0, or one of the negative codes below (the values are what
    // CMyRec::MakeSql and CMyRec::SetFilter have always returned, and what users quote).
    static constexpr int kOk = 0;
    static constexpr int kEndsAfterConnector = -1;
    static constexpr int kNotAConnector = -2;  // also: the list could not take another term
    static constexpr int kEndsAfterJoin = -4;
    static constexpr int kEndsInFieldName = -5;
    static constexpr int kNoSuchField = -6;
    static constexpr int kNothingAfterField = -7;
    static constexpr int kNoOperator = -8;
    static constexpr int kBadOperatorPair = -9;
    static constexpr int kNothingAfterOperator = -10;
    static constexpr int kMissingQuote = -13;
    static constexpr int kTextTooLong = -14;
    static constexpr int kNotADigit = -15;
    static constexpr int kTooManyDigits = -16;
    static constexpr int kUnknownFieldType = -17;
    static constexpr int kTooManyGroups = -20;
    static constexpr int kUnopenedGroup = -21;
    static constexpr int kUnclosedGroup = -22;

    struct CodeReason {
        int code = 0;
        const char* reason = "";  // English, for a person at a terminal
    };
    // Every compile error code with its reason, in code order (0 is not in it).
    static std::span<const CodeReason> Codes();
    // Reason of code; a general reason for a code not in the table.
    static const char* Reason(int code);
    // The warning (Shift-JIS, caption "注意") the user is shown for a compile result: only
    // kUnknownFieldType has one, every other code "".
    static std::string Warning(int code);

    // Longest text value in bytes after its quotes are undone (a term holds it in full).
    static constexpr int kMaxText = 52;
    static constexpr int kMaxGroups = 10;

    // Compiles text (null is the empty condition, which every record satisfies) into list,
    // which is cleared first, against table's fields (null: every name is kNoSuchField).
    // On an error list holds the terms compiled so far; callers discard it.
    static int Compile(const CMyDB* table, const char* text, CMyLine& list);

    // One compiled term read back from a list.
    struct Term {
        char kind = 'o';      // 'o' OR, 'a' AND, '(' OR-group, '{' AND-group
        int32_t field = 0;    // field index, or for a group start the index after its end
        char op[2] = {0, 0};  // for a text "=" the second byte is the match kind '0'..'7'
        int32_t type = 0;     // 0 text, 1 number
        int32_t number = 0;
        std::string text;
    };
    // False when line index of list is not a term (too short, or not there).
    static bool Decode(const CMyLine& list, int index, Term& out);

    // Text match kinds of "=": 0 equal, 1 begins with, 2 ends with, 3 contains, ignoring case;
    // 4..7 the same respecting case. True when value v matches t under kind.
    static bool TextMatches(int kind, const char* v, const char* t, size_t tlen);
    // True when t holds an ASCII letter outside double-byte characters, so that "contains"
    // ignoring case must fold; without one it is an exact byte search.
    static bool HasFoldableLetter(const char* t, size_t tlen);
    // A stored value read as number comparisons and numeric sorts take it: leading blanks and
    // a sign allowed, reading stops at the first non-digit, no digits is 0.
    static int64_t ReadNumber(const char* s);
    // Field named name (len bytes) by its name or non-empty alias, ignoring case; -1 when none.
    static int FindField(const CMyDB* table, const char* name, size_t len);

    // Building conditions from user input.
    enum Match { kEquals = 0, kStartsWith = 1, kEndsWith = 2, kContains = 3 };
    // value as a quoted literal of the language: "O'Brien" gives "'O''Brien'".
    static std::string QuoteValue(const std::string& value);
    // One clause "field= 'value'" (ignoring case) or "field=='value'" (respecting case), with
    // the '*' that match asks for; value is quoted here.
    static std::string Clause(const std::string& field, const std::string& value, Match match,
                              bool matchCase);
    // The clauses of value in each of fields, joined by " or " in parentheses: the search over
    // every field.
    static std::string AnyClause(const std::vector<std::string>& fields, const std::string& value,
                                 Match match, bool matchCase);
};
