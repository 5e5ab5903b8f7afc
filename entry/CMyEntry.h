// CMyEntry: the rules of the entry form that need no window: writing one contact into the
// record set with the message of the first field refused, the age from a birthday, the postal
// code and mail address rules, the web address the web button may open, and the prefecture
// list of the prefecture box.
//
// What a caller may rely on:
// - Texts are Shift-JIS. SaveRecord writes nothing unless every field was accepted.
// - "Today" is read from the program clock (platform/Clock.h) at every call that needs it, so
//   a form left open over midnight dates its records and ages by the day they are made.
// - Nothing here shows a message; the messages are returned for the window to show.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "AddressBookFields.h"

class CMyGlobal;
class CMyRec;

// What the entry form holds for one contact, as the controls show it: the text of each field
// it edits (FieldInfo(id).inForm), by the field's id. 宛名区分 and 印字区分 hold "1" or "0"
// (a new contact: not a sender, marked for printing), the birthday as typed (era form
// allowed), 年賀状記録 the record's text (CMyNewYearRecord); a field left alone is empty.
struct EntryValues {
    EntryValues() {
        (*this)[BookField::kSender] = "0";
        (*this)[BookField::kPrint] = "1";
    }
    std::string& operator[](BookField id) { return text[static_cast<size_t>(id)]; }
    const std::string& operator[](BookField id) const { return text[static_cast<size_t>(id)]; }

    std::array<std::string, kBookFieldCount> text;
    // Leaves the stored 年賀状記録 as it is (the form could not read it).
    bool keepNewYear = false;
};

class CMyEntry {
  public:
    // Where the focus goes after a refused field.
    enum class Focus { Unchanged, Birthday, Div1, Div2, Bikou1, Bikou2 };
    struct SaveResult {
        bool ok = false;
        std::string message;  // the refusal, when !ok
        Focus focus = Focus::Unchanged;
        // The table's record number of the written record (a new one is appended last).
        int record = -1;
    };

    // Writes values as a new record (record -1) or over the table record given (a record
    // number of rec's table, so a re-sorted or re-filtered view cannot move it): the form's
    // fields in the table's order, each refused when longer than its field; then 更新日 (and for a
    // new record 登録日) as today's yyyy/mm/dd. 小分類２ and 顔写真 are left as they are. The 連名
    // and 差出人名 fields are added to a book that lacks them the first time one of them is not
    // empty; while they are all empty such a book keeps its field list. 年賀状記録 likewise is
    // added the first time a record is not empty. A record that cannot
    // be read or written back gives "データの保存に失敗しました。". A birthday that is typed but
    // names no date is refused first with "不正な日付です。": stored, it would become empty.
    static SaveResult SaveRecord(CMyRec& rec, const CMyGlobal& global, int record,
                                 const EntryValues& values);

    // Today as the number yyyymmdd, from the program clock.
    static int TodayNumber();
    // The age in completed years for a yyyy/mm/dd text, as digits; empty for an empty text,
    // no date, or a birthday after today.
    static std::string AgeText(const CMyGlobal& global, const std::string& birthday);
    // The postal code field as it is left: a text of 4 to 7 bytes whose fourth byte is not
    // "-" gets "-" after its third byte (never inside a double-byte character).
    static std::string PostalCodeOnLeave(const std::string& text);
    // An at sign that stands neither first nor last (double-byte characters stepped over).
    static bool IsMailAddress(const std::string& text);
    // The address the web button may open: an http or https address, or a bare host name
    // (www.example.jp/page) with "http://" put before it. Empty for anything else - a path, a
    // file: or other scheme, a program name, text with spaces or control characters - which
    // must not be handed to the system.
    static std::string WebAddress(const std::string& text);

    // The 47 prefectures in the order of their national codes, 北海道 to 沖縄県.
    static const std::vector<std::string>& Prefectures();
};
