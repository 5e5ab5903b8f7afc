// CMyCsvFields: the two field lists of the export, the fields left out ("From") and the
// fields exported in output order ("To"), with the moves the export window offers. A move
// that cannot be made (nothing selected, already at the end) returns false or -1 and changes
// nothing; the window beeps.
#pragma once

#include <string>
#include <vector>

#include "CMyDB.h"

class CMyCsvFields {
  public:
    // Every field of the table in table order to "To"; "From" emptied.
    void Reset(const CMyDB& table);
    void Reset(const std::vector<std::string>& tableOrder);

    const std::vector<std::string>& From() const { return from_; }
    const std::vector<std::string>& To() const { return to_; }

    // The field at index of "From" to the end of "To", and back.
    bool MoveRight(int fromIndex);
    bool MoveLeft(int toIndex);
    void RightAll();
    void LeftAll();
    // Swaps the field at index of "To" with its neighbour above or below; the field's new
    // index, or -1 when there is no such field or it is already first or last.
    int MoveUp(int toIndex);
    int MoveDown(int toIndex);

  private:
    static bool Take(std::vector<std::string>& from, int index, std::vector<std::string>& to);

    std::vector<std::string> all_;
    std::vector<std::string> from_;
    std::vector<std::string> to_;
};
