/*
 * Maps the columns of a CSV file from another program to address-book fields and builds rows the
 * import can take. Two parallel vectors hold the state, one header and one target per column.
 * Reset has to fill them first; AutoMap, SetTarget, Parse and LoadSaved then choose targets, and
 * with no columns they have nothing to assign. Apply reads the targets last, joining or splitting
 * cells where a target is not a plain field. Names and cells stay in Shift-JIS and become UTF-8
 * only where text is folded or replaced.
 */
#include "CMyCsvMapping.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "AddressBookFields.h"
#include "CMyKana.h"
#include "CMyLine.h"
#include "Prefectures.h"
#include "Sjis.h"

namespace {

// These targets are not written to a field of their own name: Apply sends the name parts to the
// name or kana field, and the address to prefecture and address 1. They are UTF-8 here and go
// through Sjis() before being compared with a stored target.
const char8_t* const kFamilyName = u8"名前（姓）";
const char8_t* const kGivenName = u8"名前（名）";
const char8_t* const kFamilyKana = u8"カナ（姓）";
const char8_t* const kGivenKana = u8"カナ（名）";
const char8_t* const kAddressSplit = u8"住所（都道府県＋住所１）";

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty, since an empty match would be found without end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// A header as the table below spells it: UTF-8, ASCII lower case, full-width ASCII made
// half-width, no spaces, hyphens, underscores or dots, parentheses half-width.
std::string HeaderKey(const std::string& sjis) {
    std::string u = ToUtf8(sjis);
    std::string out;
    for (size_t i = 0; i < u.size();) {
        const auto c = static_cast<unsigned char>(u[i]);
        // U+FF01..U+FF5E: EF BC 81..EF BD 9E
        if (c == 0xEF && i + 2 < u.size()) {
            // A lead byte EF takes two more bytes. "１" is EF BC 91: 0xF000 | 0x3C << 6 | 0x11
            // gives U+FF11, and 0xFF11 - 0xFF01 + 0x21 is 0x31, "1". So "住所１" meets the table's
            // "住所1". Half-width katakana also begin with EF but fall outside the range and are
            // copied unchanged.
            const auto b1 = static_cast<unsigned char>(u[i + 1]);
            const auto b2 = static_cast<unsigned char>(u[i + 2]);
            const unsigned cp = 0xF000u | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
            if (cp >= 0xFF01 && cp <= 0xFF5E) {
                out += static_cast<char>(cp - 0xFF01 + 0x21);
                i += 3;
                continue;
            }
        }
        if (u.compare(i, 3, "\xE3\x80\x80") == 0) {  // full-width space
            i += 3;
            continue;
        }
        // Only ASCII goes through tolower; the bytes of a longer character are copied one at a
        // time, so its encoding stays intact.
        if (c < 0x80) {
            out += static_cast<char>(std::tolower(c));
        } else {
            out += u[i];
        }
        ++i;
    }
    // Separators are dropped in a second pass, after the width conversion, so a full-width hyphen
    // or underscore, by now ASCII, goes too. "E-Mail" ends as "email".
    std::string key;
    for (const char c : out)
        if (c != ' ' && c != '-' && c != '_' && c != '.' && c != '\t') key += c;
    return key;
}

// A target of the table below: a field, or one of the joins and splits.
struct Target {
    // The constructor used decides the kind of target: with special set, field merely keeps its
    // default and must not be read. Name() makes that choice and gives the Shift-JIS spelling that
    // Targets() lists.
    constexpr explicit Target(BookField f) : field(f) {}
    constexpr explicit Target(const char8_t* s) : special(s) {}
    BookField field = BookField::kName;
    const char8_t* special = nullptr;
    std::string Name() const { return special ? Sjis(special) : FieldName(field); }
};

struct Known {
    // Compared byte for byte with HeaderKey's UTF-8 result, so a new key must already be folded:
    // no spaces, hyphens, underscores or dots, lower-case ASCII, half-width parentheses. A key in
    // any other form would never match.
    const char* key;  // HeaderKey form
    Target target;
};

// Names other programs write for their columns (spreadsheets, web and phone address books,
// postcard programs).
const Known kKnown[] = {
    {"氏名", Target(BookField::kName)},
    {"名前", Target(BookField::kName)},
    {"name", Target(BookField::kName)},
    {"fullname", Target(BookField::kName)},
    {"表示名", Target(BookField::kName)},
    {"displayname", Target(BookField::kName)},
    {"氏名(漢字)", Target(BookField::kName)},
    {"宛名", Target(BookField::kName)},
    {"姓", Target(kFamilyName)},
    {"苗字", Target(kFamilyName)},
    {"lastname", Target(kFamilyName)},
    {"familyname", Target(kFamilyName)},
    {"名", Target(kGivenName)},
    {"firstname", Target(kGivenName)},
    {"givenname", Target(kGivenName)},
    {"フリガナ", Target(BookField::kKana)},
    {"ふりがな", Target(BookField::kKana)},
    {"よみ", Target(BookField::kKana)},
    {"読み", Target(BookField::kKana)},
    {"ヨミ", Target(BookField::kKana)},
    {"よみがな", Target(BookField::kKana)},
    {"読みがな", Target(BookField::kKana)},
    {"カナ", Target(BookField::kKana)},
    {"氏名(フリガナ)", Target(BookField::kKana)},
    {"氏名(カナ)", Target(BookField::kKana)},
    {"氏名(ふりがな)", Target(BookField::kKana)},
    {"姓(フリガナ)", Target(kFamilyKana)},
    {"姓(ふりがな)", Target(kFamilyKana)},
    {"姓(よみ)", Target(kFamilyKana)},
    {"フリガナ(姓)", Target(kFamilyKana)},
    {"セイ", Target(kFamilyKana)},
    {"せい", Target(kFamilyKana)},
    {"名(フリガナ)", Target(kGivenKana)},
    {"名(ふりがな)", Target(kGivenKana)},
    {"名(よみ)", Target(kGivenKana)},
    {"フリガナ(名)", Target(kGivenKana)},
    {"メイ", Target(kGivenKana)},
    {"めい", Target(kGivenKana)},
    {"〒", Target(BookField::kPostalCode)},
    {"郵便番号", Target(BookField::kPostalCode)},
    {"郵便", Target(BookField::kPostalCode)},
    {"zip", Target(BookField::kPostalCode)},
    {"zipcode", Target(BookField::kPostalCode)},
    {"postalcode", Target(BookField::kPostalCode)},
    {"都道府県", Target(BookField::kPrefecture)},
    {"住所", Target(kAddressSplit)},
    {"住所1", Target(kAddressSplit)},
    {"自宅住所", Target(kAddressSplit)},
    {"address", Target(kAddressSplit)},
    {"市区町村", Target(BookField::kAddress1)},
    {"番地", Target(BookField::kAddress1)},
    {"住所2", Target(BookField::kAddress2)},
    {"建物", Target(BookField::kAddress2)},
    {"建物名", Target(BookField::kAddress2)},
    {"電話", Target(BookField::kPhone)},
    {"tel", Target(BookField::kPhone)},
    {"電話番号", Target(BookField::kPhone)},
    {"自宅電話", Target(BookField::kPhone)},
    {"phone", Target(BookField::kPhone)},
    {"携帯", Target(BookField::kMobile)},
    {"携帯電話", Target(BookField::kMobile)},
    {"携帯番号", Target(BookField::kMobile)},
    {"mobile", Target(BookField::kMobile)},
    {"fax", Target(BookField::kFax)},
    {"ファックス", Target(BookField::kFax)},
    {"メール", Target(BookField::kMail)},
    {"email", Target(BookField::kMail)},
    {"eメール", Target(BookField::kMail)},
    {"メールアドレス", Target(BookField::kMail)},
    {"mail", Target(BookField::kMail)},
    {"誕生日", Target(BookField::kBirthday)},
    {"生年月日", Target(BookField::kBirthday)},
    {"birthday", Target(BookField::kBirthday)},
    {"会社", Target(BookField::kNote1)},
    {"会社名", Target(BookField::kNote1)},
    {"勤務先", Target(BookField::kNote1)},
    {"部署", Target(BookField::kNote1)},
    {"役職", Target(BookField::kNote1)},
    {"company", Target(BookField::kNote1)},
    {"メモ", Target(BookField::kNote2)},
    {"備考", Target(BookField::kNote2)},
    {"notes", Target(BookField::kNote2)},
    {"url", Target(BookField::kWeb)},
    {"ホームページ", Target(BookField::kWeb)},
    {"hp", Target(BookField::kWeb)},
    {"web", Target(BookField::kWeb)},
    {"敬称", Target(BookField::kHonorific)},
    {"性別", Target(BookField::kSex)},
    {"グループ", Target(BookField::kMajor)},
    {"分類", Target(BookField::kMajor)},
};

bool IsAddressBookField(const std::string& target) {
    for (const AddressBookField& f : AllBookFields())
        if (FieldName(f.id) == target) return true;
    return false;
}

// 〒 and full-width digits, hyphens and parentheses out of codes and numbers, as typed into
// the entry form.
std::string PlainNumber(const std::string& sjis) {
    // Replacing in UTF-8 keeps a search from matching across two characters, which can happen with
    // Shift-JIS byte pairs. "〒１２３−４５６７" becomes "123-4567".
    std::string u = ToUtf8(sjis);
    ReplaceAll(u, "〒", "");
    static const char* const digits[] = {"０", "１", "２", "３", "４",
                                         "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d) ReplaceAll(u, digits[d], std::string(1, char('0' + d)));
    for (const char* dash : {"－", "ー", "‐", "−", "―"}) ReplaceAll(u, dash, "-");
    ReplaceAll(u, "（", "(");
    ReplaceAll(u, "）", ")");
    ReplaceAll(u, "\xE3\x80\x80", " ");
    // Spaces are trimmed at both ends only; those between numbers stay. A cell of nothing but
    // spaces becomes empty.
    const size_t first = u.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    u = u.substr(first, u.find_last_not_of(' ') - first + 1);
    std::string out;
    // If the result cannot be turned back into Shift-JIS, the cell is kept as it came rather than
    // lost.
    return FromUtf8(u, out) ? out : sjis;
}

void Join(std::string& into, const std::string& part, const std::string& space) {
    if (part.empty()) return;
    if (!into.empty()) into += space;
    into += part;
}

}  // namespace

// Built once and then unchanged, so references into the list stay valid. The entry for "do not
// import" must remain first, because Skip() returns element 0. The photo field is left out and so
// cannot be chosen.
const std::vector<std::string>& CMyCsvMapping::Targets() {
    static const std::vector<std::string> targets = [] {
        std::vector<std::string> t{Sjis(u8"（取り込まない）")};
        for (const AddressBookField& f : AllBookFields()) {
            const std::string& name = FieldName(f.id);
            if (name == FieldName(BookField::kPhoto)) continue;
            t.push_back(name);
        }
        for (const char8_t* special :
             {kFamilyName, kGivenName, kFamilyKana, kGivenKana, kAddressSplit})
            t.push_back(Sjis(special));
        return t;
    }();
    return targets;
}

const std::string& CMyCsvMapping::Skip() {
    return Targets()[0];
}

// Keeps both vectors the same length, which the loops that index targets_ by header position rely
// on. Any earlier choice is lost.
void CMyCsvMapping::Reset(const std::vector<std::string>& headers) {
    headers_ = headers;
    targets_.assign(headers.size(), Skip());
}

void CMyCsvMapping::Reset(const CMyCSV& csv) {
    std::vector<std::string> headers;
    for (int i = 0; i < csv.FieldCount(); ++i) headers.push_back(csv.FieldName(i));
    Reset(headers);
}

// Overwrites every column's choice. A header that is exactly a book field's name wins before the
// table is asked; otherwise the first matching key decides. "First Name" folds to "firstname" and
// becomes the given-name part. Several columns may get the same target, such as company and
// department, and Apply joins them.
void CMyCsvMapping::AutoMap() {
    for (size_t c = 0; c < headers_.size(); ++c) {
        targets_[c] = Skip();
        if (IsAddressBookField(headers_[c]) && headers_[c] != FieldName(BookField::kPhoto)) {
            targets_[c] = headers_[c];
            continue;
        }
        const std::string key = HeaderKey(headers_[c]);
        for (const Known& k : kKnown) {
            if (key == k.key) {
                targets_[c] = k.target.Name();
                break;
            }
        }
    }
}

const std::string& CMyCsvMapping::TargetOf(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= targets_.size()) return Skip();
    return targets_[static_cast<size_t>(column)];
}

