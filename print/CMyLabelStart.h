// CMyLabelStart: where on a sheet of labels a print run starts — the label by row and column,
// both counted from 1 — so that a partly used sheet can be printed on. It is remembered per
// user and per layout in the user's settings file (KivUser.ini, section [LABELSTART], one key
// per layout name, encoded as the calibration's keys are), never in the layout file.
//
// What a caller may rely on: Get always returns a label on the given sheet ({1, 1} when nothing
// or something outside the sheet is stored); Slot numbers labels row by row from 0.
#pragma once

#include <string>

class CMyGlobal;

struct LabelStart {
    int row = 1;
    int column = 1;
    bool operator==(const LabelStart&) const = default;
};

class CMyLabelStart {
  public:
    explicit CMyLabelStart(std::string userSettingsFile) : file_(std::move(userSettingsFile)) {}
    explicit CMyLabelStart(const CMyGlobal& global);

    LabelStart Get(const std::string& layout, int rows, int columns) const;
    // False when the file cannot be written.
    bool Set(const std::string& layout, LabelStart start);
    // The layout list's renames and deletes: the remembered start moves to the new name, or
    // is forgotten (an empty value, which Get reads as nothing stored). False when the file
    // cannot be written.
    bool Rename(const std::string& from, const std::string& to);
    bool Forget(const std::string& layout);

    // "R,C" (norvela-cli --start and the settings file); false for anything else.
    static bool Parse(const std::string& text, LabelStart& start);
    static int Slot(LabelStart start, int columns) {
        return (start.row - 1) * columns + (start.column - 1);
    }

  private:
    std::string file_;
};
