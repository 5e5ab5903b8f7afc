// CMyCsvText: the text of a CSV file in the form the reader takes (Shift-JIS), whatever the
// program that wrote it: Shift-JIS (this program, Windows tools), UTF-8 with or without a BOM
// (web and phone exports, LibreOffice), UTF-16 with a BOM (spreadsheets' "Unicode text").
//
// The encoding is decided by a decisive test on the bytes, or given by the user: a BOM first,
// then strict UTF-8 validity of the whole file (a Shift-JIS text of kanji is never valid UTF-8),
// else Shift-JIS. The separator is a tab when the first line holds more tabs than commas.
// A character that Shift-JIS cannot hold stands as 〓 in the text and is listed with its line
// and column, so the import can ask what to do (CMyUnmappable); nothing is dropped.
//
// Load results: 0 read; 1 the file cannot be opened or read; 3 memory ran out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CMyCSV;

enum class CsvEncoding { kAuto = 0, kShiftJis, kUtf8, kUtf16 };

class CMyCsvText {
  public:
    struct Unmappable {
        int line = 0;    // of the file, from 1
        int column = 0;  // from 1, counted as the reader counts separators
        std::string utf8;
    };

    int Load(const std::string& path, CsvEncoding choice);
    // The same for bytes in memory.
    void Decode(std::string bytes, CsvEncoding choice);

    // Load, then the reader over the text (the file read again when it is Shift-JIS): the
    // results of CMyCSV::Load. For the windows' and the command line's look at a file's
    // columns before it is imported.
    int LoadCsv(const std::string& path, CsvEncoding choice, CMyCSV& csv);

    // What the text was read as (never kAuto after a load).
    CsvEncoding Encoding() const { return encoding_; }
    char Separator() const { return separator_; }
    // Shift-JIS, line ends as in the file (after UTF-16 they are LF). For a Shift-JIS file the
    // file's bytes themselves.
    const std::string& Text() const { return text_; }
    std::string TakeText() { return std::move(text_); }
    // Gives the text's memory back. (Assigning an empty text would keep the file's buffer.)
    void ReleaseText() { std::string().swap(text_); }
    const std::vector<Unmappable>& UnmappableChars() const { return unmappable_; }

    static CsvEncoding Detect(std::string_view bytes);
    // "Shift-JIS", "UTF-8", "UTF-16" (ASCII, also for the window's choices).
    static const char* Name(CsvEncoding encoding);

  private:
    void Convert(std::u16string_view wide);

    CsvEncoding encoding_ = CsvEncoding::kShiftJis;
    char separator_ = ',';
    std::string text_;
    std::vector<Unmappable> unmappable_;
};
