/*
 * Compiles the text of a condition into a list of packed lines, matches text values against
 * patterns, and builds condition text from fields and values. Compile reads the text once from
 * left to right; each comparison becomes one line, and a group opening adds a line before it.
 * Decode turns a line back into a Term, whose second operator byte holds, for a text equality, the
 * digit of the kind that TextMatches takes. Clause and AnyClause write the syntax Compile reads,
 * with QuoteValue protecting the quotes in a value.
 */
#include "CMyCondition.h"

#include <algorithm>
#include <cstring>

#include "CMyComputedFields.h"
#include "Collation.h"
#include "Sjis.h"

namespace {

// One compiled condition, stored as a line of the condition list in this packed layout:
// kind (1), field or group end (int32), operator (2), value type (int32), number (int32),
// text (52, NUL-terminated when shorter; the list's own NUL ends a full one).
constexpr int kKindAt = 0;
// The fields are packed without padding, so the 32-bit numbers lie at odd offsets and must go
// through Put32 and Get32.
constexpr int kFieldAt = 1;
constexpr int kOpAt = 5;
constexpr int kTypeAt = 7;
constexpr int kNumberAt = 11;
constexpr int kTextAt = 15;
constexpr int kTextSize = CMyCondition::kMaxText;
// 15 + 52 = 67 bytes, the same for a group line, whose text stays zero.
constexpr int kCondSize = kTextAt + kTextSize;

// The unpacked form of a line. Kind 'o' or 'a' is a comparison joined by OR or AND; '(' or '{' is
// a group joined the same two ways. In a group line, field holds the index of the line after the
// group.
struct Cond {
    char kind = 'o';
    int32_t field = 0;
    char op[2] = {0, 0};
    int32_t type = 0;
    int32_t number = 0;
    // One byte more than the packed text, so that 52 bytes still leave room for the NUL.
    char text[kTextSize + 1] = {};
    int textLen = 0;
};

void Put32(char* p, int32_t v) {
    // memcpy works at any alignment; a cast to int32_t* would not. The bytes are in the machine's
    // own order.
    std::memcpy(p, &v, 4);
}
int32_t Get32(const char* p) {
    int32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

bool Encode(CMyLine& list, const Cond& c) {
    char buf[kCondSize] = {};
    buf[kKindAt] = c.kind;
    Put32(buf + kFieldAt, c.field);
    buf[kOpAt] = c.op[0];
    buf[kOpAt + 1] = c.op[1];
    Put32(buf + kTypeAt, c.type);
    Put32(buf + kNumberAt, c.number);
    std::memcpy(buf + kTextAt, c.text, static_cast<size_t>(std::min(c.textLen, kTextSize)));
    return list.Add(buf, kCondSize) != 0;
}

bool DecodeCond(const CMyLine& list, int index, Cond& c) {
    const char* p = list.Get(index);
    // A line shorter than the layout is refused before any offset in it is read.
    if (!p || list.Length(index) < kCondSize) return false;
    c.kind = p[kKindAt];
    c.field = Get32(p + kFieldAt);
    c.op[0] = p[kOpAt];
    c.op[1] = p[kOpAt + 1];
    c.type = Get32(p + kTypeAt);
    c.number = Get32(p + kNumberAt);
    // The list keeps a NUL after every line, so a text of the full 52 bytes still ends.
    const char* t = p + kTextAt;
    c.textLen = static_cast<int>(strnlen(t, kTextSize));
    std::memcpy(c.text, t, static_cast<size_t>(c.textLen));
    c.text[c.textLen] = '\0';
    return true;
}

bool IsBlank(char c) {
    return c == ' ';
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Kind 3: t searched at every character of v, A-Z folded, trail bytes compared exactly.
bool ContainsFolded(const char* v, size_t vlen, const char* t, size_t tlen) {
    // An empty pattern, as "**" leaves it, matches nothing; memmem would find it everywhere.
    if (tlen == 0) return false;
    // Without a letter to fold, the comparison is exact: let memmem find candidates and keep
    // the first that starts on a character boundary. Most values hold no match at all, and
    // "contains" over every field of a large book is what the extraction asks for most.
    if (!CMyCondition::HasFoldableLetter(t, tlen)) {
        // boundary walks v character by character and never goes back, since later hits lie
        // further on. Searching "@" in the bytes 83 40 40: the first hit, at 1, is the second byte
        // of a character, so boundary steps to 2 and the search resumes there; the hit at 2 lies
        // on the boundary and counts.
        size_t boundary = 0;
        size_t from = 0;
        while (from + tlen <= vlen) {
            const void* hit = memmem(v + from, vlen - from, t, tlen);
            if (!hit) return false;
            const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - v);
            while (boundary < at) boundary += CharLength(v + boundary, vlen - boundary);
            if (boundary == at) return true;
            from = at + 1;
        }
        return false;
    }
    for (size_t i = 0; i + tlen <= vlen; i += CharLength(v + i, vlen - i)) {
        bool same = true;
        for (size_t j = 0; j < tlen;) {
            // Both bytes of a double-byte character are compared unfolded, since its second byte
            // may have the value of a letter. The length test keeps a lead byte at the pattern's
            // very end from reading past it.
            if (IsLeadByte(static_cast<unsigned char>(t[j])) && j + 1 < tlen) {
                if (v[i + j] != t[j] || v[i + j + 1] != t[j + 1]) {
                    same = false;
                    break;
                }
                j += 2;
            } else {
                if (FoldAscii(v[i + j]) != FoldAscii(t[j])) {
                    same = false;
                    break;
                }
                j += 1;
            }
        }
        if (same) return true;
    }
    return false;
}

bool ContainsExact(const char* v, size_t vlen, const char* t, size_t tlen) {
    if (tlen == 0 || tlen > vlen) return false;
    return memmem(v, vlen, t, tlen) != nullptr;
}

// Reasons as norvela-cli prints them; docs/format/conditions.md lists the same codes.
constexpr CMyCondition::CodeReason kCodes[] = {
    {CMyCondition::kEndsAfterConnector, "the condition ends right after AND or OR"},
    {CMyCondition::kNotAConnector, "a word in connector position is neither AND nor OR"},
    {CMyCondition::kEndsAfterJoin, "the condition ends after a connector or '('"},
    {CMyCondition::kEndsInFieldName, "the condition ends inside a field name"},
    {CMyCondition::kNoSuchField, "no field has that name"},
    {CMyCondition::kNothingAfterField, "nothing follows the field name"},
    {CMyCondition::kNoOperator, "no comparison operator after the field name"},
    {CMyCondition::kBadOperatorPair, "invalid operator pair"},
    {CMyCondition::kNothingAfterOperator, "nothing follows the operator"},
    {CMyCondition::kMissingQuote, "a text value needs single quotes around it"},
    {CMyCondition::kTextTooLong, "a text value is longer than 52 bytes"},
    {CMyCondition::kNotADigit, "a number holds a byte other than a digit"},
    {CMyCondition::kTooManyDigits, "a number has more than 9 digits"},
    {CMyCondition::kUnknownFieldType, "a field of an unknown type"},
    {CMyCondition::kTooManyGroups, "more than 10 groups open at once"},
    {CMyCondition::kUnopenedGroup, "')' without an open group"},
    {CMyCondition::kUnclosedGroup, "a group is not closed"},
};

}  // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const CMyCondition::CodeReason> CMyCondition::Codes() {
    return kCodes;
}