// Half-width parentheses and plus signs are widened before comparing, so a typed "名前(姓)" finds
// "名前（姓）". An empty target or "-" means the column is not imported. On false the column keeps its
// former target.
bool CMyCsvMapping::SetTarget(int column, const std::string& target) {
    if (column < 0 || static_cast<size_t>(column) >= targets_.size()) return false;
    std::string u = ToUtf8(target);
    ReplaceAll(u, "(", "（");
    ReplaceAll(u, ")", "）");
    ReplaceAll(u, "+", "＋");
    std::string wanted;
    if (!FromUtf8(u, wanted)) return false;
    if (wanted.empty() || wanted == "-") wanted = Skip();
    for (const std::string& t : Targets()) {
        if (t == wanted) {
            targets_[static_cast<size_t>(column)] = t;
            return true;
        }
    }
    return false;
}

bool CMyCsvMapping::ImportsAnything() const {
    for (const std::string& t : targets_)
        if (t != Skip()) return true;
    return false;
}

// Reads comma-separated column=target items on top of a fresh mapping. "auto,Company=-" first maps
// all known headers, which sends Company to a note field, then sets that column back to not
// imported. After an error the items before it remain applied, so the mapping should not be used.
bool CMyCsvMapping::Parse(const std::string& spec, std::string& error) {
    const std::vector<std::string> headers = headers_;
    Reset(headers);
    size_t start = 0;
    bool first = true;
    while (start <= spec.size()) {
        size_t comma = spec.find(',', start);
        if (comma == std::string::npos) comma = spec.size();
        const std::string item = spec.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        // "auto" counts only as the first non-empty item. Later it would overwrite choices already
        // made, so there it is refused for lacking "=".
        if (first && item == "auto") {
            AutoMap();
            first = false;
            continue;
        }
        first = false;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            error = Sjis(u8"対応の指定が不正です：") + item;
            return false;
        }
        const std::string column = item.substr(0, eq);
        const std::string target = item.substr(eq + 1);
        bool found = false;
        // Headers must match exactly here, without HeaderKey's folding. The loop does not stop at
        // the first hit, so columns with the same header all get the target.
        for (size_t c = 0; c < headers_.size(); ++c) {
            if (headers_[c] != column) continue;
            found = true;
            if (!SetTarget(static_cast<int>(c), target)) {
                error = Sjis(u8"取り込む項目「") + target + Sjis(u8"」はありません。");
                return false;
            }
        }
        if (!found) {
            error = Sjis(u8"ファイルに列「") + column + Sjis(u8"」はありません。");
            return false;
        }
    }
    return true;
}

