#pragma once

#include <QScrollArea>

namespace virav {

// A screen's scrolling page. While its content overflows it is a Tab stop, so a keyboard user can
// scroll to figures and charts that have no control of their own, and it shows the theme's focus
// ring while it holds the focus; when everything fits it is no stop at all.
class PageScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followOverflow();

    QWidget* ring_;
};

}  // namespace virav
