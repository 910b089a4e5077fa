#pragma once

#include "features/common/page_window.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace virav {

// The line above a paged table: what is shown of how many on the left, the page and the buttons to
// the neighbouring pages on the right. It only asks for a page; the screen's query controller sets it.
class PagerBar : public QWidget {
    Q_OBJECT

public:
    explicit PagerBar(QWidget* parent = nullptr);

    // suffix follows the "Showing …" text (for a hint such as "scroll → for more columns").
    void setSuffix(const QString& suffix);
    void setWindow(const PageWindow& window);
    const PageWindow& window() const { return window_; }

signals:
    void pageRequested(qint64 page);

private:
    PageWindow window_;
    QString suffix_;
    QLabel* showing_;
    QLabel* pageLabel_;
    QToolButton* previous_;
    QToolButton* next_;
};

}  // namespace virav
