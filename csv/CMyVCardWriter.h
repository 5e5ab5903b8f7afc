// CMyVCardWriter: the rows of a record set as a vCard 3.0 file (UTF-8, CR LF, lines folded at
// 75 bytes) that both phone platforms read with their readings: the reading goes out as
// X-PHONETIC-LAST-NAME / -FIRST-NAME and as SORT-STRING, in full-width katakana.
//
// 名前 → N (split at its first space) and FN; カナ → the readings; 郵便番号, 都道府県,
// 住所１, 住所２ → ADR;TYPE=HOME; 電話番号, 携帯番号, ＦＡＸ → TEL of HOME/CELL/FAX; メール →
// EMAIL; ＨＰ → URL; 生年月日 → BDAY (yyyy-mm-dd); 備考１ → ORG; 備考２ → NOTE: the places the
// reader (CMyVCardReader) takes them from, so a file written here imports field for field.
//
// The file is written beside its target and renamed over it once complete, like the CSV
// export, and like it shows no message itself: Run returns a result code, Message() holds the
// text the caller shows, and the two questions (export now? overwrite?) go to the caller's
// confirm. The walk leaves the record set past its last row.
#pragma once

#include <string>

#include "CMyRec.h"
#include "ICsvHost.h"
#include "Messages.h"

class CMyVCardWriter {
  public:
    enum Result : int {
        kExported = 0,
        kEmptyPath = 1,
        kDeclined = 3,
        kOpenFailed = 4,
        kWriteFailed = 5,
    };

    explicit CMyVCardWriter(ICsvHost& host) : host_(host) {}

    // The whole export for the path as typed (".vcf" added to a name without extension);
    // path receives the resolved path. Without a confirm, the export is declined before
    // anything is written.
    int Run(std::string& path, CMyRec& rows, const ConfirmFn& confirm);
    // What the last Run has to say: its warning, or the success message (caption "住所録");
    // empty after a question answered No.
    const MessageBoxRequest& Message() const { return message_; }
    int WrittenCount() const { return written_; }

    // The card of the record set's current row.
    static std::string Card(const CMyRec& rows);

  private:
    int Fail(int code, const std::string& text);

    ICsvHost& host_;
    int written_ = 0;
    MessageBoxRequest message_;
};
