/*
 * Locates the data, user and document folders for the command line, keeps recently used paths in a
 * file of the user folder, and checks and normalises typed dates. Open has to succeed first,
 * because the file and path methods build on the folder members it fills. The date methods need no
 * folders: both turn an era year into a Western one, then parse and check the result with the same
 * reader. That reader takes the current year from the clock for short dates, so the same text can
 * give another date in another year.
 */
#include "CsvCliHost.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CMyLine.h"
#include "Clock.h"
#include "FileSystem.h"
#include "Sjis.h"

namespace {

// An unset variable and an empty one give the same result, so Open's empty() tests cover both.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// readlink writes no terminating zero, so the string is built from the returned length. The result
// is empty when the link cannot be read or the program lies directly in the root; Open then turns
// to the environment variables.
std::string ProgramFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The casts to unsigned char matter: toupper is undefined for the negative values a plain char can
// hold in Japanese text.
bool SameIgnoringCase(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// [section] key of a profile file; found is false when the file or the key is missing.
std::string ProfileValue(const std::string& path, const char* section, const char* key,
                         bool& found) {
    found = false;
    std::string text;
    if (!ReadWholeFile(path, text)) return std::string();
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // After a last line without a newline this passes the end of the text, which ends the
        // loop.
        start = end + 1;
        line = Trim(line);
        if (!line.empty() && line[0] == '[') {
            const size_t close = line.find(']');
            // Each heading sets the flag anew, so another section ends the wanted one, and so does
            // a heading without "]".
            inSection = close != std::string::npos &&
                        SameIgnoringCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos &&
            SameIgnoringCase(Trim(line.substr(0, eq)), key)) {
            // The first match wins. "NAME=" gives an empty value with found true, which Open
            // treats differently from a missing key.
            found = true;
            return Trim(line.substr(eq + 1));
        }
    }
    return std::string();
}

struct Era {
    int startYear;
    int endYear;
    int startMonth;
    int startDay;
    char letter;
};
const Era kEras[] = {{1868, 1912, 1, 25, 'M'},
                     {1912, 1926, 7, 30, 'T'},
                     {1926, 1989, 12, 25, 'S'},
                     {1989, 2019, 1, 8, 'H'},
                     {2019, 9999, 5, 1, 'R'}};

// Era letter and year to a four-digit Western year; other texts come back unchanged.
std::string EraToYear(const std::string& text) {
    if (text.empty() || text.size() > 10) return text;
    const auto first = static_cast<unsigned char>(text[0]);
    // Texts starting with a digit are already Western dates, and bytes from 0x80 up cannot be an
    // era letter.
    if (first <= '9' || first >= 0x80) return text;
    const char letter = static_cast<char>(std::toupper(first));
    for (const Era& era : kEras) {
        if (era.letter != letter) continue;
        size_t i = 1;
        int n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 100000)
            n = n * 10 + (text[i++] - '0');
        // The start year counts as year 1: "R6/5/1" gives 6 + 2019 - 1 = 2024 and comes back as
        // "2024/5/1". The digit loop stops once n reaches 100000, so n cannot overflow, and such a
        // number fails the range test below.
        const int year = n + era.startYear - 1;
        if (year > 9999 || year < 0) return text;
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04d", year);
        return buf + text.substr(i);
    }
    return text;
}

// Reading stops once the value reaches 1000, so it never exceeds 9999. "20245" leaves the 5
// unread, and the caller rejects the text because no "/" follows. Leading zeros count as digits,
// which keeps "0024" from being taken for a short year.
bool ReadNumber(const char*& p, int& value, int& digits) {
    value = 0;
    digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) && value < 1000) {
        value = value * 10 + (*p++ - '0');
        ++digits;
    }
    return digits > 0;
}

void SkipSpaces(const char*& p) {
    while (*p == ' ') ++p;
}

