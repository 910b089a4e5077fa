#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace virav {

// Keeps a window's size and position between runs, in the user's ViRAV settings file: the stored
// ones are put back when the window is given, or the default size when there are none, and the
// current ones are stored whenever the window closes. Either way the window is brought within its
// screen's available area, title bar included, as far as its minimum size allows.
class WindowGeometry : public QObject {
    Q_OBJECT

public:
    WindowGeometry(QWidget& window, QSize defaultSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore(QSize defaultSize);
    void fitOnScreen();
    void store() const;

    QWidget& window_;
};

}  // namespace virav
