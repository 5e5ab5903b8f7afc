/*
 * Splits template lines into pieces once, so that rebuilding one for a recipient only walks a
 * list. Prepare takes the "%" signs of a text two by two and stores what lies between and around
 * them in lines_ as literals, fields or an open placeholder; Build then joins those pieces with
 * the values of one record. Prepare has to run first, and the field numbers it stores fit only
 * records laid out like the table it was given.
 */
#include "CMyMailTemplate.h"

#include <algorithm>
#include <cstring>

#include "CMyDB.h"
#include "CMyRec.h"
#include "Sjis.h"

namespace {

// Positions of each "%" of a line, stepping over double-byte characters whole (a trail byte
// may be 0x25 only in a broken text, but a lead byte never is).
std::vector<size_t> Percents(const std::string& line) {
    std::vector<size_t> at;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '%') at.push_back(i);
        i += CharLength(line.data() + i, line.size() - i);
    }
    return at;
}

void AppendFitting(std::string& out, const std::string& text) {
    // Without this return the unsigned subtraction below would wrap to a huge size once out were
    // longer than the limit.
    if (out.size() >= CMyMailTemplate::kLineLimit) return;
    out.append(text, 0, FitLength(text, CMyMailTemplate::kLineLimit - out.size()));
}

}  // namespace

void CMyMailTemplate::AddPair(CMyLine& list, int index, const std::string& text) {
    char bytes[4];
    std::memcpy(bytes, &index, 4);
    list.Add(bytes, 4);
    list.Add(text.data(), static_cast<int>(text.size()));
}

std::vector<std::string> CMyMailTemplate::Names(const std::string& line) {
    const std::vector<size_t> at = Percents(line);
    std::vector<std::string> names;
    // An unpaired last sign is ignored: "a%x%b%c" has signs at 1, 3 and 5 and gives only "x".
    for (size_t k = 0; k + 1 < at.size(); k += 2)
        names.push_back(line.substr(at[k] + 1, at[k + 1] - at[k] - 1));
    return names;
}

bool CMyMailTemplate::HasPlaceholder(const std::string& line) {
    return Percents(line).size() >= 2;
}

void CMyMailTemplate::Prepare(const CMyLine& list, const CMyDB& table) {
    lines_.clear();
    for (int i = 0; i + 1 < list.Count(); i += 2) {
        if (list.Length(i) != 4 || !list.Get(i)) break;
        Line line;
        std::memcpy(&line.index, list.Get(i), 4);
        const char* bytes = list.Get(i + 1);
        const std::string text =
            bytes ? std::string(bytes, static_cast<size_t>(list.Length(i + 1))) : std::string();
        const std::vector<size_t> at = Percents(text);
        size_t from = 0;
        size_t k = 0;
        // Example: "Hi %n%, 5%" has signs at 3, 5 and 9. The pair gives the literal "Hi " and the
        // placeholder n; the sign at 9 then gives the literal ", 5" and an open piece with empty
        // text.
        for (; k + 1 < at.size(); k += 2) {
            if (at[k] > from) line.pieces.push_back({text.substr(from, at[k] - from), -1, false});
            const std::string name = text.substr(at[k] + 1, at[k + 1] - at[k] - 1);
            if (name.empty()) {
                line.pieces.push_back({"%", -1, false});
            } else {
                const int field = table.ValueIndex(name);
                // An unknown name gets -2, not -1, or Build would print the name as a literal.
                line.pieces.push_back({name, field >= 0 ? field : -2, false});
            }
            from = at[k + 1] + 1;
        }
        if (k < at.size()) {  // a "%" without its partner
            if (at[k] > from) line.pieces.push_back({text.substr(from, at[k] - from), -1, false});
            line.pieces.push_back({text.substr(at[k] + 1), -1, true});
        } else if (from < text.size()) {
            line.pieces.push_back({text.substr(from), -1, false});
        }
        lines_.push_back(std::move(line));
    }
}

std::vector<int> CMyMailTemplate::Fields() const {
    std::vector<int> fields;
    for (const Line& l : lines_)
        for (const Piece& p : l.pieces)
            if (p.field >= 0 && std::find(fields.begin(), fields.end(), p.field) == fields.end())
                fields.push_back(p.field);
    return fields;
}

std::string CMyMailTemplate::Build(int i, const CMyRec& rec, bool* overflow) const {
    if (overflow) *overflow = false;
    std::string out;
    if (i < 0 || i >= LineCount()) return out;
    for (const Piece& p : lines_[static_cast<size_t>(i)].pieces) {
        if (p.open) {
            if (out.size() + 1 + p.text.size() <= kLineLimit) out += "%" + p.text;
        } else if (p.field == -1) {
            AppendFitting(out, p.text);
        } else if (p.field >= 0) {
            const char* v = rec.GetValueAt(p.field);
            const size_t n = v ? std::strlen(v) : 0;
            // A value goes in whole or not at all: with 1015 bytes in out, one of 6 bytes is
            // skipped and reported, yet later pieces that fit are still added.
            if (out.size() + n > kLineLimit) {
                if (overflow) *overflow = true;
            } else {
                out.append(v ? v : "", n);
            }
        }
    }
    return out;
}
