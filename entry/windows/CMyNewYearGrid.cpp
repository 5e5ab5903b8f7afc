/*
 * Shows a contact's New Year marks as a table of check boxes and turns the ticks back into a
 * record. ShowRecord keeps a copy of the record it is given and the year of row 0; from then on
 * topYear_ alone ties rows to years, for RowOf() and Record() alike. The boxes hold the user's
 * edits until Record() lays them over the kept copy.
 */
#include "CMyNewYearGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

#include "QtText.h"

namespace {

// One mark a column, in the order of the header labels; ShowRecord and Record both index it by
// column, so the labels and this order must change together.
constexpr CMyNewYearRecord::Mark kMarks[4] = {CMyNewYearRecord::kSent, CMyNewYearRecord::kReceived,
                                              CMyNewYearRecord::kMourning,
                                              CMyNewYearRecord::kKanchu};
constexpr int kLeastYears = 30;

QString Explanation() {
    return ToQString(
        u8"年ごとの年賀状：送＝送った、受＝受け取った、喪＝喪中、寒＝寒中見舞いを送った");
}

}  // namespace

CMyNewYearGrid::CMyNewYearGrid(QWidget* parent) : QTableWidget(parent) {
    setObjectName(QStringLiteral("grd_NewYear"));
    setColumnCount(4);
    setHorizontalHeaderLabels(
        {ToQString(u8"送"), ToQString(u8"受"), ToQString(u8"喪"), ToQString(u8"寒")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setToolTip(Explanation());
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem*) {
        if (!loading_) emit changed();
    });
}

void CMyNewYearGrid::ShowRecord(const CMyNewYearRecord& record, int currentYear,
                                const std::string& damage) {
    loading_ = true;
    shown_ = record;
    topYear_ = currentYear;
    damaged_ = !damage.empty();
    // With 2024 as the current year the rows go back to 2024 - 30 + 1 = 1995; a record starting in
    // 1980 makes that 45 rows. Years() has to be in ascending order, as front() and back() are
    // taken for the first and last year.
    int oldest = currentYear - kLeastYears + 1;
    if (!record.Empty()) oldest = std::min(oldest, record.Years().front().year);
    const int last =
        std::max(currentYear, record.Empty() ? currentYear : record.Years().back().year);
    // A record reaching to 2026 in 2024 puts 2026 in row 0 and the current year in row 2.
    topYear_ = last;
    const int rows = last - oldest + 1;
    setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const int year = topYear_ - row;
        auto* head = verticalHeaderItem(row);
        // Items left from the record shown before are used again; only rows new to the table lack
        // them.
        if (!head) {
            head = new QTableWidgetItem;
            setVerticalHeaderItem(row, head);
        }
        head->setText(QString::number(year));
        const unsigned marks = record.Marks(year);
        for (int c = 0; c < 4; ++c) {
            QTableWidgetItem* it = item(row, c);
            if (!it) {
                it = new QTableWidgetItem;
                it->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
                setItem(row, c, it);
            }
            it->setCheckState((marks & kMarks[c]) ? Qt::Checked : Qt::Unchecked);
        }
    }
    setEnabled(!damaged_);
    // The next contact's grid must not go on naming the damage of this one.
    setToolTip(damaged_ ? ToQString(damage) : Explanation());
    // The current New Year and the nine before it are what the user works with.
    const int current = RowOf(currentYear);
    scrollToItem(item(std::max(0, current), 0), QAbstractItemView::PositionAtTop);
    loading_ = false;
}

CMyNewYearRecord CMyNewYearGrid::Record() const {
    CMyNewYearRecord r = shown_;
    for (int row = 0; row < rowCount(); ++row) {
        const int year = topYear_ - row;
        for (int c = 0; c < 4; ++c) {
            const QTableWidgetItem* it = item(row, c);
            // Unticked boxes are written too, otherwise a mark the user cleared would survive from
            // the copy.
            r.Set(year, kMarks[c], it && it->checkState() == Qt::Checked);
        }
    }
    return r;
}

int CMyNewYearGrid::RowOf(int year) const {
    const int row = topYear_ - year;
    return row >= 0 && row < rowCount() ? row : -1;
}

void CMyNewYearGrid::Fit(int rowHeight) {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(rowHeight);
    const int yearWidth =
        verticalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("00000"));
    verticalHeader()->setFixedWidth(yearWidth);
    // May come out small or negative in a narrow form; the 16 pixels below keep the boxes visible.
    const int rest =
        width() - yearWidth - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < 4; ++c) setColumnWidth(c, std::max(16, rest / 4));
}