const char* CMyCondition::Reason(int code) {
    for (const CodeReason& c : kCodes)
        if (c.code == code) return c.reason;
    // Reached for a code that the table does not list, kOk included.
    return "the condition cannot be compiled";
}

// Gives a text for kUnknownFieldType alone; an empty string means that there is nothing to warn
// of.
std::string CMyCondition::Warning(int code) {
    if (code == kUnknownFieldType)
        return Sjis(u8"PG(MakeSql):条件判定できないフィールドがセットされた");
    return std::string();
}

// Returns false, with out untouched, when the line does not exist or is too short. For a group
// line out.field is a line index and not a field.
bool CMyCondition::Decode(const CMyLine& list, int index, Term& out) {
    Cond c;
    if (!DecodeCond(list, index, c)) return false;
    out.kind = c.kind;
    out.field = c.field;
    out.op[0] = c.op[0];
    out.op[1] = c.op[1];
    out.type = c.type;
    out.number = c.number;
    out.text.assign(c.text, static_cast<size_t>(c.textLen));
    return true;
}

// Reads blanks, a sign and the leading digits and ignores what follows: " -12ab" gives -12, and a
// text without digits gives 0.
int64_t CMyCondition::ReadNumber(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    int64_t v = 0;
    while (*s >= '0' && *s <= '9') {
        // Once v reaches 2^40 further digits are skipped, so v stays below about 1.1e13 and cannot
        // overflow however long the run is.
        if (v < (int64_t{1} << 40)) v = v * 10 + (*s - '0');
        ++s;
    }
    return neg ? -v : v;
}

