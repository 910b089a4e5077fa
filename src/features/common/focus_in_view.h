#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace virav {

// Keeps the keyboard focus in sight inside `area`: whenever a control within it takes the focus,
// every scroll area around the control, the innermost first, scrolls just far enough to show it.
// A scroll area brings a control into view by itself only when Tab leaves one of its own
// children; a focus that comes from outside it (Shift+Tab from a field below a row of cards) or
// from assistive technology would otherwise stay out of sight. Owned by `area`.
class FocusInView : public QObject {
    Q_OBJECT

public:
    explicit FocusInView(QWidget& area);

private:
    void follow(QWidget* focused);

    QPointer<QWidget> area_;
};

}  // namespace virav
