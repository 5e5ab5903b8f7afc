// CMyMailTemplate: the body lines of a mail merge that hold placeholders, and their rebuilding
// for each recipient.
//
// The composer hands the job a template list (a CMyLine of pairs: the body line's index as a
// 4-byte integer, then the line's text); Prepare reads it once per job and resolves every
// placeholder's field, so Build only copies bytes. In a template "%name%" stands for the
// recipient's value of the field name, "%%" for one "%"; a name that is no field gives nothing.
//
// What a caller may rely on: a rebuilt line holds at most kLineLimit bytes; a value that would
// pass that is left out (overflow is reported) and never cut in half; a placeholder left open at
// the end of the line is written back as "%" and its name when that fits.
#pragma once

#include <string>
#include <vector>

#include "CMyLine.h"

class CMyDB;
class CMyRec;

class CMyMailTemplate {
  public:
    static constexpr size_t kLineLimit = 1020;

    // Appends one pair to a template list.
    static void AddPair(CMyLine& list, int index, const std::string& text);
    // The names between each "%" and the next "%" of a line, in order (empty for "%%").
    static std::vector<std::string> Names(const std::string& line);
    // True when the line holds at least one closed pair of "%".
    static bool HasPlaceholder(const std::string& line);

    // Reads the pairs of list; names are resolved against table's fields. A damaged pair (an
    // index entry not 4 bytes long) ends the list there.
    void Prepare(const CMyLine& list, const CMyDB& table);
    int LineCount() const { return static_cast<int>(lines_.size()); }
    int LineIndex(int i) const { return lines_[static_cast<size_t>(i)].index; }
    // The fields the placeholders name (each once), for checks over the recipients.
    std::vector<int> Fields() const;
    // Line i rebuilt with the current record of rec; overflow, when given, is set when a value
    // was left out because the line would pass kLineLimit bytes.
    std::string Build(int i, const CMyRec& rec, bool* overflow = nullptr) const;

  private:
    struct Piece {
        std::string text;   // literal bytes, or the placeholder's name
        int field = -1;     // the field of a placeholder; -1 literal, -2 no such field
        bool open = false;  // a placeholder left open at the end of the line
    };
    struct Line {
        int index = 0;
        std::vector<Piece> pieces;
    };
    std::vector<Line> lines_;
};
