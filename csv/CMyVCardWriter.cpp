/*
 * Writes the rows of a record set as vCards. Run settles the path and asks its questions before it
 * opens the output, then walks the rows, turning each into text with Card and writing in batches.
 * Card reads fields through Value, which gives UTF-8, escapes them and lets AppendLine fold and
 * end the lines. The output becomes the target file only at Commit, after every batch has been
 * written. Each run resets message_ and written_ first, so they describe the latest run alone.
 */
#include "CMyVCardWriter.h"

#include "AddressBookFields.h"
#include "CMyGaiji.h"
#include "CMyKana.h"
#include "CsvPath.h"
#include "FileSystem.h"
#include "Messages.h"
#include "Sjis.h"

namespace {

// Cards collect in memory until they reach this many bytes, so a large book needs neither a write
// per card nor room for the whole file.
constexpr size_t kFlushBytes = 64 * 1024;
constexpr size_t kFoldBytes = 75;

// A null value reads as empty, which Card takes as a sign to leave an optional property out.
std::string Value(const CMyRec& rows, BookField field) {
    const char* v = rows.GetValue(FieldName(field));
    // A name's 外字 goes out as the character it stands for; the codes mean nothing elsewhere.
    return v ? Gaiji().ToUtf8(v) : std::string();
}

// A text value of vCard 3.0 with its backslashes, commas, semicolons and line ends escaped.
std::string Escape(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        if (c == '\\' || c == ',' || c == ';') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            // Together with the dropped CR, a CR LF inside a value becomes a single "\n" escape
            // instead of a real line end that would break the property apart.
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Lines longer than 75 bytes continue on lines that start with a space; a UTF-8 character is
// never cut.
void AppendLine(std::string& out, const std::string& line) {
    size_t start = 0;
    size_t limit = kFoldBytes;
    while (line.size() - start > limit) {
        // Steps back while the byte that would open the next line is a UTF-8 continuation byte, at
        // most three steps in valid text.
        size_t cut = start + limit;
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        // The leading space counts towards the 75 bytes, leaving 74 for text: a 200-byte ASCII
        // line is split into 75, 74 and 51.
        limit = kFoldBytes - 1;
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

// "山田 太郎" → 山田 / 太郎 at the first space of either width.
void SplitAtSpace(const std::string& utf8, std::string& first, std::string& rest) {
    const size_t half = utf8.find(' ');
    const size_t full = utf8.find("\xE3\x80\x80");
    // npos is the largest size_t, so a kind of space that does not occur loses the comparison and
    // both missing gives npos.
    const size_t at = std::min(half, full);
    if (at == std::string::npos) {
        first = utf8;
        rest.clear();
        return;
    }
    first = utf8.substr(0, at);
    // The full-width space takes three bytes, the ASCII one a single byte. Later spaces remain in
    // rest.
    rest = utf8.substr(at + (at == full ? 3 : 1));
}

}  // namespace

std::string CMyVCardWriter::Card(const CMyRec& rows) {
    std::string out;
    AppendLine(out, "BEGIN:VCARD");
    AppendLine(out, "VERSION:3.0");
    const std::string name = Value(rows, BookField::kName);
    std::string family, given;
    SplitAtSpace(name, family, given);
    AppendLine(out, "N:" + Escape(family) + ";" + Escape(given) + ";;;");
    AppendLine(out, "FN:" + Escape(name));
    // Read directly rather than through Value, because the widening works on the stored Shift-JIS
    // text and must come before the conversion to UTF-8.
    const char* kana = rows.GetValue(FieldName(BookField::kKana));
    if (kana && *kana) {
        const std::string reading = ToUtf8(CMyKana::ToFullWidth(kana, 1000));
        std::string readFamily, readGiven;
        SplitAtSpace(reading, readFamily, readGiven);
        AppendLine(out, "X-PHONETIC-LAST-NAME:" + Escape(readFamily));
        if (!readGiven.empty()) AppendLine(out, "X-PHONETIC-FIRST-NAME:" + Escape(readGiven));
        AppendLine(out, "SORT-STRING:" + Escape(reading));
    }
    const std::string zip = Value(rows, BookField::kPostalCode),
                      pref = Value(rows, BookField::kPrefecture),
                      addr1 = Value(rows, BookField::kAddress1),
                      addr2 = Value(rows, BookField::kAddress2);
    // The first address line goes into the street slot with the locality empty; the reader joins
    // those two, so it comes back in one piece. One filled field is enough to write the property.
    if (!(zip + pref + addr1 + addr2).empty())
        AppendLine(out, "ADR;TYPE=HOME:;" + Escape(addr2) + ";" + Escape(addr1) + ";;" +
                            Escape(pref) + ";" + Escape(zip) + ";");
    const struct {
        BookField field;
        const char* property;
    } simple[] = {
        {BookField::kPhone, "TEL;TYPE=HOME,VOICE:"},
        {BookField::kMobile, "TEL;TYPE=CELL,VOICE:"},
        {BookField::kFax, "TEL;TYPE=HOME,FAX:"},
        {BookField::kMail, "EMAIL;TYPE=INTERNET:"},
        {BookField::kWeb, "URL:"},
        {BookField::kNote1, "ORG:"},
        {BookField::kNote2, "NOTE:"},
    };
    // Escaping keeps a semicolon in the ORG text from being read back as a boundary between
    // company and department.
    for (const auto& s : simple) {
        const std::string v = Value(rows, s.field);
        if (!v.empty()) AppendLine(out, s.property + Escape(v));
    }
    std::string birthday = Value(rows, BookField::kBirthday);
    // Only the shape yyyy/mm/dd is written, "1980/01/02" as "1980-01-02"; a birthday in another
    // form is left out of the card.
    if (birthday.size() == 10 && birthday[4] == '/' && birthday[7] == '/') {
        birthday[4] = '-';
        birthday[7] = '-';
        AppendLine(out, "BDAY:" + birthday);
    }
    AppendLine(out, "END:VCARD");
    return out;
}

int CMyVCardWriter::Fail(int code, const std::string& text) {
    message_ = WarningRequest(text);
    return code;
}

int CMyVCardWriter::Run(std::string& path, CMyRec& rows, const ConfirmFn& confirm) {
    written_ = 0;
    message_ = MessageBoxRequest{};
    if (path.empty()) return Fail(kEmptyPath, Sjis(u8"保存する場所を入力して下さい。"));
    path = ResolveCsvPath(host_, path, ".vcf");
    if (path.empty()) return kOpenFailed;
    if (!Confirmed(confirm, YesNoRequest(Sjis(u8"データを出力します。よろしいですか？"))))
        return kDeclined;
    // The finished file is renamed over its target, which would replace something like a device or
    // pipe instead of writing to it.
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
    int cards = 0;
    {
        WaitCursor cursor;
        std::string pending;
        // Starts at the first row wherever the record set stood before.
        rows.GoTo(0);
        while (ok && !rows.Eof()) {
            pending += Card(rows);
            ++cards;
            if (pending.size() >= kFlushBytes) {
                ok = file.Write(pending);
                pending.clear();
            }
            rows.Next();
        }
        if (ok && !pending.empty()) ok = file.Write(pending);
        // Commit is reached only when every write succeeded. If it fails too, Abort gives up the
        // unfinished output and Run reports kWriteFailed.
        ok = ok && file.Commit();
        if (!ok) file.Abort();
    }
    if (!ok) return Fail(kWriteFailed, Sjis(u8"ファイルの書き込みに失敗しました。"));
    // Set only after the commit, so the count stays 0 on any failure even if cards had already
    // been written.
    written_ = cards;
    message_ = MessageBoxRequest{Sjis(u8"正常にエクスポートされました。"), Sjis(u8"住所録"),
                                 MsgIcon::Information};
    return kExported;
}
