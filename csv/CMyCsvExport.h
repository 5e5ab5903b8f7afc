// CMyCsvExport: writes the rows of a record set to a CSV file that the import reads back.
//
// Output: Shift-JIS (外字 as their user-defined codes, as the Windows program writes them) or,
// when asked, UTF-8 with a byte-order mark (spreadsheet programs look for it; 外字 as the
// characters the table maps them to, a code without an entry as 〓); lines ended by CR LF; every
// value in double quotes with inner quotes doubled, the empty value too; an optional header line of
// the field names in quotes. A name that is no field of the table gives the empty value.
//
// The file is written beside its target and renamed over it only once it is complete, so a
// failed export (full disk, no permission, a folder in the way) leaves no partial file and
// never destroys an earlier file of the same name; the failure is reported, never success.
// The export shows no message itself: Run returns a result code, Message() holds the text the
// caller shows, and the two questions (export now? overwrite?) go to the caller's confirm.
// The walk leaves the record set past its last row.
#pragma once

#include <string>
#include <vector>

#include "CMyRec.h"
#include "ICsvHost.h"
#include "Messages.h"

class CMyCsvExport {
  public:
    enum Result : int {
        kExported = 0,
        kEmptyPath = 1,    // the caller puts the focus on the path
        kNoFields = 2,     // the caller puts the focus on the exported-fields list
        kDeclined = 3,     // No to the confirmation or to overwriting
        kOpenFailed = 4,   // the file could not be created
        kWriteFailed = 5,  // writing or closing failed; nothing was left behind
    };

    explicit CMyCsvExport(ICsvHost& host) : host_(host) {}

    // Writes UTF-8 instead of Shift-JIS.
    bool utf8 = false;

    // The whole export for the path as typed; path receives the resolved path. Without a
    // confirm, the export is declined before anything is written.
    int Run(std::string& path, const std::vector<std::string>& fields, bool withHeader,
            CMyRec& rows, const ConfirmFn& confirm);
    // What the last Run has to say: its warning, or the success message (caption "住所録"),
    // which also says how many 外字 were written as codes (Shift-JIS) or how many codes
    // without an entry became 〓 (UTF-8); empty after a question answered No.
    const MessageBoxRequest& Message() const { return message_; }
    // Data lines written by the last successful Run.
    int WrittenCount() const { return written_; }

    static std::string HeaderLine(const std::vector<std::string>& fields);
    // Field indexes of the names in the record set's table; -1 for a name that is no field.
    static std::vector<int> FieldIndexes(const std::vector<std::string>& fields,
                                         const CMyRec& rows);
    // Appends the line of the record set's current row for those indexes.
    static void AppendRecordLine(std::string& out, const std::vector<int>& fields,
                                 const CMyRec& rows);
    static void AppendQuoted(std::string& out, const char* value);

  private:
    int Fail(int code, const std::string& text);

    ICsvHost& host_;
    int written_ = 0;
    MessageBoxRequest message_;
};
