/*
 * Wraps a strip of tabs into rows and paints them through the widget style. Layout does the
 * measuring and placing; its rectangles are kept in rects_, and painting, hit testing and tabRect
 * all read them from there. Every change to the texts or the selection therefore ends in Relayout,
 * and a resize or a font or style change lays the tabs out again. Mouse and keyboard both select
 * through setCurrentIndex, the one place that emits currentChanged.
 */
#include "CMyTabRows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <algorithm>

namespace {
// Pixels by which a row covers the one above it; at 0 the rows abut, so a point lies in one tab at
// most.
constexpr int kRowOverlap = 0;
}

CMyTabRows::CMyTabRows(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QString CMyTabRows::tabText(int index) const {
    return index >= 0 && index < count() ? texts_[static_cast<size_t>(index)] : QString();
}

int CMyTabRows::insertTab(int index, const QString& text) {
    index = std::clamp(index, 0, count());
    texts_.insert(texts_.begin() + index, text);
    // The first tab becomes current without a signal. Later, an insert at or before the current
    // tab shifts the index so that the same tab stays selected.
    if (current_ < 0) {
        current_ = 0;
    } else if (index <= current_) {
        ++current_;
    }
    Relayout();
    return index;
}

void CMyTabRows::removeTab(int index) {
    if (index < 0 || index >= count()) return;
    texts_.erase(texts_.begin() + index);
    if (count() == 0) {
        // Removing a tab before the current one keeps the same tab selected. Removing the current
        // tab selects the one that slides into its place, or the new last tab if it was the last:
        // with three tabs and current 2, removing 2 leaves 1. No signal is emitted in either case.
        current_ = -1;
    } else if (index < current_ || current_ >= count()) {
        current_ = std::max(current_ - 1, 0);
    }
    Relayout();
}

void CMyTabRows::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_) return;
    current_ = index;
    Relayout();  // the selected tab's row moves next to the list
    // Emitted after the new layout, so a slot that asks for tabRect gets the moved rows.
    emit currentChanged(index);
}

QRect CMyTabRows::tabRect(int index) const {
    return index >= 0 && index < static_cast<int>(rects_.size())
               ? rects_[static_cast<size_t>(index)]
               : QRect();
}

QSize CMyTabRows::TabSize(int index) const {
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.text = tabText(index);
    // As QTabBar measures its tabs, so the style's label fits inside.
    const QFontMetrics fm = fontMetrics();
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    const QSize content(fm.size(Qt::TextShowMnemonic, opt.text).width() + hframe,
                        fm.height() + vframe);
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, content, this);
}

int CMyTabRows::Layout(int width, std::vector<QRect>* rects, int* rows) const {
    // Greedy rows, left to right.
    std::vector<std::vector<int>> lines;
    int x = 0;
    int tabHeight = 0;
    for (int i = 0; i < count(); ++i) {
        const QSize s = TabSize(i);
        tabHeight = std::max(tabHeight, s.height());
        // Tabs of width 40 in a width of 100 give the rows {0, 1} and {2}, since 80 + 40 exceeds
        // 100. A tab wider than the whole width still gets a row of its own.
        if (lines.empty() || (x + s.width() > width && x > 0)) {
            lines.emplace_back();
            x = 0;
        }
        lines.back().push_back(i);
        x += s.width();
    }
    // Without tabs there is nothing to measure, so a line of text plus 8 pixels stands in;
    // together with the minimum of one row below, an empty strip keeps a height although rows
    // reports 0.
    if (tabHeight == 0) tabHeight = fontMetrics().height() + 8;
    const int n = std::max(static_cast<int>(lines.size()), 1);
    if (rows) *rows = static_cast<int>(lines.size());
    if (rects) {
        rects->assign(static_cast<size_t>(count()), QRect());
        // The row of the selected tab goes to the bottom, next to the list, the others keep
        // their order above it.
        int currentLine = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            if (std::find(lines[l].begin(), lines[l].end(), current_) != lines[l].end()) {
                currentLine = static_cast<int>(l);
            }
        }
        std::vector<int> order;
        for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
            if (l != currentLine) order.push_back(l);
        }
        if (!lines.empty()) order.push_back(currentLine);
        for (size_t slot = 0; slot < order.size(); ++slot) {
            const std::vector<int>& line = lines[static_cast<size_t>(order[slot])];
            int left = 0;
            const int top = static_cast<int>(slot) * (tabHeight - kRowOverlap);
            for (int i : line) {
                const QSize s = TabSize(i);
                (*rects)[static_cast<size_t>(i)] = QRect(left, top, s.width(), tabHeight);
                left += s.width();
            }
        }
    }
    return n * (tabHeight - kRowOverlap) + kRowOverlap;
}

void CMyTabRows::Relayout() {
    const int before = rows_;
    Layout(width(), &rects_, &rows_);
    // Only a different number of rows changes the height wanted, so the parent layout is not
    // disturbed when tabs merely move.
    if (rows_ != before) updateGeometry();
    update();
}

int CMyTabRows::heightForWidth(int width) const {
    return Layout(width, nullptr, nullptr);
}

QSize CMyTabRows::sizeHint() const {
    int w = 0;
    // The preferred width would hold all tabs in one row, while the height is the one needed at
    // the present width.
    for (int i = 0; i < count(); ++i) w += TabSize(i).width();
    return {w, heightForWidth(std::max(width(), 1))};
}

QSize CMyTabRows::minimumSizeHint() const {
    return {count() > 0 ? TabSize(0).width() : 0, heightForWidth(std::max(width(), 1))};
}

void CMyTabRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = rows_;
    Layout(width(), &rects_, &rows_);
    // setFixedHeight can itself cause another resize event; that one finds the same number of rows
    // at the same width and stops here.
    if (rows_ != before) {
        setFixedHeight(heightForWidth(width()));
    }
}

void CMyTabRows::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Relayout();
        setFixedHeight(heightForWidth(width()));
    }
}

void CMyTabRows::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The base line under the tabs, which the selected tab opens onto the list.
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.rect = QRect(0, height() - 2, width(), 2);
    if (current_ >= 0) base.selectedTabRect = tabRect(current_);
    base.tabBarRect = rect();
    style()->drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &p, this);
    auto draw = [&](int i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.rect = tabRect(i);
        opt.text = tabText(i);
        opt.row = 0;
        opt.position = QStyleOptionTab::Middle;
        // initFrom describes the whole widget, so its focus and hover flags would light up every
        // tab; they are cleared and set again only for the tab concerned.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (i == current_) {
            opt.state |= QStyle::State_Selected;
            if (hasFocus()) opt.state |= QStyle::State_HasFocus;
        }
        if (underMouse() && opt.rect.contains(mapFromGlobal(QCursor::pos()))) {
            opt.state |= QStyle::State_MouseOver;
        }
        style()->drawControl(QStyle::CE_TabBarTab, &opt, &p, this);
    };
    // The selected tab is left for last because a style may draw it larger than its rectangle.
    for (int i = 0; i < count(); ++i) {
        if (i != current_) draw(i);
    }
    if (current_ >= 0) draw(current_);  // over its neighbours
}

void CMyTabRows::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

void CMyTabRows::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left && current_ > 0) {
        setCurrentIndex(current_ - 1);
    } else if (event->key() == Qt::Key_Right && current_ + 1 < count()) {
        setCurrentIndex(current_ + 1);
    } else {
        // Other keys, and arrows at either end, go to the base class, which leaves them to the
        // parent; the selection does not wrap round.
        QWidget::keyPressEvent(event);
    }
}