// Each line of the file is one mapping: its name, then header and target in turn, all separated by
// tabs. A file that cannot be read gives an empty list.
std::vector<std::string> CMyCsvMapping::SavedNames(const std::string& path) {
    CMyLine lines;
    std::vector<std::string> names;
    if (lines.ReadLines(path) < 0) return names;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.GetText(i);
        const std::string name = line.substr(0, line.find('\t'));
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

bool CMyCsvMapping::LoadSaved(const std::string& path, const std::string& name) {
    CMyLine lines;
    if (lines.ReadLines(path) < 0) return false;
    for (int i = 0; i < lines.Count(); ++i) {
        std::vector<std::string> parts;
        const std::string line = lines.GetText(i);
        size_t start = 0;
        while (start <= line.size()) {
            size_t tab = line.find('\t', start);
            if (tab == std::string::npos) tab = line.size();
            parts.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        // parts[0] exists even for an empty line, because the split loop runs at least once. The
        // current mapping is untouched until the name is found.
        if (parts[0] != name) continue;
        const std::vector<std::string> headers = headers_;
        Reset(headers);
        // Takes header and target in pairs; a last header without a target is ignored. Saved
        // headers this file lacks are passed over, and columns not saved, or whose target is no
        // longer offered, stay at Skip. The result is true even if no column matched.
        for (size_t p = 1; p + 1 < parts.size(); p += 2)
            for (size_t c = 0; c < headers_.size(); ++c)
                if (headers_[c] == parts[p]) SetTarget(static_cast<int>(c), parts[p + 1]);
        return true;
    }
    return false;
}

bool CMyCsvMapping::Save(const std::string& path, const std::string& name) const {
    CMyLine lines;
    CMyLine kept;
    if (lines.ReadLines(path) >= 0) {
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string line = lines.GetText(i);
            // Dropping the old line of this name makes saving replace it; the new one goes to the
            // end of the list.
            if (line.substr(0, line.find('\t')) == name) continue;
            kept.Add(line.data(), static_cast<int>(line.size()));
        }
    }
    std::string line = name;
    for (size_t c = 0; c < headers_.size(); ++c) {
        // Skipped columns need no entry, since LoadSaved starts with every column at Skip.
        if (targets_[c] == Skip()) continue;
        // A tab or line end inside a header cannot be kept in this file; such a column is
        // chosen again by hand.
        if (headers_[c].find_first_of("\t\r\n") != std::string::npos) continue;
        line += "\t" + headers_[c] + "\t" + targets_[c];
    }
    kept.Add(line.data(), static_cast<int>(line.size()));
    return kept.WriteLines(path) >= 0;
}

CMyImportRows CMyCsvMapping::Apply(const CMyCSV& csv, int maxRows) const {
    const std::string family[] = {Sjis(kFamilyName), Sjis(kFamilyKana)};
    const std::string given[] = {Sjis(kGivenName), Sjis(kGivenKana)};
    const std::string split = Sjis(kAddressSplit);
    const std::string name = FieldName(BookField::kName), kana = FieldName(BookField::kKana);
    const std::string prefecture = FieldName(BookField::kPrefecture),
                      address1 = FieldName(BookField::kAddress1);
    const std::string space = Sjis(u8"　");
    const std::vector<std::string> numbers = {
        FieldName(BookField::kPostalCode), FieldName(BookField::kPhone),
        FieldName(BookField::kMobile), FieldName(BookField::kFax)};

    // The field each target lands in.
    auto fieldOf = [&](const std::string& t) -> std::string {
        if (t == family[0] || t == given[0]) return name;
        if (t == family[1] || t == given[1]) return kana;
        if (t == split) return address1;
        return t;
    };
    std::vector<std::string> fields;
    // Walking the book's fields instead of the columns lists each field once, in book order,
    // however many columns feed it. A split address also claims the prefecture field, even when no
    // column names it.
    for (const AddressBookField& field : AllBookFields()) {
        const std::string& f = FieldName(field.id);
        bool used = false;
        for (const std::string& t : targets_) {
            if (t == Skip()) continue;
            used = used || fieldOf(t) == f || (t == split && f == prefecture);
        }
        if (used) fields.push_back(f);
    }
    CMyImportRows rows(fields, Sjis(u8"行目"));
    const int count = maxRows < 0 ? csv.RowCount() : std::min(maxRows, csv.RowCount());
    // The smaller count guards both sides when the mapping was reset for a file with a different
    // number of columns.
    const size_t columns = std::min(targets_.size(), static_cast<size_t>(csv.FieldCount()));
    for (int r = 0; r < count; ++r) {
        rows.AddRow(r + 2);
        // Per field: family parts, plain parts, given parts; a split's prefecture apart.
        std::vector<std::array<std::string, 3>> parts(fields.size());
        std::string splitPrefecture;
        auto slot = [&](const std::string& f) -> std::array<std::string, 3>* {
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i] == f) return &parts[i];
            return nullptr;
        };
        for (size_t c = 0; c < columns; ++c) {
            const std::string& t = targets_[c];
            if (t == Skip()) continue;
            std::string value = csv.Cell(r, static_cast<int>(c));
            const std::string f = fieldOf(t);
            std::array<std::string, 3>* s = slot(f);
            if (!s) continue;
            // If the cell begins with 東京都, six bytes in Shift-JIS, those go to splitPrefecture and
            // the rest stays as address 1. With several split columns the first prefecture found
            // is kept, while each cell still loses its own.
            if (t == split) {
                const size_t n = LeadingPrefecture(value);
                if (n > 0) {
                    if (splitPrefecture.empty()) splitPrefecture = value.substr(0, n);
                    value = value.substr(n);
                }
            }
            const int which = (t == family[0] || t == family[1]) ? 0
                              : (t == given[0] || t == given[1]) ? 2
                                                                 : 1;
            Join((*s)[static_cast<size_t>(which)], value, space);
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string value;
            for (const std::string& p : parts[i]) Join(value, p, space);
            // A prefecture from a column of its own wins; the one cut from the address only fills
            // a gap.
            if (fields[i] == prefecture && value.empty()) value = splitPrefecture;
            // Kana and number conversion follow the joining, so they also see the separator: two
            // phone columns joined by a full-width space end up with an ASCII space between them.
            if (fields[i] == kana) value = CMyKana::ToHalfWidth(value);
            for (const std::string& n : numbers)
                if (fields[i] == n) value = PlainNumber(value);
            rows.Set(fields[i], std::move(value));
        }
    }
    return rows;
}

// True only if every header is a non-empty field name of this book. One unknown or blank header
// makes the whole file foreign, and a file without columns is not accepted either.
bool CMyCsvMapping::IsOwnHeader(const CMyCSV& csv, const CMyDB& book) {
    for (int c = 0; c < csv.FieldCount(); ++c) {
        const char* name = csv.FieldName(c);
        if (!*name || book.FieldIndex(name) < 0) return false;
    }
    return csv.FieldCount() > 0;
}
