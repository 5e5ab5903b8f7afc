/*
 * Rewrites the spelling of a date step by step in UTF-8 and leaves the calendar to the host's
 * WesternDate. The steps build on one another: character width and era names first, then a
 * trailing time, then the separators. Blank text, or text with non-ASCII characters left at the
 * end, gives an empty result without asking the host.
 */
#include "CsvDate.h"

#include <cctype>
#include <string_view>

#include "Sjis.h"

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement that contains the pattern
    // cannot loop.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string ReadImportDate(ICsvHost& host, const std::string& text) {
    std::string u = ToUtf8(text);
    ReplaceAll(u, "\xE3\x80\x80", " ");  // full-width space
    const size_t first = u.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    u = u.substr(first, u.find_last_not_of(' ') - first + 1);
    // Full-width digits and separators, as typed through an input method.
    static const char* const digits[] = {"０", "１", "２", "３", "４",
                                         "５", "６", "７", "８", "９"};
    for (int d = 0; d < 10; ++d) ReplaceAll(u, digits[d], std::string(1, char('0' + d)));
    ReplaceAll(u, "／", "/");
    ReplaceAll(u, "－", "-");
    ReplaceAll(u, "．", ".");
    static const char* const eras[][2] = {
        {"明治", "M"}, {"大正", "T"}, {"昭和", "S"}, {"平成", "H"}, {"令和", "R"}};
    for (const auto& era : eras) {
        if (u.rfind(era[0], 0) == 0) {
            u = era[1] + u.substr(std::string_view(era[0]).size());
            break;
        }
    }
    // First year of an era: 平成元年1月8日 is H元年1月8日 by now and becomes H1年1月8日.
    if (u.size() > 1 && std::isalpha(static_cast<unsigned char>(u[0])) &&
        u.compare(1, std::string_view("元").size(), "元") == 0) {
        u = u.substr(0, 1) + "1" + u.substr(1 + std::string_view("元").size());
    }
    // A time after the date: ISO "T…", a spreadsheet's " 0:00:00".
    const size_t t = u.find('T', 1);
    // The shortest date ahead of a T, 1989-1-8, has 8 characters; a T further forward is left
    // alone.
    if (t != std::string::npos && t >= 8) u.resize(t);
    // The time has to go before 日 is stripped, because that test looks at the end of the text.
    const size_t space = u.find(' ');
    if (space != std::string::npos && u.find(':', space) != std::string::npos) u.resize(space);
    ReplaceAll(u, "年", "/");
    ReplaceAll(u, "月", "/");
    if (u.size() >= 3 && u.compare(u.size() - 3, 3, "日") == 0) u.resize(u.size() - 3);
    for (char& c : u)
        if (c == '-' || c == '.') c = '/';
    if (u.size() == 8 && AllDigits(u))
        u = u.substr(0, 4) + "/" + u.substr(4, 2) + "/" + u.substr(6);
    for (const char c : u)
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    return host.WesternDate(u);
}
