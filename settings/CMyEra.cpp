/*
 * Turns typed date text into year, month and day and formats it back in Western or era form, using
 * a table the constructor fills. IsDate and FormatDate both send their text through EraToYear,
 * which rewrites an era prefix as a four-digit year, and then through ReadDateText, which parses
 * and checks it. ReadDateText itself knows no era letters, so era text must take that route.
 */
#include "CMyEra.h"

#include <cstdio>

#include "Clock.h"
#include "Sjis.h"

namespace {

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, since it indexes the table directly; ReadDateText checks the month before it
// calls this.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeap(y)) ? 29 : days[m - 1];
}

}  // namespace

CMyEra::CMyEra() {
    struct Row {
        int start, end, month, day;
        const char* letter;
        const char8_t* name;
    };
    // The last row is a sentinel that count_ leaves out. FormatDate looks at table_[i + 1], so the
    // fifth era needs an entry after it, and month 99 there keeps all of 9999 in that era.
    static const Row rows[] = {
        {1868, 1912, 1, 25, "M", u8"明治"},  {1912, 1926, 7, 30, "T", u8"大正"},
        {1926, 1989, 12, 25, "S", u8"昭和"}, {1989, 2019, 1, 8, "H", u8"平成"},
        {2019, 9999, 5, 1, "R", u8"令和"},   {10000, 99999, 99, 99, "", u8""},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EraEntry& e = table_[i];
        e.startYear = rows[i].start;
        e.endYear = rows[i].end;
        e.startMonth = rows[i].month;
        e.startDay = rows[i].day;
        std::snprintf(e.letter, sizeof e.letter, "%s", rows[i].letter);
        std::snprintf(e.name, sizeof e.name, "%s", Sjis(rows[i].name).c_str());
    }
    count_ = 5;
}

bool CMyEra::ReadDateText(const std::string& text, int& year, int& month, int& day) {
    const char* p = text.c_str();
    auto skipSpaces = [&p] {
        while (*p == ' ') ++p;
    };
    // Digits while the value is below 1000: at most four significant digits.
    auto number = [&p](int& value, int& digits) {
        value = 0;
        digits = 0;
        while (*p >= '0' && *p <= '9' && value < 1000) {
            value = value * 10 + (*p - '0');
            ++digits;
            ++p;
        }
        return digits > 0;
    };
    int values[3] = {};
    int digits[3] = {};
    int count = 0;
    for (;;) {
        skipSpaces();
        if (!number(values[count], digits[count])) return false;
        ++count;
        skipSpaces();
        if (*p != '/') break;
        ++p;
        // A slash after the third number may only end the text; another round would write past
        // values[2].
        if (count == 3) break;
        skipSpaces();
        if (*p == '\0' && count == 2) break;
    }
    skipSpaces();
    if (*p != '\0' || count < 2) return false;
    const int currentYear = Now().year;
    if (count == 3) {
        year = values[0];
        month = values[1];
        day = values[2];
        // With 2025 as the current year, base is 1975: 75 becomes 1975 and stays, 74 becomes 1974,
        // which is below base, and moves to 2074. Leading zeros count as digits, so "0074" stays
        // year 74.
        if (digits[0] <= 2) {
            const int base = currentYear - 50;
            year += (base / 100) * 100;
            if (year < base) year += 100;
        }
    } else {
        year = currentYear;
        month = values[0];
        day = values[1];
    }
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

std::string CMyEra::EraToYear(const std::string& text) const {
    if (text.empty() || text.size() > 10) return text;
    const auto first = static_cast<unsigned char>(text[0]);
    if (first <= '9' || first >= 0x80) return text;
    const char letter = static_cast<char>(first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first);
    for (int i = 0; i < count_; ++i) {
        const EraEntry& era = table_[i];
        if (era.letter[0] != letter || era.letter[1] != '\0') continue;
        size_t pos = 1;
        long long n = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // At most nine digits can follow the letter in ten bytes, so n cannot overflow.
            n = n * 10 + (text[pos] - '0');
            ++pos;
        }
        // H1 gives 1 + 1989 - 1 = 1989. The result has four digits, which keeps ReadDateText from
        // applying its two-digit rule.
        const long long western = n + era.startYear - 1;
        if (western > 9999) return text;
        char digits[24] = {};
        std::snprintf(digits, sizeof digits, "%04lld", western);
        return digits + text.substr(pos);
    }
    return text;
}

bool CMyEra::IsDate(const std::string& text) const {
    int y = 0, m = 0, d = 0;
    return ReadDateText(EraToYear(text), y, m, d);
}

std::string CMyEra::FormatDate(const std::string& text, bool useEra) const {
    if (text.empty()) return {};
    int y = 0, m = 0, d = 0;
    if (!ReadDateText(EraToYear(text), y, m, d)) return {};
    char out[32] = {};
    if (useEra) {
        for (int i = 0; i < count_; ++i) {
            const EraEntry& era = table_[i];
            const EraEntry& next = table_[i + 1];
            if (y < era.startYear || y > era.endYear) continue;
            // A changeover year belongs to two eras: 1989/1/7 lies before 1/8 and prints as
            // S64/01/07, while 1989/1/8 passes on to the next entry and prints as H01/01/08.
            if (y == era.endYear &&
                !(m < next.startMonth || (m == next.startMonth && d < next.startDay))) {
                continue;
            }
            std::snprintf(out, sizeof out, "%s%02d/%02d/%02d", era.letter, y - era.startYear + 1, m,
                          d);
            return out;
        }
    }
    std::snprintf(out, sizeof out, "%04d/%02d/%02d", y, m, d);
    return out;
}
