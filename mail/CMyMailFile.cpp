/*
 * Converts between a MailDocument and its file. Save builds the whole text in memory, with a
 * header line for mail files, and writes it in one step. Load reads the whole file, takes the
 * header off if the kind has one, and splits the rest into body lines. Kind numbers differ between
 * the two: 2 is plain text in Save but a dated mail copy in Load.
 */
#include "CMyMailFile.h"

#include "CMyGlobal.h"
#include "FileSystem.h"
#include "Sjis.h"

// "a\r\n\r\nb\n" gives "a", "" and "b"; an empty text gives no lines.
std::vector<std::string> CMyMailFile::SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
        if (!last && start == text.size()) break;  // a final line end opens no further line
    }
    return lines;
}

std::string CMyMailFile::JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}

int CMyMailFile::Save(std::string& path, int kind, const MailDocument& doc, std::string& message) {
    if (kind == 1) CMyPath::SetExtension(path, ".mal", false);
    if (kind == 2) CMyPath::SetExtension(path, ".txt", false);
    std::string text;
    if (kind == 0 || kind == 1)
        text = "ML\t1\t" + doc.subject + "\t" + (doc.highPriority ? "1" : "0") + "\t\r\n";
    // The last line gets its CR LF too, so a trailing empty line survives: "a" and "" become
    // "a\r\n\r\n", which SplitLines reads back as two lines.
    for (const std::string& line : doc.body) text += line + "\r\n";
    if (!WriteFileAtomic(path, text)) {
        message = Sjis(u8"ファイルの保存に失敗しました。") + "\n" + path;
        return kFailed;
    }
    return kOk;
}

int CMyMailFile::Load(std::string& path, int kind, MailDocument& doc, std::string& message) {
    if (kind == 1) CMyPath::SetExtension(path, ".mal", false);
    if (kind == 2) CMyPath::SetExtension(path, ".mlb", false);
    if (kind == 3) CMyPath::SetExtension(path, ".txt", false);
    std::string text;
    if (!CMyPath::FileExists(path) || !ReadWholeFile(path, text)) {
        message = Sjis(u8"ファイルオープンに失敗しました。");
        return kFailed;
    }
    const bool mailFile = kind <= 2;
    // Starts as a copy, so a text file replaces only the body and keeps subject and priority, and
    // a failure further down leaves doc untouched.
    MailDocument loaded = doc;
    if (mailFile) {
        // The header's CR must lie within the first 500 bytes, or the file is refused as
        // malformed.
        const std::string head = text.substr(0, 500);
        const size_t cr = head.find('\r');
        if (cr == std::string::npos) {
            message = Sjis(u8"不正な形式のファイルです。");
            return kFailed;
        }
        std::vector<std::string> fields;
        const std::string first = head.substr(0, cr);
        // Empty fields are kept: "ML\t1\tHi\t0\t" gives five, the last one empty. At least one is
        // pushed, so fields[0] exists.
        for (size_t start = 0;;) {
            const size_t tab = first.find('\t', start);
            fields.push_back(first.substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields[0] != "ML") {
            message = Sjis(u8"ファイルの種類が不正です。");
            return kFailed;
        }
        loaded.subject = fields.size() > 2 ? fields[2] : std::string();
        loaded.subject.resize(FitLength(loaded.subject, kSubjectLimit));
        loaded.highPriority = !(fields.size() > 3 && !fields[3].empty() && fields[3][0] == '0');
        // Drops the header with its line end; without an LF nothing is left and the body is empty.
        const size_t lf = text.find('\n');
        text.erase(0, lf == std::string::npos ? text.size() : lf + 1);
    }
    // Measured after the header is gone but with line ends: 16000 empty CR LF lines make exactly
    // 32000 bytes and still load.
    if (text.size() > kBodyLimit) {
        message = Sjis(u8"本文が32000バイトを超えるため読み込めません。");
        return kFailed;
    }
    loaded.body = SplitLines(text);
    doc = std::move(loaded);
    return kOk;
}
