#pragma once

#include "features/common/page_window.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace virav {

// The line above a paged table: what is shown of how many on the left, the page and the buttons to
// the neighbouring pages on the right. It only asks for a page; the screen's query controller sets it.
// A screen reader is told the count and the page whenever they change while the bar shows (a
// search, a filter, another page), once they have settled (the rows and the count of a new query
// come apart): the user otherwise hears nothing of what the list now holds. The same numbers again
// (a refresh) are not told again.
class PagerBar : public QWidget {
    Q_OBJECT

public:
    explicit PagerBar(QWidget* parent = nullptr);

    // suffix follows the "Showing …" text (for a hint such as "scroll → for more columns").
    void setSuffix(const QString& suffix);
    void setWindow(const PageWindow& window);
    const PageWindow& window() const { return window_; }
    // Whether new numbers wait to settle before they are told.
    bool isSettling() const { return settling_.isActive(); }

    // As wide as its least: the bar takes the width of what it stands over.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pageRequested(qint64 page);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepRoomForEveryPage();
    // Tells the count and the page if they changed since they were last told.
    void tell();

    // The count and the page as last told.
    QString told_;
    QTimer settling_;
    PageWindow window_;
    QString suffix_;
    // The texts and buttons, in a row of their own: see event().
    QWidget* row_;
    QSize shownHint_;
    QSize shownLeast_;
    QLabel* showing_;
    QLabel* pageLabel_;
    QToolButton* previous_;
    QToolButton* next_;
};

}  // namespace virav
