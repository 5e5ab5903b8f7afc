/*
 * Turns the rows of a record set into quoted CSV lines and writes them in pieces to a file that
 * takes its final name only on commit. Run settles the path and both questions before it opens
 * anything, then looks up the field indexes once, walks the rows from the first to the end and
 * gathers their lines in a buffer. The text stays Shift-JIS until a piece is written, where
 * user-defined codes are counted and UTF-8 is made if asked for.
 */
#include "CMyCsvExport.h"

#include "CMyGaiji.h"
#include "CsvPath.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {
constexpr size_t kFlushBytes = 64 * 1024;
}

// A null value is written like an empty one, and a"b becomes "a""b".
void CMyCsvExport::AppendQuoted(std::string& out, const char* value) {
    out += '"';
    // A double quote is never the second byte of a Shift-JIS character, so doubling it byte
    // by byte cannot split one.
    for (const char* p = value ? value : ""; *p; ++p) {
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
}

std::string CMyCsvExport::HeaderLine(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        line += '"';
        line += fields[i];
        line += '"';
    }
    line += "\r\n";
    return line;
}

// Entry i belongs to fields[i], unknown names included, so record lines keep the column order of
// the header. Without a table every entry is -1 and each line consists of empty values.
std::vector<int> CMyCsvExport::FieldIndexes(const std::vector<std::string>& fields,
                                            const CMyRec& rows) {
    std::vector<int> indexes;
    for (const std::string& name : fields)
        indexes.push_back(rows.Table() ? rows.Table()->FieldIndex(name) : -1);
    return indexes;
}

void CMyCsvExport::AppendRecordLine(std::string& out, const std::vector<int>& fields,
                                    const CMyRec& rows) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        AppendQuoted(out, fields[i] < 0 ? "" : rows.GetValueAt(fields[i]));
    }
    out += "\r\n";
}

int CMyCsvExport::Fail(int code, const std::string& text) {
    message_ = WarningRequest(text);
    return code;
}

int CMyCsvExport::Run(std::string& path, const std::vector<std::string>& fields, bool withHeader,
                      CMyRec& rows, const ConfirmFn& confirm) {
    // Cleared first, so a declined or failed run never reports the count or text of the one
    // before.
    written_ = 0;
    message_ = MessageBoxRequest{};
    if (path.empty()) return Fail(kEmptyPath, Sjis(u8"保存する場所を入力して下さい。"));
    if (fields.empty()) return Fail(kNoFields, Sjis(u8"転送項目を選択して下さい。"));
    path = ResolveCsvPath(host_, path);
    if (path.empty()) return kOpenFailed;  // too long a name; DocumentFile has said so
    if (!Confirmed(confirm, YesNoRequest(Sjis(u8"データを出力します。よろしいですか？"))))
        return kDeclined;
    // A device or a FIFO would be replaced by a plain file: never written over.
    if (Fs().Exists(path) && !Fs().IsDirectory(path) && !IsRegularFile(path))
        return Fail(kOpenFailed, Sjis(u8"ファイルではないため、書き込めません。") + "\n" + path);
    if (Fs().Exists(path) &&
        !Confirmed(
            confirm,
            MessageBoxRequest{Sjis(u8"既にファイルが存在します。上書きしてよろしいですか？"),
                              Sjis(u8"注意"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No}))
        return kDeclined;

    AtomicFile file(path);
    if (!file.Open()) return Fail(kOpenFailed, Sjis(u8"ファイルオープンに失敗しました。"));
    bool ok = true;
    int lines = 0;
    size_t codes = 0;
    size_t unknown = 0;
    {
        WaitCursor cursor;
        std::string pending;
        // Lines are whole in every piece written, so each converts on its own.
        auto write = [&](const std::string& piece) {
            // Counted on the Shift-JIS bytes, before conversion. Without utf8 the null pointer
            // leaves unregistered at 0, and so unknown too.
            size_t unregistered = 0;
            codes += Gaiji().CountUserCodes(piece, utf8 ? &unregistered : nullptr);
            unknown += unregistered;
            return file.Write(utf8 ? Gaiji().ToUtf8(piece) : piece);
        };
        // Bypasses write, which would convert these bytes as if they were Shift-JIS.
        if (utf8) ok = file.Write("\xEF\xBB\xBF");
        // The header waits in the buffer, so with no rows the last write below still puts it out.
        if (withHeader) pending = HeaderLine(fields);
        // Names are looked up once, not for every value of every row.
        const std::vector<int> indexes = FieldIndexes(fields, rows);
        rows.GoTo(0);
        while (ok && !rows.Eof()) {
            AppendRecordLine(pending, indexes, rows);
            ++lines;
            // Tested after a whole line, so a piece may exceed 65536 bytes: 65500 pending plus a
            // line of 100 goes out as 65600.
            if (pending.size() >= kFlushBytes) {
                ok = write(pending);
                pending.clear();
            }
            rows.Next();
        }
        if (ok && !pending.empty()) ok = write(pending);
        // A failed write skips the commit, and a failed commit also ends in Abort.
        ok = ok && file.Commit();
        if (!ok) file.Abort();
    }
    if (!ok) return Fail(kWriteFailed, Sjis(u8"ファイルの書き込みに失敗しました。"));
    written_ = lines;
    host_.SetRecentPath(2, path);
    std::string text = Sjis(u8"正常にエクスポートされました。");
    if (!utf8 && codes > 0) {
        text += "\n" + Sjis(u8"外字") + std::to_string(codes) +
                Sjis(u8"文字は外字のコードのまま書き出しました。");
    }
    if (utf8 && unknown > 0) {
        text += "\n" + Sjis(u8"外字の表にないコード") + std::to_string(unknown) +
                Sjis(u8"文字は〓として書き出しました。");
    }
    message_ = MessageBoxRequest{text, Sjis(u8"住所録"), MsgIcon::Information, MsgButtons::Ok,
                                 MsgResult::Ok};
    return kExported;
}
