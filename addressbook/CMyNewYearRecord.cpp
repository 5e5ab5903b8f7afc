#include "CMyNewYearRecord.h"

#include <algorithm>
#include <cstring>

#include "Sjis.h"

namespace {

constexpr char kLetters[] = "SRMK";  // in Mark bit order

unsigned MarkOf(char c) {
    const char* at = std::strchr(kLetters, c);
    return c && at ? 1u << (at - kLetters) : 0u;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

char CMyNewYearRecord::Letter(Mark mark) {
    for (int i = 0; i < 4; ++i)
        if (mark == 1u << i) return kLetters[i];
    return '?';
}

bool CMyNewYearRecord::Read(const std::string& text, std::string* message) {
    const auto refuse = [&](size_t at) {
        if (message)
            *message = Sjis(u8"年賀状記録が壊れています（") + std::to_string(at + 1) +
                       Sjis(u8"文字目）。");
        return false;
    };
    std::vector<Year> years;
    if (!text.empty()) {
        int year = 0;
        for (size_t d = 0; d < 4; ++d) {
            if (d >= text.size() || !IsDigit(text[d])) return refuse(d);
            year = year * 10 + (text[d] - '0');
        }
        if (year < kFirstYear) return refuse(0);
        if (text.size() < 5 || text[4] != ':') return refuse(4);
        unsigned marks = 0;
        for (size_t i = 5;; ++i) {
            if (i == text.size() || text[i] == '/') {
                if (marks != 0) years.push_back({year, marks});
                if (i == text.size()) break;
                marks = 0;
                if (++year > kLastYear) return refuse(i);
                continue;
            }
            const unsigned m = MarkOf(text[i]);
            if (m == 0 || (marks & m)) return refuse(i);
            marks |= m;
        }
    }
    years_ = std::move(years);
    return true;
}

std::string CMyNewYearRecord::Text() const {
    if (years_.empty()) return {};
    std::string out = std::to_string(years_.front().year) + ':';
    int year = years_.front().year;
    for (const Year& y : years_) {
        for (; year < y.year; ++year) out += '/';
        for (int b = 0; b < 4; ++b)
            if (y.marks & (1u << b)) out += kLetters[b];
    }
    return out;
}

unsigned CMyNewYearRecord::Marks(int year) const {
    for (const Year& y : years_)
        if (y.year == year) return y.marks;
    return 0;
}

void CMyNewYearRecord::Set(int year, unsigned marks, bool on) {
    if (year < kFirstYear || year > kLastYear) return;
    marks &= kAllMarks;
    auto it = std::lower_bound(years_.begin(), years_.end(), year,
                               [](const Year& y, int v) { return y.year < v; });
    if (it != years_.end() && it->year == year) {
        it->marks = on ? (it->marks | marks) : (it->marks & ~marks);
        if (it->marks == 0) years_.erase(it);
    } else if (on && marks != 0) {
        years_.insert(it, {year, marks});
    }
}

bool CMyNewYearRecord::Holds(const char* text, int year, Mark mark) {
    if (!text) return false;
    // The year's place is counted from the first year, so no record is built and no memory
    // taken; conditions ask this for every contact.
    int first = 0;
    for (int d = 0; d < 4; ++d) {
        if (!IsDigit(text[d])) return false;
        first = first * 10 + (text[d] - '0');
    }
    if (text[4] != ':' || year < first) return false;
    // Conditions ask mostly for the latest years, which stand at the text's end: the slashes
    // are counted in one pass over the whole text and the year is found walking back from the
    // end, instead of stepping through every year before it.
    const char* const begin = text + 5;
    const char* const end = begin + std::strlen(begin);
    // Counted in byte-wide sums of at most 255 bytes each, which the compiler turns into a
    // few vector steps for a whole record.
    long years = 1;
    for (const char* q = begin; q < end;) {
        const char* const stop = q + std::min<ptrdiff_t>(end - q, 255);
        unsigned char slashes = 0;
        for (; q < stop; ++q) slashes += *q == '/';
        years += slashes;
    }
    if (year - first >= years) return false;
    const char* close = end;  // where the year's letters end
    for (long back = years - 1 - (year - first); back > 0;)
        if (*--close == '/') --back;
    const char letter = Letter(mark);
    for (const char* p = close; p > begin && p[-1] != '/';)
        if (*--p == letter) return true;
    return false;
}