bool CMyCondition::HasFoldableLetter(const char* t, size_t tlen) {
    // Steps by whole characters, because the second byte of a Shift-JIS character can equal a
    // letter: ア is 83 41, and 41 is 'A'.
    for (size_t j = 0; j < tlen; j += CharLength(t + j, tlen - j))
        if ((t[j] >= 'A' && t[j] <= 'Z') || (t[j] >= 'a' && t[j] <= 'z')) return true;
    return false;
}

// Kinds 0 to 3 compare the whole value, its start, its end, or look anywhere in it, ignoring case;
// 4 to 7 do the same with case counting. Compile stores these numbers, so both places must change
// together.
bool CMyCondition::TextMatches(int kind, const char* v, const char* t, size_t tlen) {
    const size_t vlen = std::strlen(v);
    switch (kind) {
        case 0:
            return CompareTextIgnoreCase(v, vlen, t, tlen) == 0;
        case 4:
            return CompareText(v, vlen, t, tlen) == 0;
        case 1:
            return vlen >= tlen && CompareTextIgnoreCase(v, tlen, t, tlen) == 0;
        case 5:
            return vlen >= tlen && CompareText(v, tlen, t, tlen) == 0;
        case 2:
            // The length test comes first, so a value shorter than the pattern never moves the
            // pointer before its own start.
            return vlen >= tlen && CompareTextIgnoreCase(v + vlen - tlen, tlen, t, tlen) == 0;
        case 6:
            return vlen >= tlen && CompareText(v + vlen - tlen, tlen, t, tlen) == 0;
        case 3:
            return ContainsFolded(v, vlen, t, tlen);
        case 7:
            return ContainsExact(v, vlen, t, tlen);
        default:
            return false;
    }
}

// Returns the first field whose name or alias equals name, ignoring case; within one field the
// name is tried before the alias. Without a table the answer is -1, which leaves just the computed
// fields to Compile.
int CMyCondition::FindField(const CMyDB* table, const char* name, size_t len) {
    if (!table) return -1;
    const FieldDef* defs = table->FieldDefs();
    for (int i = 0; i < table->FieldCount(); ++i) {
        if (CompareTextIgnoreCase(name, len, defs[i].name, strnlen(defs[i].name, 31)) == 0)
            return i;
        // strnlen ends the text at 49 bytes even when no NUL comes earlier. An empty alias is
        // skipped, so it can never equal a name.
        const size_t alen = strnlen(defs[i].alias, 49);
        if (alen > 0 && CompareTextIgnoreCase(name, len, defs[i].alias, alen) == 0) return i;
    }
    return -1;
}

