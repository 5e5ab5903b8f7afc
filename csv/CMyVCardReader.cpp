/*
 * Parses vCard text in two stages. Read joins folded lines, splits each into name, parameters and
 * value, decodes the value to UTF-8 and collects the properties between BEGIN and END; ReadCard
 * then picks from that list what each book field gets. Values stay escaped until ReadCard, because
 * structured ones such as N and ADR must be split at their separators first. Fields are stored
 * through one lambda that converts to Shift-JIS, records characters that have no form there and
 * cuts what is too long. The rows and both lists belong to the last Read.
 */
#include "CMyVCardReader.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "AddressBookFields.h"
#include "CMyKana.h"
#include "Prefectures.h"

namespace {

// The cast to unsigned char matters: toupper is undefined for negative values, which bytes above
// 0x7F would be where char is signed.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// U8_NEXT moves i past one character and yields a negative value for an ill-formed sequence. Empty
// and pure ASCII text count as UTF-8.
bool IsUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto n = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(s, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

// Lets unique_ptr close the ICU converter on each way out of ToUtf8In, the early failures
// included.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

// Bytes in a named charset to UTF-8; what cannot be decoded becomes U+FFFD, which the import
// then lists as a character it could not store.
std::string ToUtf8In(std::string_view bytes, std::string charset) {
    charset = Upper(charset);
    // Without a declared charset the bytes decide: well-formed UTF-8 is taken as such, anything
    // else as Shift-JIS.
    if (charset.empty()) charset = IsUtf8(bytes) ? "UTF-8" : "SHIFT_JIS";
    if (charset == "UTF-8" || charset == "UTF8") {
        // Well-formed text is returned as it is. Text declared as UTF-8 but broken goes on to the
        // converter, which replaces just the bad sequences with U+FFFD.
        if (IsUtf8(bytes)) return std::string(bytes);
    }
    // The various labels for Shift-JIS all lead to the Windows variant, so vendor characters such
    // as ① decode whichever label the file carries.
    if (charset == "SHIFT_JIS" || charset == "SHIFT-JIS" || charset == "SJIS" ||
        charset == "X-SJIS" || charset == "CP932" || charset == "MS_KANJI" ||
        charset == "WINDOWS-31J")
        charset = "windows-31j";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(charset.c_str(), &status));
    // A charset name ICU does not know falls back to UTF-8, so at least the ASCII part of the
    // value, such as a telephone number, survives.
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        conv.reset(ucnv_open("UTF-8", &status));
        if (U_FAILURE(status)) return {};
    }
    // Room for one UTF-16 unit per byte plus the terminator. Should a result not fit,
    // ucnv_toUChars reports a failure and the value comes out empty.
    std::u16string wide(bytes.size() + 1, u'\0');
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(wide.data()),
                                    static_cast<int32_t>(wide.size()), bytes.data(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return {};
    wide.resize(static_cast<size_t>(n));
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        UChar32 c = wide[i];
        // A surrogate pair becomes one character: D842 DFB7 gives U+20BB7, four bytes in UTF-8. A
        // surrogate on its own has no valid UTF-8 form and turns into U+FFFD.
        if (U16_IS_LEAD(c) && i + 1 < wide.size() && U16_IS_TRAIL(wide[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, wide[i + 1]);
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = 0xFFFD;
        }
        char buf[4];
        int32_t len = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), len, c);
        out.append(buf, static_cast<size_t>(len));
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string DecodeQuotedPrintable(std::string_view in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        // Two hex digits must follow: "=E5" gives 14 << 4 | 5 = 0xE5. An "=" without them, as in
        // "=ZZ", stays in the text as written.
        if (in[i] == '=' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 &&
            HexValue(in[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(in[i + 1]) << 4 | HexValue(in[i + 2]));
            i += 2;
        } else if (in[i] == '=' && i + 1 == in.size()) {
            // a soft line break left at the very end
        } else {
            out += in[i];
        }
    }
    return out;
}

// Splits a decoded value at unescaped separators, then undoes the escapes of each part.
std::vector<std::string> Split(const std::string& value, char separator) {
    // Starts with one empty part, so the result has at least one element even for an empty value.
    // "a;;b" gives three parts, the middle one empty.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // The character after a backslash is consumed here and so cannot act as a separator:
        // "A\;B;C" gives "A;B" and "C". A backslash at the very end is kept as text.
        if (c == '\\' && i + 1 < value.size()) {
            const char n = value[++i];
            parts.back() += (n == 'n' || n == 'N') ? '\n' : n;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// With NUL as the separator, commas and semicolons stay in the text while escapes are undone
// exactly as in structured values.
std::string Unescape(const std::string& value) {
    return Split(value, '\0')[0];
}

// Cards may leave off trailing components, as "N:山田" does, so an index past the end reads as
// empty.
std::string Part(const std::vector<std::string>& parts, size_t i) {
    return i < parts.size() ? parts[i] : std::string();
}

std::string Trim(std::string s) {
    const char* spaces = " \t\r\n";
    const size_t a = s.find_first_not_of(spaces);
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(spaces) - a + 1);
}

// The separator goes in only between two parts that are not blank, so a missing middle name or
// department leaves no doubled or trailing space.
void Join(std::string& into, const std::string& part, const char* space) {
    const std::string p = Trim(part);
    if (p.empty()) return;
    if (!into.empty()) into += space;
    into += p;
}

const char* const kWideSpace = "\xE3\x80\x80";  // U+3000

}  // namespace

struct CMyVCardReader::Property {
    std::string name;                // upper case, group removed
    std::vector<std::string> types;  // upper case, from TYPE= and 2.1's bare parameters
    std::string sortAs;              // 4.0's SORT-AS, decoded
    std::string value;               // UTF-8, escapes still in place
    bool binary = false;             // ENCODING=B / BASE64: a photo, a sound
    // Compares exactly; callers pass upper case because Read stores the types that way.
    bool Has(const char* type) const {
        return std::find(types.begin(), types.end(), type) != types.end();
    }
};

const std::vector<std::string>& CMyVCardReader::Fields() {
    // Built on the first call and shared afterwards. Each reader's rows_ is initialised from it,
    // so a function-local static has it ready however early a reader is constructed.
    static const std::vector<std::string> fields = [] {
        std::vector<std::string> f;
        for (BookField id :
             {BookField::kName, BookField::kKana, BookField::kBirthday, BookField::kPostalCode,
              BookField::kPrefecture, BookField::kAddress1, BookField::kAddress2, BookField::kPhone,
              BookField::kFax, BookField::kMobile, BookField::kMail, BookField::kWeb,
              BookField::kNote1, BookField::kNote2})
            f.push_back(FieldName(id));
        return f;
    }();
    return fields;
}

int CMyVCardReader::Read(std::string_view bytes) {
    rows_ = CMyImportRows(Fields(), Sjis(u8"件目"));
    unmappable_.clear();
    leftOut_.clear();
    // A byte order mark left in place would become part of the first property name, BEGIN would
    // not be recognised and the first card would be lost.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);

    // Physical lines, then logical ones.
    std::vector<std::string> lines;
    std::string current;
    bool haveCurrent = false;
    // Looks only in front of the first colon, so a note that merely mentions the words is not
    // mistaken for an encoded one.
    auto isQuotedPrintable = [](const std::string& line) {
        const size_t colon = line.find(':');
        return Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
    };
    size_t at = 0;
    while (at <= bytes.size()) {
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        const std::string line(bytes.substr(at, end - at));
        // Tested before the folding rule, since a quoted-printable continuation may start with a
        // space that belongs to the text. Example: a value ending in "=E5=B1=" followed by the
        // line "=B1" becomes "=E5=B1=B1", the three bytes of 山.
        if (haveCurrent && !current.empty() && current.back() == '=' &&
            isQuotedPrintable(current)) {
            current.pop_back();  // a soft line break
            current += line;
        } else if (haveCurrent && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // Only one character is the fold mark; further spaces are part of the value.
            current += line.substr(1);
        } else {
            // A line is complete only when the next one turns out not to continue it, so it is
            // pushed one step late and the last one after the loop.
            if (haveCurrent) lines.push_back(current);
            current = line;
            haveCurrent = true;
        }
        if (end >= bytes.size()) break;
        // CR LF counts as one line end, a lone CR or LF as one too. Stepping by 1 on CR LF would
        // insert an empty line and cut a folded value off from its continuation.
        at = end +
             ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    if (haveCurrent) lines.push_back(current);

    std::vector<Property> card;
    bool inCard = false;
    int cards = 0;
    for (const std::string& line : lines) {
        // The name and parameters end at the first colon outside double quotes.
        size_t colon = std::string::npos;
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            // A quoted parameter may hold a colon, as in LABEL="Home: 2F"; ending the name there
            // would push half the parameter into the value.
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == ':' && !quoted) {
                colon = i;
                break;
            }
        }
        if (colon == std::string::npos) continue;
        std::vector<std::string> head;
        head.emplace_back();
        quoted = false;
        for (size_t i = 0; i < colon; ++i) {
            if (line[i] == '"') quoted = !quoted;
            if (line[i] == ';' && !quoted) {
                head.emplace_back();
            } else {
                head.back() += line[i];
            }
        }
        Property p;
        // "item1.TEL" becomes TEL: the group before the last dot ties related lines together and
        // is not needed to find the field.
        p.name = Upper(
            head[0].substr(head[0].rfind('.') == std::string::npos ? 0 : head[0].rfind('.') + 1));
        const std::string raw = line.substr(colon + 1);
        // Starts afresh even inside an open card, so a card without its END is discarded rather
        // than mixed into the next.
        if (p.name == "BEGIN" && Upper(Trim(raw)) == "VCARD") {
            card.clear();
            inCard = true;
            continue;
        }
        if (p.name == "END" && Upper(Trim(raw)) == "VCARD") {
            // Numbers count finished cards from 1. An END with no card open is ignored and uses up
            // no number.
            if (inCard) ReadCard(card, ++cards);
            inCard = false;
            continue;
        }
        if (!inCard) continue;
        std::string charset;
        bool qp = false;
        for (size_t i = 1; i < head.size(); ++i) {
            const size_t eq = head[i].find('=');
            const std::string key = Upper(head[i].substr(0, eq));
            std::string val = eq == std::string::npos ? std::string() : head[i].substr(eq + 1);
            val.erase(std::remove(val.begin(), val.end(), '"'), val.end());
            if (eq == std::string::npos) {  // 2.1: TEL;CELL;QUOTED-PRINTABLE
                if (key == "QUOTED-PRINTABLE") {
                    qp = true;
                } else if (key == "BASE64" || key == "B") {
                    p.binary = true;
                } else {
                    p.types.push_back(key);
                }
            } else if (key == "ENCODING") {
                const std::string e = Upper(val);
                qp = qp || e == "QUOTED-PRINTABLE";
                p.binary = p.binary || e == "B" || e == "BASE64";
            } else if (key == "CHARSET") {
                charset = val;
            } else if (key == "TYPE") {
                // "TYPE=HOME,VOICE" adds two types, and repeated TYPE parameters add up, which
                // makes it equal to the bare 2.1 form for Has.
                for (const std::string& t : Split(val, ',')) p.types.push_back(Upper(Trim(t)));
            } else if (key == "PREF") {
                // The rank in PREF=1 is not kept; the property just counts as preferred, like
                // TYPE=PREF.
                p.types.push_back("PREF");
            } else if (key == "SORT-AS") {
                p.sortAs = ToUtf8In(val, "");
            }
        }
        if (p.binary) continue;
        // Decoded only after the parameter loop, because CHARSET may stand behind ENCODING.
        // Quoted-printable yields bytes, and only then can the charset join them into characters.
        p.value = ToUtf8In(qp ? DecodeQuotedPrintable(raw) : raw, charset);
        card.push_back(std::move(p));
    }
    return cards;
}

