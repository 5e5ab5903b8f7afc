/*
 * Keeps an ini file as a list of its lines and answers each question by scanning them again. Load
 * and Parse fill the list; a lookup first finds the section's header line, then a key line between
 * it and the next header. The setters replace or insert single lines, so comments, blank lines and
 * order survive a round trip. Text joins the lines again, and Save writes that result. Names and
 * values are Shift-JIS, so searches step over whole characters.
 */
#include "CMyProfile.h"

#include <cstdint>

#include "FileSystem.h"
#include "Sjis.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only a to z change, whatever the locale; bytes of 0x80 and above stay as they are.
char FoldAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// ASCII letters match in either case; a double-byte character matches only itself, both bytes.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    while (i < a.size()) {
        const size_t n = CharLength(a.data() + i, a.size() - i);
        // A second byte can fall in the range of ASCII letters, and folding it would make two
        // different characters equal. The equal sizes checked above keep the index valid in b too.
        if (n == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
        i += n;
    }
    return true;
}

// Position of the first c in s that is not the second byte of a double-byte character.
size_t FindChar(std::string_view s, char c) {
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == c) return i;
        i += CharLength(s.data() + i, s.size() - i);
    }
    return std::string_view::npos;
}

// The name of a section header line, or false when the line is none.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    // ']' is 0x5D, which can also be the second byte of a Shift-JIS character, so a plain byte
    // search could end the name too early. Text after the bracket is ignored.
    const size_t close = FindChar(line, ']');
    if (close == std::string_view::npos) return false;
    name = Trim(line.substr(0, close));
    return true;
}

// Key and value of a key line, or false for a comment, a blank line or a line without "=".
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '[') return false;
    // The first '=' divides the line: "a=b=c" has key "a" and value "b=c".
    const size_t eq = FindChar(line, '=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

// Cuts at the first control byte other than a tab. A value holding a line break would otherwise
// become two lines when the saved text is parsed again.
std::string CleanValue(std::string_view value) {
    size_t n = 0;
    while (n < value.size()) {
        const auto c = static_cast<unsigned char>(value[n]);
        if (c < 0x20 && c != '\t') break;
        ++n;
    }
    return std::string(value.substr(0, n));
}

}  // namespace

bool CMyProfile::Load(const std::string& path) {
    // Cleared before reading, so after a failed load the lookups give their fallbacks and not
    // values from an earlier file.
    lines_.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    Parse(bytes);
    return true;
}

void CMyProfile::Parse(std::string_view bytes) {
    lines_.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        // The last line may lack its '\n'. A text that does end in '\n' yields no extra empty
        // line, because the loop stops once start reaches the size.
        size_t end = bytes.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.emplace_back(line);
        start = last ? end : end + 1;
    }
}

// The first match wins, so a later section of the same name is not consulted.
int CMyProfile::FindSection(std::string_view section) const {
    std::string_view name;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], name) && SameName(name, section)) return static_cast<int>(i);
    }
    return -1;
}

// sectionLine must be a valid index from FindSection; callers rule out -1 first. Stopping at the
// next header keeps an equal key of another section from being found.
int CMyProfile::FindKey(int sectionLine, std::string_view key) const {
    std::string_view name, k, v;
    for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], name)) break;
        if (KeyValue(lines_[i], k, v) && SameName(k, key)) return static_cast<int>(i);
    }
    return -1;
}

bool CMyProfile::HasKey(std::string_view section, std::string_view key) const {
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

std::string CMyProfile::GetString(std::string_view section, std::string_view key,
                                  std::string_view fallback) const {
    const int s = FindSection(section);
    const int k = s >= 0 ? FindKey(s, key) : -1;
    // The fallback is cut to the same limit as a stored value, on a character boundary.
    if (k < 0) return std::string(fallback.substr(0, FitLength(fallback, kMaxValue)));
    std::string_view name, value;
    KeyValue(lines_[static_cast<size_t>(k)], name, value);
    // One matching pair of quotes is removed, which lets a value keep blanks at its ends. The size
    // test keeps a lone quote from counting as both ends, where size - 2 would wrap around.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, FitLength(value, kMaxValue)));
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "$" or "0x". Any other
// character refuses the whole text, and value is written only on success.
bool CMyProfile::ParseInt(std::string_view text, int& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    uint64_t v = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after each digit, so v never exceeds 32 bits before the next multiplication and
        // cannot overflow its 64.
        if (v > 0xFFFFFFFFull) return false;
    }
    int64_t result = 0;
    if (base == 16) {
        // Hexadecimal spells the 32 bits, so $FFFFFFFF is -1 as the Windows program reads it.
        result = static_cast<int32_t>(static_cast<uint32_t>(v));
    } else {
        result = static_cast<int64_t>(v);
        // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
        if (result > (negative ? 2147483648LL : 2147483647LL)) return false;
    }
    // Done in 64 bits, because "-$80000000" negates -2147483648, which an int cannot hold; the
    // cast below brings it back into 32 bits.
    if (negative) result = -result;
    value = static_cast<int>(static_cast<int32_t>(result));
    return true;
}

int CMyProfile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    const int s = FindSection(section);
    const int k = s >= 0 ? FindKey(s, key) : -1;
    if (k < 0) return fallback;
    int value = 0;
    // Reading through GetString removes quotes first, so "12" in quotes still counts as a number.
    // Text that is no number gives the fallback, just like a missing key.
    return ParseInt(GetString(section, key), value) ? value : fallback;
}

// There are three cases: a missing section is appended at the end with its key, an existing key
// has its line rewritten, and a new key is inserted into its section.
void CMyProfile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string clean = CleanValue(value);
    const int s = FindSection(section);
    if (s < 0) {
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "[" + string + "]".
        std::string head(1, '[');
        head.append(section);
        head.push_back(']');
        lines_.push_back(std::move(head));
        lines_.push_back(std::string(key) + "=" + clean);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        std::string_view name, old;
        KeyValue(lines_[static_cast<size_t>(k)], name, old);
        // The key keeps the spelling it has in the file, while blanks around '=' are dropped. name
        // points into the line being replaced, so the new text is built completely before the
        // assignment.
        lines_[static_cast<size_t>(k)] = std::string(name) + "=" + clean;
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays
    // where it was.
    size_t insertAt = static_cast<size_t>(s) + 1;
    std::string_view name;
    // With the header at 4, keys at 5 and 6, a blank line at 7 and the next header at 8, insertAt
    // ends as 7. In a section without content it stays directly below the header.
    for (size_t i = static_cast<size_t>(s) + 1; i < lines_.size(); ++i) {
        if (SectionName(lines_[i], name)) break;
        if (!Trim(lines_[i]).empty()) insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  std::string(key) + "=" + clean);
}

void CMyProfile::SetInt(std::string_view section, std::string_view key, int value) {
    // The decimal text can be read back by ParseInt for every int, the smallest included.
    SetString(section, key, std::to_string(value));
}

// Each line gets CR LF, the last one too, whatever ending it had when read; Parse removes both
// again.
std::string CMyProfile::Text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool CMyProfile::Save(const std::string& path) const {
    return WriteFileAtomic(path, Text());
}
