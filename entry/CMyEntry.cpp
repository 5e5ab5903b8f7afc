/*
 * Checks and converts what the entry form holds and writes it as one contact. SaveRecord is the
 * main path: it checks the birthday, adds optional fields the book needs, begins or reads the
 * record, sets the values and dates, and writes last. The other functions are small text rules on
 * ages, postal codes, mail and web addresses that keep no state; dates of today come from the
 * program clock.
 */
#include "CMyEntry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "AddressBookFields.h"
#include "CMyDB.h"
#include "CMyGlobal.h"
#include "CMyRec.h"
#include "Clock.h"
#include "Prefectures.h"
#include "Sjis.h"

namespace {

std::string TodayText() {
    const LocalDateTime now = Now();
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", now.year, now.month, now.day);
    return text;
}

// Only text is folded, so prefix must be given in lower case.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

// What the form says of a refused field, and where the focus goes.
struct Refusal {
    const char8_t* message;
    CMyEntry::Focus focus = CMyEntry::Focus::Unchanged;
};

Refusal RefusalOf(BookField field) {
    using F = BookField;
    using Focus = CMyEntry::Focus;
    switch (field) {
        case F::kSender:
            return {u8"不正な宛名が入力されました。"};
        case F::kPrint:
            return {u8"不正な印字が入力されました。"};
        case F::kName:
            return {u8"不正な名前が入力されました。"};
        case F::kKana:
            return {u8"不正なカナが入力されました。"};
        case F::kHonorific:
            return {u8"不正な敬称が入力されました。"};
        case F::kSex:
            return {u8"不正な性別が入力されました。"};
        case F::kBirthday:
            return {u8"不正な生年月日が入力されました。"};
        case F::kPostalCode:
            return {u8"不正な郵便番号が入力されました。"};
        case F::kPrefecture:
            return {u8"不正な都道府県が入力されました。"};
        case F::kAddress1:
        case F::kAddress2:
            return {u8"不正な住所が入力されました。"};
        case F::kPhone:
            return {u8"不正な電話番号が入力されました。"};
        case F::kFax:
            return {u8"不正なＦＡＸ番号が入力されました。"};
        case F::kMobile:
            return {u8"不正な携帯番号が入力されました。"};
        case F::kMail:
            return {u8"不正なメールが入力されました。"};
        case F::kWeb:
            return {u8"不正なＨＰアドレスが入力されました。"};
        case F::kMajor:
            return {u8"不正な分類が入力されました。", Focus::Div1};
        case F::kMinor:
            return {u8"不正な分類が入力されました。", Focus::Div2};
        case F::kNote1:
            return {u8"不正な備考が入力されました。", Focus::Bikou1};
        case F::kNote2:
            return {u8"不正な備考が入力されました。", Focus::Bikou2};
        case F::kSenderName:
            return {u8"不正な差出人が入力されました。"};
        case F::kNewYearRecord:
            return {u8"年賀状記録がいっぱいです。"};
        // A field without a case of its own also lands here and gets the 連名 message.
        default:  // 連名 and their honorifics
            return {u8"不正な連名が入力されました。"};
    }
}

}  // namespace

