// CMyColumnChooser: what the column chooser (TfrmHyo) does with its two lists — the fields on
// offer ("全項目") and the columns shown ("表示項目") — without the window, so that moves, beeps
// and the list written on OK are tested as data.
//
// Every operation that cannot act (nothing selected, already at the end) returns false; the
// window beeps then. Indices are list rows, -1 for no selection.
#pragma once

#include <string>
#include <vector>

class CMyDB;
class CMyLine;

class CMyColumnChooser {
  public:
    // offered: the table's fields from its third on (宛名区分 and 印字区分 are never offered), in
    // table order; shown: the names of the current list columns.
    void Open(const CMyDB& table, const CMyLine& columns);

    const std::vector<std::string>& From() const { return from_; }
    const std::vector<std::string>& To() const { return to_; }

    void AllRight();  // every offered field shown, in table order
    void AllLeft();   // nothing shown
    bool Right(int fromRow);
    bool Left(int toRow);
    // Swaps the row with the one above (up) or below; the new row of the entry, or -1.
    int Move(int toRow, bool up);

    // The width the chooser gives a chosen field.
    static int WidthOf(const std::string& field);
    // Fills columns with the shown names and their widths; false (nothing changed) when no
    // field is shown.
    bool Apply(CMyLine& columns) const;

  private:
    std::vector<std::string> offered_;
    std::vector<std::string> from_;
    std::vector<std::string> to_;
};
