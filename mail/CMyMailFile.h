// CMyMailFile: the mail files of the composer (docs/format/mail-files.md). A mail file (.mal
// saved by the user, .mlb the dated copy of a sent mail, .mlt the two automatic files) is
// Shift-JIS text with CR LF: the header "ML\t1\t<subject>\t<1 high | 0 normal>\t", then the
// body lines; a text file (.txt) holds the body lines only.
//
// Kinds follow the composer's dialogs. Load: 0 the automatic files, 1 .mal, 2 .mlb, 3 .txt,
// 4 any file (kinds 3 and 4 are plain text). Save: 0 the automatic files, 1 .mal, 2 .txt,
// 3 any file (kinds 2 and 3 are plain text). Kinds 1-3 add their extension to a name without
// one.
//
// What a caller may rely on: Load and Save show no message; on failure they return kFailed
// with the warning (Shift-JIS, caption "注意") in message for the caller to show, leaving doc
// (Load) or the file (Save: written atomically) as they were; path receives the name actually
// used.
#pragma once

#include <string>
#include <vector>

struct MailDocument {
    std::string subject;
    bool highPriority = false;
    std::vector<std::string> body;  // lines without their line ends
};

class CMyMailFile {
  public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = -1;
    static constexpr size_t kBodyLimit = 32000;
    static constexpr size_t kSubjectLimit = 60;

    static int Load(std::string& path, int kind, MailDocument& doc, std::string& message);
    static int Save(std::string& path, int kind, const MailDocument& doc, std::string& message);

    // Body lines of a text with LF or CR LF line ends, and back (joined by LF).
    static std::vector<std::string> SplitLines(const std::string& text);
    static std::string JoinLines(const std::vector<std::string>& lines);
};
