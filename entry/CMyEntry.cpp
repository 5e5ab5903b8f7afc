#include "CMyEntry.h"

#include <cctype>
#include <cstdio>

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

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

}  // namespace

CMyEntry::SaveResult CMyEntry::SaveRecord(CMyRec& rec, const CMyGlobal& global, int record,
                                          const EntryValues& v) {
    SaveResult result;
    if (!v.birthday.empty() && !global.IsDate(v.birthday)) {
        result.message = Sjis(u8"不正な日付です。");
        result.focus = Focus::Birthday;
        return result;
    }
    CMyDB* table = rec.Table();
    const bool isNew = record < 0;
    if (!table) {
        result.message = Sjis(u8"データの保存に失敗しました。");
        return result;
    }
    const struct {
        BookField field;
        const std::string& value;
    } more[] = {
        {BookField::kJoint1, v.joint[0]},
        {BookField::kJoint2, v.joint[1]},
        {BookField::kJoint3, v.joint[2]},
        {BookField::kJoint4, v.joint[3]},
        {BookField::kJoint1Honorific, v.jointHonorific[0]},
        {BookField::kJoint2Honorific, v.jointHonorific[1]},
        {BookField::kJoint3Honorific, v.jointHonorific[2]},
        {BookField::kJoint4Honorific, v.jointHonorific[3]},
        {BookField::kSenderName, v.senderName},
    };
    const auto refuse = [&result](BookField field) {
        result.message = Sjis(field == BookField::kSenderName ? u8"不正な差出人が入力されました。"
                                                              : u8"不正な連名が入力されました。");
        return result;
    };
    // A refused value must not leave the book with fields it never used.
    bool joint = false;
    for (const auto& f : more) {
        if (f.value.size() > static_cast<size_t>(FieldInfo(f.field).size)) return refuse(f.field);
        joint = joint || !f.value.empty();
    }
    if (joint && EnsureBookField(*table, BookField::kJoint1) != 0) {
        result.message = Sjis(u8"データの保存に失敗しました。");
        return result;
    }
    const BookField newYear = BookField::kNewYearRecord;
    if (!v.keepNewYear) {
        if (v.newYear.size() > static_cast<size_t>(FieldInfo(newYear).size)) {
            result.message = Sjis(u8"年賀状記録がいっぱいです。");
            return result;
        }
        if (!v.newYear.empty() && EnsureBookField(*table, newYear) != 0) {
            result.message = Sjis(u8"データの保存に失敗しました。");
            return result;
        }
    }
    if (isNew) {
        rec.NewRecord();
        record = table->RecordCount();
    } else if (table->ReadRecord(record) != 0) {
        result.message = Sjis(u8"データの保存に失敗しました。");
        return result;
    }

    const struct {
        BookField field;
        std::string value;
        const char8_t* message;
        Focus focus;
    } fields[] = {
        {BookField::kSender, v.sender ? "1" : "0", u8"不正な宛名が入力されました。",
         Focus::Unchanged},
        {BookField::kPrint, v.print ? "1" : "0", u8"不正な印字が入力されました。",
         Focus::Unchanged},
        {BookField::kName, v.name, u8"不正な名前が入力されました。", Focus::Unchanged},
        {BookField::kKana, v.kana, u8"不正なカナが入力されました。", Focus::Unchanged},
        {BookField::kHonorific, v.keisyou, u8"不正な敬称が入力されました。", Focus::Unchanged},
        {BookField::kSex, v.seibetu, u8"不正な性別が入力されました。", Focus::Unchanged},
        {BookField::kBirthday, global.FormatDate(v.birthday, false),
         u8"不正な生年月日が入力されました。", Focus::Unchanged},
        {BookField::kPostalCode, v.yubin, u8"不正な郵便番号が入力されました。", Focus::Unchanged},
        {BookField::kPrefecture, v.ken, u8"不正な都道府県が入力されました。", Focus::Unchanged},
        {BookField::kAddress1, v.zyusyo1, u8"不正な住所が入力されました。", Focus::Unchanged},
        {BookField::kAddress2, v.zyusyo2, u8"不正な住所が入力されました。", Focus::Unchanged},
        {BookField::kPhone, v.tel1, u8"不正な電話番号が入力されました。", Focus::Unchanged},
        {BookField::kFax, v.tel2, u8"不正なＦＡＸ番号が入力されました。", Focus::Unchanged},
        {BookField::kMobile, v.tel3, u8"不正な携帯番号が入力されました。", Focus::Unchanged},
        {BookField::kMail, v.email, u8"不正なメールが入力されました。", Focus::Unchanged},
        {BookField::kWeb, v.url, u8"不正なＨＰアドレスが入力されました。", Focus::Unchanged},
        {BookField::kMajor, v.div1, u8"不正な分類が入力されました。", Focus::Div1},
        {BookField::kMinor, v.div2, u8"不正な分類が入力されました。", Focus::Div2},
        {BookField::kNote1, v.bikou1, u8"不正な備考が入力されました。", Focus::Bikou1},
        {BookField::kNote2, v.bikou2, u8"不正な備考が入力されました。", Focus::Bikou2},
    };
    for (const auto& f : fields) {
        if (rec.SetValue(FieldName(f.field), f.value) != 0) {
            result.message = Sjis(f.message);
            result.focus = f.focus;
            return result;
        }
    }
    if (HasBookField(*table, BookField::kJoint1)) {
        for (const auto& f : more) {
            if (rec.SetValue(FieldName(f.field), f.value) != 0) return refuse(f.field);
        }
    }
    if (!v.keepNewYear && HasBookField(*table, newYear) &&
        rec.SetValue(FieldName(newYear), v.newYear) != 0) {
        result.message = Sjis(u8"年賀状記録がいっぱいです。");
        return result;
    }
    const std::string today = TodayText();
    if (rec.SetValue(FieldName(BookField::kUpdated), today) != 0 ||
        (isNew && rec.SetValue(FieldName(BookField::kRegistered), today) != 0)) {
        result.message = Sjis(u8"データの保存に失敗しました。");
        return result;
    }
    if (rec.Write() != 0) {
        result.message = Sjis(u8"データの保存に失敗しました。");
        return result;
    }
    result.ok = true;
    result.record = record;
    return result;
}

int CMyEntry::TodayNumber() {
    const LocalDateTime now = Now();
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
    return std::to_string((today - born) / 10000);
}

std::string CMyEntry::PostalCodeOnLeave(const std::string& text) {
    if (text.size() < 4 || text.size() > 7 || text[3] == '-') return text;
    if (FitLength(text, 3) != 3) return text;  // the third byte opens a double-byte character
    return text.substr(0, 3) + "-" + text.substr(3);
}

bool CMyEntry::IsMailAddress(const std::string& text) {
    for (size_t i = 0; i < text.size(); i += CharLength(text.data() + i, text.size() - i)) {
        if (text[i] == '@') return i != 0 && i + 1 != text.size();
    }
    return false;
}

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
        if (!(std::isalnum(b) || c == '.' || c == '-' || b >= 0x80)) return {};
    }
    // A bare word (calc, xterm) is more likely a program than a host: a bare host needs a dot.
    if (bare && name.find('.') == std::string::npos) return {};
    return bare ? "http://" + text : text;
}

const std::vector<std::string>& CMyEntry::Prefectures() {
    return PrefectureNames();
}
