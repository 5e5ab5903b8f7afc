/*
 * Lets names such as 受取2027 be read as fields computed from the stored record text. Find turns a
 * name into an id that packs year and mark, and Value unpacks that id and asks
 * CMyNewYearRecord::Holds, so no list of years is kept. Name builds the same names in the other
 * direction.
 */
#include "CMyNewYearFields.h"

#include <cstring>

#include "AddressBookFields.h"
#include "Clock.h"

namespace {

using Mark = CMyNewYearRecord::Mark;

// In the order of the Mark bits, so the id's low two bits are the bit's place.
const std::string& Prefix(int place) {
    return HistoryFieldPrefix(static_cast<HistoryField>(place));
}

}  // namespace

const CMyNewYearFields& CMyNewYearFields::Instance() {
    static const CMyNewYearFields fields;
    return fields;
}

const std::string& CMyNewYearFields::SourceField() const {
    return FieldName(BookField::kNewYearRecord);
}

int CMyNewYearFields::Find(const char* name, size_t len) const {
    for (int place = 0; place < kHistoryFieldCount; ++place) {
        const std::string& prefix = Prefix(place);
        // The length must be the prefix plus exactly four bytes, so the year cannot pass 9999 and
        // only its lower bound needs a test below.
        if (len != prefix.size() + 4 || std::memcmp(name, prefix.data(), prefix.size()) != 0)
            continue;
        int year = 0;
        for (size_t i = prefix.size(); i < len; ++i) {
            if (name[i] < '0' || name[i] > '9') return -1;
            year = year * 10 + (name[i] - '0');
        }
        if (year < CMyNewYearRecord::kFirstYear) return -1;
        // 受取2027 has bit place 1 and gives 2027 * 4 + 1 = 8109; Value gets back place 8109 % 4 = 1
        // and year 8109 / 4 = 2027.
        return year * 4 + place;
    }
    return -1;
}

const char* CMyNewYearFields::Value(int id, const char* source) const {
    const auto mark = static_cast<Mark>(1u << (id % 4));
    return source && *source && CMyNewYearRecord::Holds(source, id / 4, mark) ? "1" : "0";
}

std::string CMyNewYearFields::Name(Mark mark, int year) {
    int place = 0;
    while (place < 3 && (1u << place) != mark) ++place;
    return Prefix(place) + std::to_string(year);
}

int CMyNewYearFields::CurrentYear() {
    const LocalDateTime now = Now();
    // November 2026 gives 2027, October 2026 still 2026.
    return now.month >= 11 ? now.year + 1 : now.year;
}

const std::vector<std::string>& CMyNewYearFields::OfferedFieldNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v = AllSearchFieldNames();
        const int year = CurrentYear();
        for (const auto mark : {CMyNewYearRecord::kSent, CMyNewYearRecord::kReceived,
                                CMyNewYearRecord::kMourning, CMyNewYearRecord::kKanchu})
            v.push_back(Name(mark, year));
        return v;
    }();
    return names;
}