namespace {

// 〒 out, and seven digits written as ddd-dddd, as the book keeps postal codes.
std::string PostalCode(std::string code) {
    // "〒 1234567" becomes "123-4567"; a code that already has its hyphen, or is not seven digits,
    // passes through unchanged apart from the mark and outer spaces.
    code = Trim(code);
    if (code.rfind("〒", 0) == 0) code = Trim(code.substr(std::string_view("〒").size()));
    if (code.size() == 7 && std::all_of(code.begin(), code.end(), ::isdigit))
        code = code.substr(0, 3) + "-" + code.substr(3);
    return code;
}

}  // namespace

void CMyVCardReader::ReadCard(const std::vector<Property>& props, int number) {
    // The row is added before any property is looked at, so a card without usable values still has
    // one and row index and card number stay one apart.
    rows_.AddRow(number);
    const std::string where = std::to_string(number) + Sjis(u8"件目");
    auto leftOut = [&](const char* what, const std::string& utf8) {
        // No list of unmappable characters is requested here, since this value does not enter the
        // book.
        std::string sjis = CMyUnmappable::EncodeUtf8(utf8, nullptr);
        leftOut_.push_back(where + " [" + what + "] " + sjis);
    };
    // Sets a field from UTF-8: characters without a Shift-JIS form are 〓 and listed; what
    // does not fit the field is listed.
    auto store = [&](BookField id, std::string utf8, bool kana = false) {
        for (char& c : utf8)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        utf8 = Trim(utf8);
        if (utf8.empty()) return;
        const std::string& field = FieldName(id);
        std::vector<CMyUnmappable::Found> bad;
        std::string sjis = CMyUnmappable::EncodeUtf8(utf8, &bad);
        for (const CMyUnmappable::Found& f : bad)
            unmappable_.push_back({number - 1, where, field, f.utf8});
        // Converted before the length check because it changes the byte count: ア shrinks from two
        // bytes to one, so a reading that looks too long may fit.
        if (kana) sjis = CMyKana::ToHalfWidth(sjis);
        const size_t size = static_cast<size_t>(FieldInfo(id).size);
        if (size > 0 && sjis.size() > size) {
            // The kept text and the listed tail are cut at the same point, so together they make
            // up the whole value.
            const size_t fit = FitLength(sjis, size);
            leftOut_.push_back(where + " [" + field + "] " + sjis.substr(fit));
            sjis.resize(fit);
        }
        rows_.Set(field, std::move(sjis));
    };
    // The pointer refers into props, so it holds for this call only; null means the card lacks the
    // property.
    auto first = [&](const char* name) -> const Property* {
        for (const Property& p : props)
            if (p.name == name) return &p;
        return nullptr;
    };

    // Name.
    std::string name;
    const Property* n = first("N");
    if (n) {
        const std::vector<std::string> parts = Split(n->value, ';');
        Join(name, Part(parts, 0), kWideSpace);
        // N is ordered family, given, additional; the additional name goes between the other two,
        // so "Smith;John;Paul" reads Smith Paul John.
        Join(name, Part(parts, 2), kWideSpace);
        Join(name, Part(parts, 1), kWideSpace);
    }
    // FN keeps the contact's own spacing ("山田 太郎") when it is the same name as N.
    auto noSpaces = [](std::string t) {
        std::string out;
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i] == ' ') continue;
            if (t.compare(i, 3, kWideSpace) == 0) {
                i += 2;
                continue;
            }
            out += t[i];
        }
        return out;
    };
    if (const Property* fn = first("FN")) {
        const std::string full = Trim(Unescape(fn->value));
        // FN "John Smith" beside N "Smith;John" differs even without spaces, so the family-first
        // order from N stays. With no usable N, FN is taken whatever it says.
        if (name.empty() || noSpaces(full) == noSpaces(name)) name = full;
    }
    store(BookField::kName, name);

    // Reading, from the first source present.
    std::string reading;
    // Each further source is tried only while reading is still empty, so readings from two sources
    // are not mixed.
    const Property* last = first("X-PHONETIC-LAST-NAME");
    const Property* given = first("X-PHONETIC-FIRST-NAME");
    if (last) Join(reading, Unescape(last->value), " ");
    if (given) Join(reading, Unescape(given->value), " ");
    if (reading.empty())
        if (const Property* s = first("SORT-STRING")) reading = Unescape(s->value);
    if (reading.empty() && n && !n->sortAs.empty())
        for (const std::string& part : Split(n->sortAs, ',')) Join(reading, part, " ");
    if (reading.empty()) {
        for (const Property& p : props) {
            if (p.name != "SOUND" || !p.Has("X-IRMC-N")) continue;
            const std::vector<std::string> parts = Split(p.value, ';');
            Join(reading, Part(parts, 0), " ");
            Join(reading, Part(parts, 1), " ");
            break;
        }
    }
    store(BookField::kKana, reading, true);

    // Address: the home or preferred one, else the first.
    const Property* adr = nullptr;
    // Takes the earliest address that is HOME or preferred; neither mark outranks the other.
    for (const Property& p : props)
        if (p.name == "ADR" && !adr && (p.Has("HOME") || p.Has("PREF"))) adr = &p;
    if (!adr) adr = first("ADR");
    // Compares addresses of objects, not text, so exactly the chosen property is spared from the
    // list.
    for (const Property& p : props)
        if (p.name == "ADR" && &p != adr) leftOut("ADR", Unescape(p.value));
    if (adr) {
        const std::vector<std::string> parts = Split(adr->value, ';');
        std::string region = Trim(Part(parts, 4));
        std::string street;
        // ADR holds box, extended address, street, locality, region and postal code at indexes 0
        // to 5. Japanese addresses run from large to small, so locality comes before street, with
        // no space between.
        Join(street, Part(parts, 3), "");
        Join(street, Part(parts, 2), "");
        if (region.empty()) {
            // Without a region, "東京都千代田区1-1" is split into 東京都 and 千代田区1-1. The names are kept in
            // Shift-JIS and must be converted before comparing with the UTF-8 street.
            for (const std::string& pref : PrefectureNames()) {
                const std::string u = ToUtf8(pref);
                if (street.rfind(u, 0) == 0) {
                    region = u;
                    street = street.substr(u.size());
                    break;
                }
            }
        } else if (street.rfind(region, 0) == 0) {
            // Some cards repeat the region in the street; it is cut so the prefecture does not
            // appear in two fields.
            street = street.substr(region.size());
        }
        std::string building;
        Join(building, Part(parts, 1), " ");
        Join(building, Part(parts, 0), " ");
        store(BookField::kPostalCode, PostalCode(Part(parts, 5)));
        store(BookField::kPrefecture, region);
        store(BookField::kAddress1, street);
        store(BookField::kAddress2, building);
    }

    // Telephone numbers by type; the first of each kind has its field.
    bool tel = false, cell = false, fax = false;
    for (const Property& p : props) {
        if (p.name != "TEL") continue;
        std::string number = Trim(Unescape(p.value));
        if (Upper(number.substr(0, 4)) == "TEL:") number = number.substr(4);
        // +81 is Japan's country code: the book keeps numbers as they are dialled at home,
        // and "+81-90-…" would not fit the field's 15 bytes.
        if (number.rfind("+81", 0) == 0) {
            // "+81-90-1234-5678" loses its prefix and hyphen and gains the 0 dropped in
            // international form: "090-1234-5678". A number that already has the 0 gets no second
            // one.
            number = number.substr(3);
            if (!number.empty() && (number[0] == '-' || number[0] == ' ')) number.erase(0, 1);
            if (!number.empty() && number[0] != '0') number = "0" + number;
        }
        // The reference picks the flag to test and set. FAX is asked before CELL, and any other
        // type, or none, counts as an ordinary phone; the choice of field below must keep the same
        // order.
        bool& taken = p.Has("FAX") ? fax : p.Has("CELL") ? cell : tel;
        if (taken) {
            leftOut("TEL", number);
            continue;
        }
        taken = true;
        store(p.Has("FAX")    ? BookField::kFax
              : p.Has("CELL") ? BookField::kMobile
                              : BookField::kPhone,
              number);
    }
    bool mail = false, url = false;
    for (const Property& p : props) {
        if (p.name == "EMAIL") {
            // The first address is stored, later ones are listed. The URL branch works the same
            // way with its own flag.
            if (mail) {
                leftOut("EMAIL", Unescape(p.value));
            } else {
                store(BookField::kMail, Unescape(p.value));
            }
            mail = true;
        } else if (p.name == "URL") {
            if (url) {
                leftOut("URL", Unescape(p.value));
            } else {
                store(BookField::kWeb, Unescape(p.value));
            }
            url = true;
        }
    }
    if (const Property* b = first("BDAY")) store(BookField::kBirthday, Unescape(b->value));

    std::string company;
    if (const Property* org = first("ORG"))
        for (const std::string& part : Split(org->value, ';')) Join(company, part, kWideSpace);
    if (const Property* title = first("TITLE")) Join(company, Unescape(title->value), kWideSpace);
    store(BookField::kNote1, company);
    std::string note;
    // Several notes are joined instead of listed; store then lists whatever exceeds the field.
    for (const Property& p : props)
        if (p.name == "NOTE") Join(note, Unescape(p.value), kWideSpace);
    store(BookField::kNote2, note);
}
