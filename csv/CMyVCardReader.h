// CMyVCardReader: the contacts of a vCard file (2.1, 3.0 or 4.0; one file of many cards, as
// phones export them) as rows for the address-book import.
//
// There is no vCard library on this platform for Qt 6 that keeps Japanese readings, so this is
// the program's own reader on ICU. Lines are unfolded first (a line starting with a space or
// tab continues the previous one; a quoted-printable value ending in "=" continues on the next
// line). Each property's value is decoded by its ENCODING (quoted-printable) and then by its
// CHARSET (default UTF-8; a value that is no UTF-8 is read as Shift-JIS, as feature phones
// write without saying so); escapes (\; \, \n \\) are undone only after decoding, so the
// second byte 0x5C of a Shift-JIS 表 or 能 is never taken for one.
//
// Where each property lands:
//   N (family + full-width space + given) or FN → 名前; the reading from X-PHONETIC-LAST-NAME /
//   -FIRST-NAME, SORT-STRING, N;SORT-AS, SOUND;X-IRMC-N, the first present, → カナ in
//   half-width katakana; ADR (the HOME or preferred one, else the first) → 郵便番号, 都道府県
//   (the region, or the leading prefecture of the address), 住所１ (locality and street),
//   住所２ (extended address and post-office box); TEL by type → 電話番号 / 携帯番号 / ＦＡＸ;
//   EMAIL → メール; URL → ＨＰ; BDAY → 生年月日; ORG and TITLE → 備考１; NOTE → 備考２.
// What finds no place (a second mobile number, a value longer than its field, a second
// address) is listed in LeftOut(), never dropped without a word; a value longer than its
// field is kept as far as it fits. Characters Shift-JIS cannot hold are 〓 in the rows and
// listed in Unmappable().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CMyImportRows.h"
#include "CMyUnmappable.h"
#include "Sjis.h"

class CMyVCardReader {
  public:
    // Reads every card of the text; the number of cards.
    int Read(std::string_view bytes);

    const CMyImportRows& Rows() const { return rows_; }
    const std::vector<UnmappableChar>& Unmappable() const { return unmappable_; }
    // "2件目 [TEL] 090-1111-2222" (Shift-JIS; characters without a Shift-JIS form as 〓).
    const std::vector<std::string>& LeftOut() const { return leftOut_; }

    // The fields the rows fill, in the order of the book.
    static const std::vector<std::string>& Fields();

  private:
    struct Property;
    void ReadCard(const std::vector<Property>& props, int number);

    CMyImportRows rows_{Fields(), Sjis(u8"件目")};
    std::vector<UnmappableChar> unmappable_;
    std::vector<std::string> leftOut_;
};