// Null or blank text gives kOk and an empty list. After any other code the list may still hold the
// lines compiled before the error, so use it only after kOk.
int CMyCondition::Compile(const CMyDB* table, const char* text, CMyLine& list) {
    list.Clear();
    if (!text) return kOk;
    const char* p = text;
    // A stack of the line indexes of the open groups; open is its depth, and the innermost group
    // closes first.
    int openGroups[kMaxGroups] = {};
    int open = 0;
    bool first = true;
    auto skip = [&] {
        while (IsBlank(*p)) ++p;
    };
    for (;;) {
        skip();
        if (!*p) break;
        char join = 'o';
        if (!first) {
            const char* w = p;
            size_t n = 0;
            while (p[n] && !IsBlank(p[n]) && n < 512) ++n;
            p += n;
            // Tested before the word itself, so any word that ends the text gives this code: "A =
            // 'x' foo" is reported as ending after a connector.
            if (!*p) return kEndsAfterConnector;
            if (n == 3 && FoldAscii(w[0]) == 'a' && FoldAscii(w[1]) == 'n' &&
                FoldAscii(w[2]) == 'd') {
                join = 'a';
            } else if (n == 2 && FoldAscii(w[0]) == 'o' && FoldAscii(w[1]) == 'r') {
                join = 'o';
            } else {
                return kNotAConnector;
            }
            skip();
            if (!*p) return kEndsAfterJoin;
        }
        first = false;
        if (*p == '(') {
            if (open >= kMaxGroups) return kTooManyGroups;
            Cond g;
            g.kind = join == 'a' ? '{' : '(';
            g.field = -1;  // end filled in at its ")"
            if (!Encode(list, g)) return kNotAConnector;
            openGroups[open++] = list.Count() - 1;
            ++p;
            // The group's line has taken the connector, so the first comparison inside starts with
            // the neutral 'o'.
            join = 'o';
            skip();
            if (!*p) return kEndsAfterJoin;
        }
        // Field name: up to a blank, the end or an operator byte; double-byte characters whole.
        const char* name = p;
        size_t nlen = 0;
        while (p[nlen] && !IsBlank(p[nlen]) && p[nlen] != '<' && p[nlen] != '=' && p[nlen] != '>') {
            nlen += CharLength(p + nlen);
        }
        p += nlen;
        if (!*p) return kEndsInFieldName;
        int field = FindField(table, name, std::min<size_t>(nlen, 511));
        if (field < 0 && nlen <= 511) {
            // A name no table stores may still be a computed field, which reads as text.
            const CMyComputedFields* computed = CMyComputedFields::Installed();
            const int id = computed ? computed->Find(name, nlen) : -1;
            // Stored fields were tried first, so a stored name hides a computed one. Id 0 becomes
            // index 1048576, far above a table's own indexes.
            if (id >= 0) field = CMyComputedFields::kFirstIndex + id;
        }
        if (field < 0 || nlen > 511) return kNoSuchField;
        skip();
        if (!*p) return kNothingAfterField;
        if (*p != '<' && *p != '=' && *p != '>') return kNoOperator;
        Cond c;
        c.kind = join;
        c.field = field;
        c.op[0] = *p++;
        // Only "<=", "<>", "==" and ">=" take a second byte. A second '<', '=' or '>' in another
        // pairing is refused; anything else is left unread, as it belongs to the value.
        const char second = *p;
        if (c.op[0] == '<') {
            if (second == '=' || second == '>') {
                c.op[1] = second;
                ++p;
            } else if (second == '<') {
                return kBadOperatorPair;
            }
        } else if (c.op[0] == '=') {
            if (second == '=') {
                c.op[1] = '=';
                ++p;
            } else if (second == '<' || second == '>') {
                return kBadOperatorPair;
            }
        } else {
            if (second == '=') {
                c.op[1] = '=';
                ++p;
            } else if (second == '>' || second == '<') {
                return kBadOperatorPair;
            }
        }
        skip();
        if (!*p) return kNothingAfterOperator;
        // A computed field must not index the table's definitions. A smaller index came from
        // FindField, which proves that the table is not null.
        const int type =
            field >= CMyComputedFields::kFirstIndex ? 0 : table->FieldDefs()[field].type;
        if (type == 0) {
            if (*p != '\'') return kMissingQuote;
            ++p;
            int n = 0;
            for (;;) {
                if (!*p) return kMissingQuote;
                if (*p == '\'') {
                    // Two quotes stand for one in the text and count as one byte of the 52; a
                    // single quote ends the text.
                    if (p[1] == '\'') {
                        if (n >= kTextSize) return kTextTooLong;
                        c.text[n++] = '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                if (n >= kTextSize) return kTextTooLong;
                c.text[n++] = *p++;
            }
            c.text[n] = '\0';
            c.textLen = n;
            c.type = 0;
            // Asterisks act as wildcards for "=" and "==" only; with "<", ">", "<=", ">=" and "<>"
            // they stay ordinary text.
            if (c.op[0] == '=' && (c.op[1] == 0 || c.op[1] == '=')) {
                int kind = 0;
                // A lone "*" stays a literal asterisk, since it would otherwise count as both head
                // and tail. "**" becomes kind 3 with an empty text.
                if (n >= 2) {
                    const bool head = c.text[0] == '*';
                    const bool tail = c.text[n - 1] == '*';
                    if (head && tail) {
                        kind = 3;
                        // memmove, because source and target overlap. "*abc*" has n = 5 and leaves
                        // "abc" with textLen 3.
                        std::memmove(c.text, c.text + 1, static_cast<size_t>(n - 2));
                        c.textLen = n - 2;
                    } else if (tail) {
                        kind = 1;
                        c.textLen = n - 1;
                    } else if (head) {
                        kind = 2;
                        std::memmove(c.text, c.text + 1, static_cast<size_t>(n - 1));
                        c.textLen = n - 1;
                    }
                    c.text[c.textLen] = '\0';
                }
                // The second operator byte gives way to the kind's digit: = '*abc*' stores '3',
                // and == '*abc*' stores '7'. The first byte stays '='.
                if (c.op[1] == '=') kind += 4;
                c.op[1] = static_cast<char>('0' + kind);
            }
        } else if (type == 1) {
            const char* start = p;
            if (*p == '+' || *p == '-') ++p;
            int digits = 0;
            int64_t v = 0;
            while (*p && !IsBlank(*p)) {
                if (*p < '0' || *p > '9') return kNotADigit;
                // Nine digits reach at most 999,999,999, which fits an int32_t with either sign.
                // Leading zeros count as digits too.
                if (++digits > 9) return kTooManyDigits;
                v = v * 10 + (*p - '0');
                ++p;
            }
            c.type = 1;
            c.number = static_cast<int32_t>(*start == '-' ? -v : v);
        } else {
            return kUnknownFieldType;
        }
        if (!Encode(list, c)) return kNotAConnector;
        skip();
        if (*p == ')') {
            if (open == 0) return kUnopenedGroup;
            const int g = openGroups[--open];
            char* gp = list.GetWritable(g);
            Put32(gp + kFieldAt, list.Count());
            ++p;
        }
    }
    if (open > 0) return kUnclosedGroup;
    return kOk;
}

// For example, O'Neil becomes 'O''Neil', which the compiler reads back as O'Neil.
std::string CMyCondition::QuoteValue(const std::string& value) {
    // The compiler ends a text at any quote byte, and 0x27 is never the second byte of a
    // Shift-JIS character, so doubling byte by byte is exactly what it reads back.
    std::string out;
    out.reserve(value.size() + 4);
    out += '\'';
    for (char c : value) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

// Writes one comparison, with asterisks placed for the match: field NAME, value abc and kContains
// give NAME= '*abc*', or NAME== '*abc*' when case counts. The asterisks count towards the 52
// bytes, so a kContains value may have at most 50.
std::string CMyCondition::Clause(const std::string& field, const std::string& value, Match match,
                                 bool matchCase) {
    std::string pattern;
    pattern.reserve(value.size() + 2);
    if (match == kEndsWith || match == kContains) pattern += '*';
    pattern += value;
    if (match == kStartsWith || match == kContains) pattern += '*';
    return field + (matchCase ? "==" : "= ") + QuoteValue(pattern);
}

// Joins one clause per field with "or": fields A and B give (A= 'x' or B= 'x'). The parentheses
// keep the alternatives together when the caller adds " and ..." after them. Needs at least one
// field, because "()" does not compile.
std::string CMyCondition::AnyClause(const std::vector<std::string>& fields,
                                    const std::string& value, Match match, bool matchCase) {
    std::string text = "(";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += " or ";
        text += Clause(fields[i], value, match, matchCase);
    }
    return text + ")";
}