// Every step can end the save early, and the order matters: the record itself is written only by
// the final Write, so a refusal while the values are being set leaves the stored contact as it
// was. Any negative record number means a new contact.
CMyEntry::SaveResult CMyEntry::SaveRecord(CMyRec& rec, const CMyGlobal& global, int record,
                                          const EntryValues& v) {
    SaveResult result;
    const auto refuse = [&result](BookField field) {
        const Refusal r = RefusalOf(field);
        result.message = Sjis(r.message);
        result.focus = r.focus;
        return result;
    };
    const auto failed = [&result] {
        result.message = Sjis(u8"データの保存に失敗しました。");
        return result;
    };
    if (!v[BookField::kBirthday].empty() && !global.IsDate(v[BookField::kBirthday])) {
        result.message = Sjis(u8"不正な日付です。");
        result.focus = Focus::Birthday;
        return result;
    }
    CMyDB* table = rec.Table();
    const bool isNew = record < 0;
    if (!table) return failed();
    // The fields the form writes: those it edits, less a damaged New Year record it could not
    // read, which stays as it is.
    const auto written = [&v](const AddressBookField& f) {
        return f.inForm && !(v.keepNewYear && f.id == BookField::kNewYearRecord);
    };
    // A refused value must not leave the book with fields it never used: each group of fields
    // added when first used is checked whole before it is added.
    std::vector<int> groups;
    // Collects each group number once, in the order of the field table.
    for (const AddressBookField& f : AllBookFields()) {
        if (!f.inEveryBook && std::find(groups.begin(), groups.end(), f.group) == groups.end())
            groups.push_back(f.group);
    }
    for (const int group : groups) {
        std::optional<BookField> used;
        for (const AddressBookField& f : AllBookFields()) {
            if (f.group != group || !written(f)) continue;
            const std::string& value = v[f.id];
            if (value.size() > static_cast<size_t>(f.size)) return refuse(f.id);
            // The loop goes on after the first non-empty field, because the sizes of the whole
            // group must be checked before EnsureBookField alters the table. That one field stands
            // for its group; a group with nothing filled in adds nothing.
            if (!used && !value.empty()) used = f.id;
        }
        if (used && EnsureBookField(*table, *used) != 0) return failed();
    }
    // Comes after the optional fields are added, so the record begun or read here already has
    // them.
    if (isNew) {
        rec.NewRecord();
        // Records count from 0 and a new one goes last, so the count before the write is its
        // number: with 5 records it becomes record 5.
        record = table->RecordCount();
    } else if (table->ReadRecord(record) != 0) {
        return failed();
    }

    // The fields of every book first, then those the book holds of the ones added when first
    // used: the first refused in that order is reported.
    for (const bool everyBook : {true, false}) {
        for (const AddressBookField& f : AllBookFields()) {
            if (f.inEveryBook != everyBook || !written(f)) continue;
            // Skipping loses no input: a group with a non-empty value was added above, so what the
            // book still lacks here is empty.
            if (!everyBook && !HasBookField(*table, f.id)) continue;
            // The birthday may be typed in era form; the date text FormatDate makes of it is
            // stored instead.
            const std::string value =
                f.id == BookField::kBirthday ? global.FormatDate(v[f.id], false) : v[f.id];
            if (rec.SetValue(FieldName(f.id), value) != 0) return refuse(f.id);
        }
    }
    // Read once, so a new contact gets the same day in both date fields. An existing contact keeps
    // its registration date.
    const std::string today = TodayText();
    if (rec.SetValue(FieldName(BookField::kUpdated), today) != 0 ||
        (isNew && rec.SetValue(FieldName(BookField::kRegistered), today) != 0)) {
        return failed();
    }
    if (rec.Write() != 0) return failed();
    result.ok = true;
    result.record = record;
    return result;
}

int CMyEntry::TodayNumber() {
    const LocalDateTime now = Now();
    // 9 May 2024 gives 20240509, so comparing two such numbers compares the dates.
    return now.year * 10000 + now.month * 100 + now.day;
}

std::string CMyEntry::AgeText(const CMyGlobal& global, const std::string& birthday) {
    if (birthday.empty()) return {};
    const std::string date = global.FormatDate(birthday, false);
    int y = 0, m = 0, d = 0;
    if (date.empty() || std::sscanf(date.c_str(), "%d/%d/%d", &y, &m, &d) != 3) return {};
    const int born = y * 10000 + m * 100 + d;
    const int today = TodayNumber();
    if (born > today) return {};
    // Dropping the last four digits counts only completed years. Born 19900510, the difference on
    // 20240509 is 339999, which gives 33; a day later it is 340000 and gives 34.
    return std::to_string((today - born) / 10000);
}

std::string CMyEntry::PostalCodeOnLeave(const std::string& text) {
    // 1000001 becomes 100-0001. The size test comes first, so text[3] exists when it is read.
    if (text.size() < 4 || text.size() > 7 || text[3] == '-') return text;
    if (FitLength(text, 3) != 3) return text;  // the third byte opens a double-byte character
    return text.substr(0, 3) + "-" + text.substr(3);
}

bool CMyEntry::IsMailAddress(const std::string& text) {
    // The byte of "@" is also a valid Shift-JIS trail byte, as in ァ (0x8340), so a plain byte
    // search could find an at sign that is not there. The first real one decides the result.
    for (size_t i = 0; i < text.size(); i += CharLength(text.data() + i, text.size() - i)) {
        if (text[i] == '@') return i != 0 && i + 1 != text.size();
    }
    return false;
}

// Takes the text apart only to judge it: forbidden bytes first, then scheme, port and host name. A
// failed test gives an empty text, and a text that passes is returned whole, with its path and
// query.
std::string CMyEntry::WebAddress(const std::string& text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || c == '\\' || c == '"') return {};
    }
    bool bare = false;
    std::string rest;
    if (StartsWithNoCase(text, "http://")) {
        rest = text.substr(7);
    } else if (StartsWithNoCase(text, "https://")) {
        rest = text.substr(8);
    } else {
        bare = true;
        rest = text;
    }
    // The host: up to the first '/', '?' or '#'; it must name a host, not a file or a program.
    const std::string host = rest.substr(0, rest.find_first_of("/?#"));
    std::string name = host;
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos) return {};
        name = host.substr(0, colon);
    }
    if (name.empty() || name.front() == '.' || name.front() == '-') return {};
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are let through for host names in Japanese. An "@" is not, so an
        // address with a user name before the host is refused.
        if (!(std::isalnum(b) || c == '.' || c == '-' || b >= 0x80)) return {};
    }
    // A bare word (calc, xterm) is more likely a program than a host: a bare host needs a dot.
    if (bare && name.find('.') == std::string::npos) return {};
    return bare ? "http://" + text : text;
}

const std::vector<std::string>& CMyEntry::Prefectures() {
    return PrefectureNames();
}
