// CMyNewYearGrid: the New Year record in the entry form, a row a year with a check box for each
// mark (送 受 喪 寒): the current New Year and the nine before it in view, newest first, and
// older years below them, reached by scrolling (back to the first year the record holds, and
// at least thirty years).
//
// What a caller may rely on:
// - Record() gives back the record shown with the ticks applied; years it holds outside the
//   rows are kept.
// - A record whose stored text is damaged is shown disabled with the reason as its tooltip;
//   Damaged() is then true and the caller leaves the stored text alone.
// - changed is emitted when the user ticks or unticks a box, never while a record is shown.
#pragma once

#include <QTableWidget>
#include <string>

#include "CMyNewYearRecord.h"

class CMyNewYearGrid : public QTableWidget {
    Q_OBJECT

  public:
    explicit CMyNewYearGrid(QWidget* parent = nullptr);

    // Shows record with currentYear at the top; damage (Shift-JIS, empty when whole) disables it.
    void ShowRecord(const CMyNewYearRecord& record, int currentYear,
                    const std::string& damage = std::string());
    CMyNewYearRecord Record() const;
    bool Damaged() const { return damaged_; }
    // The row of year, or -1.
    int RowOf(int year) const;
    // Lays the columns out for a row height (the form's zoom).
    void Fit(int rowHeight);

  signals:
    void changed();

  private:
    CMyNewYearRecord shown_;
    int topYear_ = 0;
    bool damaged_ = false;
    bool loading_ = false;
};
