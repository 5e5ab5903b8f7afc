// CMyTabRows: index tabs that wrap into several rows when they do not fit the width, as the
// tabs of a Windows address book do; the row holding the selected tab lies next to the list.
// It offers the part of QTabBar's interface the main window uses (count, tabText, insertTab,
// removeTab, currentIndex, setCurrentIndex, currentChanged), and draws each tab with the
// style's own tab, so it looks like the other tabs of the desktop.
//
// Texts are shown with mnemonics, as QTabBar shows them: a literal "&" is written "&&".
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class CMyTabRows : public QWidget {
    Q_OBJECT

  public:
    explicit CMyTabRows(QWidget* parent = nullptr);

    int count() const { return static_cast<int>(texts_.size()); }
    QString tabText(int index) const;
    int addTab(const QString& text) { return insertTab(count(), text); }
    int insertTab(int index, const QString& text);
    void removeTab(int index);
    int currentIndex() const { return current_; }
    // Emits currentChanged when the index changes (unless signals are blocked).
    void setCurrentIndex(int index);
    // Where tab index lies in this widget, or an empty rectangle.
    QRect tabRect(int index) const;
    int RowCount() const { return rows_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void currentChanged(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QSize TabSize(int index) const;
    // Places the tabs for width; returns the height they need. rects and rows get the result
    // when given.
    int Layout(int width, std::vector<QRect>* rects, int* rows) const;
    void Relayout();

    std::vector<QString> texts_;
    std::vector<QRect> rects_;
    int current_ = -1;
    int rows_ = 0;
};