// Two or three numbers separated by "/", spaces allowed around them, one "/" at the end.
bool ReadDateText(const std::string& text, int& y, int& m, int& d) {
    const char* p = text.c_str();
    int nums[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    SkipSpaces(p);
    if (!ReadNumber(p, nums[0], digits[0])) return false;
    count = 1;
    while (count < 3) {
        SkipSpaces(p);
        if (*p != '/') break;
        ++p;
        SkipSpaces(p);
        if (!std::isdigit(static_cast<unsigned char>(*p))) break;  // the one "/" at the end
        ReadNumber(p, nums[count], digits[count]);
        ++count;
    }
    if (count == 3) {
        SkipSpaces(p);
        if (*p == '/') ++p;
    }
    SkipSpaces(p);
    // Anything left over makes the text invalid, as does a lone number. "5/1/" passes, while
    // "5/1//" leaves one slash and fails.
    if (*p != '\0' || count < 2) return false;
    const int thisYear = Now().year;
    if (count == 3) {
        y = nums[0];
        m = nums[1];
        d = nums[2];
        // A year of one or two digits is placed in the hundred years that start 50 years ago. In
        // 2024 the base is 1974: 85 becomes 1985, while 30 first becomes 1930, lies below the base
        // and moves to 2030.
        if (digits[0] <= 2) {
            const int base = thisYear - 50;
            y += (base / 100) * 100;
            if (y < base) y += 100;
        }
    } else {
        // Two numbers are month and day of the current year, so "2/29" is a date only in leap
        // years.
        y = thisYear;
        m = nums[0];
        d = nums[1];
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month has to be checked before it is used as an index into days.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace

bool CsvCliHost::Open() {
    const std::string program = ProgramFolder();
    // A kiv.ini beside the program takes precedence over the environment variables.
    if (!program.empty() && Fs().Exists(program + "/kiv.ini")) {
        dataFolder_ = program;
    } else {
        std::string base = Env("XDG_DATA_HOME");
        if (base.empty() && !Env("HOME").empty()) base = Env("HOME") + "/.local/share";
        if (base.empty()) {
            std::fprintf(stderr, "norvela-cli: no data folder (neither XDG_DATA_HOME nor HOME)\n");
            return false;
        }
        dataFolder_ = base + "/tavrin/kiv";
    }
    bool found = false;
    std::string user = ProfileValue(dataFolder_ + "/kiv.ini", "USER", "NAME", found);
    if (!found) user = Sjis(u8"メインユーザー");
    userFolder_ = user.empty() ? dataFolder_ : dataFolder_ + "/" + user;
    // As when the program makes a user current: the folder exists from then on.
    MakeDirectories(userFolder_);
    documentFolder_ = Env("XDG_DOCUMENTS_DIR");
    if (documentFolder_.empty() && !Env("HOME").empty())
        documentFolder_ = Env("HOME") + "/Documents";
    return true;
}

// An empty name gives the folder itself, without a trailing slash.
std::string CsvCliHost::DocumentFile(const std::string& name) {
    return name.empty() ? documentFolder_ : documentFolder_ + "/" + name;
}

std::string CsvCliHost::UserFile(const std::string& name) {
    return userFolder_ + "/" + name;
}

std::string CsvCliHost::FolderOf(const std::string& path) {
    size_t slash = std::string::npos;
    // Steps over whole characters, so only a "/" that begins a character counts as a separator.
    for (size_t i = 0; i < path.size(); i += CharLength(path.data() + i, path.size() - i))
        if (path[i] == '/') slash = i;
    // A bare file name and a file directly in the root both give the document folder; "data/a.csv"
    // gives "data".
    if (slash == std::string::npos || slash == 0) return documentFolder_;
    return path.substr(0, slash);
}

std::string CsvCliHost::GetRecentPath(int index) {
    CMyLine lines(512);
    if (lines.ReadLines(UserFile("KivPath.dat")) < 0) return std::string();
    return lines.GetText(index);
}

void CsvCliHost::SetRecentPath(int index, const std::string& path) {
    CMyLine lines(512);
    const std::string file = UserFile("KivPath.dat");
    // The present lines are read first so that the other entries survive the rewrite; if that
    // fails, the list starts empty.
    if (lines.ReadLines(file) < 0) lines.Clear();
    lines.SetText(index, path);
    lines.WriteLines(file);
}

bool CsvCliHost::IsDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    return ReadDateText(EraToYear(text), y, m, d);
}

// Gives the zero-padded form, "R6/5/1" as "2024/05/01", or an empty string for what IsDate
// refuses.
std::string CsvCliHost::WesternDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (!ReadDateText(EraToYear(text), y, m, d)) return std::string();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, m, d);
    return buf;
}

void CsvCliHost::SetAddressBookFields(CMyDB& table) {
    // The order of the rows is the order of the fields in the table. The names are UTF-8 here and
    // are converted to Shift_JIS as the list is built.
    static const std::pair<const char8_t*, int> kFields[] = {
        {u8"宛名区分", 1},  {u8"印字区分", 1},  {u8"名前", 30},     {u8"カナ", 30},
        {u8"敬称", 4},      {u8"性別", 4},      {u8"生年月日", 10}, {u8"郵便番号", 10},
        {u8"都道府県", 15}, {u8"住所１", 100},  {u8"住所２", 80},   {u8"電話番号", 15},
        {u8"ＦＡＸ", 15},   {u8"携帯番号", 15}, {u8"メール", 100},  {u8"ＨＰ", 100},
        {u8"大分類", 30},   {u8"小分類", 30},   {u8"小分類２", 30}, {u8"備考１", 100},
        {u8"備考２", 100},  {u8"顔写真", 250},  {u8"更新日", 20},   {u8"登録日", 20},
    };
    CMyField list;
    for (const auto& [name, size] : kFields) list.Add(MakeFieldDef(Sjis(name), size));
    table.SetFields(list);
}
